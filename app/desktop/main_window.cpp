// The main window: creation and placement, the menu bar with the Window and Help menus, the
// library commands, the quit paths and the close sequence, and the run-lock file.
#include "app/desktop/main_window.h"

#include "app/desktop/crash_reports.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/desktop/about_box.h"
#include "app/desktop/notifications.h"
#include "app/desktop/single_instance.h"
#include "app/install/process_utils.h"
#include "app/service/launch_agent.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "ui/controls/controls.h"
#include "ui/window/keys.h"
#include "ui/window/message_box.h"
#include "ui/window/run_loop.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

LMainWindow* g_mainWindow = nullptr;

constexpr uint32_t kHelpKey = kLKeyCommand | kLKeyShift | '/';

// The items of the application menu that Linux keeps, at the end of the first menu.
const LMenuTableRow kApplicationRows[] = {
    {0, nullptr, -1},
    {kLCmdCloseMain, "Close Window", -1},
    {0, nullptr, -1},
    {kLCmdPreferences, "Settings...", -1},
    {0, nullptr, -1},
    {kLCmdHideApp, "Hide Quillmere", -1},
    {kLCmdQuit, "Quit Quillmere", -1},
};

const LMenuTableRow kWindowAndHelpRows[] = {
    {-1, "Window", -1},
    {kLCmdMaximize, "Maximize", -1},
    {kLCmdMinimize, "Minimize", -1},
    {kLCmdMinimizeAll, "Minimize All", -1},
    {0, nullptr, -1},
    {kLCmdBringAllToFront, "Bring All to Front", -1},
    {kLCmdArrangeInFront, "Arrange in Front", -1},
    {-1, nullptr, -1},
    {-1, "Help", -1},
    {kLCmdMainHelp, "Quillmere Accounting Software Help", -1},
    {0, nullptr, -1},
    {kLCmdMainAbout, "About Quillmere", -1},
    {0, nullptr, -1},
    {kLCmdProductHomePage, "Quillmere Home Page", -1},
    {kLCmdSupportPage, "Technical Support Page", -1},
    {kLCmdSuggestionsPage, "Send Improvement Suggestion or Feedback", -1},
    {kLCmdProblemReportPage, "Send Bug Report", -1},
    {0, nullptr, -1},
    {kLCmdHelpIndex, "Varnholt Software Home Page", -1},
    {0, nullptr, -1},
    {kLCmdCheckVersion, "Check for New Version", -1},
    {9010, "Sign Up for the Version Update Newsletter...", -1},
    {0, nullptr, -1},
    {kLCmdRelatedPrograms, "Varnholt Software Suite...", -1},
    {kLCmdOptionalPrograms, "Optional Programs and Extras...", -1},
    {-1, nullptr, -1},
};

// Keys of the items above that the window's own table does not carry.
const LShortcutRow kApplicationKeys[] = {
    {kLKeyCommand | 'Q', 0, 0, kLCmdQuit},
    {kLKeyCommand | 'H', 0, 0, kLCmdHideApp},
    {kLKeyCommand | 'M', 0, 0, kLCmdMinimize},
    {kLKeyCommand | kLKeyOption | 'M', 0, 0, kLCmdMinimizeAll},
    {kHelpKey, 0, 0, kLCmdMainHelp},
};

// The menu rows and keys in use; the main menu keeps pointers into them.
std::vector<LMenuTableRow>& MenuRows() {
  static auto* rows = new std::vector<LMenuTableRow>;
  return *rows;
}
std::vector<LShortcutRow>& MenuKeys() {
  static auto* keys = new std::vector<LShortcutRow>;
  return *keys;
}

}  // namespace

LMainWindow::LMainWindow() {
  g_mainWindow = this;
  LInstallHelpTopicOpener();
  LSetAboutBoxRunner(&LRunAboutBox);
}

LMainWindow::~LMainWindow() {
  if (!m_shutDown && m_platformWindow) ShutDown();
  DeleteRunLock();
  if (g_mainWindow == this) g_mainWindow = nullptr;
}

LMainWindow* LMainWindow::Current() { return g_mainWindow; }

bool LMainWindow::CreateMainWindow(bool show) {
  if (m_view) return false;
  LGlobalPixelRect screen = LScreenPixelVisibleFrame(0);
  int width = screen.IsEmpty() ? 1024 : screen.Width();
  int height = screen.IsEmpty() ? 768 : screen.Height();
  CreateCocoaWindow(width, height, kLStyleTitled | kLStyleClosable | kLStyleMiniaturizable | kLStyleResizable, false,
                    nullptr);
  if (!m_platformWindow) return false;
  m_platformWindow->SetTitle("Quillmere");
  LMainMenu::SetOwner(this);
  m_statusBar.Create(this);
  m_infoBar.Create();
  m_notifications = std::make_unique<LUserNotificationManager>(this);
  time_t deadRunStarted = 0;
  const bool abnormalEnd = CreateRunLock(&deadRunStarted);
  QueueCommand(kLCmdStartupCommandLine);
  // Placement: without a stored size the default follows the screen, else 100 by 40 units.
  float cw = m_charWidthPixels, ch = m_charHeightPixels;
  int defaultWidth = LRoundHalfUp(100 * cw), defaultHeight = LRoundHalfUp(40 * ch);
  if (LGetSettingInt("MainWindow", "Width", -1) < 0 && LGetSettingInt("MainWindow", "Height", -1) < 0 && !screen.IsEmpty()) {
    defaultWidth = LRoundHalfUp(static_cast<int>(screen.Width() / 8.0) * cw);
    defaultHeight = LRoundHalfUp(static_cast<int>(screen.Height() / 17.0) * ch);
  }
  if (m_manager) m_manager->SetResizableHandler(this);
  RestorePlacement("MainWindow", defaultWidth, defaultHeight, LRoundHalfUp(80 * cw), LRoundHalfUp(36 * ch), false);
  AttachKeyHandler();
  OpenTopLevel(kLPlaceAsIs, false);
  if (!m_platformWindow) return false;
  UpdateCommandStates();
  FitToScreen();
  if (show && LGetSettingInt("Settings", "MainWindowShownAtStartup", 1) != 0) Show(true);
  // The last run left its run-lock file: it crashed, hung and was killed, or a log-out cut it off.
  if (abnormalEnd) AskAboutAbnormalTermination(m_view, deadRunStarted);
  return true;
}

void LMainWindow::SetMenuBar(const LMenuTableRow* rows, int count, const LShortcutRow* shortcuts, int shortcutCount) {
  RemoveWindowAndHelpMenus();
  std::vector<LMenuTableRow>& all = MenuRows();
  all.assign(rows, rows + count);
  // The application items close the first menu: before the row that ends it.
  int depth = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].command != -1) continue;
    depth += all[i].title ? 1 : -1;
    if (depth == 0) {
      all.insert(all.begin() + static_cast<long>(i), std::begin(kApplicationRows), std::end(kApplicationRows));
      break;
    }
  }
  all.insert(all.end(), std::begin(kWindowAndHelpRows), std::end(kWindowAndHelpRows));
  std::vector<LShortcutRow>& keys = MenuKeys();
  keys.assign(shortcuts, shortcuts + shortcutCount);
  keys.insert(keys.end(), std::begin(kApplicationKeys), std::end(kApplicationKeys));
  LMainMenu::BuildFromTable(all.data(), static_cast<int>(all.size()), keys.data(), static_cast<int>(keys.size()));
  LSetupHelpMenu(m_helpLinks, this, kLMainHelpLinks);
}

void LMainWindow::RemoveWindowAndHelpMenus() {
  LCocoaMenu* main = LMainMenu::Get().m_menu;
  if (!main) return;
  LCocoaMenuImpl::RemoveSubmenuTitled(main, "Window");
  LCocoaMenuImpl::RemoveSubmenuTitled(main, "Help");
}

void LMainWindow::BuildWindowAndHelpMenus() {
  LMainMenu::BuildFromTable(kWindowAndHelpRows, static_cast<int>(std::size(kWindowAndHelpRows)), kApplicationKeys,
                            static_cast<int>(std::size(kApplicationKeys)));
}

bool LMainWindow::OnShortcutKey(uint32_t keyValue) { return HandleShortcutKey(keyValue); }

void LMainWindow::OnHelp() { LShowHelpTopic(m_view, "index"); }

void LMainWindow::PostUserNotification(const char* text, const char* title, int displaySeconds) {
  if (m_notifications && !m_shutDown) m_notifications->SendNotification(text, title, "", displaySeconds);
}

void LMainWindow::BringToFront() {
  if (!m_platformWindow) return;
  if (m_platformWindow->IsMiniaturized()) m_platformWindow->Deminiaturize();
  if (!m_platformWindow->IsVisible()) Show(true);
  m_platformWindow->MakeKeyAndOrderFront();
}

void LMainWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kLCmdStartupCommandLine: {
      // The program's own command line runs through the second instance's handler.
      const LProgramArguments& args = LGetProgramArguments();
      std::vector<std::string> own(args.items, args.items + args.count);
      LLongString reply;
      if (own.size() > 1) {
        (void)HandleCommandLine(own, reply);
        if (!reply.IsEmpty()) LLogFormat("Command line: %s", reply.c_str());
      }
      QueueCommand(kLCmdReady);
      return;
    }
    case kLCmdMainHelp:
    case kLCmdHelp:
      OnHelp();
      return;
    case kLCmdCloseAgain:
      OnClose();
      return;
    case kLCmdMainAbout:
      LRunAboutBox(m_view);
      return;
    case kLCmdCloseMain:
    case kLCmdCancel:
      Show(false);
      return;
    case kLCmdHideApp:
      if (m_platformWindow && !m_platformWindow->IsMiniaturized()) m_platformWindow->Miniaturize();
      return;
    case kLCmdMaximize:
      if (!m_platformWindow) return;
      if (m_platformWindow->IsMiniaturized() || !m_platformWindow->IsVisible())
        BringToFront();
      else
        Zoom();
      return;
    case kLCmdBringAllToFront:
    case kLCmdArrangeInFront:
      BringToFront();
      return;
    case kLCmdPreferences:
      ShowOptions();
      return;
    case kLCmdQuit:
      (void)CloseForQuit();
      return;
    case kLCmdSuggestionsPage:
      (void)LOpenSuggestionPage("");
      return;
    default:
      // The share icons' commands and the Help menu's links come before the tool window's.
      if (LHandleShareCommand(this, command) || LHandleHelpMenuCommand(m_helpLinks, command)) return;
      LToolbarWindow::OnCommand(command, extraDetail);
  }
}

void LMainWindow::SavePlacement(const char* section) {
  if (!m_platformWindow || !m_view) return;
  int x = 0, y = 0, width = 0, height = 0;
  GetWindowPosition(&x, &y);
  // The size the placement restores: the content, whose status bar is one of its controls, so the
  // window opens again at the size it was closed at.
  GetClientSize(&width, &height);
  auto set = [section](const char* key, int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    (void)LSetCurrentUserSetting(section, key, text);
  };
  (void)LSetCurrentUserSetting(section, "Maximized",
                               (m_platformWindow->StyleMask() & kLStyleResizable) && IsZoomed() ? "1" : "0");
  set("X", x);
  set("Y", y);
  set("Width", width);
  set("Height", height);
}

LCocoaView* LMainWindow::GetOtherModalView() {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  if (!modal || modal == m_platformWindow) return nullptr;
  return modal->ContentView();
}

bool LMainWindow::CancelOtherModalWindow() {
  LCocoaView* view = GetOtherModalView();
  LWindow* window = view ? LWindowOfView(view) : nullptr;
  if (!window) return false;
  window->QueueCommand(kLCmdCancel);
  return true;
}

bool LMainWindow::CloseForQuit() {
  if (m_shutDown || GetOtherModalView() || LModalLevelCount() > 0 || !CanClose()) return false;
  BringToFront();
  OnClose();
  return true;
}

void LMainWindow::CloseForTermination() {
  if (m_shutDown) return;
  m_systemQuit = true;
  if (CancelOtherModalWindow() || LModalLevelCount() > 0) {
    // The modal run ends first; the close is tried again on a later turn.
    LRunLater(nullptr, [] {
      if (LMainWindow* w = LMainWindow::Current()) w->CloseForTermination();
    });
    return;
  }
  OnClose();
}

void LMainWindow::OnClose() {
  if (m_shutDown) return;
  if (CancelOtherModalWindow()) {
    QueueCommand(kLCmdCloseAgain);
    return;
  }
  m_closingMain = true;
  // Web access goes off with the desktop while the service runs here.
  LServiceStepsAtQuit();
  LPumpPendingEvents();
  ShutDown();
}

void LMainWindow::ContinueInBackground() { Show(false); }

void LMainWindow::ShutDown() {
  if (m_shutDown) return;
  m_shutDown = true;
  m_infoBar.Hide();
  if (m_notifications) {
    m_notifications->DetachWindow();
    m_notifications->RemoveNotification();
    m_notifications.reset();
  }
  if (m_platformWindow) {
    SavePlacement("MainWindow");
    Show(false);
    if (m_manager) m_manager->SetResizableHandler(nullptr);
  }
  LMainMenu::SetOwner(nullptr);
  Destroy();
  if (m_listener) {
    m_listener->StopAccepting();
    m_listener->StopConnections();
    m_listener = nullptr;
  }
  DeleteRunLock();
}

bool LMainWindow::GetRunLockPath(LShortString& out) {
  LShortString caches;
  if (!LGetCachesFolder(caches)) return false;
  struct passwd entry, *found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_name) return false;
  LShortString name;
  LFormatShortText(name, "_quillmere_rl_%s", found->pw_name);
  return LIsSafePathComponent(name.c_str()) && LJoinPathIfFits(out, caches.c_str(), name.c_str());
}

bool LRunLockStampAgrees(const int64_t stamp[2], int64_t nowSeconds, int64_t nowMs) {
  // The seconds and the milliseconds of one moment: a file whose halves disagree was not written
  // by a start of this program.
  const int64_t rebuilt = (nowSeconds - stamp[0]) * 1000 + stamp[1];
  return rebuilt >= nowMs - 2000 && rebuilt <= nowMs + 2000;
}

bool LMainWindow::CreateRunLock(time_t* deadRunStarted) {
  *deadRunStarted = 0;
  LShortString path;
  if (m_runLockFd >= 0 || !GetRunLockPath(path)) return false;
  bool abnormal = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return abnormal;
      }
      struct timespec now;
      clock_gettime(CLOCK_REALTIME, &now);
      int64_t stamp[2] = {static_cast<int64_t>(now.tv_sec),
                          static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_nsec / 1000000)};
      if (write(fd, stamp, sizeof stamp) != static_cast<ssize_t>(sizeof stamp))
        LLogWarningFormat("Run lock: %s could not be written", path.c_str());
      m_runLockFd = fd;
      return abnormal;
    }
    if (errno != EEXIST) return abnormal;
    // A file a running instance holds stays; one a dead run left is read, goes and is made again,
    // so this run is watched too.
    int old = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (old < 0) {
      (void)unlink(path.c_str());
      continue;
    }
    if (flock(old, LOCK_SH | LOCK_NB) != 0) {
      close(old);
      return false;
    }
    int64_t stamp[2] = {0, 0};
    const bool whole = read(old, stamp, sizeof stamp) == static_cast<ssize_t>(sizeof stamp);
    close(old);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nowMs = static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_nsec / 1000000);
    if (whole && LRunLockStampAgrees(stamp, now.tv_sec, nowMs)) {
      abnormal = true;
      *deadRunStarted = static_cast<time_t>(stamp[0]);
    }
    (void)unlink(path.c_str());
  }
  return abnormal;
}

void LMainWindow::DeleteRunLock() {
  if (m_runLockFd < 0) return;
  LShortString path;
  if (GetRunLockPath(path)) (void)unlink(path.c_str());
  close(m_runLockFd);
  m_runLockFd = -1;
}
