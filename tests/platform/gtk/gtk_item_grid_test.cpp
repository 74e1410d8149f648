// The grouped item grid as a real owner-drawn GTK view under Xvfb: a real pointer click selects
// an item and sends the click command, and the picture shows the selection. Screenshots are kept
// in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/item_grid.h"

namespace {

class GtkItemGridTest : public GtkTest {};

TEST_F(GtkItemGridTest, ARealClickSelectsAnItemAndSendsTheClickCommand) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 400, 300});
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame().height >= 299; }));
  constexpr int kGrid = 60, kClicked = 703;
  LItemGrid* grid = LCreateItemGridAt(&window, kGrid, 10, 10, 380, 280);
  ASSERT_NE(grid, nullptr);
  grid->SetItemWidth(64);
  grid->SetItemHeight(40);
  const char* styles[] = {"Classic", "Compact", "Elegant", "Modern layout with a long caption", "Plain", nullptr};
  for (int i = 0; styles[i]; ++i) LItemGridAddItem(&window, kGrid, styles[i], -1, i, -1);
  LItemGridSetClickCommand(&window, kGrid, kClicked);
  LCocoaView* view = LFindControl(window.m_view, kGrid);
  ASSERT_TRUE(WaitFor([&] { return view->Peer()->ShownFrame() == view->Frame(); }));
  window.log.clear();
  const LItemGrid::Box& cell = grid->ItemAt(2)->cell;
  double s = window.GetBackingScaleFactor();
  int x = static_cast<int>((10 + (cell.left + cell.right) / 2.0 / s) * s);
  int y = static_cast<int>((10 + (cell.top + cell.bottom) / 2.0 / s) * s);
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(x), std::to_string(y), "click", "1"}), 0);
  EXPECT_TRUE(WaitFor([&] { return window.Log().find("cmd:703") != std::string::npos; })) << window.Log();
  EXPECT_EQ(LItemGridGetSelection(&window, kGrid), 2);
  for (int i = 0; i < 5; ++i) backend->RunOnce(40);
  LTestPicture shot = Shot("gtk-item-grid");
  // The picture place of the selected item shows the highlight blue.
  const LItemGrid::Box& picture = grid->ItemAt(2)->picture;
  int px = static_cast<int>(10 * s) + picture.left + 4, py = static_cast<int>(10 * s) + picture.top + 4;
  EXPECT_EQ(Rgb(shot.At(px, py)), "56,117,215");
  EXPECT_EQ(Run({"xdotool", "mousemove", "0", "0"}), 0);
}

}  // namespace
