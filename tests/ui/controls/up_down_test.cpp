// The numeric up-down input in the headless backend: its layout and IDs, the range check at the
// end of editing with its tolerance and message, the stepper's clicks and the arrow keys, the
// accessors by control ID, and LUpDownNumber.
#include "ui/controls/up_down.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/views/balloon_tip.h"
#include "platform/views/edit_flags.h"
#include "platform/views/up_down.h"
#include "platform/views/window.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

enum { kCount = 60, kUpDownOther = 70, kUsed = 9100 };

class UpDownTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.OpenAsKeyWindow();
    LEditFlags flags;
    LCreateUpDownInput(&window, kCount, flags, 20, 30, 80);
    LCreateTextInput(&window, kUpDownOther, "", {20, 80, 100, 21});
    input = LFindUpDown(&window, kCount);
    ASSERT_NE(input, nullptr);
    LUpDownSetRange(&window, kCount, 1, 10, 1);
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LHeadlessViewPeer* FieldPeer() { return static_cast<LHeadlessViewPeer*>(input->TextField()->Peer()); }
  // The user types the whole text into the field and leaves it.
  void TypeAndLeave(const char* text) {
    ASSERT_TRUE(FieldPeer()->Type(text)) << text;
    input->TextField()->EndEditing();
    LHeadlessDriver::Settle();
  }
  std::string Tip() {
    LCocoaTooltipImpl* tip = window.BubbleTipPanel();
    return tip && tip->IsShown() ? tip->View().Text() : "";
  }
  const std::string& Shown() { return input->TextField()->Text(); }
  RecordingWindow window;
  LCocoaInputUpDownImpl* input = nullptr;
};

TEST_F(UpDownTest, TheFieldAndStepperStandSideBySideAndTheFieldAnswersToTheNextId) {
  const LPointRect& f = input->Frame();
  EXPECT_EQ(f.height, std::round(1.29 * window.m_charHeightPixels));
  EXPECT_EQ(LFindControl(window.m_view, kCount + 1), input->TextField());
  const LPointRect& field = input->TextField()->Frame();
  const LPointRect& stepper = input->Stepper()->Frame();
  EXPECT_EQ(field.width, 80 - (LCocoaStepperImpl::kNaturalWidth + 3));
  EXPECT_EQ(stepper.x, field.width + 3);
  EXPECT_EQ(stepper.y, (f.height - stepper.height) / 2);
  // The layout creator waits above the visible area, 13 points wide.
  LEditFlags readOnly;
  readOnly.flags[kLEditReadOnly] = true;
  LCocoaView* later = LCreateLayoutUpDownInput(&window, 80, readOnly);
  EXPECT_EQ(later->Frame().y, -300);
  EXPECT_EQ(later->Frame().width, 13);
  EXPECT_FALSE(LFindUpDown(&window, 80)->TextField()->IsEditable());
}

TEST_F(UpDownTest, LeavingTheFieldPullsANearValueOntoTheRangeAndRefusesOneOutsideIt) {
  TypeAndLeave("12");
  EXPECT_EQ(Tip(), "Please input a number between 1 and 10");
  EXPECT_EQ(Shown(), "12");  // kept as typed
  EXPECT_EQ(LUpDownGetRawValue(&window, kCount), 12);
  EXPECT_EQ(LUpDownGetValue(&window, kCount), 10);
  // Letters are refused by the number format and leave the number as it was.
  FieldPeer()->Type("1x");
  EXPECT_EQ(Shown(), "12");

  input->SetFormatDouble(2);
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"10.00000001", "10"},  // within 2^-23 of the maximum: exactly the maximum
      {"0.99999999", "1"},
      {"5.5", "5.5"},
  };
  for (const Case& c : cases) {
    TypeAndLeave(c.typed);
    EXPECT_EQ(Shown(), c.shown) << c.typed;
  }
  // With two decimal places the limits print with two places.
  input->SetMin(0);
  input->SetMax(100);
  TypeAndLeave("100.5");
  EXPECT_EQ(Tip(), "Please input a number between 0.00 and 100.00");
  input->SetDecimalPlaces(0);
  EXPECT_EQ(LCocoaInputUpDownImpl::RangeMessage(1, 10, 0), "Please input a number between 1 and 10");
}

TEST_F(UpDownTest, TheStepperAndTheArrowKeysStepTheValueAndReachTheWindowAsTheInputsId) {
  LUpDownSetValue(&window, kCount, 9);
  LHeadlessDriver::Settle();
  // The field's own ID first: a value set by code.
  EXPECT_NE(window.Log().find("cmd:61"), std::string::npos) << window.Log();
  // A click on the stepper's upper half focuses the field and steps; at the maximum it stays.
  LCocoaWindow* platform = window.m_platformWindow;
  platform->MakeFirstResponder(LFindControl(window.m_view, kUpDownOther));
  const LPointRect& f = input->Frame();
  const LPointRect& s = input->Stepper()->Frame();
  double x = f.x + s.x + s.width / 2, upper = f.y + s.y + 3, lower = f.y + s.y + s.height - 3;
  window.log.clear();
  LHeadlessDriver::Click(platform, x, upper);
  EXPECT_EQ(Shown(), "10");
  EXPECT_EQ(platform->FirstResponder(), input->TextField());
  EXPECT_TRUE(input->TextField()->TextChanged());
  EXPECT_NE(window.Log().find("cmd:60"), std::string::npos) << window.Log();
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::Click(platform, x, upper);
  EXPECT_EQ(Shown(), "10");  // no wrapping past the maximum
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::Click(platform, x, lower);
  EXPECT_EQ(Shown(), "9");
  // Up and Down in the field step without clamping; leaving then refuses the value.
  LHeadlessDriver::PressKey(platform, 0xff52);
  LHeadlessDriver::PressKey(platform, 0xff52);
  EXPECT_EQ(Shown(), "11");
  LHeadlessDriver::PressKey(platform, 0xff54, kKeyModShift);  // with Shift: not a step
  EXPECT_EQ(Shown(), "11");
  input->TextField()->EndEditing();
  EXPECT_EQ(Tip(), "Please input a number between 1 and 10");
  // Disabled, the stepper takes no click.
  LUpDownEnable(&window, kCount, false);
  EXPECT_FALSE(input->IsEnabled());
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::Click(platform, x, lower);
  EXPECT_EQ(Shown(), "11");
}

// Counts what the input tells its receiver, and the value it reads at each change.
class CountingNotify : public LDecimalInputControlNotify {
 public:
  explicit CountingNotify(LCocoaInputUpDownImpl* input) : m_input(input) {}
  void OnReturnPressed() override { ++returns; }
  void OnValueChanged() override { values.push_back(m_input->Value()); }
  int returns = 0;
  std::vector<double> values;

 private:
  LCocoaInputUpDownImpl* m_input;
};

TEST_F(UpDownTest, AReceiverHearsEachValueChangeOnceAndTakesReturnFromTheWindow) {
  LCocoaWindow* platform = window.m_platformWindow;
  platform->MakeFirstResponder(input->TextField());
  // Without a receiver, Return is the window's.
  EXPECT_FALSE(input->PerformKeyEquivalent({0xff0d, 0}));
  CountingNotify notify(input);
  input->SetNotify(&notify);
  input->SetValue(4);
  EXPECT_EQ(notify.values, (std::vector<double>{4}));
  ASSERT_TRUE(FieldPeer()->Type("7"));
  LHeadlessDriver::PressKey(platform, 0xff52);
  EXPECT_EQ(notify.values, (std::vector<double>{4, 7, 8}));
  LHeadlessDriver::PressKey(platform, 0xff0d);
  EXPECT_EQ(notify.returns, 1);
  LHeadlessDriver::PressKey(platform, 0xff0d, kKeyModCtrl);  // with Control: not for the input
  EXPECT_EQ(notify.returns, 1);
  input->SetNotify(nullptr);
  input->SetValue(2);
  EXPECT_EQ(notify.values.size(), 3u);
}

TEST_F(UpDownTest, AnUpDownNumberBindsItsRangeAndDecimalsAndSendsItsCommand) {
  LUpDownNumber number;
  EXPECT_EQ(number.GetValue(), 0.002);  // not attached: the minimum
  number.SetDecimals(5);
  EXPECT_EQ(number.Decimals(), 3);  // ignored until attached
  number.Attach(&window, kCount);
  EXPECT_EQ(input->Min(), 0.002);
  EXPECT_EQ(input->Max(), 3600);
  EXPECT_EQ(input->Step(), 0.1);
  EXPECT_EQ(input->DecimalPlaces(), 3u);
  number.SetDecimals(0);
  EXPECT_EQ(number.Decimals(), 3);
  number.SetMaximum(12.5);
  EXPECT_EQ(input->Max(), 12.5);
  number.SetCommand(kUsed);
  window.log.clear();
  number.SetValue(&window, 1.23456);
  EXPECT_EQ(Shown(), "1.235");
  EXPECT_NE(window.Log().find("cmd:9100"), std::string::npos) << window.Log();
  number.SetValue(&window, 40);
  EXPECT_EQ(number.GetValue(), 12.5);  // clamped to the maximum
  // Unknown IDs and other kinds of control give neutral values.
  EXPECT_EQ(LUpDownGetValue(&window, 999), 0);
  EXPECT_EQ(LUpDownGetRawValue(&window, kUpDownOther), 0);
  LUpDownSetValue(&window, kUpDownOther, 5);
  LUpDownNumber other;
  other.Attach(&window, kUpDownOther);
  EXPECT_EQ(other.GetValue(), 0.002);
}

}  // namespace
