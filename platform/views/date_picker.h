#pragma once
// The value model of the date picker: a date (and optionally the time of day) shown as elements
// in the order of the user's short date format, one element selected, stepped by a stepper or
// typed digit by digit. Years run from 1 to 9999 of the Gregorian calendar, in UTC; a value
// outside them, a letter or a date that does not exist is refused and the value kept.
//
// Each user change (a step, a typed element, an entered text) calls the change handler twice:
// once while the model still holds the old value and once after the new value is set. SetSeconds
// is the way to change the value without a report.
//
// Main thread only (one model per picker).

#include <cstdint>
#include <string>

#include "platform/views/up_down.h"

class LViewWindow;

// Element flags: year, month and day; hour, minute and second.
constexpr uint32_t kLDateElementsYearMonthDay = 0xE0;
constexpr uint32_t kLDateElementsHourMinuteSecond = 0x0E;
// The picker option that asks for the time of day.
constexpr uint32_t kLDatePickerOptionTime = 8;

// The elements a picker created with these options shows, current being what it shows now: with
// the options 2, 4 and 8 together exactly 8 the current elements stay, otherwise year, month and
// day; the time option then adds hour, minute and second.
uint32_t LDatePickerElementsFromOptions(uint32_t options, uint32_t current);

enum class LDateElement { kYear, kMonth, kDay, kHour, kMinute, kSecond };

struct LDatePickerFields {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class LDatePickerModel {
 public:
  static constexpr int64_t kMinSeconds = -62135596800;  // 0001-01-01 00:00:00
  static constexpr int64_t kMaxSeconds = 253402300799;  // 9999-12-31 23:59:59
  using ChangeHandler = void (*)(void* context);

  // order is an LDateOrder (foundation/formats/date_time.h); separator joins the date elements.
  LDatePickerModel(int order, char separator);
  // The order and separator of the system's short date format.
  static LDatePickerModel ForSystemLocale();

  // Element flags as above; the selection goes back to the first element.
  void SetElements(uint32_t elements);
  uint32_t Elements() const { return m_elements; }
  int ElementCount() const { return m_count; }
  LDateElement ElementAt(int index) const { return m_shown[index]; }
  int Selected() const { return m_selected; }
  // Out-of-range indexes are ignored; a new selection starts its typing afresh.
  void Select(int index);

  const LDatePickerFields& Fields() const { return m_fields; }
  int64_t Seconds() const;
  // No report. False, with the value kept, outside years 1-9999.
  bool SetSeconds(int64_t seconds);

  // The shown text: the date elements in order joined by the separator (the day and month in two
  // digits, the year in four), then the time as HH:MM:SS after a space.
  std::string Text() const;

  // The stepper: the selected element one up (direction > 0) or down. Month, day and the time
  // elements wrap within their range, the year stops at 1 and 9999; the day is cut to the
  // length of a new month.
  void Step(int direction);
  // A key typed into the selected element. A digit builds the element (a digit that would take
  // it past its range or width starts it again); the value changes once the digits make a valid
  // element. The separator, a space or ':' selects the next element. Anything else is refused:
  // false, nothing changed.
  bool TypeCharacter(char c);
  // A whole text in the shown form (any of / . - : and spaces between numbers). False, with the
  // value kept, for letters, a wrong count of numbers or a date or time that does not exist.
  bool EnterText(const char* text);

  void SetChangeHandler(ChangeHandler handler, void* context) {
    m_handler = handler;
    m_context = context;
  }

 private:
  // Reports, sets fields (the day cut to the month) and reports again; no report when equal.
  void Apply(LDatePickerFields fields);
  void Report() const;

  int m_order;
  char m_separator;
  uint32_t m_elements = kLDateElementsYearMonthDay;
  LDateElement m_shown[6] = {};
  int m_count = 0;
  int m_selected = 0;
  int m_typed = 0, m_typedDigits = 0;
  LDatePickerFields m_fields;
  ChangeHandler m_handler = nullptr;
  void* m_context = nullptr;
};

// The event key of the picker's date-changed command.
extern const char kLDateChangedKey;

// The field of the picker: the elements drawn in a bezeled box, the selected one highlighted
// while the field has the focus. A press selects the element under it; digits, the separator,
// Left and Right, Up and Down go to the model; other keys are refused.
class LCocoaDateFieldImpl : public LCocoaControl {
 public:
  LCocoaDateFieldImpl(const LPointRect& frame, LDatePickerModel* model);
  void PeerDraw(cairo_t* cr) override;
  void PeerMouse(const LMouseEventData& event) override;
  bool HandleKeyDown(const LKeyEventData& key) override;
  // The releases of the keys HandleKeyDown takes; none while disabled.
  bool HandleKeyUp(const LKeyEventData& key) override;
  bool TakesKeysWhenFocused() const override { return m_enabled; }
  // The value was changed: shown again, and named so to a screen reader.
  void ShowValue();
  // The element at x points from the field's left edge (as last drawn; the first before).
  int ElementAtX(double x) const;

 private:
  static bool TakesKey(uint32_t keysym);

  LDatePickerModel* m_model;
  double m_spanEnd[6] = {};  // right edge of each element as last drawn
};

// The date (and optionally time) picker: the field and, 3 points to its right, a stepper that
// steps the selected element. Every user change sends the date-changed command to the window
// twice (before and after the value changes); SetDateTime changes it without a command.
class LCocoaDateTimeImpl : public LCocoaView {
 public:
  LCocoaDateTimeImpl(const LPointRect& frame, LViewWindow* window);
  ~LCocoaDateTimeImpl() override;
  void SetID(int id) { SetTag(id); }
  LDatePickerModel& Model() { return m_model; }
  LCocoaDateFieldImpl* Field() const { return m_field; }
  LCocoaStepperImpl* Stepper() const { return m_stepper; }
  void SetDatePickerElements(uint32_t elements);
  uint32_t DatePickerElements() const { return m_model.Elements(); }
  // Seconds since 1970 UTC; false, value kept, outside years 1-9999.
  bool SetDateTime(int64_t seconds);
  int64_t DateValue() const { return m_model.Seconds(); }

  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override { return m_field->IsEnabled(); }
  void SetEnabled(bool enabled) override;
  void FrameDidChange() override { Layout(); }

 private:
  static void ModelChanged(void* self);
  static void StepperAction(void* self);
  void Layout();

  LViewWindow* m_window;
  LDatePickerModel m_model;
  LCocoaDateFieldImpl* m_field;  // retained
  LCocoaStepperImpl* m_stepper;  // retained
  bool m_disableChangedCmd = false;
};
