// Application-wide pointer monitors in the headless backend: what a monitor sees of the driver's
// pointer, in screen points, and a window's mouse handler in its monitor form, which hears the
// pointer anywhere in its window in main-screen pixels, but only while that window is key.
#include "platform/backend/view_peer.h"
#include "platform/views/event_monitor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/views/associated_data.h"
#include "platform/views/event_handlers.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

class LoggingHandler : public LMouseHandler {
 public:
  void OnLButtonDown(int x, int y) override { Add("down", x, y); }
  void OnLButtonDblClk(int x, int y) override { Add("dbl", x, y); }
  void OnLButtonUp(int x, int y) override { Add("up", x, y); }
  void OnRButtonDown(int x, int y) override { Add("rdown", x, y); }
  void OnRButtonUp(int x, int y) override { Add("rup", x, y); }
  void OnMouseMove(int x, int y) override { Add("move", x, y); }
  void OnMouseWheel(int x, int y, int delta) override { Add("wheel" + std::to_string(delta), x, y); }
  void Add(const std::string& what, int x, int y) {
    if (!log.empty()) log += ' ';
    log += what + "@" + std::to_string(x) + "," + std::to_string(y);
  }
  std::string log;
};

class EventMonitorTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 2.0}});
    window.Open();
    window.m_platformWindow->SetFrame({100, 50, 400, 300});
    other.Open();
    other.m_platformWindow->SetFrame({600, 50, 200, 200});
    LHeadlessDriver::Activate(window.m_platformWindow);
  }
  void TearDown() override {
    window.Destroy();
    other.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window, other;
};

TEST_F(EventMonitorTest, AMonitorSeesTheDriversPointerInScreenPointsAndMayRemoveItself) {
  std::string seen;
  uint64_t id = 0;
  id = LAddLocalMouseMonitor(kLMonitorPress | kLMonitorRelease, [&](LWindowPeerClient* w, const LMouseEventData& e) {
    seen += (e.kind == kLMouseDown ? "down " : "up ") + std::to_string(int(e.x)) + "," + std::to_string(int(e.y));
    seen += w == static_cast<LWindowPeerClient*>(window.m_platformWindow) ? " in-window; " : " elsewhere; ";
  });
  uint64_t once = 0;
  int onceCalls = 0;
  once = LAddLocalMouseMonitor(kLMonitorPress, [&](LWindowPeerClient*, const LMouseEventData&) {
    ++onceCalls;
    LRemoveMouseMonitor(once);
  });
  EXPECT_EQ(LMouseMonitorCount(), 2);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10, 20);  // moves are not asked for
  LHeadlessDriver::Click(window.m_platformWindow, 30, 40);
  LHeadlessDriver::Click(other.m_platformWindow, 5, 5);
  EXPECT_EQ(seen, "down 130,90 in-window; up 130,90 in-window; down 605,55 elsewhere; up 605,55 elsewhere; ");
  EXPECT_EQ(onceCalls, 1);
  double x = 0, y = 0;
  ASSERT_TRUE(LGetMouseLocation(&x, &y));
  EXPECT_EQ(x, 605);
  EXPECT_EQ(y, 55);
  LRemoveMouseMonitor(id);
  EXPECT_EQ(LMouseMonitorCount(), 0);
  LRemoveMouseMonitor(id);  // again: nothing
}

TEST_F(EventMonitorTest, AMarkedWindowsHandlerHearsThePointerAnywhereInItWhileItIsKey) {
  LAssociatedData::SetDataForObject(1, window.m_view, &kLEventMonitorKey);
  LoggingHandler handler;
  handler.Attach(&window);
  EXPECT_EQ(LMouseMonitorCount(), 1);
  // Over a plain content view, where a view's own handler would hear nothing.
  LHeadlessDriver::Click(window.m_platformWindow, 30, 40);
  LHeadlessDriver::Click(window.m_platformWindow, 30, 40);  // the second press of a double click
  LHeadlessDriver::ScrollWheel(window.m_platformWindow, 0, 1);
  LHeadlessDriver::PressButton(window.m_platformWindow, 1);
  LHeadlessDriver::ReleaseButton(window.m_platformWindow, 1);
  // Main-screen pixels at 2x: (100 + 30) x 2, (50 + 40) x 2.
  EXPECT_EQ(handler.log,
            "move@260,180 down@260,180 up@260,180 move@260,180 dbl@260,180 up@260,180 wheel-8@260,180 rdown@260,180 "
            "rup@260,180");

  // Events of another window, or while the window is not key, are not this handler's.
  handler.log.clear();
  LHeadlessDriver::Click(other.m_platformWindow, 5, 5);
  LHeadlessDriver::Activate(other.m_platformWindow);
  LHeadlessDriver::Click(window.m_platformWindow, 30, 40);
  EXPECT_EQ(handler.log, "");

  handler.Detach();
  EXPECT_EQ(LMouseMonitorCount(), 0);
}

}  // namespace
