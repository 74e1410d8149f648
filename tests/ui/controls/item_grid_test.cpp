// The grouped item grid in the headless backend: cells and columns from the item size, items
// in groups with global indexes, selection by code, by a click, by arrow keys and by typing the
// start of a caption, the selection and click commands, the painted highlight, and the functions
// by control ID refusing unknown IDs.
#include "ui/controls/item_grid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "platform/views/balloon_tip.h"
#include "platform/views/scroll_view.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/views/drag_drop.h"
#include "tests/support/bytes_drop_target.h"
#include "ui/controls/paint_controls.h"
#include "ui/controls/controls.h"

namespace {

enum { kGrid = 50, kItemGridOther = 51, kSelected = 701, kClicked = 702 };

class ItemGridTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    window.m_platformWindow->SetFrame({0, 0, 600, 400});
    grid = LCreateItemGridAt(&window, kGrid, 10, 10, 500, 300);
    ASSERT_NE(grid, nullptr);
    grid->SetItemWidth(110);
    grid->SetItemHeight(48);
    grid->SetSelectionCommand(kSelected);
    grid->AddGroup(7, "Modern");
    const char* classic[] = {"Classic", "Compact", "Elegant", "Inline", "Invoice blue", "Plain", nullptr};
    for (int i = 0; classic[i]; ++i) LItemGridAddItem(&window, kGrid, classic[i], -1, 100 + i, -1);
    LItemGridAddItem(&window, kGrid, "Industrial", -1, 200, 7);
    LItemGridAddItem(&window, kGrid, "Nordic", -1, 201, 7);
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  std::string Selected() {
    char buffer[260];
    return LItemGridGetSelectedText(&window, kGrid, buffer);
  }
  RecordingWindow window;
  LItemGrid* grid = nullptr;
};

TEST_F(ItemGridTest, CellsColumnsAndGroupsFollowTheItemSizeAndTheKeys) {
  EXPECT_EQ(grid->CellWidth(), 120);  // max(0, 110 + 10)
  grid->SetItemWidth(64);            // the cell only grows
  EXPECT_EQ(grid->CellWidth(), 120);
  EXPECT_EQ(grid->Columns(), 4);     // 500 / 120
  EXPECT_EQ(grid->ItemCount(), 8);
  EXPECT_EQ(LItemGridAddItem(&window, kGrid, "Lost", -1, 0, 99), -1);  // no such group
  // Global indexes run across the groups in order: the Modern group follows the first.
  EXPECT_EQ(grid->ItemAt(6)->text, "Industrial");
  EXPECT_EQ(LItemGridAddItem(&window, kGrid, "Bold", -1, 0, -1), 6);  // into the first group
  EXPECT_EQ(grid->ItemAt(7)->text, "Industrial");
  // Rows: four to a row, the second group on a row of its own below.
  EXPECT_EQ(grid->ItemAt(4)->cell.top, grid->ItemAt(0)->cell.top + grid->CellHeight());
  EXPECT_GT(grid->ItemAt(7)->cell.top, grid->ItemAt(6)->cell.top);
  EXPECT_EQ(grid->ItemAt(7)->cell.left, 0);
  EXPECT_EQ(grid->HitTest(grid->ItemAt(5)->cell.left + 3, grid->ItemAt(5)->cell.top + 3), 5);
  EXPECT_EQ(grid->HitTest(490, 2), -1);

  // A group of 1,000 items five cells wide is painted in five columns but navigated by the keys
  // as 9 columns of 124 rows.
  grid->AddGroup(8, "Many");
  for (int i = 0; i < 1000; ++i) grid->AddItem(-1, ("Style " + std::to_string(i)).c_str(), i, 8);
  LSetControlRect(&window, kGrid, {10, 10, 600 + int(LCustomCocoaScrollView::kScrollerWidth), 300});
  grid->Relayout();
  EXPECT_EQ(grid->Columns(), 5);
  LItemGrid::GridShape shape = grid->ShapeOf(grid->Groups().back());
  EXPECT_EQ(shape.columns, 9);
  EXPECT_EQ(shape.rows, 124);
}

TEST_F(ItemGridTest, SelectionByCodeSendsTheSelectionCommandAndReadsBack) {
  LItemGridSelect(&window, kGrid, 2);
  EXPECT_EQ(LItemGridGetSelection(&window, kGrid), 2);
  EXPECT_EQ(Selected(), "Elegant");
  EXPECT_EQ(window.TakeCommands(), "cmd:701");
  LItemGridSelect(&window, kGrid, 2);  // the current one: nothing
  LItemGridSelect(&window, kGrid, 99);  // past the end: nothing
  EXPECT_EQ(window.TakeCommands(), "");
  LItemGridSelect(&window, kGrid, -1);
  EXPECT_EQ(LItemGridGetSelection(&window, kGrid), -1);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(window.TakeCommands(), "cmd:701");
  // Unknown IDs and other controls: nothing, -1 and empty texts.
  LCreateButton(&window, kItemGridOther, "Go", {10, 350, 80, 24});
  for (int id : {int(kItemGridOther), 999}) {
    EXPECT_EQ(LFindItemGrid(&window, id), nullptr);
    EXPECT_EQ(LItemGridAddItem(&window, id, "X", -1, 0, -1), -1);
    EXPECT_EQ(LItemGridGetSelection(&window, id), -1);
    LItemGridSelect(&window, id, 1);
    LDestroyItemGrid(&window, id);
    char buffer[260] = "junk";
    EXPECT_STREQ(LItemGridGetSelectedText(&window, id, buffer), "");
  }
}

TEST_F(ItemGridTest, AClickSelectsAndSendsTheClickCommandAndKeysMoveTheSelection) {
  LItemGridSetClickCommand(&window, kGrid, kClicked);
  const LItemGrid::Box& cell = grid->ItemAt(1)->cell;
  // The grid's view starts at (10, 10) of the window; one pixel is one point here.
  LHeadlessDriver::Click(window.m_platformWindow, 10 + cell.left + 20, 10 + cell.top + 20);
  LHeadlessDriver::Settle();
  EXPECT_EQ(Selected(), "Compact");
  EXPECT_EQ(window.TakeCommands(), "cmd:701 cmd:702");
  struct Step {
    uint32_t keysym;
    const char* expected;
  };
  const Step steps[] = {
      {0xff53, "Elegant"},       // Right
      {0xff54, "Plain"},         // Down: the second row ends at its last item
      {0xff54, "Nordic"},        // Down again: the next group's row, same column
      {0xff51, "Industrial"},    // Left
      {0xff52, "Invoice blue"},  // Up: back into the first group
      {0xff52, "Classic"},
  };
  for (const Step& step : steps) {
    LHeadlessDriver::PressKey(window.m_platformWindow, step.keysym);
    EXPECT_EQ(Selected(), step.expected) << step.keysym;
  }
  // Typing selects the first caption that starts with the letters, in any case; after a
  // second's pause the next letter starts again.
  LHeadlessDriver::PressKey(window.m_platformWindow, 'i');
  LHeadlessDriver::PressKey(window.m_platformWindow, 'n');
  LHeadlessDriver::PressKey(window.m_platformWindow, 'v');
  EXPECT_EQ(Selected(), "Invoice blue");
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::PressKey(window.m_platformWindow, 'n');
  EXPECT_EQ(Selected(), "Nordic");
  // A click on empty space clears the selection.
  LHeadlessDriver::Click(window.m_platformWindow, 10 + 495, 10 + 295);
  EXPECT_EQ(LItemGridGetSelection(&window, kGrid), -1);
}

TEST_F(ItemGridTest, APointerRestingOnACaptionCutShortShowsItWholeInTheBubbleTip) {
  window.m_platformWindow->MakeKeyAndOrderFront();
  const std::string longCaption = "A page style with a caption far too long for two lines under its picture";
  int index = LItemGridAddItem(&window, kGrid, longCaption.c_str(), -1, 0, 7);
  const LItemGrid::Item* item = grid->ItemAt(index);
  ASSERT_TRUE(item->cutShort);
  EXPECT_FALSE(grid->ItemAt(0)->cutShort);  // one line: no tip
  auto restOn = [&](const LItemGrid::Box& box) {
    LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + box.left + 3, 10 + box.top + 4);
    Backend()->AdvanceMs(LItemGrid::kRestMs);
  };
  restOn(grid->ItemAt(0)->caption);
  EXPECT_EQ(window.BubbleTipPanel(), nullptr);
  restOn(item->caption);
  ASSERT_NE(window.BubbleTipPanel(), nullptr);
  EXPECT_TRUE(window.BubbleTipPanel()->IsShown());
  EXPECT_EQ(window.BubbleTipPanel()->View().Text(), longCaption);
  // Below the caption's centre on the screen.
  const LPointRect& frame = window.m_platformWindow->Frame();
  EXPECT_EQ(window.BubbleTipPanel()->AnchorX(), int(frame.x + 10 + (item->caption.left + item->caption.right) / 2.0));
  EXPECT_EQ(window.BubbleTipPanel()->AnchorY(), int(frame.y + 10 + item->caption.bottom));
}

class ItemGridBandTest : public HeadlessTest {
 protected:
  // Four items in one row of a grid with multiple selection.
  static LItemGrid* MakeGrid(RecordingWindow& window) {
    window.Open();
    window.m_platformWindow->SetFrame({0, 0, 600, 400});
    LItemGrid* grid = LCreateItemGrid(&window, kGrid, 1, 0);
    LSetControlRect(&window, kGrid, {10, 10, 500, 300});
    grid->SetItemWidth(110);
    grid->SetItemHeight(48);
    for (const char* name : {"A", "B", "C", "D"}) grid->AddItem(-1, name, 0, -1);
    grid->Relayout();
    return grid;
  }
};

TEST_F(ItemGridBandTest, ABandDraggedOverItemsFlipsTheirSelection) {
  {
    RecordingWindow window;
    LItemGrid* grid = MakeGrid(window);
    grid->Select(3);
    // A press on empty space clears the selection; the band from there back over the first three
    // items selects them.
    const LItemGrid::Box& a = grid->ItemAt(0)->cell;
    const LItemGrid::Box& c = grid->ItemAt(2)->cell;
    LHeadlessDriver::Drag(window.m_platformWindow, 10 + c.right - 5, 10 + c.bottom + 5, 10 + a.left + 5, 10 + a.top + 10);
    EXPECT_TRUE(grid->IsSelected(0));
    EXPECT_TRUE(grid->IsSelected(1));
    EXPECT_TRUE(grid->IsSelected(2));
    EXPECT_FALSE(grid->IsSelected(3));
    EXPECT_EQ(grid->SelectedCount(), 3);
    EXPECT_EQ(grid->Current(), 0);
    EXPECT_FALSE(grid->BandActive());
    window.Destroy();
  }
}

TEST_F(ItemGridBandTest, ShiftAndCtrlAddToTheSelectionInsteadOfReplacingIt) {
  RecordingWindow window;
  LItemGrid* grid = MakeGrid(window);
  auto centre = [&](int i, double* x, double* y) {
    const LItemGrid::Box& b = grid->ItemAt(i)->picture;
    *x = 10 + (b.left + b.right) / 2.0;
    *y = 10 + (b.top + b.bottom) / 2.0;
  };
  double x = 0, y = 0;
  centre(0, &x, &y);
  LHeadlessDriver::Click(window.m_platformWindow, x, y);
  struct Step {
    int item;
    uint32_t modifiers;
    const char* selected;
  } steps[] = {
      {2, kKeyModCtrl, "AC"},   // Ctrl adds C
      {3, kKeyModShift, "ACD"}, // Shift adds D
      {2, kKeyModCtrl, "AD"},   // and on a selected item takes it out
      {2, kKeyModCtrl, "ACD"},
      {1, 0, "B"},              // a plain click replaces the selection
  };
  for (const Step& step : steps) {
    centre(step.item, &x, &y);
    Backend()->AdvanceMs(1000);  // never a double click
    LHeadlessDriver::Click(window.m_platformWindow, x, y, 0, step.modifiers);
    std::string selected;
    for (int i = 0; i < 4; ++i)
      if (grid->IsSelected(i)) selected += static_cast<char>('A' + i);
    EXPECT_EQ(selected, step.selected) << step.item;
  }
  // With Shift a band from empty space flips what it covers and keeps the rest: C and D join B.
  const LItemGrid::Box& c = grid->ItemAt(2)->cell;
  const LItemGrid::Box& d = grid->ItemAt(3)->cell;
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + d.right + 5, 10 + d.bottom + 5, kKeyModShift);
  LHeadlessDriver::PressButton(window.m_platformWindow, 0, kKeyModShift);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + c.left + 5, 10 + c.top + 5, kKeyModShift);
  LHeadlessDriver::ReleaseButton(window.m_platformWindow, 0, kKeyModShift);
  LHeadlessDriver::Settle();
  EXPECT_TRUE(grid->IsSelected(1));
  EXPECT_TRUE(grid->IsSelected(2));
  EXPECT_TRUE(grid->IsSelected(3));
  EXPECT_FALSE(grid->IsSelected(0));
  window.Destroy();
}

TEST_F(ItemGridBandTest, ABandDraggedBelowTheVisiblePartScrollsTheGridAndTakesTheItemsItReaches) {
  RecordingWindow window;
  LItemGrid* grid = MakeGrid(window);
  for (int i = 0; i < 36; ++i) grid->AddItem(-1, "More", 0, -1);  // ten rows of four
  LSetControlRect(&window, kGrid, {10, 10, 500, 150});
  grid->Relayout();
  ASSERT_EQ(grid->m_y, 0);
  const LItemGrid::Box& last = grid->ItemAt(39)->cell;
  // From the empty right end of the first row down past the view's lower edge, then held there.
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + 480, 15);
  LHeadlessDriver::PressButton(window.m_platformWindow);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + 5, 10 + 150 + 40);
  LHeadlessDriver::Settle();
  int before = grid->m_y;
  Backend()->AdvanceMs(LItemGrid::kBandScrollMs);
  EXPECT_GT(grid->m_y, before);
  Backend()->AdvanceMs(100 * LItemGrid::kBandScrollMs);  // on to the end of the grid
  int end = grid->m_y;
  EXPECT_GE(end + grid->GetContentHeight(), last.bottom);
  Backend()->AdvanceMs(10 * LItemGrid::kBandScrollMs);
  EXPECT_EQ(grid->m_y, end);
  EXPECT_TRUE(grid->ItemAt(39)->inBand);
  LHeadlessDriver::ReleaseButton(window.m_platformWindow);
  LHeadlessDriver::Settle();
  EXPECT_EQ(grid->SelectedCount(), 40);
  // Released, the grid no longer scrolls.
  int after = grid->m_y;
  Backend()->AdvanceMs(10 * LItemGrid::kBandScrollMs);
  EXPECT_EQ(grid->m_y, after);
  window.Destroy();
}

TEST_F(ItemGridTest, TheSelectedItemIsPaintedInTheHighlightColour) {
  LItemGridSelect(&window, kGrid, 0);
  LRenderedView shot;
  ASSERT_TRUE(LHeadlessDriver::RenderView(LFindControl(window.m_view, kGrid), &shot));
  const LItemGrid::Box& picture = grid->ItemAt(0)->picture;
  EXPECT_EQ(shot.At(picture.left + 5, picture.top + 5) & 0xFFFFFF, 0x3875D7u);  // (56, 117, 215)
  const LItemGrid::Box& other = grid->ItemAt(1)->picture;
  EXPECT_EQ(shot.At(other.left + 5, other.top + 5) & 0xFFFFFF, 0xFFFFFFu);  // the white background
  if (const char* dir = getenv("QM_SCREENSHOT_DIR")) shot.WritePng((std::string(dir) + "/item-grid.png").c_str());
  // Gone by its ID; the window's end would have taken it as well.
  LDestroyItemGrid(&window, kGrid);
  EXPECT_EQ(LFindItemGrid(&window, kGrid), nullptr);
}

}  // namespace

namespace {

// Records the drags a grid starts.
struct RecordingDragSource : LItemGridDragSource {
  void BeginDrag(LItemGrid& grid, int, int) override { dragged.push_back(grid.SelectedCount()); }
  std::vector<int> dragged;  // the selected count at each start
};

TEST_F(ItemGridTest, TheDataDragSourceCarriesTheSelectedItemsToAViewOfAnotherWindow) {
  LTestDropWindow other(kLItemGridPasteboardType);
  LItemGridDataDragSource source(&window);
  grid->SetDragSource(&source);
  const LItemGrid::Box& b = grid->ItemAt(6)->picture;
  const LItemGrid::Box& c = grid->ItemAt(2)->picture;
  // The press selects Industrial; the pull starts the drag, which the screen now carries.
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + (b.left + b.right) / 2.0, 10 + (b.top + b.bottom) / 2.0);
  LHeadlessDriver::PressButton(window.m_platformWindow);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + (c.left + c.right) / 2.0, 10 + (c.top + c.bottom) / 2.0);
  ASSERT_TRUE(source.Dragging());
  EXPECT_EQ(LHeadlessCurrentDrag().type, kLItemGridPasteboardType);
  ASSERT_TRUE(LHeadlessDriver::DropDrag(other.view, 50, 50));
  EXPECT_EQ(other.target.bytes, "200\tIndustrial\n");
  // The drag's end is the press's end: the grid drags no more and took no click.
  EXPECT_FALSE(grid->Dragging());
  EXPECT_FALSE(source.Dragging());
  // Without a selection there is nothing to carry.
  LItemGridSelect(&window, kGrid, -1);
  EXPECT_EQ(LItemGridDataDragSource::DragData(*grid), "");
  grid->SetDragSource(nullptr);
}

TEST_F(ItemGridTest, ADragFromASelectedItemStartsTheDragSourceOnceAndIsNoClick) {
  LItemGridSetClickCommand(&window, kGrid, kClicked);
  RecordingDragSource source;
  grid->SetDragSource(&source);
  auto centre = [&](int i, double* x, double* y) {
    const LItemGrid::Box& b = grid->ItemAt(i)->picture;
    *x = 10 + (b.left + b.right) / 2.0;
    *y = 10 + (b.top + b.bottom) / 2.0;
  };
  double x0, y0, x1, y1;
  centre(1, &x0, &y0);
  centre(3, &x1, &y1);
  LHeadlessDriver::Drag(window.m_platformWindow, x0, y0, x1, y1, 5);
  ASSERT_EQ(source.dragged, std::vector<int>{1});  // once, with the pressed item selected
  EXPECT_EQ(LItemGridGetSelection(&window, kGrid), 1);
  EXPECT_FALSE(grid->Dragging());
  EXPECT_FALSE(grid->DragArmed());
  EXPECT_EQ(window.Log().find("cmd:702"), std::string::npos) << window.Log();

  // A press on empty space leaves nothing selected and arms nothing; a plain click still clicks.
  LHeadlessDriver::Drag(window.m_platformWindow, 10 + 495, 10 + 295, x1, y1);
  EXPECT_EQ(source.dragged.size(), 1u);
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::Click(window.m_platformWindow, x0, y0);
  EXPECT_NE(window.Log().find("cmd:702"), std::string::npos) << window.Log();

  // Without a drag source the owner hears of the drag through the drag command.
  grid->SetDragSource(nullptr);
  grid->SetDragCommand(704);
  window.log.clear();
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::Drag(window.m_platformWindow, x0, y0, x1, y1, 2);
  EXPECT_NE(window.Log().find("cmd:704"), std::string::npos) << window.Log();
}

TEST_F(ItemGridBandTest, LeavingTheGridEndsABandAtOnceAndDisarmsADragNotYetStarted) {
  RecordingWindow window;
  LItemGrid* grid = MakeGrid(window);
  RecordingDragSource source;
  grid->SetDragSource(&source);
  const LItemGrid::Box& a = grid->ItemAt(0)->cell;
  const LItemGrid::Box& b = grid->ItemAt(1)->cell;
  // A band from below the first row up over A and B, its release lost elsewhere: the leave
  // completes it as a release would, and the grid scrolls no more.
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + a.left + 5, 10 + a.bottom + 20);
  LHeadlessDriver::PressButton(window.m_platformWindow);
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + b.right - 5, 10 + b.top + 5);
  ASSERT_TRUE(grid->BandActive());
  grid->OnMouseLeave();
  EXPECT_TRUE(grid->PointerOutside());
  EXPECT_FALSE(grid->BandActive());
  EXPECT_TRUE(grid->IsSelected(0));
  EXPECT_TRUE(grid->IsSelected(1));
  EXPECT_FALSE(grid->ItemAt(0)->inBand);
  LHeadlessDriver::ReleaseButton(window.m_platformWindow);
  EXPECT_EQ(grid->SelectedCount(), 2);  // the late release changes nothing
  grid->OnMouseEnter();
  EXPECT_FALSE(grid->PointerOutside());

  // A press on a selected item arms the drag source; leaving before the drag starts disarms it.
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + a.left + 20, 10 + a.top + 20);
  Backend()->AdvanceMs(1000);
  LHeadlessDriver::PressButton(window.m_platformWindow);
  ASSERT_TRUE(grid->DragArmed());
  grid->OnMouseLeave();
  EXPECT_FALSE(grid->DragArmed());
  LHeadlessDriver::MovePointer(window.m_platformWindow, 10 + b.left + 20, 10 + a.top + 20);
  LHeadlessDriver::ReleaseButton(window.m_platformWindow);
  EXPECT_TRUE(source.dragged.empty());
  window.Destroy();
}

// An opaque square picture of one colour (0xRRGGBB).
std::unique_ptr<LGuiCocoaImage> SolidImage(int size, uint32_t rgb) {
  LBitmap bitmap;
  bitmap.Create(size, size, kPixelBGRA32);
  uint8_t* p = bitmap.GetPixels();
  for (int i = 0; i < size * size; ++i, p += 4) {
    p[0] = rgb & 0xFF;
    p[1] = (rgb >> 8) & 0xFF;
    p[2] = (rgb >> 16) & 0xFF;
    p[3] = 255;
  }
  auto image = std::make_unique<LGuiCocoaImage>();
  EXPECT_TRUE(image->SetFromBitmap(bitmap));
  return image;
}

TEST_F(ItemGridBandTest, TheBackgroundPictureStaysInTheLowerRightCornerWhileTheItemsScroll) {
  RecordingWindow window;
  LItemGrid* grid = MakeGrid(window);
  for (int i = 0; i < 36; ++i) grid->AddItem(-1, "More", 0, -1);
  LSetControlRect(&window, kGrid, {10, 10, 500, 150});
  grid->Relayout();
  grid->SetBackgroundImage(SolidImage(20, 0xFF0000));
  LCocoaView* view = LFindControl(window.m_view, kGrid);
  int right = 500 - static_cast<int>(LCustomCocoaScrollView::kScrollerWidth);
  for (int top : {0, 120}) {
    grid->ScrollToY(top);
    LRenderedView shot;
    ASSERT_TRUE(LHeadlessDriver::RenderView(view, &shot));
    EXPECT_EQ(shot.At(right - 5 - 10, 150 - 5 - 10) & 0xFFFFFF, 0xFF0000u) << top;  // the picture's middle
    EXPECT_EQ(shot.At(right - 5 - 25, 150 - 5 - 10) & 0xFFFFFF, 0xFFFFFFu) << top;  // left of it
    if (const char* dir = getenv("QM_SCREENSHOT_DIR"); dir && top)
      shot.WritePng((std::string(dir) + "/item-grid-background.png").c_str());
  }
  grid->SetBackgroundImage(nullptr);
  window.Destroy();
}

TEST_F(ItemGridBandTest, AMoveToAScreenOfTwiceTheScaleDoublesThePictureAndCellSizes) {
  Backend()->SetScreens({{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 1.0},
                         {{1000, 0, 1000, 800}, {1000, 0, 1000, 800}, 2.0}});
  RecordingWindow window;
  LItemGrid* grid = MakeGrid(window);
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {100, 100, 600, 400});
  grid->Relayout();
  const int cellWidth = grid->CellWidth(), cellHeight = grid->CellHeight();
  const int captionHeight = grid->ItemAt(0)->caption.bottom - grid->ItemAt(0)->caption.top;
  ASSERT_EQ(cellWidth, 120);
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {1100, 100, 600, 400});
  LHeadlessDriver::Settle();
  grid->Relayout();
  EXPECT_EQ(grid->ImageWidth(), 220);
  EXPECT_EQ(grid->ImageHeight(), 96);
  EXPECT_EQ(grid->CellWidth(), 2 * cellWidth);
  EXPECT_EQ(grid->CellHeight(), 2 * cellHeight);
  // The captions are measured in the font made for the new scale.
  int now = grid->ItemAt(0)->caption.bottom - grid->ItemAt(0)->caption.top;
  EXPECT_NEAR(now, 2 * captionHeight, 2);
  // And back.
  LHeadlessDriver::MoveWindow(window.m_platformWindow, {100, 100, 600, 400});
  grid->Relayout();
  EXPECT_EQ(grid->CellWidth(), cellWidth);
  EXPECT_EQ(grid->CellHeight(), cellHeight);
  window.Destroy();
}

}  // namespace
