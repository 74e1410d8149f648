#pragma once
// The window layer's print panel: the backend's panel (scripted in the headless backend,
// GtkPrintUnixDialog in GTK) above the window that prints, and an error box for a print that did
// not happen. Installed once at start-up, before the first print. Also the one-line print
// shortcuts of windows. Main thread only.

class LCocoaView;
class LPrintPageSource;

void LInstallPrintPanel();

// Print the source through the print panel and the print session with the default settings
// (portrait, or the orientation given; paper index 5; one copy; pages 1 to 65535), over the owner
// view's window (none: free-standing). The print session's answer: true only when the job was
// printed.
bool LPrintWithPanel(LPrintPageSource* source);
bool LPrintWithPanelForView(LCocoaView* ownerView, LPrintPageSource* source, int orientation);
