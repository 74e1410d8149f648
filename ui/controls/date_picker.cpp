// The date picker by control ID: creators, then accessors.
#include "ui/controls/date_picker.h"

#include <ctime>

#include "platform/views/date_picker.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

// Puts date pickers into a window's content view and reads or changes them later by control ID.
// The creators end in LCreateDatePickerAt, which tags the picker, narrows its elements to the
// options and hands its one reference to the content view. The accessors go through
// LFindDatePicker and keep no state here.
LCocoaView* LCreateDatePickerAt(LWindow* window, int id, uint32_t options, const LPointRect& frame) {
  if (!window || !window->m_view) return nullptr;
  auto* picker = new LCocoaDateTimeImpl(frame, window);
  picker->SetID(id);
  picker->SetDatePickerElements(LDatePickerElementsFromOptions(options, picker->DatePickerElements()));
  LAddToContentView(window, picker);
  return picker;
}

LCocoaView* LCreateDatePicker(LWindow* window, int id, int x, int y, int w, uint32_t options) {
  if (!window) return nullptr;
  LPointRect r = LAlignedPointsOfPixelRect(window, {x, y, w, 0});
  // The height is set after the conversion because it is fixed in points: 24 at any backing scale
  // factor.
  r.height = 24;
  return LCreateDatePickerAt(window, id, options, r);
}

LCocoaView* LCreateLayoutDatePicker(LWindow* window, int id, uint32_t options) {
  return LCreateDatePickerAt(window, id, options, {0, -300, 500, 24});
}

LCocoaDateTimeImpl* LFindDatePicker(LWindow* window, int id) {
  // A dynamic_cast of null gives null, so a missing window, an unknown ID and a control of another
  // class end alike.
  return dynamic_cast<LCocoaDateTimeImpl*>(window ? LFindControl(window->m_view, id) : nullptr);
}

void LDatePickerSetTime(LWindow* window, int id, int64_t seconds) {
  if (LCocoaDateTimeImpl* p = LFindDatePicker(window, id)) p->SetDateTime(seconds);
}

int64_t LDatePickerGetTime(LWindow* window, int id) {
  LCocoaDateTimeImpl* p = LFindDatePicker(window, id);
  // 0 is also the value of 1 January 1970, so the result alone does not tell a missing picker from
  // that date.
  return p ? p->DateValue() : 0;
}

void LDatePickerRestrictToDate(LWindow* window, int id) {
  if (LCocoaDateTimeImpl* p = LFindDatePicker(window, id)) p->SetDatePickerElements(kLDateElementsYearMonthDay);
}

void LDatePickerSetNow(LWindow* window, int id) {
  LDatePickerRestrictToDate(window, id);
  LDatePickerSetTime(window, id, static_cast<int64_t>(time(nullptr)));
}

void LDatePickerSetChangeCommand(LWindow* window, int id, int command) {
  if (LCocoaDateTimeImpl* p = LFindDatePicker(window, id)) p->SetCommandIdForKey(command, &kLDateChangedKey);
}
