// The numeric up-down input on a real X display: real clicks on the stepper's arrows step the
// number, and a number typed past the range is refused with the range message when the real
// Tab key leaves the field. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <string>

#include "platform/views/balloon_tip.h"
#include "platform/views/edit_flags.h"
#include "platform/views/up_down.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/up_down.h"

namespace {

class GtkUpDownTest : public GtkTest {};

TEST_F(GtkUpDownTest, RealClicksOnTheArrowsStepTheNumberAndLeavingRefusesOneOutOfRange) {
  OpenAndWaitForFocus();
  constexpr int kCount = 30, kNext = 40;
  double s = window.GetBackingScaleFactor();
  auto px = [&](double points) { return static_cast<int>(points * s); };
  LCreateUpDownInput(&window, kCount, LEditFlags{}, px(20), px(20), px(100));
  LCreateTextInput(&window, kNext, "", {px(20), px(60), px(100), px(24)});
  LUpDownSetRange(&window, kCount, 0, 10, 1);
  LCocoaInputUpDownImpl* input = LFindUpDown(&window, kCount);
  ASSERT_NE(input, nullptr);
  LCocoaView* stepper = input->Stepper();
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(stepper->Peer()->ShownFrame(), stepper->Frame()); }));
  const LPointRect& f = input->Frame();
  const LPointRect& a = stepper->Frame();
  std::string x = std::to_string(px(f.x + a.x + a.width / 2));
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), x, std::to_string(px(f.y + a.y + 4)), "click", "1"}), 0);
    EXPECT_TRUE(WaitFor([&] { return LUpDownGetRawValue(&window, kCount) == i; })) << i;
  }
  EXPECT_EQ(input->TextField()->Text(), "2");
  Settle();
  Screenshot("gtk-up-down");
  // Typed past the maximum and left with Tab: refused with the range message, kept as typed.
  EXPECT_EQ(Run({"xdotool", "key", "End", "BackSpace", "type", "15"}), 0);
  EXPECT_TRUE(WaitFor([&] { return input->TextField()->Text() == "15"; })) << input->TextField()->Text();
  EXPECT_EQ(Run({"xdotool", "key", "Tab"}), 0);
  EXPECT_TRUE(WaitFor([&] {
    LCocoaTooltipImpl* tip = window.BubbleTipPanel();
    return tip && tip->IsShown() && tip->View().Text() == "Please input a number between 0 and 10";
  }));
  EXPECT_EQ(LUpDownGetRawValue(&window, kCount), 15);
  EXPECT_EQ(LUpDownGetValue(&window, kCount), 10);
  for (int i = 0; i < 5; ++i) backend->RunOnce(40);  // the balloon's first frames
  // The balloon is a window of its own above ours: the picture is of the whole screen.
  ScreenshotOf("root", "gtk-up-down-refused");
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

}  // namespace
