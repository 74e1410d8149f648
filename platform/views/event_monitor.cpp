/*
 * Keeps a process-wide set of mouse callbacks and passes a pointer event from the backend to those
 * whose mask asks for its kind. One Dispatcher holds the set: adding the first monitor hands it to
 * the backend, and removing the last takes it back. The set belongs to one backend, so the first
 * add after a backend was replaced starts from an empty set.
 */
#include "platform/views/event_monitor.h"

#include <algorithm>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"

namespace {

struct Monitor {
  uint64_t id;
  uint32_t mask;
  LMouseMonitorFn fn;
};

uint32_t MaskOf(LMouseEventKind kind) {
  switch (kind) {
    case kLMouseDown: return kLMonitorPress;
    case kLMouseUp: return kLMonitorRelease;
    case kLMouseMoved:
    case kLMouseDragged: return kLMonitorMove;
    case kLMouseEntered:
    case kLMouseExited: return kLMonitorEnterExit;
    case kLMouseScroll: return kLMonitorWheel;
  }
  // No bit, so such an event matches no mask, not even kLMonitorAll.
  return 0;
}

class Dispatcher final : public LMouseMonitorClient {
 public:
  void PeerScreenMouse(LWindowPeerClient* window, const LMouseEventData& event) override {
    uint32_t bit = MaskOf(event.kind);
    // Callbacks may add or remove monitors: walk a copy of the ids and look each up again.
    std::vector<uint64_t> ids;
    for (const Monitor& m : monitors)
      if (m.mask & bit) ids.push_back(m.id);
    for (uint64_t id : ids) {
      // A monitor that an earlier callback removed is skipped here; one added during the walk
      // first hears the next event.
      auto it = std::find_if(monitors.begin(), monitors.end(), [id](const Monitor& m) { return m.id == id; });
      if (it == monitors.end()) continue;
      LMouseMonitorFn fn = it->fn;  // the monitor may remove itself while it runs
      fn(window, event);
    }
  }
  std::vector<Monitor> monitors;
  // Starts at 1, because 0 stands for no monitor.
  uint64_t nextId = 1;
  LBackend* installedIn = nullptr;
};

Dispatcher& TheDispatcher() {
  static Dispatcher d;
  return d;
}

}  // namespace

uint64_t LAddLocalMouseMonitor(uint32_t mask, LMouseMonitorFn fn) {
  LBackend* b = LGetBackend();
  if (!b || !fn) return 0;
  Dispatcher& d = TheDispatcher();
  // Monitors of a backend that was replaced are gone with it.
  if (d.installedIn != b) d.monitors.clear();
  if (d.installedIn != b || d.monitors.empty()) {
    b->SetMouseMonitor(&d);
    d.installedIn = b;
  }
  uint64_t id = d.nextId++;
  d.monitors.push_back({id, mask, std::move(fn)});
  return id;
}

void LRemoveMouseMonitor(uint64_t id) {
  Dispatcher& d = TheDispatcher();
  auto it = std::find_if(d.monitors.begin(), d.monitors.end(), [id](const Monitor& m) { return m.id == id; });
  if (it == d.monitors.end()) return;
  d.monitors.erase(it);
  // A replaced backend may be gone, so installedIn is compared with the current one before it is
  // called.
  if (d.monitors.empty() && d.installedIn && d.installedIn == LGetBackend()) d.installedIn->SetMouseMonitor(nullptr);
}

int LMouseMonitorCount() {
  Dispatcher& d = TheDispatcher();
  return d.installedIn == LGetBackend() ? static_cast<int>(d.monitors.size()) : 0;
}

bool LGetMouseLocation(double* x, double* y) {
  LBackend* b = LGetBackend();
  double px = 0, py = 0;
  bool known = b && b->MouseLocation(&px, &py);
  if (x) *x = px;
  if (y) *y = py;
  return known;
}
