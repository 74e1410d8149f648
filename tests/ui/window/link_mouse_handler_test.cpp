// Link areas made of controls on a 2x screen: clicks post their command, moving across two
// adjacent areas posts each hover command once; the pointing hand shows over an area.
#include "platform/backend/window_peer.h"
#include "ui/window/link_mouse_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/resources.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

class MouseTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}, 2.0}});
    window.Open();
    LCreateButton(&window, 20, "Invoices", {40, 40, 100, 40});
    LCreateButton(&window, 21, "Bills", {140, 40, 100, 40});
  }
  void TearDown() override {
    window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window;
};

TEST_F(MouseTest, LinkAreasPostTheirClickAndEachHoverOnce) {
  LLinkMouseHandler links;
  links.Attach(&window);
  links.AddControlArea(20, 600, 610);
  links.AddControlArea(21, 601, 611);
  links.AddControlArea(99, 602, 612);  // no such control: no area
  ASSERT_EQ(links.Areas().size(), 2u);
  EXPECT_EQ(links.Areas()[0].x, 140);  // newest first, in pixels
  for (int x : {50, 100, 139, 140, 200, 239, 240, 400}) links.OnMouseMove(x, 60);
  EXPECT_EQ(links.CurrentArea(), 0);
  EXPECT_FALSE(links.PointingHandShown());
  links.OnLButtonDown(150, 60);
  links.OnLButtonDown(5, 5);
  LHeadlessDriver::Settle();
  std::vector<std::string> commands;
  for (const std::string& s : window.log)
    if (s.rfind("cmd:6", 0) == 0) commands.push_back(s);
  EXPECT_EQ(commands, (std::vector<std::string>{"cmd:610", "cmd:611", "cmd:601"}));
}

TEST_F(MouseTest, OverAnAreaThePointingHandShowsFromItsCursorFileAndTheArrowAfter) {
  // The program's own resources.
  LSetBundleResourcesPath(QM_SOURCE_DIR);
  LLinkMouseHandler links;
  links.Attach(&window);
  links.AddControlArea(20, 600, 610);
  links.OnMouseMove(60, 60);
  EXPECT_EQ(Backend()->CurrentCursor(), kLPointingHandCursorId);
  const LHeadlessBackend::RecordedCursor* hand = Backend()->Cursor(kLPointingHandCursorId);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->width, 32);
  EXPECT_EQ(hand->hotX, 6);  // the tip of the finger
  EXPECT_EQ(hand->hotY, 0);
  EXPECT_EQ(hand->pixels[6] >> 24, 0xFFu);   // black outline at the tip
  EXPECT_EQ(hand->pixels[3 * 32 + 7], 0xFFFFFFFFu);  // white inside the finger
  links.OnMouseMove(5, 5);
  EXPECT_EQ(Backend()->CurrentCursor(), kLArrowCursorId);
  LSetBundleResourcesPath(nullptr);
}

}  // namespace
