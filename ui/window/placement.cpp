// Window placement: screen queries, position and size in global pixels, zooming, and saving and
// restoring the placement keys "Maximized", "X", "Y", "Width" and "Height".
#include "ui/window/placement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/settings/settings_store.h"
#include "platform/backend/backend.h"
#include "platform/views/window.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {

constexpr int kStatusBarId = 800;

// Gives -1 without a backend or screens, and screen 0 for a null window, so callers can pass the
// result straight to the frame lookups.
int ScreenOfWindow(const LCocoaWindow* w) {
  LBackend* b = LGetBackend();
  if (!b || b->ScreenCount() == 0) return -1;
  return w ? b->ScreenForRect(w->Frame()) : 0;
}

// A stored placement value: a whole decimal number and nothing else; anything else is missing.
bool ReadInt(const char* section, const char* key, int* value) {
  LStringShortTemplate<char> text;
  if (!LGetSetting(section, key, "", &text)) return false;
  const char* s = text.c_str();
  const char* end = s + std::strlen(s);
  int v = 0;
  // from_chars skips no spaces and accepts no plus sign, and it reports overflow through ec.
  // "12px" stops before the end and is refused too. The caller's value is written only on success,
  // so a default put there beforehand survives.
  auto [ptr, ec] = std::from_chars(s, end, v);
  if (ec != std::errc() || ptr != end || ptr == s) return false;
  *value = v;
  return true;
}

}  // namespace

void LGetScreenVisibleRect(LCocoaView* view, LGlobalPixelRect* out) {
  LCocoaWindow* w = view ? view->Window() : nullptr;
  *out = LScreenPixelVisibleFrame(ScreenOfWindow(w));
}

void LGetScreenRect(int index, LGlobalPixelRect* out) {
  *out = {};
  LBackend* b = LGetBackend();
  int n = b ? b->ScreenCount() : 0;
  if (index < 0 || index > n || n == 0) return;
  // With one screen, indexes 0 and 1 both mean screen 0. With three, index 3 gives screen 2 and
  // index 0 falls through to the union below.
  if (n == 1 || index > 0) {
    *out = LScreenPixelFrame(n == 1 ? 0 : index - 1);
    return;
  }
  // Mirrored displays are one screen to the backend, so every screen counts.
  *out = LScreenPixelFrame(0);
  for (int i = 1; i < n; ++i) {
    LGlobalPixelRect f = LScreenPixelFrame(i);
    out->left = std::min(out->left, f.left);
    out->top = std::min(out->top, f.top);
    out->right = std::max(out->right, f.right);
    out->bottom = std::max(out->bottom, f.bottom);
  }
}

void LGetScreenPixelSize(LCocoaView* view, int* width, int* height) {
  *width = *height = 0;
  LCocoaWindow* w = view ? view->Window() : nullptr;
  // No fallback here: a view without a window leaves 0, 0, whereas LGetScreenVisibleRect falls
  // back to screen 0.
  if (!w) return;
  LGlobalPixelRect f = LScreenPixelFrame(ScreenOfWindow(w));
  *width = f.Width();
  *height = f.Height();
}

// Works from which sides differ, with y growing downwards. From (100, 100, 300 x 200) to (90, 100,
// 310 x 220) both sizes change, x moves, y stays and the bottom goes from 300 to 320, so the
// answer is 7.
int LSizingEdgeCode(const LPointRect& o, const LPointRect& n) {
  bool widthChanged = o.width != n.width, heightChanged = o.height != n.height;
  bool xMoved = o.x != n.x, yMoved = o.y != n.y;
  bool rightMoved = o.x + o.width != n.x + n.width, bottomMoved = o.y + o.height != n.y + n.height;
  if (widthChanged && !heightChanged) return xMoved ? 1 : 2;
  if (heightChanged && !widthChanged) return yMoved ? 3 : 6;
  // A pure move changes neither size and counts as no edge.
  if (!widthChanged || !heightChanged) return 0;
  if (xMoved && bottomMoved && !yMoved) return 7;
  if (rightMoved && bottomMoved && !yMoved) return 8;
  if (xMoved && yMoved) return 4;
  if (rightMoved && yMoved) return 5;
  return 0;
}

// ---- LWindow ----

void LWindow::GetWindowPosition(int* x, int* y) const {
  *x = *y = 0;
  if (!m_platformWindow) return;
  LGlobalPixelRect p = LScreenRectToGlobalPixels(ScreenOfWindow(m_platformWindow), m_platformWindow->Frame());
  *x = p.left;
  *y = p.top;
}

void LWindow::GetWindowSize(int* width, int* height) const {
  *width = *height = 0;
  if (!m_platformWindow) return;
  // The frame is in points; the scale turns it into pixels, rounded half up: 300.25 points at
  // scale 2 is 600.5, giving 601.
  double s = m_platformWindow->BackingScaleFactor();
  const LPointRect& f = m_platformWindow->Frame();
  *width = static_cast<int>(f.width * s + 0.5);
  *height = static_cast<int>(f.height * s + 0.5);
}

void LWindow::SetWindowRect(int x, int y, int width, int height, bool keepOnScreen) {
  if (!m_platformWindow) return;
  int screen = -1;
  LPointRect f = LScreenRectFromPixels({x, y, x + width, y + height}, &screen);
  // An empty rectangle is refused before any state changes, so the window keeps its frame and
  // m_placementState.
  if (f.width <= 0 || f.height <= 0) return;
  m_placementState = 3;
  LBackend* b = LGetBackend();
  if (keepOnScreen && b && screen >= 0) {
    LPointRect s = b->Screen(screen).frame;
    // The size is cut first, because std::clamp needs an upper bound no lower than its lower one.
    // On a screen 1440 points wide starting at 0, a window 400 wide asked for at 1300 ends at
    // 1040.
    f.width = std::min(f.width, s.width);
    f.height = std::min(f.height, s.height);
    f.x = std::clamp(f.x, s.x, s.x + s.width - f.width);
    f.y = std::clamp(f.y, s.y, s.y + s.height - f.height);
  }
  m_platformWindow->SetFrame(f);
  // The window takes its new screen's scale at once; the screen's own report follows later.
  if (b && screen >= 0) {
    double was = m_platformWindow->BackingScaleFactor(), now = b->Screen(screen).scale;
    if (now != was) m_platformWindow->PeerScaleChanged(was, now);
  }
}

void LWindow::Zoom() {
  LBackend* b = LGetBackend();
  if (!m_platformWindow || !b || b->ScreenCount() == 0) return;
  if (m_zoomed) {
    m_zoomed = false;
    m_platformWindow->SetFrame(m_unzoomedFrame);
    return;
  }
  // The frame must be kept before SetFrame replaces it; the next call to Zoom puts it back.
  m_unzoomedFrame = m_platformWindow->Frame();
  m_zoomed = true;
  m_platformWindow->SetFrame(b->Screen(ScreenOfWindow(m_platformWindow)).visibleFrame);
}

void LWindow::RestorePlacement(const char* section, int defaultWidth, int defaultHeight, int minimumWidth,
                               int minimumHeight, bool defaultMaximized) {
  if (!IsOpen() || !m_platformWindow) return;
  int width = defaultWidth, height = defaultHeight, x = 200, y = 200;
  // Each key is read on its own, so a missing or malformed one leaves just its own default in
  // place.
  ReadInt(section, "Width", &width);
  ReadInt(section, "Height", &height);
  bool hasX = ReadInt(section, "X", &x), hasY = ReadInt(section, "Y", &y);

  // The screen that holds the saved top-left corner, or the one nearest to it when no screen
  // does any more; without a saved position the screen the window is on.
  int screen = ScreenOfWindow(m_platformWindow);
  if (hasX || hasY) {
    // The corner is looked up as a one-pixel rectangle; the cap keeps px + 1 and py + 1 from
    // overflowing.
    int px = std::min(x, INT32_MAX - 1), py = std::min(y, INT32_MAX - 1);
    int nearest = LNearestScreenForPixels({px, py, px + 1, py + 1});
    if (nearest >= 0) screen = nearest;
  }
  LGlobalPixelRect area = LScreenPixelVisibleFrame(screen);
  int aw = area.Width(), ah = area.Height();
  // A minimum larger than the visible area gives way to it: with an area 1280 wide and a minimum
  // of 1500, the width becomes 1280.
  int mw = std::min(minimumWidth, aw), mh = std::min(minimumHeight, ah);
  width = std::clamp(width, std::max(mw, 0), std::max(aw, mw));
  height = std::clamp(height, std::max(mh, 0), std::max(ah, mh));

  LStringShortTemplate<char> maximized;
  // Any stored text except "0" counts as maximized; the default applies only when the lookup
  // fails.
  bool zoom = LGetSetting(section, "Maximized", "", &maximized) ? std::strcmp(maximized.c_str(), "0") != 0
                                                                 : defaultMaximized;
  if (zoom) {
    // Zoom is a toggle, so calling it on a zoomed window would undo the zoom.
    if (!m_zoomed) Zoom();
    return;
  }
  // The subtraction is done in 64 bits, and the inner max keeps the bounds in order. With an area
  // from 0 to 1920 and a width of 800, a saved x of 1500 becomes 1120.
  x = static_cast<int>(std::clamp<int64_t>(x, area.left, std::max<int64_t>(area.left, int64_t(area.right) - width)));
  y = static_cast<int>(std::clamp<int64_t>(y, area.top, std::max<int64_t>(area.top, int64_t(area.bottom) - height)));
  SetWindowRect(x, y, width, height, false);
  if (m_created) m_platformWindow->OrderFront();
}

// ---- LMacWindow ----

void LMacWindow::SavePlacement(const char* section) {
  if (!m_view || !m_platformWindow) return;
  bool zoomed = IsZoomed() && (m_platformWindow->StyleMask() & kLStyleResizable);
  int x, y, width, height;
  GetWindowPosition(&x, &y);
  // These are pixels, so the status bar's share below is scaled as well: 60 at scale 2.
  GetWindowSize(&width, &height);
  // The status bar is not part of the saved height.
  if (LFindControl(m_view, kStatusBarId))
    height -= static_cast<int>(30 * m_platformWindow->BackingScaleFactor());
  auto put = [&](const char* key, int value) {
    LSetCurrentUserSetting(section, key, std::to_string(value).c_str());
  };
  // RestorePlacement treats exactly "0" as not maximized.
  LSetCurrentUserSetting(section, "Maximized", zoomed ? "1" : "0");
  put("X", x);
  put("Y", y);
  put("Width", width);
  put("Height", height);
}
