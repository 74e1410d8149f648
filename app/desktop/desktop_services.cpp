#include "app/desktop/desktop_services.h"

#include "ui/controls/views.h"
#include "ui/window/print_panel.h"
#include "ui/window/progress_window.h"

void LInstallDesktopServices() {
  LInstallPrintPanel();
  LInstallProgressWindow();
}

void LInstallDesktopViewMetrics() { LInstallCocoaViewMetrics(true); }
