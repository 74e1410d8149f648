#pragma once
// The list peer: a multi-column list of rows in its own scroll container.
// Main thread only; who makes and deletes the peers: platform/backend/backend.h.

#include <cstdint>

#include "platform/backend/view_peer.h"

// A multi-column list of rows in its own scroll container. The list never holds the rows: it
// asks its client for the row count at each Reload and for each cell's text when it shows the
// cell, so a model of many rows is shown without copying it. Rows are visible rows counted
// from 0; columns are display columns (the order the list shows).
struct LListColumnLayout {
  const char* title = "";
  double width = 100;     // points
  double minWidth = 20;   // points
  int alignment = 0;      // 0 left, 1 right, 2 centre
  bool editable = false;  // its text cells may be edited in place
  bool checkBox = false;  // the column shows each row's check box instead of a text
  bool hidden = false;
  bool resizable = true;
  bool images = false;    // its text cells may show an image before the text (PeerCellImage)
  // It takes a share of the width the list has beyond its columns (a name column), so that no
  // text of it is cut while the list has room.
  bool stretches = false;
  // The cells' control: 0 text, 1 a pull-down list, 2 a combo box (a list and a typed text),
  // 3 editable text, 4 a button.
  int kind = 0;
  // Trees: the column that shows the hierarchy (each row indented by its depth, with a
  // disclosure triangle where the row can be expanded), and a check box before the text of each
  // row whose cell shows one (PeerRowShowsCheckBox; its state is PeerRowChecked).
  bool outline = false;
  bool cellCheckBoxes = false;
};

// What a list reports to its model, and the questions it asks while it shows rows.
class LListPeerClient {
 public:
  virtual int PeerRowCount() = 0;
  // The text of a cell; the pointer stays valid until the next call on the client.
  virtual const char* PeerCellText(int row, int column) = 0;
  virtual bool PeerRowChecked(int row) = 0;
  // The colour a row's text or background is drawn in (red, green, blue from 0 to 1); false
  // where the row keeps the theme's own.
  virtual bool PeerRowTextColor(int row, double rgb[3]) { return false; }
  virtual bool PeerRowBackgroundColor(int row, double rgb[3]) { return false; }
  // The image a cell of a column with images shows before its text, or null for none. The
  // surface stays the client's; it lives as long as the client's image list.
  virtual cairo_surface_t* PeerCellImage(int row, int column) { return nullptr; }
  // The user changed the selection to these rows (ascending).
  virtual void PeerSelectionChanged(const int* rows, int count) = 0;
  // A press on a row, after the selection it made (count 1 or 2; right for the other button).
  virtual void PeerRowClicked(int row, int clickCount, bool right) = 0;
  virtual void PeerHeaderClicked(int column) = 0;
  virtual void PeerCheckBoxClicked(int row) = 0;
  virtual void PeerColumnResized(int column, double width) = 0;
  // The user moved a column by its header: order[i] is the display column, as numbered before
  // the move, that now stands at i (count is the number of columns).
  virtual void PeerColumnsMoved(const int* order, int count) {}
  // In-place editing of a text cell: the editor opened with text, its text changed, it closed
  // with the final text (commit false: the user cancelled it).
  virtual void PeerEditBegan(int row, int column, const char* text) = 0;
  virtual void PeerEditChanged(int row, int column, const char* text) = 0;
  virtual void PeerEditEnded(int row, int column, const char* text, bool commit) = 0;
  // A row drag: it began on these rows, moved, and ended at a point in the list's row area
  // (points from the top of the first row; y may be negative or below the last row).
  virtual void PeerDragBegan(const int* rows, int count) = 0;
  virtual void PeerDragMoved(double x, double y) = 0;
  virtual void PeerDragEnded(double x, double y) = 0;
  virtual void PeerListFocused() = 0;
  // Cells with a list (pull-down and combo-box columns): the user opens a cell's list, which the
  // client fills; it answers the number of entries, then each entry's title and the entry shown
  // as chosen (-1: none). The list closes with the entry the user chose (-1: none).
  virtual int PeerCellListOpened(int row, int column) { return 0; }
  virtual const char* PeerCellListEntry(int index) { return ""; }
  virtual int PeerCellListChosenEntry() { return -1; }
  virtual void PeerCellListClosed(int index) {}
  // Combo-box cells: the user ended typing or choosing with this text.
  virtual void PeerCellTextEntered(int row, int column, const char* text) {}
  // Button cells: the user clicked the cell's button (which does not select the row).
  virtual void PeerCellButtonClicked(int row, int column) {}
  // Trees: a row's depth (0 for the top level, and for every row of a flat list), whether it
  // can be expanded and is, and whether its cell shows a check box.
  virtual int PeerRowDepth(int row) { return 0; }
  virtual bool PeerRowExpandable(int row) { return false; }
  virtual bool PeerRowExpanded(int row) { return false; }
  virtual bool PeerRowShowsCheckBox(int row) { return false; }
  // The user opened (expand) or closed a row's disclosure triangle.
  virtual void PeerRowExpandToggled(int row, bool expand) {}

 protected:
  ~LListPeerClient() = default;
};

class LListPeer {
 public:
  // The list's view peer, made with it: the caller places it in the view tree, deletes this list
  // peer first and the view peer after it.
  virtual ~LListPeer() = default;
  virtual LViewPeer* View() = 0;
  virtual void SetColumns(const LListColumnLayout* columns, int count) = 0;
  // The model changed as a whole: rowCount rows now, nothing selected.
  virtual void Reload(int rowCount) = 0;
  // One row's cells changed.
  virtual void ReloadRow(int row) = 0;
  virtual void SetSelection(const int* rows, int count) = 0;
  virtual void SetMultipleSelection(bool multiple) = 0;
  virtual void ScrollToRow(int row) = 0;
  // The header shows the sort arrow on column (-1: none).
  virtual void SetSortIndicator(int column, bool ascending) = 0;
  virtual void SetHeaderVisible(bool visible) = 0;
  virtual void SetListEnabled(bool enabled) = 0;
  // Opens the in-place editor on a text cell of an editable column.
  virtual void BeginEdit(int row, int column) = 0;
  // A row drag in progress (PeerDragBegan) becomes a drag the screen carries to other views
  // and windows, as LViewPeer::BeginDrag; the list then reports no PeerDragMoved or
  // PeerDragEnded for it. False when the screen starts none.
  virtual bool BeginDrag(const char* type, LDragSourcePeerClient* source) { return false; }
  virtual void CancelDrag(LDragSourcePeerClient* source) {}
  // The background of rows without a colour of their own: rgb (red, green, blue from 0 to 1) or
  // the theme's when null, every other row a shade darker when alternating.
  virtual void SetRowsBackground(const double* rgb, bool alternating) = 0;
  // The text shown while the list has no rows (empty: none), dark grey and centred, 20 points
  // below the top of the shown rows.
  virtual void SetEmptyText(const char* utf8) = 0;
  // The height of every row in points.
  virtual double RowHeight() = 0;
  // The height of the column header in points (0 while it is hidden).
  virtual double HeaderHeight() = 0;
  // Where a point of the row area (points from the top left of the first row) lies in the list's
  // view (points from the view's top left): less the scroll position, below the header and
  // inside any frame the list draws around its rows.
  virtual void RowAreaPointToView(double x, double y, double* viewX, double* viewY) = 0;
  // The part of the row area shown: x and y are the scroll position (points from the left edge
  // and the top of the first row), width and height the size of the shown part.
  virtual LPointRect VisibleRowArea() = 0;
  // Scrolls the rows so that the shown part starts y points below the top of the first row
  // (kept within the rows).
  virtual void ScrollRowAreaTo(double y) = 0;
};
