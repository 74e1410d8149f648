// Trees and pull-down lists on a real X display: tree items shown indented with their triangles
// and check boxes, a real click on a triangle closing a branch and one on a check box storing the
// state and sending the command; pull-down items in their own fonts and with images, opened by a
// real click. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "graphics/bitmap.h"
#include "graphics/icon.h"
#include "platform/gtk/gtk_list_view.h"
#include "platform/views/popup_button.h"
#include "platform/views/tree_view.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/choice_controls.h"

namespace {

enum { kTreesTree = 60, kTreesPull = 61, kSelect = 601, kTreesCheck = 602 };

class GtkTreeViewTest : public GtkTest {
 protected:
  GtkWidget* View() { return LGtkListTreeView(tree->ListPeer()); }
  int ShownRows() {
    return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(View())), nullptr);
  }
  // The triangle of a row at depth (16 points a level), and the check box after it, in the
  // shown rows' points.
  GdkRectangle Triangle(int row, int depth) {
    GdkRectangle cell = Cell(row);
    return {cell.x + 16 * depth, cell.y, 16, cell.height};
  }
  GdkRectangle CheckBox(int row, int depth) {
    GdkRectangle cell = Cell(row);
    return {cell.x + 16 * (depth + 1), cell.y, 20, cell.height};
  }
  GdkRectangle Cell(int row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell{};
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(View()), path, gtk_tree_view_get_column(GTK_TREE_VIEW(View()), 0), &cell);
    gtk_tree_path_free(path);
    return cell;
  }
  // A real click at the middle of an area of the shown rows.
  void ClickArea(const GdkRectangle& r) {
    int wx = 0, wy = 0, tx = 0, ty = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(View()), r.x + r.width / 2, r.y + r.height / 2,
                                                      &wx, &wy);
    ASSERT_TRUE(gtk_widget_translate_coordinates(View(), gtk_widget_get_toplevel(View()), wx, wy, &tx, &ty));
    double s = window.GetBackingScaleFactor();
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int(tx * s)), std::to_string(int(ty * s)),
                   "click", "1"}),
              0);
  }
  LCocoaTreeViewImpl* tree = nullptr;
};

TEST_F(GtkTreeViewTest, ItemsShowIndentedAndRealClicksOpenBranchesAndCheckBoxes) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 320, 220});
  tree = LMakeTreeView(&window, kTreesTree, 0x100, {10, 10, 300, 200});
  LCocoaTreeViewManager* m = tree->TreeManager();
  m->selectionChangeCommand = kSelect;
  m->checkStateChangeCommand = kTreesCheck;
  LCocoaTreeViewRowModel* sales = m->AddItemLast("Sales", nullptr, -1, 0);
  m->AddItemLast("Invoices", sales, -1, 0);
  m->AddItemLast("Quotes", sales, -1, 0);
  LCocoaTreeViewRowModel* purchases = m->AddItemLast("Purchases", nullptr, -1, 0);
  m->AddItemLast("Paid bills", m->AddItemLast("Bills", purchases, -1, 0), -1, 0);
  LCocoaTreeViewRowModel* ledger = m->AddItemLast("Ledger", nullptr, -1, 0);
  ASSERT_TRUE(WaitFor([&] { return ShownRows() == 7 && Cell(6).height > 0; }));
  // The clicks go to where the window is now: wait until the window manager has placed it at its
  // new frame, or a click sent while it still moves lands beside the triangle.
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame().width == 320; }));
  Settle();
  Screenshot("gtk-tree");

  // The triangle of Bills, one level in, closes it; then that of Sales.
  ClickArea(Triangle(4, 1));
  ASSERT_TRUE(WaitFor([&] { return ShownRows() == 6; }));
  ClickArea(Triangle(0, 0));
  ASSERT_TRUE(WaitFor([&] { return ShownRows() == 4; }));
  EXPECT_FALSE(sales->expanded);
  EXPECT_TRUE(purchases->expanded);

  // Ledger's check box, now in row 3.
  window.log.clear();
  ClickArea(CheckBox(3, 0));
  ASSERT_TRUE(WaitFor([&] { return ledger->checkboxState; }));
  EXPECT_TRUE(m->IsRowChecked(3));
  EXPECT_NE(window.Log().find("cmd:" + std::to_string(kTreesCheck)), std::string::npos) << window.Log();

  // Left and Right close and open the row with the cursor, again and again.
  GdkRectangle label = Cell(1);
  label.x += 60;
  label.width = 40;
  ClickArea(label);
  ASSERT_TRUE(WaitFor([&] { return m->GetSelectedItem() == purchases; }));
  EXPECT_EQ(Run({"xdotool", "key", "Left"}), 0);
  ASSERT_TRUE(WaitFor([&] { return ShownRows() == 3; }));
  EXPECT_EQ(Run({"xdotool", "key", "Right"}), 0);
  ASSERT_TRUE(WaitFor([&] { return ShownRows() == 4; }));
  EXPECT_EQ(m->GetSelectedItem(), purchases);
  Screenshot("gtk-tree-changed");
}

TEST_F(GtkTreeViewTest, PullDownItemsShowInTheirOwnFontsAndWithTheirImages) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 320, 220});
  double s = window.GetBackingScaleFactor();
  LCocoaPullDownListImpl* pull = LCreatePullDown(&window, kTreesPull, {int(10 * s), int(10 * s), int(200 * s), int(28 * s)});
  LGuiIcon icon;
  LBitmap bitmap;
  bitmap.Create(16, 16, kPixelBGRA32);
  bitmap.Fill(0xFFFF00FFu);  // opaque magenta
  ASSERT_TRUE(icon.m_image.SetFromBitmap(bitmap));
  pull->AddItemWithImage("With an image", &icon, 1);
  pull->AddItemWithFont("Liberation Serif", "Liberation Serif");
  pull->AddItemWithFont("Liberation Mono", "Liberation Mono");
  pull->AddItem("Plain");
  pull->SelectAtIndex(1);
  ASSERT_TRUE(WaitFor([&] { return pull->Peer()->ShownFrame().width > 0; }));
  // The click goes to where the window is now: wait until the window manager has placed it at
  // its new frame, and click again should a click sent while it still moved miss the control.
  ASSERT_TRUE(WaitFor([&] { return window.m_platformWindow->Peer()->ShownFrame().width == 320; }));
  Settle();
  const LPointRect& f = pull->Frame();
  bool open = false;
  for (int attempt = 0; attempt < 3 && !open; ++attempt) {
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int((f.x + 20) * s)),
                   std::to_string(int((f.y + f.height / 2) * s)), "click", "1"}),
              0);
    open = WaitFor([&] { return pull->IsMenuOpen(); }, kPatienceMs / 3);
  }
  ASSERT_TRUE(open);
  Settle();
  ScreenshotOf("root", "gtk-pull-down-fonts");
  EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !pull->IsMenuOpen(); }));
}

}  // namespace
