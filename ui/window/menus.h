#pragma once
// The window layer's menus: LMenu (a platform menu with its owner window and its shortcut table;
// context menus, drop-down menus and the main menu are LMenus), the menu table builder that turns
// rows of command, title and icon number into items, submenus and separators, and LMainMenu, the
// application's main menu (a menu bar in the window of its owner).
//
// Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/views/menu.h"
#include "ui/window/window.h"

// One row of a menu table: command 1 or more with a title is an item, -2 or less with a title an
// item of the negated command without image, -1 with a title opens a submenu, -1 without closes
// it, 0 without a title is a separator; any other row is skipped.
struct LMenuTableRow {
  int command;
  const char* title;
  int icon;
};

// The rows of head, then those of tail, as one table: for the menus and tool bars of a window's
// modes that end alike.
template <class Row, size_t N, size_t M>
constexpr std::array<Row, N + M> LJoinedRows(const Row (&head)[N], const Row (&tail)[M]) {
  std::array<Row, N + M> rows{};
  size_t at = 0;
  for (const Row& row : head) rows[at++] = row;
  for (const Row& row : tail) rows[at++] = row;
  return rows;
}

class LMenu {
 public:
  LMenu() = default;
  ~LMenu();
  LMenu(const LMenu&) = delete;
  LMenu& operator=(const LMenu&) = delete;

  // Makes the platform menu for the owner window (a choice goes to it).
  static void Create(LMenu* menu, LWindow* owner, const char* title);
  // Pops the menu up at x, y: global screen pixels when inScreen, else pixels of the view (the
  // window's content view when null). The menu stays at least 10 points inside its screen. Returns
  // once the menu has closed; a choice goes to window.
  static void PopUpAt(LMenu* menu, LWindow* window, LCocoaView* view, bool inScreen, int x, int y);
  // Pops the menu up where the pointer is; with shiftLeft its right edge stands there instead of
  // its left. Nothing when the backend cannot tell where the pointer is.
  static void PopUpAtMouse(LWindow* window, LMenu* menu, bool shiftLeft);
  // Pops the menu up under the control, at its bottom-left corner, as drop-down buttons do.
  static void PopUpUnderControl(LWindow* window, LMenu* menu, int controlId);

  void AddSeparator();
  // With this menu's shortcut row for the command as its shortcut, when there is one.
  LCocoaMenuItem* AddItem(int command, const char* title);
  // A key value of 0 is AddItem.
  LCocoaMenuItem* AddItemWithShortcut(int command, const char* title, uint32_t keyValue);
  void EnableItem(int command, bool enabled) { LCocoaMenuImpl::EnableItem(m_menu, command, enabled); }
  void CheckItem(int command, bool checked) { LCocoaMenuImpl::CheckItem(m_menu, command, checked); }

  // ---- The menu table builder ----
  // Processes rows from *index until a submenu's end row (consumed) or the row count; *index then
  // stands behind the last row consumed.
  void AddTableItems(const LMenuTableRow* rows, int* index, int count, const LShortcutRow* shortcuts,
                     int shortcutCount);
  // The row at index: a submenu start builds the submenu from the rows after it; a top-level
  // submenu of the same title in the main menu is replaced, not doubled. Returns the next index.
  int AddTableSubmenu(const LMenuTableRow* rows, int index, int count, const LShortcutRow* shortcuts,
                      int shortcutCount);
  LCocoaMenuItem* AddTableItem(int command, const char* title, const LShortcutRow* shortcuts, int shortcutCount,
                               int icon);
  // This menu when its title is the cleaned title, else its top-level submenu of that title.
  LCocoaMenu* FindSubmenu(const char* title);

  int m_kind = 0;
  LCocoaMenu* m_menu = nullptr;
  LWindow* m_owner = nullptr;
  const LShortcutRow* m_shortcuts = nullptr;
  int m_shortcutCount = 0;
  bool m_ownsMenu = true;
};

// The key value of the first shortcut row with the command; 0 when there is none.
LKey FindMenuShortcut(int command, const LShortcutRow* rows, int count);

class LMainMenu {
 public:
  LMainMenu() = delete;
  // The main menu's LMenu (its owner is the main window).
  static LMenu& Get();
  // The main window sets itself as owner when it is made and clears it when it goes.
  static void SetOwner(LWindow* window);
  // Makes the menu (taken) the main menu: the previous one goes, the owner's window shows the new
  // one as its menu bar, and the modal menu lock enables and disables its top level.
  static void Install(LCocoaMenu* menu);
  // Builds the top level of the main menu from a table (see LMenu::AddTableSubmenu).
  static void BuildFromTable(const LMenuTableRow* rows, int count, const LShortcutRow* shortcuts, int shortcutCount);
  static int& Depth();

  static void EnableCommand(int command, bool enabled);
  static bool IsCommandEnabled(int command);
  // A list ended by 0.
  static void EnableCommandList(const int* commands, bool enabled);
  static void EnableCommandRange(int first, int last, bool enabled);
  // Unchecks first to last, then checks command (also outside the range).
  static void CheckCommandInRange(int first, int last, int command);
  static void SetCommandTitle(int command, const char* title);
  static void SetCommandShortcut(int command, const LShortcutRow* rows, int count);
  static bool RemoveCommand(int command);
  static void SetCommandToolTip(int command, const char* text);
  static LCocoaMenuItem* InsertCommandBefore(int command, int reference, const char* title);
  static LCocoaMenuItem* InsertCommandAfter(int command, int reference, const char* title);
  static void InsertSeparatorBefore(int command);
  // A key typed in any window: the enabled main-menu item with that shortcut is chosen. True when
  // one was.
  static bool PerformKeyEquivalent(uint32_t keyValue);
};
