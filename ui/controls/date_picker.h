#pragma once
// The date picker by (window, control ID): its creators and accessors. Each accessor finds the
// picker (the control with the ID, an LCocoaDateTimeImpl) and does nothing, or returns 0, when
// there is none. Values are seconds since 1 January 1970 UTC.
//
// Main thread only.

#include <cstdint>

class LCocoaDateTimeImpl;
class LCocoaView;
class LWindow;
struct LPointRect;

// Options: kLDatePickerOptionTime asks for the time of day as well (platform/views/date_picker.h
// says which elements each option word gives). The field with a stepper, at the frame in points.
LCocoaView* LCreateDatePickerAt(LWindow* window, int id, uint32_t options, const LPointRect& frame);
// At aligned points of the pixel position, w pixels wide and 24 points high.
LCocoaView* LCreateDatePicker(LWindow* window, int id, int x, int y, int w, uint32_t options);
// At the layout pass's placeholder above the visible area.
LCocoaView* LCreateLayoutDatePicker(LWindow* window, int id, uint32_t options);
LCocoaDateTimeImpl* LFindDatePicker(LWindow* window, int id);

// No command is sent. A value outside years 1-9999 leaves the picker as it was.
void LDatePickerSetTime(LWindow* window, int id, int64_t seconds);
int64_t LDatePickerGetTime(LWindow* window, int id);
// Year, month and day only.
void LDatePickerRestrictToDate(LWindow* window, int id);
// Restricts to the date, then shows the present moment.
void LDatePickerSetNow(LWindow* window, int id);
// The command each change of the value sends to the window (twice per change: before and after).
void LDatePickerSetChangeCommand(LWindow* window, int id, int command);
