#pragma once
// The list view: the outline view of outline_view.h used flat, with one cell per data column and
// an optional leading check-box column. LCocoaListViewManager is its whole programming interface:
// columns built from a column table (with widths saved per data column), rows and cells, searches,
// sorting through an optional sorter, check boxes, row colours, the selected-rows iteration, and
// the handlers that hear about cell editing, cell controls and row drags.
//
// Columns: a data column is the position in the column table the list was built from and never
// changes; a display column is the position in the view's current order.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/formats/date_form.h"
#include "graphics/color.h"
#include "platform/backend/window_peer.h"
#include "platform/views/outline_view.h"

class LCocoaListViewManager;
class LCocoaPullDownListImpl;
class LCocoaComboBoxImpl;

// The list's view flags: [0] sortable header, [3] editable, [4] single selection, [5] selection
// required; [6] no horizontal scroller (read by the creator).
struct LListFlags {
  bool flags[8] = {};
};

// One row of a column table; the table ends at the first row whose title is null.
struct LVColDynamicGlobal {
  const char* title;
  int32_t width;       // minimum width in average characters
  uint64_t alignment;  // 0 left, 1 right, 2 centre
  bool stretches;      // takes a share of the free width
  bool date = false;   // holds stored dates ("YYYY-MM-DD"), shown in the regional short date
};

// Cell kinds of extended columns.
enum LListCellKind { kLCellText = 0, kLCellPullDown = 1, kLCellComboBox = 2, kLCellEditable = 3, kLCellButton = 4 };

// An extended-column table row; the table ends at a negative column or one past the columns.
struct LVExtCol {
  int32_t column;
  int32_t type;
};
struct LVDropDownCol {
  int32_t column;
  bool flag;  // not read
};

// The handler objects a window registers with the manager; the manager keeps plain pointers.
// One object of the window layer's cell-handler class serves as drop-down and extended-column
// handler.
class LListViewDropDownHandler {
 public:
  virtual ~LListViewDropDownHandler() = default;
  // The list of a cell's pull-down (or combo box) opens, emptied: the handler fills it.
  virtual void FillList(int listId, int column, int row) {}
  virtual void OnItemChosen(int listId, int row, int column, int index, const char* title) {}
  virtual void ReservedCellHook() {}
  LCocoaListViewManager* m_manager = nullptr;
};

class LListViewExtColumnHandler : public LListViewDropDownHandler {
 public:
  virtual void OnEndEdit(int listId, int row, int column, const char* text, LCocoaView* windowView) {}
  virtual void OnCellClick(int row, int column) {}
  virtual void OnBeginEdit(int listId, int column, int row) {}
  virtual void OnTextChange(int listId, int row, int column, const char* text) {}
};

class LListViewLabelEditHandler {
 public:
  virtual ~LListViewLabelEditHandler() = default;
  virtual void OnBeginLabelEdit(int listId) {}
  virtual void OnEndLabelEdit(int listId, const char* text) {}
};

class LListViewDragHandler {
 public:
  virtual ~LListViewDragHandler() = default;
  // The drag ended over targetRow (0 above the rows, the row count below them).
  virtual void OnDrop(int listId, int targetRow) {}
  virtual void OnDragStart(int listId) {}
  // x and y in window pixels.
  virtual void OnDragEnd(int listId, int x, int y) {}
  virtual void OnDragMove(int listId, int x, int y) {}
  int m_listId = -1;
  LCocoaListViewManager* m_manager = nullptr;
};

// The only pasteboard type a dragged list row offers.
constexpr const char* kLListViewRowPasteboardType = "com.varnholtsoftware.LCocoaListViewRowModel";

// A colour as rows and lists show it: the high bytes of the components over 255, opaque.
LRowColor LRowColorOf(const LRGBColor& color);

// A rectangle as left, top, right, bottom.
struct LRectangle {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Where the rows of a long list get their texts when they are first read (shown, found, copied):
// a window with thousands of rows hands the list its rows by number and makes the texts of the
// few the screen shows, not of every row. The list keeps the source while it has rows of it.
class LListRowSource {
 public:
  virtual ~LListRowSource() = default;
  // The texts of the row's cells by data column (fewer leave the others empty).
  virtual void RowTexts(uint64_t row, std::vector<std::string>& texts) = 0;
  // The text of one cell (sorting reads one column of every row); by default from RowTexts.
  virtual void CellText(uint64_t row, int dataColumn, std::string& text);
  // The key sorter gives the cell (its SortKey of the cell's text), when the source worked it out
  // as it took the row; false (the default) has the list read the text. For a sorter whose keys
  // follow from the text alone.
  virtual bool CellSortKey(uint64_t row, int dataColumn, const LListViewSorter& sorter, int64_t* key) {
    (void)row, (void)dataColumn, (void)sorter, (void)key;
    return false;
  }
};

// A row of a list: one cell per data column. A list of 100,000 rows holds 700,000 cells, so a
// row is one allocation: the row, its cells, and the texts it was made with packed behind them.
// A text changed later moves the row's texts into a block of their own. A cell that was never
// stored to does not exist; reading it gives an empty text, image -1 and data 0. A row of a
// source has every cell, each with the row's number in the source as its data, and takes its
// texts from the source when one is first read. Such a row is the row alone until then: its
// cells are made, apart, when its texts are made or one of its cells is stored to, so a source of
// 50,000 rows costs half the memory it would with its cells.
class LCocoaListViewRowModel : public LCocoaOutlineViewRowModel {
 public:
  // A row of columnCount cells holding texts[0 .. count-1] (null texts make no cell).
  static LCocoaListViewRowModel* Create(int columnCount, const char* const* texts = nullptr, int count = 0);
  static LCocoaListViewRowModel* CreateFromSource(int columnCount, LListRowSource* source, uint64_t sourceRow);
  // count rows of source, its rows first .. first + count - 1, made in one block of memory that is
  // given back when its last row goes (a list of 50,000 rows takes one allocation, not 50,000).
  static std::vector<LCocoaListViewRowModel*> CreateFromSource(int columnCount, LListRowSource* source,
                                                               uint64_t first, uint64_t count);
  // Makes ready, on any thread, the memory of count rows for the next CreateFromSource of many
  // rows, which takes it when it needs no more and at least half of it, and gives it back
  // otherwise: a caller that knows about how many rows it will hand the list fills the fresh
  // pages beside its other work. The memory of the last rows made together that went serves
  // when it is large enough.
  static void PrepareBlock(uint64_t count);
  // A row goes back to the allocator, or to its block.
  static void operator delete(LCocoaListViewRowModel* row, std::destroying_delete_t);

  const char* GetColumnText(int dataColumn) override;
  // The cell's text without making the row's texts when they are not made yet (scratch may hold
  // it; valid until the row or scratch changes).
  const char* PeekColumnText(int dataColumn, std::string& scratch);
  bool HasTextsToMake() const { return m_source != nullptr; }
  // The cell's sort key as the source worked it out (LListRowSource::CellSortKey), while the row's
  // texts are not made; false otherwise.
  bool SourceSortKey(int dataColumn, const LListViewSorter& sorter, int64_t* key) const {
    return m_source && m_source->CellSortKey(m_sourceRow, dataColumn, sorter, key);
  }
  // Whether the cell of dataColumn was ever stored to.
  bool CellExists(int dataColumn) const;
  void SetText(const char* text, int dataColumn);
  void SetImage(int image, int dataColumn);
  int ImageForColumn(int dataColumn) const;
  void SetData(uint64_t data, int dataColumn);
  uint64_t DataForColumn(int dataColumn) const;
  int ColumnCount() const { return m_columnCount; }

 protected:
  ~LCocoaListViewRowModel() override;

 private:
  static constexpr uint32_t kNoText = UINT32_MAX;
  struct Cell {
    uint64_t data = 0;
    uint32_t text = kNoText;  // offset of the cell's text in the row's texts
    int32_t image = -1;
    bool exists = false;
    bool canShowImage = false;
  };
  explicit LCocoaListViewRowModel(int columnCount) : m_columnCount(columnCount) {}
  // The cells behind the row, or made apart for a row of a source (each existing, with the row's
  // number as its data) the first time they are needed.
  Cell* Cells();
  Cell* CellOf(int dataColumn) { return dataColumn >= 0 && dataColumn < m_columnCount ? &Cells()[dataColumn] : nullptr; }
  // Takes the row's texts from its source, once.
  void MakeTexts();

  struct Block;
  int m_columnCount;
  bool m_cellsApart = false;  // m_cells was made apart from the row (a row of a source)
  Block* m_block = nullptr;   // the block the row was made in, or null
  Cell* m_cells = nullptr;    // null for a row of a source until its cells are needed
  LListRowSource* m_source = nullptr;  // until the texts are made
  uint64_t m_sourceRow = 0;
  const char* m_texts = nullptr;  // behind the cells, or m_ownTexts
  char* m_ownTexts = nullptr;
};

class LCocoaListViewImpl : public LCocoaOutlineViewImpl {
 public:
  LCocoaListViewImpl(const LPointRect& frame, LViewWindow* window)
      : LCocoaOutlineViewImpl(frame, window) {}
  LCocoaListViewManager* ListManager() const;
  void SetDefaultSettingsAndFlags(const LListFlags& flags);
  const std::string& DefaultText() const { return m_defaultText; }
  void SetDefaultText(const char* text);
  // The cell's frame in the list's coordinates (points); zero for a row outside the rows. A
  // pending reload is performed first.
  LRectangle GetCellBounds(int row, int displayColumn);
  // Sets the editable flag of a display column; making a column editable makes the list so.
  void SetColumnEditable(int displayColumn, bool editable);

 private:
  std::string m_defaultText;
};

class LCocoaListViewManager : public LCocoaOutlineViewManager {
 public:
  // Builds the columns from the table; widths come from "ColumnWidth%d" (data column + 1) under
  // settingsName when one is given. The manager becomes the view's manager.
  LCocoaListViewManager(LCocoaListViewImpl* view, const LVColDynamicGlobal* columns,
                        const char* settingsName, LViewWindow* window);
  LCocoaListViewImpl* ListView() const { return static_cast<LCocoaListViewImpl*>(m_view); }
  int DataColumnCount() const { return static_cast<int>(m_columnIds.size()); }
  const std::string& ColumnIdentifier(int dataColumn) const { return m_columnIds[dataColumn]; }

  // ---- Columns (data columns unless said) ----
  void AdjustColumns(const LVColDynamicGlobal* columns);
  // Widths of the data columns that are shown, under "ColumnWidth%d" with the data column + 1,
  // "%.16f" points; loading sets each from its setting (the minimum when absent) and reloads.
  // The widths of the data columns and their order (ColumnOrder: the data columns as shown, by
  // number) under the settings name.
  void SaveColumnWidths(const char* settingsName);
  void LoadColumnWidths(const char* settingsName);
  void ResizeColumns(int count, int stretchDisplayColumn, double minWidthPixels);
  void RearrangeColumns(int count, const int* order);
  // Puts the data columns that the settings' ColumnOrder names first, in its order; the others
  // follow as they were. Nothing without one.
  void RestoreColumnOrder(const char* settingsName);
  int GetColumnWidth(int column);
  void SetColumnWidth(double width, int column);
  void ShowHideColumn(int column, bool hide);
  bool IsColumnHidden(int column);
  void SetColumnHeaderTitle(const char* title, int column);
  void ShowHeader(bool show);
  void SetHasCheckboxColumn(bool has);
  bool HasCheckboxColumn() const { return m_hasCheckboxColumn; }
  void SetCheckboxColumnTitle(const char* title);

  // ---- Rows and cells ----
  // Appends a row with texts in data columns 0, 1, ... (at most the data columns), the data word
  // in each of those cells, and the image on the first data column; queues a reload. Returns the
  // new row number.
  int AddRow(const char* const* texts, int count, int image = -1, uint64_t data = 0, bool withData = false);
  // Appends count rows of source, its rows first .. first + count - 1, whose texts the source
  // makes when they are first read; queues a reload. The list keeps the source while it has rows.
  void AddSourceRows(const std::shared_ptr<LListRowSource>& source, uint64_t first, uint64_t count);
  // Inserts a row at index with text and data in the first data column; past the end appends.
  int InsertRow(const char* text, int index, int image, uint64_t data);
  void SetItemText(const char* text, int row, int column);
  // At most 259 bytes and the terminator into a 260-byte buffer; the live text of a cell being
  // edited. Empty for a row or column out of range.
  char* GetItemText(char* buffer, int row, int column);
  void GetItemLongText(std::string* out, int row, int column);
  // The live editor's text when the cell (display column) is being edited.
  bool GetItemEditString(std::string* out, int row, int displayColumn);
  void SetItemImage(int image, int row, int column);
  int GetItemImage(int row, int column);
  void SetItemData(uint64_t data, int row, int column);
  uint64_t GetItemData(int row, int column);
  // Exact match from start (-1 counts as 0); -1 when none or start below -1.
  int FindRowWithText(const char* text, int column, int startRow);
  // Prefix match; -1 for a negative start.
  int FindRowWithTextPartialMatch(const char* text, int column, int startRow, bool ignoreCase);
  // How FindRowWithTextInColumns compares a cell with the text.
  enum class CellMatch { kWhole, kPrefix, kContains };
  // Any listed column (ended by a negative value) equal or, with kPrefix, beginning with text (with
  // kContains, holding it);
  // letters compared without regard to case when ignoreCase.
  int FindRowWithTextInColumns(const char* text, const int* columns, int startRow, CellMatch match, bool ignoreCase);
  int FindRowWithData(uint64_t data, int column, int startRow);
  // Deletes the row at position of selectedRows (or the top-level row at position without one);
  // the other selected rows stay selected.
  void DeleteRowUsingIterator(int position, LRowArray* selectedRows);
  LCocoaListViewRowModel* RowAtIndex(int row);

  // ---- Selection iteration ----
  // The nodes of the selected rows in row order, retained for the caller; null when none.
  LRowArray* CreateSelectedRowsArray();
  // Gives the array back (releasing it); sends the selection-change command when the selection
  // changed meanwhile.
  void EndSelectedRowsIteration(LRowArray* rows);

  // ---- Sorting ----
  void SetLvSorter(LListViewSorter* sorter);
  LListViewSorter* LvSorter() const { return m_sorter; }
  void SortRowsUsingColumn(int column);
  // Sorts with selection-change commands held back.
  void SortRowsUsingColumn(int column, bool ascending);

  // ---- Check boxes and colours ----
  void ChangeCheckState(int row, bool check);
  bool IsRowChecked(int row);
  void SetBackgroundColor(int row, const LGuiColor& color);
  // The backgrounds of many rows (row, colour) with one reload of the list.
  void SetBackgroundColors(const std::vector<std::pair<int, LGuiColor>>& rows);
  void SetTextColor(int row, const LGuiColor& color);
  void ResetTextColor(int row);
  bool IsTextColorSet(int row);

  // ---- Cell kinds and handlers ----
  void SetExtColumns(const LVExtCol* table);
  void SetDropDownColumns(const LVDropDownCol* table);
  int ColumnKind(int dataColumn);
  LListViewExtColumnHandler* extendedColumnsHandler = nullptr;
  LListViewDropDownHandler* dropDownColumnsHandler = nullptr;
  LListViewLabelEditHandler* editHandler = nullptr;
  LListViewDragHandler* lvDragHandler = nullptr;
  // Starts an edit (kind 3) or a click (kind 4 with click) of a cell by program.
  void ShowExtControlForRow(int row, int column, bool click);
  // The pull-down of a cell whose list is open (the handler adds items to it), or null.
  LCocoaPullDownListImpl* OpenedPDL() const { return m_openedPDL.get(); }
  // The user opens the pull-down of a cell of kind 1: it is emptied, filled by the drop-down
  // handler, and the cell's text selected again. False when the cell shows no pull-down.
  bool OpenPullDownCell(int row, int column);
  // The user chose item index in the open pull-down; it closes.
  void ChoosePullDownItem(int index);
  void ClosePullDownCell();
  // The user clicks a button cell (kind 4).
  void ClickButtonCell(int row, int column);
  // A point of the row area (points from the top left of the first row) in the owning window's
  // view, in points: the header, the scroll position and the frames of the list and the views
  // around it are counted. False (0, 0) when the list is in no window.
  bool ListPointToWindowPoints(double x, double y, double* wx, double* wy);
  // The list a row drag in progress started from (one for the whole program), or null.
  static LCocoaListViewImpl* DraggedView();
  // Forgets the dragged rows and the drag, reporting nothing.
  void ResetDraggingSession();
  // The combo box of a cell of kind 2 whose list is open, or null.
  LCocoaComboBoxImpl* OpenedComboBox() const { return m_openedComboBox.get(); }
  // The user opens the list of a combo-box cell: with an extended-column handler, the list is
  // made empty and the handler fills it. False when the cell shows no combo box.
  bool OpenComboBoxCell(int row, int column);
  void CloseComboBoxCell();

  // ---- LCocoaOutlineViewManager ----
  const char* CellText(int row, int displayColumn) override;
  cairo_surface_t* CellImage(int row, int displayColumn) override;
  int CellListOpened(int row, int displayColumn) override;
  const char* CellListEntry(int index) override;
  int CellListChosenEntry() override;
  void CellListClosed(int index) override;
  void CellTextEntered(int row, int displayColumn, const char* text) override;
  void CellButtonClicked(int row, int displayColumn) override;
  void SortChildren(LRowArray& children) override;
  void HandleBeginEditing(int row, int displayColumn, const char* text) override;
  void HandleEditChanging(int row, int displayColumn, const char* text) override;
  void HandleEndEditing(int row, int displayColumn, const char* text) override;
  void TextFieldReceivedFocus(int row, int displayColumn, const char* text) override;
  void HandleCheckboxClick(int row) override;
  void DragBegan(const int* rows, int count) override;
  void DragMoved(double x, double y) override;
  void DragEnded(double x, double y) override;
  void DetachView() override;

 protected:
  ~LCocoaListViewManager() override;

 private:
  int DataColumnOfDisplay(int displayColumn);
  // A point of the row area (points from the top left of the first row) in the owning window's
  // view, times the backing scale, rounded: the header, the scroll position and the frames of
  // the list and the views around it are counted.
  void ListPointToWindowPixels(double x, double y, int* px, int* py);
  // The dragged rows leave the view through the drag source.
  void BeginRowsDrag();
  int ListId() const { return m_view ? m_view->Tag() : 0; }

  std::vector<std::string> m_columnIds;
  std::vector<bool> m_dateColumns;  // by data column
  LDateForm m_dateForm;             // the regional short date's, as the date fields show it
  double m_dateMinWidth = 0;        // of a date column, in points
  std::string m_shownCell;          // the last date cell handed out
  std::vector<std::shared_ptr<LListRowSource>> m_sources;
  LListViewSorter* m_sorter = nullptr;
  bool m_hasCheckboxColumn = false;
  bool m_dragging = false;
  LRowArray m_draggedNodes;
  LCocoaListViewImpl* m_dragView = nullptr;  // the list the drag started from
  LRef<LCocoaPullDownListImpl> m_openedPDL;
  LRef<LCocoaComboBoxImpl> m_openedComboBox;
  std::string m_entry;  // the cell list's entry handed out last
  int m_openedRow = -1;
  int m_openedColumn = -1;
};
