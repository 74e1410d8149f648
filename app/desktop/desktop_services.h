#pragma once
// The services that the desktop windows lend to the layers below them, which call them through
// their own seams: the print panel and the progress window that runs progress tasks (installed
// for every role, before any thread starts), and the metrics that the drawing layer asks of the
// views (scales, fonts, the colour chooser), installed by the desktop application.
//
// Main thread only.

void LInstallDesktopServices();
void LInstallDesktopViewMetrics();
