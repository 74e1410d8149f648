/*
 * Converts rectangles between backend screen points and global pixels, and picks the screen a
 * pixel rectangle belongs to. SideOf decides which axis is offset by the primary's size, and
 * ToPixels and ToPoints share that decision so that they undo each other apart from rounding. The
 * public functions ask the backend for its screens on each call and keep no state between calls.
 */
#include "platform/views/screens.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/backend/backend.h"

namespace {

enum Side { kOverlapping, kRight, kBelow };

// Where screen i lies relative to the primary.
Side SideOf(const LScreenInfo& s, const LScreenInfo& primary) {
  // Right is tested first: a screen both right of and below the primary continues the x axis only,
  // and its y is plainly scaled.
  if (s.frame.x >= primary.frame.width) return kRight;
  if (s.frame.y >= primary.frame.height) return kBelow;
  return kOverlapping;
}

int32_t Px(double v) { return static_cast<int32_t>(std::lround(v)); }

LGlobalPixelRect ToPixels(const LScreenInfo& s, const LScreenInfo& primary, bool isPrimary, const LPointRect& r) {
  double x = r.x, y = r.y, ox = 0, oy = 0;
  Side side = isPrimary ? kOverlapping : SideOf(s, primary);
  if (side == kRight) {
    x -= primary.frame.width;
    ox = primary.frame.width * primary.scale;
  } else if (side == kBelow) {
    y -= primary.frame.height;
    oy = primary.frame.height * primary.scale;
  }
  LGlobalPixelRect p;
  // With a primary 1440 points wide at scale 2 and a screen to its right at scale 1, x 1540
  // becomes 2880 + 100 = 2980.
  p.left = Px(ox + x * s.scale);
  p.top = Px(oy + y * s.scale);
  // The far edge is rounded itself, not the width, so rectangles that adjoin in points also adjoin
  // in pixels.
  p.right = Px(ox + (x + r.width) * s.scale);
  p.bottom = Px(oy + (y + r.height) * s.scale);
  return p;
}

LPointRect ToPoints(const LScreenInfo& s, const LScreenInfo& primary, bool isPrimary, const LGlobalPixelRect& p) {
  double l = p.left, t = p.top, r = p.right, b = p.bottom, ox = 0, oy = 0;
  Side side = isPrimary ? kOverlapping : SideOf(s, primary);
  if (side == kRight) {
    l -= primary.frame.width * primary.scale;
    r -= primary.frame.width * primary.scale;
    ox = primary.frame.width;
  } else if (side == kBelow) {
    t -= primary.frame.height * primary.scale;
    b -= primary.frame.height * primary.scale;
    oy = primary.frame.height;
  }
  // A scale of zero or less counts as 1, which keeps the divisions below defined.
  double k = s.scale > 0 ? s.scale : 1;
  return {ox + l / k, oy + t / k, (r - l) / k, (b - t) / k};
}

bool ScreensContains(const LPointRect& outer, const LPointRect& inner) {
  // Dividing by the scale can leave an edge a hair outside; the tolerance still counts it as
  // inside.
  const double e = 1e-9;
  return inner.x >= outer.x - e && inner.y >= outer.y - e &&
         inner.x + inner.width <= outer.x + outer.width + e &&
         inner.y + inner.height <= outer.y + outer.height + e;
}

double Overlap(const LPointRect& a, const LPointRect& b) {
  double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // Both sides are tested because two negative ones would multiply to a positive area.
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

LGlobalPixelRect LScreenRectToGlobalPixels(int screen, const LPointRect& points) {
  LBackend* b = LGetBackend();
  int n = b ? b->ScreenCount() : 0;
  if (n <= 0) return {};
  LScreenInfo primary = b->Screen(0);
  // An index out of range, such as -1, starts the search by origin. Its far edges are exclusive,
  // so a point on a shared edge belongs to the screen that begins there.
  int chosen = screen >= 0 && screen < n ? screen : -1;
  for (int i = 0; chosen < 0 && i < n; ++i) {
    LPointRect f = b->Screen(i).frame;
    if (points.x >= f.x && points.x < f.x + f.width && points.y >= f.y && points.y < f.y + f.height) chosen = i;
  }
  if (chosen < 0) chosen = 0;
  return ToPixels(b->Screen(chosen), primary, chosen == 0, points);
}

LPointRect LScreenRectFromPixels(const LGlobalPixelRect& pixels, int* screen) {
  if (screen) *screen = -1;
  LBackend* b = LGetBackend();
  int n = b ? b->ScreenCount() : 0;
  if (n <= 0) return {};
  LScreenInfo primary = b->Screen(0);
  // The same pixels give different points on each screen, so each screen's own reading is tested
  // against its own frame, the primary's first.
  LPointRect first = ToPoints(primary, primary, true, pixels);
  if (screen) *screen = 0;
  if (n == 1 || ScreensContains(primary.frame, first)) return first;
  double best = Overlap(first, primary.frame);
  LPointRect bestRect = first;
  int bestScreen = 0;
  for (int i = 1; i < n; ++i) {
    LScreenInfo s = b->Screen(i);
    LPointRect candidate = ToPoints(s, primary, false, pixels);
    if (ScreensContains(s.frame, candidate)) {
      if (screen) *screen = i;
      return candidate;
    }
    double area = Overlap(candidate, s.frame);
    if (area > best) {
      best = area;
      bestRect = candidate;
      bestScreen = i;
    }
  }
  // Nothing overlaps: the primary's reading stands, with *screen already 0.
  if (best <= 0) return first;
  if (screen) *screen = bestScreen;
  return bestRect;
}

LGlobalPixelRect LScreenPixelFrame(int screen) {
  LBackend* b = LGetBackend();
  if (!b || screen < 0 || screen >= b->ScreenCount()) return {};
  // Passing the index makes the screen convert its own frame; a search by origin could choose
  // another.
  return LScreenRectToGlobalPixels(screen, b->Screen(screen).frame);
}

LGlobalPixelRect LScreenPixelVisibleFrame(int screen) {
  LBackend* b = LGetBackend();
  if (!b || screen < 0 || screen >= b->ScreenCount()) return {};
  return LScreenRectToGlobalPixels(screen, b->Screen(screen).visibleFrame);
}

int LNearestScreenForPixels(const LGlobalPixelRect& p) {
  LBackend* b = LGetBackend();
  int n = b ? b->ScreenCount() : 0;
  int best = -1;
  int64_t bestOverlap = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    LGlobalPixelRect f = LScreenPixelFrame(i);
    int64_t w = std::min(f.right, p.right) - std::max(f.left, p.left);
    int64_t h = std::min(f.bottom, p.bottom) - std::max(f.top, p.top);
    if (w > 0 && h > 0) {
      // The area is formed in 64 bits: 50000 by 50000 is already beyond 32.
      if (w * h > bestOverlap) {
        bestOverlap = w * h;
        best = i;
      }
      continue;
    }
    // Once a screen overlaps, distance no longer counts. A later overlap still replaces a nearest
    // screen found earlier, since bestOverlap is 0 until then.
    if (bestOverlap > 0) continue;
    // The gap between the rectangles along each axis (0 where they meet or overlap).
    double dx = std::max({0.0, double(f.left) - p.right, double(p.left) - f.right});
    double dy = std::max({0.0, double(f.top) - p.bottom, double(p.top) - f.bottom});
    double d = std::hypot(dx, dy);
    // Strictly less, so of equally near screens the lowest index wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}
