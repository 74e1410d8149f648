#pragma once
// The services that the windows lend to the layers below them, which call them through their own
// seams: the print panel, the progress window that runs progress tasks and the document sends with
// their prompts (installed for every role, before any thread starts: without an owner window they
// show nothing), and the metrics that the drawing layer asks of the views (scales, fonts, the
// colour chooser), installed by the desktop application.
//
// Main thread only.

void LInstallDesktopServices();
void LInstallDesktopViewMetrics();
