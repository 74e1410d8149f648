#pragma once
// The headless peers of lists, pull-down lists and combo boxes: each records what the model told
// it and plays the user through its client (clicking rows and headers, editing cells, dragging
// rows, choosing entries), as a screen would. Rows are 17 points high and the header 20; the
// rows scroll below the header within the view's frame.
//
// Main thread only.

#include <string>
#include <vector>

#include "platform/backend/choice_peer.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/peer_types.h"
#include "platform/backend/view_peer.h"

class LHeadlessViewPeer;

class LHeadlessListPeer : public LListPeer {
 public:
  static constexpr double kRowHeight = 17;
  static constexpr double kHeaderHeight = 20;
  LHeadlessListPeer(LListPeerClient* client, const LPointRect& frame);

  LViewPeer* View() override;
  // The hand-held row drag becomes the program's drag (LHeadlessCurrentDrag).
  bool BeginDrag(const char* type, LDragSourcePeerClient* source) override;
  void CancelDrag(LDragSourcePeerClient* source) override;
  void SetColumns(const LListColumnLayout* columns, int count) override;
  void Reload(int rowCount) override;
  void ReloadRow(int row) override { ++m_rowReloads; }
  void SetSelection(const int* rows, int count) override { m_selection.assign(rows, rows + count); }
  void SetMultipleSelection(bool multiple) override { m_multiple = multiple; }
  // Scrolls as little as shows the whole row.
  void ScrollToRow(int row) override;
  void SetSortIndicator(int column, bool ascending) override {
    m_sortColumn = column;
    m_sortAscending = ascending;
  }
  void SetHeaderVisible(bool visible) override { m_headerVisible = visible; }
  void SetListEnabled(bool enabled) override { m_enabled = enabled; }
  void BeginEdit(int row, int column) override;
  void SetEmptyText(const char* utf8) override { m_emptyText = utf8 ? utf8 : ""; }
  // The text the list shows now in place of rows ("" while it has rows or no such text).
  std::string ShownEmptyText() const { return m_rows == 0 ? m_emptyText : ""; }
  void SetRowsBackground(const double* rgb, bool alternating) override {
    m_hasBackground = rgb != nullptr;
    for (int i = 0; i < 3; ++i) m_background[i] = rgb ? rgb[i] : 0;
    m_alternating = alternating;
  }
  double RowHeight() override { return kRowHeight; }
  double HeaderHeight() override { return m_headerVisible ? kHeaderHeight : 0; }
  void RowAreaPointToView(double x, double y, double* viewX, double* viewY) override {
    *viewX = x;
    *viewY = y - m_scrollY + HeaderHeight();
  }
  LPointRect VisibleRowArea() override;
  void ScrollRowAreaTo(double y) override;

  // ---- What the screen shows ----
  struct Column {
    std::string title;
    double width = 0;
    int alignment = 0;
    bool editable = false, checkBox = false, hidden = false, images = false;
    int kind = 0;
    double minWidth = 0;
    bool outline = false, cellCheckBoxes = false;
  };
  const std::vector<Column>& Columns() const { return m_columns; }
  int RowCount() const { return m_rows; }
  int Reloads() const { return m_reloads; }
  int RowReloads() const { return m_rowReloads; }
  const std::vector<int>& Selection() const { return m_selection; }
  int SortColumn() const { return m_sortColumn; }
  bool SortAscending() const { return m_sortAscending; }
  bool HeaderVisible() const { return m_headerVisible; }
  int ScrolledTo() const { return m_scrolledTo; }
  bool Enabled() const { return m_enabled; }
  // A cell's text as it would be drawn.
  std::string CellText(int row, int column) { return m_client->PeerCellText(row, column); }
  bool Editing() const { return m_editRow >= 0; }
  // The image a cell shows before its text (null: none).
  cairo_surface_t* CellImage(int row, int column) { return m_client->PeerCellImage(row, column); }
  double ScrollY() const { return m_scrollY; }
  // The rows' background: false for the theme's.
  bool RowsBackground(double rgb[3]) const {
    for (int i = 0; i < 3; ++i) rgb[i] = m_background[i];
    return m_hasBackground;
  }
  bool AlternatingRows() const { return m_alternating; }

  // ---- The user ----
  // How a row is pressed, or-ed together: kPressExtend as with the extending modifier,
  // kPressRightButton with the right button.
  enum Press : uint32_t { kPressPlain = 0, kPressExtend = 1u << 0, kPressRightButton = 1u << 1 };
  // A press on a row: plain selects it alone, extend adds it (or removes it when selected);
  // count 2 is a double click. A press below the rows clears the selection.
  void ClickRow(int row, int clickCount = 1, Press press = kPressPlain);
  void ClickHeader(int column) { m_client->PeerHeaderClicked(column); }
  void ClickCheckBox(int row);
  // A click on a row's disclosure triangle (nothing for a row without one).
  void ToggleRow(int row);
  // A row as a tree shows it.
  int RowDepth(int row) { return m_client->PeerRowDepth(row); }
  bool RowHasTriangle(int row) { return m_client->PeerRowExpandable(row); }
  bool RowShowsCheckBox(int row) { return m_client->PeerRowShowsCheckBox(row); }
  bool RowChecked(int row) { return m_client->PeerRowChecked(row); }
  void ResizeColumn(int column, double width) { m_client->PeerColumnResized(column, width); }
  // Opens the editor on a cell (a click into an editable cell of the selected row).
  bool StartEdit(int row, int column);
  // Types a whole new text into the open editor.
  void TypeInEditor(const char* text);
  // Return (commit) or Escape.
  void EndEdit(bool commit = true);
  // Drags the rows and lets go at y points below the top of the first row.
  void DragRows(const std::vector<int>& rows, double endY, double endX = 5);
  // A drag held by hand: pressed on the rows, moved to points of the view's shown rows (y from
  // the top of the shown part, so a point stays where it is on the screen while the rows scroll
  // under it), and let go where the pointer last was.
  void BeginDrag(const std::vector<int>& rows);
  void MoveDragTo(double shownX, double shownY);
  void EndDrag();
  void Focus() { m_client->PeerListFocused(); }
  // Cell controls: opens a cell's list (its entries, and the one shown as chosen), lets it close
  // with a choice (-1: none), types a combo-box cell's text and ends it, clicks a button cell.
  std::vector<std::string> OpenCellList(int row, int column, int* chosen = nullptr);
  void CloseCellList(int chosen) { m_client->PeerCellListClosed(chosen); }
  void EnterCellText(int row, int column, const char* text) { m_client->PeerCellTextEntered(row, column, text); }
  void ClickCellButton(int row, int column) {
    if (m_enabled) m_client->PeerCellButtonClicked(row, column);
  }

 private:
  LListPeerClient* m_client;
  LHeadlessViewPeer* m_view;
  std::vector<Column> m_columns;
  std::vector<int> m_selection;
  int m_rows = 0;
  int m_reloads = 0;
  int m_rowReloads = 0;
  bool m_multiple = true;
  int m_sortColumn = -1;
  bool m_sortAscending = true;
  bool m_headerVisible = true;
  bool m_enabled = true;
  int m_scrolledTo = -1;
  int m_editRow = -1, m_editColumn = -1;
  std::string m_editText;
  double m_scrollY = 0;
  std::string m_emptyText;
  bool m_hasBackground = false, m_alternating = false;
  double m_background[3] = {};
  bool m_dragging = false;
  double m_dragX = 0, m_dragY = 0;  // the pointer in the shown part of the rows
};

class LHeadlessChoicePeer : public LChoicePeer {
 public:
  LHeadlessChoicePeer(bool comboBox, LChoicePeerClient* client, const LPointRect& frame);
  LViewPeer* View() override;
  void SetEntries(const char* const* titles, const bool* separators, int count) override;
  void SetChosen(int position, const char* title) override {
    m_chosen = position;
    m_title = title ? title : "";
  }
  void SetChoiceText(const char* utf8) override { m_text = utf8 ? utf8 : ""; }
  void SetChoiceEnabled(bool enabled) override { m_enabled = enabled; }

  bool IsComboBox() const { return m_comboBox; }
  const std::vector<std::string>& Entries() const { return m_entries; }
  int Chosen() const { return m_chosen; }
  const std::string& Title() const { return m_title; }
  const std::string& Text() const { return m_text; }

  // The user opens the list, chooses the entry at position (separators and disabled choices do
  // nothing) and the list closes.
  void Choose(int position);
  void Type(const char* text) { m_client->PeerChoiceTextEdited(text); }

 private:
  bool m_comboBox;
  LChoicePeerClient* m_client;
  LHeadlessViewPeer* m_view;
  std::vector<std::string> m_entries;
  std::vector<bool> m_separators;
  int m_chosen = -1;
  std::string m_title;
  std::string m_text;
  bool m_enabled = true;
};
