#pragma once
// LToolBar: the tool bar of a tool window. It copies the window's item table (a tool tip of a
// command with a shortcut gets the shortcut's text), compares the item names with those saved
// under "ToolBar" for the window, and has the platform tool bar make the items. Items are then
// addressed by command ID. In button-bar mode the items are controls in a window of their own
// and go through the control functions instead.
//
// Main thread only.

#include <string>
#include <vector>

#include "platform/views/toolbar.h"

class LWindow;
struct LShortcutRow;

class LToolBar {
 public:
  using ToolBarItem = LToolBarItemRow;

  LToolBar();
  virtual ~LToolBar();
  LToolBar(const LToolBar&) = delete;
  LToolBar& operator=(const LToolBar&) = delete;

  // Nothing for a count of 0. Otherwise a new platform tool bar for the owner, the rows added
  // and the items applied; a second creation starts again.
  virtual void Create(LWindow* owner, const ToolBarItem* rows, int count, const LShortcutRow* shortcuts,
                      int shortcutCount);
  // The same with a flexible space and the Help item after the window's rows.
  virtual void CreateWithHelp(LWindow* owner, const ToolBarItem* rows, int count,
                              const LShortcutRow* shortcuts, int shortcutCount);
  void AddItems(const ToolBarItem* rows, int count, const LShortcutRow* shortcuts, int shortcutCount);
  // Stores the names of the items under "ToolBar" and the window name (the tool bar is emptied
  // first when they changed), then makes the items.
  void ApplyItems();
  // The rows' names joined by single blanks; unnamed rows and rows of kind 2 are left out.
  std::string GetItemNames() const;
  // The window name and the tool bar's identifier.
  void SetIdentifier(const char* windowName, const char* identifier);

  // ---- Items by command ID ----
  void HideItem(int command, bool hide);
  // Command 0 does nothing.
  void EnableCommand(int command, bool enable);
  bool IsCommandEnabled(int command) const;
  // The item shows a menu arrow whose press sends the drop-down command.
  void SetDropDownCommand(int command, int dropDownCommand);

  const std::vector<LToolBarItemCopy>& ItemList() const { return m_items; }
  LCocoaToolbarImpl* Delegate() const { return m_delegate; }

  // Button-bar values of the window layer.
  float m_buttonBarValues[3] = {2.5f, 2.5f, 1.17f};
  bool m_buttonBar = false;
  int m_buttonBarId = 801;
  LWindow* m_buttonBarWindow = nullptr;  // the window holding the button bar's controls

 private:
  void Start(LWindow* owner);

  LWindow* m_owner = nullptr;
  std::vector<LToolBarItemCopy> m_items;
  std::string m_windowName, m_identifier;
  LCocoaToolbarImpl* m_delegate = nullptr;  // owned
};

// The Help item's command.
constexpr int kLToolBarHelpCommand = 0x61686C70;
