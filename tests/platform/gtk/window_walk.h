#pragma once
// The walk over every window a command of the main window opens, one command at a time on the
// real display: the main window on the test HOME's default business (named, so that the windows that
// show the company's name have one), an xdg-open of the test's own first on the PATH that notes
// each address handed to it, and a watch over each command that hands every window coming up
// over the main window to the test, then closes it: a window of the program once its frame is
// shown, a GTK dialog (a message box, a file chooser) once the window manager has framed it and
// two looks find it at one size; a pop-up menu, which is cancelled. The window fit, the dead-control walk and the keyboard checks
// share it, so every check walks the same windows.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "platform/views/associated_data.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"

GtkWidget* LGtkWindowWidget(LWindowPeer* peer);

// One window as the walk meets it: the command that opened it, its title, its GTK window, and for
// a window of the program its platform window (null for a GTK dialog) and its model; or a pop-up
// menu (menu, titled "menu", with no window).
struct LWalkedWindow {
  int command = 0;
  std::string title;
  GtkWindow* gtk = nullptr;
  LCocoaWindow* window = nullptr;
  LWindow* model = nullptr;
  GtkWidget* menu = nullptr;
};
using LWalkLook = std::function<void(const LWalkedWindow&)>;

// The height the window manager's frame adds to a shown window (0 until it has framed it).
inline double LWalkTitleBarOf(GtkWidget* toplevel) {
  GdkWindow* window = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
  if (!window) return 0;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  return std::max(0, frame.height - gdk_window_get_height(window));
}

class LWindowWalk : public LTimerCallback {
 public:
  LWindowWalk() {
    const std::string bin = LTestHome() + "/bin";
    mkdir(bin.c_str(), 0700);
    m_opened = bin + "/opened-addresses";
    LTestWriteFile(m_opened, "");
    LTestWriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + m_opened + "'\nexit 0\n");
    chmod((bin + "/xdg-open").c_str(), 0700);
    m_path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + m_path).c_str(), 1);
    gpointer widgets = g_type_class_ref(GTK_TYPE_WIDGET);
    m_mapHook = g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, &OnMapEvent, this, nullptr);
    m_unmapHook = g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, &OnUnmap, this, nullptr);
    g_type_class_unref(widgets);
  }
  ~LWindowWalk() {
    g_signal_remove_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), m_mapHook);
    g_signal_remove_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), m_unmapHook);
    Stop();
    if (m_mainOpen) m_main.ShutDown();
    setenv("PATH", m_path.c_str(), 1);
  }

  // Names the default business, adds an inactive customer, and opens the main window over it; not shown unless asked for (the
  // windows are then placed by their own rules, not over a main window in the way).
  bool Open(bool show = false) {
    LShortString shared;
    if (!LResolveBusinessFolder("", shared)) return false;
    LShortString misc;
    if (!LOpenTable(misc, shared.c_str(), "Misc", nullptr)) return false;
    LDataRecord company;
    company.Bind(misc, kMiscCompany);
    company.SetString("Name", "Harbour Books");
    if (!company.Commit()) return false;
    // A customer no longer active, which the lists show only when asked to.
    LShortString customers;
    if (!LOpenTable(customers, shared.c_str(), "Customers", nullptr)) return false;
    LDataRecord inactive;
    inactive.Bind(customers, "Old Mill");
    inactive.SetString("Active", "0");
    if (!inactive.Commit()) return false;
    LRegisterMainDialogCommands();
    m_mainOpen = m_main.CreateMainWindow(show);
    return m_mainOpen;
  }
  MainDialog& Main() { return m_main; }

  // The commands a walk leaves alone: Quit, closing or hiding the main window, the home page's
  // own tabs and the commands that end or replace the main window (the recalculation of every
  // balance, the sign-out).
  static bool LeftAlone(int command) {
    const bool ownPage = (command >= 1300 && command <= 1305) || command == 6001;
    return ownPage || command == kLCmdQuit || command == kLCmdCloseMain || command == kLCmdHideApp ||
           command == kLCmdCloseAgain || command == 5555 || command == 3206;
  }
  // The commands of the main window's table that the walk presses: every enabled one it does
  // not leave alone.
  static std::vector<int> Commands() {
    std::vector<int> walked;
    for (int command : LMainTableCommands())
      if (!LeftAlone(command) && LIsMainCommandEnabled(command)) walked.push_back(command);
    return walked;
  }

  // Runs press (the command given to the main window as its menu gives it, when null) with the
  // watch on; visit sees each window that comes up, inside that window's loop, and the window is
  // closed after it (when the visit has not closed it).
  void Press(int command, const LWalkLook& visit, const std::function<void()>& press = nullptr) {
    m_command = command;
    m_visit = visit;
    m_dialog = nullptr;
    (void)m_main.KillTimer(1);
    if (!m_timer) m_timer = LGetBackend()->AddTimer(50, this);
    if (press)
      press();
    else
      (void)LDispatchMainCommand(m_main, command);
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    LPumpPendingEvents();
    Stop();
  }

  // The addresses handed to xdg-open so far, one a line.
  std::vector<std::string> OpenedAddresses() const {
    std::vector<std::string> lines;
    std::istringstream in(LTestReadFile(m_opened));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }

  // Sets up the business, opens the main window, and runs every command of it that opens a window
  // (Commands), handing each window shown to look once a command (pop-up menus are not handed).
  static void WalkEveryCommand(LGtkDriver& driver, const LWalkLook& look) {
    LWindowWalk walk;
    ASSERT_TRUE(walk.Open());
    driver.Settle();
    for (int command : Commands()) {
      std::set<std::string> looked;
      walk.Press(command, [&](const LWalkedWindow& walked) {
        if (!walked.menu && looked.insert(walked.title).second) look(walked);
      });
    }
  }

  void OnTimer(uint64_t) override {
    m_timer = 0;
    if (LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow(); modal && modal != m_main.m_platformWindow) {
      auto* w = static_cast<LWindow*>(LWindowOfContentView(modal->ContentView()));
      if (w && modal->Peer() && modal->Peer()->ShownFrame().width > 0) {
        LWalkedWindow shown;
        shown.command = m_command;
        shown.title = modal->Title();
        shown.gtk = GTK_WINDOW(LGtkWindowWidget(modal->Peer()));
        shown.window = modal;
        shown.model = w;
        if (m_visit) m_visit(shown);
        if (LCocoaApplication::Shared().ModalWindow() == modal) w->EndDialog(kLCmdCancel);
      }
    } else if (GtkWidget* menu = ShownMenu()) {
      LWalkedWindow shown;
      shown.command = m_command;
      shown.title = "menu";
      shown.menu = menu;
      if (m_visit) m_visit(shown);
      gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    } else if (GtkWidget* dialog = ShownDialog()) {
      // A GTK dialog may resize itself once it is shown (a file chooser to its saved size, then
      // within the screen): it is handed over once the window manager has framed and mapped it
      // (GTK takes it as mapped before: while the frame is made, its extents are not the
      // window's) and two looks, each after every request the program made was taken, find it
      // at one size.
      gdk_display_sync(gtk_widget_get_display(dialog));
      int width = 0, height = 0;
      gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
      const double bar = m_onScreen.count(dialog) ? LWalkTitleBarOf(dialog) : 0;
      if (dialog == m_dialog && width == m_dialogWidth && height == m_dialogHeight && bar > 0) {
        const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
        LWalkedWindow shown;
        shown.command = m_command;
        shown.title = title ? title : "";
        shown.gtk = GTK_WINDOW(dialog);
        if (m_visit) m_visit(shown);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
        m_dialog = nullptr;
      } else {
        m_dialog = dialog;
        m_dialogWidth = width;
        m_dialogHeight = height;
      }
    }
    m_timer = LGetBackend()->AddTimer(50, this);
  }

 private:
  void Stop() {
    if (m_timer && LGetBackend()) LGetBackend()->CancelTimer(m_timer);
    m_timer = 0;
  }
  // The toplevel windows the window manager has mapped (their map event) and GTK not unmapped since.
  static gboolean OnMapEvent(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(values));
    if (GTK_IS_WINDOW(widget)) static_cast<LWindowWalk*>(self)->m_onScreen.insert(widget);
    return TRUE;
  }
  static gboolean OnUnmap(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
    static_cast<LWindowWalk*>(self)->m_onScreen.erase(static_cast<GtkWidget*>(g_value_get_object(values)));
    return TRUE;
  }
  static GtkWidget* ShownMenu() {
    GtkWidget* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
      if (!gtk_widget_get_mapped(GTK_WIDGET(l->data)) || !GTK_IS_BIN(l->data)) continue;
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
      if (child && GTK_IS_MENU(child)) shown = child;
    }
    g_list_free(tops);
    return shown;
  }
  static GtkWidget* ShownDialog() {
    GtkWidget* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) shown = GTK_WIDGET(l->data);
    g_list_free(tops);
    return shown;
  }

  MainDialog m_main;
  bool m_mainOpen = false;
  std::string m_path, m_opened;
  int m_command = 0;
  LWalkLook m_visit;
  uint64_t m_timer = 0;
  gulong m_mapHook = 0, m_unmapHook = 0;
  std::set<GtkWidget*> m_onScreen;  // OnMapEvent
  GtkWidget* m_dialog = nullptr;  // the GTK dialog looked at last, and its size then
  int m_dialogWidth = 0, m_dialogHeight = 0;
};

// The mapped top-level GTK windows now.
inline std::set<GtkWidget*> DeadControlsMappedTops() {
  std::set<GtkWidget*> tops;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) tops.insert(GTK_WIDGET(l->data));
  g_list_free(all);
  return tops;
}

// An item of a pop-up menu that takes clicks: its place (the positions down its submenus) and its
// title as the menu shows it.
struct LDeadControlMenuItem {
  std::vector<int> place;
  std::string title;
};
inline void DeadControlsMenuItemsOf(GtkWidget* menu, std::vector<int> place, const std::string& path,
                             std::vector<LDeadControlMenuItem>& out) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  int at = 0;
  for (GList* l = children; l; l = l->next, ++at) {
    GtkWidget* item = GTK_WIDGET(l->data);
    if (!GTK_IS_MENU_ITEM(item) || GTK_IS_SEPARATOR_MENU_ITEM(item) || !gtk_widget_get_visible(item) ||
        !gtk_widget_get_sensitive(item))
      continue;
    place.push_back(at);
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
    const std::string title = path + (label ? label : "");
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)))
      DeadControlsMenuItemsOf(sub, place, title + " > ", out);
    else
      out.push_back({place, title});
    place.pop_back();
  }
  g_list_free(children);
}
inline GtkWidget* DeadControlsMenuItemAt(GtkWidget* menu, const std::vector<int>& place) {
  GtkWidget* item = nullptr;
  for (int at : place) {
    if (!menu) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    GList* l = g_list_nth(children, static_cast<unsigned>(at));
    item = l ? GTK_WIDGET(l->data) : nullptr;
    g_list_free(children);
    menu = item && GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) : nullptr;
  }
  return item;
}

// Notes what a press brought up over the list and dismisses it: the program's own modal window is
// cancelled, a GTK dialog (message box, print or file panel) answered Cancel, a pop-up menu
// cancelled. Runs on a timer, so it acts inside the loop that the press ran. Asked to, it notes
// the items of the first menu that comes up (then cancels it), or chooses an item of it as a
// click does (the menu closes, then the item acts) and watches what follows. A window of the
// program is handed to visit first, when one is set.
struct LDeadControlWatcher : LTimerCallback {
  ~LDeadControlWatcher() {
    if (timer && LGetBackend()) LGetBackend()->CancelTimer(timer);
  }
  void Start(LWindow* over) {
    list = over;
    before = DeadControlsMappedTops();
    seen.clear();
    if (!timer) timer = LGetBackend()->AddTimer(50, this);
  }
  void Stop() {
    if (timer) LGetBackend()->CancelTimer(timer);
    timer = 0;
  }
  void OnTimer(uint64_t) override {
    timer = LGetBackend()->AddTimer(50, this);
    // A window of the program shown modal over the list (the key window or not: one that a window
    // opens while it is being made comes up before its owner is shown).
    if (LCocoaWindow* shown = LCocoaApplication::Shared().ModalWindow();
        shown && shown->Peer() && shown->Peer()->ShownFrame().width > 0) {
      auto* modal = static_cast<LWindow*>(LWindowOfContentView(shown->ContentView()));
      if (modal && modal != list) {
        seen.push_back(shown->Title());
        if (visit) {
          // Looked at first, inside its own loop, with this watch paused meanwhile.
          LGetBackend()->CancelTimer(timer);
          timer = 0;
          visit(modal);
          timer = LGetBackend()->AddTimer(50, this);
          if (LCocoaApplication::Shared().ModalWindow() != shown) return;
        }
        modal->EndDialog(kLCmdCancel);
        return;
      }
    }
    for (GtkWidget* top : DeadControlsMappedTops()) {
      if (before.count(top)) continue;
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
      if (child && GTK_IS_MENU(child)) {
        if (items) {
          DeadControlsMenuItemsOf(child, {}, "", *items);
          items = nullptr;
        } else if (!choose.empty()) {
          GtkWidget* item = DeadControlsMenuItemAt(child, choose);
          choose.clear();
          if (item) {
            chosen = true;
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(child));
            gtk_menu_item_activate(GTK_MENU_ITEM(item));
            return;
          }
        } else {
          seen.push_back("menu");
        }
        gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
        return;
      }
      if (GTK_IS_DIALOG(top) && gtk_window_is_active(GTK_WINDOW(top))) {
        const char* title = gtk_window_get_title(GTK_WINDOW(top));
        seen.push_back(title && *title ? title : "dialog");
        gtk_dialog_response(GTK_DIALOG(top), GTK_RESPONSE_CANCEL);
        return;
      }
    }
  }
  LWindow* list = nullptr;
  std::set<GtkWidget*> before;
  std::vector<std::string> seen;
  uint64_t timer = 0;
  std::function<void(LWindow*)> visit;
  std::vector<LDeadControlMenuItem>* items = nullptr;  // where the next menu's items go
  std::vector<int> choose;                             // the item of the next menu to choose
  bool chosen = false;
};
