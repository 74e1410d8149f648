// The save, open and folder panels as real GtkFileChooserDialogs: the proposed name and start
// folder, the file-type groups as filters, real typing of another name, a file picked by typing
// its path from the panel's folder (Ctrl+L, the path, Return), and Escape. Screenshots kept in
// QM_SCREENSHOT_DIR.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/backend/file_panel_peer.h"
#include "platform/views/run_later.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/window/file_panels.h"

namespace {

uint64_t FilePanelsXidOfWidget(GtkWidget* widget);

class GtkFilePanelsTest : public GtkTest {
 protected:
  // The file chooser keeps its view settings through GSettings; in memory here, so the test
  // needs no session bus and leaves nothing in the user's settings.
  void SetUp() override {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    GtkTest::SetUp();
  }
  GtkFileChooser* ShownPanel() {
    GtkFileChooser* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
      if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
          gtk_window_is_active(GTK_WINDOW(w->data))) {
        found = GTK_FILE_CHOOSER(w->data);
      }
    }
    g_list_free(windows);
    return found;
  }
  // The text of the panel's location entry while it has the focus; null while another widget has.
  static const char* LocationText(GtkFileChooser* panel) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(panel));
    return focus && GTK_IS_ENTRY(focus) && gtk_widget_is_focus(focus) ? gtk_entry_get_text(GTK_ENTRY(focus)) : nullptr;
  }
};

TEST_F(GtkFilePanelsTest, TheSavePanelOffersTheGroupsAndTakesATypedName) {
  std::string folder = LTestHome() + "/gtk-save";
  mkdir(folder.c_str(), 0700);
  LFilePanelRequest request;
  request.title = "Save As PDF";
  request.startFolder = folder;
  request.name = "Untitled.pdf";
  request.groups = {{"PDF File", {"pdf"}}, {"All Files", {}}};
  bool stepped = false;
  LRunLater(nullptr, [&] {
    ASSERT_TRUE(WaitFor([&] { return ShownPanel() != nullptr; }));
    GtkFileChooser* panel = ShownPanel();
    ASSERT_TRUE(WaitFor([&] {
      char* current = gtk_file_chooser_get_current_folder(panel);
      bool there = current && folder == current;
      g_free(current);
      return there;
    }));
    char* name = gtk_file_chooser_get_current_name(panel);
    EXPECT_STREQ(name, "Untitled.pdf");
    g_free(name);
    GSList* filters = gtk_file_chooser_list_filters(panel);
    EXPECT_EQ(g_slist_length(filters), 2u);
    g_slist_free(filters);
    ScreenshotOf(std::to_string(FilePanelsXidOfWidget(GTK_WIDGET(panel))), "gtk-save-panel");
    EXPECT_EQ(Run({"xdotool", "key", "ctrl+a"}), 0);
    EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", "report.pdf"}), 0);
    EXPECT_TRUE(WaitFor([&] {
      char* typed = gtk_file_chooser_get_current_name(panel);
      bool done = typed && std::string(typed) == "report.pdf";
      g_free(typed);
      return done;
    }));
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    stepped = true;
  });
  LFilePanelAnswer answer;
  EXPECT_TRUE(backend->RunFilePanel(request, nullptr, &answer));
  EXPECT_TRUE(stepped);
  EXPECT_EQ(answer.path, folder + "/report.pdf");
  EXPECT_EQ(answer.group, 0);

  LRunLater(nullptr, [&] {
    ASSERT_TRUE(WaitFor([&] { return ShownPanel() != nullptr; }));
    EXPECT_EQ(Run({"xdotool", "key", "Escape"}), 0);
  });
  request.kind = LFilePanelRequest::kChooseFolder;
  LFilePanelAnswer cancelled;
  EXPECT_FALSE(backend->RunFilePanel(request, nullptr, &cancelled));
  EXPECT_TRUE(cancelled.path.empty());
}

TEST_F(GtkFilePanelsTest, TheOpenPanelTakesAFileTypedAsAPath) {
  std::string folder = LTestHome() + "/gtk-open";
  mkdir(folder.c_str(), 0700);
  mkdir((folder + "/sub").c_str(), 0700);
  const std::string file = folder + "/sub/customers.csv";
  LTestWriteFile(file, "Name,City\n");
  OpenAndWaitForFocus();
  bool stepped = false;
  LRunLater(nullptr, [&] {
    ASSERT_TRUE(WaitFor([&] { return ShownPanel() != nullptr; }));
    GtkFileChooser* panel = ShownPanel();
    EXPECT_EQ(gtk_file_chooser_get_action(panel), GTK_FILE_CHOOSER_ACTION_OPEN);
    GSList* filters = gtk_file_chooser_list_filters(panel);
    EXPECT_EQ(g_slist_length(filters), 2u);
    g_slist_free(filters);
    ScreenshotOf(std::to_string(FilePanelsXidOfWidget(GTK_WIDGET(panel))), "gtk-open-panel");
    // The path goes into the location entry once it has the focus, and Return is pressed once
    // the entry holds all of it (its completion of a folder's names works as the folder loads).
    // It is typed relative to the folder the panel shows, so the completion lists only this
    // test's folders: the shared temporary folder above them can hold a thousand names, which the
    // panel would list and match again at every key.
    const std::string typed = "sub/customers.csv";
    EXPECT_EQ(Run({"xdotool", "key", "ctrl+l"}), 0);
    ASSERT_TRUE(WaitFor([&] { return LocationText(panel) != nullptr; }));
    EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", typed}), 0);
    EXPECT_TRUE(WaitFor([&] {
      const char* text = LocationText(panel);
      return text && typed == text;
    })) << (LocationText(panel) ? LocationText(panel) : "(the location entry lost the focus)");
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    stepped = true;
  });
  char path[260] = "";
  char start[260];
  snprintf(start, sizeof start, "%s", folder.c_str());
  int group = 0;
  EXPECT_TRUE(LShowOpenFileDialog(window.m_view, path, "Import Customers", start, "CSV File\0*.csv\0All Files\0*.*\0",
                                  "csv", nullptr, &group));
  EXPECT_TRUE(stepped);
  EXPECT_EQ(std::string(path), file);
  EXPECT_EQ(std::string(start), folder + "/sub");
  EXPECT_EQ(group, 1);
}

}  // namespace

// Xlib's names stay below this line.
#include <gdk/gdkx.h>

namespace {
uint64_t FilePanelsXidOfWidget(GtkWidget* widget) { return gdk_x11_window_get_xid(gtk_widget_get_window(widget)); }
}  // namespace
