// The registered-window list, delivery and posting of window events, then the run-loop waits.
#include "platform/views/event_performer.h"

#include <condition_variable>
#include <mutex>

#include "platform/backend/backend.h"
#include "platform/backend/main_queue.h"
#include "platform/backend/window_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// The meeting point of a blocked worker and the main thread. It is held by shared_ptr from the
// worker, the message and the record's waiting list, so whichever finishes last frees it. While
// result is kLEventQueued the outcome is still open.
struct LEventWait {
  std::mutex mutex;
  std::condition_variable done;
  LEventPostResult result = kLEventQueued;

  void Finish(LEventPostResult r) {
    std::lock_guard<std::mutex> hold(mutex);
    // The first outcome stays. When a window is removed, its waits end as not delivered, and the
    // message that reaches the main thread later calls Finish again without effect.
    if (result == kLEventQueued) result = r;
    done.notify_all();
  }
  LEventPostResult Wait() {
    std::unique_lock<std::mutex> hold(mutex);
    // Testing result covers a Finish that ran before the worker got here, as well as spurious
    // wake-ups.
    done.wait(hold, [this] { return result != kLEventQueued; });
    return result;
  }
};

namespace {

// Guards the records and their waiting lists. The mutex is not recursive and handlers may register
// or remove windows, so it must not be held while a handler runs.
std::mutex& ListLock() {
  static std::mutex lock;
  return lock;
}
uint64_t g_nextSerial = 1;

// With the list lock held.
bool IsMember(LIOSEventHandlerRecord* record, uint64_t serial) {
  // Addresses are compared before any serial is read, and the record argument is not dereferenced,
  // so a pointer to a freed record may be passed.
  for (const LIOSEventHandlerRecord& r : LGetEventHandlerList().records)
    if (&r == record && r.serial == serial) return true;
  return false;
}

LIOSEventHandlerRecord* FindByView(LCocoaView* view) {
  if (!view) return nullptr;
  for (LIOSEventHandlerRecord& r : LGetEventHandlerList().records)
    if (r.window && r.window->m_view == view) return &r;
  return nullptr;
}

// One message in flight.
class LIOSEventHandlerPerformerData : public LMainTask, public LTimerCallback {
 public:
  LIOSEventHandlerPerformerData(LIOSEventHandlerRecord* record, int eventId, int64_t d1, int64_t d2)
      : m_record(record), m_serial(record->serial), m_eventId(eventId), m_data1(d1), m_data2(d2) {
    // This reference to the content view is given up in the destructor; OnTimer uses the view to
    // find the record again.
    m_target = record->window ? record->window->CopyContentView() : nullptr;
  }
  ~LIOSEventHandlerPerformerData() override {
    if (m_target) m_target->Release();
  }

  void SetWait(std::shared_ptr<LEventWait> wait) { m_wait = std::move(wait); }

  // Finds the record again by the target view; false when gone. List lock held.
  bool UpdateRecord() {
    // Taking the new serial lets a delayed message survive re-registration. If the window's record
    // had serial 3 and was replaced by one with serial 4, a queued message is dropped, but a
    // delayed one goes to record 4.
    LIOSEventHandlerRecord* r = FindByView(m_target);
    if (!r) return false;
    m_record = r;
    m_serial = r->serial;
    return true;
  }

  // Delivers when the record is still a member of the list; main thread. Deletes itself.
  void ProcessEvent() {
    bool member;
    {
      std::lock_guard<std::mutex> hold(ListLock());
      member = IsMember(m_record, m_serial);
      // The wait leaves the record before the handler runs. If the handler closes its own window,
      // the removal then finds no wait to end as not delivered, and the worker still learns of the
      // delivery.
      if (member && m_wait) {
        auto& list = m_record->waiting;
        for (auto it = list.begin(); it != list.end(); ++it)
          if (*it == m_wait) {
            list.erase(it);
            break;
          }
      }
    }
    if (member) LDeliverWindowEvent(m_record, m_eventId, m_data1, m_data2);
    // Comes after the handler has returned, so a woken worker can rely on the handler's effects.
    if (m_wait) m_wait->Finish(member ? kLEventDelivered : kLEventNotDelivered);
    delete this;
  }

  void Run() override { ProcessEvent(); }
  // Ends a message that will not run; the waiting worker must be woken here or it would block for
  // good.
  void Cancel() override {
    if (m_wait) m_wait->Finish(kLEventNotDelivered);
    delete this;
  }
  void OnTimer(uint64_t) override {
    bool found;
    {
      std::lock_guard<std::mutex> hold(ListLock());
      found = UpdateRecord();
    }
    if (found)
      ProcessEvent();
    else
      delete this;
  }

 private:
  LIOSEventHandlerRecord* m_record;
  uint64_t m_serial;
  LCocoaView* m_target;
  int m_eventId;
  int64_t m_data1, m_data2;
  std::shared_ptr<LEventWait> m_wait;
};

// Queues the data; with wait on a worker, blocks until it was delivered or dropped.
LEventPostResult ProcessEventInMainThread(LIOSEventHandlerPerformerData* data, bool wait,
                                          std::shared_ptr<LEventWait> waitState) {
  LBackend* backend = LGetBackend();
  // The main thread cannot wait for its own queue, so a waiting send from it runs the message on
  // the spot.
  if (wait && LIsMainThread()) {
    data->SetWait(waitState);
    data->ProcessEvent();
    return waitState ? waitState->Wait() : kLEventDelivered;
  }
  if (!backend) {
    data->Cancel();
    return kLEventNotDelivered;
  }
  data->SetWait(waitState);
  // From here the message belongs to the queue and may already be deleted on the main thread, so
  // the code below touches just waitState.
  backend->Queue().Post(data);
  return waitState ? waitState->Wait() : kLEventQueued;
}

}  // namespace

LEventHandlerList& LGetEventHandlerList() {
  // Allocated once and not freed, so the list outlives static objects destroyed at exit.
  static LEventHandlerList* list = new LEventHandlerList;
  return *list;
}

LIOSEventHandlerRecord* LFindOrAddEventHandlerRecord(LEventHandlerList& list, LViewWindow* window) {
  if (!window) return nullptr;
  std::lock_guard<std::mutex> hold(ListLock());
  for (LIOSEventHandlerRecord& r : list.records)
    if (r.window == window) return &r;
  auto* r = new LIOSEventHandlerRecord;
  r->window = window;
  r->serial = g_nextSerial++;
  list.records.PushFront(r);
  return r;
}

bool LRemoveEventHandlerRecord(LViewWindow* window) {
  if (!window) return true;
  std::vector<std::shared_ptr<LEventWait>> waiting;
  {
    std::lock_guard<std::mutex> hold(ListLock());
    LList<LIOSEventHandlerRecord>& records = LGetEventHandlerList().records;
    auto it = records.begin();
    while (!it.AtEnd() && it->window != window) ++it;
    if (LIOSEventHandlerRecord* r = records.RemoveAt(it)) {
      r->handler = nullptr;
      // The waits are moved out before the record is deleted, and finished after the lock is
      // released.
      waiting.swap(r->waiting);
      delete r;
    }
  }
  // Workers waiting for this window wake now rather than when their post reaches the main thread:
  // the main thread may be about to join them.
  for (auto& w : waiting) w->Finish(kLEventNotDelivered);
  return true;
}

void LFreeEventHandlerRecords(LEventHandlerList& list) {
  std::vector<std::shared_ptr<LEventWait>> waiting;
  {
    std::lock_guard<std::mutex> hold(ListLock());
    // Copies the waits while the records still hold them; RemoveAll empties the list next.
    for (const LIOSEventHandlerRecord& r : list.records)
      for (const auto& w : r.waiting) waiting.push_back(w);
    list.records.RemoveAll();
  }
  for (auto& w : waiting) w->Finish(kLEventNotDelivered);
}

bool LIsRegisteredWindowView(LCocoaView* view) {
  std::lock_guard<std::mutex> hold(ListLock());
  return FindByView(view) != nullptr;
}

void LDeliverWindowEvent(LIOSEventHandlerRecord* record, int eventNumber, int64_t data1,
                         int64_t data2) {
  if (!record || !record->window || eventNumber == -1 || !record->handler) return;
  if (!record->window->IsOpen()) return;
  record->handler->OnMessage(eventNumber, data1, data2);
}

LEventPostResult LPostWindowEvent(LIOSEventHandlerRecord* record, int eventNumber, int64_t data1,
                                  int64_t data2, LEventPostWait waiting, LEventPostQueue queue) {
  const bool wait = waiting == LEventPostWait::kWaitForDelivery;
  const bool alwaysQueue = queue == LEventPostQueue::kAlwaysQueue;
  if (!record) return kLEventNotDelivered;
  // Direct delivery makes no membership test, so the caller must pass a record that is still
  // registered.
  if (LIsMainThread() && !alwaysQueue) {
    LDeliverWindowEvent(record, eventNumber, data1, data2);
    return kLEventDelivered;
  }
  std::shared_ptr<LEventWait> waitState;
  LIOSEventHandlerPerformerData* data;
  {
    std::lock_guard<std::mutex> hold(ListLock());
    data = new LIOSEventHandlerPerformerData(record, eventNumber, data1, data2);
    if (wait && !LIsMainThread()) {
      waitState = std::make_shared<LEventWait>();
      // Listing the wait under the list lock lets a later removal find it and wake the worker.
      if (IsMember(record, record->serial)) record->waiting.push_back(waitState);
    }
  }
  return ProcessEventInMainThread(data, wait, waitState);
}

// The message needs no wait state. OnTimer either delivers it or deletes it when the view no
// longer has a record.
void LPostWindowEventDelayed(LIOSEventHandlerRecord* record, int eventNumber, int64_t data1,
                             int64_t data2) {
  LBackend* backend = LGetBackend();
  if (!record || !backend) return;
  auto* data = new LIOSEventHandlerPerformerData(record, eventNumber, data1, data2);
  backend->AddTimer(1, data);
}

bool LSendEventToWindow(LCocoaView* view, int eventNumber, int64_t data1, int64_t data2,
                        LEventPostResult* result) {
  if (result) *result = kLEventNotDelivered;
  // This route bypasses the record list, so the window needs no registered handler. With data1 7
  // and data2 2, the view gets command 7 with detail 2; both values are narrowed to int.
  if (eventNumber == -1) {
    LViewWindow* window = LWindowOfContentView(view);
    if (!window) return false;
    view->SendCommandExtraDetail(static_cast<int>(data1), static_cast<int>(data2), window);
    if (result) *result = kLEventDelivered;
    return true;
  }
  std::shared_ptr<LEventWait> waitState;
  LIOSEventHandlerPerformerData* data = nullptr;
  bool onMain = LIsMainThread();
  {
    std::lock_guard<std::mutex> hold(ListLock());
    LIOSEventHandlerRecord* record = FindByView(view);
    if (!record) return false;
    if (onMain) {
      data = nullptr;
    } else {
      data = new LIOSEventHandlerPerformerData(record, eventNumber, data1, data2);
      waitState = std::make_shared<LEventWait>();
      // The lookup and this entry share one hold of the lock, so a removal cannot slip in between
      // and leave the worker unlisted.
      record->waiting.push_back(waitState);
    }
  }
  LEventPostResult r;
  if (onMain) {
    // The record is looked up again: the lock is not held while the handler runs.
    LIOSEventHandlerRecord* record;
    {
      std::lock_guard<std::mutex> hold(ListLock());
      record = FindByView(view);
    }
    r = record ? LPostWindowEvent(record, eventNumber, data1, data2, LEventPostWait::kWaitForDelivery,
                                          LEventPostQueue::kDeliverOnMainThread)
               : kLEventNotDelivered;
  } else {
    // Blocks with the list lock released, because the main thread needs that lock to deliver the
    // message.
    r = ProcessEventInMainThread(data, true, waitState);
  }
  if (result) *result = r;
  return true;
}

LInterWinMessageHandler::~LInterWinMessageHandler() {
  // The record holds a plain pointer to this handler, so it has to go before the handler does.
  if (m_window) LRemoveEventHandlerRecord(m_window);
  m_window = nullptr;
}

void LInterWinMessageHandler::Register(LViewWindow* window, int number) {
  // The number is checked for its sign and not stored. A handler serves one window for life, since
  // m_window is not cleared before destruction.
  if (number < 0 || !window || m_window) return;
  LIOSEventHandlerRecord* record = LFindOrAddEventHandlerRecord(LGetEventHandlerList(), window);
  std::lock_guard<std::mutex> hold(ListLock());
  // Replaces any handler the window's record already had.
  record->handler = this;
  m_window = window;
}

// ---- Waits ----

void LPumpPendingEvents() {
  LBackend* backend = LGetBackend();
  if (!backend) return;
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  backend->PumpPendingEvents(modal ? modal->Peer() : nullptr);
}

// With a time-out of 50 ms and nothing happening, the slices are about 20, 20 and 10 ms, then the
// result is 2. A time-out of 0 still runs one turn without waiting and asks the predicate again.
int LRunLoopWaitUntil(const std::function<bool()>& predicate, bool timed, int64_t timeoutMs) {
  LBackend* backend = LGetBackend();
  // Asked before the backend test, so a condition that already holds gives 1 even without a
  // backend.
  if (predicate()) return 1;
  if (!backend) return 2;
  int64_t start = backend->NowMs();
  for (;;) {
    // The loop wakes for its own events only; a predicate that another thread or process makes
    // true (a file written, a flag set) is asked again after at most one slice.
    int64_t slice = kLWaitPredicateSliceMs;
    if (timed) {
      int64_t remaining = timeoutMs - (backend->NowMs() - start);
      if (remaining < slice) slice = remaining > 0 ? remaining : 0;
    }
    backend->RunOnce(slice);
    LPumpPendingEvents();
    if (predicate()) return 1;
    // Tested after the predicate, so a condition that comes true during the last slice still gives
    // 1.
    if (timed && backend->NowMs() - start >= timeoutMs) return 2;
  }
}
