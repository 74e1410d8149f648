#pragma once
// The walk over every window a command of the main window opens, on the real display: a test
// business is set up, the main window opened, and each enabled command of the main window's table
// run in turn (but those that end or replace the main window, and the home page's own tabs). Each
// window that comes up while a command runs is handed to the test's look once it is shown, then
// cancelled: a window of the program (its model's modal window) when its peer is shown, a GTK
// dialog (a message box, a file chooser) once the window manager has framed it at one size.

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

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

// One window as the walk meets it: the command that opened it, its title, its GTK window, and the
// program's window for a window of the program (null for a GTK dialog).
struct LWalkedWindow {
  int command;
  std::string title;
  GtkWindow* gtk;
  LCocoaWindow* window;
};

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
  using LLook = std::function<void(const LWalkedWindow&)>;
  LWindowWalk(LCocoaWindow* main, LLook look) : m_main(main), m_look(std::move(look)) {}
  ~LWindowWalk() { Stop(); }

  // Sets up the business "Harbour Books" in the test's folder, opens the main window, and runs
  // every command of it that opens a window, handing each window shown to look. Commands that
  // open an address reach an xdg-open of the test's own.
  static void WalkEveryCommand(LGtkDriver& driver, const LLook& look) {
    LShortString shared;
    ASSERT_TRUE(LResolveBusinessFolder("", shared));
    LShortString misc;
    ASSERT_TRUE(LOpenTable(misc, shared.c_str(), "Misc", nullptr));
    LDataRecord company;
    company.Bind(misc, kMiscCompany);
    company.SetString("Name", "Harbour Books");
    ASSERT_TRUE(company.Commit());
    const std::string bin = LTestHome() + "/bin";
    mkdir(bin.c_str(), 0700);
    LTestWriteFile(bin + "/xdg-open", "#!/bin/sh\nexit 0\n");
    chmod((bin + "/xdg-open").c_str(), 0700);
    const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + path).c_str(), 1);

    LRegisterMainDialogCommands();
    MainDialog main;
    ASSERT_TRUE(main.CreateMainWindow(false));
    driver.Settle();
    {
      LWindowWalk walk(main.m_platformWindow, look);
      for (int command : LMainTableCommands()) {
        // Quit, the home page's own tabs and the commands that end or replace the main window.
        const bool ownPage = (command >= 1300 && command <= 1305) || command == 6001;
        if (command == kLCmdQuit || command == 5555 || command == 3206 || ownPage || !LIsMainCommandEnabled(command))
          continue;
        (void)main.KillTimer(1);
        walk.Start(command);
        (void)LDispatchMainCommand(main, command);
        driver.Settle();
        walk.Stop();
      }
    }
    setenv("PATH", path.c_str(), 1);
    main.ShutDown();
  }

  void Start(int command) {
    m_command = command;
    m_looked.clear();
    if (!m_timer) m_timer = LGetBackend()->AddTimer(50, this);
  }
  void Stop() {
    if (m_timer && LGetBackend()) LGetBackend()->CancelTimer(m_timer);
    m_timer = 0;
  }
  void OnTimer(uint64_t) override {
    m_timer = 0;
    if (LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow(); modal && modal != m_main) {
      auto* w = static_cast<LWindow*>(LWindowOfContentView(modal->ContentView()));
      if (w && modal->Peer() && modal->Peer()->ShownFrame().width > 0) {
        Look({m_command, modal->Title(), GTK_WINDOW(LGtkWindowWidget(modal->Peer())), modal});
        w->EndDialog(kLCmdCancel);
      }
    } else if (GtkWidget* dialog = ShownDialog()) {
      // A GTK dialog may resize itself once it is shown (a file chooser to its saved size, then
      // within the screen): it is looked at once the window manager has framed it and two looks,
      // each after every request the program made was taken, find it at one size.
      gdk_display_sync(gtk_widget_get_display(dialog));
      int width = 0, height = 0;
      gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
      if (dialog == m_dialog && width == m_dialogWidth && height == m_dialogHeight && LWalkTitleBarOf(dialog) > 0) {
        const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
        Look({m_command, title ? title : "", GTK_WINDOW(dialog), nullptr});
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
  static GtkWidget* ShownDialog() {
    GtkWidget* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) shown = GTK_WIDGET(l->data);
    g_list_free(tops);
    return shown;
  }
  // Each title once a command: a window shown again by the same command is not looked at twice.
  void Look(const LWalkedWindow& walked) {
    if (m_looked.insert(walked.title).second) m_look(walked);
  }
  LCocoaWindow* m_main;
  LLook m_look;
  std::set<std::string> m_looked;
  int m_command = 0;
  uint64_t m_timer = 0;
  GtkWidget* m_dialog = nullptr;  // the GTK dialog looked at last, and its size then
  int m_dialogWidth = 0, m_dialogHeight = 0;
};
