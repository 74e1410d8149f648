#pragma once
// Mouse input of the window layer: LMouseHandler, the receiver a window attaches to its view, and
// the dispatch that turns a mouse event of a view into the handler's operation at window pixels
// (points times the window's scale, truncated; y counted from the top of the client area, the
// tool bar's height added for a window's content view).
//
// Main thread only.

#include <cstdint>

class LCocoaView;

// A mouse event as a view hands it on: its kind, the position in the view's points, the click
// count, whether Control was held, and the wheel deltas with whether the device gives precise ones.
struct LMouseEventData {
  enum Kind { kLeftDown, kLeftUp, kRightDown, kRightUp, kMove, kEnter, kExit, kWheel };
  Kind kind = kMove;
  double x = 0, y = 0;
  int clickCount = 1;
  bool control = false;
  double deltaX = 0, deltaY = 0;
  bool preciseDeltas = false;
};

class LMouseHandler {
 public:
  virtual ~LMouseHandler() = default;
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnLButtonDown(int x, int y) {}
  virtual void OnLButtonDblClk(int x, int y) {}
  virtual void OnLButtonUp(int x, int y) {}
  virtual void OnRButtonUp(int x, int y) {}
  virtual void OnRButtonDown(int x, int y) {}
  virtual void OnMouseMove(int x, int y) {}
  virtual void ReservedMouseHook() {}
  virtual void OnMouseWheel(int x, int y, int delta) {}
  virtual void OnMouseHWheel(int x, int y, int delta) {}
};

// The event's position in window pixels of the view's window; false when the view has no window
// or the press lies above the client area of a content view (the tool bar).
bool LMouseEventToWindowPixels(LCocoaView* view, const LMouseEventData& event, int toolbarHeightPixels, int* x,
                               int* y);

// A wheel delta as the handler gets it: rounded away from zero, times 8 from a device without
// precise deltas.
int LWheelDelta(double delta, bool precise);

// Calls the handler's operation for the event of the view: Control turns left presses and
// releases into right ones, a click count of 2 is a double click, the wheel goes vertical first.
void LDispatchMouseEvent(LMouseHandler* handler, LCocoaView* view, const LMouseEventData& event,
                         int toolbarHeightPixels = 0);
