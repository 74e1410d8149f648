/*
 * Forwards to the installers of the print panel, progress window and document sending, and
 * separately of the Cocoa view metrics.
 */
#include "app/desktop/desktop_services.h"

#include "ui/controls/views.h"
#include "ui/window/print_panel.h"
#include "ui/window/progress_window.h"
#include "windows/output/document_sending_services.h"

void LInstallDesktopServices() {
  LInstallPrintPanel();
  LInstallProgressWindow();
  LInstallDocumentSending();
}

void LInstallDesktopViewMetrics() { LInstallCocoaViewMetrics(true); }
