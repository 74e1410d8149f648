// The row model first, then the view (columns, selection, what the peer asks and reports), then
// the manager (tree, visible-row index, reloads, sorting, clicks).
#include "platform/views/outline_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/icon.h"
#include "platform/backend/backend.h"
#include "platform/backend/list_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// ---- Row model ----

void LCocoaOutlineViewRowModel::InsertChild(LCocoaOutlineViewRowModel* child, int index) {
  // The new reference becomes the parent's. It is taken before RemoveFromParent, whose Release
  // could otherwise delete a child held by its old parent alone.
  child->Retain();
  if (child->m_parent) child->RemoveFromParent();
  child->m_parent = this;
  // The index counts the children after the removal: moving A to 2 in A, B, C finds two left, so A
  // is appended and the order is B, C, A. Negative indexes append too.
  if (index < 0 || index >= static_cast<int>(m_children.size()))
    m_children.push_back(child);
  else
    m_children.insert(m_children.begin() + index, child);
}

void LCocoaOutlineViewRowModel::RemoveFromParent() {
  LCocoaOutlineViewRowModel* parent = m_parent;
  if (!parent) return;
  auto& siblings = parent->m_children;
  auto found = std::find(siblings.begin(), siblings.end(), this);
  if (found != siblings.end()) siblings.erase(found);
  m_parent = nullptr;
  visibleRow = -1;
  // Gives up the parent's reference, which may delete this object, so it has to be the last step.
  Release();
}

void LCocoaOutlineViewRowModel::RemoveAllChildren() {
  std::vector<LCocoaOutlineViewRowModel*> children;
  // The list is emptied first, so code run by a child's release finds no half-released children
  // here. A child someone else still holds lives on without a parent or a row.
  children.swap(m_children);
  for (LCocoaOutlineViewRowModel* child : children) {
    child->m_parent = nullptr;
    child->visibleRow = -1;
    child->Release();
  }
}

LCocoaOutlineViewRowModel::~LCocoaOutlineViewRowModel() { RemoveAllChildren(); }

int LCocoaOutlineViewRowModel::Depth() const {
  // Starts at -1 because the root counts as a parent: a top-level row has one parent and depth 0,
  // its child depth 1. A row outside the tree would give -1 and reports 0.
  int depth = -1;
  for (const LCocoaOutlineViewRowModel* p = m_parent; p; p = p->m_parent) ++depth;
  return depth < 0 ? 0 : depth;
}

// ---- View ----

namespace {
LListPeer* MakeListPeer(LListPeerClient* client, const LPointRect& frame) {
  LBackend* backend = LGetBackend();
  return backend ? backend->CreateListPeer(client, frame) : nullptr;
}
}  // namespace

// The list peer is made before the base class because the base is built on the peer's own view.
// Without a list peer the other constructor falls back to a plain view peer, so m_listPeer may be
// null throughout.
LCocoaOutlineViewImpl::LCocoaOutlineViewImpl(const LPointRect& frame, LViewWindow* window)
    : LCocoaOutlineViewImpl(frame, window, MakeListPeer(this, frame)) {}

LCocoaOutlineViewImpl::LCocoaOutlineViewImpl(const LPointRect& frame, LViewWindow* window,
                                             LListPeer* peer)
    : LCocoaView(frame, peer ? peer->View() : (LGetBackend() ? LGetBackend()->CreateViewPeer(frame) : nullptr)),
      m_window(window),
      m_listPeer(peer) {}

LCocoaOutlineViewImpl::~LCocoaOutlineViewImpl() {
  if (m_manager) {
    // The manager is reference-counted and may outlive the view. Clearing asyncValid makes its
    // queued reload do nothing, and DetachView removes its pointer back here.
    m_manager->asyncValid = false;
    m_manager->DetachView();
  }
  // The view peer goes with the base class, after the list peer that shows through it.
  delete m_listPeer;
}

void LCocoaOutlineViewImpl::SetManager(LCocoaOutlineViewManager* manager) {
  if (m_manager && m_manager.get() != manager) m_manager->DetachView();
  m_manager = LRef<LCocoaOutlineViewManager>::Share(manager);
}

void LCocoaOutlineViewImpl::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (m_listPeer) m_listPeer->SetListEnabled(enabled);
  if (editable && m_manager && m_shownRows > 0) m_manager->ReloadAndRestoreSelections();
}

int LCocoaOutlineViewImpl::DisplayColumnOfData(int dataColumn) const {
  // Negative data columns mark check box columns, so a search for one is refused instead of
  // matching the first of them. Data numbers stay with a column when the user moves it; display
  // positions do not.
  if (dataColumn < 0) return -1;
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].dataColumn == dataColumn) return static_cast<int>(i);
  return -1;
}

int LCocoaOutlineViewImpl::DisplayColumnOfIdentifier(const std::string& identifier) const {
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].identifier == identifier) return static_cast<int>(i);
  return -1;
}

void LCocoaOutlineViewImpl::ColumnsChanged() {
  if (!m_listPeer) return;
  std::vector<LListColumnLayout> specs(m_columns.size());
  for (size_t i = 0; i < m_columns.size(); ++i) {
    const LOutlineColumn& c = m_columns[i];
    specs[i].title = c.title.c_str();
    specs[i].width = c.width;
    specs[i].minWidth = c.minWidth;
    specs[i].alignment = c.alignment;
    // Kind 3 counts as editable without its own flag; EditItem applies the same rule.
    specs[i].editable = editable && (c.editable || c.kind == 3);
    specs[i].checkBox = c.dataColumn < 0;
    specs[i].hidden = c.hidden;
    specs[i].resizable = c.resizable;
    specs[i].images = c.dataColumn >= 0 && m_manager && !m_manager->images.empty();
    specs[i].kind = c.dataColumn >= 0 ? c.kind : 0;
    specs[i].outline = c.outline;
    specs[i].stretches = c.stretches;
    specs[i].cellCheckBoxes = c.cellCheckBoxes && hasCheckboxes;
  }
  m_listPeer->SetColumns(specs.data(), static_cast<int>(specs.size()));
  m_listPeer->SetMultipleSelection(!singleRowSelection);
  if (m_manager && m_manager->HasSort())
    m_listPeer->SetSortIndicator(sortableHeader ? DisplayColumnOfData(m_manager->GetSortColumn()) : -1,
                                 m_manager->IsSortAscending());
}

void LCocoaOutlineViewImpl::SetHeaderVisible(bool visible) {
  m_headerVisible = visible;
  if (m_listPeer) m_listPeer->SetHeaderVisible(visible);
}

namespace {
void ShowRowsBackground(LListPeer* peer, bool has, const LRowColor& c, bool alternating) {
  double rgb[3] = {c.red, c.green, c.blue};
  if (peer) peer->SetRowsBackground(has ? rgb : nullptr, alternating);
}
}  // namespace

void LCocoaOutlineViewImpl::SetBackgroundColor(const LRowColor& color) {
  m_hasBackground = true;
  m_background = color;
  ShowRowsBackground(m_listPeer, m_hasBackground, m_background, m_alternating);
}

void LCocoaOutlineViewImpl::SetUsesAlternatingRowBackgroundColors(bool alternating) {
  m_alternating = alternating;
  ShowRowsBackground(m_listPeer, m_hasBackground, m_background, m_alternating);
}

void LCocoaOutlineViewImpl::ReloadData() {
  // The count is fixed until the next reload, and is set before the peer reloads so that
  // PeerRowCount already answers with it. Rows added to the manager meanwhile stay outside the
  // view's range checks. The selection is emptied without a report; the manager restores it.
  m_shownRows = m_manager ? m_manager->VisibleRowCount() : 0;
  m_selected.clear();
  if (m_listPeer) m_listPeer->Reload(m_shownRows);
  SetNeedsDisplay();
}

void LCocoaOutlineViewImpl::ReloadRow(int row) {
  if (m_listPeer && row >= 0 && row < m_shownRows) m_listPeer->ReloadRow(row);
}

bool LCocoaOutlineViewImpl::IsRowSelected(int row) const {
  // Relies on m_selected being sorted and free of duplicates, which SelectRowIndexes ensures and
  // the removals preserve.
  return std::binary_search(m_selected.begin(), m_selected.end(), row);
}

void LCocoaOutlineViewImpl::ShowSelection() {
  if (m_listPeer) m_listPeer->SetSelection(m_selected.data(), static_cast<int>(m_selected.size()));
}

void LCocoaOutlineViewImpl::SelectRowIndexes(const std::vector<int>& rows, bool extend) {
  std::vector<int> next = extend ? m_selected : std::vector<int>();
  for (int r : rows)
    if (r >= 0 && r < m_shownRows) next.push_back(r);
  // Out-of-range rows are gone by now. With 2 selected, extending by 4, 1, 4 gives 2, 4, 1, 4 and,
  // sorted without duplicates, 1, 2, 4.
  std::sort(next.begin(), next.end());
  next.erase(std::unique(next.begin(), next.end()), next.end());
  if (singleRowSelection && next.size() > 1) next = {rows.empty() ? next.back() : next.back()};
  // An unchanged selection sends no command. This also stops an echo: m_selected is stored before
  // ShowSelection, so a peer that reports the same rows back ends here.
  if (next == m_selected) return;
  m_selected = std::move(next);
  ShowSelection();
  if (m_manager) m_manager->OutlineViewSelectionDidChange();
}

void LCocoaOutlineViewImpl::DeselectAll() {
  if (m_selected.empty()) return;
  m_selected.clear();
  ShowSelection();
  if (m_manager) m_manager->OutlineViewSelectionDidChange();
}

void LCocoaOutlineViewImpl::DeselectRow(int row) {
  auto found = std::lower_bound(m_selected.begin(), m_selected.end(), row);
  if (found == m_selected.end() || *found != row) return;
  m_selected.erase(found);
  ShowSelection();
  if (m_manager) m_manager->OutlineViewSelectionDidChange();
}

void LCocoaOutlineViewImpl::ScrollRowToVisible(int row) {
  if (m_listPeer && row >= 0 && row < m_shownRows) m_listPeer->ScrollToRow(row);
}

void LCocoaOutlineViewImpl::ScrollToRow(int row) {
  if (m_listPeer && row >= 0) m_listPeer->ScrollRowAreaTo(row * m_listPeer->RowHeight());
}

LCocoaOutlineViewRowModel* LCocoaOutlineViewImpl::ItemAtRow(int row) const {
  return m_manager ? m_manager->TreeNodeOfRow(row) : nullptr;
}

int LCocoaOutlineViewImpl::RowForItem(LCocoaOutlineViewRowModel* item) const {
  return m_manager && item ? m_manager->IndexOfNode(item) : -1;
}

void LCocoaOutlineViewImpl::RunBlockEvenIfSuspended(const std::function<void()>& step) {
  int saved = m_updates;
  m_updates = 0;
  step();
  m_updates = saved;
}

void LCocoaOutlineViewImpl::EndCellEditing() {
  if (m_editRow < 0) return;
  // The record is copied and cleared before the manager hears of it. Its handler may reload, which
  // calls EndCellEditing again; that call then finds no edit and returns, so the end is reported
  // once.
  int row = m_editRow, column = m_editColumn;
  std::string text = m_editText;
  m_editRow = m_editColumn = -1;
  m_editChanged = false;
  if (m_manager) m_manager->HandleEndEditing(row, column, text.c_str());
}

bool LCocoaOutlineViewImpl::EditItem(int row, int displayColumn) {
  if (!editable || row < 0 || row >= m_shownRows || displayColumn < 0 ||
      displayColumn >= static_cast<int>(m_columns.size()))
    return false;
  const LOutlineColumn& c = m_columns[displayColumn];
  if (c.dataColumn < 0 || !(c.editable || c.kind == 3)) return false;
  // The old edit ends first, and the row is selected before BeginEdit because PeerEditBegan
  // refuses a cell while other rows are selected.
  EndCellEditing();
  // The edited row is the only selected one, as a click into the cell makes it.
  SelectRowIndexes({row}, false);
  if (m_listPeer) m_listPeer->BeginEdit(row, displayColumn);
  if (m_editRow != row || m_editColumn != displayColumn)  // the peer opened no editor itself
    PeerEditBegan(row, displayColumn, m_manager ? m_manager->CellText(row, displayColumn) : "");
  return true;
}

void LCocoaOutlineViewImpl::ReloadCellPreservingFocus(int row, int displayColumn) {
  if (row < 0 || row >= m_shownRows || displayColumn < 0 || displayColumn >= static_cast<int>(m_columns.size()))
    return;
  // The peer shows a cell under edit with the edit's text (PeerCellText), so reloading the row
  // leaves the editor, its text and the focus where they are; the edit is not ended.
  if (m_listPeer) m_listPeer->ReloadRow(row);
}

bool LCocoaOutlineViewImpl::HandleKeyDown(const LKeyEventData& key) {
  constexpr uint32_t kHome = 0xff50, kUp = 0xff52, kPageUp = 0xff55, kPageDown = 0xff56, kDown = 0xff54,
                     kEnd = 0xff57;
  // Combinations with these keys are left to the caller; Shift goes on, as it extends the
  // selection.
  if (key.modifiers & (kKeyModCtrl | kKeyModAlt | kKeyModSuper)) return false;
  uint32_t k = key.keysym;
  // Space ticks or clears the check boxes of the selected rows, as a click on each would.
  if (k == ' ' && !(key.modifiers & kKeyModShift) && HasCheckBoxes()) {
    if (m_enabled && m_manager)
      for (int row : std::vector<int>(m_selected))  // a copy: a click's command may change the selection
        m_manager->HandleCheckboxClick(row);
    return true;
  }
  if (k != kHome && k != kUp && k != kPageUp && k != kPageDown && k != kDown && k != kEnd) return false;
  if (!m_enabled || m_shownRows == 0) return true;
  int last = m_shownRows - 1;
  bool backwards = k == kHome || k == kUp || k == kPageUp;
  // Movement starts from the end of the selection that lies in its direction: with 3, 4, 5
  // selected, Down goes to 6 and Up to 2. m_selected is sorted, so front and back are the ends.
  int current = m_selected.empty() ? -1 : backwards ? m_selected.front() : m_selected.back();
  // A page is one row less than fits, so one row of the old page stays in sight: height 200 at 20
  // a row fits 10 and moves 9. The minimum of 1 keeps the keys working in a very low list.
  int page = 1;
  if (m_listPeer && m_listPeer->RowHeight() > 0)
    page = std::max(1, static_cast<int>(m_listPeer->VisibleRowArea().height / m_listPeer->RowHeight()) - 1);
  // Without a selection, forward keys begin at row 0 and backward keys at the last row. Otherwise
  // the target is held in range: in 10 rows, paging 9 down from 7 gives 16, clamped to 9.
  int next;
  if (k == kHome)
    next = 0;
  else if (k == kEnd)
    next = last;
  else if (current < 0)
    next = backwards ? last : 0;
  else
    next = std::clamp(current + (backwards ? -1 : 1) * (k == kUp || k == kDown ? 1 : page), 0, last);
  SelectRowIndexes({next}, (key.modifiers & kKeyModShift) != 0 && !singleRowSelection);
  ScrollRowToVisible(next);
  return true;
}

bool LCocoaOutlineViewImpl::HasCheckBoxes() const {
  if (hasCheckboxes) return true;
  for (const LOutlineColumn& c : m_columns)
    if (c.dataColumn < 0) return true;
  return false;
}

// ---- What the peer asks and reports ----

int LCocoaOutlineViewImpl::PeerRowCount() { return m_shownRows; }

const char* LCocoaOutlineViewImpl::PeerCellText(int row, int column) {
  if (!m_manager) return "";
  // The edited cell answers with the text being typed, so a reload during an edit does not show
  // the manager's older text. The pointer is into m_editText and holds until that string changes.
  if (row == m_editRow && column == m_editColumn) return m_editText.c_str();
  return m_manager->CellText(row, column);
}

bool LCocoaOutlineViewImpl::PeerRowChecked(int row) {
  LCocoaOutlineViewRowModel* node = ItemAtRow(row);
  return node && node->ShownChecked();
}

int LCocoaOutlineViewImpl::PeerRowDepth(int row) {
  LCocoaOutlineViewRowModel* node = hierarchical ? ItemAtRow(row) : nullptr;
  return node ? node->Depth() : 0;
}

bool LCocoaOutlineViewImpl::PeerRowExpandable(int row) {
  LCocoaOutlineViewRowModel* node = hierarchical ? ItemAtRow(row) : nullptr;
  return node && m_manager && m_manager->IsNodeExpandable(node);
}

bool LCocoaOutlineViewImpl::PeerRowExpanded(int row) {
  LCocoaOutlineViewRowModel* node = hierarchical ? ItemAtRow(row) : nullptr;
  return node && node->expanded;
}

bool LCocoaOutlineViewImpl::PeerRowShowsCheckBox(int row) {
  LCocoaOutlineViewRowModel* node = hasCheckboxes ? ItemAtRow(row) : nullptr;
  return node && node->showCheckBox;
}

void LCocoaOutlineViewImpl::PeerRowExpandToggled(int row, bool expand) {
  if (m_enabled && hierarchical && m_manager) m_manager->RowExpandToggled(row, expand);
}

namespace {
bool CopyColor(bool set, const LRowColor& color, double rgb[3]) {
  // False leaves rgb untouched, so the peer must test the result before using it.
  if (!set) return false;
  rgb[0] = color.red;
  rgb[1] = color.green;
  rgb[2] = color.blue;
  return true;
}
}  // namespace

bool LCocoaOutlineViewImpl::PeerRowTextColor(int row, double rgb[3]) {
  LCocoaOutlineViewRowModel* node = ItemAtRow(row);
  return node && CopyColor(node->hasTextColor, node->textColor, rgb);
}

bool LCocoaOutlineViewImpl::PeerRowBackgroundColor(int row, double rgb[3]) {
  LCocoaOutlineViewRowModel* node = ItemAtRow(row);
  return node && CopyColor(node->hasBackgroundColor, node->backgroundColor, rgb);
}

cairo_surface_t* LCocoaOutlineViewImpl::PeerCellImage(int row, int column) {
  return m_manager ? m_manager->CellImage(row, column) : nullptr;
}

void LCocoaOutlineViewImpl::PeerSelectionChanged(const int* rows, int count) {
  LoseEditControlFocus();
  std::vector<int> next(rows, rows + count);
  // The peer has already dropped its selection, so the refusal has to push the old rows back to
  // it.
  if (next.empty() && !allowsEmptySelection) {
    ShowSelection();  // the old selection stays
    return;
  }
  if (next.empty()) {
    DeselectAll();
    return;
  }
  SelectRowIndexes(next, false);
}

void LCocoaOutlineViewImpl::PeerRowClicked(int row, int clickCount, bool right) {
  // A right click the owner takes as its own (its context menu) goes there, posted as the
  // manager's commands are, so it runs after the press has moved the selection.
  if (right && m_enabled) {
    const int command = GetCommandId(&kLRightMouseKey);
    if (command >= 0 && m_window) {
      PostCommandToWindow(command, m_window);
      return;
    }
  }
  if (m_manager) m_manager->HandleClick(row, clickCount, right);
}

void LCocoaOutlineViewImpl::PeerHeaderClicked(int column) {
  if (!m_manager || !sortableHeader || column < 0 || column >= static_cast<int>(m_columns.size()))
    return;
  LOutlineColumn& c = m_columns[column];
  if (c.dataColumn < 0) return;
  // A newly chosen column uses its own starting direction; clicking the sorted column flips it.
  // With an ascending prototype, repeated clicks give ascending, descending, ascending.
  bool ascending = c.sortAscendingPrototype;
  if (m_manager->HasSort() && m_manager->GetSortColumn() == c.dataColumn)
    ascending = !m_manager->IsSortAscending();
  m_manager->SortDescriptorsDidChange(c.dataColumn, ascending);
}

void LCocoaOutlineViewImpl::PeerCheckBoxClicked(int row) {
  if (m_enabled && m_manager) m_manager->HandleCheckboxClick(row);
}

void LCocoaOutlineViewImpl::PeerColumnResized(int column, double width) {
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return;
  LOutlineColumn& c = m_columns[column];
  if (!c.resizable) return;
  // std::clamp needs a lower bound no greater than the upper, so a maxWidth below minWidth is
  // raised to it: with minimum 40 and maximum 0 each width becomes 40. The width is recorded
  // without telling the peer.
  c.width = std::clamp(width, c.minWidth, std::max(c.minWidth, c.maxWidth));
}

void LCocoaOutlineViewImpl::PeerColumnsMoved(const int* order, int count) {
  if (!order || count != static_cast<int>(m_columns.size())) return;
  // order[i] is the old position of the column now at i: 2, 0, 1 turns A, B, C into C, A, B. A
  // repeat such as 0, 0, 1 returns before m_columns is replaced, so a bad order changes nothing.
  std::vector<bool> taken(m_columns.size(), false);
  std::vector<LOutlineColumn> moved;
  moved.reserve(m_columns.size());
  for (int i = 0; i < count; ++i) {
    if (order[i] < 0 || order[i] >= count || taken[order[i]]) return;  // not a new order of the columns
    taken[order[i]] = true;
    moved.push_back(m_columns[order[i]]);
  }
  m_columns = std::move(moved);
  ColumnsChanged();
  if (m_manager) m_manager->ReloadAndRestoreSelections();
}

void LCocoaOutlineViewImpl::PeerEditBegan(int row, int column, const char* text) {
  if (!editable || row < 0 || row >= m_shownRows || column < 0 ||
      column >= static_cast<int>(m_columns.size()))
    return;
  // A cell's editor refuses the focus while another row is selected.
  if (!m_selected.empty() && !IsRowSelected(row)) return;
  // A different cell's edit is committed first. The same cell starting anew keeps no text of its
  // earlier edit and reports no end.
  if (m_editRow >= 0 && (m_editRow != row || m_editColumn != column)) EndCellEditing();
  m_editRow = row;
  m_editColumn = column;
  m_editChanged = false;
  m_editText = text ? text : "";
  // Focus alone is reported here. HandleBeginEditing waits for the first change, so the manager
  // can hear an end without a begin when the text was not touched.
  if (m_manager) m_manager->TextFieldReceivedFocus(row, column, m_editText.c_str());
}

void LCocoaOutlineViewImpl::PeerEditChanged(int row, int column, const char* text) {
  if (row != m_editRow || column != m_editColumn) return;
  m_editText = LCocoaTextInputImpl::CleanProposedText(text);
  if (!m_manager) return;
  if (!m_editChanged) {
    m_editChanged = true;
    m_manager->HandleBeginEditing(row, column, m_editText.c_str());
  } else {
    m_manager->HandleEditChanging(row, column, m_editText.c_str());
  }
}

void LCocoaOutlineViewImpl::PeerEditEnded(int row, int column, const char* text, bool commit) {
  // After EndCellEditing the record is -1, so a late end from the peer matches no cell and is not
  // reported twice.
  if (row != m_editRow || column != m_editColumn) return;
  if (!commit) {
    // A cancelled edit leaves the cell as it was and reports nothing.
    m_editRow = m_editColumn = -1;
    m_editChanged = false;
    // The record is cleared already, so PeerCellText answers this reload with the manager's text
    // instead of the abandoned one.
    ReloadRow(row);
    return;
  }
  m_editText = LCocoaTextInputImpl::CleanProposedText(text);
  EndCellEditing();
}

void LCocoaOutlineViewImpl::PeerDragBegan(const int* rows, int count) {
  if (m_manager) m_manager->DragBegan(rows, count);
}
void LCocoaOutlineViewImpl::PeerDragMoved(double x, double y) {
  if (m_manager) m_manager->DragMoved(x, y);
}
void LCocoaOutlineViewImpl::PeerDragEnded(double x, double y) {
  if (m_manager) m_manager->DragEnded(x, y);
}

void LCocoaOutlineViewImpl::PeerListFocused() {
  if (LCocoaWindow* window = Window()) {
    if (window->FirstResponder() != this) window->MakeFirstResponder(this);
  }
  SendCommandWithKey(&kLFocusKey, m_window);
}

int LCocoaOutlineViewImpl::PeerCellListOpened(int row, int column) {
  return m_enabled && m_manager ? m_manager->CellListOpened(row, column) : 0;
}
const char* LCocoaOutlineViewImpl::PeerCellListEntry(int index) {
  return m_manager ? m_manager->CellListEntry(index) : "";
}
int LCocoaOutlineViewImpl::PeerCellListChosenEntry() { return m_manager ? m_manager->CellListChosenEntry() : -1; }
void LCocoaOutlineViewImpl::PeerCellListClosed(int index) {
  // Unlike opening, closing is passed on even when the view is disabled, so a list opened before
  // that still gets its end.
  if (m_manager) m_manager->CellListClosed(index);
}
void LCocoaOutlineViewImpl::PeerCellTextEntered(int row, int column, const char* text) {
  if (m_enabled && m_manager) m_manager->CellTextEntered(row, column, text);
}
void LCocoaOutlineViewImpl::PeerCellButtonClicked(int row, int column) {
  if (m_enabled && m_manager) m_manager->CellButtonClicked(row, column);
}

// ---- Manager: the tree and the visible-row index ----

LCocoaOutlineViewManager::LCocoaOutlineViewManager(LCocoaOutlineViewImpl* view, LViewWindow* window)
    : m_view(view), m_window(window),
      m_root(LRef<LCocoaOutlineViewRowModel>::Adopt(new LCocoaOutlineViewRootRow)) {
  // The root is the holder of the top-level rows and not a row itself: the visible index starts
  // with its children, and SetNodeExpanded refuses it, so it stays expanded.
  m_root->canHaveChildRows = true;
  m_root->expanded = true;
}

LCocoaOutlineViewManager::~LCocoaOutlineViewManager() {
  StopDragAutoScroll();
  for (LCocoaOutlineViewRowModel* node : m_queuedSelection) node->Release();
}

void LCocoaOutlineViewManager::DetachView() {
  StopDragAutoScroll();
  m_view = nullptr;
}

unsigned LCocoaOutlineViewManager::RowCountOfTree(LCocoaOutlineViewRowModel* node) {
  unsigned n = 0;
  // Counts rows under collapsed ones too: two top-level rows, one with three children, make 5,
  // while VisibleRowCount gives 2 until that one is expanded.
  for (LCocoaOutlineViewRowModel* child : node->Children()) n += 1 + RowCountOfTree(child);
  return n;
}

unsigned LCocoaOutlineViewManager::RowCount() {
  if (m_view && m_view->hierarchical) return RowCountOfTree(m_root.get());
  return static_cast<unsigned>(m_root->Children().size());
}

void LCocoaOutlineViewManager::AddVisible(LCocoaOutlineViewRowModel* node) {
  // Depth-first, parent before children: A expanded over a1 and a2, then B, get rows 0, 1, 2 and
  // 3. Rows under a collapsed one are skipped and keep their old visibleRow.
  node->visibleRow = static_cast<int>(m_visible.size());
  m_visible.push_back(node);
  if (!node->expanded) return;
  for (LCocoaOutlineViewRowModel* child : node->Children()) AddVisible(child);
}

void LCocoaOutlineViewManager::RebuildVisibleIndex() {
  // The old index may name rows that are gone; a row's own index is checked against the new one.
  m_visible.clear();
  for (LCocoaOutlineViewRowModel* child : m_root->Children()) AddVisible(child);
  m_visibleDirty = false;
}

int LCocoaOutlineViewManager::VisibleRowCount() {
  // Changes to the tree mostly just set m_visibleDirty; the index is rebuilt by the next question,
  // so many changes cost one rebuild.
  if (m_visibleDirty) RebuildVisibleIndex();
  return static_cast<int>(m_visible.size());
}

LCocoaOutlineViewRowModel* LCocoaOutlineViewManager::TreeNodeOfRow(int row) {
  if (m_visibleDirty) RebuildVisibleIndex();
  if (row < 0 || row >= static_cast<int>(m_visible.size())) return nullptr;
  return m_visible[row];
}

int LCocoaOutlineViewManager::IndexOfNode(LCocoaOutlineViewRowModel* node) {
  if (m_visibleDirty) RebuildVisibleIndex();
  int row = node ? node->visibleRow : -1;
  // visibleRow may be stale, so the index must name this very node. With A, a1, a2, B at 0 to 3,
  // collapsing A leaves a1 with 1, but row 1 is now B, so a1 gives -1.
  return row >= 0 && row < static_cast<int>(m_visible.size()) && m_visible[row] == node ? row : -1;
}

int LCocoaOutlineViewManager::SearchForTreeNode(
    int start, const std::function<bool(LCocoaOutlineViewRowModel*)>& test) {
  if (m_visibleDirty) RebuildVisibleIndex();
  for (int row = std::max(start, 0); row < static_cast<int>(m_visible.size()); ++row)
    if (test(m_visible[row])) return row;
  return -1;
}

namespace {
LCocoaOutlineViewRowModel* FindByText(LCocoaOutlineViewRowModel* node, const char* text, int column) {
  for (LCocoaOutlineViewRowModel* child : node->Children()) {
    if (std::strcmp(child->GetColumnText(column), text) == 0) return child;
    if (LCocoaOutlineViewRowModel* inner = FindByText(child, text, column)) return inner;
  }
  return nullptr;
}
}  // namespace

LCocoaOutlineViewRowModel* LCocoaOutlineViewManager::TreeNodeOfRowWithText(
    const char* text, int dataColumn, LCocoaOutlineViewRowModel* parent) {
  if (!parent) parent = m_root.get();
  LCocoaOutlineViewRowModel* found = FindByText(parent, text ? text : "", dataColumn);
  // The result is not null: a text that is not found gives the parent searched, so AssignRow puts
  // a row with an unknown parent at the top level.
  return found ? found : parent;
}

std::vector<int> LCocoaOutlineViewManager::IndexPathOfRow(int row) {
  std::vector<int> path;
  LCocoaOutlineViewRowModel* node = TreeNodeOfRow(row);
  // Stops at the root, which has no parent, and collects positions from the row upwards, hence the
  // reversal. The third child of the second top-level row gives 1, 2; a row out of range gives an
  // empty path.
  for (; node && node->Parent(); node = node->Parent()) {
    const auto& siblings = node->Parent()->Children();
    path.push_back(static_cast<int>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin()));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void LCocoaOutlineViewManager::WillChangeRows() {
  if (m_reloadQueued) return;
  // Taken as nodes while the row numbers still match the index; afterwards a number may mean
  // another row. The first change of a batch records the selection and later ones keep it.
  LRowArray selected = SelectedNodes();
  QueueReloadAndRestoreSelections(&selected);
}

bool LCocoaOutlineViewManager::SetNodeExpanded(LCocoaOutlineViewRowModel* node, bool expand) {
  if (!node || node == m_root.get() || node->expanded == expand) return false;
  WillChangeRows();
  // Has to come before the change: the edit knows its cell by row number, and the rows below are
  // about to move.
  EndRowEditing();
  node->expanded = expand;
  m_visibleDirty = true;
  return true;
}

void LCocoaOutlineViewManager::RowExpandToggled(int row, bool expand) {
  // Runs the reload that SetNodeExpanded queued right away. The posted task then finds nothing
  // pending and just updates the command states.
  if (SetNodeExpanded(TreeNodeOfRow(row), expand)) ReloadAndRestoreSelectionsNow(true);
}

void LCocoaOutlineViewManager::ScrollNodeToVisible(LCocoaOutlineViewRowModel* node) {
  if (!node || !m_view) return;
  if (m_reloadQueued) {
    // The view still checks against its old row count and might reject the row, so the scroll
    // waits for the reload. A later request replaces this one.
    m_queuedScroll = LRef<LCocoaOutlineViewRowModel>::Share(node);
    return;
  }
  int row = IndexOfNode(node);
  if (row >= 0) m_view->ScrollRowToVisible(row);
}

void LCocoaOutlineViewManager::AssignRow(LCocoaOutlineViewRowModel* row, const char* parentText,
                                         int index) {
  LCocoaOutlineViewRowModel* parent = m_root.get();
  if (parentText && *parentText) parent = TreeNodeOfRowWithText(parentText, 0, nullptr);
  bool append = index < 0 || index >= static_cast<int>(parent->Children().size());
  // The caller's reference passes to the tree: InsertChild takes its own and the caller's is
  // dropped. The view does not show the row until it is reloaded.
  parent->InsertChild(row, index);
  row->Release();  // the parent holds it now
  // Appending a top-level row to an index that is up to date extends the index in place.
  if (append && parent == m_root.get() && !m_visibleDirty)
    AddVisible(row);
  else
    m_visibleDirty = true;
}

void LCocoaOutlineViewManager::ReserveRows(size_t count) {
  LRowArray& top = m_root->MutableChildren();
  top.reserve(top.size() + count);
  if (!m_visibleDirty) m_visible.reserve(m_visible.size() + count);
}

void LCocoaOutlineViewManager::DeleteAllRows() {
  EndRowEditing();
  m_root->RemoveAllChildren();
  // The index holds plain pointers to rows that may be gone now, so it is cleared here and, being
  // empty, is correct without a rebuild.
  m_visible.clear();
  m_visibleDirty = false;
  for (LCocoaOutlineViewRowModel* node : m_queuedSelection) node->Release();
  m_queuedSelection.clear();
  LRowArray none;
  // An empty list means select nothing; a null pointer would mean keep the current selection.
  ReloadAndRestoreGivenSelections(&none);
}

void LCocoaOutlineViewManager::DeleteRow(int row) {
  if (row < 0) return;
  EndRowEditing();
  // Done while the row still exists, and separately from the reload, since the reload restores the
  // selection without reporting a change.
  if (m_view) m_view->DeselectRow(row);
  LRowArray keep = SelectedNodes();
  LCocoaOutlineViewRowModel* node = TreeNodeOfRow(row);
  if (!node) return;
  keep.erase(std::remove(keep.begin(), keep.end(), node), keep.end());
  node->RemoveFromParent();
  m_visibleDirty = true;
  ReloadAndRestoreGivenSelections(&keep);
}

// ---- Reloads ----

LRowArray LCocoaOutlineViewManager::SelectedNodes() {
  LRowArray nodes;
  if (!m_view) return nodes;
  for (int row : m_view->SelectedRows())
    if (LCocoaOutlineViewRowModel* node = TreeNodeOfRow(row)) nodes.push_back(node);
  return nodes;
}

void LCocoaOutlineViewManager::ReloadAndRestoreGivenSelections(const LRowArray* nodes) {
  if (!m_view) return;
  // Handlers run below, by the end of an edit for one, may drop the last outside reference to this
  // manager.
  LRef<LCocoaObject> keepAlive = LRef<LCocoaObject>::Share(this);
  // Restoring goes through SelectRowIndexes like a user's choice; the flag keeps it from sending
  // the selection command.
  ignoreSelectionChange = true;
  // Read before ReloadData empties the selection, and retained because ending an edit may remove
  // rows.
  LRowArray kept = nodes ? *nodes : SelectedNodes();
  for (LCocoaOutlineViewRowModel* node : kept) node->Retain();
  EndRowEditing();
  m_view->ReloadData();
  std::vector<int> rows;
  for (LCocoaOutlineViewRowModel* node : kept) {
    int row = IndexOfNode(node);
    // Removed rows and rows under a collapsed one give -1 and drop out. A row that moved from 3 to
    // 1 is selected again at 1.
    if (row >= 0) rows.push_back(row);
    node->Release();
  }
  if (!rows.empty()) m_view->SelectRowIndexes(rows, true);
  ignoreSelectionChange = false;
  m_view->SetNeedsDisplay();
}

void LCocoaOutlineViewManager::QueueReloadAndRestoreSelections(const LRowArray* nodes) {
  if (nodes) {
    for (LCocoaOutlineViewRowModel* node : *nodes) node->Retain();
    for (LCocoaOutlineViewRowModel* node : m_queuedSelection) node->Release();
    m_queuedSelection = *nodes;
    // Tells an empty list, which restores nothing, from no list, which restores what is selected
    // when the reload runs.
    m_hasQueuedSelection = true;
  }
  if (m_reloadQueued) return;
  m_reloadQueued = true;
  LCocoaView* windowView = m_window ? m_window->m_view : nullptr;
  // The task may run after the window object has gone. It therefore holds the window's view and
  // looks the window up again from it.
  if (windowView) windowView->Retain();
  LRunLater(this, [this, windowView] {
    if (m_reloadQueued && asyncValid) ReloadAndRestoreSelectionsNow(true);
    if (windowView) {
      LViewWindow* window = LWindowOfContentView(windowView);
      if (asyncValid && windowView->HasSuperview() && window && !window->m_closing)
        window->UpdateCommandStates();
      windowView->Release();
    }
  });
}

void LCocoaOutlineViewManager::ReloadAndRestoreSelectionsNow(bool onlyIfPending) {
  if (onlyIfPending && !m_reloadQueued) return;
  LRowArray selection;
  // The pending state is taken out and cleared before the reload, so a handler called during it
  // can queue a fresh one without losing it.
  selection.swap(m_queuedSelection);
  bool given = m_hasQueuedSelection;
  m_hasQueuedSelection = false;
  m_reloadQueued = false;
  ReloadAndRestoreGivenSelections(given ? &selection : nullptr);
  for (LCocoaOutlineViewRowModel* node : selection) node->Release();
  LRef<LCocoaOutlineViewRowModel> scroll = std::move(m_queuedScroll);
  m_queuedScroll = {};
  if (scroll && m_view) {
    int row = IndexOfNode(scroll.get());
    if (row >= 0) m_view->ScrollRowToVisible(row);
  }
}

void LCocoaOutlineViewManager::ScreenPointsToWindowPixels(double x, double y, int* px, int* py) {
  *px = *py = 0;
  LCocoaView* content = m_window ? m_window->m_view : nullptr;
  LCocoaWindow* platform = content ? content->Window() : nullptr;
  if (!m_view || !platform) return;
  // The window object's view may sit inside another window's views (an embedded window).
  double vx = x - platform->Frame().x, vy = y - platform->Frame().y;
  for (LCocoaView* v = content; v; v = v->Superview()) {
    vx -= v->Frame().x;
    vy -= v->Frame().y;
  }
  // With the window at 100, 50 and views adding 0, 20, the point 160, 100 becomes 60, 30 and at
  // scale 2 pixel 120, 60. Adding 0.5 before floor rounds to the nearest, also left of or above
  // the view, where a plain cast would round towards zero.
  double scale = platform->BackingScaleFactor();
  *px = static_cast<int>(std::floor(vx * scale + 0.5));
  *py = static_cast<int>(std::floor(vy * scale + 0.5));
}

// ---- Editing ----

void LCocoaOutlineViewManager::EndRowEditing() {
  if (m_view && m_view->editable && m_view->IsEditingCell()) m_view->EndCellEditing();
}

void LCocoaOutlineViewManager::EndRowEditing(int row) {
  if (m_view && m_view->editable && m_view->IsEditingCell() && m_view->EditRow() == row)
    m_view->EndCellEditing();
}

// ---- Sorting ----

void LCocoaOutlineViewManager::SortTree(LCocoaOutlineViewRowModel* node) {
  if (node->Children().size() > 1) SortChildren(node->MutableChildren());
  // A flat list's rows are the root's alone: its rows of thousands are not each visited again.
  if (node == m_root.get() && m_view && !m_view->hierarchical) return;
  for (LCocoaOutlineViewRowModel* child : node->Children()) SortTree(child);
}

void LCocoaOutlineViewManager::SortDescriptorsDidChange(int dataColumn, bool ascending) {
  if (!m_view || !m_view->sortableHeader) return;
  EndRowEditing();
  m_hasSort = true;
  m_sortColumn = dataColumn;
  m_sortAscending = ascending;
  // Kept as nodes before sorting, because afterwards the selected row numbers may belong to other
  // rows.
  LRowArray selected = SelectedNodes();
  SortTree(m_root.get());
  m_visibleDirty = true;
  if (LListPeer* peer = m_view->ListPeer())
    peer->SetSortIndicator(m_view->DisplayColumnOfData(dataColumn), ascending);
  ReloadAndRestoreGivenSelections(&selected);
}

void LCocoaOutlineViewManager::SortRows() {
  // Applies the last order again, for instance after rows were added; without an earlier sort, or
  // with a header that does not sort, nothing happens.
  if (m_hasSort) SortDescriptorsDidChange(m_sortColumn, m_sortAscending);
}

// ---- Images ----

namespace {
// The image list's first image tells the view's columns to make room for images.
void ImagesChanged(LCocoaOutlineViewImpl* view, bool hadImages, bool hasImages) {
  if (view && hadImages != hasImages) view->ColumnsChanged();
}
}  // namespace

void LCocoaOutlineViewManager::SetImages(const unsigned* resourceNumbers) {
  bool had = !images.empty();
  for (const unsigned* n = resourceNumbers; n && *n; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%u", *n);
    auto image = std::make_unique<LGuiCocoaImage>();
    if (image->LoadResource(name) && !image->IsEmpty()) images.push_back(std::move(image));
  }
  ImagesChanged(m_view, had, !images.empty());
}

int LCocoaOutlineViewManager::SetIcon(const LGuiIcon* icon) {
  if (!icon || icon->m_image.IsEmpty()) return -1;
  bool had = !images.empty();
  auto image = std::make_unique<LGuiCocoaImage>();
  image->SetSurface(icon->m_image.GetSurface());
  images.push_back(std::move(image));
  ImagesChanged(m_view, had, true);
  return static_cast<int>(images.size()) - 1;
}

// ---- Commands ----

void LCocoaOutlineViewManager::CreateClickHandler() {
  if (m_window && !m_clickHandler) m_clickHandler = true;
}

void LCocoaOutlineViewManager::SetClickCommand(int command) {
  CreateClickHandler();
  m_clickCommand = command;
}
void LCocoaOutlineViewManager::SetDoubleClickCommand(int command) {
  CreateClickHandler();
  m_doubleClickCommand = command;
}
void LCocoaOutlineViewManager::SetRightClickCommand(int command) {
  CreateClickHandler();
  m_rightClickCommand = command;
}

void LCocoaOutlineViewManager::HandleClick(int row, int clickCount, bool right) {
  if (!m_clickHandler || !m_view || !m_window) return;
  if (!m_window->IsOpen() || !m_window->IsVisible()) return;
  if (!m_view->IsEnabled() || m_view->IsHiddenOrHasHiddenAncestor()) return;
  // A third click matches no case and keeps -1, so nothing is posted. Right clicks ignore the
  // count.
  int command = -1;
  if (right)
    command = m_rightClickCommand;
  else if (clickCount == 1)
    command = m_clickCommand;
  else if (clickCount == 2)
    command = m_doubleClickCommand;
  // Posted, so it runs after the list has handled the press (the selection already changed).
  if (command >= 0) m_view->PostCommandToWindow(command, m_window);
}

void LCocoaOutlineViewManager::OutlineViewSelectionDidChange() {
  if (ignoreSelectionChange) {
    receivedSelectionChange = true;
    return;
  }
  if (m_view) m_view->SendCommand(selectionChangeCommand, m_window);
  OnSelectionChanged();
}

// ---- Scrolling while a row is dragged near an edge ----

void LCocoaOutlineViewManager::FollowDragPointer(double x, double y) {
  LListPeer* peer = m_view ? m_view->ListPeer() : nullptr;
  m_followingDrag = true;
  m_dragX = x;
  // Stored relative to what shows, so it stays right when the rows scroll: y 500 with the area at
  // 400 is 100, and after a scroll to 420 the timer turns it back into 520.
  m_dragShownY = y - (peer ? peer->VisibleRowArea().y : 0);
  UpdateDragAutoScroll();
}

int LCocoaOutlineViewManager::DragAutoScrollStep(double shownY) {
  LListPeer* peer = m_view ? m_view->ListPeer() : nullptr;
  if (!peer) return 0;
  LPointRect shown = peer->VisibleRowArea();
  double h = peer->RowHeight();
  if (h <= 0 || !std::isfinite(shownY)) return 0;
  double beyond;
  int direction;
  // Each edge has a zone one row high inside the area. At height 20 and 200 shown, 190 gives one
  // row down; 250 lies 50 beyond, so 1 + 2 = 3 rows, up to kLDragAutoScrollMaxRows.
  if (shownY < h) {
    if (shown.y <= 0) return 0;  // the first row is shown already
    beyond = -shownY;
    direction = -1;
  } else if (shownY > shown.height - h) {
    if (shown.y + shown.height >= VisibleRowCount() * h) return 0;
    beyond = shownY - shown.height;
    direction = 1;
  } else {
    return 0;
  }
  // The limit of 1e6 applies before the cast, since a huge distance would not fit an int.
  int rows = beyond > 0 ? 1 + static_cast<int>(std::min(beyond / h, 1e6)) : 1;
  return direction * std::min(rows, kLDragAutoScrollMaxRows);
}

void LCocoaOutlineViewManager::UpdateDragAutoScroll() {
  bool wanted = m_followingDrag && DragAutoScrollStep(m_dragShownY) != 0;
  LBackend* backend = LGetBackend();
  // A nonzero id means a tick is pending, so moves of the pointer do not start a second timer.
  if (wanted && !m_autoScrollTimer && backend)
    m_autoScrollTimer = backend->AddTimer(kLDragAutoScrollMs, this);
  else if (!wanted)
    StopDragAutoScroll();
}

void LCocoaOutlineViewManager::StopDragAutoScroll() {
  m_followingDrag = false;
  if (!m_autoScrollTimer) return;
  if (LBackend* backend = LGetBackend()) backend->CancelTimer(m_autoScrollTimer);
  m_autoScrollTimer = 0;
}

void LCocoaOutlineViewManager::OnTimer(uint64_t timerId) {
  if (timerId != m_autoScrollTimer) return;
  // The tick is used up; clearing the id lets UpdateDragAutoScroll start the next one.
  m_autoScrollTimer = 0;
  LListPeer* peer = m_view ? m_view->ListPeer() : nullptr;
  int step = m_followingDrag ? DragAutoScrollStep(m_dragShownY) : 0;
  if (!peer || step == 0) return;
  LRef<LCocoaObject> keepAlive = LRef<LCocoaObject>::Share(this);
  peer->ScrollRowAreaTo(peer->VisibleRowArea().y + step * peer->RowHeight());
  // The rows moved under a pointer that stayed where it was: the drag is over another row now.
  DragMoved(m_dragX, peer->VisibleRowArea().y + m_dragShownY);
}
