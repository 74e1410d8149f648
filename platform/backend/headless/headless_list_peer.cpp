/*
 * Stands in for the screen's list and choice controls: setters called by the model record state,
 * and the user's actions check that state and report to the client. Cell texts, images and tree
 * state are not stored but asked of the client when needed. Client calls may come back into the
 * peer, so several methods update their own state before they call out. The backend's two factory
 * methods at the end create these peers.
 */
#include "platform/backend/headless/headless_list_peer.h"

#include <algorithm>

#include "platform/backend/choice_peer.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/view_peer.h"

LHeadlessListPeer::LHeadlessListPeer(LListPeerClient* client, const LPointRect& frame)
    : m_client(client), m_view(new LHeadlessViewPeer(frame)) {}

LViewPeer* LHeadlessListPeer::View() { return m_view; }

void LHeadlessListPeer::SetColumns(const LListColumnLayout* columns, int count) {
  // Each call replaces the whole set. Titles are copied, a null one as empty text.
  m_columns.clear();
  for (int i = 0; i < count; ++i) {
    Column c;
    c.title = columns[i].title ? columns[i].title : "";
    c.width = columns[i].width;
    c.alignment = columns[i].alignment;
    c.editable = columns[i].editable;
    c.checkBox = columns[i].checkBox;
    c.hidden = columns[i].hidden;
    c.images = columns[i].images;
    c.kind = columns[i].kind;
    c.minWidth = columns[i].minWidth;
    c.outline = columns[i].outline;
    c.cellCheckBoxes = columns[i].cellCheckBoxes;
    m_columns.push_back(c);
  }
}

void LHeadlessListPeer::Reload(int rowCount) {
  m_rows = rowCount;
  // Selection and open editor are dropped without telling the client: neither PeerSelectionChanged
  // nor PeerEditEnded is called. The row count is set first because the scroll limit below depends
  // on it.
  m_selection.clear();
  m_editRow = m_editColumn = -1;
  ++m_reloads;
  ScrollRowAreaTo(m_scrollY);  // fewer rows may not reach so far down
}

LPointRect LHeadlessListPeer::VisibleRowArea() {
  // The area is in row coordinates, so its top is the scroll position. A frame 120 high with the
  // 20-point header shows 100 points of rows.
  LPointRect frame = m_view->ShownFrame();
  return {0, m_scrollY, frame.width, std::max(0.0, frame.height - HeaderHeight())};
}

void LHeadlessListPeer::ScrollRowAreaTo(double y) {
  double shown = VisibleRowArea().height;
  // Ten rows are 170 points, so with 100 shown the limit is 70. Rows that all fit give 0, which
  // also keeps the upper bound of std::clamp from falling below the lower.
  double bottom = std::max(0.0, m_rows * kRowHeight - shown);
  m_scrollY = std::clamp(y, 0.0, bottom);
}

void LHeadlessListPeer::ScrollToRow(int row) {
  // Recorded before the range check, so ScrolledTo also reports a request for a row that does not
  // exist.
  m_scrolledTo = row;
  if (row < 0 || row >= m_rows) return;
  // With 100 points shown from 0, row 7 spans 119 to 136 and scrolls the list to 36, just enough
  // to show its lower edge.
  double top = row * kRowHeight, shown = VisibleRowArea().height;
  if (top < m_scrollY)
    ScrollRowAreaTo(top);
  else if (top + kRowHeight > m_scrollY + shown)
    ScrollRowAreaTo(top + kRowHeight - shown);
}

void LHeadlessListPeer::BeginEdit(int row, int column) {
  if (row < 0 || row >= m_rows || column < 0 || column >= static_cast<int>(m_columns.size())) return;
  if (!m_columns[column].editable) return;
  // The cell is recorded before the client hears of it, so Editing is already true during
  // PeerEditBegan.
  m_editRow = row;
  m_editColumn = column;
  m_editText = m_client->PeerCellText(row, column);
  m_client->PeerEditBegan(row, column, m_editText.c_str());
}

void LHeadlessListPeer::ClickRow(int row, int clickCount, Press press) {
  if (!m_enabled) return;
  const bool extend = (press & kPressExtend) != 0, right = (press & kPressRightButton) != 0;
  // An open edit is committed before the selection changes, as a click elsewhere does.
  if (m_editRow >= 0) EndEdit(true);
  std::vector<int> next;
  if (row >= 0 && row < m_rows) {
    // Without multiple selection, extend acts as a plain press. With it, pressing 3 turns {2, 5}
    // into {2, 3, 5}, and pressing 5 then gives {2, 3}; sorting keeps the comparison below
    // independent of the order of presses.
    if (extend && m_multiple) {
      next = m_selection;
      auto found = std::find(next.begin(), next.end(), row);
      if (found != next.end())
        next.erase(found);
      else
        next.push_back(row);
      std::sort(next.begin(), next.end());
    } else {
      next = {row};
    }
  }
  // Only a real change is reported, while the click itself is reported below in either case. The
  // client is handed the local copy, which stays intact if it sets the selection or reloads
  // meanwhile.
  if (next != m_selection) {
    m_selection = next;
    m_client->PeerSelectionChanged(next.data(), static_cast<int>(next.size()));
  }
  m_client->PeerRowClicked(row, clickCount, right);
}

void LHeadlessListPeer::ToggleRow(int row) {
  if (!m_enabled || row < 0 || row >= m_rows || !m_client->PeerRowExpandable(row)) return;
  // Nothing is stored here: the client is asked for the present state and told the opposite.
  m_client->PeerRowExpandToggled(row, !m_client->PeerRowExpanded(row));
}

void LHeadlessListPeer::ClickCheckBox(int row) {
  if (!m_enabled || row < 0 || row >= m_rows) return;
  m_client->PeerCheckBoxClicked(row);
}

bool LHeadlessListPeer::StartEdit(int row, int column) {
  if (!m_enabled || row < 0 || row >= m_rows) return false;
  // The click is left out when this row alone is selected, so no second click is reported.
  if (m_selection != std::vector<int>{row}) ClickRow(row);
  BeginEdit(row, column);
  // BeginEdit refuses silently, so the recorded cell shows whether the editor opened.
  return m_editRow == row && m_editColumn == column;
}

void LHeadlessListPeer::TypeInEditor(const char* text) {
  if (m_editRow < 0) return;
  m_editText = text ? text : "";
  m_client->PeerEditChanged(m_editRow, m_editColumn, m_editText.c_str());
}

void LHeadlessListPeer::EndEdit(bool commit) {
  if (m_editRow < 0) return;
  int row = m_editRow, column = m_editColumn;
  // Cleared before the client is told, so an EndEdit from within the callback returns at once and
  // the end is reported only once.
  m_editRow = m_editColumn = -1;
  m_client->PeerEditEnded(row, column, m_editText.c_str(), commit);
}

void LHeadlessListPeer::DragRows(const std::vector<int>& rows, double endY, double endX) {
  if (!m_enabled || rows.empty()) return;
  m_client->PeerDragBegan(rows.data(), static_cast<int>(rows.size()));
  // Here y counts from the first row's top whatever the scroll position, unlike MoveDragTo, which
  // takes shown points.
  m_client->PeerDragMoved(endX, endY / 2);
  m_client->PeerDragEnded(endX, endY);
}

std::vector<std::string> LHeadlessListPeer::OpenCellList(int row, int column, int* chosen) {
  std::vector<std::string> entries;
  if (!m_enabled || row < 0 || row >= m_rows) return entries;
  // The opening call comes first, as it gives the number of entries to ask for. The column is
  // passed on unchecked.
  int n = m_client->PeerCellListOpened(row, column);
  for (int i = 0; i < n; ++i) entries.push_back(m_client->PeerCellListEntry(i));
  if (chosen) *chosen = m_client->PeerCellListChosenEntry();
  return entries;
}

bool LHeadlessListPeer::BeginDrag(const char* type, LDragSourcePeerClient* source) {
  if (!LHeadlessBeginDrag(type, source)) return false;
  // From here MoveDragTo and EndDrag do nothing. If the drag could not start, the hand-held one
  // goes on.
  m_dragging = false;  // the screen carries it from now on
  return true;
}

void LHeadlessListPeer::CancelDrag(LDragSourcePeerClient* source) { LHeadlessCancelDrag(source); }

void LHeadlessListPeer::BeginDrag(const std::vector<int>& rows) {
  if (!m_enabled || rows.empty()) return;
  // Set before the client is told, because it may turn this into a program drag from within that
  // call, which clears the flag again.
  m_dragging = true;
  m_client->PeerDragBegan(rows.data(), static_cast<int>(rows.size()));
}

void LHeadlessListPeer::MoveDragTo(double shownX, double shownY) {
  if (!m_dragging) return;
  m_dragX = shownX;
  m_dragY = shownY;
  // Shown y 30 with the rows scrolled by 34 is reported as 64.
  m_client->PeerDragMoved(shownX, m_scrollY + shownY);
}

void LHeadlessListPeer::EndDrag() {
  if (!m_dragging) return;
  m_dragging = false;
  // The scroll position of this moment is used, so rows scrolled since the last move change where
  // the drop lands though the pointer stayed still.
  m_client->PeerDragEnded(m_dragX, m_scrollY + m_dragY);
}

// ---- Choices ----

LHeadlessChoicePeer::LHeadlessChoicePeer(bool comboBox, LChoicePeerClient* client, const LPointRect& frame)
    : m_comboBox(comboBox), m_client(client), m_view(new LHeadlessViewPeer(frame)) {}

LViewPeer* LHeadlessChoicePeer::View() { return m_view; }

void LHeadlessChoicePeer::SetEntries(const char* const* titles, const bool* separators, int count) {
  // Both arrays must hold count elements; the titles are copied, and Choose looks up both lists by
  // the same position.
  m_entries.assign(titles, titles + count);
  m_separators.assign(separators, separators + count);
}

void LHeadlessChoicePeer::Choose(int position) {
  if (!m_enabled) return;
  // The list opens and closes around the choice even when nothing can be chosen. The recorded
  // choice is not changed here; that is left to SetChosen.
  m_client->PeerChoicePopup(true);
  if (position >= 0 && position < static_cast<int>(m_entries.size()) && !m_separators[position])
    m_client->PeerChoiceChosen(position);
  m_client->PeerChoicePopup(false);
}

LListPeer* LHeadlessBackend::CreateListPeer(LListPeerClient* client, const LPointRect& frame) {
  return new LHeadlessListPeer(client, frame);
}

LChoicePeer* LHeadlessBackend::CreateChoicePeer(bool comboBox, LChoicePeerClient* client,
                                                const LPointRect& frame) {
  return new LHeadlessChoicePeer(comboBox, client, frame);
}
