// The stepper's arrows, then the up-down input: construction and layout, values and formats,
// the stepper's and the keys' steps, and the range check at the end of editing.
#include "platform/views/up_down.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/views/text_formatters.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// ---- LCocoaStepperImpl ----

// The arrows are the mouse's way to step; the keys step the field beside them, so Tab passes
// them over.
LCocoaStepperImpl::LCocoaStepperImpl(const LPointRect& frame) : LCocoaControl(kLControlPaintView, frame) {
  if (LViewPeer* peer = Peer()) peer->SetTakesFocus(false);
}

void LCocoaStepperImpl::SetValue(double value) {
  m_value = std::clamp(value, m_min, std::max(m_min, m_max));
  SetNeedsDisplay();
}

void LCocoaStepperImpl::SizeToFit(double availableHeight) {
  const LPointRect& f = Frame();
  SetFrame({f.x, f.y, kNaturalWidth, std::min(availableHeight, kNaturalHeight)});
}

void LCocoaStepperImpl::PeerDraw(cairo_t* cr) {
  const LPointRect& f = Frame();
  double w = f.width, h = f.height, grey = m_enabled ? 0.25 : 0.6;
  cairo_save(cr);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
  cairo_stroke(cr);
  cairo_move_to(cr, 1, std::floor(h / 2) + 0.5);
  cairo_line_to(cr, w - 1, std::floor(h / 2) + 0.5);
  cairo_stroke(cr);
  // An arrow in the middle of each half.
  double half = h / 2, aw = std::min(w - 5, 7.0) / 2, ah = std::min(half - 4, aw);
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_move_to(cr, w / 2 - aw, half / 2 + ah / 2);
  cairo_line_to(cr, w / 2 + aw, half / 2 + ah / 2);
  cairo_line_to(cr, w / 2, half / 2 - ah / 2);
  cairo_close_path(cr);
  cairo_move_to(cr, w / 2 - aw, half + half / 2 - ah / 2);
  cairo_line_to(cr, w / 2 + aw, half + half / 2 - ah / 2);
  cairo_line_to(cr, w / 2, half + half / 2 + ah / 2);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

void LCocoaStepperImpl::PeerMouse(const LMouseEventData& event) {
  if (event.kind != kLMouseDown || event.button != 0 || !m_enabled) return;
  bool up = event.y < Frame().height / 2;
  SetValue(m_value + (up ? m_increment : -m_increment));
  if (m_action) m_action(m_context);
}

// ---- LCocoaInputUpDownImpl ----

LCocoaInputUpDownImpl::LCocoaInputUpDownImpl(const LPointRect& frame, LViewWindow* window)
    : LCocoaView(frame), m_window(window) {
  LPointRect inner{0, 0, frame.width, frame.height};
  m_field = new LCocoaTextInputImpl(inner);
  m_stepper = new LCocoaStepperImpl(inner);
  m_stepper->SetAction(StepperAction, this);
  m_field->SetFormatDecimal(false);
  SetValue(0);
  AddSubview(m_field);
  AddSubview(m_stepper);
  Layout();
  LNotificationCenter& center = LCocoaApplication::Shared().Notifications();
  // Typing moves the stepper with the number; the end of editing checks the range.
  m_changedObserver = center.AddObserver(kLTextInputChanged, [this](LCocoaObject* o) {
    if (o == m_field) SetStepperValue(Value());
  });
  m_endObserver = center.AddObserver(kLTextDidEndEditing, [this](LCocoaObject* o) {
    if (o == m_field) FieldEditingEnded();
  });
}

LCocoaInputUpDownImpl::~LCocoaInputUpDownImpl() {
  LNotificationCenter& center = LCocoaApplication::Shared().Notifications();
  center.RemoveObserver(m_changedObserver);
  center.RemoveObserver(m_endObserver);
  m_field->Release();
  m_stepper->Release();
}

void LCocoaInputUpDownImpl::SetID(int id) {
  SetTag(id);
  m_field->SetTag(id + 1);
}

void LCocoaInputUpDownImpl::Layout() {
  const LPointRect& f = Frame();
  m_stepper->SetFrame({0, 0, LCocoaStepperImpl::kNaturalWidth, f.height});
  m_stepper->SizeToFit(f.height);
  double sw = m_stepper->Frame().width, sh = m_stepper->Frame().height;
  double fieldWidth = std::max(0.0, f.width - (sw + 3));
  m_field->SetFrame({0, 0, fieldWidth, f.height});
  m_stepper->SetFrame({fieldWidth + 3, (f.height - sh) / 2, sw, sh});
  SetNeedsDisplay();
}

void LCocoaInputUpDownImpl::FrameDidChange() { Layout(); }

double LCocoaInputUpDownImpl::Value() const {
  const std::string& text = m_field->Text();
  char* end = nullptr;
  double v = strtod(text.c_str(), &end);
  return end == text.c_str() || !std::isfinite(v) ? 0 : v;
}

std::string LCocoaInputUpDownImpl::FormatNumber(double value) const {
  // At most the decimal places, without trailing zeros, as a number formatter shows it.
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(m_places), value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

void LCocoaInputUpDownImpl::SetTextFieldValue(double value) {
  // Setting the text moves the stepper through the typing observer; the receiver hears once.
  LDecimalInputControlNotify* notify = std::exchange(m_notify, nullptr);
  if (auto* number = dynamic_cast<LNumberValueFormatter*>(m_field->Formatter())) number->ClearPartialString();
  m_field->SetText(FormatNumber(value).c_str());
  if (m_window) m_field->SendCommand(m_field->Tag(), m_window);
  m_notify = notify;
  if (m_notify) m_notify->OnValueChanged();
}

void LCocoaInputUpDownImpl::SetValue(double value) {
  LDecimalInputControlNotify* notify = std::exchange(m_notify, nullptr);
  SetTextFieldValue(value);
  m_stepper->SetValue(value);
  m_notify = notify;
  if (m_notify) m_notify->OnValueChanged();
}

void LCocoaInputUpDownImpl::SetStepperValue(double value) {
  m_stepper->SetValue(value);
  if (m_notify) m_notify->OnValueChanged();
}

void LCocoaInputUpDownImpl::SetFormatDouble(unsigned places) {
  m_field->SetFormatDecimal(true);
  m_places = places;
}

void LCocoaInputUpDownImpl::SetDecimalPlaces(unsigned places) {
  if (auto* number = dynamic_cast<LNumberValueFormatter*>(m_field->Formatter())) number->SetDecimalFormat(places != 0);
  m_places = places;
}

void LCocoaInputUpDownImpl::SetReadOnly(bool readOnly) { m_field->SetEditable(!readOnly); }

bool LCocoaInputUpDownImpl::IsEnabled() const { return m_field->IsEnabled(); }

void LCocoaInputUpDownImpl::SetEnabled(bool enabled) {
  m_field->SetEnabled(enabled);
  m_stepper->SetEnabled(enabled);
}

void LCocoaInputUpDownImpl::StepperAction(void* context) {
  auto* self = static_cast<LCocoaInputUpDownImpl*>(context);
  LCocoaTextInputImpl* field = self->m_field;
  if (LCocoaWindow* w = field->Window(); w && w->FirstResponder() != field) w->MakeFirstResponder(field);
  // Setting the field's text sends its text-changed command (the container's own ID, as the
  // window layer registers it) as a typed change would.
  self->SetTextFieldValue(self->m_stepper->Value());
  field->SetTextChanged(true);
}

bool LCocoaInputUpDownImpl::PerformKeyEquivalent(const LKeyEventData& key) {
  LCocoaWindow* w = m_field->Window();
  if (!w || w->FirstResponder() != m_field || !m_field->IsEnabled()) return false;
  if (key.modifiers & (kKeyModShift | kKeyModCtrl | kKeyModAlt | kKeyModSuper)) return false;
  constexpr uint32_t kUp = 0xff52, kDown = 0xff54, kReturn = 0xff0d, kEnter = 0xff8d;
  if (key.keysym == kReturn || key.keysym == kEnter) {
    if (!m_notify) return false;
    m_notify->OnReturnPressed();
    return true;
  }
  if (key.keysym != kUp && key.keysym != kDown) return false;
  SetValue(Value() + (key.keysym == kUp ? Step() : -Step()));
  return true;
}

std::string LCocoaInputUpDownImpl::RangeMessage(double lo, double hi, unsigned places) {
  char buffer[260];
  snprintf(buffer, sizeof buffer, "Please input a number between %0.*f and %0.*f", static_cast<int>(places), lo,
           static_cast<int>(places), hi);
  return buffer;
}

void LCocoaInputUpDownImpl::FieldEditingEnded() {
  if (auto* number = dynamic_cast<LNumberValueFormatter*>(m_field->Formatter())) number->ClearPartialString();
  double v = Value(), lo = Min(), hi = Max();
  // A value within a hair (2^-23, in single precision) of a limit counts as on it.
  auto nearLimit = [v](double limit) {
    float d = static_cast<float>(v) - static_cast<float>(limit);
    return d >= -1.1920929e-7f && d <= 1.1920929e-7f;
  };
  if ((lo > v || v > hi) && !nearLimit(lo) && !nearLimit(hi)) {
    if (m_window) m_window->ShowBubbleTip(m_field->Tag(), RangeMessage(lo, hi, m_places).c_str());
    return;
  }
  double c = std::min(lo < v ? v : lo, hi);
  SetValue(c);
}
