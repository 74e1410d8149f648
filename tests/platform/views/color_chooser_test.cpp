// The colour chooser through the drawing layer's colour choice, in the headless backend (its
// answers scripted), and the view utilities: the view-tree redraw and a control's width in
// pixels.
#include "platform/views/color_chooser.h"

#include <gtest/gtest.h>

#include "graphics/font.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

class ColorChooserTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    LInstallCocoaViewMetrics(true);
  }
  void TearDown() override {
    LInstallCocoaViewMetrics(false);
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window;
};

TEST_F(ColorChooserTest, TheChooserStartsFromTheHighBytesAndGivesTheChoiceBackIn16Bits) {
  window.Open();
  window.m_platformWindow->OrderOut();
  ASSERT_FALSE(window.m_platformWindow->IsVisible());
  LRGBColor color{0x1234, 0xFF00, 0x00FF};
  // The user closes the chooser on the colour it showed.
  Backend()->ScriptColorAnswer({true, {0x12 / 255.0, 1, 0}});
  EXPECT_TRUE(LChooseColorWithPanel(window.m_view, &color));
  const double* shown = Backend()->LastColorShown();
  EXPECT_DOUBLE_EQ(shown[0], 0x12 / 255.0);  // the low bytes are ignored
  EXPECT_DOUBLE_EQ(shown[1], 1.0);
  EXPECT_DOUBLE_EQ(shown[2], 0.0);
  EXPECT_EQ(color.red, 4626);  // 18 / 255 x 65535, cut
  EXPECT_EQ(color.green, 65535);
  EXPECT_EQ(color.blue, 0);
  // The hidden owner window came forward first, and the chooser ran above it.
  EXPECT_TRUE(window.m_platformWindow->IsVisible());
  EXPECT_EQ(Backend()->LastColorParent(), window.m_platformWindow->Peer());
  // Cancelled: the colour stays; without a window the chooser runs on its own.
  Backend()->ScriptColorAnswer({false, {1, 1, 1}});
  EXPECT_TRUE(LChooseColorWithPanel(nullptr, &color));
  EXPECT_EQ(color.red, 4626);
  EXPECT_EQ(Backend()->LastColorParent(), nullptr);
  // A choice of another colour comes back whole.
  Backend()->ScriptColorAnswer({true, {0.5, 0.25, 1}});
  EXPECT_TRUE(LChooseColorWithPanel(window.m_view, &color));
  EXPECT_EQ(color.red, 32767);
  EXPECT_EQ(color.green, 16383);
  EXPECT_EQ(color.blue, 65535);
}

TEST_F(ColorChooserTest, TheViewTreeRedrawReachesEveryViewAndAWidthInPixelsBecomesPoints) {
  Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}, 2.0}});
  window.Open();
  LCreateStaticText(&window, 10, "Name", {0, 0, 100, 40});
  LStartRadioGroup(&window);
  LCreateRadioButton(&window, 11, "Monthly", {0, 50, 100, 40});
  auto redraws = [&](int id) { return static_cast<LHeadlessViewPeer*>(LFindControl(window.m_view, id)->Peer())->Redraws(); };
  int text = redraws(10), radio = redraws(11);
  LRedrawViewTree(window.m_view);
  EXPECT_GT(redraws(10), text);
  EXPECT_GT(redraws(11), radio);  // inside the radio group too
  LSetControlWidth(&window, 10, 300);
  const LPointRect& f = LFindControl(window.m_view, 10)->Frame();
  EXPECT_EQ(f.width, 150);
  EXPECT_EQ(f.height, 20);  // kept
  LSetControlWidth(&window, 999, 300);  // no such control: nothing
}

}  // namespace
