// The up-down input by control ID: creators, accessors, then LUpDownNumber.
#include "ui/controls/up_down.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/views/edit_flags.h"
#include "platform/views/up_down.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {
// The text change command is set on control id + 1, after the input has its ID and is in the
// window. An input with ID 40 therefore uses 41 as well, which no other control should take.
LCocoaView* Make(LWindow* window, int id, const LEditFlags& flags, const LPointRect& frame) {
  if (!window || !window->m_view) return nullptr;
  auto* input = new LCocoaInputUpDownImpl(frame, window);
  input->SetID(id);
  if (flags.flags[kLEditReadOnly]) input->SetReadOnly(true);
  LAddToContentView(window, input);
  // Typing and stepping reach the window as the input's own ID.
  LSetTextChangeCommand(window, id + 1, id);
  return input;
}

double InputHeightPoints(LWindow* window) {
  // Rounded in pixels before the division, so the height is a whole number of pixels: a character
  // height of 30 gives 38.7, then 39, which is 19.5 points at a scale of 2.
  return std::round(1.29 * window->m_charHeightPixels) / window->GetBackingScaleFactor();
}

// Truncated towards zero; saturates at the integer range (NaN reads as 0).
int Truncate(double v) {
  // Only NaN differs from itself. These tests must precede the cast, which is undefined for NaN
  // and for values outside the int range.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}
}  // namespace

LCocoaView* LCreateUpDownInput(LWindow* window, int id, const LEditFlags& flags, int x, int y, int w) {
  if (!window) return nullptr;
  LPointRect r = LAlignedPointsOfPixelRect(window, {x, y, w, 0});
  // Set after the alignment, which would otherwise work on the height too.
  r.height = InputHeightPoints(window);
  return Make(window, id, flags, r);
}

LCocoaView* LCreateLayoutUpDownInput(LWindow* window, int id, const LEditFlags& flags) {
  if (!window) return nullptr;
  return Make(window, id, flags, {0, -300, 13, InputHeightPoints(window)});
}

LCocoaInputUpDownImpl* LFindUpDown(LWindow* window, int id) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  // The type test guards the cast: an ID that belongs to another kind of control gives null.
  return v && v->IsUpDown() ? static_cast<LCocoaInputUpDownImpl*>(v) : nullptr;
}

void LUpDownEnable(LWindow* window, int id, bool enable) {
  if (LCocoaInputUpDownImpl* u = LFindUpDown(window, id)) u->SetEnabled(enable);
}

int LUpDownGetValue(LWindow* window, int id) {
  LCocoaInputUpDownImpl* u = LFindUpDown(window, id);
  if (!u) return 0;
  // Clamped first, then truncated: 150 in a range of 0 to 100 gives 100, where LUpDownGetRawValue
  // gives 150.
  return Truncate(std::min(std::max(u->Value(), u->Min()), u->Max()));
}

int LUpDownGetRawValue(LWindow* window, int id) {
  LCocoaInputUpDownImpl* u = LFindUpDown(window, id);
  return u ? Truncate(u->Value()) : 0;
}

void LUpDownSetRange(LWindow* window, int id, int minimum, int maximum, int step) {
  if (LCocoaInputUpDownImpl* u = LFindUpDown(window, id)) {
    u->SetMin(minimum);
    u->SetMax(maximum);
    u->SetStep(step);
  }
}

void LUpDownSetValue(LWindow* window, int id, int value) {
  if (LCocoaInputUpDownImpl* u = LFindUpDown(window, id)) u->SetValue(value);
}

// ---- LUpDownNumber ----

void LUpDownNumber::Attach(LWindow* window, int id) {
  m_window = window;
  m_id = id;
  m_view = LFindUpDown(window, id);
  if (!m_view) return;
  // Hands the format, limits and step held here to the input. Later calls find the input again by
  // window and ID.
  m_view->SetFormatDouble(m_decimals);
  m_view->SetMin(m_minimum);
  m_view->SetMax(m_maximum);
  m_view->SetStep(m_step);
}

void LUpDownNumber::SetMaximum(double value) {
  // Before Attach the new value is dropped, not kept for later.
  if (!IsAttached()) return;
  m_maximum = value;
  if (LCocoaInputUpDownImpl* u = LFindUpDown(m_window, m_id)) u->SetMax(value);
}

void LUpDownNumber::SetDecimals(int places) {
  if (!IsAttached()) return;
  // Zero or less selects 3 places, and 20 becomes 15.
  m_decimals = static_cast<uint8_t>(places <= 0 ? 3 : std::min(places, 15));
  if (LCocoaInputUpDownImpl* u = LFindUpDown(m_window, m_id)) u->SetDecimalPlaces(m_decimals);
}

double LUpDownNumber::GetValue() const {
  LCocoaInputUpDownImpl* u = IsAttached() ? LFindUpDown(m_window, m_id) : nullptr;
  // Without the input the result is the minimum, which need not be 0.
  if (!u) return m_minimum;
  return std::min(std::max(u->Value(), m_minimum), m_maximum);
}

void LUpDownNumber::SetValue(LWindow* window, double value) {
  LCocoaInputUpDownImpl* u = IsAttached() ? LFindUpDown(m_window, m_id) : nullptr;
  if (!u) return;
  u->SetValue(value);
  // Sent after the value is set, so a handler that calls GetValue reads the new one. It goes to
  // the window passed in, not to m_window; a null window changes the value without a command.
  if (m_command >= 0 && window) window->SendCommandNow(m_command, 0);
}
