// LMenu (creation, pop-ups, items), the menu table builder, then the main menu.
#include "ui/window/menus.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/views/event_monitor.h"
#include "platform/views/screens.h"
#include "platform/views/window.h"
#include "ui/controls/controls.h"

namespace {

constexpr int kMenuInset = 10;  // points a context menu keeps from its screen's edges

// An estimate of a context menu's size in points, for keeping it on its screen.
LPointRect EstimatedSize(LCocoaMenu* menu) {
  double width = 0, height = 0;
  LBackend* b = LGetBackend();
  for (LCocoaMenuItem* i : menu->Items()) {
    double w = 0, h = 0;
    if (b && b->TextMetrics() && !i->IsSeparator()) b->TextMetrics()->MeasureSystemText(i->Title().c_str(), &w, &h);
    width = std::max(width, w + 60);
    height += i->IsSeparator() ? 8 : 24;
  }
  return {0, 0, width, height};
}

}  // namespace

LKey FindMenuShortcut(int command, const LShortcutRow* rows, int count) {
  for (int i = 0; rows && i < count; ++i)
    if (rows[i].command == command) {
      LKey k(rows[i].key, rows[i].flags1 != 0);
      return k;
    }
  LKey none;
  none.shifted = 0;
  return none;
}

// ---- LMenu ----

LMenu::~LMenu() {
  if (m_ownsMenu) delete m_menu;
}

void LMenu::Create(LMenu* menu, LWindow* owner, const char* title) {
  if (menu->m_ownsMenu) delete menu->m_menu;
  menu->m_menu = LCocoaMenuImpl::CreateMenu(title, owner);
  menu->m_menu->SetOwnerWindow(owner);
  menu->m_owner = owner;
}

void LMenu::PopUpAt(LMenu* menu, LWindow* window, LCocoaView* view, bool inScreen, int x, int y) {
  LBackend* b = LGetBackend();
  if (!menu || !menu->m_menu || !window || !window->m_platformWindow || !b) return;
  LCocoaWindow* w = window->m_platformWindow;
  double px, py;
  int screen = -1;
  if (inScreen) {
    LPointRect p = LScreenRectFromPixels({x, y, x + 1, y + 1}, &screen);
    px = p.x;
    py = p.y;
  } else {
    // View pixels to screen points: the view's place in its window, then the window's frame.
    double s = w->BackingScaleFactor();
    px = x / s;
    py = y / s;
    for (LCocoaView* v = view ? view : window->m_view; v && !v->IsWindowContentView(); v = v->Superview()) {
      px += v->Frame().x;
      py += v->Frame().y;
    }
    px += w->Frame().x;
    py += w->Frame().y;
    screen = b->ScreenForRect({px, py, 1, 1});
  }
  if (screen >= 0 && screen < b->ScreenCount()) {
    LPointRect f = b->Screen(screen).frame, size = EstimatedSize(menu->m_menu);
    if (px < f.x + kMenuInset)
      px = f.x + kMenuInset;
    else if (px + size.width > f.x + f.width - kMenuInset)
      px = f.x + f.width - kMenuInset - size.width;
    if (py + size.height > f.y + f.height - kMenuInset)
      py = f.y + f.height - kMenuInset - size.height;
    else if (py < f.y + kMenuInset)
      py = f.y + kMenuInset;
  }
  LCocoaMenuImpl::SetCurrentPopupMenuWindow(window);
  if (w->Level() != kLPopUpMenuWindowLevel) w->OrderFront();
  b->PopUpMenu(menu->m_menu->Peer(), w->Peer(), px, py);
  LCocoaMenuImpl::SetCurrentPopupMenuWindow(nullptr);
}

void LMenu::PopUpAtMouse(LWindow* window, LMenu* menu, bool shiftLeft) {
  LBackend* b = LGetBackend();
  double x = 0, y = 0;
  if (!menu || !menu->m_menu || !b || !LGetMouseLocation(&x, &y)) return;
  if (shiftLeft) x -= EstimatedSize(menu->m_menu).width;
  int screen = b->ScreenForRect({x, y, 1, 1});
  LGlobalPixelRect p = LScreenRectToGlobalPixels(screen, {x, y, 1, 1});
  PopUpAt(menu, window, nullptr, true, p.left, p.top);
}

void LMenu::PopUpUnderControl(LWindow* window, LMenu* menu, int controlId) {
  LCocoaView* control = window ? LFindControl(window->m_view, controlId) : nullptr;
  if (!control) return;
  double s = window->GetBackingScaleFactor();
  PopUpAt(menu, window, control, false, 0, static_cast<int>(control->Frame().height * s));
}

void LMenu::AddSeparator() { LCocoaMenuImpl::AddSeparator(m_menu); }

LCocoaMenuItem* LMenu::AddItem(int command, const char* title) {
  LKey key = FindMenuShortcut(command, m_shortcuts, m_shortcutCount);
  if (key.value) return LCocoaMenuImpl::AddItemWithShortcut(m_menu, command, title, key);
  return LCocoaMenuImpl::AddItem(m_menu, command, title);
}

LCocoaMenuItem* LMenu::AddItemWithShortcut(int command, const char* title, uint32_t keyValue) {
  if (!keyValue) return AddItem(command, title);
  return LCocoaMenuImpl::AddItemWithShortcut(m_menu, command, title, LKey(keyValue));
}

// ---- The table builder ----

void LMenu::AddTableItems(const LMenuTableRow* rows, int* index, int count, const LShortcutRow* shortcuts,
                          int shortcutCount) {
  while (*index < count) {
    const LMenuTableRow& r = rows[*index];
    if (r.command >= 1 && r.title) {
      AddTableItem(r.command, r.title, shortcuts, shortcutCount, r.icon);
    } else if (r.command <= -2 && r.title) {
      AddTableItem(-r.command, r.title, shortcuts, shortcutCount, -1);
    } else if (r.command == -1 && r.title) {
      ++LMainMenu::Depth();
      *index = AddTableSubmenu(rows, *index, count, shortcuts, shortcutCount);
      --LMainMenu::Depth();
      continue;
    } else if (r.command == 0 && !r.title) {
      AddSeparator();
    } else if (r.command == -1 && !r.title) {
      ++*index;
      return;
    }
    ++*index;
  }
}

int LMenu::AddTableSubmenu(const LMenuTableRow* rows, int index, int count, const LShortcutRow* shortcuts,
                           int shortcutCount) {
  const LMenuTableRow& r = rows[index];
  std::string title = LStripMnemonics(r.title);
  // Rebuilding the main menu replaces a top-level menu of the same title.
  if (LCocoaMenu* existing = LMainMenu::Get().FindSubmenu(title.c_str()); existing && LMainMenu::Depth() == 0)
    LCocoaMenuImpl::RemoveSubmenu(m_menu, existing);
  if (r.command != -1 || !r.title) {
    if (r.title) AddTableItem(r.command <= -2 ? -r.command : r.command, r.title, shortcuts, shortcutCount, r.icon);
    return index + 1;
  }
  LCocoaMenu* submenu = LCocoaMenuImpl::CreateMenu(title.c_str(), m_owner);
  submenu->SetOwnerWindow(m_owner);
  LCocoaMenuImpl::AddSubmenu(m_menu, r.title, submenu);  // the bar shows the mnemonic
  LMenu filler;
  filler.m_menu = submenu;
  filler.m_owner = m_owner;
  filler.m_ownsMenu = false;
  int next = index + 1;
  filler.AddTableItems(rows, &next, count, shortcuts, shortcutCount);
  return next;
}

LCocoaMenuItem* LMenu::AddTableItem(int command, const char* title, const LShortcutRow* shortcuts, int shortcutCount,
                                    int icon) {
  LKey key = FindMenuShortcut(command, shortcuts, shortcutCount);
  if (key.value) return LCocoaMenuImpl::AddItemWithShortcut(m_menu, command, title, key);
  if (icon >= 1) {
    LCocoaMenuItem* item = LCocoaMenuImpl::AddItem(m_menu, command, title);
    if (item) item->SetImage(icon);
    return item;
  }
  return AddItem(command, title);
}

LCocoaMenu* LMenu::FindSubmenu(const char* title) {
  if (!m_menu) return nullptr;
  std::string clean = LStripMnemonics(title);
  if (m_menu->Title() == clean) return m_menu;
  return LCocoaMenuImpl::GetSubmenu(m_menu, clean.c_str());
}

// ---- The main menu ----

namespace {
void EnableMainMenu(bool enabled) { LCocoaMenuImpl::EnableItems(LMainMenu::Get().m_menu, enabled); }

void ShowMenuBar() {
  LMenu& main = LMainMenu::Get();
  LBackend* b = LGetBackend();
  if (b && main.m_owner && main.m_owner->m_platformWindow && main.m_owner->m_platformWindow->Peer())
    b->SetMenuBar(main.m_owner->m_platformWindow->Peer(), main.m_menu ? main.m_menu->Peer() : nullptr);
}
}  // namespace

LMenu& LMainMenu::Get() {
  static LMenu* main = new LMenu;
  return *main;
}

int& LMainMenu::Depth() {
  static int depth = 0;
  return depth;
}

void LMainMenu::SetOwner(LWindow* window) {
  LMenu& main = Get();
  if (!window) {
    LSetMainMenuEnabler(nullptr);
    LBackend* b = LGetBackend();
    if (b && main.m_owner && main.m_owner->m_platformWindow && main.m_owner->m_platformWindow->Peer())
      b->SetMenuBar(main.m_owner->m_platformWindow->Peer(), nullptr);
    delete main.m_menu;
    main.m_menu = nullptr;
  }
  main.m_owner = window;
  if (main.m_menu) main.m_menu->SetOwnerWindow(window);
}

void LMainMenu::Install(LCocoaMenu* menu) {
  LMenu& main = Get();
  LBackend* b = LGetBackend();
  if (b && main.m_owner && main.m_owner->m_platformWindow && main.m_owner->m_platformWindow->Peer())
    b->SetMenuBar(main.m_owner->m_platformWindow->Peer(), nullptr);
  if (main.m_menu != menu) delete main.m_menu;
  main.m_menu = menu;
  if (menu) menu->SetOwnerWindow(main.m_owner);
  LSetMainMenuEnabler(menu ? &EnableMainMenu : nullptr);
  ShowMenuBar();
}

void LMainMenu::BuildFromTable(const LMenuTableRow* rows, int count, const LShortcutRow* shortcuts,
                               int shortcutCount) {
  LMenu& main = Get();
  if (!main.m_menu) Install(LCocoaMenuImpl::CreateMenu("", main.m_owner));
  Depth() = 0;
  for (int i = 0; i < count;) i = main.AddTableSubmenu(rows, i, count, shortcuts, shortcutCount);
  // Alt with a letter opens one menu of the bar and picks one item of an open menu.
  LCocoaMenuImpl::AssignMnemonics(main.m_menu);
}

void LMainMenu::EnableCommand(int command, bool enabled) { LCocoaMenuImpl::EnableItem(Get().m_menu, command, enabled); }
bool LMainMenu::IsCommandEnabled(int command) { return LCocoaMenuImpl::IsItemEnabled(Get().m_menu, command); }

void LMainMenu::EnableCommandList(const int* commands, bool enabled) {
  for (const int* c = commands; c && *c; ++c) EnableCommand(*c, enabled);
}

void LMainMenu::EnableCommandRange(int first, int last, bool enabled) {
  for (int64_t c = first; c <= last; ++c) EnableCommand(static_cast<int>(c), enabled);
}

void LMainMenu::CheckCommandInRange(int first, int last, int command) {
  for (int64_t c = first; c <= last; ++c) LCocoaMenuImpl::CheckItem(Get().m_menu, static_cast<int>(c), false);
  LCocoaMenuImpl::CheckItem(Get().m_menu, command, true);
}

void LMainMenu::SetCommandTitle(int command, const char* title) { LCocoaMenuImpl::SetItemTitle(Get().m_menu, command, title); }

void LMainMenu::SetCommandShortcut(int command, const LShortcutRow* rows, int count) {
  LKey key = FindMenuShortcut(command, rows, count);
  if (key.value) LCocoaMenuImpl::SetItemShortcut(Get().m_menu, command, key);
}

bool LMainMenu::RemoveCommand(int command) { return LCocoaMenuImpl::RemoveItem(Get().m_menu, command); }

void LMainMenu::SetCommandToolTip(int command, const char* text) {
  LCocoaMenuImpl::SetItemToolTip(Get().m_menu, command, text);
}

LCocoaMenuItem* LMainMenu::InsertCommandBefore(int command, int reference, const char* title) {
  return LCocoaMenuImpl::InsertItemBeforeCommand(Get().m_menu, command, reference, title);
}

LCocoaMenuItem* LMainMenu::InsertCommandAfter(int command, int reference, const char* title) {
  return LCocoaMenuImpl::InsertItemAfterCommand(Get().m_menu, command, reference, title);
}

void LMainMenu::InsertSeparatorBefore(int command) { LCocoaMenuImpl::InsertSeparatorBeforeCommand(Get().m_menu, command); }

bool LMainMenu::PerformKeyEquivalent(uint32_t keyValue) {
  LCocoaMenuItem* item = LCocoaMenuImpl::FindEnabledItemForKey(Get().m_menu, keyValue);
  if (!item) return false;
  LCocoaMenuImpl::HandleItemClick(item);
  return true;
}
