#pragma once
// Global screen pixels: the one coordinate system in which the window layer stores window
// positions. Its origin is the top-left corner of the primary screen (screen 0 of the backend),
// y grows downwards, and each screen counts in its own device pixels: a screen to the right of the
// primary continues the x axis after the primary's pixel width, a screen below it continues the
// y axis after its pixel height, any other screen is its points times its own scale.
//
// Screen points are those of the backend (platform/backend/backend.h): origin at the primary's top left, y down.
// Main thread only.

#include <cstdint>

#include "platform/backend/peer_types.h"

struct LGlobalPixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const LGlobalPixelRect&) const = default;
};

// A rectangle of screen points in global pixels. The screen that converts it is the given one
// (index), else the screen whose frame holds the rectangle's origin, else the primary. The zero
// rectangle when there are no screens.
LGlobalPixelRect LScreenRectToGlobalPixels(int screen, const LPointRect& points);

// The inverse: a global pixel rectangle in screen points, and the screen it lies on (the one that
// holds it whole, else the one it overlaps most, else the primary). *screen is -1 and the result
// zero when there are no screens.
LPointRect LScreenRectFromPixels(const LGlobalPixelRect& pixels, int* screen);

// A screen's frame and visible frame in global pixels.
LGlobalPixelRect LScreenPixelFrame(int screen);
LGlobalPixelRect LScreenPixelVisibleFrame(int screen);

// The screen a global pixel rectangle belongs to: the one it overlaps most, else the nearest one
// (by the distance between the rectangles); -1 without screens.
int LNearestScreenForPixels(const LGlobalPixelRect& pixels);
