#pragma once
// Owner-drawn controls in windows: creating the view of an LPaintControl at a pixel rectangle,
// directly in the content view or as the document of a scroll view.
//
// Main thread only.

#include "ui/controls/controls.h"

class LPaintControl;
class LCocoaPaintControlImpl;
class LCustomCocoaScrollView;

// Creates the owner-drawn view with the control ID at the rectangle, hooks the control to it
// (which measures it) and, unless ignoresMouse is set, attaches the control as the view's mouse
// handler. Null without a content view.
LCocoaPaintControlImpl* LCreatePaintControl(LWindow* window, int id, LPaintControl* control,
                                            const LPixelRect& rect, bool ignoresMouse = false);
// The same inside a scroll view with the control ID at the rectangle; the owner-drawn document
// is documentWidth x documentHeight pixels. The control measures the scroll view's frame.
LCustomCocoaScrollView* LCreateScrollingPaintControl(LWindow* window, int id, LPaintControl* control,
                                                     const LPixelRect& rect, int documentWidth,
                                                     int documentHeight);
