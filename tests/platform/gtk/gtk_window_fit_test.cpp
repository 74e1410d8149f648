// Every window a command of the main window opens, on the real display: the window, with the
// title bar the window manager gives it, fits the smallest screen the program is made for (1366 x
// 768 points: the whole screen at scale 1, 2732 x 1536 pixels at scale 2). Each window is measured
// as it opens, from the size the program asks for (the window manager may shrink a window to the
// test's own screen, which would hide the fault), then cancelled.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/context/settings_records.h"
#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "platform/views/associated_data.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"

GtkWidget* LGtkWindowWidget(LWindowPeer* peer);

namespace {

constexpr double kFitScreenWidth = 1366, kFitScreenHeight = 768;

struct LFitSeen {
  int command;
  std::string title;
  double width, height;  // points, the title bar included
};

// Measures and cancels each window that comes up while a command runs: a window of the program
// from the size its model asks for, a GTK dialog (a message box, a file chooser) from GTK's.
class LFitWalk : public LTimerCallback {
 public:
  LFitWalk(LCocoaWindow* main, std::vector<LFitSeen>* seen) : m_main(main), m_seen(seen) {}
  ~LFitWalk() { Stop(); }
  void Start(int command) {
    m_command = command;
    m_measured.clear();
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
        const LPointRect frame = modal->Frame();
        const double bar = std::max(modal->Peer()->TitleBarHeight(), TitleBarOf(LGtkWindowWidget(modal->Peer())));
        Note(modal->Title(), frame.width, frame.height + bar);
        w->EndDialog(kLCmdCancel);
      }
    } else if (GtkWidget* dialog = ShownDialog()) {
      // A GTK dialog may resize itself once it is shown (a file chooser to its saved size, then
      // within the screen): it is measured once the window manager has framed it and two looks,
      // each after every request the program made was taken, find it at one size.
      gdk_display_sync(gtk_widget_get_display(dialog));
      int width = 0, height = 0;
      gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
      const double bar = TitleBarOf(dialog);
      if (dialog == m_dialog && width == m_dialogWidth && height == m_dialogHeight && bar > 0) {
        const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
        Note(title ? title : "", width, height + bar);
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
  // The height the window manager's frame adds to a shown window (0 until it has framed it).
  static double TitleBarOf(GtkWidget* toplevel) {
    GdkWindow* window = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
    if (!window) return 0;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    return std::max(0, frame.height - gdk_window_get_height(window));
  }
  static GtkWidget* ShownDialog() {
    GtkWidget* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) shown = GTK_WIDGET(l->data);
    g_list_free(tops);
    return shown;
  }
  void Note(const std::string& title, double width, double height) {
    if (!m_measured.insert(title).second) return;
    m_seen->push_back({m_command, title, width, height});
  }
  LCocoaWindow* m_main;
  std::vector<LFitSeen>* m_seen;
  std::set<std::string> m_measured;
  int m_command = 0;
  uint64_t m_timer = 0;
  GtkWidget* m_dialog = nullptr;  // the GTK dialog looked at last, and its size then
  int m_dialogWidth = 0, m_dialogHeight = 0;
};

class GtkWindowFitTest : public GtkTest {};

TEST_F(GtkWindowFitTest, EveryWindowOfACommandFitsTheSmallestScreen) {
  LShortString shared;
  ASSERT_TRUE(LResolveBusinessFolder("", shared));
  LShortString misc;
  ASSERT_TRUE(LOpenTable(misc, shared.c_str(), "Misc", nullptr));
  LDataRecord company;
  company.Bind(misc, kMiscCompany);
  company.SetString("Name", "Harbour Books");
  ASSERT_TRUE(company.Commit());
  // A command that opens an address hands it to an xdg-open of the test's own.
  const std::string bin = LTestHome() + "/bin";
  mkdir(bin.c_str(), 0700);
  LTestWriteFile(bin + "/xdg-open", "#!/bin/sh\nexit 0\n");
  chmod((bin + "/xdg-open").c_str(), 0700);
  const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin + ":" + path).c_str(), 1);

  LRegisterMainDialogCommands();
  MainDialog main;
  ASSERT_TRUE(main.CreateMainWindow(false));
  Settle();
  std::vector<LFitSeen> seen;
  {
    LFitWalk walk(main.m_platformWindow, &seen);
    for (int command : LMainTableCommands()) {
      // Quit, the home page's own tabs and the commands that end or replace the main window.
      const bool ownPage = (command >= 1300 && command <= 1305) || command == 6001;
      if (command == kLCmdQuit || command == 5555 || command == 3206 || ownPage || !LIsMainCommandEnabled(command))
        continue;
      (void)main.KillTimer(1);
      walk.Start(command);
      (void)LDispatchMainCommand(main, command);
      Settle();
      walk.Stop();
    }
  }
  setenv("PATH", path.c_str(), 1);
  EXPECT_GT(seen.size(), 30u);
  std::vector<std::string> faults;
  for (const LFitSeen& s : seen)
    if (s.width > kFitScreenWidth || s.height > kFitScreenHeight)
      faults.push_back(std::to_string(s.command) + " \"" + s.title + "\": " + std::to_string(static_cast<int>(s.width)) +
                       " x " + std::to_string(static_cast<int>(s.height)));
  EXPECT_EQ(faults, std::vector<std::string>{});
  main.ShutDown();
}

}  // namespace
