#pragma once
// Hands pointer events of views to their mouse handlers: converts an event's position into the
// window pixels of the handler's window and calls the handler operation the event stands for.
//
// Window pixels: points times the window's backing scale factor, truncated, origin at the top
// left of the reference view (the handler's view, or the scroll view around it when the
// handler's view is that scroll view's document, so positions stay relative to what shows).
//
// Main thread only.

#include "platform/backend/peer_types.h"
#include "platform/backend/view_peer.h"

class LMouseHandler;
class LCocoaView;
class LCocoaViewBase;

// The pixel position of an event delivered to eventView (its x and y relative to that view) for
// the handler. False when the handler has no window object, or when the reference view is a
// window's content view and the point lies above it (nothing is dispatched then).
bool LMouseEventToWindowPixels(LMouseHandler* handler, LCocoaView* eventView,
                               const LMouseEventData& event, int* x, int* y);

// Calls the handler: a left press with the Super key held (this system's stand-in for the
// secondary-click modifier) is a right press, a second click a double click; moves and drags
// are moves; the wheel gives OnMouseWheel, else OnMouseHWheel, with the delta rounded away from
// zero and times 8 for wheel mice (lines), as it is for precise devices (points). Enter and exit
// are not dispatched here (views call OnMouseEnter and OnMouseLeave themselves).
void LDispatchMouseEvent(LMouseHandler* handler, LCocoaView* eventView, const LMouseEventData& event);
// The operation of the event at pixel x, y by the rules above; enter and exit call
// OnMouseEnter and OnMouseLeave only with withEnterExit.
void LCallMouseHandler(LMouseHandler* handler, const LMouseEventData& event, int x, int y, bool withEnterExit);
// The modifier keys (LKeyModifier bits) held at the pointer event a handler is being called for;
// 0 outside such a call.
uint32_t LCurrentMouseModifiers();

// The monitor form (see LMouseHandler::Attach): the pixel position of an application-wide event
// for a handler that watches its whole window: pixels of the main screen from its top-left
// corner (screen points times the main screen's scale, truncated). False, and nothing is to be
// dispatched, unless the event belongs to the handler's window, that window is enabled and key,
// and the handler's window object is open.
bool LMonitoredMouseEventToPixels(LMouseHandler* handler, LWindowPeerClient* eventWindow,
                                  const LMouseEventData& screenEvent, int* x, int* y);

// The backing scale factor of the view's window, else of the main screen; at least 1.
double LViewBackingScale(const LCocoaView* view);
