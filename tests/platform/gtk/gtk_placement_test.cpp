// Window placement on the real X display: a placement saved in global pixels comes back as the
// real window's place and size, and a saved place off the screen is moved onto it.
#include <gtest/gtest.h>

#include "foundation/settings/settings_store.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/window/placement.h"

namespace {

using GtkPlacementTest = GtkTest;

TEST_F(GtkPlacementTest, ASavedPlacementIsWhereTheRealWindowComesBack) {
  OpenAndWaitForFocus();
  double s = window.GetBackingScaleFactor();
  window.SetWindowRect(int(120 * s), int(90 * s), int(360 * s), int(240 * s), false);
  ASSERT_TRUE(WaitFor([&] { return LShownAsModel(window.m_platformWindow->Peer()->ShownFrame(), {120, 90, 360, 240}); }));
  window.SavePlacement("GtkPlacementTest");
  window.SetWindowRect(int(10 * s), int(10 * s), int(200 * s), int(150 * s), false);
  window.RestorePlacement("GtkPlacementTest", 400, 300, 100, 100, false);
  EXPECT_TRUE(WaitFor([&] { return LShownAsModel(window.m_platformWindow->Peer()->ShownFrame(), {120, 90, 360, 240}); }))
      << window.m_platformWindow->Peer()->ShownFrame().x;
  // Far off every screen: moved onto the screen, inside its visible area.
  ASSERT_TRUE(LSetCurrentUserSetting("GtkPlacementTest", "X", "-90000"));
  window.RestorePlacement("GtkPlacementTest", 400, 300, 100, 100, false);
  LScreenInfo screen = backend->Screen(0);
  EXPECT_TRUE(WaitFor([&] {
    LPointRect f = window.m_platformWindow->Peer()->ShownFrame();
    return f.x >= screen.visibleFrame.x - 0.5 && f.x + f.width <= screen.visibleFrame.x + screen.visibleFrame.width + 0.5;
  }));
  Screenshot("placement");
}

}  // namespace
