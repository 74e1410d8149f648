#pragma once
// The tree view: a one-column hierarchy of labelled items with optional images, data words and
// check boxes, shown by the outline view of outline_view.h. LCocoaTreeViewManager is its whole
// programming interface. An item handle is the item's row model; null stands for the invisible
// root wherever a parent is asked for.
//
// Changes of the tree's shape (adding, deleting, expanding, collapsing) are made to the model at
// once and answered from it at once; the view shows them at one reload in the next pass of the
// main loop, so filling a tree of thousands of items costs one reload. Operations that work on
// the view's rows (selecting, reading the selection, an item's rectangle) perform a pending
// reload first.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/views/outline_view.h"

class LCocoaTreeViewManager;
class LCocoaTreeViewRowModel;

// The only column of a tree, and the key its items are sorted under.
constexpr const char* kLTreeViewColumnId = "TVCOLUMN";
// The only pasteboard type a dragged tree item offers; the pasteboard carries only this marker,
// the manager keeps the dragged items.
constexpr const char* kLTreeViewRowPasteboardType = "com.varnholtsoftware.LCocoaTreeViewRowModel";
// The outline column is at least this wide, and 16 points wider for each level below the top.
constexpr double kLTreeViewMinColumnWidth = 200;
constexpr double kLTreeViewIndentPerLevel = 16;

// Told about a finished label edit; the handler decides whether the item takes the new text.
class LTreeViewLabelEditHandler {
 public:
  virtual ~LTreeViewLabelEditHandler() = default;
  virtual void OnEndLabelEdit(int treeId, LCocoaTreeViewRowModel* item, const char* text) = 0;
};

// Items can be dragged only while a drag handler is set. A drag within the tree ends over an item
// (null: below the last row); the handler decides what the drop does.
class LTreeViewDragHandler {
 public:
  virtual ~LTreeViewDragHandler() = default;
  virtual void OnDragStart(int treeId, LCocoaTreeViewRowModel* item) {}
  virtual void OnDrop(int treeId, LCocoaTreeViewRowModel* item, LCocoaTreeViewRowModel* target) {}
};

// One item: its text, images (indexes into the manager's image list, -1 for none), data word.
class LCocoaTreeViewRowModel : public LCocoaOutlineViewRowModel {
 public:
  LCocoaTreeViewRowModel() { canHaveChildRows = true; }
  // Every column reads the one item.
  const char* GetColumnText(int) override { return text.c_str(); }
  // The pasteboard types a dragged item offers.
  static const std::vector<std::string>& WritableTypes();

  std::string text;
  int image = -1;
  int selectedImage = -1;
  bool canShowImage = true;
  uint64_t data = 0;
};

class LCocoaTreeViewImpl : public LCocoaOutlineViewImpl {
 public:
  LCocoaTreeViewImpl(const LPointRect& frame, LViewWindow* window) : LCocoaOutlineViewImpl(frame, window) {
    hierarchical = true;
  }
  // Editable with bit 3 (0x8) of the flags, check boxes with bit 8 (0x100); always hierarchical.
  void SetDefaultSettingsAndFlags(uint32_t flags);
  LCocoaTreeViewManager* TreeManager() const;
  // A press: text editing elsewhere in the window loses the focus first. A right press sends the
  // right-mouse key's command; only when none was delivered does the list handle it.
  void PeerRowClicked(int row, int clickCount, bool right) override;
  // Right (or +) opens and Left (or -) closes the first selected row, without modifiers; the
  // other keys as the outline view takes them.
  bool HandleKeyDown(const LKeyEventData& key) override;
};

class LCocoaTreeViewManager : public LCocoaOutlineViewManager {
 public:
  // Becomes the tree's manager (the tree retains it) with its one column.
  LCocoaTreeViewManager(LCocoaTreeViewImpl* tree, LViewWindow* window);
  LCocoaTreeViewImpl* TreeView() const { return static_cast<LCocoaTreeViewImpl*>(OutlineView()); }

  // ---- Items ----
  // A new item with a reference for the caller, not yet in the tree; it shows the image with
  // that index when the index lies inside the image list.
  LCocoaTreeViewRowModel* CreateItem(const char* text, int image, uint64_t data);
  // Adds an item under parent (null: the root): directly after `after` when that is one of
  // parent's children other than the last, else as the last child. Widens the column's minimum
  // for deep items and makes the item visible.
  LCocoaTreeViewRowModel* AddItem(const char* text, LCocoaTreeViewRowModel* parent, LCocoaTreeViewRowModel* after,
                                  int image, uint64_t data);
  LCocoaTreeViewRowModel* AddItemLast(const char* text, LCocoaTreeViewRowModel* parent, int image, uint64_t data) {
    return AddItem(text, parent, nullptr, image, data);
  }
  // The parent's first child; the column's width is left alone.
  LCocoaTreeViewRowModel* AddItemFirst(const char* text, LCocoaTreeViewRowModel* parent, int image, uint64_t data);
  void SetText(const char* text, LCocoaTreeViewRowModel* item);
  // The text cut to 259 bytes into a 260-byte buffer; empty for a null item. Returns buffer.
  char* GetText(char* buffer, LCocoaTreeViewRowModel* item) const;
  // Nothing for an index outside the image list.
  void SetImage(int image, LCocoaTreeViewRowModel* item);
  void SetSelectedImage(int image, LCocoaTreeViewRowModel* item);
  // 0 when the item has no image or it is not in the list.
  int ImageForItem(LCocoaTreeViewRowModel* item) const;
  void SetData(uint64_t data, LCocoaTreeViewRowModel* item);
  uint64_t DataForItem(LCocoaTreeViewRowModel* item) const { return item ? item->data : 0; }
  // Removes the item with its children; the handle is gone afterwards.
  void DeleteItem(LCocoaTreeViewRowModel* item);

  // ---- Selection and rows ----
  LCocoaTreeViewRowModel* GetSelectedItem();
  // Null clears the selection; else expands the ancestors, selects the item's row alone and
  // scrolls to it.
  void SelectItem(LCocoaTreeViewRowModel* item);
  // The item's visible row; -1 for null or an item not shown.
  int GetItemIndex(LCocoaTreeViewRowModel* item) { return item ? IndexOfNode(item) : -1; }
  LCocoaTreeViewRowModel* GetItem(int row) { return static_cast<LCocoaTreeViewRowModel*>(TreeNodeOfRow(row)); }
  // The item's row rectangle in backing pixels with y replaced by -(y + height); zero for null.
  LPointRect GetItemRect(LCocoaTreeViewRowModel* item);

  // ---- Structure ----
  LCocoaTreeViewRowModel* GetRoot() const { return FirstChildOfItem(nullptr); }
  LCocoaTreeViewRowModel* FirstChildOfItem(LCocoaTreeViewRowModel* item) const;
  LCocoaTreeViewRowModel* NextSiblingOfItem(LCocoaTreeViewRowModel* item) const;
  LCocoaTreeViewRowModel* PreviousSiblingOfItem(LCocoaTreeViewRowModel* item) const;
  void ExpandItem(LCocoaTreeViewRowModel* item) { SetNodeExpanded(item, true); }
  void CollapseItem(LCocoaTreeViewRowModel* item) { SetNodeExpanded(item, false); }
  void ExpandTreeRoot() { ExpandItem(GetRoot()); }
  // Every ancestor, the outermost first.
  void ExpandAncestors(LCocoaTreeViewRowModel* item);
  // Expands the ancestors, then scrolls the item's row into view.
  void EnsureVisible(LCocoaTreeViewRowModel* item);
  // The minimum width of the outline column in points.
  double OutlineColumnMinWidth() const;

  // ---- Check boxes ----
  // The check box shown in the row; the item's stored state is left alone.
  void ChangeCheckState(int row, bool check);
  // False for a negative row or a row whose cell shows no check box.
  bool IsRowChecked(int row);

  // ---- Handlers (not owned) ----
  LTreeViewLabelEditHandler* editHandler = nullptr;
  LTreeViewDragHandler* tvDragHandler = nullptr;
  // The pasteboard type a dragged item is written as; null (nothing can be dragged) without a
  // drag handler.
  const char* PasteboardTypeForItem(LCocoaTreeViewRowModel* item) const;
  // The item a drag in progress carries, or null.
  LCocoaTreeViewRowModel* DraggedItem() const { return m_dragged.get(); }

  // ---- Answers to the view ----
  bool IsNodeExpandable(LCocoaOutlineViewRowModel* node) override { return !node->Children().empty(); }
  const char* CellText(int row, int displayColumn) override;
  cairo_surface_t* CellImage(int row, int displayColumn) override;
  void OnSelectionChanged() override;
  void HandleCheckboxClick(int row) override;
  void HandleEndEditing(int row, int displayColumn, const char* text) override;
  void DragBegan(const int* rows, int count) override;
  // A dragged item held near the top or bottom edge scrolls the tree.
  void DragMoved(double x, double y) override;
  void DragEnded(double x, double y) override;
  void SortChildren(LRowArray& children) override;
  void DetachView() override;

 private:
  LCocoaTreeViewRowModel* Insert(LCocoaTreeViewRowModel* item, LCocoaTreeViewRowModel* parent, int index);
  void SetMinColumnWidth(double width);
  int TreeId() const;

  std::vector<int> m_selectedIndexes;  // the rows selected at the last selection change
  LRef<LCocoaTreeViewRowModel> m_dragged;
};

// Makes a tree as the window layer does: a subview of the window's content view with the control
// ID and flags, without a header, with its manager. Null without a content view.
LCocoaTreeViewImpl* LMakeTreeView(LViewWindow* window, int id, uint32_t flags, const LPointRect& frame);
