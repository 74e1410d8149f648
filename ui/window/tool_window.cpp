// The tool window: opening and the modal run, the tool bar, the client area with its two bars,
// keys, the default commands and the maker pages they open.
#include "ui/window/tool_window.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include <cstdio>
#include <string_view>

#include "foundation/os/secrets.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "platform/backend/backend.h"
#include "platform/backend/mnemonics.h"
#include "platform/views/key_values.h"
#include "platform/views/screens.h"
#include "platform/views/window.h"
#include "platform/views/window_manager.h"
#include "ui/controls/controls.h"
#include "ui/window/embedded_window.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {
// The key code sits in the top byte with no character below it, so Escape compares as 0x35000000.
// The close key is instead a modifier combined with a character.
constexpr uint32_t kEscapeKey = 53u << 24;
constexpr uint32_t kCloseKey = kLKeyCommand | 'W';
constexpr const char* kVersion = "13.00";
}  // namespace

LToolbarWindow::LToolbarWindow() = default;

LToolbarWindow::~LToolbarWindow() = default;

// Creates the window, then names it, then restores its placement and runs it. The name is set only
// after the creation succeeded, so a failed creation leaves it empty and OnDestroy has nothing to
// save under.
bool LToolbarWindow::DoModal(LCocoaView* ownerView, const char* name, int width, int height, int minimumWidth,
                             int minimumHeight) {
  if (m_view) return false;
  LWindow* owner = LWindowOfView(ownerView);
  // The visible area of the owner's screen (the primary without an owner) caps the sizes.
  int screen = 0;
  if (LBackend* b = LGetBackend(); b && owner && owner->m_platformWindow)
    screen = b->ScreenForRect(owner->m_platformWindow->Frame());
  LGlobalPixelRect area = LScreenPixelVisibleFrame(screen);
  // Without a usable screen area the cap is 1048576 pixels, which in practice limits nothing.
  int areaWidth = area.IsEmpty() ? 1 << 20 : area.Width(), areaHeight = area.IsEmpty() ? 1 << 20 : area.Height();
  float cw = m_charWidthPixels, ch = m_charHeightPixels;
  // A width of 80 at 7.5 pixels per character gives 600 pixels. A height of 20 at 16 pixels gives
  // (20 + 10) x 16 = 480, before the screen caps both. Widths below 1 count as 1 and negative
  // heights as 0.
  int w = std::min(LRoundHalfUp(std::max(width, 1) * cw), areaWidth);
  int h = std::min(LRoundHalfUp((std::max(height, 0) + 10) * ch), areaHeight);
  CreateCocoaWindow(w, h, kLStyleTitled | kLStyleClosable | kLStyleResizable, false, nullptr);
  if (!m_platformWindow) return false;

  m_windowName = name ? name : "";
  char unique[260];
  // The random part makes the tool bar's identifier differ from one opening to the next, while
  // placement and item names are stored under the plain window name. If no random bytes can be
  // had, that part is empty.
  LNewUniqueId(unique);
  LShortString identifier;
  LFormatShortText(identifier, "com.varnholtsoftware.quillmere.%s_%s", m_windowName.c_str(), unique);
  m_toolBar.SetIdentifier(m_windowName.c_str(), identifier.c_str());

  // Read again because the window exists only now, and the minimum sizes should follow the
  // character size it has at this point.
  cw = m_charWidthPixels;
  ch = m_charHeightPixels;
  // The minimum gets the same rounding, extra rows and screen cap as the size itself, so the
  // minimum cannot exceed the screen area. Both values must be set before RestorePlacement, which
  // receives them.
  m_minimumWidth = std::min(LRoundHalfUp(std::max(minimumWidth, 0) * cw), areaWidth);
  m_minimumHeight = std::min(LRoundHalfUp((std::max(minimumHeight, 0) + 10) * ch), areaHeight);
  if (m_manager) m_manager->SetResizableHandler(this);
  RestorePlacement(m_windowName.c_str(), w, h, m_minimumWidth, m_minimumHeight, false);
  AttachKeyHandler();
  return RunModal(owner, kLPlaceAsIs);
}

void LToolbarWindow::CreateToolBar(const LToolBarItemRow* rows, int count, const LShortcutRow* shortcuts,
                                   int shortcutCount) {
  if (count <= 0 || !rows) return;
  // The tool bar is part of the content: the window keeps its frame.
  LPointRect frame = m_platformWindow ? m_platformWindow->Frame() : LPointRect{};
  m_toolBar.CreateWithHelp(this, rows, count, shortcuts, shortcutCount);
  // Sets the frame back after the tool bar was made, whatever the creation did to it. The client
  // area therefore shrinks by the tool bar's height instead of the window growing.
  if (m_platformWindow) m_platformWindow->SetFrame(frame);
}

int LGetToolbarHeight(LWindow* window) {
  if (!window || !window->m_view) return 0;
  LCocoaView* bar = window->m_view->ViewWithTag(kLToolBarViewTag);
  // The bar counts only as a direct child of this window's view; one found deeper down belongs to
  // something nested and takes nothing from this client area.
  if (!bar || bar->Superview() != window->m_view || bar->IsHidden()) return 0;
  return static_cast<int>(bar->Frame().height * window->GetBackingScaleFactor());
}

int LGetMenuBarHeight(LWindow* window) {
  if (!window || !window->m_view) return 0;
  LCocoaWindow* shown = window->m_view->Window();
  LWindowPeer* peer = shown ? shown->Peer() : nullptr;
  if (!peer) return 0;
  // The peer's height is in points, so it is scaled before rounding: 25 points at a scale of 1.5
  // are 37.5 and give 38 pixels.
  return static_cast<int>(std::lround(peer->MenuBarHeight() * window->GetBackingScaleFactor()));
}

int LGetTitleBarHeight(LWindow* window) {
  if (!window || !window->m_view) return 0;
  // A child that scrolls inside its parent has no title bar of its own to count.
  if (auto* child = dynamic_cast<LEmbeddedWindow*>(window); child && child->Scrolls()) return 0;
  LCocoaWindow* shown = window->m_view->Window();
  LWindowPeer* peer = shown ? shown->Peer() : nullptr;
  if (!peer) return 0;
  double s = std::max(1.0, shown->BackingScaleFactor());
  double content = peer->ShownFrame().height;
  double title = peer->TitleBarHeight();
  // Rounding the two edges and subtracting keeps title and content adding up to the rounded whole.
  // At scale 1.5 with content 401 and title 29 this is 645 - 602 = 43, where rounding 43.5 alone
  // would give 44 and be a pixel too much.
  return static_cast<int>(std::lround(s * (content + title)) - std::lround(s * content));
}

void LToolbarWindow::GetClientRect(int* x, int* y, int* width, int* height) {
  int contentWidth = 0, contentHeight = 0;
  GetClientSize(&contentWidth, &contentHeight);
  ClientRectFor(contentWidth, contentHeight, x, y, width, height);
}

// Takes the bars off the content from the outside in. For 800 by 600 with a 50 pixel tool bar, a
// 24 pixel status bar and a 30 pixel info bar, the client starts at y 50; the status bar lands at
// 576, the info bar at 546, and 496 pixels of height remain.
void LToolbarWindow::ClientRectFor(int contentWidth, int contentHeight, int* x, int* y, int* width, int* height) {
  *x = 0;
  *y = LGetMenuBarHeight(this) + LGetToolbarHeight(this);
  *width = contentWidth;
  *height = contentHeight - *y;
  double s = GetBackingScaleFactor();
  if (LFindControl(m_view, kLStatusBarId)) {
    int bar = static_cast<int>(LStatusBar::kHeightPoints * s);
    if (m_statusBar.IsShown()) {
      LSetControlRect(this, kLStatusBarId, {0, *y + *height - bar, *width, bar});
      *height -= bar;
    }
    // Runs for a hidden status bar too, and after the bar has its new rectangle when it is shown.
    m_statusBar.PlaceIndicator();
  }
  // Comes after the status bar has taken its share, which is what puts the info bar above it.
  if (m_infoBar.IsShown()) {
    int bar = m_infoBar.BarHeight();
    LSetControlRect(this, kLInfoBarId, {*x, *y + *height - bar, *width, bar});
    *height -= bar;
  }
  *height = std::max(0, *height);
}

// Called for real resizes and also by SetWindowMenu when only the top of the client area moved.
// The derived window gets the remaining client rectangle through OnSize, not the content size.
void LToolbarWindow::OnResize(int width, int height) {
  if (m_view) {
    // The bars along the top and bottom span the content's width; the tool bar stands below the
    // window's own menu bar, where it has one (GTK puts that bar at the top of the content).
    if (LCocoaView* bar = m_view->ViewWithTag(kLToolBarViewTag)) {
      LPointRect f = bar->Frame();
      const double s = GetBackingScaleFactor();
      // Frames are in points while width is in pixels, hence the division: 1200 pixels at scale 2
      // make a bar 600 points wide. Its height is kept.
      bar->SetFrame({f.x, LGetMenuBarHeight(this) / s, width / s, f.height});
    }
  }
  int x = 0, y = 0;
  // The sizes go in by value and come back through pointers to the same variables, so overwriting
  // them during the calculation does no harm.
  ClientRectFor(width, height, &x, &y, &width, &height);
  OnSize(x, y, width, height);
}

bool LToolbarWindow::OnShortcutKey(uint32_t keyValue) {
  // The shortcut table is asked first, so a window that gives Escape or the close key a command of
  // its own keeps it.
  if (HandleShortcutKey(keyValue)) return true;
  if (keyValue == kEscapeKey || keyValue == kCloseKey) {
    EndDialog(kLCmdCancel);
    return true;
  }
  return false;
}

void LToolbarWindow::OnDestroy() {
  if (!m_windowName.empty()) SavePlacement(m_windowName.c_str());
  LBackend* backend = LGetBackend();
  // The platform window has to let go of the menu before the reset below frees it, or it would
  // keep a pointer to a destroyed menu.
  if (m_windowMenu && backend && m_platformWindow && m_platformWindow->Peer())
    backend->SetMenuBar(m_platformWindow->Peer(), nullptr);
  m_windowMenu.reset();
}

void LToolbarWindow::SetWindowMenu(const LMenuTableRow* rows, int count, const LShortcutRow* shortcuts,
                                   int shortcutCount) {
  m_windowMenu = std::make_unique<LMenu>();
  LMenu::Create(m_windowMenu.get(), this, "");
  // Each call consumes the rows of one submenu and returns the index at which the next begins, so
  // the loop has no step of its own.
  for (int i = 0; i < count;) i = m_windowMenu->AddTableSubmenu(rows, i, count, shortcuts, shortcutCount);
  LBackend* backend = LGetBackend();
  if (backend && m_platformWindow && m_platformWindow->Peer() && m_windowMenu->m_menu)
    backend->SetMenuBar(m_platformWindow->Peer(), m_windowMenu->m_menu->Peer());
  // The menu bar's height is part of the client area's top offset, so the layout runs again. A
  // window without a size yet gets its layout from its first resize.
  int width = 0, height = 0;
  GetWindowSize(&width, &height);
  if (width > 0 && height > 0) OnResize(width, height);
}

std::string LToolbarWindow::MenuBarLetters() const {
  std::string letters;
  if (m_windowMenu && m_windowMenu->m_menu)
    for (const LCocoaMenuItem* item : m_windowMenu->m_menu->Items())
      if (item->Mnemonic() >= 0 && static_cast<size_t>(item->Mnemonic()) < item->Title().size())
        letters += LFoldedMnemonic(item->Title()[static_cast<size_t>(item->Mnemonic())]);
  return letters;
}

void LToolbarWindow::EnableWindowMenuItem(int command, bool enabled) {
  if (m_windowMenu) m_windowMenu->EnableItem(command, enabled);
}

bool LToolbarWindow::IsWindowMenuItemEnabled(int command) const {
  return m_windowMenu && LCocoaMenuImpl::IsItemEnabled(m_windowMenu->m_menu, command);
}

bool LToolbarWindow::HasWindowMenuItem(int command) const {
  return m_windowMenu && LCocoaMenuImpl::FindFirstItem(m_windowMenu->m_menu, command);
}

namespace {
// Null until a dialog is registered; the About command then falls back to a message box.
void (*g_aboutBoxRunner)(LCocoaView*) = nullptr;
}  // namespace

void LSetAboutBoxRunner(void (*run)(LCocoaView* owner)) { g_aboutBoxRunner = run; }

// Page commands only build an address and break out to the single open call at the end; the other
// commands finish inside their case and return. An empty address opens nothing, and a failed open
// is ignored.
void LToolbarWindow::OnCommand(int command, int extraDetail) {
  std::string address;
  switch (command) {
    case kLCmdCloseToolWindow:
      // Queued, so the window ends through a later Cancel command and not while this handler is
      // still running.
      QueueCommand(kLCmdCancel);
      return;
    case kLCmdMinimize:
      if (m_platformWindow && !m_platformWindow->IsMiniaturized()) m_platformWindow->Miniaturize();
      return;
    case kLCmdMinimizeAll:
      // This window at once, as Minimize does; the others as the window manager reports them.
      if (m_platformWindow && !m_platformWindow->IsMiniaturized()) m_platformWindow->Miniaturize();
      if (LBackend* backend = LGetBackend()) backend->MinimizeAllWindows();
      return;
    case kLCmdProductHomePage:
      address = LMakeMakerPageAddress("MainWebSite", "/accounting/index.html", nullptr, 0);
      break;
    case kLCmdSupportPage:
      address = LMakeMakerPageAddress("MainWebSite", "/accounting/support.html", nullptr, 0);
      break;
    case kLCmdSuggestionsPage: {
      // The list alternates names and values, and the count passed with it is in pairs: four
      // strings, count 2.
      const char* query[] = {"software", "Quillmere", "version", kVersion};
      address = LMakeMakerPageAddress("SecondWebSite", "/suggestions/index.html", query, 2);
      break;
    }
    case kLCmdProblemReportPage: {
      // The installation identifier and diagnostics leave only through the crash report, after
      // the user agreed; the page gets the version.
      const char* query[] = {"software", "Quillmere", "version", kVersion};
      address = LMakeMakerPageAddress("MainWebSite", "/software/bug.html", query, 2);
      break;
    }
    case kLCmdHelpIndex:
      address = LMakeMakerPageAddress("MainWebSite", "/index.html", nullptr, 0);
      break;
    case kLCmdUserForum:
      address = LMakeMakerPageAddress("Forum", "", nullptr, 0);
      break;
    case kLCmdAbout: {
      // A registered dialog replaces the message box entirely and runs over this window's view.
      if (g_aboutBoxRunner) {
        g_aboutBoxRunner(m_view);
        return;
      }
      LShortString text;
      LFormatShortText(text, "Quillmere Accounting Software\nVersion %s", kVersion);
      LShowInfoMessage(this, text.c_str(), "About Quillmere");
      return;
    }
    case kLCmdRelatedPrograms:
    case kLCmdOptionalPrograms:
      // The related programs and extras are not offered on this system.
      return;
    default:
      LResizableDialog::OnCommand(command, extraDetail);
      return;
  }
  if (!address.empty()) (void)LOpenURL(address.c_str());
}

void LNewUniqueId(char* out) {
  unsigned char b[16] = {};
  // Without random bytes the result is an empty string, not a predictable identifier, so callers
  // must cope with "".
  if (!LRandomBytes(b, sizeof b)) {
    out[0] = 0;
    return;
  }
  // Puts the version in the high half of byte 6 and the variant in the top two bits of byte 8:
  // 0xA7 becomes 0x47 and 0xF3 becomes 0xB3. The other 122 bits stay random.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  // The text takes 36 characters and a terminator, but the bound is fixed at 260, so the caller's
  // buffer must really have that size.
  std::snprintf(out, 260, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}
