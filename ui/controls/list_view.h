#pragma once
// List views by (window, control ID): creation, columns from a static column table (with the
// user's widths kept per data column under the list's settings name), rows and cells, selection,
// commands, sorting, check boxes, colours, cell handlers, row drags, and the two row iterators.
// Each function finds the list, checks its class and does nothing (returning the neutral value:
// -1 for rows, 0 for counts, false, an empty text) when there is none.
//
// Rows are numbered from 0 in display order; columns from 0 in column-table order. Rectangles
// and widths given in pixels are points times the window's backing scale.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "graphics/color.h"
#include "platform/views/list_view.h"
#include "ui/controls/controls.h"

class LWindow;
class LCocoaTreeViewImpl;

// The list view of the ID, or null when the control is no list.
LCocoaListViewImpl* LFindListView(LWindow* window, int id);
// The tree view of the ID, or null when the control is no tree.
LCocoaTreeViewImpl* LFindTreeView(LWindow* window, int id);
LCocoaListViewManager* LFindListManager(LWindow* window, int id);

// ---- Creation and columns ----
LCocoaListViewImpl* LCreateLayoutListView(LWindow* window, int id, const LListFlags& flags);
LCocoaListViewImpl* LCreateDefaultListView(LWindow* window, int id);
LCocoaListViewImpl* LCreateListView(LWindow* window, int id, const LListFlags& flags, const LPixelRect& rect);
// Columns from the table (settings name: where the widths are kept; may be null).
void LListViewSetColumns(LWindow* window, int id, const LVColDynamicGlobal* columns, const char* settingsName);
void LInitListViewColumns(LWindow* window, int id, const LVColDynamicGlobal* columns);
// Columns, the handler as extended-column handler with the table, and as drop-down handler for
// the columns of kinds 1 and 2.
void LListViewSetColumnsEx(LWindow* window, int id, const LVColDynamicGlobal* columns, const char* settingsName,
                           LListViewExtColumnHandler* handler, const LVExtCol* table);
void LListViewExtColumnHandlerAttach(LListViewExtColumnHandler* handler, LWindow* window, int id,
                                     const LVExtCol* table);
void LListViewSetDropDownColumns(LListViewExtColumnHandler* handler, LWindow* window, int id, const LVExtCol* table);
// The handler becomes the list's drop-down handler and the table's columns pull-down columns.
void LListViewDropDownHandlerAttach(LListViewDropDownHandler* handler, LWindow* window, int id,
                                    const LVDropDownCol* table);
void LInitListViewExtColumns(LWindow* window, int id, const LVColDynamicGlobal* columns,
                             LListViewExtColumnHandler* handler, const LVExtCol* table);
// The first count display columns other than stretchColumn keep their widths; stretchColumn
// takes the rest of the list's width (at least minWidth pixels).
void LListViewResizeColumns(LWindow* window, int id, int count, int stretchColumn, int minWidth);
void LListViewAdjustColumns(LWindow* window, int id, const LVColDynamicGlobal* columns);
void LListViewShowColumn(LWindow* window, int id, int column, bool show);
bool LListViewIsColumnHidden(LWindow* window, int id, int column);
void LListViewSetColumnTitle(LWindow* window, int id, int column, const char* text);
// Pixels: the width in points times the backing scale, truncated.
int LListViewGetColumnWidth(LWindow* window, int id, int column);
void LListViewSetColumnWidth(LWindow* window, int id, int column, int pixels);
void LListViewRearrangeColumns(LWindow* window, int id, int count, const int* order);
void LListViewShowHeader(LWindow* window, int id, bool show);
void LListViewAddCheckboxColumn(LWindow* window, int id);
void LListViewSetCheckboxColumnTitle(LWindow* window, int id, const char* text);
void LListViewSetColumnEditable(LWindow* window, int id, int column, bool editable);
void LListViewSetEmptyText(LWindow* window, int id, const char* text);
// The row images: the resource images named by the decimal numbers of the zero-ended array (a
// number without an image adds nothing). A row shows image i of them when it was given i.
void LListViewSetImages(LWindow* window, int id, const unsigned* resourceNumbers);
// Does nothing: rows take their images when they are added.
void LListViewSetRowIcon(LWindow* window, int id, int row, int image);
// Moves the list (the column table is not read) and reloads it keeping the selection.
void LListViewSetRect(LWindow* window, int id, const LVColDynamicGlobal* columns, const LPixelRect& rect);
// The same, the column widths saved under the name first and read back after; nothing when the
// rectangle is the list's already. 0 without list.
int LListViewSetRectSaved(LWindow* window, int id, const LVColDynamicGlobal* columns, const LPixelRect& rect,
                          const char* settingsName);
// Saves the widths under the name, destroys the click handler, detaches the drag handler and
// takes the manager from the list; the window's destroy operation calls it.
void LListViewSaveAndDetach(LWindow* window, int id, const char* settingsName);

// ---- Rows and cells ----
// Appends a row with the texts, a null-ended list; -1 without list or first text.
int LListViewAddRow(LWindow* window, int id, const char* first, ...);
// The same from an array of count texts.
int LListViewAddRowTexts(LWindow* window, int id, const char* const* texts, int count);
// Inserts a row at index with the texts in columns 0, 1, ...; its data word is the index.
int LListViewInsertRowTexts(LWindow* window, int id, int index, const char* first, ...);
int LListViewAddRowWithData(LWindow* window, int id, const char* text, int image, uint64_t data);
// Appends a row of count texts (null texts make empty cells) whose every cell carries the data word.
int LListViewAddRowTextsWithData(LWindow* window, int id, const char* const* texts, int count, uint64_t data);
// Appends the rows 0 .. count-1 of source, whose texts it makes when they are first read (each
// cell's data is the row's number in the source): a list of thousands of rows makes the texts of
// those it shows.
void LListViewAddSourceRows(LWindow* window, int id, const std::shared_ptr<LListRowSource>& source, uint64_t count);
void LListViewSetItemText(LWindow* window, int id, int row, int column, const char* text);
// The cell's text; the buffer forms take 260-byte buffers and return them.
[[nodiscard]] std::string LListViewItemText(LWindow* window, int id, int row, int column);
char* LListViewGetItemText(LWindow* window, int id, int row, int column, char* buffer);
void LListViewGetItemLongText(LWindow* window, int id, int row, int column, std::string* text);
[[nodiscard]] std::string LListViewItemLongText(LWindow* window, int id, int row, int column);
// The text of the row's column 0.
[[nodiscard]] std::string LListViewRowText(LWindow* window, int id, int row);
char* LListViewGetRowText(LWindow* window, int id, int row, char* buffer);
uint64_t LListViewGetRowData(LWindow* window, int id, int row);
void LListViewSetRowData(LWindow* window, int id, int row, uint64_t data);
void LListViewDeleteRow(LWindow* window, int id, int row);
void LListViewDeleteAllRows(LWindow* window, int id);
int LListViewGetRowCount(LWindow* window, int id);
void LListViewSetRowTextColor(LWindow* window, int id, int row, const LRGBColor& color);
void LListViewResetRowTextColor(LWindow* window, int id, int row);
void LListViewSetRowBackground(LWindow* window, int id, int row, const LRGBColor& color);
// The backgrounds of many rows (row, colour), the list reloaded once.
void LListViewSetRowBackgrounds(LWindow* window, int id, const std::vector<std::pair<int, LRGBColor>>& rows);
// The background of the whole list (the first argument is not read), and alternating row
// backgrounds.
void LListViewSetBackgroundColor(void* unused, LWindow* window, int id, const LRGBColor& color);
void LListViewSetAlternatingRows(LWindow* window, int id);
// The standard background of list windows: grey 236 of 255.
LRGBColor GetListBackgroundColor();
void LListViewSetRowChecked(LWindow* window, int id, int row, bool checked);
bool LListViewIsRowChecked(LWindow* window, int id, int row);
void LListViewScrollToRow(LWindow* window, int id, int row);
// The scroll position of the rows: points from the top of the first row to the top of the shown
// part (0 without list); and the rows scrolled there (kept within the rows), a pending reload
// performed first.
double LListViewScrollTop(LWindow* window, int id);
void LListViewScrollTopTo(LWindow* window, int id, double y);
void LListViewBeginUpdates(LWindow* window, int id);
void LListViewEndUpdates(LWindow* window, int id);
// The cell's rectangle in pixels; all 0 without list or cell.
void LListViewGetCellRect(LWindow* window, int id, int row, int column, LRectangle* rect);
// The window's bubble tip with the text at the centre of the cell, when that is among the shown
// rows; nothing otherwise.
void LListViewShowCellTip(LWindow* window, int id, int row, int column, const char* text);

// ---- Selection ----
int LListViewGetSelectedRow(LWindow* window, int id);
int LListViewGetSelectedRowFwd(LWindow* window, int id);
int LListViewGetSelectedCount(LWindow* window, int id);
// Column 0 of the first selected row; empty without a selection. The buffer form gives null
// without list.
[[nodiscard]] std::string LListViewSelectedText(LWindow* window, int id);
char* LListViewGetSelectedText(LWindow* window, int id, char* buffer);
bool LListViewIsRowSelected(LWindow* window, int id, int row);
// The texts of column in the selected rows, top to bottom; a row whose cell is empty is left out.
// The selected rows in row order (the whole list is not walked).
std::vector<int> LListViewSelectedRows(LWindow* window, int id);
std::vector<std::string> LListViewSelectedColumnTexts(LWindow* window, int id, int column);
// The selected rows in row order, for a grid's Delete; with ask, none unless the user confirms
// "Are you sure you want to delete selected items?".
std::vector<int> LListViewRowsToDelete(LWindow* window, int id, bool ask);
// -1 clears the selection.
void LListViewSelectRow(LWindow* window, int id, int row);
void LListViewSelectRowWithText(LWindow* window, int id, const char* text);
void LListViewSetRowSelected(LWindow* window, int id, int row, bool selected);
int LListViewFindRow(LWindow* window, int id, int column, const char* text, int startRow);
int LListViewFindRowPartial(LWindow* window, int id, int column, const char* text, int startRow);
int LListViewFindRowInColumns(LWindow* window, int id, const int* columns, const char* text, int startRow,
                              bool partial);
// The find command of list windows: the first row from startRow whose text in one of the
// columns (ended by -1) holds text, letters compared without regard to case; selects it alone, scrolls to it and sets *nextStart to
// the row after it. Without a hit (or for an empty text) the selection is cleared, *nextStart 0.
bool FindListRowByText(LWindow* window, int id, const int* columns, const char* text, int startRow, int* nextStart);

// ---- Commands ----
void LListViewSetSelectionCommand(LWindow* window, int id, int command);
void LListViewSetClickCommand(LWindow* window, int id, int command);
void LListViewSetDoubleClickCommand(LWindow* window, int id, int command);
void LListViewSetCheckChangeCommand(LWindow* window, int id, int command);
void LListViewSetFocusCommand(LWindow* window, int id, int command);

// ---- Sorting ----
// The sorter becomes the list's; unless its initial column is -1 the rows are sorted by it.
void LListViewSorterAttach(LListViewSorter* sorter, LWindow* window, int id);
void LListViewSorterSetList(LListViewSorter* sorter, LWindow* window, int id);
void LListViewSorterResort(LWindow* window, int id);
void LListViewSortByColumn(LWindow* window, int id, int column, bool ascending);
void LListViewClearSorter(LWindow* window, int id);
// The list's sort (its column and direction) kept per user under the settings name, and the list
// sorted again as it was kept; nothing is restored when nothing was kept.
void LListViewSaveSort(LWindow* window, int id, const LListViewSorter& sorter, const char* settingsName);
void LListViewRestoreSort(LWindow* window, int id, const char* settingsName);

// ---- Cell handlers and drags ----
// Items for the cell pull-down being filled (nothing when none is open); empty texts are skipped.
void LListViewDropDownAddItem(LListViewDropDownHandler* handler, const char* text);
void LListViewDropDownClear(LListViewDropDownHandler* handler);
void LListViewShowExtControl(LWindow* window, int id, int row, int column, bool click);
void LListViewDragHandlerAttach(LListViewDragHandler* handler, LWindow* window, int id);

// ---- Iterators ----
class LVIterator {
 public:
  LVIterator(LWindow* window, int id);
  bool IsValid() const;
  void Next();
  int GetRow() const;

 protected:
  LCocoaListViewImpl* m_list;
  int m_row = 0;
};

// Walks the selected rows as they were when it was made; the list may change meanwhile (rows
// are found again by identity). The destructor hands the rows back to the list.
class LVSelectionIterator {
 public:
  LVSelectionIterator(LWindow* window, int id);
  ~LVSelectionIterator();
  LVSelectionIterator(const LVSelectionIterator&) = delete;
  LVSelectionIterator& operator=(const LVSelectionIterator&) = delete;
  bool IsValid() const;
  void Next();
  int GetRow() const;
  // Deletes the current row; the other selected rows stay selected.
  void DeleteCurrentRow();

 private:
  LCocoaListViewImpl* m_list;
  LRef<LCocoaListViewManager> m_manager;
  int m_position = 0;
  LRowArray* m_rows = nullptr;
};
