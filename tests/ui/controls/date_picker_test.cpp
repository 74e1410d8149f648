// The date picker in a headless window: created by ID with its elements, the stepper and keys
// that change the selected element and send the change command twice, values set by code that
// send none, refused keys, and a disabled picker.
#include "ui/controls/date_picker.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/font.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/views/date_picker.h"
#include "platform/views/window.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"

namespace {

enum { kPicker = 104, kChanged = 9200 };
constexpr int64_t kMarch7 = 1772841600;  // 2026-03-07 00:00:00 UTC

class DatePickerTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.OpenAsKeyWindow();
    ASSERT_NE(LCreateDatePicker(&window, kPicker, 20, 30, 160, 0), nullptr);
    picker = LFindDatePicker(&window, kPicker);
    ASSERT_NE(picker, nullptr);
    LDatePickerSetChangeCommand(&window, kPicker, kChanged);
    LDatePickerSetTime(&window, kPicker, kMarch7);
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  int IndexOf(LDateElement e) {
    for (int i = 0; i < picker->Model().ElementCount(); ++i)
      if (picker->Model().ElementAt(i) == e) return i;
    return -1;
  }
  RecordingWindow window;
  LCocoaDateTimeImpl* picker = nullptr;
};

TEST_F(DatePickerTest, OptionsChooseTheElementsAndCodeSetsTheValueWithoutACommand) {
  EXPECT_EQ(picker->DatePickerElements(), kLDateElementsYearMonthDay);
  EXPECT_EQ(LDatePickerGetTime(&window, kPicker), kMarch7);
  EXPECT_EQ(picker->Frame().height, 24);
  EXPECT_EQ(window.TakeCommands(), "");
  LCreateLayoutDatePicker(&window, kPicker + 1, kLDatePickerOptionTime);
  EXPECT_EQ(LFindDatePicker(&window, kPicker + 1)->DatePickerElements(),
            kLDateElementsYearMonthDay | kLDateElementsHourMinuteSecond);
  LDatePickerSetNow(&window, kPicker + 1);
  EXPECT_EQ(LFindDatePicker(&window, kPicker + 1)->DatePickerElements(), kLDateElementsYearMonthDay);
  LDatePickerSetTime(&window, kPicker, LDatePickerModel::kMaxSeconds + 1);  // refused
  EXPECT_EQ(LDatePickerGetTime(&window, kPicker), kMarch7);
  // No picker under the ID: neutral answers.
  EXPECT_EQ(LDatePickerGetTime(&window, 999), 0);
  EXPECT_EQ(window.TakeCommands(), "");
}

TEST_F(DatePickerTest, TheStepperAndKeysChangeTheSelectedElementAndSendTheCommandTwice) {
  LCocoaWindow* platform = window.m_platformWindow;
  const LPointRect& f = picker->Frame();
  const LPointRect& s = picker->Stepper()->Frame();
  const double x = f.x + s.x + s.width / 2, upper = f.y + s.y + 3, lower = f.y + s.y + s.height - 3;
  picker->Model().Select(IndexOf(LDateElement::kDay));
  LHeadlessDriver::Click(platform, x, upper);
  EXPECT_EQ(platform->FirstResponder(), picker->Field());
  EXPECT_EQ(LDatePickerGetTime(&window, kPicker), kMarch7 + 86400);
  EXPECT_EQ(window.TakeCommands(), "cmd:9200 cmd:9200");
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::Click(platform, x, lower);
  EXPECT_EQ(LDatePickerGetTime(&window, kPicker), kMarch7);
  // Down on the day, then a typed day; letters change nothing and send nothing.
  window.log.clear();
  LHeadlessDriver::PressKey(platform, 0xff54);
  EXPECT_EQ(LDatePickerGetTime(&window, kPicker), kMarch7 - 86400);
  LHeadlessDriver::PressKey(platform, '1');
  LHeadlessDriver::PressKey(platform, '9');
  EXPECT_EQ(LDatePickerGetTime(&window, kPicker), kMarch7 + 12 * 86400);
  EXPECT_EQ(window.TakeCommands(), "cmd:9200 cmd:9200 cmd:9200 cmd:9200 cmd:9200 cmd:9200");
  LHeadlessDriver::PressKey(platform, 'x');
  EXPECT_EQ(LDatePickerGetTime(&window, kPicker), kMarch7 + 12 * 86400);
  EXPECT_EQ(window.TakeCommands(), "");
  // Disabled: neither clicks nor keys reach it.
  picker->SetEnabled(false);
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::Click(platform, x, upper);
  LHeadlessDriver::PressKey(platform, 0xff52);
  EXPECT_EQ(LDatePickerGetTime(&window, kPicker), kMarch7 + 12 * 86400);
  EXPECT_EQ(window.TakeCommands(), "");
}

TEST_F(DatePickerTest, ARightPressFocusesAndKeyReleasesFollowTheKeysTakenFontAndNameFollowTheValue) {
  LCocoaWindow* platform = window.m_platformWindow;
  LCocoaDateFieldImpl* field = picker->Field();
  const LPointRect& f = picker->Frame();
  picker->Model().Select(IndexOf(LDateElement::kDay));
  const int selected = picker->Model().Selected();
  // A right press anywhere on the field focuses it and keeps the selected element.
  LHeadlessDriver::Click(platform, f.x + 6, f.y + f.height / 2, 1);
  EXPECT_EQ(platform->FirstResponder(), field);
  EXPECT_EQ(picker->Model().Selected(), selected);
  // The releases of keys the field takes are its own; Tab's and Return's go on.
  EXPECT_TRUE(field->HandleKeyUp({'7', '7', 0}));
  EXPECT_TRUE(field->HandleKeyUp({0xff52, 0xff52, 0}));
  EXPECT_FALSE(field->HandleKeyUp({0xff09, 0xff09, 0}));
  EXPECT_FALSE(field->HandleKeyUp({0xff0d, 0xff0d, 0}));
  EXPECT_FALSE(field->HandleKeyUp({'c', 'c', kKeyModCtrl}));
  // The screen reader's name is the value shown, and follows each change.
  auto* peer = static_cast<LHeadlessViewPeer*>(field->Peer());
  auto name = [&] { return peer->AccessibleName(); };
  EXPECT_EQ(peer->AccessibleRoleShown(), LViewPeer::kLAccessibleDateEditor);
  EXPECT_EQ(name(), picker->Model().Text());
  LHeadlessDriver::PressKey(platform, 0xff52);
  EXPECT_EQ(name(), picker->Model().Text());
  LDatePickerSetTime(&window, kPicker, kMarch7);
  EXPECT_EQ(name(), picker->Model().Text());
  // A font set by control ID reaches the field.
  LGuiFont font;
  ASSERT_TRUE(font.CreateFont("Liberation Serif", true, false, 0, 16));
  LSetControlFont(&window, kPicker, font);
  EXPECT_EQ(field->Font().family, "Liberation Serif");
  EXPECT_EQ(field->Font().pointSize, 16);
  EXPECT_TRUE(field->Font().bold);
  picker->SetEnabled(false);
  EXPECT_FALSE(field->HandleKeyUp({'7', '7', 0}));
}

}  // namespace
