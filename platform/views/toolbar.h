#pragma once
// LCocoaToolbarImpl: the tool bar of a tool window, a row of buttons with a caption under each
// icon along the top of its content view. It makes one item per described row (separators give
// none), finds items by command ID to enable, hide, show them and give them a drop-down command,
// and turns a click into the item's command for the owning window.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/toolbar_peer.h"
#include "platform/views/view.h"

class LViewWindow;
class LCocoaMenu;

// One row of a tool bar description, held in static tables.
struct LToolBarItemRow {
  uint8_t kind = 0;
  int32_t commandId = 0;
  int32_t iconId = 0;
  const char* name = "";
  const char* label = "";
  const char* toolTip = "";
  bool flag = false;          // not read by the tool bar
  bool toolTipOwned = false;  // set in a copy whose tool tip was extended with a shortcut
  int16_t extra16 = 0;        // three further values, zero in every table
  uint8_t extra8 = 0;
  bool extraFlag = false;
};

// A row as the tool bar keeps it: a copy that owns its texts.
struct LToolBarItemCopy {
  LToolBarItemRow row;
  std::string name, label, toolTip;
};

// What the kinds mean.
bool LToolBarKindIsDropDown(int kind);       // 3, 8, 9, 11, 16, 17, 18
bool LToolBarKindIsWholeDropDown(int kind);  // 9, 16, 18
constexpr int kLToolBarFlexibleSpace = 5;
constexpr int kLToolBarSeparator = 6;
constexpr int kLToolBarUnnamed = 2;  // left out of the saved item list
// The tag of the bar's view: no control ID, so LFindControl never finds it.
constexpr int kLToolBarViewTag = -2147483647 - 1;

// One shown item.
struct LCocoaToolbarItemImpl {
  const LToolBarItemCopy* row = nullptr;
  int commandId = -1;
  int iconId = -1;
  std::string label;
  bool enabled = true;
  bool dropDown = false, dropDownWhole = false;
  int dropDownCommand = 0;
  double width = 48;  // points
  // The base width of the item's button: 48 plain, 58 whole drop-down, 65 split drop-down.
  double BaseWidth() const { return dropDownWhole ? 58 : dropDown ? 65 : 48; }
};

class LCocoaToolbarImpl final : public LToolbarPeerClient {
 public:
  // The owner is the window object whose content view shows the bar.
  LCocoaToolbarImpl(LViewWindow* owner, const char* identifier);
  ~LCocoaToolbarImpl();
  LCocoaToolbarImpl(const LCocoaToolbarImpl&) = delete;
  LCocoaToolbarImpl& operator=(const LCocoaToolbarImpl&) = delete;

  // The rows the items are made from; not owned.
  void SetItems(const std::vector<LToolBarItemCopy>* rows) { m_rows = rows; }
  // Nothing without rows or while the owner is not open; otherwise the bar is put at the top of
  // the owner's content view and every row that is not a separator gets an item, in order.
  void CreateItems();
  void ResetItems();
  // "<identifier>_<label>_<command>"; the flexible space and the separator have fixed names.
  std::string GetItemIdentifier(int row) const;

  // By command ID: the first item that carries it; nothing (false) when none does.
  void EnableItem(int command, bool enabled);
  bool IsItemEnabled(int command) const;
  // Hiding removes the item; showing makes it again at its place among the shown items.
  void ShowItem(int command, bool visible);
  // Only a drop-down item takes one.
  void SetDropDownCommand(int command, int dropDownCommand);
  // The item's caption; the item widens for a caption wider than its button.
  void SetItemLabel(int command, const char* label);
  void DestroyToolbar();

  // A click on the shown item at index: nothing without an open owner or on a disabled item;
  // the owner's edit in progress ends, then the command goes to the owner at once (a drop-down
  // item's arrow part, or any part of a whole drop-down, sends its drop-down command).
  void HandleItemClick(int index, bool arrow);
  void PeerToolbarItemClicked(int index, bool arrow) override { HandleItemClick(index, arrow); }
  // The items that do not fit the bar's width wait in the overflow menu: an entry per item with
  // its caption as title and its command ID as tag (a drop-down item's too: the entry sends the
  // command, never the drop-down command), enabled as the item is. The overflow button opens it.
  int OverflowFrom() const { return m_overflowFrom; }
  LCocoaMenu* OverflowMenu() const { return m_overflowMenu; }
  void PeerToolbarOverflowClicked(double x, double y) override;
  // Fits the items to the bar's present width again; the bar does it when its frame changes.
  void FitToWidth();

  const std::vector<LCocoaToolbarItemImpl>& Items() const { return m_items; }
  const LCocoaToolbarItemImpl* ItemWithCommand(int command) const;
  // The view at the top of the owner's content view (null until the items are made).
  LCocoaView* BarView() const { return m_bar; }
  LToolbarPeer* Peer() const { return m_peer; }
  double BarHeight() const;
  static constexpr double kItemHeight = 56;  // a 42-point button above a 14-point caption

 private:
  LCocoaToolbarItemImpl MakeItem(const LToolBarItemCopy& copy) const;
  static void SetCaption(LCocoaToolbarItemImpl* item, const char* label);
  int IndexOf(int command) const;
  void ShowItems();
  bool OwnerOpen() const;

  LViewWindow* m_owner;
  std::string m_identifier;
  const std::vector<LToolBarItemCopy>* m_rows = nullptr;
  std::vector<LCocoaToolbarItemImpl> m_items;
  LCocoaView* m_bar = nullptr;  // retained; a subview of the owner's content view while shown
  LToolbarPeer* m_peer = nullptr;
  int m_overflowFrom = 0;
  LCocoaMenu* m_overflowMenu = nullptr;  // owned; null while every item fits
};
