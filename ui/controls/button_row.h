#pragma once
// The standard bottom button row of dialogs (a separator, Help at the left, OK at the right and
// Cancel to its left) and the natural widths of push buttons. Pixels throughout.
//
// Main thread only.

class LWindow;

// Places the separator 9501 and the standard buttons that exist in the window, for a client area
// of the given size whose left and top edges are at left and top.
void LPlaceBottomButtonRow(LWindow* window, int left, int top, int clientWidth, int clientHeight);
// The width a push button needs for its text: the label width and the bezel's padding.
int LGetButtonNaturalWidth(LWindow* window, int id);
// The Cancel button's natural width, at least 96 points.
int LGetCancelButtonWidth(LWindow* window);
