/*
 * Converts a view's mouse event to window pixels and calls the one handler method that fits it; an
 * event whose position cannot be converted, or that has no handler, is dropped.
 */
#include "platform/cocoa/mouse_handler.h"

#include <cmath>

#include "platform/cocoa/view.h"
#include "platform/cocoa/window.h"

bool LMouseEventToWindowPixels(LCocoaView* view, const LMouseEventData& e, int toolbarHeightPixels, int* x, int* y) {
  LCocoaWindow* w = view ? view->Window() : nullptr;
  if (!w) return false;
  // One point comes off y before scaling: at scale 2, y 11 gives 20.
  double s = w->BackingScaleFactor();
  *x = static_cast<int>(e.x * s);
  *y = static_cast<int>((e.y - 1) * s);
  if (!view->IsWindowContentView()) return true;
  *y += toolbarHeightPixels;
  return e.y >= 0;
}

int LWheelDelta(double delta, bool precise) {
  // A small turn is never lost: 0.2 rounds to 1 and gives 8 without precise deltas, and -0.2 gives
  // -8.
  int rounded = static_cast<int>(delta > 0 ? std::ceil(delta) : std::floor(delta));
  return precise ? rounded : rounded * 8;
}

void LDispatchMouseEvent(LMouseHandler* handler, LCocoaView* view, const LMouseEventData& e, int toolbarHeightPixels) {
  int x, y;
  if (!handler || !LMouseEventToWindowPixels(view, e, toolbarHeightPixels, &x, &y)) return;
  switch (e.kind) {
    case LMouseEventData::kLeftDown:
      // Control is tested before the click count, so a Control double click arrives as a plain
      // right press.
      if (e.control)
        handler->OnRButtonDown(x, y);
      else if (e.clickCount == 2)
        handler->OnLButtonDblClk(x, y);
      else
        handler->OnLButtonDown(x, y);
      break;
    case LMouseEventData::kLeftUp:
      if (e.control)
        handler->OnRButtonUp(x, y);
      else
        handler->OnLButtonUp(x, y);
      break;
    case LMouseEventData::kRightDown: handler->OnRButtonDown(x, y); break;
    case LMouseEventData::kRightUp: handler->OnRButtonUp(x, y); break;
    case LMouseEventData::kMove: handler->OnMouseMove(x, y); break;
    case LMouseEventData::kEnter: handler->OnMouseEnter(); break;
    case LMouseEventData::kExit: handler->OnMouseLeave(); break;
    case LMouseEventData::kWheel:
      // A diagonal turn reports its vertical part only.
      if (e.deltaY != 0)
        handler->OnMouseWheel(x, y, LWheelDelta(e.deltaY, e.preciseDeltas));
      else if (e.deltaX != 0)
        handler->OnMouseHWheel(x, y, LWheelDelta(e.deltaX, e.preciseDeltas));
      break;
  }
}
