/*
 * Turns mouse events into the pixel-based calls of an LMouseHandler. LDispatchMouseEvent converts
 * a view's event through LMouseEventToWindowPixels and hands it to LCallMouseHandler, which picks
 * the handler method. LMonitoredMouseEventToPixels converts screen positions instead, and only for
 * the handler's own active window. While a handler runs, LCurrentMouseModifiers returns the keys
 * of the event being handled.
 */
#include "platform/views/mouse_dispatch.h"

#include <cmath>

#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/views/event_handlers.h"
#include "platform/views/view_base.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// A view without a window, or no view at all, uses the first screen's scale. Values below 1 are
// raised to 1.
double LViewBackingScale(const LCocoaView* view) {
  double scale = 1.0;
  if (LCocoaWindow* w = view ? view->Window() : nullptr)
    scale = w->BackingScaleFactor();
  else if (LBackend* b = LGetBackend())
    scale = b->Screen(0).scale;
  return scale > 1.0 ? scale : 1.0;
}

bool LMouseEventToWindowPixels(LMouseHandler* handler, LCocoaView* eventView,
                               const LMouseEventData& event, int* x, int* y) {
  if (!handler || !handler->m_window) return false;
  LCocoaView* reference = handler->m_view ? static_cast<LCocoaView*>(handler->m_view) : eventView;
  if (!reference) return false;
  // Inside a scroll view the position is measured against the scroll view, so scrolling the
  // content does not shift it.
  if (LCocoaView* super = reference->Superview(); super && super->IsScrollView()) reference = super;
  double px = event.x, py = event.y;
  LConvertPoint(eventView, reference, &px, &py);
  // At scale 2 the point (10.5, 11) gives x 21 and y 20: y loses one unit before scaling, and the
  // casts drop fractions.
  double scale = LViewBackingScale(reference);
  *x = static_cast<int>(px * scale);
  *y = static_cast<int>((py - 1) * scale);
  if (reference->IsWindowContentView()) return py >= 0;
  return true;
}

namespace {
// Away from zero: ceiling for positive deltas, floor for negative ones.
int WheelDelta(double delta, bool precise) {
  double rounded = delta > 0 ? std::ceil(delta) : std::floor(delta);
  return static_cast<int>(precise ? rounded : rounded * 8);
}
}  // namespace

void LDispatchMouseEvent(LMouseHandler* handler, LCocoaView* eventView, const LMouseEventData& event) {
  int x = 0, y = 0;
  if (!LMouseEventToWindowPixels(handler, eventView, event, &x, &y)) return;
  LCallMouseHandler(handler, event, x, y, /*withEnterExit=*/false);
}

bool LMonitoredMouseEventToPixels(LMouseHandler* handler, LWindowPeerClient* eventWindow,
                                  const LMouseEventData& screenEvent, int* x, int* y) {
  if (!handler || !handler->m_window || !handler->m_view) return false;
  LCocoaWindow* captured = handler->m_view->Window();
  if (!captured || eventWindow != static_cast<LWindowPeerClient*>(captured)) return false;
  if (!captured->Enabled() || !captured->IsKeyWindow() || !handler->m_window->IsOpen()) return false;
  LBackend* b = LGetBackend();
  // No backend or no screen gives scale 0, which is refused below with x and y untouched.
  double scale = b && b->ScreenCount() > 0 ? b->Screen(0).scale : 0;
  if (scale <= 0) return false;
  *x = static_cast<int>(screenEvent.x * scale);
  *y = static_cast<int>(screenEvent.y * scale);
  return true;
}

namespace {
uint32_t g_mouseModifiers = 0;  // main thread only
}  // namespace

uint32_t LCurrentMouseModifiers() { return g_mouseModifiers; }

void LCallMouseHandler(LMouseHandler* handler, const LMouseEventData& event, int x, int y, bool withEnterExit) {
  // Handlers may run nested loops (a context menu); the outer event's keys come back after.
  struct Held {
    // Saved before the new value is set and restored on any way out, so a nested call puts back
    // the outer event's keys.
    uint32_t saved = g_mouseModifiers;
    ~Held() { g_mouseModifiers = saved; }
  } held;
  g_mouseModifiers = event.modifiers;
  bool secondary = (event.modifiers & kKeyModSuper) != 0;
  switch (event.kind) {
    case kLMouseDown:
      // The secondary test comes first, so a double secondary click is still OnRButtonDown. Only a
      // count of exactly 2 is a double click; a third click is a plain press.
      if (event.button == 1 || secondary)
        handler->OnRButtonDown(x, y);
      else if (event.clickCount == 2)
        handler->OnLButtonDblClk(x, y);
      else
        handler->OnLButtonDown(x, y);
      break;
    case kLMouseUp:
      if (event.button == 1 || secondary)
        handler->OnRButtonUp(x, y);
      else
        handler->OnLButtonUp(x, y);
      break;
    case kLMouseMoved:
    case kLMouseDragged: handler->OnMouseMove(x, y); break;
    case kLMouseScroll:
      // Wheel up (content towards the top) counts positive for the handler.
      if (event.deltaY != 0)
        handler->OnMouseWheel(x, y, WheelDelta(-event.deltaY, event.preciseDeltas));
      else if (event.deltaX != 0)
        handler->OnMouseHWheel(x, y, WheelDelta(-event.deltaX, event.preciseDeltas));
      break;
    case kLMouseEntered:
      // LDispatchMouseEvent passes false, so enter and exit events sent through it reach no
      // handler method.
      if (withEnterExit) handler->OnMouseEnter();
      break;
    case kLMouseExited:
      if (withEnterExit) handler->OnMouseLeave();
      break;
  }
}
