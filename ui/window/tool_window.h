#pragma once
// LToolbarWindow: the resizable modal window with a tool bar at the top, a status bar (control
// 800) at the bottom, an info bar (control 9599) above the status bar and, in between, a list or
// a drawn view. Every list, report and preview window derives from it and gets the same default
// commands, close keys (Escape and Ctrl+W), placement memory and client-area arithmetic.
//
// Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "foundation/text/string.h"
#include "net/web_links.h"
#include "ui/controls/info_bar.h"
#include "ui/controls/status_bar.h"
#include "ui/window/tool_bar.h"
#include "ui/window/window.h"

struct LMenuTableRow;

// Commands of the default handler.
constexpr int kLCmdRelatedPrograms = 98;
constexpr int kLCmdCloseToolWindow = 801;
// Window > Minimize (Ctrl+M: the window the command came from) and Minimize All (Ctrl+Alt+M).
constexpr int kLCmdMinimize = 0x6D696E69;     // 'mini'
constexpr int kLCmdMinimizeAll = 0x6D696E61;  // 'mina'
constexpr int kLCmdOptionalPrograms = 9002;
constexpr int kLCmdProductHomePage = 9005;
constexpr int kLCmdSupportPage = 9006;
constexpr int kLCmdSuggestionsPage = 9007;
constexpr int kLCmdProblemReportPage = 9008;
constexpr int kLCmdHelpIndex = 9009;
constexpr int kLCmdUserForum = 9014;
constexpr int kLCmdAbout = 9090;

class LToolbarWindow : public LResizableDialog {
 public:
  LToolbarWindow();
  // The info bar, status bar and tool bar go in that order; the window base ends the window.
  ~LToolbarWindow() override;

  // Creates the window (style titled, closable, resizable) with the name under which its
  // placement is saved, width in character widths and height in character heights (+ 10), at
  // most the visible area of the screen, and runs it modally over the owner view's window.
  // Returns at once when the window already has a view. True when it ended with OK.
  bool DoModal(LCocoaView* ownerView, const char* name, int width, int height, int minimumWidth,
               int minimumHeight);

  void EndDialog(int code) override { LMacWindow::EndDialog(code); }
  // The default commands of every tool window (see the kLCmd constants); the rest go to the
  // dialog base.
  void OnCommand(int command, int extraDetail) override;
  // Builds the tool bar from the window's rows followed by a flexible space and the Help item,
  // keeping the window's frame.
  virtual void CreateToolBar(const LToolBarItemRow* rows, int count, const LShortcutRow* shortcuts,
                             int shortcutCount);
  // The client rectangle in pixels below the menu bar and the tool bar and above the status and
  // info bars, for the
  // window's present content size; places both bars on the way.
  void GetClientRect(int* x, int* y, int* width, int* height);
  void OnResize(int width, int height) override;
  void RelayoutForClientSize(int widthPixels, int heightPixels) override { OnResize(widthPixels, heightPixels); }
  // The key method of list windows: the shortcut table, then Escape and Ctrl+W end the window
  // with Cancel; every other key stays unhandled.
  bool OnShortcutKey(uint32_t keyValue) override;
  // Saves the placement under the window name.
  void OnDestroy() override;

  const std::string& WindowName() const { return m_windowName; }
  int MinimumWidth() const { return m_minimumWidth; }
  int MinimumHeight() const { return m_minimumHeight; }

  // The window's own menu bar, built from a menu table (see LMenu::AddTableSubmenu); its items'
  // commands go to the window. It goes with the window.
  void SetWindowMenu(const LMenuTableRow* rows, int count, const LShortcutRow* shortcuts, int shortcutCount);
  std::string MenuBarLetters() const override;
  // Enables the window menu's item of the command; nothing without one.
  void EnableWindowMenuItem(int command, bool enabled);
  bool IsWindowMenuItemEnabled(int command) const;
  bool HasWindowMenuItem(int command) const;

  LToolBar m_toolBar;
  LStatusBar m_statusBar;
  LInfoBar m_infoBar{this};

 private:
  // GetClientRect for a content of width by height pixels (as a resize reports it).
  void ClientRectFor(int contentWidth, int contentHeight, int* x, int* y, int* width, int* height);

  std::string m_windowName;
  int m_minimumWidth = 0, m_minimumHeight = 0;
  std::unique_ptr<class LMenu> m_windowMenu;
};

// The pixel height of the window's visible tool bar; 0 without one.
int LGetToolbarHeight(LWindow* window);
// The pixel height of the menu bar at the top of the window's content (the main window's); 0
// without one.
int LGetMenuBarHeight(LWindow* window);
// The title bar the window manager draws above the window's content, in pixels: round(s x
// (content + title bar height)) - round(s x content height). 0 until the window manager has
// told its frame, for a child window that scrolls, and without a window or view.
int LGetTitleBarHeight(LWindow* window);

// A new random (version 4) UUID as lower-case text into a 260-byte buffer.
void LNewUniqueId(char* out);

// The application's About dialog for command 9090 (run modally over the owner view); without one
// a message box names the version.
void LSetAboutBoxRunner(void (*run)(LCocoaView* owner));

