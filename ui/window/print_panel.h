#pragma once
// The window layer's print panel: the backend's panel (scripted in the headless backend,
// GtkPrintUnixDialog in GTK) above the window that prints, and an error box for a print that did
// not happen. Installed once at start-up, before the first print. Main thread only.

void LInstallPrintPanel();
