// The tree view: the row model, the view's flags and presses, then the manager (items, selection,
// structure, check boxes, label edits, drags).
#include "platform/views/tree_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/text/list_sorter.h"
#include "foundation/text/unicode.h"
#include "platform/backend/list_peer.h"
#include "platform/views/controls.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// ---- Row model ----

const std::vector<std::string>& LCocoaTreeViewRowModel::WritableTypes() {
  // Built at the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<std::string> types{kLTreeViewRowPasteboardType};
  return types;
}

// ---- View ----

void LCocoaTreeViewImpl::SetDefaultSettingsAndFlags(uint32_t flags) {
  // Both flags are set from this one value, not merged with earlier ones: 0x108 gives editing and
  // check boxes, and a later call with 0x100 turns editing off again.
  editable = (flags & 0x8) != 0;
  hasCheckboxes = (flags & 0x100) != 0;
  hierarchical = true;
  ColumnsChanged();
}

// The cast is unchecked, so a tree may be given no manager of another type. Without a manager the
// result is null.
LCocoaTreeViewManager* LCocoaTreeViewImpl::TreeManager() const {
  return static_cast<LCocoaTreeViewManager*>(Manager());
}

void LCocoaTreeViewImpl::PeerRowClicked(int row, int clickCount, bool right) {
  if (right) {
    if (SendCommandWithKey(&kLRightMouseKey, OwnerWindow())) return;
  } else {
    // Reached for presses other than right ones; a right press leaves an edit in progress alone
    // here.
    LoseEditControlFocus();
  }
  LCocoaOutlineViewImpl::PeerRowClicked(row, clickCount, right);
}

bool LCocoaTreeViewImpl::HandleKeyDown(const LKeyEventData& key) {
  constexpr uint32_t kLeft = 0xff51, kRight = 0xff53, kPlus = 0x2b, kMinus = 0x2d, kKpAdd = 0xffab, kKpSubtract = 0xffad;
  bool open = key.keysym == kRight || key.keysym == kPlus || key.keysym == kKpAdd;
  bool close = key.keysym == kLeft || key.keysym == kMinus || key.keysym == kKpSubtract;
  if (!open && !close) return LCocoaOutlineViewImpl::HandleKeyDown(key);
  // With a modifier held these keys are refused outright and do not reach the outline view, unlike
  // the keys handed on above.
  if (key.modifiers & (kKeyModShift | kKeyModCtrl | kKeyModAlt | kKeyModSuper)) return false;
  int row = FirstSelectedRow();
  // With a row selected the key counts as handled even when the tree is disabled or the row has
  // nothing to open; without a selection it is left to others.
  if (!IsEnabled() || row < 0 || !PeerRowExpandable(row)) return row >= 0;
  // Toggled only on a real change, so Right on an open row does nothing but is still taken.
  if (PeerRowExpanded(row) != open) PeerRowExpandToggled(row, open);
  return true;
}

// ---- Manager ----

LCocoaTreeViewManager::LCocoaTreeViewManager(LCocoaTreeViewImpl* tree, LViewWindow* window)
    : LCocoaOutlineViewManager(tree, window) {
  // The one column shows the hierarchy; it takes up the tree's size changes.
  LOutlineColumn column;
  column.identifier = kLTreeViewColumnId;
  column.dataColumn = 0;
  column.width = kLTreeViewMinColumnWidth;
  column.minWidth = kLTreeViewMinColumnWidth;
  column.stretches = true;
  column.editable = true;  // as far as the tree is
  column.outline = true;
  column.cellCheckBoxes = true;  // as far as the tree has them
  // Sorting is by text, ignoring case, with numbers compared by value.
  m_hasSort = true;
  m_sortColumn = 0;
  m_sortAscending = true;
  if (tree) {
    // Replaces whatever columns the tree had, so Columns()[0] is the outline column that
    // SetMinColumnWidth widens later.
    tree->Columns().assign(1, column);
    tree->SetManager(this);
    tree->ColumnsChanged();
  }
}

void LCocoaTreeViewManager::DetachView() {
  // Gives up the reference to a dragged item, so a drag that ends after this calls no handler.
  m_dragged = {};
  LCocoaOutlineViewManager::DetachView();
}

int LCocoaTreeViewManager::TreeId() const { return m_view ? m_view->Tag() : -1; }

// ---- Items ----

namespace {
// The sign is tested before the cast, since -1 (no image) would turn into a huge unsigned index.
// With 4 images, 0 to 3 pass.
bool InList(int image, size_t count) { return image >= 0 && static_cast<size_t>(image) < count; }
}  // namespace

LCocoaTreeViewRowModel* LCocoaTreeViewManager::CreateItem(const char* text, int image, uint64_t data) {
  auto* item = new LCocoaTreeViewRowModel;
  item->text = text ? text : "";
  item->data = data;
  item->canShowImage = true;
  // An index outside the list is dropped, not kept for later, so the image list has to be filled
  // before the items are made.
  if (InList(image, images.size())) item->image = image;
  return item;
}

LCocoaTreeViewRowModel* LCocoaTreeViewManager::Insert(LCocoaTreeViewRowModel* item, LCocoaTreeViewRowModel* parent,
                                                      int index) {
  // Announced before the model changes, with TreeChanged after it; DeleteItem keeps the same
  // order.
  WillChangeRows();
  LCocoaOutlineViewRowModel* into = parent ? static_cast<LCocoaOutlineViewRowModel*>(parent) : m_root.get();
  into->InsertChild(item, index);
  // Must follow InsertChild, or the item's only reference would go. The pointer returned is
  // borrowed and lasts as long as the tree holds the item.
  item->Release();  // the parent holds it now
  TreeChanged();
  return item;
}

LCocoaTreeViewRowModel* LCocoaTreeViewManager::AddItem(const char* text, LCocoaTreeViewRowModel* parent,
                                                       LCocoaTreeViewRowModel* after, int image, uint64_t data) {
  LCocoaOutlineViewRowModel* into = parent ? static_cast<LCocoaOutlineViewRowModel*>(parent) : m_root.get();
  const auto& children = into->Children();
  int index = -1;
  // Among children A, B, C, `after` = A gives index 1. For C, or for an item that is not a child
  // of this parent, the index stays -1, which appends; testing the last child first spares the
  // search in the common case.
  if (after && !children.empty() && children.back() != after) {
    auto found = std::find(children.begin(), children.end(), after);
    if (found != children.end()) index = static_cast<int>(found - children.begin()) + 1;
  }
  LCocoaTreeViewRowModel* item = Insert(CreateItem(text, image, data), parent, index);
  // Done after the insertion because the depth follows from the parent. A Depth() of 3 asks for
  // 200 + 3 * 16 = 248 points.
  SetMinColumnWidth(kLTreeViewMinColumnWidth + kLTreeViewIndentPerLevel * item->Depth());
  // Opens collapsed ancestors too, so adding a child to a closed branch opens it.
  EnsureVisible(item);
  return item;
}

LCocoaTreeViewRowModel* LCocoaTreeViewManager::AddItemFirst(const char* text, LCocoaTreeViewRowModel* parent,
                                                            int image, uint64_t data) {
  LCocoaTreeViewRowModel* item = Insert(CreateItem(text, image, data), parent, 0);
  EnsureVisible(item);
  return item;
}

void LCocoaTreeViewManager::SetMinColumnWidth(double width) {
  if (!m_view || m_view->Columns().empty()) return;
  LOutlineColumn& column = m_view->Columns()[0];
  // The minimum only grows: deleting deep items does not narrow it, and adding more items at a
  // known depth causes no new layout.
  if (width <= column.minWidth) return;
  column.minWidth = width;
  // A column already wider than the new minimum keeps its width: 300 stays 300 when the minimum
  // goes from 216 to 232.
  column.width = std::max(column.width, width);
  m_view->ColumnsChanged();
}

double LCocoaTreeViewManager::OutlineColumnMinWidth() const {
  return m_view && !m_view->Columns().empty() ? m_view->Columns()[0].minWidth : kLTreeViewMinColumnWidth;
}

namespace {
// Shows one item's row again, when it has one in the view.
void ReloadItemRow(LCocoaOutlineViewManager* manager, LCocoaTreeViewRowModel* item) {
  LCocoaOutlineViewImpl* view = manager->OutlineView();
  if (!view || manager->ReloadQueued()) return;  // the pending reload shows it
  int row = manager->IndexOfNode(item);
  // An item without a row, such as one in a closed branch, needs nothing: CellText and CellImage
  // read the model when its row is shown.
  if (row >= 0) view->ReloadRow(row);
}
}  // namespace

// Shows just this row again and announces no change of structure, so the call itself does not move
// the item to the place its new text would sort to.
void LCocoaTreeViewManager::SetText(const char* text, LCocoaTreeViewRowModel* item) {
  if (!item) return;
  item->text = text ? text : "";
  ReloadItemRow(this, item);
}

char* LCocoaTreeViewManager::GetText(char* buffer, LCocoaTreeViewRowModel* item) const {
  // Ended first, so a null item gives an empty string. The buffer itself must not be null.
  buffer[0] = 0;
  if (item) LCopyUtf8Truncated(buffer, item->text.c_str(), 260);
  return buffer;
}

void LCocoaTreeViewManager::SetImage(int image, LCocoaTreeViewRowModel* item) {
  // As -1 is outside the list, this cannot take an image away from an item.
  if (!item || !InList(image, images.size())) return;
  item->image = image;
  ReloadItemRow(this, item);
}

void LCocoaTreeViewManager::SetSelectedImage(int image, LCocoaTreeViewRowModel* item) {
  if (!item || !InList(image, images.size())) return;
  item->selectedImage = image;
  ReloadItemRow(this, item);
}

int LCocoaTreeViewManager::ImageForItem(LCocoaTreeViewRowModel* item) const {
  // 0 is also the answer for an item that really has the first image; only the item's own image
  // field tells the two apart.
  return item && InList(item->image, images.size()) ? item->image : 0;
}

void LCocoaTreeViewManager::SetData(uint64_t data, LCocoaTreeViewRowModel* item) {
  if (item) item->data = data;
}

void LCocoaTreeViewManager::DeleteItem(LCocoaTreeViewRowModel* item) {
  // An item without a parent is not in the tree, so there is nothing to remove.
  if (!item || !item->Parent()) return;
  WillChangeRows();
  // Ended while the item is still in the tree, since HandleEndEditing looks the item up by its
  // row.
  EndRowEditing();
  // Drops the drag with its item; DragMoved and DragEnded then find nothing to carry.
  if (m_dragged.get() == item) m_dragged = {};
  // This may free the item, so it is not touched below.
  item->RemoveFromParent();
  TreeChanged();
}

// ---- Selection and rows ----

LCocoaTreeViewRowModel* LCocoaTreeViewManager::GetSelectedItem() {
  // Row numbers match the model only after a pending reload. With several rows selected, the first
  // one answers.
  ReloadAndRestoreSelectionsNow(true);
  return m_view ? GetItem(m_view->FirstSelectedRow()) : nullptr;
}

void LCocoaTreeViewManager::SelectItem(LCocoaTreeViewRowModel* item) {
  if (!m_view) return;
  if (!item) {
    ReloadAndRestoreSelectionsNow(true);
    m_view->DeselectAll();
    return;
  }
  // The order matters: a closed ancestor hides the item's row, and the row number is right only
  // once the reload has followed the expansion.
  ExpandAncestors(item);
  ReloadAndRestoreSelectionsNow(true);
  int row = IndexOfNode(item);
  // An item that still has no row, such as one not in the tree, leaves the selection as it was.
  if (row < 0) return;
  m_view->SelectRowIndexes({row}, false);
  m_view->ScrollRowToVisible(row);
}

LPointRect LCocoaTreeViewManager::GetItemRect(LCocoaTreeViewRowModel* item) {
  if (!item || !m_view) return {};
  ReloadAndRestoreSelectionsNow(true);
  int row = IndexOfNode(item);
  if (row < 0) return {};
  double h = m_view->ListPeer() ? m_view->ListPeer()->RowHeight() : 17;
  double scale = LViewBackingScale(m_view);
  // Row 3 with 17-point rows at scale 2 gives y = 102 and height = 34, so the rectangle's y is
  // -136.
  double y = std::floor(row * h * scale), height = std::floor(h * scale);
  return {0, -(y + height), std::floor(m_view->Frame().width * scale), height};
}

// ---- Structure ----

namespace {
LCocoaTreeViewRowModel* Sibling(LCocoaTreeViewRowModel* item, int step) {
  if (!item || !item->Parent()) return nullptr;
  const auto& siblings = item->Parent()->Children();
  auto found = std::find(siblings.begin(), siblings.end(), item);
  if (found == siblings.end()) return nullptr;
  // Signed, so that stepping back from the first item gives -1 and fails the range test instead of
  // wrapping. Each call searches the siblings from the front.
  long at = (found - siblings.begin()) + step;
  if (at < 0 || at >= static_cast<long>(siblings.size())) return nullptr;
  return static_cast<LCocoaTreeViewRowModel*>(siblings[at]);
}
}  // namespace

LCocoaTreeViewRowModel* LCocoaTreeViewManager::FirstChildOfItem(LCocoaTreeViewRowModel* item) const {
  const LCocoaOutlineViewRowModel* node = item ? static_cast<LCocoaOutlineViewRowModel*>(item) : m_root.get();
  return node->Children().empty() ? nullptr : static_cast<LCocoaTreeViewRowModel*>(node->Children().front());
}

LCocoaTreeViewRowModel* LCocoaTreeViewManager::NextSiblingOfItem(LCocoaTreeViewRowModel* item) const {
  return Sibling(item, 1);
}

LCocoaTreeViewRowModel* LCocoaTreeViewManager::PreviousSiblingOfItem(LCocoaTreeViewRowModel* item) const {
  return Sibling(item, -1);
}

void LCocoaTreeViewManager::ExpandAncestors(LCocoaTreeViewRowModel* item) {
  if (!item) return;
  std::vector<LCocoaOutlineViewRowModel*> chain;
  // Collected from the inside out, then expanded in reverse: for an item in B inside A the chain
  // is B, A, and A opens first. The item itself and the invisible root are left out.
  for (LCocoaOutlineViewRowModel* p = item->Parent(); p && p != m_root.get(); p = p->Parent()) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) SetNodeExpanded(*it, true);
}

void LCocoaTreeViewManager::EnsureVisible(LCocoaTreeViewRowModel* item) {
  if (!item) return;
  ExpandAncestors(item);
  ScrollNodeToVisible(item);
}

// ---- Check boxes ----

void LCocoaTreeViewManager::ChangeCheckState(int row, bool check) {
  LCocoaTreeViewRowModel* item = m_view && m_view->hasCheckboxes ? GetItem(row) : nullptr;
  if (!item) return;
  // Sets the shown state alone and sends no command, whereas HandleCheckboxClick changes the
  // stored state too and reports it.
  item->checkButtonState = check ? 1 : 0;
  ReloadItemRow(this, item);
}

bool LCocoaTreeViewManager::IsRowChecked(int row) {
  LCocoaTreeViewRowModel* item = m_view && m_view->hasCheckboxes ? GetItem(row) : nullptr;
  return item && item->ShownChecked();
}

void LCocoaTreeViewManager::HandleCheckboxClick(int row) {
  LCocoaTreeViewRowModel* item = m_view && m_view->hasCheckboxes ? GetItem(row) : nullptr;
  if (!item || !item->showCheckBox) return;
  // Inverts what the user sees, not the stored state, which may differ after ChangeCheckState; the
  // two lines below bring both into step.
  bool on = !item->ShownChecked();
  item->checkboxState = on;
  item->checkButtonState = on ? 1 : 0;
  ReloadItemRow(this, item);
  // Sent last, so the receiver reads the new state, and the item is not used afterwards should the
  // receiver delete it.
  m_view->SendCommand(checkStateChangeCommand, m_window);
}

// ---- Answers to the view ----

const char* LCocoaTreeViewManager::CellText(int row, int) {
  LCocoaTreeViewRowModel* item = GetItem(row);
  // Points into the item's own string, so it is good only until the text changes or the item goes.
  return item ? item->text.c_str() : "";
}

cairo_surface_t* LCocoaTreeViewManager::CellImage(int row, int) {
  LCocoaTreeViewRowModel* item = GetItem(row);
  if (!item || !item->canShowImage || images.empty()) return nullptr;
  int image = item->image;
  // A selected row without a valid selected image falls back to the plain one: image 2 with
  // selectedImage -1 still shows image 2.
  if (m_view && m_view->IsRowSelected(row) && InList(item->selectedImage, images.size())) image = item->selectedImage;
  // Checked again because the index was tested against the list as it stood when it was set.
  return InList(image, images.size()) ? images[image]->GetSurface() : nullptr;
}

void LCocoaTreeViewManager::OnSelectionChanged() {
  if (!m_view) return;
  // Rows that change between selected and not show their selected image, or stop showing it.
  const std::vector<int>& now = m_view->SelectedRows();
  // The search needs the selected rows in ascending order. Going from {2, 5} to {5, 7} reloads row
  // 2 here, then 5 and 7 below.
  for (int row : m_selectedIndexes)
    if (!std::binary_search(now.begin(), now.end(), row)) m_view->ReloadRow(row);
  for (int row : now) m_view->ReloadRow(row);
  // Stored last, as the first loop needs the previous rows. These are row numbers, not items.
  m_selectedIndexes = now;
}

void LCocoaTreeViewManager::HandleEndEditing(int row, int, const char* text) {
  if (!editHandler) return;
  LCocoaTreeViewRowModel* item = GetItem(row);
  // The text goes to the handler alone; the item keeps its old text unless the handler calls
  // SetText.
  if (item && IndexOfNode(item) >= 0) editHandler->OnEndLabelEdit(TreeId(), item, text ? text : "");
}

const char* LCocoaTreeViewManager::PasteboardTypeForItem(LCocoaTreeViewRowModel* item) const {
  return item && tvDragHandler ? kLTreeViewRowPasteboardType : nullptr;
}

void LCocoaTreeViewManager::DragBegan(const int* rows, int count) {
  if (!tvDragHandler || !m_view || count <= 0) return;
  std::vector<int> selection;
  for (int i = 0; i < count; ++i)
    if (TreeNodeOfRow(rows[i])) selection.push_back(rows[i]);
  if (selection.empty()) return;
  // Of several dragged rows all become selected, but only the first one's item is carried. The
  // reference keeps it alive during the drag.
  m_dragged = LRef<LCocoaTreeViewRowModel>::Share(GetItem(selection.front()));
  m_view->SelectRowIndexes(selection, false);
  m_view->SendCommand(dragStartCommand, m_window);
  // Both are tested again because the command's receiver may have cleared the handler, deleted the
  // item or detached the view.
  if (tvDragHandler && m_dragged) tvDragHandler->OnDragStart(TreeId(), m_dragged.get());
}

void LCocoaTreeViewManager::DragMoved(double x, double y) {
  if (m_dragged) FollowDragPointer(x, y);
}

void LCocoaTreeViewManager::DragEnded(double, double y) {
  // Comes before the early returns, so scrolling stops however the drag ends.
  StopDragAutoScroll();
  // Moved into a local, so DraggedItem() is already null during OnDrop while the item stays alive
  // until this method returns.
  LRef<LCocoaTreeViewRowModel> dragged = std::move(m_dragged);
  m_dragged = {};
  if (!dragged || !tvDragHandler || !m_view) return;
  // Keeps the manager alive should the handler take the tree down during the drop.
  LRef<LCocoaObject> keepAlive = LRef<LCocoaObject>::Share(this);
  double h = m_view->ListPeer() ? m_view->ListPeer()->RowHeight() : 17;
  LCocoaTreeViewRowModel* target = nullptr;
  // With 17-point rows, y = 40 falls in row 2. In a tree of 5 rows, y = 85 is past the end and the
  // target stays null, as it does above the top. The range is tested before the cast because an
  // int cannot hold every double.
  if (std::isfinite(y) && y >= 0 && h > 0 && y / h < VisibleRowCount()) target = GetItem(static_cast<int>(y / h));
  // An item dropped on itself or inside its own branch goes nowhere.
  for (LCocoaOutlineViewRowModel* p = target; p; p = p->Parent())
    if (p == dragged.get()) return;
  // A null target passes the branch test above and is reported too.
  tvDragHandler->OnDrop(TreeId(), dragged.get(), target);
}

void LCocoaTreeViewManager::SortChildren(LRowArray& children) {
  bool ascending = m_sortAscending;
  // Stable, so items with equal texts keep their order among themselves in both directions.
  std::stable_sort(children.begin(), children.end(), [ascending](LCocoaOutlineViewRowModel* a, LCocoaOutlineViewRowModel* b) {
    int order = LCompareNatural(a->GetColumnText(0), b->GetColumnText(0));
    // Both comparisons are strict, as the sort requires: equal texts must not come before each
    // other. Ascending puts "item 2" before "item 10".
    return ascending ? order < 0 : order > 0;
  });
}

LCocoaTreeViewImpl* LMakeTreeView(LViewWindow* window, int id, uint32_t flags, const LPointRect& frame) {
  if (!window || !window->m_view) return nullptr;
  auto* tree = new LCocoaTreeViewImpl(frame, window);
  tree->SetID(id);
  tree->SetHeaderVisible(false);
  auto* manager = new LCocoaTreeViewManager(tree, window);
  manager->Release();  // the tree holds it
  tree->SetDefaultSettingsAndFlags(flags);
  window->m_view->AddSubview(tree);
  // Only after AddSubview, since this gives up the creator's reference. The caller gets a borrowed
  // pointer and must not release it.
  tree->Release();  // the content view holds it now
  return tree;
}
