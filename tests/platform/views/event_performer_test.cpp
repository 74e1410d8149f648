// The event performer and the run-loop waits: delivery only to registered, open windows; waiting
// posts that always end; waits on the virtual clock.
#include "platform/backend/backend.h"
#include "platform/backend/window_peer.h"
#include "platform/views/event_performer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "foundation/threads/thread.h"
#include "platform/views/key_values.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

class MessageWindow : public RecordingWindow {
 public:
  class Handler : public LInterWinMessageHandler {
   public:
    explicit Handler(MessageWindow* w) : m_w(w) {}
    void OnMessage(int eventNumber, int64_t d1, int64_t d2) override {
      m_w->Record("msg:" + std::to_string(eventNumber) + "/" + std::to_string(d1) + "/" +
                  std::to_string(d2));
    }
    MessageWindow* m_w;
  };
  MessageWindow() : handler(new Handler(this)) {}
  ~MessageWindow() { delete handler; }
  void Unregister() {
    delete handler;
    handler = nullptr;
  }
  Handler* handler;
};

class EventPerformerTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    window.handler->Register(&window, 1);
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  MessageWindow window;
};

// Sends one event from a worker thread and keeps what became of it.
class EventSender : public LThread {
 public:
  EventSender(LCocoaView* view, int eventNumber) : m_view(view), m_event(eventNumber) {}
  ~EventSender() override { StopAndWait(); }
  void Run() override {
    found = LSendEventToWindow(m_view, m_event, 1, 2, &result);
    done = true;
  }
  std::atomic<bool> done{false};
  bool found = false;
  LEventPostResult result = kLEventQueued;

 private:
  LCocoaView* m_view;
  int m_event;
};

TEST_F(EventPerformerTest, OnTheMainThreadAnEventIsDeliveredAtOnceAndMinusOneIsACommand) {
  EXPECT_TRUE(LSendEventToWindow(window.m_view, 30, 4, 5));
  EXPECT_EQ(window.Log(), "msg:30/4/5");
  window.log.clear();
  EXPECT_TRUE(LSendEventToWindow(window.m_view, -1, 77, 3));
  EXPECT_EQ(window.Log(), "cmd:77/3 update update");
  window.log.clear();
  LIOSEventHandlerRecord* record = LFindOrAddEventHandlerRecord(LGetEventHandlerList(), &window);
  // Registering the same window again gives the same record.
  EXPECT_EQ(record, LFindOrAddEventHandlerRecord(LGetEventHandlerList(), &window));
  LPostWindowEvent(record, -1, 1, 2, LEventPostWait::kNoWait, LEventPostQueue::kDeliverOnMainThread);
  LPostWindowEvent(record, -1, 1, 2, LEventPostWait::kNoWait, LEventPostQueue::kAlwaysQueue);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "");
  LPostWindowEvent(record, 31, 1, 2, LEventPostWait::kNoWait, LEventPostQueue::kAlwaysQueue);
  EXPECT_EQ(window.Log(), "");
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "msg:31/1/2");
}

TEST_F(EventPerformerTest, AWorkerWaitsUntilTheMainThreadHasDelivered) {
  EventSender sender(window.m_view, 40);
  sender.Start(0);
  // The predicate reads what the main thread did: a wait wakes only for main-thread work.
  EXPECT_EQ(LRunLoopWaitUntil([&] { return !window.log.empty(); }, false, 0), 1);
  sender.StopAndWait();
  EXPECT_TRUE(sender.found);
  EXPECT_EQ(sender.result, kLEventDelivered);
  EXPECT_EQ(window.Log(), "msg:40/1/2");
}

TEST_F(EventPerformerTest, AWaitingWorkerIsReleasedWhenItsWindowIsUnregistered) {
  EventSender sender(window.m_view, 41);
  sender.Start(0);
  // Wait until the event is queued, then unregister before the main thread delivers it.
  while (!Backend()->Queue().HasPending()) {
  }
  window.Unregister();
  // The worker is free before the main thread runs its loop again: joining it cannot deadlock.
  sender.StopAndWait();
  EXPECT_EQ(sender.result, kLEventNotDelivered);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "");
}

TEST_F(EventPerformerTest, AWaitingWorkerIsReleasedWhenTheQueueShutsDown) {
  EventSender sender(window.m_view, 42);
  sender.Start(0);
  while (!Backend()->Queue().HasPending()) {
  }
  Backend()->Queue().Shutdown();
  sender.StopAndWait();
  EXPECT_EQ(sender.result, kLEventNotDelivered);
  EXPECT_EQ(window.Log(), "");
}

TEST_F(EventPerformerTest, AnEventForARemovedRecordNeverReachesALaterRegistration) {
  LIOSEventHandlerRecord* record = LFindOrAddEventHandlerRecord(LGetEventHandlerList(), &window);
  LPostWindowEvent(record, 50, 0, 0, LEventPostWait::kNoWait, LEventPostQueue::kAlwaysQueue);
  window.Unregister();
  // A new registration of the same window (the record may well reuse the address).
  MessageWindow::Handler again(&window);
  again.Register(&window, 1);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "");
  EXPECT_TRUE(LSendEventToWindow(window.m_view, 51, 0, 0));
  EXPECT_EQ(window.Log(), "msg:51/0/0");
}

TEST_F(EventPerformerTest, AClosingWindowAndAnUnregisteredViewGetNothing) {
  window.m_closing = true;
  EXPECT_TRUE(LSendEventToWindow(window.m_view, 60, 0, 0));
  window.m_closing = false;
  EXPECT_EQ(window.Log(), "");
  LCocoaView* stray = new LCocoaView({0, 0, 1, 1});
  EXPECT_FALSE(LSendEventToWindow(stray, 60, 0, 0));
  stray->Release();
  EXPECT_TRUE(LRemoveEventHandlerRecord(nullptr));
}

TEST_F(EventPerformerTest, ADelayedEventFindsItsWindowAgainWhenTheTimerFires) {
  LIOSEventHandlerRecord* record = LFindOrAddEventHandlerRecord(LGetEventHandlerList(), &window);
  LPostWindowEventDelayed(record, 70, 0, 0);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "");
  Backend()->AdvanceMs(1);
  EXPECT_EQ(window.Log(), "msg:70/0/0");
}

// ---- Waits ----

struct Tick : LTimerCallback {
  void OnTimer(uint64_t) override { fired.push_back(LGetBackend()->NowMs()); }
  std::vector<int64_t> fired;
};

TEST_F(EventPerformerTest, WaitsRunOnTheVirtualClock) {
  // A predicate that is already true: nothing runs.
  window.QueueCommand(1);
  EXPECT_EQ(LRunLoopWaitUntil([] { return true; }, true, 1000), 1);
  EXPECT_EQ(window.Log(), "");
  EXPECT_EQ(Backend()->NowMs(), 0);
  LHeadlessDriver::Settle();
  window.log.clear();

  // Zero milliseconds: one pass, the predicate asked before and after it, then the time-out.
  int asked = 0;
  EXPECT_EQ(LRunLoopWaitUntil([&] { return ++asked > 5; }, true, 0), 2);
  EXPECT_EQ(asked, 2);

  // Timers fire at their times on the way to the time-out; the clock ends exactly there.
  Tick tick;
  Backend()->AddTimer(300, &tick);
  Backend()->AddTimer(1200, &tick);
  Backend()->AddTimer(5000, &tick);
  EXPECT_EQ(LRunLoopWaitUntil([] { return false; }, true, 2000), 2);
  EXPECT_EQ(tick.fired, (std::vector<int64_t>{300, 1200}));
  EXPECT_EQ(Backend()->NowMs(), 2000);

  // A timer that makes the predicate true ends the wait there.
  EXPECT_EQ(LRunLoopWaitUntil([&] { return tick.fired.size() == 3; }, true, 60000), 1);
  EXPECT_EQ(Backend()->NowMs(), 5000);

  // A window closing within the time.
  struct Closer : LTimerCallback {
    RecordingWindow* w;
    void OnTimer(uint64_t) override { w->EndDialog(kLCmdCancel); }
  } closer;
  closer.w = &window;
  Backend()->AddTimer(250, &closer);
  EXPECT_FALSE(window.WaitUntilClosed(1000));
  EXPECT_EQ(Backend()->NowMs(), 5250);

  // With nothing to run, the predicate is asked again every slice (another thread or process may
  // make it true), and once more when the time-out has come.
  asked = 0;
  const int64_t start = Backend()->NowMs();
  EXPECT_EQ(LRunLoopWaitUntil([&] { return ++asked == 3; }, true, 60000), 1);
  EXPECT_EQ(Backend()->NowMs(), start + 2 * kLWaitPredicateSliceMs);
  const int64_t from = Backend()->NowMs();
  EXPECT_EQ(LRunLoopWaitUntil([&] { return Backend()->NowMs() >= from + 100; }, true, 100), 1);
  EXPECT_EQ(Backend()->NowMs(), from + 100);
}

TEST_F(EventPerformerTest, WhileAModalWindowIsUpKeysForOtherWindowsAreDroppedButModifiersPass) {
  RecordingWindow modal;
  modal.Open();
  modal.m_manager->SetCloseWindowByEsc(true);
  window.m_manager->SetCloseWindowByEsc(true);
  bool stepRan = false;
  Backend()->ScriptModalStep([&] {
    // Escape for the window behind the modal one, and a modifier change for it.
    LHeadlessDriver::QueueKeyDown(window.m_platformWindow, kLKeysymEscape);
    LHeadlessDriver::QueueModifiers(window.m_platformWindow, kKeyModShift);
    size_t before = Backend()->PendingInput();
    LPumpPendingEvents();
    EXPECT_EQ(before, 2u);
    EXPECT_EQ(Backend()->PendingInput(), 0u);
    stepRan = true;
    // Escape for the modal window itself closes it.
    LHeadlessDriver::QueueKeyDown(modal.m_platformWindow, kLKeysymEscape);
    LPumpPendingEvents();
  });
  EXPECT_FALSE(modal.RunModal(nullptr, kLPlaceAsIs));
  EXPECT_TRUE(stepRan);
  EXPECT_TRUE(window.IsOpen());
  EXPECT_EQ(window.Log(), "");
  EXPECT_NE(modal.Log().find("cmd:1852797985 canclose destroy"), std::string::npos);
}

}  // namespace
