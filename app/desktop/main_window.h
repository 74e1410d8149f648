#pragma once
// LMainWindow: the application's one main window as the window layer knows it: a tool window
// (status bar 800, info bar 9599, an empty content area that the home page fills) that carries
// the main menu with its Window and Help menus, answers the library commands every application
// needs, and closes for a quit request through the close sequence (web access off while the
// service runs, placement "MainWindow" saved, single-instance listener stopped, run-lock gone).
// MainDialog (app/desktop/main_dialog.h) is the accounting application's main window built on it.
//
// On Linux the application menu's items live in the first menu ("Settings..." and "Quit
// Quillmere" end it) and "About Quillmere" heads the Help menu; there is no Services menu, and
// "Hide Others" and "Show All" do not exist.
//
// Main thread only.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/help_links.h"
#include "foundation/text/string.h"

#include "ui/window/menus.h"
#include "ui/window/tool_window.h"

class LSingleInstanceListener;
class LUserNotificationManager;

// True when the run-lock stamp (seconds, then the same moment in milliseconds since 1970) is one
// moment as the clock counts it now: seconds and milliseconds agree within two seconds.
bool LRunLockStampAgrees(const int64_t stamp[2], int64_t nowSeconds, int64_t nowMs);

// Library commands of the main window (four-character codes, first character highest).
constexpr int LFourCC(const char (&code)[5]) {
  return (static_cast<int>(code[0]) << 24) | (static_cast<int>(code[1]) << 16) | (static_cast<int>(code[2]) << 8) |
         static_cast<int>(code[3]);
}
constexpr int kLCmdMainAbout = LFourCC("abou");
constexpr int kLCmdPreferences = LFourCC("pref");
constexpr int kLCmdHideApp = LFourCC("hide");
constexpr int kLCmdQuit = LFourCC("quit");
constexpr int kLCmdCloseMain = LFourCC("clos");
constexpr int kLCmdMaximize = LFourCC("maxi");
constexpr int kLCmdBringAllToFront = LFourCC("bfrt");
constexpr int kLCmdArrangeInFront = LFourCC("frnt");
constexpr int kLCmdCloseAgain = LFourCC("QtNc");
constexpr int kLCmdStartupCommandLine = 3332;
constexpr int kLCmdMainHelp = 9020;
constexpr int kLCmdCheckVersion = 9405;

class LMainWindow : public LToolbarWindow {
 public:
  LMainWindow();
  ~LMainWindow() override;

  // The process's main window (the last one constructed that still lives), or null.
  static LMainWindow* Current();

  // Creates the platform window (titled, closable, miniaturisable, resizable) with the title
  // "Quillmere", the main menu's first level, the status bar and the hidden info bar, then
  // restores the placement "MainWindow" (the default size follows the screen when none is
  // stored) and runs the window's OnCreate. The window is shown unless show is false.
  bool CreateMainWindow(bool show);

  // Adds the menus of a table to the main menu, then the Window and Help menus and the items
  // that close the first menu. Building again leaves one copy of each menu.
  void SetMenuBar(const LMenuTableRow* rows, int count, const LShortcutRow* shortcuts, int shortcutCount);
  // Alt with a letter opens the menu bar's menus.
  bool TakesMnemonics() const override { return false; }
  void RemoveWindowAndHelpMenus();
  void BuildWindowAndHelpMenus();

  // The library commands; the rest go to the tool window's defaults and the dialog base.
  void OnCommand(int command, int extraDetail) override;
  // The shortcut table only: the main window does not close on Escape.
  bool OnShortcutKey(uint32_t keyValue) override;
  void OnHelp() override;
  // Writes the placement under the section: the size is the content's, status bar included.
  void SavePlacement(const char* section) override;

  // A quit request: refused (false) while another modal window is up or CanClose says no;
  // otherwise the close sequence runs and the application ends.
  bool CloseForQuit();
  // A termination signal or a log-out: a modal dialog of the program is cancelled first (its
  // Cancel path runs, so nothing half-entered is stored), then the window closes without a
  // question, as for "Close Program". An alert that is up is waited for.
  void CloseForTermination();
  // The close sequence: web access off while the service runs, then ShutDown.
  void OnClose() override;
  // Hides the window, saves its placement, destroys it, stops the single-instance listener and
  // deletes the run-lock file. Runs once.
  void ShutDown();
  // Hides the window while the service keeps working ("Continue in Background").
  void ContinueInBackground();

  // The content view of the application's modal window when there is one and it is not this
  // window; null otherwise.
  LCocoaView* GetOtherModalView();
  // Sends 'not!' to the window of that modal view when it belongs to a window object.
  bool CancelOtherModalWindow();

  // Brings the window back: de-miniaturised, shown and in front.
  void BringToFront();

  // The menu operations act on the main menu.
  void EnableMenuCommand(int command, bool enabled) override { LMainMenu::EnableCommand(command, enabled); }
  void EnableMenuCommandList(const int* commands, bool enabled) override {
    LMainMenu::EnableCommandList(commands, enabled);
  }
  void EnableMenuCommandRange(int first, int last, bool enabled) override {
    LMainMenu::EnableCommandRange(first, last, enabled);
  }
  void CheckMenuCommandInRange(int first, int last, int command) override {
    LMainMenu::CheckCommandInRange(first, last, command);
  }
  void SetMenuCommandTitle(int command, const char* title) override { LMainMenu::SetCommandTitle(command, title); }
  void SetMenuItemText(int command, const char* title) override { LMainMenu::SetCommandTitle(command, title); }
  void RemoveMenuCommand(int command) override { LMainMenu::RemoveCommand(command); }
  void InsertMenuCommand(int command, const char* title, int beforeCommand) override {
    LMainMenu::InsertCommandBefore(command, beforeCommand, title);
  }
  void InsertMenuSeparatorBefore(int command) override { LMainMenu::InsertSeparatorBefore(command); }

  // The second-instance commands and the options sheet belong to the application's window.
  virtual void ShowOptions() = 0;
  virtual int HandleCommandLine(const std::vector<std::string>& arguments, LLongString& reply) = 0;

  // A short message in the desktop's notification centre, shown for displaySeconds (the
  // notification manager, app/desktop/notifications.h); nothing once the window has shut down.
  void PostUserNotification(const char* text, const char* title, int displaySeconds);
  LUserNotificationManager* Notifications() { return m_notifications.get(); }
  // A click on the notification on show (41) and its dismissal by the user (42).
  virtual void ReservedHook41() {}
  virtual void ReservedHook42() {}

  // The single-instance listener the application started (not owned); ShutDown stops it.
  void SetSingleInstanceListener(LSingleInstanceListener* listener) { m_listener = listener; }
  // True once ShutDown ran: the application's loop ends.
  bool HasShutDown() const { return m_shutDown; }
  bool IsClosing() const { return m_closingMain; }

  // The run-lock file "_quillmere_rl_USER" in the caches folder, held (exclusive lock, 16 bytes
  // of start time) from the window's creation to ShutDown. A file a running instance holds is
  // left alone; one a dead run left is replaced. The user is the account's, never the
  // environment's.
  static bool GetRunLockPath(LShortString& out);

  // Set for a log-out or termination signal; read by ShutDown.
  bool m_systemQuit = false;

 private:
  // True when a dead run had left its file (with a stamp this program wrote): the start then asks
  // whether it crashed or hung, and the dead run's start goes to *deadRunStarted.
  bool CreateRunLock(time_t* deadRunStarted);
  void DeleteRunLock();

  std::unique_ptr<LUserNotificationManager> m_notifications;
  LHelpMenuLinks m_helpLinks;
  LSingleInstanceListener* m_listener = nullptr;
  bool m_shutDown = false;
  bool m_closingMain = false;
  int m_runLockFd = -1;
};
