// Lists and choices on a real X display (Xvfb with openbox in the test command): a list of
// 100,000 rows in seven columns is shown, scrolled, sorted by a real click on a header and edited
// in place by real typing, and what the screen's model holds is read back; a pull-down list and a
// combo box take real choices. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>
#include <string>

#include "foundation/formats/amount_sorter.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "graphics/resources.h"
#include "platform/views/combo_box.h"
#include "platform/views/drag_drop.h"
#include "platform/views/list_view.h"
#include "platform/views/popup_button.h"
#include "platform/views/tab_view.h"
#include "platform/gtk/gtk_list_view.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/bytes_drop_target.h"
#include "tests/support/image_peers.h"
#include "tests/support/recording_paint_control.h"
#include "ui/controls/paint_controls.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/list_view.h"

namespace {

enum { kList = 40, kListViewPull = 41, kCombo = 42, kTabs = 43, kTabChanged = 44 };
constexpr int kListViewRows = 100000;

const LVColDynamicGlobal kColumns[] = {{"Invoice", 8, 0, false}, {"Date", 9, 0, false},  {"Customer", 14, 0, true},
                                       {"Reference", 9, 0, false}, {"Total", 10, 1, false}, {"Paid", 10, 1, false},
                                       {"Status", 8, 0, false},   {nullptr, 0, 0, false}};

// Stores what the user typed into the cell, as a window's cell handler does.
class StoringHandler : public LListViewExtColumnHandler {
 public:
  void OnEndEdit(int, int row, int column, const char* text, LCocoaView*) override {
    ended = text;
    if (m_manager) m_manager->SetItemText(text, row, column);
  }
  std::string ended;
};

class GtkListViewTest : public GtkTest {
 protected:
  // The text GTK's model gives for a cell.
  std::string ShownCell(int row, int column) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(Tree()));
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, row)) return "<none>";
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, column, &text, -1);
    std::string s = text ? text : "";
    g_free(text);
    return s;
  }
  GtkWidget* Tree() { return LGtkListTreeView(LFindListView(&window, kList)->ListPeer()); }
  // Opens the window at frame (screen points) with a one-column list at rect (window points).
  void OpenWithALineList(const LPointRect& frame, const LPointRect& rect) {
    OpenAndWaitForFocus();
    window.m_platformWindow->SetFrame(frame);
    double s = window.GetBackingScaleFactor();
    LCreateListView(&window, kList, LListFlags{},
                    {int(rect.x * s), int(rect.y * s), int(rect.width * s), int(rect.height * s)});
    const LVColDynamicGlobal columns[] = {{"Line", 20, 0, true}, {nullptr, 0, 0, false}};
    LListViewSetColumns(&window, kList, columns, nullptr);
  }
  // A row's background area in the shown rows (rows past the model's are counted on at the row
  // height, so row -1 lies above the first row).
  GdkRectangle RowArea(int row) {
    GtkWidget* tree = Tree();
    int rows = gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)), nullptr);
    int shown = std::clamp(row, 0, std::max(rows - 1, 0));
    GdkRectangle r{};
    GtkTreePath* path = gtk_tree_path_new_from_indices(shown, -1);
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(tree), path, nullptr, &r);
    gtk_tree_path_free(path);
    r.y += (row - shown) * r.height;
    return r;
  }
  // Whether GTK has laid out the model's rows 0..last: a row inserted into the model has no
  // height until the tree view measures it in an idle, and a press at its place finds no row
  // until then. A user only sees laid-out rows, so a test presses only on those.
  bool RowsLaidOut(int last) {
    int height = RowArea(0).height;
    for (int r = 1; r <= last && height > 0; ++r)
      if (RowArea(r).height != height) return false;
    return height > 0;
  }
  // The first row GTK shows selected, or -1.
  int SelectedShownRow() {
    GList* paths = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(Tree())), nullptr);
    int row = paths ? gtk_tree_path_get_indices(static_cast<GtkTreePath*>(paths->data))[0] : -1;
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return row;
  }
  // Presses the left button on a row of a list whose selection is empty and leaves it held;
  // whether the press selected that row. The window manager may still move a window after it
  // was placed, between the pointer's move and the press: a press that lands on another row is
  // let go and made again.
  bool PressOnRow(int row) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      auto [x, y, binY] = RowPoint(row);
      EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), x, y}), 0);
      MoveTo(binY);
      EXPECT_EQ(Run({"xdotool", "mousedown", "1"}), 0);
      if (WaitFor([&] { return SelectedShownRow() >= 0; }) && SelectedShownRow() == row) return true;
      EXPECT_EQ(Run({"xdotool", "mouseup", "1"}), 0);
      Settle();
      gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(Tree())));
    }
    return false;
  }
  // A point of the shown rows in the window's pixels.
  std::pair<int, int> ShownRowsToWindowPixels(int binX, int binY) {
    GtkWidget* tree = Tree();
    int wx = 0, wy = 0, tx = 0, ty = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(tree), binX, binY, &wx, &wy);
    EXPECT_TRUE(gtk_widget_translate_coordinates(tree, gtk_widget_get_toplevel(tree), wx, wy, &tx, &ty));
    double s = window.GetBackingScaleFactor();
    return {int(tx * s), int(ty * s)};
  }
  // The middle of a row, 40 points into it, in the window's pixels, and its height in the shown
  // rows.
  std::tuple<std::string, std::string, int> RowPoint(int row) {
    GdkRectangle r = RowArea(row);
    int binY = r.y + r.height / 2;
    auto [x, y] = ShownRowsToWindowPixels(40, binY);
    return std::make_tuple(std::to_string(x), std::to_string(y), binY);
  }
  // Where the X server has the pointer, in the row area's points from the top of the shown rows.
  double PointerY() {
    GtkWidget* tree = Tree();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(tree)));
    double x = 0, y = 0;
    gdk_window_get_device_position_double(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(tree)), pointer, &x, &y, nullptr);
    return y;
  }
  // Moves the pointer to a height of the shown rows (40 points in), placed in the window as the X
  // server has it then, and waits until the server has the pointer there. The window manager may
  // still move the window once after it was placed: the move is made again, to the same point of
  // the window, until the pointer is there, so a slow machine never moves it twice as far.
  void MoveTo(int binY) {
    bool there = false;
    for (int attempt = 0; attempt < 4 && !there; ++attempt) {
      auto [x, y] = ShownRowsToWindowPixels(40, binY);
      EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(x), std::to_string(y)}), 0);
      there = WaitFor([&] { return std::abs(PointerY() - binY) < 2; });
    }
    EXPECT_TRUE(there) << PointerY() << " " << binY;
  }
  // Clicks at a point of a widget, in the window's pixels.
  void ClickWidget(GtkWidget* widget, int x, int y) {
    int wx = 0, wy = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), x, y, &wx, &wy));
    double s = window.GetBackingScaleFactor();
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int(wx * s)), std::to_string(int(wy * s)),
                   "click", "1"}),
              0);
  }
};

TEST_F(GtkListViewTest, AHundredThousandRowsAreShownScrolledSortedByAHeaderClickAndEditedInPlace) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 780, 420});
  double s = window.GetBackingScaleFactor();
  LCreateListView(&window, kList, LListFlags{{true}}, {int(10 * s), int(10 * s), int(760 * s), int(400 * s)});
  StoringHandler handler;
  const LVExtCol ext[] = {{2, kLCellEditable}, {-1, 0}};
  LListViewSetColumnsEx(&window, kList, kColumns, nullptr, &handler, ext);
  LRegionalSettings dollars;
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear, -1);
  sorter.AddAmountColumn(4);
  LListViewSorterSetList(&sorter, &window, kList);
  for (int i = 0; i < kListViewRows; ++i) {
    char invoice[16], date[16], customer[32], reference[16], total[32];
    snprintf(invoice, sizeof invoice, "%d", 100000 + i);
    snprintf(date, sizeof date, "%02d/%02d/25", 1 + i % 12, 1 + i % 28);
    snprintf(customer, sizeof customer, "Customer %d", i % 977);
    snprintf(reference, sizeof reference, "R-%d", i);
    snprintf(total, sizeof total, "$%d.%02d", (i * 7919) % 100000, i % 100);
    const char* texts[] = {invoice, date, customer, reference, total, "$0.00", i % 3 ? "Open" : "Paid"};
    LListViewAddRowTexts(&window, kList, texts, 7);
  }
  GtkWidget* tree = Tree();
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(tree)), nullptr) == kListViewRows;
  }));
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree); }));
  EXPECT_EQ(ShownCell(99999, 3), "R-99999");
  Screenshot("gtk-list-filled");

  // Scrolled to the middle by program: the row is among the visible rows.
  LListViewSelectRow(&window, kList, 50000);
  EXPECT_TRUE(WaitFor([&] {
    GtkTreePath *start = nullptr, *end = nullptr;
    bool inside = false;
    if (gtk_tree_view_get_visible_range(GTK_TREE_VIEW(tree), &start, &end)) {
      inside = gtk_tree_path_get_indices(start)[0] <= 50000 && gtk_tree_path_get_indices(end)[0] >= 50000;
      gtk_tree_path_free(start);
      gtk_tree_path_free(end);
    }
    return inside;
  }));
  Screenshot("gtk-list-scrolled");

  // A real click on the Total header sorts by amount, smallest first; the selected row stays.
  char selected[260];
  LListViewGetSelectedText(&window, kList, selected);
  GtkWidget* header = gtk_tree_view_column_get_button(gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 4));
  ClickWidget(header, 10, gtk_widget_get_allocated_height(header) / 2);
  ASSERT_TRUE(WaitFor([&] { return LFindListManager(&window, kList)->GetSortColumn() == 4; }));
  EXPECT_TRUE(LFindListManager(&window, kList)->IsSortAscending());
  EXPECT_EQ(ShownCell(0, 4), "$0.00");
  int64_t previous = INT64_MIN;
  bool ordered = true;
  for (int r = 0; r < kListViewRows; r += 997) {
    int64_t amount = dollars.ParseMoney(ShownCell(r, 4).c_str());
    ordered = ordered && amount >= previous;
    previous = amount;
  }
  EXPECT_TRUE(ordered);
  char now[260];
  EXPECT_STREQ(LListViewGetSelectedText(&window, kList, now), selected);
  EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 4)));
  Screenshot("gtk-list-sorted");

  // Edited in place: the program opens the editor on the customer cell of row 0, the user types
  // a new name and presses Return; the handler stores it and the screen shows it.
  LListViewShowExtControl(&window, kList, 0, 2, false);
  ASSERT_TRUE(WaitFor([&] { return LGtkListEditor(LFindListView(&window, kList)->ListPeer()) != nullptr; }));
  EXPECT_EQ(Run({"xdotool", "key", "ctrl+a"}), 0);
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "Renamed Ltd"}), 0);
  char live[260];
  EXPECT_TRUE(WaitFor([&] { return strcmp(LListViewGetItemText(&window, kList, 0, 2, live), "Renamed Ltd") == 0; }))
      << live;
  Screenshot("gtk-list-editing");
  EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
  ASSERT_TRUE(WaitFor([&] { return handler.ended == "Renamed Ltd"; })) << handler.ended;
  EXPECT_EQ(ShownCell(0, 2), "Renamed Ltd");
  std::string stored;
  LListViewGetItemLongText(&window, kList, 0, 2, &stored);
  EXPECT_EQ(stored, "Renamed Ltd");
  Screenshot("gtk-list-edited");
}

// Moves the dragged row to the drop's target, as a window's drag handler does, and keeps what
// it heard.
class MovingDrag : public LListViewDragHandler {
 public:
  void OnDragStart(int) override {
    ++starts;
    LRowArray* rows = m_manager->CreateSelectedRowsArray();
    dragged = rows && !rows->empty() ? m_manager->OutlineView()->RowForItem(rows->front()) : -1;
    m_manager->EndSelectedRowsIteration(rows);
  }
  void OnDragMove(int, int, int) override { ++moves; }
  void OnDragEnd(int, int x, int y) override {
    endX = x;
    endY = y;
  }
  void OnDrop(int, int target) override {
    targets.push_back(target);
    char text[260];
    m_manager->GetItemText(text, dragged, 0);
    std::string moved = text;
    m_manager->DeleteRow(dragged);
    m_manager->InsertRow(moved.c_str(), target > dragged ? target - 1 : target, -1, 0);
  }
  int starts = 0, moves = 0, dragged = -1, endX = -1, endY = -1;
  std::vector<int> targets;
};

TEST_F(GtkListViewTest, ARealRowDragReportsItsRowsMovesAndDropTarget) {
  OpenWithALineList({100, 100, 420, 420}, {10, 10, 400, 400});
  for (const char* t : {"A", "B", "C", "D", "E", "F"}) LListViewAddRowTexts(&window, kList, &t, 1);
  MovingDrag drag;
  LListViewDragHandlerAttach(&drag, &window, kList);
  GtkWidget* tree = Tree();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && ShownCell(5, 0) == "F"; }));
  // Presses on a row, moves past the drag threshold and on to the end point, and lets go, each
  // step a real pointer event seen by the list before the next one.
  auto dragRow = [&](int from, int to) {
    EXPECT_TRUE(WaitFor([&] { return RowsLaidOut(5); }));
    int fromY = std::get<2>(RowPoint(from)), toY = std::get<2>(RowPoint(to));
    int starts = drag.starts, drops = static_cast<int>(drag.targets.size());
    EXPECT_TRUE(PressOnRow(from));
    MoveTo(fromY + 12);
    EXPECT_TRUE(WaitFor([&] { return drag.starts == starts + 1; }));
    int moves = drag.moves;
    // GTK may hold the move back until the next frame: the release comes after it in any case.
    MoveTo(toY);
    EXPECT_EQ(Run({"xdotool", "mouseup", "1"}), 0);
    EXPECT_TRUE(WaitFor([&] { return static_cast<int>(drag.targets.size()) == drops + 1; }));
    EXPECT_GT(drag.moves, moves);
  };
  auto shown = [&] {
    std::string order;
    for (int r = 0; r < 6; ++r) order += ShownCell(r, 0);
    return order;
  };

  // B dragged onto E's row goes before E; the dragged row was selected when the drag began.
  dragRow(1, 4);
  ASSERT_EQ(drag.targets, (std::vector<int>{4}));
  EXPECT_EQ(drag.dragged, 1);
  EXPECT_GT(drag.moves, 0);
  EXPECT_TRUE(WaitFor([&] { return shown() == "ACDBEF"; })) << shown();
  Screenshot("gtk-list-dragged");
  // Released below the last row: the row count; above the first row (over the header): 0.
  dragRow(0, 8);
  EXPECT_EQ(drag.targets.back(), 6);
  EXPECT_TRUE(WaitFor([&] { return shown() == "CDBEFA"; })) << shown();
  dragRow(5, -1);
  EXPECT_EQ(drag.targets.back(), 0);
  EXPECT_TRUE(WaitFor([&] { return shown() == "ACDBEF"; })) << shown();
}

class EndingSource : public LDragSource {
 public:
  using LDragSource::LDragSource;
  void OnDragEnded(bool dropped) override { ended = dropped ? 1 : 2; }
  int ended = 0;
};

TEST_F(GtkListViewTest, ARowDraggedByThePointerIntoAnotherWindowArrivesThereWithItsTexts) {
  OpenWithALineList({60, 100, 360, 300}, {10, 10, 340, 280});
  for (const char* t : {"Alder", "Birch", "Cedar"}) LListViewAddRowTexts(&window, kList, &t, 1);
  MovingDrag drag;
  LListViewDragHandlerAttach(&drag, &window, kList);
  EndingSource source(&window);
  LFindListManager(&window, kList)->dragSource = &source;
  // The other window, to the right, with a view that takes rows.
  RecordingWindow other;
  other.Open();
  other.m_platformWindow->SetTitle("Quillmere drop window");
  other.m_platformWindow->SetFrame({440, 100, 200, 200});  // on the screen at scale 2 too
  other.m_platformWindow->MakeKeyAndOrderFront();
  RecordingPaintControl control;
  double s = other.GetBackingScaleFactor();
  LCocoaPaintControlImpl* view = LCreatePaintControl(&other, 20, &control, {int(10 * s), int(10 * s), int(180 * s), int(180 * s)});
  LTestBytesDropTarget target(&other, kLListViewRowPasteboardType);
  view->SetDropTarget(&target);
  ASSERT_TRUE(WaitFor([&] { return view->Peer()->ShownFrame() == view->Frame() && other.m_platformWindow->Peer()->ShownFrame().width > 0; }));
  GtkWidget* tree = Tree();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && ShownCell(2, 0) == "Cedar" && RowsLaidOut(2); }));

  // Press on Birch, pull past the threshold: the row leaves the list as the screen's drag.
  ASSERT_TRUE(PressOnRow(1));
  MoveTo(std::get<2>(RowPoint(1)) + 12);
  ASSERT_TRUE(WaitFor([&] { return drag.starts == 1 && source.Dragging(); }));
  // Over the other window, nudging the pointer until the drag is seen there, and let go.
  const std::string otherId = XidOf(other.m_platformWindow);
  int x = static_cast<int>(100 * s), y = static_cast<int>(100 * s);
  bool entered = false;
  for (int nudge = 0; nudge < 20 && !entered; ++nudge) {
    ASSERT_EQ(Run({"xdotool", "mousemove", "--window", otherId, std::to_string(x + nudge % 2), std::to_string(y)}), 0);
    entered = WaitFor([&] { return target.entered > 0; }, 500);
  }
  ASSERT_TRUE(entered);
  ASSERT_EQ(Run({"xdotool", "mouseup", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return !target.bytes.empty() && source.ended != 0; }));
  EXPECT_EQ(target.bytes, "Birch\n");
  EXPECT_EQ(source.ended, 1);  // dropped
  EXPECT_FALSE(source.Dragging());
  // The list's own drag ended with it: no drop on its rows, and the list is as it was.
  EXPECT_TRUE(drag.targets.empty());
  EXPECT_EQ(ShownCell(1, 0), "Birch");
  EXPECT_EQ(LCocoaListViewManager::DraggedView(), nullptr);
  ScreenshotOf(otherId, "gtk-row-dropped-in-another-window");
  view->SetDropTarget(nullptr);
  LFindListManager(&window, kList)->dragSource = nullptr;
  other.Destroy();
}

TEST_F(GtkListViewTest, ARowHeldNearTheBottomEdgeScrollsTheListAndDropsBelowTheFirstScreen) {
  OpenWithALineList({100, 100, 420, 320}, {10, 10, 400, 300});
  for (int r = 0; r < 1000; ++r) {
    char text[16];
    snprintf(text, sizeof text, "Row %04d", r);
    const char* t = text;
    LListViewAddRowTexts(&window, kList, &t, 1);
  }
  MovingDrag drag;
  LListViewDragHandlerAttach(&drag, &window, kList);
  GtkWidget* tree = Tree();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && ShownCell(999, 0) == "Row 0999"; }));
  GdkRectangle shown{};
  ASSERT_TRUE(WaitFor([&] {
    gtk_tree_view_get_visible_rect(GTK_TREE_VIEW(tree), &shown);
    return shown.height > 200 && RowsLaidOut(1);
  })) << shown.height;
  const int rowHeight = RowArea(0).height;
  const int firstScreen = shown.height / rowHeight;
  ASSERT_GT(firstScreen, 5);

  // Pressed on row 1, dragged past the threshold, then held 5 points above the bottom edge of
  // the shown rows: the rows scroll by under the still pointer.
  const int fromY = std::get<2>(RowPoint(1));
  ASSERT_TRUE(PressOnRow(1));
  MoveTo(fromY + 12);
  ASSERT_TRUE(WaitFor([&] { return drag.starts == 1; }));
  const int heldY = shown.height - 5;
  MoveTo(heldY);
  auto scrolled = [&] {
    GdkRectangle r{};
    gtk_tree_view_get_visible_rect(GTK_TREE_VIEW(tree), &r);
    return r.y;
  };
  ASSERT_TRUE(WaitFor([&] { return scrolled() >= 2 * shown.height; })) << scrolled();
  Screenshot("gtk-list-drag-scrolling");
  EXPECT_EQ(Run({"xdotool", "mouseup", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return drag.targets.size() == 1; }));
  // The drop is on the row under the pointer, well below the first screen, and the row moved there.
  const int top = scrolled();
  EXPECT_GT(drag.targets[0], 2 * firstScreen);
  EXPECT_NEAR(drag.targets[0], (top + heldY) / rowHeight, 1);
  EXPECT_TRUE(WaitFor([&] { return ShownCell(drag.targets[0] - 1, 0) == "Row 0001"; }))
      << ShownCell(drag.targets[0] - 1, 0);
  EXPECT_EQ(ShownCell(1, 0), "Row 0002");
  // Scrolling stopped with the release.
  LRunLoopWaitUntil([] { return false; }, true, 300);
  EXPECT_EQ(scrolled(), top);
  // The end point is where the pointer is in the window, header and scrolling counted.
  auto [px, py] = ShownRowsToWindowPixels(40, heldY);
  EXPECT_NEAR(drag.endX, px, 2);
  EXPECT_NEAR(drag.endY, py, 2);
  Screenshot("gtk-list-drag-scrolled-drop");
}

TEST_F(GtkListViewTest, RowImagesShowBeforeTheTextsOfTheRowsGivenThem) {
  // A red picture that ImageMagick writes, as the list's first image.
  std::string folder = LTestHome() + "/gtk-list-images";
  ASSERT_EQ(Run({"mkdir", "-p", folder + "/resources/png"}), 0);
  ASSERT_TRUE(LTestMagick({"-size", "16x16", "xc:#ff0000", "png:" + folder + "/resources/png/901.png"}));
  OpenWithALineList({100, 100, 420, 200}, {0, 0, 400, 180});
  double s = window.GetBackingScaleFactor();
  LSetBundleResourcesPath(folder.c_str());
  const unsigned numbers[] = {901, 0};
  LListViewSetImages(&window, kList, numbers);
  LSetBundleResourcesPath(nullptr);
  LListViewAddRowWithData(&window, kList, "with", 0, 1);
  LListViewAddRowWithData(&window, kList, "without", -1, 2);
  LListViewAddRowWithData(&window, kList, "again", 0, 3);
  GtkWidget* tree = Tree();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && ShownCell(2, 0) == "again"; }));
  auto red = [](const uint8_t* p) { return p[0] > 240 && p[1] < 20 && p[2] < 20; };
  // The red pixels within a row's band, and the rightmost of them.
  auto inRow = [&](const LTestPicture& picture, int row, int* right) {
    GdkRectangle r = RowArea(row);
    int top = ShownRowsToWindowPixels(0, r.y).second, bottom = ShownRowsToWindowPixels(0, r.y + r.height).second;
    int n = 0;
    *right = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height); ++y)
      for (int x = 0; x < picture.width; ++x)
        if (red(picture.At(x, y))) {
          ++n;
          *right = std::max(*right, x);
        }
    return n;
  };
  int right = -1;
  ASSERT_TRUE(WaitFor([&] { return inRow(Shot("gtk-list-images"), 0, &right) > 0; }));
  LTestPicture shot = Shot("gtk-list-images");
  // At scale 2 the picture of one scale is enlarged smoothly: its outermost screen pixels blend with
  // the row's background.
  const int side = s > 1 ? int(16 * s) - 2 : 16;
  const int whole = side * side;
  EXPECT_GE(inRow(shot, 0, &right), whole);
  // The picture stands before the text, which starts right of it.
  auto [textLeft, unused] = ShownRowsToWindowPixels(0, 0);
  EXPECT_LT(right, textLeft + int(40 * s));
  EXPECT_EQ(inRow(shot, 1, &right), 0);
  EXPECT_GE(inRow(shot, 2, &right), whole);
}

TEST_F(GtkListViewTest, RowColoursShowOnTheScreenAndASelectedRowKeepsTheSelectionColour) {
  OpenWithALineList({100, 100, 420, 200}, {0, 0, 400, 180});
  double s = window.GetBackingScaleFactor();
  for (const char* t : {"plain", "overdue", "WWWWWWWW"}) LListViewAddRowTexts(&window, kList, &t, 1);
  LListViewSetRowBackground(&window, kList, 1, LRGBColor{0xFFFF, 0xC000, 0x0000});
  LListViewSetRowTextColor(&window, kList, 2, LRGBColor{0x0000, 0x0000, 0xFFFF});
  GtkWidget* tree = Tree();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && ShownCell(2, 0) == "WWWWWWWW"; }));
  // The pixels of the picture that pass a test of their red, green and blue.
  auto count = [](const LTestPicture& picture, const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) n += test(picture.At(x, y));
    return n;
  };
  auto amber = [](const uint8_t* p) { return p[0] == 255 && p[1] == 192 && p[2] == 0; };
  auto blue = [](const uint8_t* p) { return p[2] > 150 && p[0] < 100 && p[1] < 100; };
  ASSERT_TRUE(WaitFor([&] { return count(Shot("gtk-list-colours"), amber) > 0; }));
  LTestPicture shot = Shot("gtk-list-colours");
  // The amber band is the row's whole width and height, and the only blue is the third row's text.
  int rowHeight = static_cast<int>(LFindListView(&window, kList)->ListPeer()->RowHeight() * s);
  EXPECT_GE(count(shot, amber), int(300 * s) * (rowHeight - 2));
  EXPECT_GT(count(shot, blue), 0);
  // Selected, the coloured row shows the theme's selection instead; the blue text stays.
  LListViewSelectRow(&window, kList, 1);
  ASSERT_TRUE(WaitFor([&] { return count(Shot("gtk-list-colours-selected"), amber) == 0; }));
  EXPECT_GT(count(Shot("gtk-list-colours-selected"), blue), 0);
}

TEST_F(GtkListViewTest, TheListBackgroundAndAlternatingRowsShowOnTheScreen) {
  OpenWithALineList({100, 100, 420, 200}, {0, 0, 400, 180});
  for (const char* t : {"one", "two", "three", "four"}) LListViewAddRowTexts(&window, kList, &t, 1);
  LListViewSetBackgroundColor(nullptr, &window, kList, GetListBackgroundColor());
  LListViewSetAlternatingRows(&window, kList);
  GtkWidget* tree = Tree();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && ShownCell(3, 0) == "four"; }));
  // Right of the texts: the even rows and the space below the rows show the list's grey, the odd
  // rows a darker shade.
  auto grey = [&](const LTestPicture& picture, int row) {
    GdkRectangle r = RowArea(row);
    auto [x, y] = ShownRowsToWindowPixels(300, r.y + r.height / 2);
    return int(picture.At(x, y)[0]);
  };
  ASSERT_TRUE(WaitFor([&] { return grey(Shot("gtk-list-background"), 0) == 236; }));
  LTestPicture shot = Shot("gtk-list-background");
  EXPECT_EQ(grey(shot, 2), 236);
  EXPECT_NEAR(grey(shot, 1), 222, 1);
  EXPECT_NEAR(grey(shot, 3), 222, 1);
  EXPECT_EQ(grey(shot, 5), 236);
}

TEST_F(GtkListViewTest, AnEmptyListShowsItsTextCentredUntilItHasRows) {
  OpenWithALineList({100, 100, 420, 200}, {0, 0, 400, 180});
  LListViewSetEmptyText(&window, kList, "No invoices match");
  GtkWidget* tree = Tree();
  // Dark pixels in the middle third of the list, where short row texts never reach.
  auto darkInTheMiddle = [&](const LTestPicture& picture) {
    auto [left, top] = ShownRowsToWindowPixels(130, 0);
    auto [right, bottom] = ShownRowsToWindowPixels(270, 60);
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, picture.width); ++x) n += picture.At(x, y)[0] < 140;
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && darkInTheMiddle(Shot("gtk-list-empty")) > 30; }));
  for (const char* t : {"one", "two"}) LListViewAddRowTexts(&window, kList, &t, 1);
  ASSERT_TRUE(WaitFor([&] { return ShownCell(1, 0) == "two"; }));
  EXPECT_TRUE(WaitFor([&] { return darkInTheMiddle(Shot("gtk-list-empty-filled")) == 0; }));
}

// A sort shows the same rows in another order: an assistive tool that read a row before reads
// the text the row shows now.
TEST_F(GtkListViewTest, ARowReadBeforeASortIsReadWithItsNewTextAfter) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 420, 200});
  const double s = window.GetBackingScaleFactor();
  LCreateListView(&window, kList, LListFlags{{true}}, {0, 0, int(400 * s), int(180 * s)});
  const LVColDynamicGlobal columns[] = {{"Fruit", 20, 0, true}, {nullptr, 0, 0, false}};
  LListViewSetColumns(&window, kList, columns, nullptr);
  for (const char* t : {"pear", "fig", "apple"}) LListViewAddRowTexts(&window, kList, &t, 1);
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(Tree()) && ShownCell(2, 0) == "apple"; }));
  AtkObject* table = gtk_widget_get_accessible(Tree());
  auto readCell = [&](int row) {
    std::string text;
    AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, 0);
    if (cell && ATK_IS_TEXT(cell)) {
      gchar* t = atk_text_get_text(ATK_TEXT(cell), 0, -1);
      text = t ? t : "";
      g_free(t);
    }
    if (cell) g_object_unref(cell);
    return text;
  };
  ASSERT_TRUE(WaitFor([&] { return readCell(0) == "pear"; })) << readCell(0);
  LFindListManager(&window, kList)->SortDescriptorsDidChange(0, true);
  ASSERT_TRUE(WaitFor([&] { return ShownCell(0, 0) == "apple"; })) << ShownCell(0, 0);
  EXPECT_TRUE(WaitFor([&] { return readCell(0) == "apple" && readCell(2) == "pear"; })) << readCell(0);
}

// Fills a cell's list with two terms and keeps what it heard.
class TermsHandler : public LListViewExtColumnHandler {
 public:
  void FillList(int, int column, int row) override {
    calls += "fill " + std::to_string(row) + "," + std::to_string(column) + "; ";
    LListViewDropDownAddItem(this, "Net 30");
    LListViewDropDownAddItem(this, "Net 60");
  }
  void OnItemChosen(int, int row, int column, int index, const char* title) override {
    calls += "chosen " + std::to_string(row) + "," + std::to_string(column) + " " + std::to_string(index) + " " +
             title + "; ";
    if (m_manager) m_manager->SetItemText(title, row, column);
  }
  void OnCellClick(int row, int column) override {
    calls += "click " + std::to_string(row) + "," + std::to_string(column) + "; ";
  }
  std::string calls;
};

TEST_F(GtkListViewTest, APullDownCellAndAButtonCellTakeRealClicks) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 420, 200});
  double s = window.GetBackingScaleFactor();
  LCreateListView(&window, kList, LListFlags{}, {0, 0, int(400 * s), int(180 * s)});
  const LVColDynamicGlobal columns[] = {{"Item", 12, 0, false}, {"Terms", 12, 0, false}, {"", 6, 0, false},
                                        {nullptr, 0, 0, false}};
  TermsHandler handler;
  const LVExtCol ext[] = {{1, kLCellPullDown}, {2, kLCellButton}, {-1, 0}};
  LListViewSetColumnsEx(&window, kList, columns, nullptr, &handler, ext);
  LListViewAddRow(&window, kList, "Chairs", "Net 60", "Delete", nullptr);
  LListViewAddRow(&window, kList, "Tables", "Net 30", "Delete", nullptr);
  GtkWidget* tree = Tree();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && ShownCell(1, 2) == "Delete"; }));
  auto cellPoint = [&](int row, int column) {
    GdkRectangle r{};
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(tree), path, gtk_tree_view_get_column(GTK_TREE_VIEW(tree), column), &r);
    gtk_tree_path_free(path);
    return ShownRowsToWindowPixels(r.x + r.width / 2, r.y + r.height / 2);
  };
  auto click = [&](std::pair<int, int> p) {
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(p.first), std::to_string(p.second),
                   "click", "1"}), 0);
  };
  // Mapped is not yet laid out: wait until the cells have their places inside the window.
  ASSERT_TRUE(WaitFor([&] {
    auto p = cellPoint(1, 2);
    return p.first > 0 && p.second > 0 && cellPoint(0, 1).first > 0;
  }));

  // A click on the second row's button cell clicks it and selects nothing.
  click(cellPoint(1, 2));
  ASSERT_TRUE(WaitFor([&] { return handler.calls == "click 1,2; "; })) << handler.calls;
  EXPECT_EQ(LListViewGetSelectedRow(&window, kList), -1);

  // The first row's terms: a click selects the row, a second opens the cell's list, which the
  // handler fills; the keyboard chooses the other term.
  handler.calls.clear();
  click(cellPoint(0, 1));
  ASSERT_TRUE(WaitFor([&] { return LListViewGetSelectedRow(&window, kList) == 0; }));
  if (handler.calls.empty()) click(cellPoint(0, 1));
  ASSERT_TRUE(WaitFor([&] { return handler.calls == "fill 0,1; "; })) << handler.calls;
  Screenshot("gtk-list-cell-pulldown-open");
  EXPECT_EQ(Run({"xdotool", "key", "--delay", "100", "Up", "Return"}), 0);
  EXPECT_TRUE(WaitFor([&] { return handler.calls == "fill 0,1; chosen 0,1 0 Net 30; "; })) << handler.calls;
  EXPECT_TRUE(WaitFor([&] { return ShownCell(0, 1) == "Net 30"; })) << ShownCell(0, 1);
  Screenshot("gtk-list-cell-pulldown-chosen");

  // Pressed on a button cell and dragged out of it, the press becomes a row drag: no click.
  MovingDrag drag;
  LListViewDragHandlerAttach(&drag, &window, kList);
  handler.calls.clear();
  auto [bx, by] = cellPoint(0, 2);
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(bx), std::to_string(by)}), 0);
  MoveTo(RowArea(0).y + RowArea(0).height / 2);
  EXPECT_EQ(Run({"xdotool", "mousedown", "1"}), 0);
  MoveTo(RowArea(0).y + RowArea(0).height * 3);
  ASSERT_TRUE(WaitFor([&] { return drag.starts == 1; }));
  EXPECT_EQ(Run({"xdotool", "mouseup", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return drag.targets.size() == 1; }));
  EXPECT_EQ(drag.targets[0], 2);
  EXPECT_EQ(handler.calls, "");
  EXPECT_TRUE(WaitFor([&] { return ShownCell(1, 0) == "Chairs"; })) << ShownCell(1, 0);
}

TEST_F(GtkListViewTest, APullDownAndAComboBoxTakeRealChoices) {
  OpenAndWaitForFocus();
  double s = window.GetBackingScaleFactor();
  LCreatePullDown(&window, kListViewPull, {int(10 * s), int(10 * s), int(160 * s), int(28 * s)});
  for (const char* t : {"Net 7", "Net 30", "Net 60"}) LPullDownAddItem(&window, kListViewPull, t);
  LPullDownSelect(&window, kListViewPull, 0);
  LCreateComboBox(&window, kCombo, int(10 * s), int(60 * s), int(220 * s));
  LComboBoxAddItem(&window, kCombo, "smtp.example.org");
  LComboBoxAddSeparator(&window, kCombo);
  LComboBoxAddItem(&window, kCombo, "mail.example.net");
  LCocoaView* pull = LFindPullDown(&window, kListViewPull);
  ASSERT_TRUE(WaitFor([&] { return pull->Peer()->ShownFrame().width > 0; }));
  Screenshot("gtk-choices");

  // The user opens the pull-down with a real click and picks the next item with the keyboard:
  // the selection moves and the pull-down sends its own ID.
  window.log.clear();
  auto clickAt = [&](LCocoaView* v, double dx) {
    const LPointRect& f = v->Frame();
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int((f.x + dx) * s)),
                   std::to_string(int((f.y + f.height / 2) * s)), "click", "1"}), 0);
  };
  clickAt(pull, 20);
  ASSERT_TRUE(WaitFor([&] { return static_cast<LCocoaPullDownListImpl*>(pull)->IsMenuOpen(); }));
  EXPECT_EQ(Run({"xdotool", "key", "Down", "Return"}), 0);
  EXPECT_TRUE(WaitFor([&] { return LPullDownGetSelection(&window, kListViewPull) == 1; }));
  EXPECT_TRUE(WaitFor([&] { return window.Log().find("cmd:" + std::to_string(kListViewPull)) != std::string::npos; }))
      << window.Log();
  char text[260];
  EXPECT_STREQ(LPullDownGetSelectedText(&window, kListViewPull, text), "Net 30");

  // Typing into the combo box's entry reaches the model's text.
  clickAt(LFindComboBox(&window, kCombo), 20);
  EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "smtp.other.org"}), 0);
  EXPECT_TRUE(WaitFor([&] { return strcmp(LComboBoxGetText(&window, kCombo, text), "smtp.other.org") == 0; })) << text;
  Screenshot("gtk-choices-chosen");

  // Alt+Down opens the list of the focused pull-down and of the focused combo box.
  LFocusControl(&window, kListViewPull);
  Settle();
  EXPECT_EQ(Run({"xdotool", "key", "alt+Down"}), 0);
  EXPECT_TRUE(WaitFor([&] { return static_cast<LCocoaPullDownListImpl*>(pull)->IsMenuOpen(); }));
  EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !static_cast<LCocoaPullDownListImpl*>(pull)->IsMenuOpen(); }));
  clickAt(LFindComboBox(&window, kCombo), 20);
  Settle();
  EXPECT_EQ(Run({"xdotool", "key", "alt+Down"}), 0);
  EXPECT_TRUE(WaitFor([&] { return LFindComboBox(&window, kCombo)->Manager()->IsPopupMenuOpen(); }));
  EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
}

TEST_F(GtkListViewTest, ATabStripShowsTheLabelsAndARealClickSelectsATab) {
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 420, 240});
  double s = window.GetBackingScaleFactor();
  LCocoaTabViewImpl* tabs = LCreateTabView(&window, kTabs, {int(10 * s), int(10 * s), int(400 * s), int(220 * s)});
  const char* labels[] = {"General", "Tax", "Printing", nullptr};
  LTabViewAddTabs(&window, kTabs, labels);
  LTabViewSetSelectCommand(&window, kTabs, kTabChanged);
  GtkWidget* notebook = LGtkTabStripNotebook(tabs->TabStripPeer());
  ASSERT_NE(notebook, nullptr);
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(notebook); }));
  EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)), 3);
  // The strip is as high as the theme draws its tabs, and the model's tab height is that.
  int height = LTabViewGetTabHeight(&window, kTabs);
  EXPECT_GE(height, int(20 * s));
  EXPECT_EQ(height, int(tabs->GetTabHeight() * s));
  Screenshot("gtk-tab-strip");

  // A real click on the third tab's label selects it in the model and sends the command.
  window.log.clear();
  GtkWidget* tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), 2));
  int wx = -1, wy = -1;
  // Mapped is not yet laid out: wait until the label has its place inside the window.
  ASSERT_TRUE(WaitFor([&] {
    return gtk_widget_get_allocated_width(tab) > 1 &&
           gtk_widget_translate_coordinates(tab, gtk_widget_get_toplevel(tab), gtk_widget_get_allocated_width(tab) / 2,
                                            gtk_widget_get_allocated_height(tab) / 2, &wx, &wy) &&
           wx > 0 && wy > 0;
  })) << wx << "," << wy;
  EXPECT_EQ(Run({"xdotool", "mousemove", "--window", Xid(), std::to_string(int(wx * s)), std::to_string(int(wy * s)),
                 "click", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return LTabViewGetCurrentTab(&window, kTabs) == 2; }));
  EXPECT_TRUE(WaitFor([&] { return window.Log().find("cmd:" + std::to_string(kTabChanged)) != std::string::npos; }))
      << window.Log();
  Screenshot("gtk-tab-strip-chosen");
  // Selected by program, renamed and removed: the strip follows the model.
  LTabViewSelectTab(&window, kTabs, 0);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook)), 0);
  tabs->SetTabLabel(1, "Sales tax");
  LTabViewRemoveTab(&window, kTabs, 2);
  ASSERT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)), 2);
  GtkWidget* renamed =
      gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), 1));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(renamed)), "Sales tax");
  // The tabs left are shown again after the removal.
  EXPECT_TRUE(gtk_notebook_get_show_tabs(GTK_NOTEBOOK(notebook)));
  EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(renamed); }));
  Screenshot("gtk-tab-strip-removed");
}

// The titles of a tree view's columns as GTK shows them, in order, '|' between.
std::string ShownColumnTitles(GtkWidget* tree) {
  std::string titles;
  GList* columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(tree));
  for (GList* l = columns; l; l = l->next)
    titles += std::string(titles.empty() ? "" : "|") + gtk_tree_view_column_get_title(GTK_TREE_VIEW_COLUMN(l->data));
  g_list_free(columns);
  return titles;
}

// A list wider than its columns gives the free width to its name column, so nothing of it is cut
// while there is room; a column moved by its header (each column is reorderable) moves in the
// model too, its cells follow it, and the list keeps the new order and a width set by the user in its settings:
// a list made again from them shows both.
TEST_F(GtkListViewTest, ANameColumnTakesTheFreeWidthAndAColumnMovedByItsHeaderKeepsItsPlace) {
  constexpr const char* kSettings = "GtkListColumnOrderTest";
  (void)LDeleteSettingsTree(LSettingsUser::kCurrent, kSettings);
  OpenAndWaitForFocus();
  window.m_platformWindow->SetFrame({100, 100, 900, 300});
  double s = window.GetBackingScaleFactor();
  LCreateListView(&window, kList, LListFlags{{true}}, {int(10 * s), int(10 * s), int(880 * s), int(200 * s)});
  LListViewSetColumns(&window, kList, kColumns, kSettings);
  const char* texts[] = {"100001", "12/01/25", "Brennan Electrical Supplies", "R-1", "$10.00", "$0.00", "Open"};
  LListViewAddRowTexts(&window, kList, texts, 7);
  GtkWidget* tree = Tree();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(tree) && gtk_widget_get_allocated_width(tree) > 100; }));
  GtkTreeViewColumn* customer = gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 2);
  GtkTreeViewColumn* last = gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 6);
  ASSERT_TRUE(WaitFor([&] { return gtk_tree_view_column_get_width(customer) > gtk_tree_view_column_get_fixed_width(customer); }))
      << "the name column keeps " << gtk_tree_view_column_get_width(customer) << " of a list "
      << gtk_widget_get_allocated_width(tree) << " wide";
  // The last column ends at the list's right edge: no free width is left beside a cut name.
  GdkRectangle cell{};
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(tree), nullptr, last, &cell);
  EXPECT_GE(cell.x + cell.width, gtk_widget_get_allocated_width(tree) - 2);
  EXPECT_EQ(gtk_tree_view_column_get_width(gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 6)),
            gtk_tree_view_column_get_fixed_width(last)) << "the other columns keep their widths";
  Screenshot("gtk-list-free-width");

  // The Total column put first, as GTK does when its header is dropped at the list's left end.
  EXPECT_TRUE(gtk_tree_view_column_get_reorderable(gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 4)));
  gtk_tree_view_move_column_after(GTK_TREE_VIEW(tree), gtk_tree_view_get_column(GTK_TREE_VIEW(tree), 4), nullptr);
  ASSERT_TRUE(WaitFor([&] { return ShownColumnTitles(Tree()) == "Total|Invoice|Date|Customer|Reference|Paid|Status"; }))
      << ShownColumnTitles(Tree());
  // The cells moved with their column: the first shown is the total.
  EXPECT_TRUE(WaitFor([&] { return ShownCell(0, 0) == "$10.00"; })) << ShownCell(0, 0);
  char text[64];
  EXPECT_STREQ(LListViewGetItemText(&window, kList, 0, 4, text), "$10.00") << "data columns keep their numbers";
  Screenshot("gtk-list-column-moved");
  LListViewSetColumnWidth(&window, kList, 3, int(150 * s));
  LListViewSaveAndDetach(&window, kList, kSettings);

  // Made again from the settings: the order and the width.
  enum { kAgain = 50 };
  LCreateListView(&window, kAgain, LListFlags{{true}}, {int(10 * s), int(215 * s), int(880 * s), int(80 * s)});
  LListViewSetColumns(&window, kAgain, kColumns, kSettings);
  GtkWidget* again = LGtkListTreeView(LFindListView(&window, kAgain)->ListPeer());
  EXPECT_EQ(ShownColumnTitles(again), "Total|Invoice|Date|Customer|Reference|Paid|Status");
  EXPECT_EQ(LListViewGetColumnWidth(&window, kAgain, 3), int(150 * s));
  (void)LDeleteSettingsTree(LSettingsUser::kCurrent, kSettings);
}

}  // namespace
