#pragma once
// Application-wide pointer monitors: callbacks that see every press, release, move and wheel
// event of the program's windows before the window handles it (the event always goes on
// unchanged). Windows whose mouse handlers must hear the pointer anywhere in the window, and
// floating tips that hide at any press, use them. While at least one monitor is installed the
// view layer is the backend's mouse monitor.
//
// Main thread only. A monitor may remove itself, or others, from its callback.

#include <cstdint>
#include <functional>

#include "platform/backend/peer_types.h"
#include "platform/backend/view_peer.h"

// Bits of the event kinds a monitor asks for.
enum LMouseMonitorMask : uint32_t {
  kLMonitorPress = 1u << 0,
  kLMonitorRelease = 1u << 1,
  kLMonitorMove = 1u << 2,  // moves and drags
  kLMonitorEnterExit = 1u << 3,
  kLMonitorWheel = 1u << 4,
  kLMonitorAll = 0x1F,
};

// window is the platform window the event belongs to (compare it with a window of your own,
// upcast); null outside the program's windows. The event's x and y are screen points.
using LMouseMonitorFn = std::function<void(LWindowPeerClient* window, const LMouseEventData& event)>;

// Installs a monitor; the result names it for LRemoveMouseMonitor (0 without a backend).
uint64_t LAddLocalMouseMonitor(uint32_t mask, LMouseMonitorFn fn);
// Removes it; an unknown or zero id does nothing.
void LRemoveMouseMonitor(uint64_t id);
// The number installed now.
int LMouseMonitorCount();

// Where the pointer is, in screen points; false when the backend cannot tell.
bool LGetMouseLocation(double* x, double* y);
