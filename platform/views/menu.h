#pragma once
// The menus of the view layer: LCocoaMenu (a platform menu: a title and its items) and
// LCocoaMenuItem (a title, the command ID as its tag, enabled and checked states, a shortcut, an
// optional submenu), both shown through the backend's menu peers, and LCocoaMenuImpl, the class
// operations through which every menu is made and edited and which every chosen item reaches.
//
// Look-ups by command go through one process-wide index from command ID to its items, so enabling
// or checking a command costs the same however large the menus are; "the first item" of a command
// is the first in depth-first order (items in order, a submenu searched before the next item).
// Menus never change their states by themselves: windows set them by command ID.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/menu_peer.h"
#include "platform/views/key_values.h"

class LCocoaMenu;
class LViewWindow;
class LGuiJPG;

// The title as a menu shows it: single '&' marks removed, "&&" kept as one '&', cut at the first
// tab, at most 259 bytes (never splitting a character).
std::string LStripMnemonics(const char* title);
// Where the title's mnemonic letter (the character after its single '&') starts in the title as
// LStripMnemonics gives it, in bytes; -1 when it has none.
int LMnemonicOffset(const char* title);

class LCocoaMenuItem final : public LMenuItemPeerClient {
 public:
  ~LCocoaMenuItem();
  const std::string& Title() const { return m_title; }
  // The byte in Title() where the mnemonic letter starts, -1 for none.
  int Mnemonic() const { return m_mnemonic; }
  int Tag() const { return m_tag; }
  bool HasAction() const { return m_hasAction; }
  bool IsSeparator() const { return m_separator; }
  bool IsEnabled() const { return m_enabled; }
  bool IsChecked() const { return m_checked; }
  const LKey& Shortcut() const { return m_shortcut; }
  const std::string& ToolTip() const { return m_toolTip; }
  int Image() const { return m_image; }
  LCocoaMenu* Submenu() const { return m_submenu; }
  LCocoaMenu* Menu() const { return m_menu; }
  LMenuItemPeer* Peer() const { return m_peer; }

  void SetTitle(const char* title);
  void SetEnabled(bool enabled);
  void SetChecked(bool checked);
  void SetShortcut(const LKey& key);
  void SetToolTip(const char* text);
  void SetImage(int image) { m_image = image; }
  // Takes the submenu (owned from now on); the previous one is deleted.
  void SetSubmenu(LCocoaMenu* submenu);
  LCocoaMenu* TakeSubmenu();

  void PeerMenuItemChosen() override;

 private:
  friend class LCocoaMenu;
  friend class LCocoaMenuImpl;
  LCocoaMenuItem(int command, const char* title, bool separator);
  void Index(bool add);

  std::string m_title;
  int m_mnemonic = -1;
  bool m_autoMnemonic = false;  // chosen for the item, not marked in its title
  int m_tag = -1;
  bool m_hasAction = true;
  bool m_separator = false;
  bool m_enabled = true;
  bool m_checked = false;
  LKey m_shortcut;
  std::string m_toolTip;
  int m_image = -1;
  LCocoaMenu* m_submenu = nullptr;
  LCocoaMenu* m_menu = nullptr;
  LMenuItemPeer* m_peer = nullptr;
};

class LCocoaMenu {
 public:
  explicit LCocoaMenu(const char* title);
  ~LCocoaMenu();
  LCocoaMenu(const LCocoaMenu&) = delete;
  LCocoaMenu& operator=(const LCocoaMenu&) = delete;

  const std::string& Title() const { return m_title; }
  const std::vector<LCocoaMenuItem*>& Items() const { return m_items; }
  // The item whose submenu this is, or null.
  LCocoaMenuItem* ParentItem() const { return m_parentItem; }
  // The window a choice goes to (the owner-window association), or null.
  LViewWindow* OwnerWindow() const { return m_owner; }
  void SetOwnerWindow(LViewWindow* window) { m_owner = window; }
  LMenuPeer* Peer() const { return m_peer; }

  // Takes the item (owned) and puts it at index (clamped).
  LCocoaMenuItem* Insert(LCocoaMenuItem* item, int index);
  // Takes the item out and deletes it.
  void Remove(LCocoaMenuItem* item);
  int IndexOf(const LCocoaMenuItem* item) const;
  // A deep copy without owner.
  LCocoaMenu* Copy() const;
  // True when this menu is menu or lies inside it.
  bool IsWithin(const LCocoaMenu* menu) const;

 private:
  friend class LCocoaMenuItem;
  std::string m_title;
  std::vector<LCocoaMenuItem*> m_items;
  LCocoaMenuItem* m_parentItem = nullptr;
  LViewWindow* m_owner = nullptr;
  LMenuPeer* m_peer = nullptr;
};

class LCocoaMenuImpl {
 public:
  LCocoaMenuImpl() = delete;

  // A new menu with the cleaned title, owned by the caller. The owner is not stored here.
  static LCocoaMenu* CreateMenu(const char* title, LViewWindow* owner);
  // A new item, not in a menu: tag = the command when it is 0 or more, else -1 and no action.
  static LCocoaMenuItem* CreateItem(int command, const char* title);
  static LCocoaMenuItem* AddItem(LCocoaMenu* menu, int command, const char* title);
  static LCocoaMenuItem* AddItemWithShortcut(LCocoaMenu* menu, int command, const char* title, const LKey& key);
  // In front of the first item with the reference command, in that item's own menu; null when
  // there is none.
  static LCocoaMenuItem* InsertItemBeforeCommand(LCocoaMenu* menu, int command, int reference, const char* title);
  // Right behind the first item with the reference command, in the submenu of that item's parent
  // item; returns the reference item, or null (also when the reference has no parent item).
  static LCocoaMenuItem* InsertItemAfterCommand(LCocoaMenu* menu, int command, int reference, const char* title);
  // Removes every item with the command; true when one was found.
  static bool RemoveItem(LCocoaMenu* menu, int command);
  static void AddSeparator(LCocoaMenu* menu);
  static void InsertSeparatorBeforeCommand(LCocoaMenu* menu, int command);
  // Appends a title item (tag -1) holding the submenu, which it takes; a submenu that already sits
  // in a menu is copied and the copy is used.
  static LCocoaMenuItem* AddSubmenu(LCocoaMenu* menu, const char* title, LCocoaMenu* submenu);
  static void RemoveSubmenu(LCocoaMenu* menu, LCocoaMenu* submenu);
  static void RemoveSubmenuTitled(LCocoaMenu* menu, const char* title);
  // The submenu of the first top-level item whose title equals the cleaned title exactly.
  static LCocoaMenu* GetSubmenu(LCocoaMenu* menu, const char* title);
  static LCocoaMenu* GetSubmenuAtIndex(LCocoaMenu* menu, int index);
  static int GetItemCount(LCocoaMenu* menu);
  static bool GetItemTitle(LCocoaMenu* menu, int index, char* out260);
  static void SetItemTitle(LCocoaMenu* menu, int command, const char* title);
  static void SetItemToolTip(LCocoaMenu* menu, int command, const char* text);
  static void SetItemShortcut(LCocoaMenu* menu, int command, const LKey& key);
  static void EnableItem(LCocoaMenu* menu, int command, bool enabled);
  static bool IsItemEnabled(LCocoaMenu* menu, int command);
  // Every item on the top level of the menu (not inside submenus).
  static void EnableItems(LCocoaMenu* menu, bool enabled);
  // Gives every item of the menu, and of each submenu on its own, a mnemonic letter no other item
  // of that menu holds (LFreeMnemonic's rule): the letters the titles mark are kept in item order
  // while free, and an item whose letter is taken, or that marks none, gets the first free one.
  static void AssignMnemonics(LCocoaMenu* menu);
  // The check mark of the first item with the command only.
  static void CheckItem(LCocoaMenu* menu, int command, bool checked);
  // Every item with the command at any depth, in depth-first order.
  static void FindItems(LCocoaMenu* menu, int command, std::vector<LCocoaMenuItem*>* out);
  static LCocoaMenuItem* FindFirstItem(LCocoaMenu* menu, int command);
  // The item of the menu's tree with the shortcut that is enabled along with every menu above
  // it; null when none is.
  static LCocoaMenuItem* FindEnabledItemForKey(LCocoaMenu* menu, uint32_t keyValue);

  static void SetCurrentPopupMenuWindow(LViewWindow* window) { s_popupWindow = window; }
  static LViewWindow* CurrentPopupMenuWindow() { return s_popupWindow; }
  // A choice: the command goes to the pop-up window, else to the menu's owner, when it is open.
  static void HandleItemClick(LCocoaMenuItem* item);
  static bool WorksWhenModal() { return true; }

  // The desktop key symbol and LKeyModifier bits that show the shortcut; keysym 0 for none.
  static uint32_t KeysymForShortcut(const LKey& key, uint32_t* modifiers);

 private:
  static LViewWindow* s_popupWindow;
};
