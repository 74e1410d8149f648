#pragma once
// The standard bottom button row of dialogs (a separator, Help at the left, OK at the right and
// Cancel to its left) and the natural widths of push buttons. Pixels throughout.
//
// Main thread only.

class LWindow;

// Places the separator 9501 and the standard buttons that exist in the window, for a client area
// of the given size whose left and top edges are at left and top.
void LPlaceBottomButtonRow(LWindow* window, int left, int top, int clientWidth, int clientHeight);
// The same row with one more button (a push button or a check box) left of Cancel, or of OK
// when there is no Cancel; the separator is then one character height high and lies that far
// above the row. Nothing more is placed when the extra ID names no button.
void LPlaceBottomButtonRowWithExtra(LWindow* window, int extraId, int left, int top, int clientWidth,
                                    int clientHeight);
// A push button's natural width plus 4 points, in pixels; 0 for any other control.
int LGetButtonControlWidth(LWindow* window, int id);
// The width a push button needs for its text: the label width and the bezel's padding.
int LGetButtonNaturalWidth(LWindow* window, int id);
// The Cancel button's natural width, at least 96 points.
int LGetCancelButtonWidth(LWindow* window);
