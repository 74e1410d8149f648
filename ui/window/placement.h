#pragma once
// Screen queries of the window layer in global screen pixels (platform/views/screens.h) and the
// sizing edge of a resize. The placement operations themselves are LWindow members
// (ui/window/window.h) defined in placement.cpp.
//
// Main thread only.

#include "platform/views/screens.h"

class LCocoaView;

// The visible frame of the screen of the view's window, else of the primary screen; all zero
// without screens.
void LGetScreenVisibleRect(LCocoaView* view, LGlobalPixelRect* out);
// Index 0 with two or more screens: the bounding rectangle of all screens; index n >= 1 (or any
// index with one screen): the frame of screen n - 1; zero for other indexes.
void LGetScreenRect(int index, LGlobalPixelRect* out);
// The pixel size of the screen of the view's window; 0, 0 without a window.
void LGetScreenPixelSize(LCocoaView* view, int* width, int* height);

// The edge a resize from the old to the new frame (screen points) dragged: 1 left, 2 right,
// 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right, 0 none.
int LSizingEdgeCode(const LPointRect& oldFrame, const LPointRect& newFrame);
