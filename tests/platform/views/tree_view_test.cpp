// The tree view in the headless backend, through its manager and through the list peer as a user
// would: where items go, the column's minimum width, siblings, selecting into collapsed branches,
// triangles, check boxes, label edits, drags within the tree, images, one reload for a whole
// fill, and the outline base's row paths, screen points and cell reloads under an edit.
#include "platform/views/tree_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/icon.h"
#include "platform/backend/headless/headless_list_peer.h"
#include "platform/views/controls.h"
#include "platform/views/window.h"
#include "tests/support/headless_window_fixture.h"

namespace {

enum { kTree = 40, kSelect = 501, kCheck = 502, kRight = 503, kDragStart = 504 };

class TreeViewTest : public HeadlessWindowTest {
 protected:
  LCocoaTreeViewManager* Make(uint32_t flags = 0) {
    tree = LMakeTreeView(&window, kTree, flags, {0, 0, 300, 170});
    LCocoaTreeViewManager* m = tree->TreeManager();
    m->selectionChangeCommand = kSelect;
    m->checkStateChangeCommand = kCheck;
    m->dragStartCommand = kDragStart;
    return m;
  }
  LHeadlessListPeer* Peer() { return static_cast<LHeadlessListPeer*>(tree->ListPeer()); }
  // The texts of the children of parent (null: the top level), in order.
  std::string Children(LCocoaTreeViewRowModel* parent) {
    std::string all;
    LCocoaTreeViewManager* m = tree->TreeManager();
    for (LCocoaTreeViewRowModel* c = m->FirstChildOfItem(parent); c; c = m->NextSiblingOfItem(c))
      all += c->text;
    return all;
  }
  // The visible rows' texts as the screen shows them after the pending reload.
  std::string Shown() {
    LHeadlessDriver::Settle();
    std::string all;
    for (int r = 0; r < Peer()->RowCount(); ++r) all += Peer()->CellText(r, 0);
    return all;
  }
  LCocoaTreeViewImpl* tree = nullptr;
};

TEST_F(TreeViewTest, ItemsGoAfterTheirPreviousSiblingOrLastAndTheColumnWidensForDepth) {
  LCocoaTreeViewManager* m = Make();
  LCocoaTreeViewRowModel* a = m->AddItemLast("A", nullptr, -1, 1);
  LCocoaTreeViewRowModel* b = m->AddItemLast("B", nullptr, -1, 2);
  m->AddItem("C", nullptr, a, -1, 3);
  EXPECT_EQ(Children(nullptr), "ACB");
  m->AddItem("D", nullptr, b, -1, 0);  // after the last child: appended
  LCocoaTreeViewRowModel* inner = m->AddItemLast("x", a, -1, 0);
  m->AddItem("E", nullptr, inner, -1, 0);  // not a child of the root: appended
  EXPECT_EQ(Children(nullptr), "ACBDE");
  EXPECT_EQ(m->OutlineColumnMinWidth(), 216);

  // Three levels deep: 200 + 16 x 2. A first child, however deep, leaves the width alone.
  LCocoaTreeViewRowModel* deep = m->AddItemLast("y", inner, -1, 0);
  EXPECT_EQ(m->OutlineColumnMinWidth(), 232);
  m->AddItemFirst("z", m->AddItemFirst("w", deep, -1, 0), -1, 0);
  EXPECT_EQ(m->OutlineColumnMinWidth(), 232);
  EXPECT_EQ(Peer()->Columns()[0].minWidth, 232);
  EXPECT_EQ(Children(a), "x");

  // Siblings at the ends are null; data words; the root is the first top-level item.
  EXPECT_EQ(m->PreviousSiblingOfItem(a), nullptr);
  EXPECT_EQ(m->GetRoot(), a);
  LCocoaTreeViewRowModel* e = m->GetItem(m->GetItemIndex(a) + 6);  // A x y w z C ... E
  EXPECT_EQ(m->NextSiblingOfItem(nullptr), nullptr);
  EXPECT_EQ(m->PreviousSiblingOfItem(m->NextSiblingOfItem(m->NextSiblingOfItem(a))), m->NextSiblingOfItem(a));
  EXPECT_EQ(e ? e->text : "", "B");
  EXPECT_EQ(m->DataForItem(b), 2u);
  EXPECT_EQ(m->DataForItem(nullptr), 0u);
  m->SetData(9, b);
  EXPECT_EQ(m->DataForItem(b), 9u);
  EXPECT_EQ(m->GetItemIndex(nullptr), -1);
  EXPECT_EQ(m->GetItem(-1), nullptr);

  // Every add made its item visible: the screen shows the whole tree, depth first.
  EXPECT_EQ(Shown(), "AxywzCBDE");
  EXPECT_EQ(Peer()->RowDepth(4), 4);  // z
  EXPECT_EQ(m->IndexPathOfRow(4), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(m->IndexPathOfRow(8), (std::vector<int>{4}));
  EXPECT_TRUE(m->IndexPathOfRow(99).empty());

  // Deleting takes the children along.
  m->DeleteItem(a);
  EXPECT_EQ(Shown(), "CBDE");
  EXPECT_EQ(m->RowCount(), 4u);
}

TEST_F(TreeViewTest, AFillOfManyItemsIsAnsweredAtOnceAndShownAtOneReload) {
  LCocoaTreeViewManager* m = Make();
  LHeadlessDriver::Settle();
  int before = Peer()->Reloads();
  LCocoaTreeViewRowModel* last = nullptr;
  for (int i = 0; i < 50; ++i) {
    LCocoaTreeViewRowModel* top = m->AddItemLast(("t" + std::to_string(i)).c_str(), nullptr, -1, i);
    for (int j = 0; j < 20; ++j) last = m->AddItemLast(("c" + std::to_string(i) + "." + std::to_string(j)).c_str(), top, -1, j);
  }
  EXPECT_EQ(m->RowCount(), 1050u);
  EXPECT_EQ(m->GetItemIndex(last), 1049);
  EXPECT_EQ(m->TreeNodeOfRowWithText("c49.19", 0, nullptr), last);
  EXPECT_EQ(m->TreeNodeOfRowWithText("nothing", 0, nullptr), m->Root());
  EXPECT_EQ(Peer()->Reloads(), before);  // nothing shown yet
  LHeadlessDriver::Settle();
  EXPECT_EQ(Peer()->Reloads(), before + 1);
  EXPECT_EQ(Peer()->RowCount(), 1050);
  EXPECT_EQ(Peer()->ScrolledTo(), 1049);  // the last item added was made visible
}

TEST_F(TreeViewTest, SelectingIntoACollapsedBranchExpandsItAndSelectsThatRowAlone) {
  LCocoaTreeViewManager* m = Make();
  LCocoaTreeViewRowModel* a = m->AddItemLast("A", nullptr, -1, 0);
  LCocoaTreeViewRowModel* a1 = m->AddItemLast("A1", a, -1, 0);
  LCocoaTreeViewRowModel* a1x = m->AddItemLast("A1x", a1, -1, 0);
  LCocoaTreeViewRowModel* b = m->AddItemLast("B", nullptr, -1, 0);
  m->CollapseItem(a1);
  m->CollapseItem(a);
  EXPECT_EQ(Shown(), "AB");
  // Rows below a collapsed row are skipped, but a hierarchical tree counts them.
  EXPECT_EQ(m->GetItemIndex(b), 1);
  EXPECT_EQ(m->GetItemIndex(a1x), -1);
  EXPECT_EQ(m->RowCount(), 4u);
  EXPECT_FALSE(Peer()->RowHasTriangle(1));  // B has no children
  EXPECT_TRUE(Peer()->RowHasTriangle(0));

  tree->SelectRowIndexes({0, 1}, false);
  window.TakeCommands();
  m->SelectItem(a1x);
  EXPECT_EQ(Shown(), "AA1A1xB");
  EXPECT_EQ(tree->SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(Peer()->ScrolledTo(), 2);
  EXPECT_EQ(m->GetSelectedItem(), a1x);
  EXPECT_EQ(window.TakeCommands(), "cmd:501");

  m->SelectItem(nullptr);
  EXPECT_EQ(m->GetSelectedItem(), nullptr);
  EXPECT_TRUE(tree->SelectedRows().empty());

  // The user closes A's triangle: its rows go at once, and a selection below it with them.
  m->SelectItem(b);
  Peer()->ToggleRow(0);
  EXPECT_EQ(Peer()->RowCount(), 2);
  EXPECT_EQ(m->GetSelectedItem(), b);
  EXPECT_EQ(tree->SelectedRows(), std::vector<int>{1});
  Peer()->ToggleRow(1);  // no triangle
  EXPECT_EQ(Peer()->RowCount(), 2);

  // The row rectangle in backing pixels, counted downwards as a negative y.
  LPointRect r = m->GetItemRect(b);
  EXPECT_EQ(r.y, -34);
  EXPECT_EQ(r.height, 17);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(m->GetItemRect(nullptr).height, 0);
  EXPECT_EQ(m->GetItemRect(a1x).height, 0);  // not shown

  // Right and Left open and close the selected row; with Ctrl they are no key of the tree's.
  window.m_platformWindow->MakeFirstResponder(tree);
  m->SelectItem(a);
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xff53);
  EXPECT_TRUE(a->expanded);
  EXPECT_EQ(Peer()->RowCount(), 4);  // A, A1, A1x (opened when it was selected), B
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xff51, kKeyModCtrl);
  EXPECT_TRUE(a->expanded);
  LHeadlessDriver::PressKey(window.m_platformWindow, 0xff51);
  EXPECT_FALSE(a->expanded);
  EXPECT_EQ(m->GetSelectedItem(), a);

  // Up, Down, End and Home move the selection through the shown rows and send the command;
  // Shift adds the row.
  window.TakeCommands();
  struct Step {
    uint32_t keysym, modifiers;
    std::vector<int> selected;
  } steps[] = {{0xff54, 0, {1}}, {0xff54, 0, {1}}, {0xff52, 0, {0}}, {0xff52, 0, {0}},
               {0xff57, 0, {1}}, {0xff50, kKeyModShift, {0, 1}}, {0xff54, kKeyModCtrl, {0, 1}}};
  for (const Step& step : steps) {
    LHeadlessDriver::PressKey(window.m_platformWindow, step.keysym, step.modifiers);
    EXPECT_EQ(tree->SelectedRows(), step.selected) << std::hex << step.keysym;
  }
  EXPECT_EQ(window.TakeCommands(), "cmd:501 cmd:501 cmd:501 cmd:501");
}

TEST_F(TreeViewTest, CheckBoxesStoreAClickAndSendTheCommandWhileChangeCheckStateOnlyShows) {
  LCocoaTreeViewManager* m = Make(0x100);
  EXPECT_TRUE(tree->hasCheckboxes);
  EXPECT_FALSE(tree->editable);
  LCocoaTreeViewRowModel* a = m->AddItemLast("A", nullptr, -1, 0);
  LCocoaTreeViewRowModel* b = m->AddItemLast("B", nullptr, -1, 0);
  b->showCheckBox = false;
  Shown();
  EXPECT_TRUE(Peer()->Columns()[0].cellCheckBoxes);
  EXPECT_TRUE(Peer()->RowShowsCheckBox(0));
  EXPECT_FALSE(Peer()->RowShowsCheckBox(1));
  window.TakeCommands();

  Peer()->ClickCheckBox(0);
  EXPECT_TRUE(a->checkboxState);
  EXPECT_TRUE(m->IsRowChecked(0));
  EXPECT_EQ(window.TakeCommands(), "cmd:502");
  Peer()->ClickCheckBox(1);  // hidden: not clickable
  EXPECT_FALSE(b->checkboxState);
  EXPECT_EQ(window.TakeCommands(), "");

  m->ChangeCheckState(0, false);
  EXPECT_FALSE(m->IsRowChecked(0));
  EXPECT_FALSE(Peer()->RowChecked(0));
  EXPECT_TRUE(a->checkboxState);  // the stored state is the window layer's
  EXPECT_FALSE(m->IsRowChecked(-1));
  EXPECT_FALSE(m->IsRowChecked(7));

  // Without the flag no cell has a check box.
  tree->SetDefaultSettingsAndFlags(0x8);
  EXPECT_FALSE(Peer()->Columns()[0].cellCheckBoxes);
  EXPECT_FALSE(Peer()->RowShowsCheckBox(0));
  EXPECT_FALSE(m->IsRowChecked(0));
}

struct EditRecorder : LTreeViewLabelEditHandler, LTreeViewDragHandler {
  void OnEndLabelEdit(int id, LCocoaTreeViewRowModel* item, const char* text) override {
    log += "edit:" + std::to_string(id) + ":" + item->text + ">" + text + " ";
  }
  void OnDragStart(int id, LCocoaTreeViewRowModel* item) override { log += "start:" + item->text + " "; }
  void OnDrop(int id, LCocoaTreeViewRowModel* item, LCocoaTreeViewRowModel* target) override {
    log += "drop:" + item->text + ">" + (target ? target->text : "(end)") + " ";
  }
  std::string log;
};

TEST_F(TreeViewTest, LabelEditsReachTheEditHandlerAndDragsNeedTheDragHandler) {
  LCocoaTreeViewManager* m = Make(0x8);
  m->AddItemLast("A", nullptr, -1, 0);
  LCocoaTreeViewRowModel* b = m->AddItemLast("B", nullptr, -1, 0);
  m->AddItemLast("B1", b, -1, 0);
  m->AddItemLast("C", nullptr, -1, 0);
  Shown();
  EditRecorder recorder;

  // An edit without a handler changes nothing; with one, the handler hears the item and text.
  ASSERT_TRUE(Peer()->StartEdit(1, 0));
  Peer()->TypeInEditor("Bee");
  Peer()->EndEdit(true);
  EXPECT_EQ(b->text, "B");
  m->editHandler = &recorder;
  ASSERT_TRUE(Peer()->StartEdit(1, 0));
  Peer()->TypeInEditor("Bee");
  Peer()->EndEdit(true);
  ASSERT_TRUE(Peer()->StartEdit(0, 0));
  Peer()->EndEdit(false);  // cancelled: nothing
  EXPECT_EQ(recorder.log, "edit:40:B>Bee ");
  recorder.log.clear();

  // No drag handler: no drag, no pasteboard type, no command.
  window.TakeCommands();
  EXPECT_EQ(m->PasteboardTypeForItem(b), nullptr);
  Peer()->DragRows({0}, 3 * 17 + 5);
  EXPECT_EQ(window.TakeCommands(), "");
  EXPECT_EQ(m->DraggedItem(), nullptr);

  m->tvDragHandler = &recorder;
  EXPECT_STREQ(m->PasteboardTypeForItem(b), "com.varnholtsoftware.LCocoaTreeViewRowModel");
  EXPECT_EQ(LCocoaTreeViewRowModel::WritableTypes(), std::vector<std::string>{kLTreeViewRowPasteboardType});
  Peer()->DragRows({0}, 3 * 17 + 5);     // A onto C
  Peer()->DragRows({1}, 2 * 17 + 5);     // B onto its own child: nowhere
  Peer()->DragRows({3}, 40 * 17);        // C below the rows
  EXPECT_EQ(recorder.log, "start:A drop:A>C start:B start:C drop:C>(end) ");
  EXPECT_EQ(window.TakeCommands(), "cmd:504 cmd:501 cmd:504 cmd:501 cmd:504");  // A was selected already
  EXPECT_EQ(tree->SelectedRows(), std::vector<int>{3});
}

TEST_F(TreeViewTest, AnItemDraggedNearTheBottomEdgeScrollsTheTreeAndDropsWhereThePointerEndsUp) {
  LCocoaTreeViewManager* m = Make();
  for (int i = 0; i < 100; ++i) m->AddItemLast(("Item " + std::to_string(i)).c_str(), nullptr, -1, 0);
  Shown();
  Peer()->ScrollRowAreaTo(0);
  EditRecorder recorder;
  m->tvDragHandler = &recorder;
  const double h = LHeadlessListPeer::kRowHeight;
  const double shown = Peer()->VisibleRowArea().height;
  Peer()->BeginDrag({0});
  // Held inside the bottom row band: one row a step, every kLDragAutoScrollMs.
  Peer()->MoveDragTo(5, shown - h / 2);
  EXPECT_EQ(Peer()->ScrollY(), 0);
  Backend()->AdvanceMs(kLDragAutoScrollMs);
  EXPECT_EQ(Peer()->ScrollY(), h);
  Backend()->AdvanceMs(3 * kLDragAutoScrollMs);
  EXPECT_EQ(Peer()->ScrollY(), 4 * h);
  // Back in the middle: the scrolling stops; the drop lands on the row under the pointer now.
  Peer()->MoveDragTo(5, shown / 2);
  Backend()->AdvanceMs(5 * kLDragAutoScrollMs);
  EXPECT_EQ(Peer()->ScrollY(), 4 * h);
  Peer()->EndDrag();
  const int under = static_cast<int>((4 * h + shown / 2) / h);
  EXPECT_EQ(recorder.log, "start:Item 0 drop:Item 0>Item " + std::to_string(under) + " ");
  // After the drop nothing scrolls any more.
  Backend()->AdvanceMs(5 * kLDragAutoScrollMs);
  EXPECT_EQ(Peer()->ScrollY(), 4 * h);
}

TEST_F(TreeViewTest, ImagesTextsAndTheRightMouseKey) {
  LCocoaTreeViewManager* m = Make();
  LGuiIcon icons[2];
  for (LGuiIcon& icon : icons) {
    LBitmap bitmap;
    bitmap.Create(16, 16, kPixelBGRA32);
    bitmap.Clear();
    ASSERT_TRUE(icon.m_image.SetFromBitmap(bitmap));
  }
  m->SetIcon(&icons[0]);
  m->SetIcon(&icons[1]);
  // An index equal to the list's length, or negative, gives no image.
  for (int bad : {2, -1}) {
    LCocoaTreeViewRowModel* item = m->AddItemLast("none", nullptr, bad, 0);
    EXPECT_EQ(m->ImageForItem(item), 0);
    EXPECT_EQ(item->image, -1);
  }
  LCocoaTreeViewRowModel* a = m->AddItemLast("A", nullptr, 1, 0);
  m->SetSelectedImage(0, a);
  m->SetImage(5, a);  // outside: unchanged
  EXPECT_EQ(m->ImageForItem(a), 1);
  Shown();
  EXPECT_EQ(Peer()->CellImage(2, 0), m->images[1]->GetSurface());
  EXPECT_EQ(Peer()->CellImage(0, 0), nullptr);
  m->SelectItem(a);
  EXPECT_EQ(Peer()->CellImage(2, 0), m->images[0]->GetSurface());  // the selected image

  // Texts are cut at 259 bytes, never inside a character.
  std::string longText(257, 'x');
  longText += "\xc3\xa9\xc3\xa9";
  m->SetText(longText.c_str(), a);
  char buffer[260];
  EXPECT_EQ(std::string(m->GetText(buffer, a)), std::string(257, 'x') + "\xc3\xa9");
  EXPECT_STREQ(m->GetText(buffer, nullptr), "");

  // A right press sends the right-mouse key's command; without one the click handler's goes.
  m->SetRightClickCommand(kRight + 10);
  window.TakeCommands();
  Peer()->ClickRow(2, 1, LHeadlessListPeer::kPressRightButton);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:513");
  tree->SetCommandIdForKey(kRight, &kLRightMouseKey);
  Peer()->ClickRow(2, 1, LHeadlessListPeer::kPressRightButton);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.TakeCommands(), "cmd:503");
}

TEST_F(TreeViewTest, UpdateBatchesNestAndADeferredReloadRunsOnceAndNotForAGoneView) {
  LCocoaTreeViewManager* m = Make();
  tree->EndUpdates();  // none open: harmless
  tree->BeginUpdates();
  tree->BeginUpdates();
  tree->EndUpdates();
  EXPECT_TRUE(tree->IsRedrawSuspended());
  bool inside = true;
  tree->RunBlockEvenIfSuspended([&] { inside = tree->IsRedrawSuspended(); });
  EXPECT_FALSE(inside);
  EXPECT_TRUE(tree->IsRedrawSuspended());
  tree->EndUpdates();
  EXPECT_FALSE(tree->IsRedrawSuspended());

  // A reload made at once leaves the queued one nothing to do; the window still refreshes.
  LHeadlessDriver::Settle();
  int reloads = Peer()->Reloads();
  m->AddItemLast("A", nullptr, -1, 0);
  EXPECT_TRUE(m->ReloadQueued());
  m->ReloadAndRestoreSelectionsNow(true);
  window.log.clear();
  LHeadlessDriver::Settle();
  EXPECT_EQ(Peer()->Reloads(), reloads + 1);
  EXPECT_EQ(window.Log(), "update");

  // Once the view is gone (asyncValid cleared), a queued reload neither reloads nor refreshes.
  m->AddItemLast("B", nullptr, -1, 0);
  m->asyncValid = false;
  window.log.clear();
  LHeadlessDriver::Settle();
  EXPECT_EQ(Peer()->Reloads(), reloads + 1);
  EXPECT_EQ(window.Log(), "");
}

TEST_F(TreeViewTest, ScreenPointsBecomeWindowPixelsAndACellReloadKeepsItsEdit) {
  Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 2.0}});
  LCocoaTreeViewManager* m = Make(0x8);
  LCocoaWindow* platform = window.m_platformWindow;
  platform->SetFrame({100, 50, 400, 300});
  int px = -1, py = -1;
  m->ScreenPointsToWindowPixels(110.3, 60.2, &px, &py);
  double scale = platform->BackingScaleFactor();
  EXPECT_EQ(px, static_cast<int>(10.3 * scale + 0.5));
  EXPECT_EQ(py, static_cast<int>(10.2 * scale + 0.5));

  LCocoaTreeViewRowModel* a = m->AddItemLast("A", nullptr, -1, 0);
  Shown();
  ASSERT_TRUE(Peer()->StartEdit(0, 0));
  Peer()->TypeInEditor("Typed");
  a->text = "Changed meanwhile";
  int reloads = Peer()->RowReloads();
  tree->ReloadCellPreservingFocus(0, 0);
  EXPECT_EQ(Peer()->RowReloads(), reloads + 1);
  EXPECT_TRUE(tree->IsEditingCell());
  EXPECT_EQ(Peer()->CellText(0, 0), "Typed");
}

}  // namespace
