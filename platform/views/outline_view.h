#pragma once
// The shared base of lists and trees: the row and cell models, the view (LCocoaOutlineViewImpl)
// that shows rows through a list peer, and the manager (LCocoaOutlineViewManager) that holds the
// rows as a tree and answers every query from it. A row number is the n-th visible row; the
// manager keeps an index of the visible rows, so finding a row and the row of a node are O(1)
// once the index is built (it is rebuilt after the tree changes shape, and appending to a flat
// list extends it in place).
//
// Reloads: the view is reloaded from the model as a whole, at once or once per pass of the main
// loop (the deferred reload), and each reload selects again the rows it found selected, by node
// identity.
//
// Main thread only; the deferred reload is a task on the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/list_sorter.h"
#include "graphics/image.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/views/view.h"

class LViewWindow;
class LDragSource;
class LCocoaOutlineViewManager;
class LGuiIcon;
class LGuiImageList;

// A colour of a row: components 0 to 1, fully opaque.
struct LRowColor {
  double red = 0, green = 0, blue = 0;
};

// One row, which is at the same time its node in the manager's tree: it owns its children
// (retained) and knows its parent. Removing a row from its parent releases it with its children.
class LCocoaOutlineViewRowModel : public LCocoaObject {
 public:
  LCocoaOutlineViewRowModel() = default;

  // The cell's text; "" when there is no cell or no text. Valid until the cell changes.
  virtual const char* GetColumnText(int dataColumn) = 0;

  LCocoaOutlineViewRowModel* Parent() const { return m_parent; }
  const std::vector<LCocoaOutlineViewRowModel*>& Children() const { return m_children; }
  std::vector<LCocoaOutlineViewRowModel*>& MutableChildren() { return m_children; }
  // Inserts child (retained) at index; a negative index or one past the end appends.
  void InsertChild(LCocoaOutlineViewRowModel* child, int index);
  // Takes the row out of its parent and releases the parent's reference.
  void RemoveFromParent();
  void RemoveAllChildren();

  bool canHaveChildRows = false;
  bool expanded = false;
  bool checkboxState = false;
  bool showCheckBox = true;
  bool hasTextColor = false;
  bool hasBackgroundColor = false;
  LRowColor textColor;
  LRowColor backgroundColor;
  // The state the row's check box shows: -1 while it shows the stored checkboxState; a tree's
  // check box can be set apart from the stored state (LCocoaTreeViewManager::ChangeCheckState).
  int8_t checkButtonState = -1;
  bool ShownChecked() const { return checkButtonState >= 0 ? checkButtonState != 0 : checkboxState; }
  // Steps from the root's children (0 for a top-level row).
  int Depth() const;
  // The row's place in the manager's visible-row index (-1: not visible or index stale).
  int visibleRow = -1;

 protected:
  ~LCocoaOutlineViewRowModel() override;

 private:
  LCocoaOutlineViewRowModel* m_parent = nullptr;
  std::vector<LCocoaOutlineViewRowModel*> m_children;
};

// The root of a manager's tree: a row that holds the top-level rows and has no cells.
class LCocoaOutlineViewRootRow : public LCocoaOutlineViewRowModel {
 public:
  const char* GetColumnText(int) override { return ""; }
};

using LRowArray = std::vector<LCocoaOutlineViewRowModel*>;

// One column as the view shows it, in display order.
struct LOutlineColumn {
  std::string identifier;  // "Title_3", or "LV_CHECKBOX_COLUMN"
  std::string title;
  int dataColumn = -1;  // -1 for the check-box column
  double width = 100;
  double minWidth = 20;
  double maxWidth = 1e6;
  int alignment = 0;
  bool stretches = false;
  bool editable = false;
  bool hidden = false;
  bool resizable = true;
  int kind = 0;  // cell kind: 0 text, 1 pull-down, 2 combo box, 3 editable text, 4 button
  bool sortAscendingPrototype = true;
  bool outline = false;         // shows the hierarchy (trees)
  bool cellCheckBoxes = false;  // a check box before each cell's text (trees with check boxes)
};

constexpr const char* kLCheckboxColumnId = "LV_CHECKBOX_COLUMN";

// The view: the columns, the selection (ascending row indexes), the view flags, and the list peer
// that shows them. It answers the peer's questions from its manager.
class LCocoaOutlineViewImpl : public LCocoaView, public LListPeerClient {
 public:
  LCocoaOutlineViewImpl(const LPointRect& frame, LViewWindow* window);

  LViewWindow* OwnerWindow() const { return m_window; }
  void SetID(int id) { SetTag(id); }
  LCocoaOutlineViewManager* Manager() const { return m_manager.get(); }
  void SetManager(LCocoaOutlineViewManager* manager);  // retained; null detaches
  LListPeer* ListPeer() const { return m_listPeer; }

  // ---- Flags ----
  bool editable = false;
  bool singleRowSelection = false;
  bool sortableHeader = false;
  bool hierarchical = false;
  bool hasCheckboxes = false;
  bool allowsEmptySelection = true;
  bool IsEnabled() const override { return m_enabled; }
  // Then, when editable and there are rows, the manager reloads keeping the selection.
  void SetEnabled(bool enabled) override;

  // ---- Columns, in display order ----
  std::vector<LOutlineColumn>& Columns() { return m_columns; }
  int DisplayColumnOfData(int dataColumn) const;
  int DisplayColumnOfIdentifier(const std::string& identifier) const;
  // Tells the peer about the columns again after a change.
  void ColumnsChanged();
  void SetHeaderVisible(bool visible);
  // The background of rows without a colour of their own, and alternating row backgrounds.
  void SetBackgroundColor(const LRowColor& color);
  void SetUsesAlternatingRowBackgroundColors(bool alternating);
  bool UsesAlternatingRowBackgroundColors() const { return m_alternating; }
  bool HeaderVisible() const { return m_headerVisible; }

  // ---- Rows and selection ----
  // The row count the view was last reloaded with (what a screen shows).
  int NumberOfRows() const { return m_shownRows; }
  // Reloads the whole view from the manager; the selection is cleared.
  void ReloadData();
  void ReloadRow(int row);
  const std::vector<int>& SelectedRows() const { return m_selected; }
  int NumberOfSelectedRows() const { return static_cast<int>(m_selected.size()); }
  int FirstSelectedRow() const { return m_selected.empty() ? -1 : m_selected.front(); }
  bool IsRowSelected(int row) const;
  // Selects the rows (any order; rows outside the view are skipped), adding to the present
  // selection when extend is set. Tells the manager that the selection changed.
  void SelectRowIndexes(const std::vector<int>& rows, bool extend);
  void DeselectAll();
  void DeselectRow(int row);
  void ScrollRowToVisible(int row);
  // Scrolls so that the top of the shown rows is row x row height.
  void ScrollToRow(int row);
  // The model's node of a visible row (right before the view reloads); null when none.
  LCocoaOutlineViewRowModel* ItemAtRow(int row) const;
  int RowForItem(LCocoaOutlineViewRowModel* item) const;

  // ---- Update batches ----
  void BeginUpdates() { ++m_updates; }
  void EndUpdates() {
    if (m_updates > 0) --m_updates;
  }
  bool IsRedrawSuspended() const { return m_updates > 0; }
  // Runs step with any open batch lifted for its duration.
  void RunBlockEvenIfSuspended(const std::function<void()>& step);

  // ---- The cell being edited in place (the keyboard focus in a cell's text field) ----
  bool IsEditingCell() const { return m_editRow >= 0; }
  int EditRow() const { return m_editRow; }
  int EditColumn() const { return m_editColumn; }  // display column
  const std::string& EditText() const { return m_editText; }
  void SetEditText(const char* text) { m_editText = text ? text : ""; }
  // Ends the edit in progress, as when the focus leaves the cell (the end of editing is
  // reported as the platform would).
  void EndCellEditing();
  // Opens the editor on a cell of an editable column; false when the cell cannot be edited.
  bool EditItem(int row, int displayColumn);
  // Shows one cell again; an edit in progress in that row stays open with its text.
  void ReloadCellPreservingFocus(int row, int displayColumn);

  // The keyboard's moves through the rows, as a list on the screen takes them: Up and Down by
  // one row, Page Up and Page Down by the shown rows, Home and End to the ends; with Shift the
  // row joins the selection. Keys with Ctrl, Alt or Super are not taken.
  bool HandleKeyDown(const LKeyEventData& key) override;
  // Whether its rows show check boxes: in the cells of the hierarchy column or a column of their own.
  bool HasCheckBoxes() const;

  // ---- LListPeerClient ----
  int PeerRowCount() override;
  const char* PeerCellText(int row, int column) override;
  bool PeerRowChecked(int row) override;
  bool PeerRowTextColor(int row, double rgb[3]) override;
  bool PeerRowBackgroundColor(int row, double rgb[3]) override;
  cairo_surface_t* PeerCellImage(int row, int column) override;
  void PeerSelectionChanged(const int* rows, int count) override;
  void PeerRowClicked(int row, int clickCount, bool right) override;
  void PeerHeaderClicked(int column) override;
  void PeerCheckBoxClicked(int row) override;
  void PeerColumnResized(int column, double width) override;
  void PeerColumnsMoved(const int* order, int count) override;
  void PeerEditBegan(int row, int column, const char* text) override;
  void PeerEditChanged(int row, int column, const char* text) override;
  void PeerEditEnded(int row, int column, const char* text, bool commit) override;
  void PeerDragBegan(const int* rows, int count) override;
  void PeerDragMoved(double x, double y) override;
  void PeerDragEnded(double x, double y) override;
  void PeerListFocused() override;
  int PeerCellListOpened(int row, int column) override;
  const char* PeerCellListEntry(int index) override;
  int PeerCellListChosenEntry() override;
  void PeerCellListClosed(int index) override;
  void PeerCellTextEntered(int row, int column, const char* text) override;
  void PeerCellButtonClicked(int row, int column) override;
  int PeerRowDepth(int row) override;
  bool PeerRowExpandable(int row) override;
  bool PeerRowExpanded(int row) override;
  bool PeerRowShowsCheckBox(int row) override;
  void PeerRowExpandToggled(int row, bool expand) override;

 protected:
  ~LCocoaOutlineViewImpl() override;

 private:
  LCocoaOutlineViewImpl(const LPointRect& frame, LViewWindow* window, LListPeer* peer);
  void ShowSelection();

  LViewWindow* m_window;
  LListPeer* m_listPeer;
  LRef<LCocoaOutlineViewManager> m_manager;
  std::vector<LOutlineColumn> m_columns;
  std::vector<int> m_selected;
  int m_shownRows = 0;
  int m_updates = 0;
  bool m_enabled = true;
  bool m_headerVisible = true;
  bool m_hasBackground = false;
  LRowColor m_background;
  bool m_alternating = false;
  int m_editRow = -1;
  int m_editColumn = -1;
  bool m_editChanged = false;
  std::string m_editText;
  std::string m_cellText;  // the text handed to the peer last
};

// The manager: the tree of rows, the visible-row index, reloads, the remembered sort, and the
// commands. The list manager (list_view.h) adds columns, cells and handlers.
// Row drags scroll the list while the pointer is held near the top or bottom edge of the shown
// rows: every kLDragAutoScrollMs by one row inside the edge band (one row high), and by one row
// more for each row height the pointer is beyond the shown rows (over the header, or outside the
// list), at most kLDragAutoScrollMaxRows a step.
constexpr int64_t kLDragAutoScrollMs = 50;
constexpr int kLDragAutoScrollMaxRows = 10;

class LCocoaOutlineViewManager : public LCocoaObject, public LListSortState, private LTimerCallback {
 public:
  LCocoaOutlineViewManager(LCocoaOutlineViewImpl* view, LViewWindow* window);

  LCocoaOutlineViewImpl* OutlineView() const { return m_view; }
  LViewWindow* OwnerWindow() const { return m_window; }
  // The view went: nothing touches it any more.
  virtual void DetachView();

  // ---- The tree ----
  LCocoaOutlineViewRowModel* Root() const { return m_root.get(); }
  // Hierarchical views count every row below the root, expanded or not; flat ones the top level.
  unsigned RowCount();
  static unsigned RowCountOfTree(LCocoaOutlineViewRowModel* node);
  // The node shown at a visible row, or null.
  LCocoaOutlineViewRowModel* TreeNodeOfRow(int row);
  // The first node below parent at any depth whose text in dataColumn equals text; parent when
  // none does.
  LCocoaOutlineViewRowModel* TreeNodeOfRowWithText(const char* text, int dataColumn,
                                                   LCocoaOutlineViewRowModel* parent);
  // The first visible row at or after start whose node passes test, or -1.
  int SearchForTreeNode(int start, const std::function<bool(LCocoaOutlineViewRowModel*)>& test);
  int IndexOfNode(LCocoaOutlineViewRowModel* node);
  int VisibleRowCount();
  // The positions among their siblings of the row's node and its ancestors, outermost first;
  // empty for a row without a node.
  std::vector<int> IndexPathOfRow(int row);
  bool IsRowValid(int row) { return row >= 0 && TreeNodeOfRow(row) != nullptr; }
  // Puts row (adopting the caller's reference) under the row whose first-column text is
  // parentText (the root when empty or unmatched), at index (appended when negative).
  void AssignRow(LCocoaOutlineViewRowModel* row, const char* parentText, int index);
  // Appends new rows (each in no parent, adopting the caller's reference) to the top level, as
  // AssignRow of each would.
  template <class Row>
  void AppendRows(const std::vector<Row*>& rows) {
    ReserveRows(rows.size());
    for (Row* row : rows) AssignRow(row, nullptr, -1);
  }
  void DeleteAllRows();
  void DeleteRow(int row);
  // The visible-row index no longer matches the tree.
  void TreeChanged() { m_visibleDirty = true; }
  // Call before a change that moves rows: queues the reload that shows it, keeping the
  // selection as it is now (by node), unless a reload is pending already.
  void WillChangeRows();
  // Expands or collapses a node in the model (ending a row edit); the view follows at the
  // pending reload. False when nothing changed.
  bool SetNodeExpanded(LCocoaOutlineViewRowModel* node, bool expand);
  // Scrolls the node's row into view: at once, or after the pending reload when one is pending.
  void ScrollNodeToVisible(LCocoaOutlineViewRowModel* node);

  // ---- Reloads ----
  void ReloadAndRestoreSelections() { ReloadAndRestoreGivenSelections(nullptr); }
  // Reloads now and selects the given nodes (null: the current selection).
  void ReloadAndRestoreGivenSelections(const LRowArray* nodes);
  // A reload in the next pass of the main loop; a given array replaces the pending selection.
  void QueueReloadAndRestoreSelections(const LRowArray* nodes);
  // Performs the pending reload now (with onlyIfPending false, reloads in any case).
  void ReloadAndRestoreSelectionsNow(bool onlyIfPending = false);
  bool ReloadQueued() const { return m_reloadQueued; }
  bool asyncValid = true;
  // The nodes of the view's selected rows, in row order.
  LRowArray SelectedNodes();

  // A point in screen points (origin at the top left of the main screen) in the owning window's
  // pixels (its content view's coordinates times the backing scale, rounded); (0, 0) when the
  // view is in no window.
  void ScreenPointsToWindowPixels(double x, double y, int* px, int* py);

  // ---- Editing ----
  // Ends an edit in progress in the view.
  void EndRowEditing();
  void EndRowEditing(int row);

  // ---- Sorting ----
  int GetSortColumn() const override { return m_hasSort ? m_sortColumn : 0; }
  bool IsSortAscending() const override { return m_hasSort && m_sortAscending; }
  bool HasSort() const { return m_hasSort; }
  // The view's sort changed (a header click, or by program): remember it and sort every level.
  void SortDescriptorsDidChange(int dataColumn, bool ascending);
  // Sorts again by the remembered sort.
  void SortRows();

  // ---- Commands ----
  int selectionChangeCommand = -1;
  int checkStateChangeCommand = -1;
  int dragStartCommand = -1;
  // With a drag source (not owned), dragged rows leave the view: the screen carries them to other
  // views and windows (see LCocoaListViewManager::DragBegan).
  LDragSource* dragSource = nullptr;
  // The click handler's commands; a handler exists once one was set.
  void SetClickCommand(int command);
  void SetDoubleClickCommand(int command);
  void SetRightClickCommand(int command);
  int ClickCommand() const { return m_clickHandler ? m_clickCommand : -1; }
  int DoubleClickCommand() const { return m_clickHandler ? m_doubleClickCommand : -1; }
  int RightClickCommand() const { return m_clickHandler ? m_rightClickCommand : -1; }
  void CreateClickHandler();
  void DestroyClickHandler() { m_clickHandler = false; }
  // A press on a row reached the view: the click handler posts its command.
  void HandleClick(int row, int clickCount, bool right);
  // The view's selection changed.
  void OutlineViewSelectionDidChange();
  bool ignoreSelectionChange = false;
  bool receivedSelectionChange = false;

  // ---- Images ----
  // The image list; an image index is a position in it.
  std::vector<std::unique_ptr<LGuiCocoaImage>> images;
  // Appends the resource image named by each decimal number of the zero-ended array; a number
  // whose image does not load adds nothing, so the images after it move up.
  void SetImages(const unsigned* resourceNumbers);
  // Appends the icon's image (shared, not copied); its index, or -1 for an icon without one.
  int SetIcon(const LGuiIcon* icon);

  // ---- Hooks of the list manager ----
  virtual void OnSelectionChanged() {}
  virtual void HandleBeginEditing(int row, int displayColumn, const char* text) {}
  virtual void HandleEditChanging(int row, int displayColumn, const char* text) {}
  virtual void HandleEndEditing(int row, int displayColumn, const char* text) {}
  virtual void TextFieldReceivedFocus(int row, int displayColumn, const char* text) {}
  virtual void HandleCheckboxClick(int row) {}
  // The user opened or closed a row's triangle: the node follows and the view reloads now.
  virtual void RowExpandToggled(int row, bool expand);
  virtual bool IsNodeExpandable(LCocoaOutlineViewRowModel* node) { return node->canHaveChildRows; }
  virtual void DragBegan(const int* rows, int count) {}
  virtual void DragMoved(double x, double y) {}
  virtual void DragEnded(double x, double y) {}
  // Sorts the children of one node in place by the remembered sort.
  virtual void SortChildren(LRowArray& children) {}

  // ---- Scrolling while a row is dragged near an edge ----
  // The pointer of the row drag in progress is at x, y (points of the row area, y from the top
  // of the first row): scrolling starts or stops as the pointer nears or leaves an edge. After
  // each step DragMoved hears the point the still pointer is over now.
  void FollowDragPointer(double x, double y);
  void StopDragAutoScroll();
  // Rows to scroll per step of a drag held at shownY points below the top of the shown rows:
  // negative upwards, 0 when the pointer is away from the edges or the rows go no further.
  int DragAutoScrollStep(double shownY);
  virtual const char* CellText(int row, int displayColumn) { return ""; }
  // The image a cell shows, or null.
  virtual cairo_surface_t* CellImage(int row, int displayColumn) { return nullptr; }
  // Cell controls as the view reports them (display columns): a cell's list opens (its number
  // of entries), its entries and the chosen one, the list closes with a choice (-1: none), a
  // combo-box cell's text is entered, a button cell is clicked.
  virtual int CellListOpened(int row, int displayColumn) { return 0; }
  virtual const char* CellListEntry(int index) { return ""; }
  virtual int CellListChosenEntry() { return -1; }
  virtual void CellListClosed(int index) {}
  virtual void CellTextEntered(int row, int displayColumn, const char* text) {}
  virtual void CellButtonClicked(int row, int displayColumn) {}

 protected:
  ~LCocoaOutlineViewManager() override;
  void SortTree(LCocoaOutlineViewRowModel* node);
  void UpdateDragAutoScroll();
  void OnTimer(uint64_t timerId) override;

  LCocoaOutlineViewImpl* m_view;
  LViewWindow* m_window;
  LRef<LCocoaOutlineViewRowModel> m_root;
  // The row drag's pointer (y in the shown rows) and the auto-scroll timer.
  bool m_followingDrag = false;
  double m_dragX = 0, m_dragShownY = 0;
  uint64_t m_autoScrollTimer = 0;
  bool m_hasSort = false;
  int m_sortColumn = 0;
  bool m_sortAscending = true;

 private:
  void RebuildVisibleIndex();
  void AddVisible(LCocoaOutlineViewRowModel* node);
  // Room for count more top-level rows, and in the visible-row index.
  void ReserveRows(size_t count);

  LRowArray m_visible;
  bool m_visibleDirty = false;
  bool m_reloadQueued = false;
  bool m_hasQueuedSelection = false;
  LRowArray m_queuedSelection;  // retained while queued
  LRef<LCocoaOutlineViewRowModel> m_queuedScroll;  // scrolled to after the pending reload
  bool m_clickHandler = false;
  int m_clickCommand = -1;
  int m_doubleClickCommand = -1;
  int m_rightClickCommand = -1;
};
