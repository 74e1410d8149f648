// List views by window and ID: lookup and creation, columns, rows and cells, selection, commands,
// sorting, cell handlers and drags, then the iterators.
#include "ui/controls/list_view.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "foundation/text/unicode.h"
#include "platform/views/balloon_tip.h"
#include "platform/views/combo_box.h"
#include "platform/views/controls.h"
#include "platform/views/popup_button.h"
#include "platform/views/tree_view.h"
#include "platform/views/window.h"
#include "ui/controls/history.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

// Device pixels per point. Callers divide by the result, so a missing window, or a scale below 1,
// counts as 1; this also rules out a division by zero.
double ScaleOf(LWindow* window) {
  double s = window ? window->GetBackingScaleFactor() : 1.0;
  return s < 1.0 ? 1.0 : s;
}

// A pixel rectangle in the window's points, as the list's frame keeps it.
LPointRect PointsOfPixels(LWindow* window, const LPixelRect& rect) {
  // Each field is rounded by itself to a whole point, halves away from zero: at scale 2, a width
  // of 101 pixels is 50.5 points and becomes 51. LListViewSetRectSaved relies on these whole
  // values when it compares two frames.
  double s = ScaleOf(window);
  return {std::round(rect.x / s), std::round(rect.y / s), std::round(rect.width / s), std::round(rect.height / s)};
}

// The frame is in points here; callers that hold pixels convert first. The ID and flags are set
// before the list joins the window's content view. Columns are not made here: LListViewSetColumns
// has to follow. Null comes back when the window has no view yet.
LCocoaListViewImpl* CreateList(LWindow* window, int id, const LListFlags& flags, const LPointRect& frame) {
  if (!window || !window->m_view) return nullptr;
  auto* list = new LCocoaListViewImpl(frame, window);
  list->SetID(id);
  list->SetDefaultSettingsAndFlags(flags);
  LAddToContentView(window, list);
  return list;
}

// Reads variadic cell texts up to the first null pointer, so callers must end the list with a null
// of pointer type; a null in the middle cuts the row short there. Only the pointers are collected,
// not the characters. The caller still owns args and calls va_end, and must not read on from args
// after this.
std::vector<const char*> CollectTexts(const char* first, va_list args) {
  std::vector<const char*> texts;
  for (const char* t = first; t; t = va_arg(args, const char*)) texts.push_back(t);
  return texts;
}

}  // namespace

// Null also when the control with this ID is of another kind, because of the dynamic_cast. That
// makes it usable as a test as well as a lookup.
LCocoaListViewImpl* LFindListView(LWindow* window, int id) {
  if (!window) return nullptr;
  return dynamic_cast<LCocoaListViewImpl*>(LFindControl(window->m_view, id));
}

LCocoaTreeViewImpl* LFindTreeView(LWindow* window, int id) {
  if (!window) return nullptr;
  return dynamic_cast<LCocoaTreeViewImpl*>(LFindControl(window->m_view, id));
}

// Nearly every function below goes through this lookup. Null means no such list or a list without
// a manager, as after LListViewSaveAndDetach; the callers then do nothing or return a neutral
// value (0, -1, false or empty) and report no error.
LCocoaListViewManager* LFindListManager(LWindow* window, int id) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  return list ? list->ListManager() : nullptr;
}

// ---- Creation and columns ----

LCocoaListViewImpl* LCreateLayoutListView(LWindow* window, int id, const LListFlags& flags) {
  return CreateList(window, id, flags, {0, 0, 500, 30});
}

LCocoaListViewImpl* LCreateDefaultListView(LWindow* window, int id) {
  LListFlags flags;
  flags.flags[1] = true;
  return LCreateLayoutListView(window, id, flags);
}

LCocoaListViewImpl* LCreateListView(LWindow* window, int id, const LListFlags& flags, const LPixelRect& rect) {
  return CreateList(window, id, flags, PointsOfPixels(window, rect));
}

// Makes a new manager on every call. Whatever is stored in a manager (handlers, sorter, most
// commands) is not carried over by this code, so set the columns first and attach the rest
// afterwards.
void LListViewSetColumns(LWindow* window, int id, const LVColDynamicGlobal* columns, const char* settingsName) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list) return;
  auto* manager = new LCocoaListViewManager(list, columns, settingsName, window);
  manager->AdjustColumns(columns);
  manager->Release();  // the list holds it
}

void LInitListViewColumns(LWindow* window, int id, const LVColDynamicGlobal* columns) {
  LListViewSetColumns(window, id, columns, nullptr);
}

// Links both ways: the handler learns its manager and the manager its handler. The handler is kept
// as a plain pointer, so it has to outlive its use by the manager. The links are made before the
// table is handed over.
void LListViewExtColumnHandlerAttach(LListViewExtColumnHandler* handler, LWindow* window, int id,
                                     const LVExtCol* table) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m || !handler) return;
  handler->m_manager = m;
  m->extendedColumnsHandler = handler;
  m->SetExtColumns(table);
}

void LListViewDropDownHandlerAttach(LListViewDropDownHandler* handler, LWindow* window, int id,
                                    const LVDropDownCol* table) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m || !handler) return;
  handler->m_manager = m;
  m->dropDownColumnsHandler = handler;
  m->SetDropDownColumns(table);
}

// Derives the drop-down table from the extended one: only pull-down and combo box columns go into
// it. When there is none, it returns before attaching, and a drop-down handler set earlier stays
// as it is.
void LListViewSetDropDownColumns(LListViewExtColumnHandler* handler, LWindow* window, int id, const LVExtCol* table) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m || !handler || !table) return;
  std::vector<LVDropDownCol> dropDowns;
  int count = static_cast<int>(m->OutlineView()->Columns().size());
  // The scan ends at a negative column, the table's end mark, and equally at the first column the
  // list does not have. With 4 columns and entries for 1, 3, -1, it looks at 1 and 3.
  for (const LVExtCol* e = table; e->column >= 0 && e->column < count; ++e)
    if (e->type == kLCellPullDown || e->type == kLCellComboBox) dropDowns.push_back({e->column, false});
  if (dropDowns.empty()) return;
  // The table is passed on as a bare pointer without a count, so it needs its own end mark, a
  // negative column as in the extended table.
  dropDowns.push_back({-1, false});
  LListViewDropDownHandlerAttach(handler, window, id, dropDowns.data());
}

// The order matters: LListViewSetColumns replaces the manager, and both later calls look the
// manager up again to store the handler in it. Attached before the columns, the handler would sit
// in the manager that was replaced.
void LListViewSetColumnsEx(LWindow* window, int id, const LVColDynamicGlobal* columns, const char* settingsName,
                           LListViewExtColumnHandler* handler, const LVExtCol* table) {
  LListViewSetColumns(window, id, columns, settingsName);
  LListViewExtColumnHandlerAttach(handler, window, id, table);
  LListViewSetDropDownColumns(handler, window, id, table);
}

void LInitListViewExtColumns(LWindow* window, int id, const LVColDynamicGlobal* columns,
                             LListViewExtColumnHandler* handler, const LVExtCol* table) {
  LListViewSetColumnsEx(window, id, columns, nullptr, handler, table);
}

void LListViewResizeColumns(LWindow* window, int id, int count, int stretchColumn, int minWidth) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->ResizeColumns(count, stretchColumn, minWidth);
}

void LListViewAdjustColumns(LWindow* window, int id, const LVColDynamicGlobal* columns) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->AdjustColumns(columns);
}

void LListViewShowColumn(LWindow* window, int id, int column, bool show) {
  // The manager's flag says hide where this function's says show, hence the negation.
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->ShowHideColumn(column, !show);
}

bool LListViewIsColumnHidden(LWindow* window, int id, int column) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  return m && m->IsColumnHidden(column);
}

void LListViewSetColumnTitle(LWindow* window, int id, int column, const char* text) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetColumnHeaderTitle(text, column);
}

// In pixels, while the manager counts in points. The cast drops the fraction: 33 points at scale
// 1.5 are 49.5 and give 49. A missing list gives 0.
int LListViewGetColumnWidth(LWindow* window, int id, int column) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  return m ? static_cast<int>(m->GetColumnWidth(column) * ScaleOf(window)) : 0;
}

void LListViewSetColumnWidth(LWindow* window, int id, int column, int pixels) {
  if (LCocoaListViewManager* m = LFindListManager(window, id))
    m->SetColumnWidth(static_cast<int>(pixels / ScaleOf(window)), column);
}

void LListViewRearrangeColumns(LWindow* window, int id, int count, const int* order) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->RearrangeColumns(count, order);
}

void LListViewShowHeader(LWindow* window, int id, bool show) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->ShowHeader(show);
}

void LListViewAddCheckboxColumn(LWindow* window, int id) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetHasCheckboxColumn(true);
}

void LListViewSetCheckboxColumnTitle(LWindow* window, int id, const char* text) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetCheckboxColumnTitle(text);
}

void LListViewSetColumnEditable(LWindow* window, int id, int column, bool editable) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  // Callers name a column by its place in the column table, while the list works by the place on
  // screen. The two differ once columns are rearranged, so the number is translated first.
  if (list) list->SetColumnEditable(list->DisplayColumnOfData(column), editable);
}

void LListViewSetEmptyText(LWindow* window, int id, const char* text) {
  if (LCocoaListViewImpl* list = LFindListView(window, id)) list->SetDefaultText(text);
}

void LListViewSetImages(LWindow* window, int id, const unsigned* resourceNumbers) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetImages(resourceNumbers);
}

void LListViewSetRowIcon(LWindow*, int, int, int) {}

// The rectangle is in pixels. The column table is not used: the columns keep their widths as far
// as this function is concerned, and only a reload follows the new frame. LListViewSetRectSaved is
// the variant that carries the widths over.
void LListViewSetRect(LWindow* window, int id, const LVColDynamicGlobal*, const LPixelRect& rect) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list) return;
  list->SetFrame(PointsOfPixels(window, rect));
  if (list->Manager()) list->Manager()->ReloadAndRestoreSelections();
}

// Returns 0 only when the list or its manager is missing; an unchanged frame counts as success and
// gives 1.
int LListViewSetRectSaved(LWindow* window, int id, const LVColDynamicGlobal*, const LPixelRect& rect,
                          const char* settingsName) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  LCocoaListViewManager* m = list ? list->ListManager() : nullptr;
  if (!m) return 0;
  LPointRect frame = PointsOfPixels(window, rect), now = list->Frame();
  // Skips saving, loading and reloading when nothing moves. The new frame is already rounded to
  // points, so small pixel changes can end here too: at scale 2, widths of 801 and 802 pixels are
  // both 401 points.
  if (frame.x == now.x && frame.y == now.y && frame.width == now.width && frame.height == now.height) return 1;
  // The widths are saved before the frame changes and loaded after it, so that what the resize
  // does to the columns is replaced by the widths from before.
  m->SaveColumnWidths(settingsName);
  list->SetFrame(frame);
  m->LoadColumnWidths(settingsName);
  m->ReloadAndRestoreSelections();
  return 1;
}

// Meant for the end of a list's use: once the manager is taken off, the functions here that need
// one do nothing for this list. The widths are saved while the manager is still at hand.
void LListViewSaveAndDetach(LWindow* window, int id, const char* settingsName) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  LCocoaListViewManager* m = list ? list->ListManager() : nullptr;
  if (!m) return;
  m->DestroyClickHandler();
  m->SaveColumnWidths(settingsName);
  // The drag handler may live longer than the manager, so the links are cut on both sides. A list
  // ID of -1 marks the handler as attached to no list, as in LListViewDragHandlerAttach.
  if (LListViewDragHandler* drag = m->lvDragHandler) {
    drag->m_listId = -1;
    drag->m_manager = nullptr;
    m->lvDragHandler = nullptr;
  }
  // Cleared before the list lets go of its manager, which may be the last reference to it; m must
  // not be used after the next line.
  m->asyncValid = false;
  list->SetManager(nullptr);
}

// ---- Rows and cells ----

int LListViewAddRowTexts(LWindow* window, int id, const char* const* texts, int count) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  // The count is tested before texts[0] is read: LListViewAddRow passes the data of an empty
  // vector when its first text is null. Such a row is refused with -1.
  if (!m || count < 1 || !texts[0]) return -1;
  return m->AddRow(texts, count);
}

// The texts fill the columns from 0 on and end with a null pointer, as CollectTexts needs it.
int LListViewAddRow(LWindow* window, int id, const char* first, ...) {
  va_list args;
  va_start(args, first);
  std::vector<const char*> texts = CollectTexts(first, args);
  va_end(args);
  return LListViewAddRowTexts(window, id, texts.data(), static_cast<int>(texts.size()));
}

void LListViewAddSourceRows(LWindow* window, int id, const std::shared_ptr<LListRowSource>& source, uint64_t count) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->AddSourceRows(source, 0, count);
}

int LListViewInsertRowTexts(LWindow* window, int id, int index, const char* first, ...) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  // Tested before va_start, and it guarantees that texts holds at least one entry, so texts[0]
  // below can be read without another test.
  if (!m || !first) return -1;
  va_list args;
  va_start(args, first);
  std::vector<const char*> texts = CollectTexts(first, args);
  va_end(args);
  // Only the text of column 0 goes in with the new row; the others are set one by one. For "a",
  // "b", "c", the loop writes "b" to column 1 and "c" to column 2. It uses the row that InsertRow
  // returned and not index.
  int row = m->InsertRow(texts[0], index, -1, static_cast<uint64_t>(index));
  for (size_t i = 1; i < texts.size(); ++i) m->SetItemText(texts[i], row, static_cast<int>(i));
  return row;
}

int LListViewAddRowWithData(LWindow* window, int id, const char* text, int image, uint64_t data) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m || !text) return -1;
  // A single text is passed as an array of one, so only column 0 gets a text here.
  return m->AddRow(&text, 1, image, data, true);
}

int LListViewAddRowTextsWithData(LWindow* window, int id, const char* const* texts, int count, uint64_t data) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m || count < 1) return -1;
  return m->AddRow(texts, count, -1, data, true);
}

void LListViewSetItemText(LWindow* window, int id, int row, int column, const char* text) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetItemText(text, row, column);
}

// The short form, cut to kLControlTextSize. Use LListViewItemLongText where the whole text counts,
// for instance when it serves as a key: two long texts can be equal once cut.
std::string LListViewItemText(LWindow* window, int id, int row, int column) {
  return LUtf8Truncated(LListViewItemLongText(window, id, row, column), kLControlTextSize);
}

// The buffer must have room for kLControlTextSize bytes, the limit handed to the copy; the
// function cannot check its size. The same holds for LListViewGetRowText and
// LListViewGetSelectedText.
char* LListViewGetItemText(LWindow* window, int id, int row, int column, char* buffer) {
  LCopyUtf8Truncated(buffer, LListViewItemText(window, id, row, column).c_str(), kLControlTextSize);
  return buffer;
}

void LListViewGetItemLongText(LWindow* window, int id, int row, int column, std::string* text) {
  *text = LListViewItemLongText(window, id, row, column);
}

// A missing list gives an empty text, which a caller cannot tell from an empty cell.
std::string LListViewItemLongText(LWindow* window, int id, int row, int column) {
  std::string text;
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->GetItemLongText(&text, row, column);
  return text;
}

std::string LListViewRowText(LWindow* window, int id, int row) { return LListViewItemText(window, id, row, 0); }

char* LListViewGetRowText(LWindow* window, int id, int row, char* buffer) {
  return LListViewGetItemText(window, id, row, 0, buffer);
}

// The number belongs to the row as a whole and is kept under column 0, where LListViewSetRowData
// writes it. A result of 0 can mean a missing list as well as a stored 0.
uint64_t LListViewGetRowData(LWindow* window, int id, int row) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  return m ? m->GetItemData(row, 0) : 0;
}

void LListViewSetRowData(LWindow* window, int id, int row, uint64_t data) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetItemData(data, row, 0);
}

void LListViewDeleteRow(LWindow* window, int id, int row) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->DeleteRow(row);
}

void LListViewDeleteAllRows(LWindow* window, int id) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->DeleteAllRows();
}

int LListViewGetRowCount(LWindow* window, int id) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  return m ? static_cast<int>(m->RowCount()) : 0;
}

void LListViewSetRowTextColor(LWindow* window, int id, int row, const LRGBColor& color) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetTextColor(row, LGuiColor{color});
}

void LListViewResetRowTextColor(LWindow* window, int id, int row) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->ResetTextColor(row);
}

void LListViewSetRowBackground(LWindow* window, int id, int row, const LRGBColor& color) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetBackgroundColor(row, LGuiColor{color});
}

// Hands all the pairs to the manager in one call instead of one call per row, as repeated use of
// LListViewSetRowBackground would make.
void LListViewSetRowBackgrounds(LWindow* window, int id, const std::vector<std::pair<int, LRGBColor>>& rows) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m) return;
  std::vector<std::pair<int, LGuiColor>> colours;
  colours.reserve(rows.size());
  for (const auto& [row, color] : rows) colours.emplace_back(row, LGuiColor{color});
  m->SetBackgroundColors(colours);
}

void LListViewSetBackgroundColor(void*, LWindow* window, int id, const LRGBColor& color) {
  if (LCocoaListViewImpl* list = LFindListView(window, id)) list->SetBackgroundColor(LRowColorOf(color));
}

void LListViewSetAlternatingRows(LWindow* window, int id) {
  if (LCocoaListViewImpl* list = LFindListView(window, id)) list->SetUsesAlternatingRowBackgroundColors(true);
}

LRGBColor GetListBackgroundColor() { return LRGBColor{60416, 60416, 60416}; }

void LListViewSetRowChecked(LWindow* window, int id, int row, bool checked) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m) return;
  // The reload comes before the node is looked up, so that the row number is resolved against the
  // rows as they stand after it. A row without a node is left alone.
  m->ReloadAndRestoreSelectionsNow(true);
  if (!m->TreeNodeOfRow(row)) return;
  // The node's state is stored first, then the manager is told of the change for the row.
  m->TreeNodeOfRow(row)->checkboxState = checked;
  m->ChangeCheckState(row, checked);
}

bool LListViewIsRowChecked(LWindow* window, int id, int row) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  return m && m->RowCount() > 0 && m->IsRowChecked(row);
}

// Reloads before scrolling, so that a row added just before can be reached.
void LListViewScrollToRow(LWindow* window, int id, int row) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list) return;
  if (list->Manager()) list->Manager()->ReloadAndRestoreSelectionsNow(true);
  list->ScrollRowToVisible(row);
}

void LListViewBeginUpdates(LWindow* window, int id) {
  if (LCocoaListViewImpl* list = LFindListView(window, id)) list->BeginUpdates();
}

// Counterpart of LListViewBeginUpdates; each begin needs its end. After it, both the list and the
// window's whole view are marked for redrawing.
void LListViewEndUpdates(LWindow* window, int id) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list) return;
  list->EndUpdates();
  list->SetNeedsDisplay();
  if (window->m_view) window->m_view->SetNeedsDisplay();
}

// The result is in pixels, and all zero when the list is missing. LListViewShowCellTip depends on
// that empty rectangle to give up.
void LListViewGetCellRect(LWindow* window, int id, int row, int column, LRectangle* rect) {
  *rect = LRectangle();
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list) return;
  LRectangle r = list->GetCellBounds(row, list->DisplayColumnOfData(column));
  double s = ScaleOf(window);
  rect->left = static_cast<int32_t>(std::lround(r.left * s));
  rect->top = static_cast<int32_t>(std::lround(r.top * s));
  // The width is rounded by itself and added to the rounded left edge, so that equal cells get
  // equal widths wherever they stand. At scale 1.5, a cell from 3 to 6 has its left edge at 5 (4.5
  // rounded) and a width of 5, so right is 10; rounding the right edge directly would give 9. The
  // height is treated alike.
  rect->right = rect->left + static_cast<int32_t>(std::lround((r.right - r.left) * s));
  rect->bottom = rect->top + static_cast<int32_t>(std::lround((r.bottom - r.top) * s));
}

void LListViewShowCellTip(LWindow* window, int id, int row, int column, const char* text) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  LCocoaListViewManager* m = list ? list->ListManager() : nullptr;
  if (!m || !list->ListPeer() || !window->m_platformWindow) return;
  LRectangle r;
  LListViewGetCellRect(window, id, row, column, &r);
  double s = ScaleOf(window);
  // Middle of the cell, brought back from pixels to points because the visible area below is in
  // points. At scale 2, edges at 20 and 120 pixels give x = 140 / 2 / 2 = 35.
  double x = (r.left + r.right) / 2.0 / s, y = (r.top + r.bottom) / 2.0 / s;
  LPointRect shown = list->ListPeer()->VisibleRowArea();
  // No tip for a cell without width or one whose middle is scrolled out of view: the tip would
  // point at something else. The right and bottom limits are exclusive.
  if (r.right <= r.left || x < shown.x || x >= shown.x + shown.width || y < shown.y || y >= shown.y + shown.height)
    return;
  double wx, wy;
  if (!m->ListPointToWindowPoints(x, y, &wx, &wy)) return;
  // Shown first and moved afterwards, since the panel is asked for only once the tip is up.
  // Without a panel the tip stays where ShowBubbleTip put it.
  window->ShowBubbleTip(id, text);
  if (LCocoaTooltipImpl* tip = window->BubbleTipPanel()) {
    const LPointRect& frame = window->m_platformWindow->Frame();
    tip->MoveToScreenPoint(frame.x + wx, frame.y + wy);
  }
}

// ---- Selection ----

int LListViewGetSelectedRow(LWindow* window, int id) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list || !list->Manager() || list->Manager()->RowCount() == 0) return -1;
  list->Manager()->ReloadAndRestoreSelectionsNow(true);
  return list->FirstSelectedRow();
}

int LListViewGetSelectedRowFwd(LWindow* window, int id) { return LListViewGetSelectedRow(window, id); }

int LListViewGetSelectedCount(LWindow* window, int id) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list || !list->Manager() || list->Manager()->RowCount() == 0) return 0;
  list->Manager()->ReloadAndRestoreSelectionsNow(true);
  return list->NumberOfSelectedRows();
}

std::string LListViewSelectedText(LWindow* window, int id) {
  int row = LFindListView(window, id) ? LListViewGetSelectedRow(window, id) : -1;
  return row >= 0 ? LListViewRowText(window, id, row) : std::string();
}

// Null, with the buffer untouched, when there is no list; with a list but no selected row, the
// text is empty. Callers that must tell the two apart test the pointer.
char* LListViewGetSelectedText(LWindow* window, int id, char* buffer) {
  if (!LFindListView(window, id)) return nullptr;
  LCopyUtf8Truncated(buffer, LListViewSelectedText(window, id).c_str(), kLControlTextSize);
  return buffer;
}

// Unlike the other selection queries, this one does not reload the list first.
bool LListViewIsRowSelected(LWindow* window, int id, int row) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  return list && list->IsRowSelected(row);
}

std::vector<int> LListViewSelectedRows(LWindow* window, int id) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list || !list->Manager() || list->Manager()->RowCount() == 0) return {};
  list->Manager()->ReloadAndRestoreSelectionsNow(true);
  return list->SelectedRows();
}

std::vector<std::string> LListViewSelectedColumnTexts(LWindow* window, int id, int column) {
  std::vector<std::string> texts;
  char text[260];
  for (int row : LListViewSelectedRows(window, id)) {
    const char* cell = LListViewGetItemText(window, id, row, column, text);
    // Empty cells are left out, so the result can be shorter than the selection and its positions
    // do not match those of LListViewSelectedRows.
    if (cell && cell[0]) texts.emplace_back(cell);
  }
  return texts;
}

// Deletes nothing itself: it returns the rows that the caller is to delete. The question appears
// only when ask is set and something is selected. A refusal gives an empty result, the same as no
// selection.
std::vector<int> LListViewRowsToDelete(LWindow* window, int id, bool ask) {
  std::vector<int> rows = LListViewSelectedRows(window, id);
  if (!rows.empty() && ask &&
      !ConfirmWithTwoButtons(window ? window->m_view : nullptr, "Are you sure you want to delete selected items?",
                             "Confirm delete", "Delete", "Cancel"))
    rows.clear();
  return rows;
}

// Replaces the selection by one row; a row of -1 clears it. LListViewSetRowSelected is the one
// that adds to or takes from what is selected.
void LListViewSelectRow(LWindow* window, int id, int row) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list || !list->Manager()) return;
  // The block runs even while the list is suspended, so the selection takes effect at once. The
  // reload inside comes first, because a reload after the selection could work on older rows.
  list->RunBlockEvenIfSuspended([&] {
    list->Manager()->ReloadAndRestoreSelectionsNow(false);
    if (row == -1)
      list->DeselectAll();
    else
      list->SelectRowIndexes({row}, false);
  });
  // Tested after the reload; -1 and rows past the end are not scrolled to.
  if (row >= 0 && row < static_cast<int>(list->Manager()->RowCount())) list->ScrollRowToVisible(row);
}

void LListViewSelectRowWithText(LWindow* window, int id, const char* text) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  LCocoaListViewManager* m = list ? list->ListManager() : nullptr;
  if (!m) return;
  list->RunBlockEvenIfSuspended([&] {
    int row = m->FindRowWithText(text, 0, 0);
    // Without a match, the selection stays as it was. With one, the row is selected but not
    // scrolled into view, unlike LListViewSelectRow.
    if (row < 0) return;
    m->ReloadAndRestoreSelectionsNow(false);
    list->SelectRowIndexes({row}, false);
  });
}

double LListViewScrollTop(LWindow* window, int id) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  return list && list->ListPeer() ? list->ListPeer()->VisibleRowArea().y : 0;
}

void LListViewScrollTopTo(LWindow* window, int id, double y) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list || !list->Manager() || !list->ListPeer()) return;
  // Reloads first so that the rows which make up the scrollable height are there; otherwise a
  // position further down might not exist yet. The value that LListViewScrollTop returned can be
  // passed as y.
  list->RunBlockEvenIfSuspended([&] { list->Manager()->ReloadAndRestoreSelectionsNow(true); });
  list->ListPeer()->ScrollRowAreaTo(y);
}

void LListViewSetRowSelected(LWindow* window, int id, int row, bool selected) {
  LCocoaListViewImpl* list = LFindListView(window, id);
  if (!list || !list->Manager()) return;
  list->RunBlockEvenIfSuspended([&] {
    list->Manager()->ReloadAndRestoreSelectionsNow(false);
    if (selected)
      list->SelectRowIndexes({row}, true);
    else
      list->DeselectRow(row);
  });
}

int LListViewFindRow(LWindow* window, int id, int column, const char* text, int startRow) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  return m ? m->FindRowWithText(text, column, startRow) : -1;
}

int LListViewFindRowPartial(LWindow* window, int id, int column, const char* text, int startRow) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  return m ? m->FindRowWithTextPartialMatch(text, column, startRow, true) : -1;
}

// A partial match here means that the cell starts with the text: "Inv" finds "Invoice", "voice"
// does not. FindListRowByText looks for the text anywhere in the cell.
int LListViewFindRowInColumns(LWindow* window, int id, const int* columns, const char* text, int startRow,
                              bool partial) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  return m ? m->FindRowWithTextInColumns(text, columns, startRow,
                                         partial ? LCocoaListViewManager::CellMatch::kPrefix
                                                 : LCocoaListViewManager::CellMatch::kWhole,
                                         true)
           : -1;
}

// One step of a find-next search. The caller keeps nextStart and passes it as the next startRow: a
// hit in row 4 sets 5, so the search goes on below it. A miss sets 0 and clears the selection, so
// the following call starts again from the top. Empty text counts as a miss.
bool FindListRowByText(LWindow* window, int id, const int* columns, const char* text, int startRow,
                       int* nextStart) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  const int hit = m && text && *text && columns
                      ? m->FindRowWithTextInColumns(text, columns, startRow, LCocoaListViewManager::CellMatch::kContains,
                                                    true)
                      : -1;
  if (hit >= 0) {
    *nextStart = hit + 1;
    LListViewScrollToRow(window, id, hit);
    LListViewSelectRow(window, id, hit);
    return true;
  }
  *nextStart = 0;
  LListViewSelectRow(window, id, -1);
  return false;
}

// ---- Commands ----

void LListViewSetSelectionCommand(LWindow* window, int id, int command) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->selectionChangeCommand = command;
}

void LListViewSetClickCommand(LWindow* window, int id, int command) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetClickCommand(command);
}

void LListViewSetDoubleClickCommand(LWindow* window, int id, int command) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetDoubleClickCommand(command);
}

void LListViewSetCheckChangeCommand(LWindow* window, int id, int command) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->checkStateChangeCommand = command;
}

// Kept in the list itself and not in its manager, so it can be set before the columns and is not
// lost when LListViewSetColumns makes a new manager. The four commands above need the manager to
// exist.
void LListViewSetFocusCommand(LWindow* window, int id, int command) {
  if (LCocoaListViewImpl* list = LFindListView(window, id)) list->SetCommandIdForKey(command, &kLFocusKey);
}

// ---- Sorting ----

void LListViewSorterAttach(LListViewSorter* sorter, LWindow* window, int id) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m || !sorter) return;
  m->SetLvSorter(sorter);
  // The sorter is told its starting column even when that is -1, which stands for no sorting; only
  // the sort itself is then left out. LListViewSorterSetList sets the sorter without either step.
  sorter->BeforeSort(sorter->InitialSortColumn(), true);
  if (sorter->InitialSortColumn() != -1) m->SortRowsUsingColumn(sorter->InitialSortColumn());
}

void LListViewSorterSetList(LListViewSorter* sorter, LWindow* window, int id) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetLvSorter(sorter);
}

void LListViewSorterResort(LWindow* window, int id) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SortRows();
}

void LListViewSortByColumn(LWindow* window, int id, int column, bool ascending) {
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m || column == -1) return;
  m->SortRowsUsingColumn(column, ascending);
}

void LListViewClearSorter(LWindow* window, int id) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->SetLvSorter(nullptr);
}

// Writes the column and direction that LListViewRestoreSort reads. The sorter is given by the
// caller; the list is looked up only to make sure that it exists with a manager.
void LListViewSaveSort(LWindow* window, int id, const LListViewSorter& sorter, const char* settingsName) {
  if (!LFindListManager(window, id) || !settingsName) return;
  char text[32];
  snprintf(text, sizeof text, "%d", sorter.GetSortColumn());
  (void)LSetCurrentUserSetting(settingsName, "Column", text);
  (void)LSetCurrentUserSetting(settingsName, "Ascending", sorter.IsSortAscending() ? "1" : "0");
}

void LListViewRestoreSort(LWindow* window, int id, const char* settingsName) {
  if (!settingsName || !LSettingExists(settingsName, "Column")) return;
  const int column = LGetSettingInt(settingsName, "Column", -1);
  // A column saved as -1, for a list without a sort column, ends here and the rows keep their
  // order. If only the direction is missing, the sort is ascending.
  if (column < 0) return;
  LListViewSortByColumn(window, id, column, LGetSettingInt(settingsName, "Ascending", 1) != 0);
}

// ---- Cell handlers and drags ----

// The open cell list items go to: the open pull-down, else the open combo box.
void LListViewDropDownAddItem(LListViewDropDownHandler* handler, const char* text) {
  LCocoaListViewManager* m = handler ? handler->m_manager : nullptr;
  // An empty text is dropped, so a cell list cannot get a blank entry this way. When neither kind
  // of cell list is open, nothing is added.
  if (!m || !text || !*text) return;
  if (LCocoaPullDownListImpl* pdl = m->OpenedPDL())
    pdl->AddItem(text);
  else if (LCocoaComboBoxImpl* combo = m->OpenedComboBox())
    combo->Manager()->AddItem(text);
}

void LListViewDropDownClear(LListViewDropDownHandler* handler) {
  LCocoaListViewManager* m = handler ? handler->m_manager : nullptr;
  if (!m) return;
  // Chooses in the same order as LListViewDropDownAddItem, pull-down before combo box, so that
  // clearing and filling reach the same list.
  if (LCocoaPullDownListImpl* pdl = m->OpenedPDL())
    pdl->DeleteAllItems();
  else if (LCocoaComboBoxImpl* combo = m->OpenedComboBox())
    combo->Manager()->DeleteAllItems();
}

void LListViewShowExtControl(LWindow* window, int id, int row, int column, bool click) {
  if (LCocoaListViewManager* m = LFindListManager(window, id)) m->ShowExtControlForRow(row, column, click);
}

void LListViewDragHandlerAttach(LListViewDragHandler* handler, LWindow* window, int id) {
  if (!handler) return;
  LCocoaListViewManager* m = LFindListManager(window, id);
  if (!m) {
    handler->m_listId = -1;
    return;
  }
  handler->m_listId = id;
  handler->m_manager = m;
  m->lvDragHandler = handler;
}

// ---- Iterators ----

LVIterator::LVIterator(LWindow* window, int id) : m_list(LFindListView(window, id)) {}

bool LVIterator::IsValid() const {
  return m_list && m_list->Manager() && m_list->Manager()->RowCount() > 0 && m_row >= 0 &&
         m_row < static_cast<int>(m_list->Manager()->RowCount());
}

// Moves by row number against the current count, so rows may be added during the loop; if the
// current row is deleted, the one that takes its number is stepped over. The end is marked by -1,
// and a further call would start again at row 0, so test IsValid after each step.
void LVIterator::Next() {
  if (m_list && m_list->Manager() && m_row + 1 < static_cast<int>(m_list->Manager()->RowCount()))
    ++m_row;
  else
    m_row = -1;
}

int LVIterator::GetRow() const { return m_list ? (m_row < -1 ? -1 : m_row) : -1; }

LVSelectionIterator::LVSelectionIterator(LWindow* window, int id) : m_list(LFindListView(window, id)) {
  if (m_list && m_list->ListManager()) {
    // The iterator holds its own reference to the manager, so the manager stays alive until the
    // destructor has ended the iteration, even if the list is given another one meanwhile.
    m_manager = LRef<LCocoaListViewManager>::Share(m_list->ListManager());
    m_manager->ReloadAndRestoreSelectionsNow(true);
    // Taken after the reload and kept as nodes, not row numbers: what is selected or moved during
    // the loop does not change which rows are visited.
    m_rows = m_manager->CreateSelectedRowsArray();
  }
}

LVSelectionIterator::~LVSelectionIterator() {
  // Closes what CreateSelectedRowsArray began. Without a manager, no array was made and there is
  // nothing to end.
  if (m_manager) m_manager->EndSelectedRowsIteration(m_rows);
}

bool LVSelectionIterator::IsValid() const {
  return m_manager && m_rows && !m_rows->empty() && m_position >= 0 &&
         m_position < static_cast<int>(m_rows->size());
}

void LVSelectionIterator::Next() {
  if (m_rows && m_position + 1 < static_cast<int>(m_rows->size()))
    ++m_position;
  else
    m_position = -1;
}

int LVSelectionIterator::GetRow() const {
  if (!m_manager || !m_rows || m_position < 0 || m_position >= static_cast<int>(m_rows->size())) return -1;
  // The row number is worked out anew from the node at each call. With rows 2 and 5 selected and
  // row 2 deleted, the second node is now found at row 4. Do not keep the number across a
  // deletion.
  return m_manager->IndexOfNode((*m_rows)[m_position]);
}

void LVSelectionIterator::DeleteCurrentRow() {
  // Deletes through the manager with the position and the array, so that it can act on the running
  // iteration; LListViewDeleteRow gets only a row number and knows nothing of the iterator.
  if (m_manager) m_manager->DeleteRowUsingIterator(m_position, m_rows);
}
