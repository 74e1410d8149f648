#pragma once
// Multi-line edit views and hyperlinks by (window, control ID). An edit view is a scroll view
// with the control ID whose document view is the edit view; the text functions of controls.h
// read and write it. Each function finds its control, checks its class and otherwise does
// nothing.
//
// Main thread only.

#include "ui/controls/controls.h"

class LCocoaEditViewImpl;
class LCocoaHyperLinkImpl;
class LCustomCocoaScrollView;

// ---- Edit views ----
LCocoaEditViewImpl* LFindEditView(LWindow* window, int id);
// Single-line: no scrollers; otherwise the horizontal and vertical scrollers as the flags say;
// a bezel border by its flag. Returns the scroll view.
LCustomCocoaScrollView* LCreateEditView(LWindow* window, int id, const LEditFlags& flags, const LPixelRect& rect);
LCustomCocoaScrollView* LCreateLayoutEditView(LWindow* window, int id, const LEditFlags& flags);
// Resizes with the window, bordered, with a vertical scroller.
LCustomCocoaScrollView* LCreateLayoutMultilineEdit(LWindow* window, int id);
inline LCustomCocoaScrollView* LCreateLayoutMultilineEditCopy(LWindow* window, int id) {
  return LCreateLayoutMultilineEdit(window, id);
}
void LEditViewSetReadOnly(LWindow* window, int id, bool readOnly);

// ---- Hyperlinks: a click opens the URL (through LOpenURL's checks), or sends the control ID
// to the window when the link has none ----
LCocoaHyperLinkImpl* LFindHyperlink(LWindow* window, int id);
LCocoaHyperLinkImpl* LCreateLayoutHyperlink(LWindow* window, int id, const char* text);
// A pixel rectangle.
LCocoaHyperLinkImpl* LCreateHyperlink(LWindow* window, int id, const char* text, const char* url,
                                      const LPixelRect& rect);
// Alignment 2 right, 1 centre, anything else left.
LCocoaHyperLinkImpl* LCreateHyperlinkAligned(LWindow* window, int id, const char* text, const char* url,
                                             int alignment, const LPixelRect& rect);
// One line high: round(1.23 x the character height).
LCocoaHyperLinkImpl* LCreateHyperlinkLine(LWindow* window, int id, const char* text, const char* url,
                                          int alignment, int x, int y, int width);
void LHyperLinkSetURL(LWindow* window, int id, const char* url);
inline void LHyperLinkSetURLCopy(LWindow* window, int id, const char* url) { LHyperLinkSetURL(window, id, url); }
void LHyperLinkClearURL(LWindow* window, int id);
