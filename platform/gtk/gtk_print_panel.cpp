// The print panel of the GTK backend: GtkPrintUnixDialog with its page set-up embedded, started
// with the document's paper, orientation, range and copies. The pages are drawn and sent by the
// print run itself (one PDF through libcups), so the dialog only chooses: its printer's name is
// the CUPS queue, its paper the PWG name GTK keeps.

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <climits>

#include "platform/gtk/gtk_backend.h"

GtkWidget* LGtkWindowWidget(LWindowPeer* peer);

bool LGtkBackend::RunPrintPanel(const LPrintPanelRequest& request, LWindowPeer* parent, LPrintPanelAnswer* answer) {
  if (!m_usable) return false;
  GtkWindow* parentWindow = parent ? GTK_WINDOW(LGtkWindowWidget(parent)) : nullptr;
  GtkWidget* dialog = gtk_print_unix_dialog_new("Print", parentWindow);
  GtkPrintUnixDialog* panel = GTK_PRINT_UNIX_DIALOG(dialog);

  GtkPaperSize* paper = request.paperName && *request.paperName
                            ? gtk_paper_size_new(request.paperName)
                            : gtk_paper_size_new_custom("custom", "Document paper", request.paperWidthPt,
                                                        request.paperHeightPt, GTK_UNIT_POINTS);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_orientation(setup, request.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_unix_dialog_set_page_setup(panel, setup);
  gtk_print_unix_dialog_set_embed_page_setup(panel, TRUE);

  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_n_copies(settings, std::max(request.copies, 1));
  gtk_print_unix_dialog_set_settings(panel, settings);
  g_object_unref(settings);
  gtk_print_unix_dialog_set_manual_capabilities(
      panel, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES));
  gtk_window_set_position(GTK_WINDOW(dialog), parentWindow ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);

  bool chosen = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  GtkPrinter* printer = chosen ? gtk_print_unix_dialog_get_selected_printer(panel) : nullptr;
  if (printer) {
    answer->destination = gtk_printer_get_name(printer);
    GtkPageSetup* chosenSetup = gtk_print_unix_dialog_get_page_setup(panel);
    GtkPaperSize* chosenPaper = gtk_page_setup_get_paper_size(chosenSetup);
    answer->paperName = gtk_paper_size_get_name(chosenPaper);
    answer->paperWidthPt = gtk_paper_size_get_width(chosenPaper, GTK_UNIT_POINTS);
    answer->paperHeightPt = gtk_paper_size_get_height(chosenPaper, GTK_UNIT_POINTS);
    GtkPageOrientation orientation = gtk_page_setup_get_orientation(chosenSetup);
    answer->landscape =
        orientation == GTK_PAGE_ORIENTATION_LANDSCAPE || orientation == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE;
    GtkPrintSettings* chosenSettings = gtk_print_unix_dialog_get_settings(panel);
    answer->copies = gtk_print_settings_get_n_copies(chosenSettings);
    answer->firstPage = request.firstPage;
    answer->lastPage = request.lastPage;
    if (gtk_print_settings_get_print_pages(chosenSettings) == GTK_PRINT_PAGES_RANGES) {
      gint count = 0;
      GtkPageRange* ranges = gtk_print_settings_get_page_ranges(chosenSettings, &count);
      if (count > 0) {
        // One job holds one range: from the first page of any range to the last of any.
        int first = INT_MAX;
        int last = 0;
        for (gint i = 0; i < count; ++i) {
          first = std::min(first, ranges[i].start + 1);
          last = std::max(last, ranges[i].end + 1);
        }
        answer->firstPage = first;
        answer->lastPage = last;
      }
      g_free(ranges);
    }
    g_object_unref(chosenSettings);
  }
  gtk_paper_size_free(paper);
  g_object_unref(setup);
  gtk_widget_destroy(dialog);
  return printer != nullptr;
}
