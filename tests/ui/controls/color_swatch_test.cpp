// The colour swatch under the headless pointer: a click is a press and a release inside it; the
// button opens the colour chooser only while enabled and keeps what was chosen.
#include "ui/controls/color_swatch.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/headless_driver.h"
#include "tests/support/headless_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/paint_controls.h"

namespace {

class ColorSwatchTest : public HeadlessWindowTest {
 protected:
  template <typename Swatch>
  void Place(Swatch& swatch) {
    ASSERT_TRUE(LCreatePaintControl(&window, 300, &swatch, {20, 20, 40, 20}));
    LHeadlessDriver::Settle();
  }
  static void Count(void* owner, LCocoaView*, int, int) { ++*static_cast<int*>(owner); }
  static void Changed(void* owner, LCocoaView*) { ++*static_cast<int*>(owner); }
};

TEST_F(ColorSwatchTest, OnlyAPressAndAReleaseInsideTheSwatchCallItsCallback) {
  LColorSwatch swatch;
  int clicks = 0;
  swatch.SetClickCallback(&Count, &clicks);
  Place(swatch);
  LHeadlessDriver::Click(window.m_platformWindow, 30, 30);
  EXPECT_EQ(clicks, 1);
  Backend()->AdvanceMs(600);
  // Pressed inside, released outside: no click, and the capture is gone.
  LHeadlessDriver::MovePointer(window.m_platformWindow, 30, 30);
  LHeadlessDriver::PressButton(window.m_platformWindow);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 200, 200);
  LHeadlessDriver::ReleaseButton(window.m_platformWindow);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(swatch.HoldsCapture());
  // A release without a press on the swatch calls nothing.
  swatch.OnLButtonUp(5, 5);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ColorSwatchTest, TheButtonChoosesAColourOnlyWhileEnabled) {
  LColorSwatchButton button;
  int changes = 0;
  button.SetChangeCallback(&Changed, &changes);
  Place(button);
  LEnableControl(&window, 300, false);
  LHeadlessDriver::Click(window.m_platformWindow, 30, 30);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(Backend()->LastColorShown()[0], -1) << "a disabled swatch opened the chooser";
  LEnableControl(&window, 300, true);
  Backend()->ScriptColorAnswer({false, {1, 0, 0}});
  Backend()->AdvanceMs(600);  // not a double click
  LHeadlessDriver::Click(window.m_platformWindow, 30, 30);
  EXPECT_EQ(changes, 0) << "a cancelled choice changes nothing";
  Backend()->ScriptColorAnswer({true, {1, 0, 0}});
  Backend()->AdvanceMs(600);
  LHeadlessDriver::Click(window.m_platformWindow, 30, 30);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(button.Color().red, 65535);
  EXPECT_EQ(button.Color().green, 0);
}

}  // namespace
