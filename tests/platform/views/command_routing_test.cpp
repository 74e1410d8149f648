// Command routing: the order of OnCommand and UpdateCommandStates on every road, what is refused,
// and posts from real worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "foundation/threads/thread.h"
#include "platform/backend/backend.h"
#include "platform/views/associated_data.h"
#include "platform/views/command_routing.h"
#include "platform/views/event_performer.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

// Drives a control inside a recording window and compares the window's log, where each delivered
// command and state refresh leaves an entry, with the expected order. Synchronous sends are
// checked straight after the call, while posted commands wait in the backend's queue until
// LHeadlessDriver::Settle runs it, so several tests read the log before and after that call. The
// fixture clears the log once the window and its tagged control are in place. Two tests bring
// their own helpers: a fake text field for the editing shortcuts, and a counting window for posts
// from four threads.
const char kTestEventKey = 0;
// Both keys hold 0, so only their addresses tell them apart; this one never gets a command id.
const char kEmptyEventKey = 0;

class CommandRoutingTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    control = new LCocoaView({10, 10, 80, 24});
    control->SetTag(1001);
    window.m_view->AddSubview(control);
    // Runs whatever the opening and AddSubview have queued, so that the clear below wipes those
    // entries too and none turns up in a test's expected text.
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    control->Release();
    // A test may have destroyed the window itself, so m_view is checked first.
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window;
  LCocoaView* control = nullptr;
};

TEST_F(CommandRoutingTest, SynchronousSendsDeliverThenRefreshStates) {
  struct Case {
    const char* name;
    int command;
    bool expectResult;
    const char* expectLog;
  };
  const Case cases[] = {
      // A plain command: OnCommand, the default handler's refresh, then the sender's refresh.
      {"plain", 42, true, "cmd:42 update update"},
      // A negative command only refreshes the states.
      {"negative", -1, false, "update"},
      // Help adds no refresh of its own.
      {"help", kLCmdHelp, true, "cmd:1634233456 help update"},
  };
  for (const Case& c : cases) {
    window.log.clear();
    // The result tells whether a command was delivered, not whether anything ran: -1 gives false
    // although the states are refreshed.
    EXPECT_EQ(control->SendCommand(c.command, &window), c.expectResult) << c.name;
    EXPECT_EQ(window.Log(), c.expectLog) << c.name;
  }
}

TEST_F(CommandRoutingTest, EventKeysSendTheirCommandAndAnEmptyKeyOnlyRefreshes) {
  control->SetCommandIdForKey(77, &kTestEventKey);
  EXPECT_EQ(control->GetCommandId(&kTestEventKey), 77);
  EXPECT_EQ(control->GetCommandId(&kEmptyEventKey), -1);
  EXPECT_TRUE(control->SendCommandWithKey(&kTestEventKey, &window));
  EXPECT_EQ(window.Log(), "cmd:77 update update");
  window.log.clear();
  // A key without an id looks up as -1 and so ends like the negative command above: false, and one
  // refresh.
  EXPECT_FALSE(control->SendCommandWithKey(&kEmptyEventKey, &window));
  EXPECT_EQ(window.Log(), "update");
  // Storing -1 takes the id away again: the key then reads like one that was never set.
  control->SetCommandIdForKey(-1, &kTestEventKey);
  EXPECT_EQ(control->GetCommandId(&kTestEventKey), -1);
}

TEST_F(CommandRoutingTest, ACommandThatEndsTheWindowGetsNoRefresh) {
  window.endOnCommand = 5;
  // Still true, because the command was delivered; only the two refreshes that follow a plain
  // command are left out once the window has ended.
  EXPECT_TRUE(control->SendCommand(5, &window));
  EXPECT_EQ(window.Log(), "cmd:5 destroy");
  EXPECT_FALSE(window.IsOpen());
  // A window that is gone takes nothing.
  window.log.clear();
  EXPECT_FALSE(control->SendCommand(6, &window));
  EXPECT_EQ(window.Log(), "");
}

TEST_F(CommandRoutingTest, PostedCommandsRunInALaterTurnInPostingOrder) {
  EXPECT_TRUE(control->PostCommandToWindow(1, &window));
  control->PostCommandExtraDetailToWindow(2, 9, &window);
  window.QueueCommand(3);
  EXPECT_EQ(window.Log(), "");
  LHeadlessDriver::Settle();
  // Each post brings its own pair of refreshes before the next command runs. The 9 after the slash
  // is the extra detail posted with command 2.
  EXPECT_EQ(window.Log(), "cmd:1 update update cmd:2/9 update update cmd:3 update update");
}

TEST_F(CommandRoutingTest, RefusedPostsQueueNothing) {
  // Unlike a synchronous send, a post with a negative command does not even refresh the states.
  EXPECT_FALSE(control->PostCommandToWindow(-4, &window));
  EXPECT_FALSE(control->PostCommandToWindow(4, nullptr));
  // The flag alone makes the window refuse posts, although its view still exists.
  window.m_closing = true;
  EXPECT_FALSE(control->PostCommandToWindow(4, &window));
  window.m_closing = false;
  EXPECT_FALSE(Backend()->Queue().HasPending());
  // Command 0 of the sender-based form is never posted.
  control->PostCommandWithId(control, 0, 0);
  EXPECT_FALSE(Backend()->Queue().HasPending());
}

TEST_F(CommandRoutingTest, APostToAWindowDestroyedBeforeDeliveryIsDroppedAndItsViewReleased) {
  LCocoaView* view = window.m_view;
  // This reference keeps the view alive past Destroy, so that its count can still be read at the
  // end.
  view->Retain();
  window.QueueCommand(8);
  int heldByPost = view->RetainCount();
  window.Destroy();
  window.log.clear();
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "");
  // The post held the view until delivery and let it go afterwards.
  EXPECT_LT(view->RetainCount(), heldByPost);
  // What is left is the test's own Retain; a higher count would mean that the window or the post
  // still holds the view.
  EXPECT_EQ(view->RetainCount(), 1);
  view->Release();
}

TEST_F(CommandRoutingTest, SenderPostsClimbToTheRegisteredWindowAndStopAtWindowViews) {
  // Only the registration of this handler matters: OnMessage stays empty because the commands
  // arrive through the window's OnCommand.
  class Handler : public LInterWinMessageHandler {
    void OnMessage(int, int64_t, int64_t) override {}
  } handler;
  LCocoaView* inner = new LCocoaView({0, 0, 10, 10});
  // PostCommand is given no number, so the sender's tag serves as the command: the log shows
  // cmd:2002.
  inner->SetTag(2002);
  control->AddSubview(inner);
  // Not registered: the walk reaches the top and drops the command.
  inner->PostCommand(inner);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "");
  handler.Register(&window, 1);
  inner->PostCommand(inner);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "cmd:2002 update update");
  window.log.clear();
  // As a window view, control ends the climb from inner before the registered window is found, so
  // the same post is now dropped.
  control->SetIsWindowView(true);
  inner->PostCommand(inner);
  LHeadlessDriver::Settle();
  EXPECT_EQ(window.Log(), "");
  inner->Release();
}

// A text field as far as the editing shortcuts see it: it records what reaches it.
class FakeTextField : public LCocoaView {
 public:
  FakeTextField() : LCocoaView({0, 0, 100, 21}) {}
  bool IsTextEditor() const override { return true; }
  // Refusing select-all lets the Ctrl+A row show that an action the field cannot do leaves the
  // shortcut untaken.
  bool RespondsToEditAction(LEditAction a) override { return a != kLEditSelectAll; }
  bool PerformEditAction(LEditAction a) override {
    // The action is logged by its enum value, so Ctrl+X, Ctrl+C and Ctrl+V show up as action0,
    // action1 and action2.
    got += "action" + std::to_string(a) + " ";
    return true;
  }
  void Undo() override { got += "undo "; }
  void Redo() override { got += "redo "; }
  void KeyDown(const LKeyEventData& key) override { got += "key:" + std::to_string(key.keysym) + " "; }
  void EndEditing() override { got += "end "; }
  std::string got;
};

TEST_F(CommandRoutingTest, EditingShortcutsOfTheFocusedTextField) {
  static const LShortcutRow rows[] = {{0x10051, 0, 0, 901}};  // Ctrl+Q
  window.SetShortcutTable(rows, 1);
  auto* field = new FakeTextField;
  window.m_view->AddSubview(field);
  auto key = [](uint32_t sym, uint32_t mods) {
    LKeyEventData k;
    k.keysym = k.baseKeysym = sym;
    k.modifiers = mods;
    return k;
  };
  // Not the first responder: nothing is taken.
  EXPECT_FALSE(field->PerformKeyEquivalentCommon(key('c', kKeyModCtrl)));
  window.m_platformWindow->MakeFirstResponder(field);
  struct Case {
    uint32_t sym, mods;
    bool taken;
    const char* got;
  };
  const Case cases[] = {
      {'x', kKeyModCtrl, true, "action0 "},  {'c', kKeyModCtrl, true, "action1 "},
      {'v', kKeyModCtrl, true, "action2 "},  {'a', kKeyModCtrl, false, ""},  // no select-all here
      {'z', kKeyModCtrl, true, "undo "},     {'Z', kKeyModCtrl | kKeyModShift, true, "redo "},
      {0xff1b, 0, false, ""},                {'k', kKeyModAlt, false, ""},
  };
  for (const Case& c : cases) {
    field->got.clear();
    EXPECT_EQ(field->PerformKeyEquivalentCommon(key(c.sym, c.mods)), c.taken) << c.sym;
    EXPECT_EQ(field->got, c.got) << c.sym;
  }
  // The window's shortcut reaches it while the field has the focus.
  EXPECT_TRUE(field->PerformKeyEquivalentCommon(key('q', kKeyModCtrl)));
  EXPECT_EQ(window.Log(), "cmd:901 update update");
  // A plain key is typed into the field in a later turn, only if it still has the focus.
  field->got.clear();
  EXPECT_TRUE(field->PerformKeyEquivalentCommon(key('m', 0)));
  EXPECT_EQ(field->got, "");
  LHeadlessDriver::Settle();
  EXPECT_EQ(field->got, "key:109 ");
  EXPECT_TRUE(field->PerformKeyEquivalentCommon(key('n', 0)));
  // The focus goes after the key was accepted but before its turn comes: the call gave true, yet
  // 'n' never arrives and the log still ends with 'm', 109.
  window.m_platformWindow->MakeFirstResponder(nullptr);
  LHeadlessDriver::Settle();
  EXPECT_EQ(field->got, "key:109 ");

  // Losing the edit focus ends the edit once per turn of the loop.
  window.m_platformWindow->MakeFirstResponder(field);
  field->got.clear();
  // The call is made on control, not on the field: it ends the edit of the window's first
  // responder, whichever view asks.
  control->LoseEditControlFocus();
  EXPECT_EQ(field->got, "end ");
  EXPECT_EQ(window.m_platformWindow->FirstResponder(), nullptr);
  window.m_platformWindow->MakeFirstResponder(field);
  // The field has the focus again, but the edit was already ended in this turn, so no second "end"
  // is logged until Settle has let the turn pass.
  control->LoseEditControlFocus();
  EXPECT_EQ(field->got, "end ");
  LHeadlessDriver::Settle();
  control->LoseEditControlFocus();
  EXPECT_EQ(field->got, "end end ");
  field->Release();
}

// Posts `count` commands numbered from `first` to the window.
class PostingThread : public LThread {
 public:
  PostingThread(LViewWindow* w, int first, int count) : m_window(w), m_first(first), m_count(count) {}
  // Waits here, while the members that Run reads on the worker thread still exist; by the time the
  // base destructor runs they are gone.
  ~PostingThread() override { StopAndWait(); }
  void Run() override {
    for (int i = 0; i < m_count; ++i) m_window->QueueCommand(m_first + i);
  }

 private:
  LViewWindow* m_window;
  int m_first, m_count;
};

TEST_F(CommandRoutingTest, PostsFromWorkerThreadsArriveOnTheMainThreadInEachThreadsOrder) {
  struct OrderWindow : RecordingWindow {
    void OnCommand(int command, int) override {
      if (!LIsMainThread()) offThread = true;
      // Command 201417 splits into thread 2 and number 1417. With 2000 posts a thread, the numbers
      // stay well below 100000 and the ranges cannot overlap.
      int thread = command / 100000, n = command % 100000;
      // Each thread has its own counter, so commands of different threads may mix freely, while a
      // lost, repeated or swapped one within a thread sets the flag.
      if (n != next[thread]) outOfOrder = true;
      next[thread] = n + 1;
      ++received;
    }
    void UpdateCommandStates() override {}
    int next[4] = {0, 0, 0, 0};
    int received = 0;
    bool outOfOrder = false, offThread = false;
  } target;
  target.Open();
  constexpr int kPerThread = 2000;
  {
    PostingThread a(&target, 0, kPerThread), b(&target, 100000, kPerThread),
        c(&target, 200000, kPerThread), d(&target, 300000, kPerThread);
    for (PostingThread* t : {&a, &b, &c, &d}) t->Start(0);
    // The main loop has to run here, since received grows only when a posted command is delivered:
    // 4 x 2000 = 8000 in all. The block then ends the threads before the window is destroyed.
    EXPECT_EQ(LRunLoopWaitUntil([&] { return target.received == 4 * kPerThread; }, false, 0), 1);
  }
  EXPECT_FALSE(target.outOfOrder);
  EXPECT_FALSE(target.offThread);
  target.Destroy();
}

}  // namespace
