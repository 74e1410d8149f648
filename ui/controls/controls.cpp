// Controls by window and ID: lookup, creators, then the text, state and enabling accessors.
#include "ui/controls/controls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/views/controls.h"
#include "platform/views/edit_view.h"
#include "platform/views/balloon_tip.h"
#include "platform/views/field_editor.h"
#include "platform/views/key_values.h"
#include "platform/views/scroll_view.h"
#include "platform/views/slider.h"
#include "platform/views/window.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/window.h"

namespace {

// Window pixels to view points. The window must not be null here, so callers test it first. A
// scale below 1 counts as 1, which also rules out a division by zero. Fractions are kept: at scale
// 2, {20, 10, 101, 50} becomes {10, 5, 50.5, 25}.
LPointRect ControlsPointsOf(LWindow* window, const LPixelRect& r) {
  double s = window->GetBackingScaleFactor();
  if (s < 1.0) s = 1.0;
  return {r.x / s, r.y / s, r.width / s, r.height / s};
}

// The kind is asked before the cast because static_cast checks nothing at run time. Null stands
// for a missing window, a window without a view, or a view of another kind.
LCocoaWindowContentView* ContentOf(LWindow* window) {
  if (!window || !window->m_view || !window->m_view->IsWindowContentView()) return nullptr;
  return static_cast<LCocoaWindowContentView*>(window->m_view);
}

// Last step of the plain creators. Takes over the reference that came with new and gives it up in
// LAddToContentView, so the returned pointer is borrowed and the caller must not release it.
LCocoaView* PlaceControls(LWindow* window, LCocoaControl* control, int id, const char* text) {
  control->SetTag(id);
  control->SetText(text);
  LAddToContentView(window, control);
  return control;
}

// The kind test guards the unchecked cast. Push buttons, check boxes and radio buttons share one
// class, so the state accessors built on this accept the three alike.
LCocoaButtonImpl* ButtonOf(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  if (!c) return nullptr;
  LControlKind k = c->Kind();
  if (k != kLControlPushButton && k != kLControlCheckBox && k != kLControlRadioButton) return nullptr;
  return static_cast<LCocoaButtonImpl*>(c);
}

LCocoaView* CreateButtonKind(LWindow* window, LControlKind kind, int id, const char* text,
                             const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return PlaceControls(window, new LCocoaButtonImpl(kind, ControlsPointsOf(window, rect)), id, text);
}

}  // namespace

LPointRect LPointsOfPixelRect(LWindow* window, const LPixelRect& rect) { return ControlsPointsOf(window, rect); }

// Rounds the four values one by one, halves away from zero. At scale 2 a rectangle {21, 10, 101,
// 50} is {10.5, 5, 50.5, 25} in points and comes out as {11, 5, 51, 25}.
LPointRect LAlignedPointsOfPixelRect(LWindow* window, const LPixelRect& rect) {
  LPointRect r = ControlsPointsOf(window, rect);
  return {std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height)};
}

// The order matters: the view has to be in the content view before the creation reference is
// dropped, since callers go on using the pointer afterwards. Neither pointer may be null.
void LAddToContentView(LWindow* window, LCocoaView* view) {
  window->m_view->AddSubview(view);
  view->Release();
}

// Goes through the direct subviews in order and returns the first match, so of two views with the
// same ID the earlier one wins. Radio groups and up-down views are searched one level deeper,
// after their own tag; other nested views, such as the document of a scroll view, are not entered.
LCocoaView* LFindControl(LCocoaView* view, int id) {
  if (!view) return nullptr;
  for (LCocoaView* v : view->Subviews()) {
    if (v->Tag() == id) return v;
    if (v->IsRadioGroup() || v->IsUpDown())
      for (LCocoaView* inner : v->Subviews())
        if (inner->Tag() == id) return inner;
  }
  return nullptr;
}

// Null also when the ID names a view that is not a control, so callers that must reach scroll
// views or owner-drawn views use LFindControl instead.
LCocoaControl* LFindControlOf(LWindow* window, int id) {
  if (!window) return nullptr;
  LCocoaView* v = LFindControl(window->m_view, id);
  return v ? v->AsControl() : nullptr;
}

LCocoaView* LCreateButton(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  return CreateButtonKind(window, kLControlPushButton, id, text, rect);
}
LCocoaView* LCreateCheckBox(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  return CreateButtonKind(window, kLControlCheckBox, id, text, rect);
}
// The button goes into the content view's current radio group rather than into the content view
// itself, which is why PlaceControls is not used. The first radio button of a window without a
// group starts one. LFindControl still finds the button because it looks inside radio groups.
LCocoaView* LCreateRadioButton(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  auto* content = ContentOf(window);
  if (!content) return nullptr;
  if (!content->CurrentRadioButtonGroup()) LStartRadioGroup(window);
  LCocoaView* group = content->CurrentRadioButtonGroup();
  auto* button = new LCocoaButtonImpl(kLControlRadioButton, ControlsPointsOf(window, rect));
  button->SetTag(id);
  button->SetText(text);
  group->AddSubview(button);
  button->Release();
  return button;
}
LCocoaView* LCreateStaticText(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return PlaceControls(window, new LCocoaTextStaticImpl(ControlsPointsOf(window, rect)), id, text);
}
LCocoaView* LCreateTextInput(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return PlaceControls(window, new LCocoaTextInputImpl(ControlsPointsOf(window, rect)), id, text);
}

// The rectangle is adjusted while still in pixels and converted once at the end, so the centring
// below works on whole pixels.
void LSetControlRect(LWindow* window, int id, const LPixelRect& rect) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  if (!v) return;
  LPixelRect r = rect;
  const double s = window->GetBackingScaleFactor();
  if (dynamic_cast<LCocoaVolumeSliderImpl*>(v)) {
    // The volume slider sits half a line lower, level with the text beside it.
    r.y += static_cast<int>(std::lround(0.5 * window->m_charHeightPixels));
  } else if (dynamic_cast<LCocoaScrollBarImpl*>(v)) {
    // A rectangle thicker than the scroller holds it centred across its length.
    const int k = static_cast<int>(std::lround(s * LCocoaScrollBarImpl::kThickness));
    // Wider than high means a horizontal bar, otherwise a vertical one, squares included. With k =
    // 30, a rectangle 400 wide and 50 high at y 100 is moved to y 110 with height 30. A rectangle
    // no thicker than k stays as it is.
    if (r.width > r.height && r.height > k) {
      r.y += (r.height - k) / 2;
      r.height = k;
    } else if (r.width <= r.height && r.width > k) {
      r.x += (r.width - k) / 2;
      r.width = k;
    }
  }
  v->SetFrame(ControlsPointsOf(window, r));
}

// Origin and height are kept from the current frame, which is in points, so just the new width is
// converted.
void LSetControlWidth(LWindow* window, int id, int widthPixels) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  if (!v) return;
  LPointRect f = v->Frame();
  f.width = widthPixels / window->GetBackingScaleFactor();
  v->SetFrame(f);
  v->SetNeedsDisplay();
}

// The edit view is tried first because its text belongs to the view inside the scroll view, not to
// a control. An ID that names neither is ignored.
void LSetControlText(LWindow* window, int id, const char* text) {
  if (LCocoaEditViewImpl* edit = LFindEditView(window, id))
    edit->SetText(text);
  else if (LCocoaControl* c = LFindControlOf(window, id))
    c->SetText(text);
}

void LSetControlInt(LWindow* window, int id, int value) {
  // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes hold the
  // full range of a 32-bit int.
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  LSetControlText(window, id, text);
}

namespace {

// The whole text of a text-bearing control (an edit view's, or a control's own); null when the ID
// names none.
const std::string* ControlsTextOf(LWindow* window, int id) {
  // The result points into the control's own string and is not a copy. Use it at once, before the
  // text is set again or the control goes away.
  if (LCocoaEditViewImpl* edit = LFindEditView(window, id)) return &edit->Text();
  if (LCocoaControl* c = LFindControlOf(window, id)) return &c->Text();
  return nullptr;
}

}  // namespace

bool LHasControlText(LWindow* window, int id) { return ControlsTextOf(window, id) != nullptr; }

// A missing control and an empty one both give an empty string; LHasControlText tells them apart.
// Longer text is cut to kLControlTextSize, while LControlTextLong returns it whole.
std::string LControlText(LWindow* window, int id) {
  const std::string* text = ControlsTextOf(window, id);
  return text ? LUtf8Truncated(*text, kLControlTextSize) : std::string();
}

// The buffer is made empty before the lookup, so it holds a valid string even when null is
// returned for a missing control. Two limits apply, first kLControlTextSize in LControlText, then
// the caller's size.
char* LGetControlText(LWindow* window, int id, char* buffer, size_t size) {
  if (!buffer || size == 0) return nullptr;
  buffer[0] = 0;
  if (!LHasControlText(window, id)) return nullptr;
  LCopyUtf8Truncated(buffer, LControlText(window, id).c_str(), size);
  return buffer;
}

void LSetControlTextLong(LWindow* window, int id, const LStringLongTemplate<char>& text) {
  LSetControlText(window, id, text.c_str());
}

// The output is cleared before the lookup, so after a false result for a missing control it does
// not still hold the text of an earlier call.
bool LGetControlTextLong(LWindow* window, int id, LStringLongTemplate<char>* out) {
  if (!out) return false;
  if (out->IsSet()) out->Clear();
  const std::string* text = ControlsTextOf(window, id);
  if (!text) return false;
  out->AssignText(std::string_view(*text));
  return true;
}

std::string LControlTextLong(LWindow* window, int id) {
  const std::string* text = ControlsTextOf(window, id);
  return text ? *text : std::string();
}

// Follows strtoll: leading spaces are skipped and reading stops at the first character that does
// not fit, so " 12px" gives 12. Text without a number gives 0, and so does a missing control.
int LGetControlInt(LWindow* window, int id) {
  // A number beyond the integer range gives the nearest end of it, never a wrapped value.
  long long value = strtoll(LControlText(window, id).c_str(), nullptr, 10);
  // The clamp works on long long, before the narrowing cast: "3000000000" gives 2147483647.
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool LIsControlTextChanged(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  if (c && c->Kind() == kLControlTextInput) return static_cast<LCocoaTextInputImpl*>(c)->TextChanged();
  LCocoaEditViewImpl* edit = LFindEditView(window, id);
  return edit && edit->IsTextChanged();
}

void LCheckBoxSetState(LWindow* window, int id, bool on) {
  if (LCocoaButtonImpl* b = ButtonOf(window, id)) b->SetState(on ? 1 : 0);
}

// State 1 alone counts as on; another state value, a missing control and a control of another kind
// all read as false.
bool LCheckBoxGetState(LWindow* window, int id) {
  LCocoaButtonImpl* b = ButtonOf(window, id);
  return b && b->State() == 1;
}

void LRadioButtonSetState(LWindow* window, int id, bool on) { LCheckBoxSetState(window, id, on); }
bool LRadioButtonGetState(LWindow* window, int id) { return LCheckBoxGetState(window, id); }

void LEnableControl(LWindow* window, int id, bool enable) {
  // Every view that can be enabled: controls, owner-drawn controls and scroll views.
  LCocoaView* c = window ? LFindControl(window->m_view, id) : nullptr;
  if (!c || !c->AnswersEnabled()) return;
  // While the platform window is disabled, a request to enable is dropped and not kept for later;
  // a request to disable still goes through.
  if (enable && window->m_platformWindow && !window->m_platformWindow->Enabled()) return;
  c->SetEnabled(enable);
  c->SetNeedsDisplay();
}

// A missing control, or a view that has no enabled state, counts as disabled here. LIsViewEnabled
// answers true in those cases, so the two cannot be swapped.
bool LIsControlEnabled(LWindow* window, int id) {
  LCocoaView* c = window ? LFindControl(window->m_view, id) : nullptr;
  return c && c->AnswersEnabled() && c->IsEnabled();
}

void LShowControl(LWindow* window, int id, bool show) {
  if (LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr) {
    v->SetHidden(!show);
    v->SetNeedsDisplay();
  }
}

// ---- More creators ----

namespace {
// Plain and password inputs share the base class cast to here, so the setters below work on both.
// Edit views are not covered; functions that serve them look them up first.
LCocoaTextInputImpl* InputOf(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  if (!c || (c->Kind() != kLControlTextInput && c->Kind() != kLControlPasswordInput)) return nullptr;
  return static_cast<LCocoaTextInputImpl*>(c);
}

LCocoaProgressBarImpl* BarOf(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  return c && c->Kind() == kLControlProgressBar ? static_cast<LCocoaProgressBarImpl*>(c) : nullptr;
}

}  // namespace

LCocoaView* LCreateTextInputWithFlags(LWindow* window, int id, const LEditFlags& flags,
                                      const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  LPointRect frame = ControlsPointsOf(window, rect);
  // Password entry is a class of its own, so it has to be chosen at construction; the other two
  // flags are applied to the finished input.
  LCocoaTextInputImpl* input = flags.flags[kLEditPassword]
                                   ? new LCocoaTextInputPasswdImpl(frame)
                                   : new LCocoaTextInputImpl(frame);
  if (flags.flags[kLEditNumbersOnly]) input->SetNumberOnly();
  if (flags.flags[kLEditReadOnly]) {
    input->SetReadOnly();
    input->SetReadOnlyFlag(true);
  }
  // Nothing is written to the settings store here: the focus ring is the backend's own.
  return PlaceControls(window, input, id, "");
}

// The box does not go through PlaceControls because it is added at the back, behind controls that
// already exist, whatever the order of creation.
LCocoaView* LCreateGroupBox(LWindow* window, int id, const char* title, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  auto* box = new LCocoaGroupImpl(ControlsPointsOf(window, rect));
  box->SetTag(id);
  box->SetText(title);
  window->m_view->AddSubviewAtBack(box);
  box->Release();
  // Radio buttons created after the box fall into a new group, so choosing among them is separate
  // from the buttons created before it.
  LStartRadioGroup(window);
  return box;
}

LCocoaView* LCreateSeparator(LWindow* window, int id, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return PlaceControls(window, new LCocoaSeparatorImpl(ControlsPointsOf(window, rect)), id, "");
}

LCocoaView* LCreateProgressBar(LWindow* window, int id, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return PlaceControls(window, new LCocoaProgressBarImpl(ControlsPointsOf(window, rect)), id, "");
}

LCocoaView* LCreateImageControl(LWindow* window, int id, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return PlaceControls(window, new LCocoaImageControlImpl(ControlsPointsOf(window, rect)), id, "");
}

// The group starts at the content view's origin with its full size, so a button's frame inside the
// group has the same coordinates it would have in the content view. The size is taken once, from
// the frame at this moment. The new group becomes the one LCreateRadioButton adds to.
void LStartRadioGroup(LWindow* window) {
  LCocoaWindowContentView* content = ContentOf(window);
  if (!content) return;
  const LPointRect& f = content->Frame();
  auto* group = new LCocoaRadioButtonGroupImpl({0, 0, f.width, f.height});
  content->AddSubview(group);
  group->Release();
  content->SetCurrentRadioButtonGroup(group);
}

// A starting frame for controls whose real place is set later; at y -300 points it lies outside
// the content. At scale 2, 500 x 30 points gives {0, -600, 1000, 60}, which the creators divide
// back to points. The window is used without a test, so the layout creators check it first.
LPixelRect LLayoutPlaceholder(LWindow* window, double widthPoints, double heightPoints) {
  double s = window->GetBackingScaleFactor();
  return {0, static_cast<int>(-300 * s), static_cast<int>(widthPoints * s), static_cast<int>(heightPoints * s)};
}

// The height follows the window's character height: 16 points x 1.23 is 19.68 and becomes 20. The
// other layout creators pass fixed heights.
LCocoaView* LCreateLayoutStaticText(LWindow* window, int id, const char* text) {
  if (!window) return nullptr;
  return LCreateStaticText(window, id, text,
                           LLayoutPlaceholder(window, 8, LRoundHalfUp(1.23 * window->m_charHeightPoints)));
}

LCocoaView* LCreateLayoutTextInput(LWindow* window, int id, const LEditFlags& flags) {
  if (!window) return nullptr;
  return LCreateTextInputWithFlags(window, id, flags, LLayoutPlaceholder(window, 500, 21));
}

LCocoaView* LCreateLayoutButton(LWindow* window, int id, const char* text) {
  if (!window) return nullptr;
  return LCreateButton(window, id, text, LLayoutPlaceholder(window, 500, 30));
}

LCocoaView* LCreateLayoutCheckBox(LWindow* window, int id, const char* text) {
  if (!window) return nullptr;
  return LCreateCheckBox(window, id, text, LLayoutPlaceholder(window, 500, 30));
}

LCocoaView* LCreateLayoutRadioButton(LWindow* window, int id, const char* text) {
  if (!window) return nullptr;
  return LCreateRadioButton(window, id, text, LLayoutPlaceholder(window, 500, 30));
}

// Starts empty instead of at the placeholder. Since no scale is needed, the window is not touched
// here and LCreateGroupBox does the null test.
LCocoaView* LCreateLayoutGroupBox(LWindow* window, int id, const char* title) {
  return LCreateGroupBox(window, id, title, {0, 0, 0, 0});
}

LCocoaView* LCreateLayoutSeparator(LWindow* window, int id) {
  if (!window) return nullptr;
  return LCreateSeparator(window, id, LLayoutPlaceholder(window, 500, 30));
}

LCocoaView* LCreateLayoutProgressBar(LWindow* window, int id) {
  if (!window) return nullptr;
  return LCreateProgressBar(window, id, LLayoutPlaceholder(window, 500, 16));
}

// Creation order is the order of the subviews. The default is set last because LSetDefaultButton
// looks the OK button up by ID and does nothing when it is not there yet.
void LCreateStandardButtons(LWindow* window, bool withHelp) {
  LCreateLayoutSeparator(window, kLSeparatorId);
  if (withHelp) LCreateLayoutButton(window, kLCmdHelp, "?");
  LCreateLayoutButton(window, kLCmdCancel, "Cancel");
  LCreateLayoutButton(window, kLCmdOK, "OK");
  LSetDefaultButton(window, kLCmdOK);
}

// An ID that names no push button leaves the present default in place. Otherwise the other push
// buttons directly in the content view lose the mark first, so that one default remains among
// them.
void LSetDefaultButton(LWindow* window, int id) {
  if (!window || !window->m_view) return;
  LCocoaButtonImpl* chosen = ButtonOf(window, id);
  if (!chosen || chosen->Kind() != kLControlPushButton) return;
  for (LCocoaView* v : window->m_view->Subviews()) {
    LCocoaControl* c = v->AsControl();
    if (c && c != chosen && c->Kind() == kLControlPushButton)
      static_cast<LCocoaButtonImpl*>(c)->SetDefaultButton(false);
  }
  chosen->SetDefaultButton(true);
}

// Returns the view that carries the ID, even when the focus went to the edit view inside it or
// when there is no platform window to take it.
LCocoaView* LFocusControl(LWindow* window, int id) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  // An edit view takes the focus itself, not its scroll view.
  LCocoaView* responder = LEditViewOfScrollView(v);
  if (v && window->m_platformWindow) window->m_platformWindow->MakeFirstResponder(responder ? responder : v);
  return v;
}

// ---- Text inputs ----

std::string LControlTextTrimmed(LWindow* window, int id) {
  // The trimming works on this local copy, so the control's own text is untouched, and the result
  // is copied out before the local string ends.
  std::string text = LControlText(window, id);
  return LTrimSpaces(text.data());
}

// The buffer carries no size of its own, so it must hold at least kLControlTextSize bytes. Null
// means that the control is missing or the buffer is null.
char* LGetControlTextTrimmed(LWindow* window, int id, char* buffer) {
  if (!LGetControlText(window, id, buffer, kLControlTextSize)) return nullptr;
  return LTrimSpaces(buffer);
}

void LSetControlPrompt(LWindow* window, int id, const char* text) {
  if (LCocoaEditViewImpl* edit = LFindEditView(window, id))
    edit->SetPrompt(text);
  else if (LCocoaTextInputImpl* input = InputOf(window, id))
    input->SetPrompt(text);
}

void LTextInputSetDecimalFormat(LWindow* window, int id, bool on) {
  if (LCocoaTextInputImpl* input = InputOf(window, id)) input->SetFormatDecimal(on);
}

void LTextInputSetNumberOnly(LWindow* window, int id) {
  if (LCocoaTextInputImpl* input = InputOf(window, id)) input->SetNumberOnly();
}

void LTextInputSetMaximumLength(LWindow* window, int id, unsigned length) {
  if (LCocoaTextInputImpl* input = InputOf(window, id)) input->SetMaximumTextLength(length);
}

// An input that already has a number formatter keeps it and the filter is ignored. On other inputs
// the new formatter replaces the current one. It gets the filter and the window before the move,
// since the local pointer is empty afterwards.
void LSetControlFilter(LWindow* window, int id, bool (*filter)(LViewWindow* window, const char* text)) {
  LCocoaTextInputImpl* input = InputOf(window, id);
  if (!input || (input->Formatter() && input->Formatter()->Kind() == kLFormatterNumber)) return;
  auto formatter = std::make_unique<LEditControlFormatter>();
  formatter->SetFilterFunction(filter);
  formatter->SetLlibWindow(window);
  input->SetFormatter(std::move(formatter));
}

bool LPasteIntoControl(LWindow* window, int id, const char* text) {
  LCocoaTextInputImpl* input = InputOf(window, id);
  return input && LCocoaTextInputFieldEditor::EditorOf(input)->ReadSelectionFromPasteboard(text);
}

// ---- Event commands ----

LCocoaView* LFindCommandTarget(LWindow* window, int id) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  if (v && v->IsScrollView())
    if (LCocoaView* doc = static_cast<LCustomCocoaScrollView*>(v)->DocumentView()) return doc;
  return v;
}

namespace {
// The event is named by the address of a key object, not by a number, so the setters below differ
// just in the key they pass.
void SetEventCommand(LWindow* window, int id, int command, const void* key) {
  if (LCocoaView* v = LFindCommandTarget(window, id)) v->SetCommandIdForKey(command, key);
}
}  // namespace

void LSetTextChangeCommand(LWindow* window, int id, int command) {
  SetEventCommand(window, id, command, &kLTextChangedKey);
}
void LSetFocusLostCommand(LWindow* window, int id, int command) {
  SetEventCommand(window, id, command, &kLEndEditingKey);
}
void LSetFocusCommand(LWindow* window, int id, int command) {
  SetEventCommand(window, id, command, &kLFocusKey);
}
void LSetContextMenuCommand(LWindow* window, int id, int command) {
  SetEventCommand(window, id, command, &kLRightMouseKey);
}
void LSetClickCommand(LWindow* window, int id, int command) {
  SetEventCommand(window, id, command, &kLClickKey);
}
// Besides storing the command, a command of 0 or above turns off the field editor's own reading
// from the pasteboard, leaving the paste to the command. A negative command turns the reading on
// again. This second step applies to text inputs and not to edit views.
void LSetPasteCommand(LWindow* window, int id, int command) {
  SetEventCommand(window, id, command, &kLPasteKey);
  if (LCocoaTextInputImpl* input = InputOf(window, id))
    LCocoaTextInputFieldEditor::EditorOf(input)->SetReadFromPasteboardDisabled(command >= 0);
}

// ---- Progress bars ----

void LProgressBarSetFraction(LWindow* window, int id, double fraction) {
  // The bar counts in percent: a fraction of 0.25 sets 25. The value is passed on without
  // clamping, so callers keep it between 0 and 1.
  if (LCocoaProgressBarImpl* bar = BarOf(window, id)) bar->SetDoubleValue(fraction * 100.0);
}
void LProgressBarStartIndeterminate(LWindow* window, int id) {
  if (LCocoaProgressBarImpl* bar = BarOf(window, id)) bar->EnableIndeterminate(true);
}
void LProgressBarStopIndeterminate(LWindow* window, int id) {
  if (LCocoaProgressBarImpl* bar = BarOf(window, id)) bar->EnableIndeterminate(false);
}

// ---- The bubble tip ----

void LShowBubbleTip(LWindow* window, int id, const char* text) {
  if (window && window->IsOpen()) window->ShowBubbleTip(id, text);
}

// The last two arguments are accepted and ignored; the tip is the same as from the shorter form.
void LShowBubbleTip(LWindow* window, int id, const char* text, int, const char*) {
  LShowBubbleTip(window, id, text);
}

void LHideBubbleTip(LWindow* window) {
  if (window && window->IsOpen()) window->HideBubbleTip();
}

void LSetBubbleTipText(LWindow* window, const char* text) {
  if (window) window->SetBubbleTipText(text);
}

void LShowBubbleTipAtTarget(LWindow* window) {
  if (window) window->ShowBubbleTipAtTarget();
}

void LShowBubbleTipAt(LWindow* window, const char* text, int x, int y) {
  if (window) window->ShowBubbleTipAt(text, x, y);
}

// The tip window belongs to this object. It is null until LShowToolTipAt makes it, and deleting
// null does nothing.
LToolTip::~LToolTip() { delete m_tip; }

// The tip window is created on first use and then reused. The parent is set again in each call, so
// one tip can move between windows, and the text and position are set before it is shown. For an
// open window that is not visible the tip is brought up to date but hidden.
void LShowToolTipAt(LWindow* window, LToolTip* tip, const char* text, int x, int y) {
  if (!window || !tip || !window->IsOpen() || !window->m_platformWindow) return;
  if (!tip->m_tip) tip->m_tip = new LCocoaTooltipImpl("", false);
  tip->m_tip->SetParentWindow(window->m_platformWindow);
  tip->m_tip->SetText(text);
  tip->m_tip->MoveToScreenPixel(x, y);
  if (window->IsVisible())
    tip->m_tip->Show();
  else
    tip->m_tip->Hide();
}

// The slot is cleared before the release, so code that runs during the release finds null there
// and not an object being destroyed. A second call on the same slot does nothing.
void LReleaseAndClear(LCocoaObject** slot) {
  if (!slot || !*slot) return;
  LCocoaObject* object = *slot;
  *slot = nullptr;
  object->Release();
}

// ---- Measuring ----

namespace {
// In points. The line count below comes from the backend's system font and the height from this
// number, so the two have to agree.
constexpr double kControlsSystemFontSize = 13;

// Stays 0 when there is no backend or it offers no text metrics, so measured widths are then 0 as
// well.
double PointWidth(const char* text) {
  double w = 0, h = 0;
  LBackend* b = LGetBackend();
  if (b && b->TextMetrics()) b->TextMetrics()->MeasureSystemText(text, &w, &h);
  return w;
}
}  // namespace

// Rounds up after scaling, so the last pixel of the text is not cut off: 40.3 points at scale 2
// are 80.6 and give 81 pixels. A null window measures at scale 1 and null text as empty.
int LMeasureLabelText(LWindow* window, const char* text) {
  double s = window ? window->GetBackingScaleFactor() : 1.0;
  return static_cast<int>(std::ceil(s * PointWidth(text ? text : "")));
}

// Height is the lines plus a gap of a third of the size, rounded down, above, between and below
// them. Two lines at scale 2: 2 x 13 + 3 x 4 = 38 points, so 76 pixels. The width is turned into
// points for the wrapping. Without metrics the text counts as one line.
int LMeasureTextHeight(LWindow* window, const char* text, int widthPixels) {
  if (!text || !*text) return 0;
  double s = window ? window->GetBackingScaleFactor() : 1.0;
  LBackend* b = LGetBackend();
  LTextMetrics* metrics = b ? b->TextMetrics() : nullptr;
  int lines = metrics ? metrics->CountSystemTextLines(text, widthPixels / s) : 1;
  double pt = kControlsSystemFontSize;
  return static_cast<int>(std::ceil(s * (lines * pt + (lines + 1) * std::floor(pt / 3))));
}

// ---- Button forms and the creators that take points ----

namespace {
// The same kind test as ButtonOf, but for a view already at hand. It accepts null, so lookups can
// be passed straight in.
LCocoaButtonImpl* ButtonView(LCocoaView* v) {
  LCocoaControl* c = v ? v->AsControl() : nullptr;
  return c && (c->Kind() == kLControlPushButton || c->Kind() == kLControlCheckBox ||
               c->Kind() == kLControlRadioButton)
             ? static_cast<LCocoaButtonImpl*>(c)
             : nullptr;
}

// The values are points already, so they are rounded to whole points and not divided by the scale.
LPointRect ControlsAlignedPoints(LWindow* window, double x, double y, double w, double h) {
  if (!window || !window->m_view) return {};
  return {std::round(x), std::round(y), std::round(w), std::round(h)};
}

LCocoaView* AddButton(LWindow* window, LCocoaButtonImpl* button, int id, const char* text) {
  button->SetID(id);
  button->SetText(text);
  LAddToContentView(window, button);
  return button;
}
}  // namespace

// Decides by the button's tag and text, so both must be set before the call; text set later does
// not change the image placement chosen here. The help ID outranks the options, and flags[3]
// outranks the cool type.
void LApplyButtonOptions(LCocoaView* view, const LButtonOptions& options) {
  LCocoaButtonImpl* b = ButtonView(view);
  if (!b) return;
  if (b->Tag() == LCocoaButtonImpl::kHelpId)
    b->SetTypeHelpButton();
  else if (options.flags[3])
    b->SetTypeCheckButton();
  else
    b->SetTypeCoolButton();
  // Image modes other than 1 and 2 mean text alone, and then textPlacement decides between the
  // alignment and leaving out the image.
  bool withImage = options.imageMode == 1 || options.imageMode == 2;
  if (!withImage) {
    if (options.textPlacement == 0)
      b->SetTextAlignment(0);
    else
      b->SetImagePosition(LCocoaButtonImpl::kImageNone);
  } else if (b->Text().empty()) {
    b->SetImagePosition(LCocoaButtonImpl::kImageOnly);
  } else if (options.textPlacement == 2) {
    b->SetTextBelowImage();
  } else {
    if (options.textPlacement == 0) b->SetTextAlignment(0);
    b->SetImagePosition(LCocoaButtonImpl::kImageLeft);
  }
}

LCocoaView* LCreateLayoutButton(LWindow* window, int id, const char* text, const LButtonOptions& options) {
  LCocoaView* b = LCreateLayoutButton(window, id, text);
  LApplyButtonOptions(b, options);
  return b;
}

LCocoaView* LCreateLayoutCentredButton(LWindow* window, int id, const char* text) {
  return LCreateLayoutButton(window, id, text, LButtonOptions());
}

LCocoaView* LCreateBlankButton(LWindow* window, int id) { return LCreateLayoutCentredButton(window, id, ""); }

LCocoaView* LCreateLayoutButtonWithOptions(LWindow* window, int id, const LButtonOptions& options) {
  return LCreateLayoutButton(window, id, "", options);
}

// Starts with an empty frame, so it needs a rectangle from LSetControlRect, and an image from
// LSetButtonImage, before there is anything to see.
LCocoaView* LCreateCoolImageButton(LWindow* window, int id) {
  if (!window || !window->m_view) return nullptr;
  auto* button = new LCocoaButtonImpl(kLControlPushButton, {});
  button->SetTypeCoolButton();
  button->SetImagePosition(LCocoaButtonImpl::kImageOnly);
  return AddButton(window, button, id, "");
}

LCocoaView* LCreateOKDropDownButton(LWindow* window) {
  if (!window || !window->m_view) return nullptr;
  auto* button = new LCocoaButtonDropDownImpl({});
  button->SetImagePosition(LCocoaButtonImpl::kImageLeft);
  return AddButton(window, button, kLCmdOK, "OK");
}

void LSetButtonImage(LWindow* window, int id, int resource) {
  if (LCocoaButtonImpl* b = ButtonView(window ? LFindControl(window->m_view, id) : nullptr))
    b->SetImageWithResourceID(resource);
}

LCocoaView* LCreateLayoutEmptyStaticText(LWindow* window, int id) { return LCreateLayoutStaticText(window, id, ""); }

// The frame is made larger than the size asked for: 2 points on the left and right and 4 in
// height, with y unchanged. For x 20, y 10, w 80, h 21 it is {18, 10, 84, 25}. A drop-down button
// returns early, so the options have no effect on it.
LCocoaView* LCreateButton(LWindow* window, int id, const char* text, const LButtonOptions& options, double x,
                          double y, double w, double h, bool dropDown) {
  if (!window || !window->m_view) return nullptr;
  LPointRect frame = ControlsAlignedPoints(window, x - 2, y, w + 4, h + 4);
  if (dropDown) return AddButton(window, new LCocoaButtonDropDownImpl(frame), id, text);
  LCocoaView* b = AddButton(window, new LCocoaButtonImpl(kLControlPushButton, frame), id, text);
  LApplyButtonOptions(b, options);
  return b;
}

LCocoaView* LCreatePushButton(LWindow* window, int id, const char* text, double x, double y, double w, double h) {
  LButtonOptions options;
  LCocoaView* v = LCreateButton(window, id, text, options, x, y, w, h, false);
  // LCreateButton has already applied a form from the default options; this replaces it with the
  // push form. The help ID is left out so that it keeps its help form.
  if (LCocoaButtonImpl* b = ButtonView(v); b && id != LCocoaButtonImpl::kHelpId) b->SetTypePushButton();
  return v;
}

LCocoaView* LCreateOKButton(LWindow* window, double x, double y, double w) {
  // The button has to exist first, because LSetDefaultButton finds it by ID among the window's
  // controls.
  LCocoaView* v = LCreatePushButton(window, kLCmdOK, "OK", x, y, w, 21);
  if (v) LSetDefaultButton(window, kLCmdOK);
  return v;
}

LCocoaView* LCreateCancelButton(LWindow* window, double x, double y, double w) {
  return LCreatePushButton(window, kLCmdCancel, "Cancel", x, y, w, 21);
}

LCocoaView* LCreateHelpButton(LWindow* window, double x, double y) {
  LButtonOptions options;
  return LCreateButton(window, LCocoaButtonImpl::kHelpId, "", options, x, y, 21, 21, false);
}

// Unlike LCreateButton, takes the frame exactly as given, without the margin or the rounding.
LCocoaView* LCreateCheckBoxAt(LWindow* window, int id, const char* text, double x, double y, double w, double h) {
  if (!window || !window->m_view) return nullptr;
  return AddButton(window, new LCocoaButtonImpl(kLControlCheckBox, {x, y, w, h}), id, text);
}

void LSetButtonText(LWindow* window, int id, const char* text) {
  if (LCocoaButtonImpl* b = ButtonView(window ? LFindControl(window->m_view, id) : nullptr)) b->SetText(text);
}

void LSetButtonDownCommand(LWindow* window, int id, int command) {
  if (LCocoaButtonImpl* b = ButtonView(window ? LFindControl(window->m_view, id) : nullptr)) b->SetCommandDown(command);
}

// ---- Tooltips ----

void LSetControlToolTipWithShortcut(LWindow* window, int id, const char* text, const LShortcutRow* shortcuts,
                                    int shortcutCount) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  if (!v) return;
  LShortString tip(text ? text : "");
  for (int i = 0; shortcuts && i < shortcutCount; ++i) {
    // A shortcut belongs to the control when its command equals the control's ID. The first such
    // row is used and the search ends there.
    if (shortcuts[i].command != id) continue;
    LShortString key;
    LKeyShortcutText(LKey(shortcuts[i].key), key);
    // Formats from the original text, not from tip, because tip is what is being written. Text
    // "Save" with key text "F2" gives "Save (F2)"; without a matching row the text stays alone.
    LFormatShortText(tip, "%s (%s)", text ? text : "", key.c_str());
    break;
  }
  v->SetToolTip(tip.c_str());
}

void LSetToolTips(LWindow* window, const LToolTipRow* rows, int count, const LShortcutRow* shortcuts,
                  int shortcutCount) {
  for (int i = 0; rows && i < count; ++i)
    LSetControlToolTipWithShortcut(window, rows[i].id, rows[i].text, shortcuts, shortcutCount);
}

// ---- Views: state and place ----

bool LIsViewEnabled(LCocoaView* view) { return !view || !view->AnswersEnabled() || view->IsEnabled(); }

// Works on the view alone and does not look at the window, so unlike LEnableControl it enables a
// view even while its window is disabled.
void LEnableView(LCocoaView* view, bool enabled) {
  if (!view || !view->AnswersEnabled()) return;
  view->SetEnabled(enabled);
  view->SetNeedsDisplay();
}

bool LIsViewShown(LCocoaView* view) {
  return view && view->HasSuperview() && !view->IsHiddenOrHasHiddenAncestor();
}

// The size is copied from the frame in points and not sent through pixels, so repeated moves do
// not change it by rounding.
void LSetControlOrigin(LWindow* window, int id, int x, int y) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  if (!v) return;
  double s = window->GetBackingScaleFactor();
  v->SetFrame({x / s, y / s, v->Frame().width, v->Frame().height});
  v->SetNeedsDisplay();
}

// The present origin is rounded to the nearest pixel before the offset is added. A plain cast
// would turn 6.9999 into 6, and repeated moves would drift. At scale 2, x 10.5 is pixel 21; with
// dx 3 it becomes 24, which is 12 points.
void LMoveControlBy(LWindow* window, int id, int dx, int dy) {
  LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr;
  if (!v) return;
  double s = window->GetBackingScaleFactor();
  LSetControlOrigin(window, id, static_cast<int>(std::lround(v->Frame().x * s)) + dx,
                    static_cast<int>(std::lround(v->Frame().y * s)) + dy);
}

std::string LStaticText(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  if (c && (c->Kind() == kLControlStaticText || c->Kind() == kLControlHyperlink || ButtonView(c)))
    return LUtf8Truncated(c->Text(), kLControlTextSize);
  return std::string();
}

// The buffer must hold kLControlTextSize bytes. A missing control leaves an empty string and the
// buffer is still returned, so unlike LGetControlText the result does not tell whether the control
// exists.
char* LGetStaticText(LWindow* window, int id, char* buffer) {
  LCopyUtf8Truncated(buffer, LStaticText(window, id).c_str(), kLControlTextSize);
  return buffer;
}

std::string LButtonText(LWindow* window, int id) {
  LCocoaButtonImpl* b = ButtonView(LFindControlOf(window, id));
  return b ? LUtf8Truncated(b->Text(), kLControlTextSize) : std::string();
}

char* LGetButtonText(LWindow* window, int id, char* buffer) {
  LCopyUtf8Truncated(buffer, LButtonText(window, id).c_str(), kLControlTextSize);
  return buffer;
}

// The label's width plus three character widths for the box and its gap, the latter rounded to the
// nearest pixel. A label of 81 pixels with characters of 7.5 gives 81 + 23 = 104. The window is
// not null past the test, since a button was found in it.
int LGetCheckBoxWidth(LWindow* window, int id) {
  LCocoaButtonImpl* b = ButtonView(LFindControlOf(window, id));
  if (!b) return 0;
  return LMeasureLabelText(window, b->Text().c_str()) + static_cast<int>(3 * window->m_charWidthPixels + 0.5f);
}

void LCoolButtonContainer::SetBorderOnHover(int id, bool on) {
  if (!m_window) return;
  if (LCocoaButtonImpl* b = ButtonView(LFindControlOf(m_window, id))) b->SetShowsBorderOnlyWhileMouseInside(on);
}

void LCoolButtonContainer::SetDropDownButton(int id, int command, bool borderOnHover) {
  if (!m_window) return;
  // The kind does not tell a drop-down button from a plain one, hence the dynamic_cast. On a plain
  // button nothing is changed, the border setting included.
  auto* b = dynamic_cast<LCocoaButtonDropDownImpl*>(ButtonView(LFindControlOf(m_window, id)));
  if (!b) return;
  b->SetShowsBorderOnlyWhileMouseInside(borderOnHover);
  b->SetDropDownCommand(command);
}

// Minimised windows are asked for separately and count as off screen. A view that is in no window
// gives false, as null does.
bool LIsWindowOnScreen(LCocoaView* view) {
  LCocoaWindow* w = view ? view->Window() : nullptr;
  return w && !w->IsClosed() && w->IsVisible() && !w->IsMiniaturized();
}
