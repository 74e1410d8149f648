// Mouse dispatch at window pixels on a 2x screen (presses, Control-clicks, double clicks, wheels,
// the tool bar strip) and link areas made of controls: clicks post their command, moving across
// two adjacent areas posts each hover command once.
#include "ui/window/link_mouse_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"

namespace {

class Recorder : public LMouseHandler {
 public:
  void OnMouseEnter() override { log.push_back("enter"); }
  void OnLButtonDown(int x, int y) override { Add("down", x, y); }
  void OnLButtonDblClk(int x, int y) override { Add("double", x, y); }
  void OnLButtonUp(int x, int y) override { Add("up", x, y); }
  void OnRButtonDown(int x, int y) override { Add("rdown", x, y); }
  void OnRButtonUp(int x, int y) override { Add("rup", x, y); }
  void OnMouseWheel(int, int, int d) override { log.push_back("wheel " + std::to_string(d)); }
  void OnMouseHWheel(int, int, int d) override { log.push_back("hwheel " + std::to_string(d)); }
  void Add(const char* what, int x, int y) {
    log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> log;
};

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
  static LMouseEventData Event(LMouseEventData::Kind kind, double x, double y) {
    LMouseEventData e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
  }
  RecordingWindow window;
};

TEST_F(MouseTest, EventsReachTheHandlerAtWindowPixels) {
  Recorder r;
  LCocoaView* button = LFindControl(window.m_view, 20);
  ASSERT_EQ(window.GetBackingScaleFactor(), 2);
  LMouseEventData e = Event(LMouseEventData::kLeftDown, 10, 5);
  LDispatchMouseEvent(&r, button, e);
  e.kind = LMouseEventData::kLeftUp;
  LDispatchMouseEvent(&r, button, e);
  e = Event(LMouseEventData::kLeftDown, 10, 5);
  e.clickCount = 2;
  LDispatchMouseEvent(&r, button, e);
  e.clickCount = 1;
  e.control = true;
  LDispatchMouseEvent(&r, button, e);
  e.kind = LMouseEventData::kLeftUp;
  LDispatchMouseEvent(&r, button, e);
  // Above the client area of the content view (the tool bar strip): not dispatched.
  LDispatchMouseEvent(&r, window.m_view, Event(LMouseEventData::kLeftDown, 10, -3));
  // Wheels: 0.3 lines from a wheel mouse is 8; -2.5 from a trackpad is -3; a horizontal scroll
  // with no vertical delta goes to the horizontal operation.
  LMouseEventData w = Event(LMouseEventData::kWheel, 1, 1);
  w.deltaY = 0.3;
  LDispatchMouseEvent(&r, button, w);
  w.deltaY = -2.5;
  w.preciseDeltas = true;
  LDispatchMouseEvent(&r, button, w);
  w.deltaY = 0;
  w.deltaX = 1;
  LDispatchMouseEvent(&r, button, w);
  EXPECT_EQ(r.log, (std::vector<std::string>{"down 20,8", "up 20,8", "double 20,8", "rdown 20,8", "rup 20,8",
                                             "wheel 8", "wheel -3", "hwheel 1"}));
}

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

}  // namespace
