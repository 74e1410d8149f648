// The print panel as a real GtkPrintUnixDialog on the X display: it opens with the document's
// paper, orientation and copies, answers what the dialog shows when the user presses Return, and
// nothing on Escape. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gtest/gtest.h>

#include "platform/views/run_later.h"
#include "tests/support/ipp_printer.h"
#include "tests/support/temp_folder.h"
#include "tests/platform/gtk/gtk_fixture.h"

namespace {

uint64_t PrintPanelXidOfWidget(GtkWidget* widget);

class GtkPrintPanelTest : public GtkTest {
 protected:
  // GTK's CUPS printers are found over the system message bus: the test printer's own bus stands
  // in for it, so the dialog lists the real printer beside "Print to File" (without a bus GTK
  // warns, and warnings are fatal here).
  void SetUp() override {
    if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
    std::string folder = LTestHome() + "/gtk-printer";
    mkdir(folder.c_str(), 0700);
    ASSERT_TRUE(m_printer.Start(folder));
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/bus").c_str(), 1);
    GtkTest::SetUp();
  }
  LTestIppPrinter m_printer;

  // The print dialog once it is on the screen and has the focus.
  GtkPrintUnixDialog* ShownPanel() {
    GtkPrintUnixDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
      if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
          gtk_window_is_active(GTK_WINDOW(w->data))) {
        found = GTK_PRINT_UNIX_DIALOG(w->data);
      }
    }
    g_list_free(windows);
    return found;
  }
  // Runs the panel; while it is up, waits for it, keeps a picture and presses the key.
  static GtkTreeView* FindPrinterList(GtkWidget* widget) {
    if (GTK_IS_TREE_VIEW(widget)) return GTK_TREE_VIEW(widget);
    GtkTreeView* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* c = children; c && !found; c = c->next) found = FindPrinterList(GTK_WIDGET(c->data));
      g_list_free(children);
    }
    return found;
  }
  bool RunWithKey(const LPrintPanelRequest& request, bool choosePrinter, const char* key, const char* shot,
                  LPrintPanelAnswer* answer) {
    bool pressed = false;
    LRunLater(nullptr, [&] {
      ASSERT_TRUE(WaitFor([&] { return ShownPanel() != nullptr; }));
      GtkPrintUnixDialog* panel = ShownPanel();
      if (choosePrinter) {
        // The user picks "Print to File" once the dialog lists the test printer too. (GTK asks
        // a printer it found over DNS-SD for its details by host name, which this machine cannot
        // resolve; the print run itself is tested with the headless panel.)
        GtkTreeView* list = FindPrinterList(GTK_WIDGET(panel));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(WaitFor([&] { return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(list), nullptr) >= 2; }));
        // Click the first row where the screen shows it.
        GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
        GdkRectangle cell;
        gtk_tree_view_get_cell_area(list, path, nullptr, &cell);
        gtk_tree_path_free(path);
        int bx = 0, by = 0, x = 0, y = 0;
        gtk_tree_view_convert_bin_window_to_widget_coords(list, cell.x + 40, cell.y + cell.height / 2, &bx, &by);
        gtk_widget_translate_coordinates(GTK_WIDGET(list), GTK_WIDGET(panel), bx, by, &x, &y);
        double scale = backend->Screen(0).scale;
        EXPECT_EQ(Run({"xdotool", "mousemove", "--window", std::to_string(PrintPanelXidOfWidget(GTK_WIDGET(panel))),
                       std::to_string(int(x * scale)), std::to_string(int(y * scale)), "click", "1"}),
                  0);
        bool picked = WaitFor([&] {
          GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(panel);
          return printer && strcmp(gtk_printer_get_name(printer), "Print to File") == 0;
        });
        ASSERT_TRUE(picked);
      }
      if (shot) ScreenshotOf(std::to_string(PrintPanelXidOfWidget(GTK_WIDGET(panel))), shot);
      EXPECT_EQ(Run({"xdotool", "key", key}), 0);
      pressed = true;
    });
    bool chosen = backend->RunPrintPanel(request, nullptr, answer);
    EXPECT_TRUE(pressed);
    return chosen;
  }
};

TEST_F(GtkPrintPanelTest, ThePanelStartsWithTheDocumentsPaperAndAnswersWhatItShows) {
  LPrintPanelRequest request;
  request.paperName = "na_legal_8.5x14in";
  request.paperWidthPt = 612;
  request.paperHeightPt = 1008;
  request.landscape = true;
  request.firstPage = 1;
  request.lastPage = 3;
  request.copies = 2;
  LPrintPanelAnswer answer;
  ASSERT_TRUE(RunWithKey(request, true, "Return", "gtk-print-panel", &answer));
  // "Print to File" answers the PDF file it names.
  ASSERT_FALSE(answer.destination.empty());
  EXPECT_EQ(answer.destination.front(), '/');
  EXPECT_NE(answer.destination.find(".pdf"), std::string::npos) << answer.destination;
  EXPECT_NEAR(answer.paperWidthPt, 612, 0.5);
  EXPECT_NEAR(answer.paperHeightPt, 1008, 0.5);
  EXPECT_TRUE(answer.landscape);
  EXPECT_EQ(answer.copies, 2);
  EXPECT_EQ(answer.firstPage, 1);
  EXPECT_EQ(answer.lastPage, 3);

  LPrintPanelAnswer cancelled;
  EXPECT_FALSE(RunWithKey(request, false, "Escape", nullptr, &cancelled));
  EXPECT_TRUE(cancelled.destination.empty());
}

}  // namespace

// Xlib's names stay below this line.
#include <gdk/gdkx.h>

namespace {
uint64_t PrintPanelXidOfWidget(GtkWidget* widget) { return gdk_x11_window_get_xid(gtk_widget_get_window(widget)); }
}  // namespace
