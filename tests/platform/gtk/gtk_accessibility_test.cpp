// The controls as an assistive tool reads them: a screen reader's library, on a private session
// bus with the accessibility bus it starts, reads the names, tooltips and enabled states of a
// window's buttons, and the title of each dialog and message box while it is up. The program is this test binary run again under that bus with the
// accessibility bridge on (the test command turns it off for every other test).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "app/desktop/about_box.h"
#include "app/desktop/crash_reports.h"
#include "platform/views/associated_data.h"
#include "platform/views/date_picker.h"
#include "platform/views/window.h"
#include "tests/platform/gtk/atspi_child.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "windows/output/backup_restore.h"

namespace {

constexpr const char* kReaderPython = "/usr/bin/python3";

class GtkAccessibilityTest : public GtkTest {};

TEST_F(GtkAccessibilityTest, AnAssistiveToolReadsButtonNamesTooltipsAndEnabledStates) {
  if (!LIsAccessibilityChild()) {
    if (!LHasAccessibilityBus()) GTEST_SKIP() << "no accessibility bus on this machine";
    const std::vector<std::string> child = LAccessibilityChildArgs("GtkAccessibilityTest.AnAssistiveToolReadsButton*");
    ASSERT_FALSE(child.empty());
    // The bus, the reader and a sanitizer build of the program take their time to start.
    EXPECT_EQ(Run(child, 6 * kPatienceMs), 0);
    return;
  }
  OpenAndWaitForFocus();
  enum { kNew = 1001, kDelete = 1002, kPosted = 1003 };
  LCreatePushButton(&window, kNew, "New", 10, 10, 80, 24);
  LCreatePushButton(&window, kDelete, "Delete", 100, 10, 80, 24);
  LCreateCheckBoxAt(&window, kPosted, "Posted only", 10, 50, 160, 20);
  const LShortcutRow shortcuts[] = {{0x1004E, 0, 0, kNew}};  // Ctrl+N
  const LToolTipRow rows[] = {{kNew, "Add a new credit note"}, {kDelete, "Delete the credit note"}};
  LSetToolTips(&window, rows, 2, shortcuts, 1);
  LEnableControl(&window, kDelete, false);
  enum { kDue = 1004 };
  ASSERT_NE(LCreateDatePicker(&window, kDue, 10, 80, 160, 0), nullptr);
  LDatePickerSetTime(&window, kDue, 1772841600);  // 2026-03-07
  std::string due = LFindDatePicker(&window, kDue)->Model().Text();
  std::string out = LTestHome() + "/atspi.txt";
  std::string reader = std::string(QM_SOURCE_DIR) + "/tests/platform/gtk/atspi_reader.py";
  ASSERT_EQ(Run({kReaderPython, reader, std::to_string(getpid()), "4", out}, 3 * kPatienceMs), 0) << LTestReadFile(out);
  std::string seen = LTestReadFile(out);
  EXPECT_NE(seen.find("push button|New|Add a new credit note (Ctrl+N)|enabled\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("push button|Delete|Delete the credit note|disabled\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("check box|Posted only||enabled\n"), std::string::npos) << seen;
  // The date field says what it is and the date it shows.
  EXPECT_NE(seen.find("date editor|" + due + "||enabled\n"), std::string::npos) << seen;
}

// While a dialog or message box runs: once the window of the title is on the screen, the reader
// is started and reads the program's window titles through the bus while the window's own loop
// runs on (so the program answers it); when the reader is done, the window is ended as a close
// would end it.
class TitleReading : public LTimerCallback {
 public:
  explicit TitleReading(const char* title) : m_title(title) {}
  ~TitleReading() {
    if (m_reader > 0) {
      kill(m_reader, SIGKILL);
      waitpid(m_reader, nullptr, 0);
    }
  }
  void OnTimer(uint64_t) override {
    GtkWindow* shown = Shown();
    if (m_reader < 0 && shown) Start();
    int wait = 0;
    if (m_reader > 0 && waitpid(m_reader, &wait, WNOHANG) == m_reader) {
      m_reader = 0;
      status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
      seen = LTestReadFile(Output());
      End(shown);
      return;
    }
    LGetBackend()->AddTimer(50, this);
  }
  int status = -1;
  std::string seen;

 private:
  GtkWindow* Shown() const {
    GtkWindow* shown = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
      const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
      if (title && m_title == title && gtk_widget_get_mapped(GTK_WIDGET(l->data))) shown = GTK_WINDOW(l->data);
    }
    g_list_free(tops);
    return shown;
  }
  static std::string Output() { return LTestHome() + "/titles.txt"; }
  void Start() {
    std::string reader = std::string(QM_SOURCE_DIR) + "/tests/platform/gtk/atspi_titles.py";
    std::string python = kReaderPython, pid = std::to_string(getpid()), out = Output();
    char* argv[] = {python.data(), reader.data(), pid.data(), m_title.data(), out.data(), nullptr};
    if (posix_spawn(&m_reader, argv[0], nullptr, nullptr, argv, environ) != 0) m_reader = 0;
  }
  static void End(GtkWindow* shown) {
    if (shown && GTK_IS_DIALOG(shown)) {
      gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_DELETE_EVENT);
    } else if (LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow()) {
      if (auto* w = static_cast<LWindow*>(LWindowOfContentView(modal->ContentView()))) w->EndDialog(kLCmdCancel);
    }
  }
  std::string m_title;
  pid_t m_reader = -1;  // -1 not started, 0 ended
};

// Each window is read in a run of its own: the bridge of a run that already ended another window
// may be asked about that window's parts while the next one is read.
TEST_F(GtkAccessibilityTest, AnAssistiveToolReadsTheTitleOfEachDialogAndMessageBox) {
  const std::string data = LTestHome();
  const struct {
    const char* title;
    std::function<void()> open;
  } windows[] = {
      {"About Quillmere", [&] { LRunAboutBox(window.m_view); }},
      {"Back Up Data", [&] { (void)LRunBackupDlg(window.m_view, data.c_str()); }},
      {"Abnormal Termination Detected", [&] { AskAboutAbnormalTermination(window.m_view, time(nullptr) - 60); }},
      {"Confirm Delete",
       [&] { (void)AskWithTwoButtons(window.m_view, "Delete the business?", "Confirm Delete", "Yes, Delete", "Cancel"); }},
      {"Web Access", [&] { LShowErrorBox(&window, "Web access could not be turned on.", "Web Access"); }},
      // A message without a caption of its own carries the program's name.
      {"Quillmere", [&] { LShowErrorMessage(&window, "The file could not be read."); }},
  };
  if (!LIsAccessibilityChild()) {
    if (!LHasAccessibilityBus()) GTEST_SKIP() << "no accessibility bus on this machine";
    for (const auto& w : windows) {
      std::vector<std::string> child = LAccessibilityChildArgs("GtkAccessibilityTest.AnAssistiveToolReadsTheTitle*");
      ASSERT_FALSE(child.empty());
      const auto mark = std::find(child.begin(), child.end(), "QM_ATSPI_CHILD=1");
      ASSERT_NE(mark, child.end());
      child.insert(mark, std::string("QM_ATSPI_TITLE=") + w.title);
      EXPECT_EQ(Run(child, 6 * kPatienceMs), 0) << w.title;
    }
    return;
  }
  OpenAndWaitForFocus();
  const char* wanted = getenv("QM_ATSPI_TITLE");
  ASSERT_NE(wanted, nullptr);
  for (const auto& w : windows) {
    if (std::string(wanted) != w.title) continue;
    TitleReading reading(w.title);
    backend->AddTimer(50, &reading);
    w.open();
    EXPECT_EQ(reading.status, 0) << w.title << " not read; the bus showed:\n" << reading.seen;
  }
}

}  // namespace
