// List views in the headless backend, driven through the window layer's functions and through
// the list peer as a user would: filling and reading before any redraw, sorting by header clicks
// (natural, amounts, dates) with the selection kept by row, reloads, commands, check boxes,
// in-place editing and the order of the cell handlers, row drops, column widths in the settings,
// the selected-rows iterator, and bad input.
#include "ui/controls/list_view.h"

#include <gtest/gtest.h>

#include <clocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/formats/amount_sorter.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "platform/backend/headless/headless_list_peer.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/views/balloon_tip.h"
#include "platform/views/date_picker.h"
#include "platform/views/drag_drop.h"
#include "platform/views/paint_control.h"
#include "platform/views/popup_button.h"
#include "graphics/resources.h"
#include "tests/support/bytes_drop_target.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/image_peers.h"
#include "tests/support/recording_window.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/paint_controls.h"

namespace {

enum { kList = 20, kSelect = 301, kClick = 302, kDouble = 303, kCheck = 304 };

const LVColDynamicGlobal kColumns[] = {
    {"Number", 8, 0, false}, {"Customer", 14, 0, true}, {"Amount", 10, 1, false}, {"Date", 9, 0, false}, {nullptr, 0, 0, false}};

class ListViewTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    MakeList(LListFlags{{true}});
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  void MakeList(const LListFlags& flags, const char* settings = nullptr) {
    LCreateListView(&window, kList, flags, {0, 0, 380, 200});
    LListViewSetColumns(&window, kList, kColumns, settings);
    LListViewSetSelectionCommand(&window, kList, kSelect);
  }
  LHeadlessListPeer* Peer() { return static_cast<LHeadlessListPeer*>(LFindListView(&window, kList)->ListPeer()); }
  std::string Cell(int row, int column) {
    char buffer[260];
    return LListViewGetItemText(&window, kList, row, column, buffer);
  }
  std::vector<std::string> ColumnTexts(int column) {
    std::vector<std::string> texts;
    for (int r = 0; r < LListViewGetRowCount(&window, kList); ++r) texts.push_back(Cell(r, column));
    return texts;
  }
  void Fill(const std::vector<std::vector<const char*>>& rows) {
    for (const auto& r : rows) LListViewAddRowTexts(&window, kList, r.data(), static_cast<int>(r.size()));
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  // A second list of rows numbered from 0, shown.
  LCocoaListViewImpl* NumberedList(int id, const LPixelRect& rect, int rows) {
    LCreateListView(&window, id, LListFlags{}, rect);
    LListViewSetColumns(&window, id, kColumns, nullptr);
    for (int r = 0; r < rows; ++r) {
      std::string number = std::to_string(r);
      const char* text = number.c_str();
      LListViewAddRowTexts(&window, id, &text, 1);
    }
    LHeadlessDriver::Settle();
    return LFindListView(&window, id);
  }
  int Commands(int command) {
    int n = 0;
    for (const std::string& s : window.log) n += s == "cmd:" + std::to_string(command);
    return n;
  }
  RecordingWindow window;
};

TEST_F(ListViewTest, RowsReadBackBeforeTheViewReloadsOnceForAThousandAdditions) {
  int reloads = Peer()->Reloads();
  for (int i = 0; i < 1000; ++i) {
    std::string n = std::to_string(i);
    LListViewAddRow(&window, kList, n.c_str(), ("Customer " + n).c_str(), "$1.00", nullptr);
  }
  EXPECT_EQ(LListViewGetRowCount(&window, kList), 1000);
  EXPECT_EQ(Cell(999, 1), "Customer 999");
  EXPECT_EQ(Peer()->Reloads(), reloads);  // nothing on the screen yet
  LHeadlessDriver::Settle();
  EXPECT_EQ(Peer()->Reloads(), reloads + 1);
  EXPECT_EQ(Peer()->RowCount(), 1000);
  EXPECT_EQ(Peer()->CellText(500, 1), "Customer 500");

  // Out of range and over-long cells.
  EXPECT_EQ(Cell(1000, 0), "");
  EXPECT_EQ(Cell(-1, 0), "");
  EXPECT_EQ(Cell(0, 9), "");
  std::string longText(300, 'x');
  LListViewSetItemText(&window, kList, 3, 1, longText.c_str());
  EXPECT_EQ(Cell(3, 1), std::string(259, 'x'));
  std::string whole;
  LListViewGetItemLongText(&window, kList, 3, 1, &whole);
  EXPECT_EQ(whole, longText);
  EXPECT_EQ(LListViewAddRow(&window, kList, nullptr), -1);
  EXPECT_EQ(LListViewAddRow(&window, 999, "x", nullptr), -1);
}

TEST_F(ListViewTest, RewritingACellKeepsTheRowsOtherCellsEvenFromItsOwnTexts) {
  Fill({{"1001", "Acme", "$5.00"}});
  LCocoaListViewManager* m = LFindListManager(&window, kList);
  // A cell set from the text of another cell of the same row, or from its own, before and after
  // the row's texts moved out of the row's first block.
  for (int round = 0; round < 2; ++round) {
    m->SetItemText(m->RowAtIndex(0)->GetColumnText(1), 0, 3);
    m->SetItemText(m->RowAtIndex(0)->GetColumnText(0), 0, 0);
  }
  EXPECT_EQ((std::vector<std::string>{Cell(0, 0), Cell(0, 1), Cell(0, 2), Cell(0, 3)}),
            (std::vector<std::string>{"1001", "Acme", "$5.00", "Acme"}));
  // A cell that was never stored to does not match an empty text; one stored empty does.
  Fill({{"1002", "Bolt"}});
  EXPECT_EQ(LListViewFindRow(&window, kList, 2, "", 0), -1);
  m->SetItemText("", 1, 2);
  EXPECT_EQ(LListViewFindRow(&window, kList, 2, "", 0), 1);
  m->SetItemText(nullptr, 0, 1);
  EXPECT_EQ(Cell(0, 1), "");
  EXPECT_EQ(Cell(0, 3), "Acme");
}

TEST_F(ListViewTest, HeaderClicksSortNaturallyBothWaysAndKeepTheSelectedRows) {
  Fill({{"Invoice 10", "b"}, {"Invoice 9", "a"}, {"invoice 100", "c"}, {"Invoice 9", "d"}});
  LListViewSelectRow(&window, kList, 3);  // "Invoice 9", "d"
  LListViewSetRowSelected(&window, kList, 0, true);
  window.log.clear();

  Peer()->ClickHeader(0);  // the first column is the initial sort: a click reverses it
  EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"c", "b", "a", "d"}));
  Peer()->ClickHeader(0);
  EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"a", "d", "b", "c"}));  // stable for equal texts
  EXPECT_EQ(Peer()->SortColumn(), 0);
  EXPECT_TRUE(Peer()->SortAscending());
  // The selected rows followed their rows; the sort sent no selection command.
  EXPECT_EQ(Peer()->Selection(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Commands(kSelect), 0);

  // A reload by a new row keeps the selection too.
  LListViewInsertRowTexts(&window, kList, 0, "Invoice 1", "z", nullptr);
  LHeadlessDriver::Settle();
  EXPECT_EQ(LListViewGetSelectedCount(&window, kList), 2);
  EXPECT_TRUE(LListViewIsRowSelected(&window, kList, 2));
  EXPECT_TRUE(LListViewIsRowSelected(&window, kList, 3));
  EXPECT_EQ(LListViewGetRowData(&window, kList, 0), 0u);

  // Without a sortable header clicks do nothing.
  LFindListView(&window, kList)->sortableHeader = false;
  Peer()->ClickHeader(1);
  EXPECT_EQ(Cell(0, 0), "Invoice 1");
}

TEST_F(ListViewTest, AnAmountSorterOrdersMoneyAndDatesOnceEach) {
  Fill({{"1", "a", "$10.00", "12/01/24"},
        {"2", "b", "$9.00", "01/12/25"},
        {"3", "c", "($7.50)", "02/03/24"},
        {"4", "d", "-$5.00", "12/01/24"},
        {"5", "e", "$9.00", ""}});
  LRegionalSettings dollars;
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear, -1);
  sorter.AddAmountColumn(2);
  sorter.AddDateColumn(3);
  LListViewSorterAttach(&sorter, &window, kList);
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));  // column -1: not sorted

  LListViewSortByColumn(&window, kList, 2, true);
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"3", "4", "2", "5", "1"}));
  LListViewSortByColumn(&window, kList, 2, false);
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "2", "5", "4", "3"}));  // ties stay in order
  Peer()->ClickHeader(3);  // a new column sorts ascending: dates as dates, an empty date first
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"5", "3", "1", "4", "2"}));
  Peer()->ClickHeader(1);
  Peer()->ClickHeader(1);
  EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"e", "d", "c", "b", "a"}));

  // A sort asked for a column that does not exist changes nothing.
  LListViewSortByColumn(&window, kList, 17, true);
  LListViewSortByColumn(&window, kList, -5, true);
  EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  LListViewClearSorter(&window, kList);
  // Back to the built-in order, the texts compared naturally; the column keeps the descending
  // direction its last sort by program gave it.
  Peer()->ClickHeader(2);
  EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"-$5.00", "($7.50)", "$10.00", "$9.00", "$9.00"}));
}

// Rows handed by number: their texts are made when a row is first read (shown, read back, its
// cell rewritten), never for a sort, which reads the sorted column alone; stored dates sort as
// dates.
class ListViewCountingRows : public LListRowSource {
 public:
  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    ++made;
    texts = {std::to_string(row), "Customer " + std::to_string(row % 7), Amount(row), Date(row)};
  }
  void CellText(uint64_t row, int column, std::string& text) override {
    ++cells;
    text = column == 2 ? Amount(row) : column == 3 ? Date(row) : std::to_string(row);
  }
  static std::string Amount(uint64_t row) { return "$" + std::to_string((row * 37) % 1000) + ".00"; }
  static std::string Date(uint64_t row) {
    char text[16];
    snprintf(text, sizeof text, "20%02d-%02d-%02d", int(20 + row % 5), int(1 + row % 12), int(1 + row % 28));
    return text;
  }
  int made = 0, cells = 0;
};

TEST_F(ListViewTest, RowsOfASourceMakeTheirTextsOnlyWhenRead) {
  auto rows = std::make_shared<ListViewCountingRows>();
  LListViewAddSourceRows(&window, kList, rows, 1000);
  LHeadlessDriver::Settle();
  ASSERT_EQ(LListViewGetRowCount(&window, kList), 1000);
  LRegionalSettings dollars;
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear, -1);
  sorter.AddAmountColumn(2);
  sorter.AddDateColumn(3);
  LListViewSorterAttach(&sorter, &window, kList);
  LListViewSortByColumn(&window, kList, 3, false);
  LListViewSortByColumn(&window, kList, 2, true);
  EXPECT_EQ(rows->made, 0) << "a sort reads one column";
  EXPECT_EQ(rows->cells, 2000);
  // Read back: the first row is the cheapest amount, its other cells as the source makes them.
  EXPECT_EQ(Cell(0, 2), "$0.00");
  EXPECT_EQ(Cell(0, 0), "0");
  EXPECT_EQ(Cell(0, 1), "Customer 0");
  EXPECT_EQ(rows->made, 1);
  EXPECT_EQ(LFindListManager(&window, kList)->GetItemData(1, 0), std::stoull(Cell(1, 0)));
  // A row never read answers its number as every cell's data and no image; a cell's data stored
  // to it keeps the row's texts and its other cells' data.
  LCocoaListViewManager* manager = LFindListManager(&window, kList);
  const int made = rows->made;
  const uint64_t number = manager->GetItemData(500, 3);
  EXPECT_EQ(manager->GetItemData(500, 0), number);
  EXPECT_EQ(manager->GetItemImage(500, 1), -1);
  EXPECT_EQ(rows->made, made);
  manager->SetItemData(7, 500, 2);
  EXPECT_EQ(rows->made, made);
  EXPECT_EQ(manager->GetItemData(500, 2), 7u);
  EXPECT_EQ(manager->GetItemData(500, 3), number);
  EXPECT_EQ(Cell(500, 0), std::to_string(number));
  EXPECT_EQ(Cell(500, 2), ListViewCountingRows::Amount(number));
  EXPECT_EQ(rows->made, made + 1);
  // A search for a cell's text reads that cell alone of the rows it passes.
  const int found = LListViewFindRow(&window, kList, 0, "777", 0);
  EXPECT_EQ(rows->made, made + 1);
  EXPECT_EQ(Cell(found, 0), "777");
  // Newest first by the stored dates: years, then months, then days.
  LListViewSortByColumn(&window, kList, 3, false);
  std::vector<std::string> dates = ColumnTexts(3);
  EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));
  EXPECT_EQ(dates.front(), "2024-12-28") << "the newest day of the rows";
  // A cell rewritten keeps the row's other cells.
  LListViewSetItemText(&window, kList, 0, 1, "Renamed");
  EXPECT_EQ(Cell(0, 1), "Renamed");
  EXPECT_EQ(Cell(0, 3), "2024-12-28");
}

TEST_F(ListViewTest, RowsOfASourceMadeTogetherGoOneByOneAndTheLastStillReads) {
  auto rows = std::make_shared<ListViewCountingRows>();
  LListViewAddSourceRows(&window, kList, rows, 2000);
  for (int left = 2000; left > 1; --left) LListViewDeleteRow(&window, kList, left % 2 ? 0 : left - 1);
  ASSERT_EQ(LListViewGetRowCount(&window, kList), 1);
  const std::string number = Cell(0, 0);
  EXPECT_EQ(Cell(0, 2), ListViewCountingRows::Amount(std::stoull(number)));
  // Rows added after them come apart from the first ones.
  LListViewAddSourceRows(&window, kList, rows, 3);
  EXPECT_EQ(Cell(3, 0), "2");
  LListViewDeleteAllRows(&window, kList);
  EXPECT_EQ(LListViewGetRowCount(&window, kList), 0);
}

TEST_F(ListViewTest, RowsMadeInMemoryPreparedOnAnotherThreadReadSortAndGoAsOthers) {
  // Memory prepared for as many rows, a few more, twice as many (too much) and fewer (too little).
  for (uint64_t prepared : {2000u, 2600u, 4001u, 1999u}) {
    SCOPED_TRACE(prepared);
    std::thread beside([prepared] { LCocoaListViewRowModel::PrepareBlock(prepared); });
    beside.join();
    auto rows = std::make_shared<ListViewCountingRows>();
    LListViewAddSourceRows(&window, kList, rows, 2000);
    ASSERT_EQ(LListViewGetRowCount(&window, kList), 2000);
    EXPECT_EQ(Cell(1999, 3), ListViewCountingRows::Date(1999));
    LListViewSelectRow(&window, kList, 1500);
    LListViewSortByColumn(&window, kList, 0, false);
    EXPECT_EQ(Cell(0, 0), "1999");
    EXPECT_EQ(LListViewGetSelectedRow(&window, kList), 499);
    EXPECT_EQ(LListViewFindRow(&window, kList, 0, "1234", -1), 765);
    for (int left = 2000; left > 1000; --left) LListViewDeleteRow(&window, kList, left % 3);
    LListViewDeleteAllRows(&window, kList);
  }
  // Prepared memory that no rows take goes with the next rows made together.
  LCocoaListViewRowModel::PrepareBlock(3000);
  LListViewAddSourceRows(&window, kList, std::make_shared<ListViewCountingRows>(), 10);
  EXPECT_EQ(Cell(9, 0), "9");
}

// A source that worked out the date column's keys as it took its rows.
class ListViewKeyedRows : public ListViewCountingRows {
 public:
  explicit ListViewKeyedRows(const LListViewSorter& sorter) : m_sorter(sorter) {}
  bool CellSortKey(uint64_t row, int column, const LListViewSorter& sorter, int64_t* key) override {
    if (column != 3 || &sorter != &m_sorter) return false;
    ++keys;
    return sorter.SortKey(3, Date(row).c_str(), key);
  }
  int keys = 0;

 private:
  const LListViewSorter& m_sorter;
};

TEST_F(ListViewTest, ASortByAColumnWhoseKeysTheSourceKnowsReadsNoTextButOfRowsMade) {
  LRegionalSettings dollars;
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear, -1);
  sorter.AddDateColumn(3);
  auto rows = std::make_shared<ListViewKeyedRows>(sorter);
  LListViewAddSourceRows(&window, kList, rows, 500);
  LListViewSorterAttach(&sorter, &window, kList);
  LListViewSortByColumn(&window, kList, 3, false);
  EXPECT_EQ(rows->cells, 0);
  EXPECT_EQ(rows->made, 0);
  EXPECT_EQ(rows->keys, 500);
  std::vector<std::string> dates = ColumnTexts(3);
  EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));
  // Rows whose texts are made (all of them, read above) sort by their texts: a date rewritten
  // moves its row.
  const int last = 499;
  const std::string number = Cell(last, 0);
  LListViewSetItemText(&window, kList, last, 3, "2031-01-01");
  rows->keys = 0;
  LListViewSortByColumn(&window, kList, 3, false);
  EXPECT_EQ(Cell(0, 0), number);
  EXPECT_EQ(Cell(0, 3), "2031-01-01");
  EXPECT_EQ(rows->keys, 0);
}

TEST_F(ListViewTest, UserSelectionAndClicksSendTheirCommands) {
  Fill({{"a"}, {"b"}, {"c"}});
  LListViewSetClickCommand(&window, kList, kClick);
  LListViewSetDoubleClickCommand(&window, kList, kDouble);
  Peer()->ClickRow(1);
  LHeadlessDriver::Settle();
  EXPECT_EQ(Commands(kSelect), 1);
  EXPECT_EQ(Commands(kClick), 1);
  Peer()->ClickRow(1, 2);
  Peer()->ClickRow(1, 3);  // a third press posts nothing
  LHeadlessDriver::Settle();
  EXPECT_EQ(Commands(kDouble), 1);
  EXPECT_EQ(Commands(kClick), 1);
  EXPECT_EQ(LListViewGetSelectedRow(&window, kList), 1);
  char text[260];
  EXPECT_STREQ(LListViewGetSelectedText(&window, kList, text), "b");

  Peer()->ClickRow(2, 1, LHeadlessListPeer::kPressExtend);
  EXPECT_EQ(Peer()->Selection(), (std::vector<int>{1, 2}));
  LListViewSelectRow(&window, kList, -1);
  EXPECT_EQ(LListViewGetSelectedRow(&window, kList), -1);

  int next = 0;
  const int columns[] = {0, -1};
  EXPECT_TRUE(FindListRowByText(&window, kList, columns, "C", 0, &next));
  EXPECT_EQ(next, 3);
  EXPECT_FALSE(FindListRowByText(&window, kList, columns, "c", next, &next));
  EXPECT_EQ(next, 0);
  EXPECT_EQ(LListViewGetSelectedCount(&window, kList), 0);
}

TEST_F(ListViewTest, CheckBoxesToggleOnClickAndShiftTheDisplayColumns) {
  LListViewAddCheckboxColumn(&window, kList);
  LListViewSetCheckChangeCommand(&window, kList, kCheck);
  Fill({{"a", "first"}, {"b", "second"}});
  EXPECT_TRUE(Peer()->Columns()[0].checkBox);
  EXPECT_EQ(Peer()->CellText(0, 1), "a");  // data column 0 is display column 1
  EXPECT_EQ(Cell(0, 0), "a");

  Peer()->ClickCheckBox(1);
  EXPECT_TRUE(LListViewIsRowChecked(&window, kList, 1));
  EXPECT_EQ(Commands(kCheck), 1);
  LListViewSetRowChecked(&window, kList, 1, false);
  LListViewSetRowChecked(&window, kList, 0, true);
  EXPECT_FALSE(LListViewIsRowChecked(&window, kList, 1));
  EXPECT_TRUE(LListViewIsRowChecked(&window, kList, 0));
  EXPECT_FALSE(LListViewIsRowChecked(&window, kList, 7));

  // Space ticks or clears the selected rows' boxes from the keyboard, each as a click would.
  LListViewSetRowSelected(&window, kList, 0, true);
  LListViewSetRowSelected(&window, kList, 1, true);
  window.m_platformWindow->MakeFirstResponder(LFindListView(&window, kList));
  LHeadlessDriver::PressKey(window.m_platformWindow, ' ');
  EXPECT_FALSE(LListViewIsRowChecked(&window, kList, 0));
  EXPECT_TRUE(LListViewIsRowChecked(&window, kList, 1));
  EXPECT_EQ(Commands(kCheck), 3);
}

TEST_F(ListViewTest, SpaceInAListWithoutCheckBoxesIsLeftToTheWindow) {
  Fill({{"a", "first"}});
  LListViewSetRowSelected(&window, kList, 0, true);
  LKeyEventData space;
  space.keysym = ' ';
  EXPECT_FALSE(LFindListView(&window, kList)->HandleKeyDown(space));
}

TEST_F(ListViewTest, ColumnWidthsAreSavedAndReadByDataColumn) {
  LListViewAddCheckboxColumn(&window, kList);
  LListViewSetColumnWidth(&window, kList, 2, 123);
  LListViewSetColumnWidth(&window, kList, 3, 77);
  LListViewShowColumn(&window, kList, 1, false);
  EXPECT_TRUE(LListViewIsColumnHidden(&window, kList, 1));
  const int order[] = {3, 2, 0, 1};
  LListViewRearrangeColumns(&window, kList, 4, order);
  LListViewSaveAndDetach(&window, kList, "TestListWidths");
  EXPECT_EQ(LFindListManager(&window, kList), nullptr);

  // A new list of the same columns takes each width back in its own column, whatever the order
  // and the check-box column were.
  LCreateListView(&window, kList + 1, LListFlags{}, {0, 0, 380, 200});
  LListViewSetColumns(&window, kList + 1, kColumns, "TestListWidths");
  EXPECT_EQ(LListViewGetColumnWidth(&window, kList + 1, 2), 123);
  EXPECT_EQ(LListViewGetColumnWidth(&window, kList + 1, 3), 77);
  EXPECT_EQ(LListViewGetColumnWidth(&window, kList + 1, 9), 0);
}

TEST_F(ListViewTest, AMoveKeepsTheWidthsAndAnUnchangedFrameDoesNothing) {
  Fill({{"a"}, {"b"}, {"c"}});
  LListViewSelectRow(&window, kList, 1);
  LListViewSetColumnWidth(&window, kList, 1, 150);
  int reloads = Peer()->Reloads();
  // The same rectangle: nothing is saved, nothing reloads.
  EXPECT_EQ(LListViewSetRectSaved(&window, kList, kColumns, {0, 0, 380, 200}, "MovedListWidths"), 1);
  EXPECT_EQ(Peer()->Reloads(), reloads);
  LShortString saved;
  EXPECT_FALSE(LGetSetting("MovedListWidths", "ColumnWidth2", "", &saved) && saved.c_str()[0]);
  // Moved: the widths are saved, read back, and the selected row is still selected.
  EXPECT_EQ(LListViewSetRectSaved(&window, kList, kColumns, {10, 20, 500, 300}, "MovedListWidths"), 1);
  EXPECT_GT(Peer()->Reloads(), reloads);
  ASSERT_TRUE(LGetSetting("MovedListWidths", "ColumnWidth2", "", &saved));
  EXPECT_EQ(std::strtod(saved.c_str(), nullptr), 150);
  EXPECT_EQ(LListViewGetColumnWidth(&window, kList, 1), 150);
  EXPECT_EQ(LFindListView(&window, kList)->Frame().width, 500);
  EXPECT_EQ(LListViewGetSelectedRowFwd(&window, kList), 1);
  LListViewSetRect(&window, kList, kColumns, {0, 0, 200, 100});
  EXPECT_EQ(LFindListView(&window, kList)->Frame().height, 100);
  EXPECT_EQ(LListViewGetSelectedRow(&window, kList), 1);
  EXPECT_EQ(LListViewSetRectSaved(&window, 999, kColumns, {0, 0, 1, 1}, "MovedListWidths"), 0);

  // The list's background and alternating rows reach the screen; a list is no tree.
  double rgb[3];
  EXPECT_FALSE(Peer()->RowsBackground(rgb));
  LListViewSetBackgroundColor(nullptr, &window, kList, GetListBackgroundColor());
  LListViewSetAlternatingRows(&window, kList);
  ASSERT_TRUE(Peer()->RowsBackground(rgb));
  EXPECT_DOUBLE_EQ(rgb[0], 236 / 255.0);
  EXPECT_TRUE(Peer()->AlternatingRows());
  EXPECT_EQ(LFindTreeView(&window, kList), nullptr);
  EXPECT_NE(LFindListView(&window, kList), nullptr);
}

TEST_F(ListViewTest, TheEmptyListTextShowsOnlyWhileThereAreNoRows) {
  LListViewSetEmptyText(&window, kList, "No invoices match");
  EXPECT_EQ(Peer()->ShownEmptyText(), "No invoices match");
  Fill({{"a"}});
  EXPECT_EQ(Peer()->ShownEmptyText(), "");
  LListViewDeleteAllRows(&window, kList);
  EXPECT_EQ(Peer()->ShownEmptyText(), "No invoices match");
}

// Records every handler call in order.
class RecordingHandler : public LListViewExtColumnHandler, public LListViewLabelEditHandler {
 public:
  void FillList(int listId, int column, int row) override {
    Add("fill " + std::to_string(column) + "," + std::to_string(row));
    LListViewDropDownAddItem(this, "Net 30");
    LListViewDropDownAddItem(this, "");
    LListViewDropDownAddItem(this, "Net 60");
  }
  void OnItemChosen(int, int row, int column, int index, const char* title) override {
    Add("chosen " + std::to_string(row) + "," + std::to_string(column) + " " + std::to_string(index) + " " + title);
  }
  void OnEndEdit(int, int row, int column, const char* text, LCocoaView*) override {
    Add("end " + std::to_string(row) + "," + std::to_string(column) + " " + text);
    if (m_manager) m_manager->SetItemText(text, row, column);  // the handler stores the text
  }
  void OnCellClick(int row, int column) override { Add("click " + std::to_string(row) + "," + std::to_string(column)); }
  void OnBeginEdit(int, int column, int row) override {
    Add("begin " + std::to_string(row) + "," + std::to_string(column));
  }
  void OnTextChange(int, int row, int column, const char* text) override {
    Add("text " + std::to_string(row) + "," + std::to_string(column) + " " + text);
  }
  void OnBeginLabelEdit(int) override { Add("label-begin"); }
  void OnEndLabelEdit(int, const char* text) override { Add(std::string("label-end ") + text); }
  void Add(const std::string& s) { calls += (calls.empty() ? "" : "; ") + s; }
  std::string calls;
};

TEST_F(ListViewTest, EditingInPlaceCallsTheHandlersInOrderAndReadsTheLiveText) {
  RecordingHandler handler;
  const LVExtCol ext[] = {{1, kLCellEditable}, {2, kLCellButton}, {3, kLCellPullDown}, {-1, 0}};
  LListViewSetColumnsEx(&window, kList, kColumns, nullptr, &handler, ext);
  LFindListManager(&window, kList)->editHandler = &handler;
  LListViewSetSelectionCommand(&window, kList, kSelect);
  Fill({{"1", "Acme", "Go", "Net 60"}, {"2", "Bolt", "Go", ""}});
  EXPECT_TRUE(Peer()->Columns()[1].editable);
  EXPECT_FALSE(Peer()->Columns()[0].editable);

  ASSERT_TRUE(Peer()->StartEdit(1, 1));
  Peer()->TypeInEditor("Bo");
  EXPECT_EQ(Cell(1, 1), "Bo");  // the value being typed is read before it is committed
  Peer()->TypeInEditor("Bolt \x01Ltd\t");
  Peer()->EndEdit();
  EXPECT_EQ(handler.calls,
            "text 1,1 Bolt; label-begin; begin 1,1; text 1,1 Bo; text 1,1 Bolt Ltd ; label-end Bolt Ltd ; "
            "end 1,1 Bolt Ltd ");
  EXPECT_EQ(Cell(1, 1), "Bolt Ltd ");  // control characters never reach the cell

  // A cancelled edit reports nothing and leaves the cell; a column that is not editable opens
  // no editor.
  handler.calls.clear();
  ASSERT_TRUE(Peer()->StartEdit(0, 1));
  Peer()->TypeInEditor("gone");
  Peer()->EndEdit(false);
  EXPECT_EQ(Cell(0, 1), "Acme");
  EXPECT_FALSE(Peer()->StartEdit(0, 0));

  // By program: a button cell clicks only with the click flag; an editable cell starts an edit.
  handler.calls.clear();
  LListViewShowExtControl(&window, kList, 0, 2, false);
  LListViewShowExtControl(&window, kList, 0, 2, true);
  LListViewShowExtControl(&window, kList, 0, 1, false);
  LListViewShowExtControl(&window, kList, 0, 42, true);
  EXPECT_EQ(handler.calls, "click 0,2; text 0,1 Acme; begin 0,1");

  // A pull-down cell is filled when it opens, shows the cell's choice, and reports the choice.
  handler.calls.clear();
  LCocoaListViewManager* m = LFindListManager(&window, kList);
  ASSERT_TRUE(m->OpenPullDownCell(0, 3));
  ASSERT_NE(m->OpenedPDL(), nullptr);
  EXPECT_EQ(m->OpenedPDL()->GetItemCount(), 2);
  EXPECT_EQ(m->OpenedPDL()->GetSelectedItem(), 1);
  m->ChoosePullDownItem(0);
  EXPECT_EQ(m->OpenedPDL(), nullptr);
  EXPECT_EQ(handler.calls, "label-end Acme; end 0,1 Acme; fill 3,0; chosen 0,3 0 Net 30");
  EXPECT_FALSE(m->OpenPullDownCell(0, 1));
}

TEST_F(ListViewTest, CellControlsOpenChooseTypeAndClickAsTheUserUsesThem) {
  RecordingHandler handler;
  // Attached without the drop-down columns, which would show the combo-box column's cells as
  // pull-down lists too; the pull-down column is named by its own table.
  const LVExtCol ext[] = {{0, kLCellComboBox}, {2, kLCellButton}, {3, kLCellPullDown}, {-1, 0}};
  LListViewExtColumnHandlerAttach(&handler, &window, kList, ext);
  const LVDropDownCol dropDowns[] = {{3, false}, {-1, false}};
  LListViewDropDownHandlerAttach(&handler, &window, kList, dropDowns);
  LFindListManager(&window, kList)->editHandler = &handler;
  Fill({{"Acme", "x", "Go", "Net 60"}, {"Bolt", "y", "Go", ""}});
  LListViewSelectRow(&window, kList, 1);
  EXPECT_EQ(Peer()->Columns()[0].kind, kLCellComboBox);
  EXPECT_EQ(Peer()->Columns()[3].kind, kLCellPullDown);
  struct Case {
    const char* what;
    int row, column;
    std::vector<std::string> entries;
    int shownChosen;
    int chosen;              // what the user chooses as the list closes
    const char* typed;       // then types into a combo-box cell (null: nothing)
    const char* calls;
  };
  for (const Case& c : {
           Case{"pull-down, chosen", 0, 3, {"Net 30", "Net 60"}, 1, 0, nullptr, "fill 3,0; chosen 0,3 0 Net 30"},
           Case{"pull-down, closed without a choice", 1, 3, {"Net 30", "Net 60"}, 0, -1, nullptr, "fill 3,1"},
           Case{"combo box, typed", 0, 0, {"Net 30", "Net 60"}, -1, -1, "Acme Ltd",
                "fill 0,0; label-end Acme Ltd; end 0,0 Acme Ltd"},
           Case{"a plain cell has no list", 0, 1, {}, -1, -1, nullptr, ""},
       }) {
    handler.calls.clear();
    int shown = -2;
    EXPECT_EQ(Peer()->OpenCellList(c.row, c.column, &shown), c.entries) << c.what;
    EXPECT_EQ(shown, c.shownChosen) << c.what;
    Peer()->CloseCellList(c.chosen);
    if (c.typed) Peer()->EnterCellText(c.row, c.column, c.typed);
    EXPECT_EQ(handler.calls, c.calls) << c.what;
  }
  EXPECT_EQ(Cell(0, 0), "Acme Ltd");  // the handler stored the typed text
  LCocoaListViewManager* m = LFindListManager(&window, kList);
  EXPECT_EQ(m->OpenedPDL(), nullptr);
  EXPECT_EQ(m->OpenedComboBox(), nullptr);
  // A button cell clicks without selecting its row; a plain cell does not click.
  handler.calls.clear();
  Peer()->ClickCellButton(0, 2);
  Peer()->ClickCellButton(0, 1);
  EXPECT_EQ(handler.calls, "click 0,2");
  EXPECT_EQ(LListViewGetSelectedRow(&window, kList), 1);
}

TEST_F(ListViewTest, ExtendedColumnsWithoutAnEditableKindLeaveTheListNotEditable) {
  LCreateListView(&window, kList + 2, LListFlags{{false, false, false, true}}, {0, 0, 100, 100});
  RecordingHandler handler;
  const LVExtCol ext[] = {{0, kLCellComboBox}, {1, kLCellButton}, {-1, 0}};
  LListViewSetColumnsEx(&window, kList + 2, kColumns, nullptr, &handler, ext);
  LCocoaListViewImpl* list = LFindListView(&window, kList + 2);
  EXPECT_FALSE(list->editable);
  // Kind 2 listed again as a drop-down column shows pull-downs.
  EXPECT_EQ(list->ListManager()->ColumnKind(0), kLCellPullDown);
}

class RecordingDrag : public LListViewDragHandler {
 public:
  void OnDrop(int listId, int target) override { log += "drop " + std::to_string(target) + "; "; }
  // The handler reads the dragged rows as the selection, as a window's handler does.
  void OnDragStart(int) override {
    log += "start";
    LRowArray* rows = m_manager->CreateSelectedRowsArray();
    for (size_t i = 0; rows && i < rows->size(); ++i)
      log += " " + std::to_string(m_manager->OutlineView()->RowForItem((*rows)[i]));
    m_manager->EndSelectedRowsIteration(rows);
    log += "; ";
  }
  void OnDragEnd(int, int x, int y) override { log += "end " + std::to_string(x) + "," + std::to_string(y) + "; "; }
  void OnDragMove(int, int, int) override { log += "move; "; }
  std::string log;
};

TEST_F(ListViewTest, RowDropsReportTheTargetRowAndSelectTheDraggedRows) {
  Fill({{"a"}, {"b"}, {"c"}, {"d"}});
  // Without a drag handler a drag does nothing.
  Peer()->DragRows({1}, 40);
  EXPECT_EQ(LListViewGetSelectedCount(&window, kList), 0);

  RecordingDrag drag;
  LListViewDragHandlerAttach(&drag, &window, kList);
  EXPECT_EQ(drag.m_listId, kList);
  const double h = LHeadlessListPeer::kRowHeight;
  struct DropCase {
    double y;
    int target;
  };
  for (DropCase c : {DropCase{-3, 0}, DropCase{2.5 * h, 2}, DropCase{0, 0}, DropCase{4 * h, 4}, DropCase{900, 4}}) {
    drag.log.clear();
    Peer()->DragRows({1, 3}, c.y);
    // The end point is in the window: below the list's header.
    EXPECT_EQ(drag.log, "start 1 3; move; drop " + std::to_string(c.target) + "; end 5," +
                            std::to_string(static_cast<int>(std::floor(c.y + LHeadlessListPeer::kHeaderHeight + 0.5))) +
                            "; ")
        << c.y;
  }
  EXPECT_EQ(Peer()->Selection(), (std::vector<int>{1, 3}));
  // Rows out of range drag nothing.
  drag.log.clear();
  Peer()->DragRows({99}, 10);
  EXPECT_EQ(drag.log, "");
  LListViewSaveAndDetach(&window, kList, nullptr);
  EXPECT_EQ(drag.m_listId, -1);
}

TEST_F(ListViewTest, WithADragSourceDraggedRowsLeaveTheListForAViewOfAnotherWindow) {
  Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  RecordingDrag drag;
  LListViewDragHandlerAttach(&drag, &window, kList);
  LDragSource source(&window);
  LCocoaListViewManager* manager = LFindListManager(&window, kList);
  manager->dragSource = &source;
  LTestDropWindow other(kLListViewRowPasteboardType);

  Peer()->BeginDrag(std::vector<int>{0, 2});
  ASSERT_TRUE(source.Dragging());
  EXPECT_EQ(LHeadlessCurrentDrag().type, kLListViewRowPasteboardType);
  // The list's own drag is over: moves within it report nothing more.
  Peer()->MoveDragTo(5, 5);
  ASSERT_TRUE(LHeadlessDriver::DropDrag(other.view, 20, 20));
  // Each row a line, its shown columns' texts between tabs; the list heard the start and end,
  // and no drop on its own rows.
  EXPECT_EQ(other.target.bytes, "a\t1\t\t\nc\t3\t\t\n");
  EXPECT_EQ(drag.log, "start 0 2; end -1,-1; ");
  EXPECT_EQ(LCocoaListViewManager::DraggedView(), nullptr);
  EXPECT_FALSE(source.Dragging());
  manager->dragSource = nullptr;
}

// Records the points a drag reports.
class PointDrag : public LListViewDragHandler {
 public:
  void OnDragMove(int, int x, int y) override {
    ++moves;
    moveX = x;
    moveY = y;
  }
  void OnDrop(int, int row) override { target = row; }
  void OnDragEnd(int, int x, int y) override {
    endX = x;
    endY = y;
  }
  int moves = 0, moveX = -1, moveY = -1, target = -1, endX = -1, endY = -1;
};

TEST_F(ListViewTest, DragPixelsInAScrolledListCountTheFrameTheHeaderAndTheScrollPosition) {
  enum { kOther = 21 };
  // The list's rows start 20 points below its top edge, at (30, 40) in the window.
  LCocoaListViewImpl* list = NumberedList(kOther, {30, 40, 300, 200}, 100);
  auto* peer = static_cast<LHeadlessListPeer*>(list->ListPeer());
  PointDrag drag;
  LListViewDragHandlerAttach(&drag, &window, kOther);
  struct Case {
    bool header;
    int topRow;
    double x, y;  // in the shown rows
    int px, py, target;
  };
  for (Case c : {Case{true, 0, 12, 34, 42, 94, 2}, Case{true, 50, 12, 34, 42, 94, 52},
                 Case{false, 50, 12, 34, 42, 74, 52}, Case{true, 50, 0.4, 8.6, 30, 69, 50}}) {
    LListViewShowHeader(&window, kOther, c.header);
    list->ScrollToRow(c.topRow);
    ASSERT_EQ(peer->ScrollY(), c.topRow * LHeadlessListPeer::kRowHeight);
    peer->BeginDrag({c.topRow + 1});
    EXPECT_EQ(LCocoaListViewManager::DraggedView(), list);
    peer->MoveDragTo(c.x, c.y);
    EXPECT_EQ(std::make_pair(drag.moveX, drag.moveY), std::make_pair(c.px, c.py)) << c.topRow << " " << c.header;
    peer->EndDrag();
    EXPECT_EQ(drag.target, c.target);
    EXPECT_EQ(std::make_pair(drag.endX, drag.endY), std::make_pair(c.px, c.py));
    EXPECT_EQ(LCocoaListViewManager::DraggedView(), nullptr);
  }
}

TEST_F(ListViewTest, ACellTipPointsAtTheCellOnlyWhileItIsShown) {
  enum { kOther = 21 };
  LCocoaListViewImpl* list = NumberedList(kOther, {30, 40, 300, 200}, 100);
  window.m_platformWindow->MakeKeyAndOrderFront();
  const LPointRect& frame = window.m_platformWindow->Frame();
  struct Case {
    int topRow, row;
    bool shown;
  };
  // Columns of 8 x 8 points: the first cell's centre is 32 points in.
  for (Case c : {Case{0, 2, true}, Case{50, 52, true}, Case{50, 2, false}, Case{0, 60, false}}) {
    window.LWindow::HideBubbleTip();
    list->ScrollToRow(c.topRow);
    LListViewShowCellTip(&window, kOther, c.row, 0, "Overdue");
    ASSERT_EQ(window.BubbleTipTarget() == kOther, c.shown) << c.row;
    if (!c.shown) continue;
    EXPECT_EQ(window.BubbleTipText(), "Overdue");
    LCocoaTooltipImpl* tip = window.BubbleTipPanel();
    double h = LHeadlessListPeer::kRowHeight;
    EXPECT_DOUBLE_EQ(tip->AnchorX(), frame.x + 30 + list->Columns()[0].width / 2);
    EXPECT_DOUBLE_EQ(tip->AnchorY(), frame.y + 40 + 20 + (c.row - c.topRow) * h + std::floor(h) / 2);
  }
}

TEST_F(ListViewTest, AHeldRowDragScrollsByTheStepsOfTheEdgeItIsNear) {
  enum { kOther = 21 };
  // 1,000 rows of 17 points below a 20-point header: 180 points of rows are shown.
  LCocoaListViewImpl* list = NumberedList(kOther, {0, 0, 300, 200}, 1000);
  auto* peer = static_cast<LHeadlessListPeer*>(list->ListPeer());
  PointDrag drag;
  LListViewDragHandlerAttach(&drag, &window, kOther);
  const double h = LHeadlessListPeer::kRowHeight, bottom = 1000 * h - 180;
  struct Case {
    int topRow;
    double y;  // where the pointer is held, from the top of the shown rows
    int heldMs;
    double scrollY;  // afterwards
    int target;
  };
  for (Case c : {
           Case{0, 90, 500, 0, 5},                    // away from the edges: no scrolling
           Case{0, 5, 500, 0, 0},                     // at the top with the first row shown
           Case{0, 175, 500, 10 * h, 20},             // in the bottom band: a row a step
           Case{0, 225, 500, 30 * h, 43},             // 45 points below the rows: 3 a step
           Case{0, 2000, 500, 100 * h, 217},          // far below: at most 10 a step
           Case{500, -30, 500, 480 * h, 478},         // over the header: 2 a step upwards
           Case{500, 5, 500, 490 * h, 490},           // in the top band
           Case{900, 2000, 2000, bottom, 1000},       // stops at the last row: the row count
       }) {
    list->ScrollToRow(c.topRow);
    peer->BeginDrag({c.topRow});
    peer->MoveDragTo(5, c.y);
    Backend()->AdvanceMs(c.heldMs);
    EXPECT_EQ(peer->ScrollY(), c.scrollY) << c.topRow << " " << c.y;
    peer->EndDrag();
    EXPECT_EQ(drag.target, c.target) << c.topRow << " " << c.y;
    // Let go, the list stays where it is, also when the drop reloads it.
    Backend()->AdvanceMs(500);
    list->Manager()->ReloadAndRestoreSelections();
    EXPECT_EQ(peer->ScrollY(), c.scrollY);
  }
  // The window pixels of the held pointer do not change while the rows scroll under it.
  list->ScrollToRow(0);
  drag.moves = 0;
  peer->BeginDrag({0});
  peer->MoveDragTo(5, 175);
  Backend()->AdvanceMs(100);
  EXPECT_EQ(drag.moves, 3);
  EXPECT_EQ(std::make_pair(drag.moveX, drag.moveY), std::make_pair(5, 195));
  // The list window closes in the middle of a held drag: nothing fires afterwards.
  LListViewSaveAndDetach(&window, kOther, nullptr);
  Backend()->AdvanceMs(500);
  EXPECT_EQ(drag.moves, 3);
  EXPECT_EQ(LCocoaListViewManager::DraggedView(), nullptr);
}

TEST_F(ListViewTest, RowImagesComeFromTheResourceFolderAndShowInTheCellsGivenThem) {
  // Image files that ImageMagick writes: 902 has none, so 903 is the second image.
  std::string folder = LTestHome() + "/list-images";
  ASSERT_EQ(LTestRun({"mkdir", "-p", folder + "/resources/png"}), 0);
  ASSERT_TRUE(LTestMagick({"-size", "16x16", "xc:#ff0000", "png:" + folder + "/resources/png/901.png"}));
  ASSERT_TRUE(LTestMagick({"-size", "16x16", "xc:#0000ff", "png:" + folder + "/resources/png/903.png"}));
  LSetBundleResourcesPath(folder.c_str());
  const unsigned numbers[] = {901, 902, 903, 0};
  LListViewSetImages(&window, kList, numbers);
  LSetBundleResourcesPath(nullptr);
  LCocoaListViewManager* m = LFindListManager(&window, kList);
  ASSERT_EQ(m->images.size(), 2u);
  EXPECT_EQ(m->images[1]->GetRGBA()[2], 255);  // blue
  // Only the text columns make room for images.
  for (const auto& c : Peer()->Columns()) EXPECT_TRUE(c.images) << c.title;

  LListViewAddRowWithData(&window, kList, "red", 0, 7);
  LListViewAddRowWithData(&window, kList, "blue", 1, 8);
  LListViewAddRowWithData(&window, kList, "none", 2, 9);  // past the images: none
  LHeadlessDriver::Settle();
  EXPECT_EQ(Peer()->CellImage(0, 0), m->images[0]->GetSurface());
  EXPECT_EQ(Peer()->CellImage(1, 0), m->images[1]->GetSurface());
  EXPECT_EQ(Peer()->CellImage(2, 0), nullptr);
  EXPECT_EQ(Peer()->CellImage(0, 1), nullptr);
  EXPECT_EQ(m->GetItemImage(2, 0), -1);
  m->SetItemImage(0, 2, 1);
  EXPECT_EQ(Peer()->CellImage(2, 1), m->images[0]->GetSurface());
  LListViewSetRowIcon(&window, kList, 0, 1);
  EXPECT_EQ(m->GetItemImage(0, 0), 0);
  // With a check-box column in front, the images stay with their data columns.
  LListViewAddCheckboxColumn(&window, kList);
  EXPECT_FALSE(Peer()->Columns()[0].images);
  EXPECT_EQ(Peer()->CellImage(0, 0), nullptr);
  EXPECT_EQ(Peer()->CellImage(1, 1), m->images[1]->GetSurface());
}

TEST_F(ListViewTest, TheSelectionIteratorDeletesSelectedRowsInRowOrder) {
  Fill({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
  for (int r : {1, 2, 4}) LListViewSetRowSelected(&window, kList, r, true);
  window.log.clear();
  std::vector<std::string> seen;
  {
    LVSelectionIterator it(&window, kList);
    for (; it.IsValid(); it.Next()) {
      char text[260];
      seen.push_back(LListViewGetRowText(&window, kList, it.GetRow(), text));
      if (seen.back() != "c") it.DeleteCurrentRow();
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "c", "e"}));
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(Peer()->Selection(), (std::vector<int>{1}));
  EXPECT_EQ(Commands(kSelect), 1);  // once, at the end of the iteration

  int rows = 0;
  for (LVIterator it(&window, kList); it.IsValid(); it.Next()) ++rows;
  EXPECT_EQ(rows, 3);
  LVIterator none(&window, 999);
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.GetRow(), -1);
}

TEST_F(ListViewTest, SearchesAndDeletions) {
  Fill({{"Alpha", "x"}, {"beta", "y"}, {"Alphabet", "z"}});
  EXPECT_EQ(LListViewFindRow(&window, kList, 0, "Alpha", -1), 0);
  EXPECT_EQ(LListViewFindRow(&window, kList, 0, "Alpha", -2), -1);
  EXPECT_EQ(LListViewFindRow(&window, kList, 0, "Alpha", 1), -1);
  EXPECT_EQ(LListViewFindRowPartial(&window, kList, 0, "alphab", 0), 2);
  EXPECT_EQ(LListViewFindRowPartial(&window, kList, 0, "Alphabetical", 0), -1);
  EXPECT_EQ(LListViewFindRowPartial(&window, kList, 0, "a", -1), -1);
  const int columns[] = {1, 0, -1};
  EXPECT_EQ(LListViewFindRowInColumns(&window, kList, columns, "Y", 0, false), 1);
  EXPECT_EQ(LFindListManager(&window, kList)->FindRowWithData(0, 0, 0), 0);

  LListViewSelectRow(&window, kList, 2);
  LListViewDeleteRow(&window, kList, 0);
  EXPECT_EQ(LListViewGetSelectedRow(&window, kList), 1);  // the selected row moved up
  LListViewDeleteAllRows(&window, kList);
  EXPECT_EQ(LListViewGetRowCount(&window, kList), 0);
  EXPECT_EQ(LListViewGetSelectedRow(&window, kList), -1);
  LVIterator it(&window, kList);
  EXPECT_FALSE(it.IsValid());
}

TEST_F(ListViewTest, InvoicesOfABusinessFolderListAndSortByTotalAndDate) {
  // A generated book: 120 invoices saved through the record store, read back by a table scan
  // and shown as a list window shows them (money and dates in the regional forms).
  std::string table = LTestHome() + "/ListBook/Invoices";
  ASSERT_EQ(LTestRun({"mkdir", "-p", table}), 0);
  for (int i = 0; i < 120; ++i) {
    LDataRecord record;
    record.Bind(table.c_str(), std::to_string(1000 + i).c_str());
    record.SetString("Customer", ("Customer " + std::to_string(i % 7)).c_str());
    char date[16];
    snprintf(date, sizeof date, "2025-%02d-%02d", 1 + (i * 5) % 12, 1 + (i * 11) % 28);
    record.SetString("Date", date);
    record.SetInt64("Total", (i * 7919) % 100000 - 20000);
    ASSERT_TRUE(LDataRecord::SaveToTable(table.c_str(), &record)) << i;
  }
  LRegionalSettings dollars;
  LDataTableScan scan(table.c_str());
  int rows = 0;
  for (; scan.Record().IsBound(); scan.Next(), ++rows) {
    LShortString customer, stored, total, shortDate;
    scan.Record().GetString("Customer", "", customer);
    scan.Record().GetString("Date", "", stored);
    LTime time = 0;
    LParseDate(&time, stored.c_str());
    LFormatShortDateInOrder(time, kDateOrderMonthDayYear, shortDate);
    dollars.FormatMoney(scan.Record().GetInt64("Total", 0), total, "", true);
    const char* texts[] = {scan.Record().Key(), customer.c_str(), total.c_str(), shortDate.c_str()};
    LListViewAddRowTexts(&window, kList, texts, 4);
  }
  ASSERT_EQ(rows, 120);
  LHeadlessDriver::Settle();
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear, 0);
  sorter.AddAmountColumn(2);
  sorter.AddDateColumn(3);
  LListViewSorterAttach(&sorter, &window, kList);
  EXPECT_EQ(Cell(0, 0), "1000");
  EXPECT_EQ(Cell(119, 0), "1119");

  LListViewSortByColumn(&window, kList, 2, true);
  int64_t last = INT64_MIN;
  for (int r = 0; r < 120; ++r) {
    int64_t amount = dollars.ParseMoney(Cell(r, 2).c_str());
    ASSERT_GE(amount, last) << r << " " << Cell(r, 2);
    last = amount;
  }
  EXPECT_EQ(Cell(0, 2).front(), '(');  // the most negative total, in parentheses
  Peer()->ClickHeader(3);
  std::string previous;
  for (int r = 0; r < 120; ++r) {
    LTime t = 0;
    LParseFreeDateInOrder(&t, Cell(r, 3).c_str(), kDateOrderMonthDayYear);
    LShortString stored;
    LFormatDate(t, stored);
    ASSERT_GE(std::string(stored.c_str()), previous) << r;
    previous = stored.c_str();
  }
}

TEST_F(ListViewTest, ADateColumnShowsItsStoredDatesAsTheDateFieldsOfTheRegionShowThem) {
  // Each region's short date, read where the user sees it: a list's date cell and a date field
  // (its picker made after the region is set, as a window opened then would be).
  const LVColDynamicGlobal kDatedColumns[] = {
      {"Number", 8, 0, false}, {"Date", 11, 0, false, true}, {"Reference", 11, 0, true}, {nullptr, 0, 0, false}};
  struct Case {
    const char* locale;
    const char* shown;
  } cases[] = {
      {"en_IE.UTF-8", "30/11/2026"}, {"en_US.UTF-8", "11/30/2026"}, {"de_DE.UTF-8", "30.11.2026"},
      {"sv_SE.UTF-8", "2026-11-30"}, {"en_GB.UTF-8", "01/02/2026"},
  };
  const std::string before = setlocale(LC_TIME, nullptr);
  int id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ASSERT_NE(setlocale(LC_TIME, c.locale), nullptr);
    const bool february = std::string(c.locale) == "en_GB.UTF-8";
    const char* stored = february ? "2026-02-01" : "2026-11-30";
    ++id;
    LCreateListView(&window, id, LListFlags{}, {0, 0, 380, 200});
    LListViewSetColumns(&window, id, kDatedColumns, nullptr);
    // A reference that looks like a date stays as typed: only the date column is shown anew.
    const char* texts[] = {"1001", stored, stored};
    LListViewAddRowTexts(&window, id, texts, 3);
    ++id;
    LCreateDatePicker(&window, id, 0, 0, 100, 0);
    LTime noon = 0;
    LParseDate(&noon, stored);
    LDatePickerSetTime(&window, id, noon);
    LHeadlessDriver::Settle();
    auto* peer = static_cast<LHeadlessListPeer*>(LFindListView(&window, id - 1)->ListPeer());
    EXPECT_EQ(peer->CellText(0, 1), c.shown);
    EXPECT_EQ(LFindDatePicker(&window, id)->Model().Text(), c.shown);
    EXPECT_EQ(peer->CellText(0, 2), stored);
    // The list keeps the stored text for its sorter and its finds.
    char buffer[260];
    EXPECT_STREQ(LListViewGetItemText(&window, id - 1, 0, 1, buffer), stored);
  }
  setlocale(LC_TIME, before.c_str());
}

}  // namespace
