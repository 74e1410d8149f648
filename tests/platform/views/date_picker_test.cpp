// The date picker's value model: the elements in the locale's order, seconds since 1970 across
// years 1 to 9999, the stepper, typed digits and entered texts, and the two reports of a change.
#include "platform/views/date_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/formats/date_time.h"

namespace {

// Exercises LDatePickerModel on its own, with no window: each test builds a model from an element
// order and a separator, changes it by seconds, steps, digits or entered text, and compares its
// text with the expected one. Where reports matter, a Recorder is handed to the model as an
// untyped pointer and notes the text at each call, so both the number of reports and the value
// showing at each can be checked. It must stay alive while the model can still report a change.
struct Recorder {
  LDatePickerModel* model;
  std::vector<std::string> seen;  // the text at each report
  static void OnChange(void* self) {
    auto* r = static_cast<Recorder*>(self);
    r->seen.push_back(r->model->Text());
  }
};

TEST(DatePickerModel, ElementsFollowTheLocaleOrder) {
  struct Case {
    int order;
    char separator;
    uint32_t elements;
    const char* text;
  } cases[] = {
      {kDateOrderMonthDayYear, '/', kLDateElementsYearMonthDay, "03/07/2026"},
      {kDateOrderDayMonthYear, '.', kLDateElementsYearMonthDay, "07.03.2026"},
      {kDateOrderYearMonthDay, '-', kLDateElementsYearMonthDay, "2026-03-07"},
      {kDateOrderDayMonthYear, '/', kLDateElementsYearMonthDay | kLDateElementsHourMinuteSecond, "07/03/2026 09:05:02"},
  };
  for (const Case& c : cases) {
    LDatePickerModel model(c.order, c.separator);
    model.SetElements(c.elements);
    ASSERT_TRUE(model.SetSeconds(1772874302));  // 2026-03-07 09:05:02 UTC
    EXPECT_EQ(model.Text(), c.text);
  }
}

TEST(DatePickerModel, SecondsRoundTripOverYearsOneToNineThousand) {
  LDatePickerModel model(kDateOrderYearMonthDay, '-');
  model.SetElements(kLDateElementsYearMonthDay | kLDateElementsHourMinuteSecond);
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01 00:00:00"},
      {-1, "1969-12-31 23:59:59"},
      {951782400, "2000-02-29 00:00:00"},
      {LDatePickerModel::kMinSeconds, "0001-01-01 00:00:00"},
      {LDatePickerModel::kMaxSeconds, "9999-12-31 23:59:59"},
  };
  // The row for -1 guards against division that rounds towards zero, which would not land on the
  // last second of 1969. The year 2000 is a leap year because it divides by 400.
  for (const Case& c : cases) {
    ASSERT_TRUE(model.SetSeconds(c.seconds)) << c.text;
    EXPECT_EQ(model.Text(), c.text);
    EXPECT_EQ(model.Seconds(), c.seconds);
  }
  EXPECT_FALSE(model.SetSeconds(LDatePickerModel::kMinSeconds - 1));
  EXPECT_FALSE(model.SetSeconds(LDatePickerModel::kMaxSeconds + 1));
  // A refused value leaves the model as it was, here at the table's last row.
  EXPECT_EQ(model.Seconds(), LDatePickerModel::kMaxSeconds);
}

TEST(DatePickerModel, OptionsChooseTheElements) {
  const uint32_t both = kLDateElementsYearMonthDay | kLDateElementsHourMinuteSecond;
  // Without the time option the time elements are dropped, even when they are in the current set.
  EXPECT_EQ(LDatePickerElementsFromOptions(0, both), kLDateElementsYearMonthDay);
  EXPECT_EQ(LDatePickerElementsFromOptions(kLDatePickerOptionTime, kLDateElementsYearMonthDay), both);
  EXPECT_EQ(LDatePickerElementsFromOptions(kLDatePickerOptionTime, 0x0C), 0x0Eu);
  // The added option bit 2 is what turns 0x0E, the result above for the same elements, into date
  // and time together.
  EXPECT_EQ(LDatePickerElementsFromOptions(kLDatePickerOptionTime | 2, 0x0C), both);
}

TEST(DatePickerModel, StepperReportsTwiceAndSetSecondsNever) {
  LDatePickerModel model(kDateOrderMonthDayYear, '/');
  Recorder recorder{&model, {}};
  model.SetChangeHandler(&Recorder::OnChange, &recorder);
  model.SetSeconds(1769817600);  // 2026-01-31
  EXPECT_TRUE(recorder.seen.empty());
  // The index counts the elements in the order shown: here 0 is the month, 1 the day and 2 the
  // year.
  model.Select(1);  // the day
  model.Step(+1);
  // The first report still shows the old value and the second the new one. The day wraps from 31
  // to 1 without carrying into February.
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"01/31/2026", "01/01/2026"}));
  model.Step(-1);
  EXPECT_EQ(model.Text(), "01/31/2026");
  model.Select(0);  // the month: January 31 becomes February 28
  model.Step(+1);
  EXPECT_EQ(model.Text(), "02/28/2026");
  // The day cut to 28 is not restored: 02/28 steps back to 01/28 and then to 12/28.
  model.Step(-1);
  model.Step(-1);
  EXPECT_EQ(model.Text(), "12/28/2026");  // the month wraps, the year stays
  model.Select(2);
  // The selection survives SetSeconds, so the steps below still act on the year.
  model.SetSeconds(LDatePickerModel::kMaxSeconds);
  recorder.seen.clear();
  model.Step(+1);  // the year stops at 9999, and an unchanged value is not reported
  EXPECT_EQ(model.Text(), "12/31/9999");
  EXPECT_TRUE(recorder.seen.empty());
  model.SetSeconds(LDatePickerModel::kMinSeconds);
  model.Step(-1);
  EXPECT_EQ(model.Text(), "01/01/0001");
}

TEST(DatePickerModel, TypedDigitsBuildTheSelectedElement) {
  LDatePickerModel model(kDateOrderDayMonthYear, '.');
  model.SetSeconds(1772841600);  // 7.3.2026
  // Nothing has been selected yet, so the digits go to the first element shown, the day, and 3
  // then 1 make 31.
  EXPECT_TRUE(model.TypeCharacter('3'));
  EXPECT_TRUE(model.TypeCharacter('1'));
  EXPECT_EQ(model.Text(), "31.03.2026");
  EXPECT_TRUE(model.TypeCharacter('.'));  // on to the month
  EXPECT_TRUE(model.TypeCharacter('0'));  // waits for a second digit
  EXPECT_EQ(model.Text(), "31.03.2026");
  EXPECT_TRUE(model.TypeCharacter('4'));  // April has 30 days
  EXPECT_EQ(model.Text(), "30.04.2026");
  EXPECT_TRUE(model.TypeCharacter('5'));  // 45 is no month: 5 starts again
  EXPECT_EQ(model.Text(), "30.05.2026");
  for (char c : {'a', 'Z', '+', '\n'}) EXPECT_FALSE(model.TypeCharacter(c)) << c;
  EXPECT_EQ(model.Text(), "30.05.2026");
}

TEST(DatePickerModel, EnteredTextsRefuseLettersAndDatesThatDoNotExist) {
  LDatePickerModel model(kDateOrderMonthDayYear, '/');
  model.SetElements(kLDateElementsYearMonthDay | kLDateElementsHourMinuteSecond);
  Recorder recorder{&model, {}};
  model.SetChangeHandler(&Recorder::OnChange, &recorder);
  // Leading zeros are not needed on entry: 2/29 is shown as 02/29. The date exists because 2024 is
  // a leap year.
  ASSERT_TRUE(model.EnterText("2/29/2024 13:45:00"));
  EXPECT_EQ(recorder.seen.size(), 2u);
  for (const char* text : {"2/29/2025 13:45:00", "13/1/2024 00:00:00", "1/1/0 00:00:00", "1/1/10000 00:00:00",
                           "1/1/2024 24:00:00", "1/1/2024 12:60:00", "1/1/2024", "1/1/2024 1:2:3 4",
                           "1/1/2024 1O:00:00", "Jan/1/2024 00:00:00", ""}) {
    // Each text is refused whole. February 29 is missing from 2025, one text lacks its time,
    // another has a number too many, and "1O" ends in the letter O.
    EXPECT_FALSE(model.EnterText(text)) << text;
  }
  EXPECT_EQ(model.Text(), "02/29/2024 13:45:00");
  // Still the two reports of the one accepted text: a refusal reports nothing.
  EXPECT_EQ(recorder.seen.size(), 2u);
}

}  // namespace
