#pragma once
// The event performer: windows that take messages from other windows and from worker threads
// register an LInterWinMessageHandler in one process-wide list; a message (event number and two
// 64-bit values) is carried to the main thread and delivered only while the window still exists.
// Also the run-loop waits of the window layer (LPumpPendingEvents, LRunLoopWaitUntil).
//
// The list is guarded by one lock, so a worker's search never overlaps a change on the main
// thread. Each record carries a serial that is never reused: a message addressed to a record that
// was removed is dropped even when a later record got the same address. A worker that waits for
// delivery always wakes: with kLEventDelivered, or with kLEventNotDelivered when the window is
// unregistered or the main queue shuts down before delivery.
//
// Thread safety: LSendEventToWindow and LPostWindowEvent from any thread; registration, removal,
// delivery and the waits on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/text/list.h"

class LViewWindow;
class LCocoaView;
class LInterWinMessageHandler;
struct LEventWait;

struct LIOSEventHandlerRecord {
  LIOSEventHandlerRecord* next = nullptr;
  LViewWindow* window = nullptr;
  LInterWinMessageHandler* handler = nullptr;
  uint64_t serial = 0;
  // Posts that wait for delivery to this record.
  std::vector<std::shared_ptr<LEventWait>> waiting;
};

struct LEventHandlerList {
  LList<LIOSEventHandlerRecord> records;  // newest first
};
LEventHandlerList& LGetEventHandlerList();

// The window layer's receiver of inter-window messages.
class LInterWinMessageHandler {
 public:
  LInterWinMessageHandler() = default;
  // Removes the window's record and forgets the window.
  virtual ~LInterWinMessageHandler();
  LInterWinMessageHandler(const LInterWinMessageHandler&) = delete;
  LInterWinMessageHandler& operator=(const LInterWinMessageHandler&) = delete;

  virtual void OnMessage(int eventNumber, int64_t data1, int64_t data2) = 0;
  // Nothing for a negative number or when already registered; otherwise stores this handler in
  // the window's record (made when missing).
  void Register(LViewWindow* window, int number);
  LViewWindow* Window() const { return m_window; }

 private:
  LViewWindow* m_window = nullptr;
};

// Null for a null window; the window's record, or a new one pushed at the head.
LIOSEventHandlerRecord* LFindOrAddEventHandlerRecord(LEventHandlerList& list, LViewWindow* window);
// Unlinks and frees the window's record; its waiting posts end "not delivered". True always.
bool LRemoveEventHandlerRecord(LViewWindow* window);
void LFreeEventHandlerRecords(LEventHandlerList& list);
// True when view is the content view of a registered window.
bool LIsRegisteredWindowView(LCocoaView* view);

// Calls the record's handler when its window is open, the event number is not -1 and the record
// has a handler; otherwise nothing. Main thread.
void LDeliverWindowEvent(LIOSEventHandlerRecord* record, int eventNumber, int64_t data1,
                         int64_t data2);

enum LEventPostResult { kLEventQueued, kLEventDelivered, kLEventNotDelivered };

// Whether a worker that posts an event waits until it was delivered or dropped.
enum class LEventPostWait { kNoWait, kWaitForDelivery };
// Whether an event posted on the main thread is delivered at once or queued like any other.
enum class LEventPostQueue { kDeliverOnMainThread, kAlwaysQueue };

// On the main thread with kDeliverOnMainThread: delivers at once. Otherwise carries the event to
// the main thread; with kWaitForDelivery, a worker blocks until it was delivered or dropped.
LEventPostResult LPostWindowEvent(LIOSEventHandlerRecord* record, int eventNumber, int64_t data1,
                                  int64_t data2, LEventPostWait wait, LEventPostQueue queue);
// Like LPostWindowEvent with the 1 ms delay of a timer, finding the window again by its content
// view when the timer fires.
void LPostWindowEventDelayed(LIOSEventHandlerRecord* record, int eventNumber, int64_t data1,
                             int64_t data2);

// Event -1 sends data1 as a command with data2 as extra detail synchronously to the window of the
// view. Any other event goes, waiting, to the registered window whose content view is the view.
// True when there was a window (or record) to send to; *result says what became of a waiting
// post.
bool LSendEventToWindow(LCocoaView* view, int eventNumber, int64_t data1, int64_t data2,
                        LEventPostResult* result = nullptr);

// Handles every input event already queued, without waiting; while a modal window is up, key and
// mouse input of other windows is dropped.
void LPumpPendingEvents();
// 1 when the predicate became true, 2 when the time-out (monotonic milliseconds, 64-bit) passed
// first. The predicate is asked before anything runs, after every turn of the loop, at least every
// kLWaitPredicateSliceMs while nothing happens (so a change made by another thread or process is
// seen), and once more when the time-out has passed.
inline constexpr int64_t kLWaitPredicateSliceMs = 20;
int LRunLoopWaitUntil(const std::function<bool()>& predicate, bool timed, int64_t timeoutMs);
