// The progress window in the headless backend: what a task shows, Cancel by button, Escape and a
// virtual-clock timer, the confirming question, the waits on real descriptors, nested tasks over
// one session with the menu lock, the manual and callback tasks, the sub-range handler, and the
// refusal while the owner is being fitted to its screen.
#include "ui/window/progress_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/views/controls.h"
#include "tests/support/headless_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/window/message_box.h"

namespace {

// Runs tasks against the real progress window on a virtual clock. A task's work is a function
// supplied by the test; Run() opens the window, starts a modal level, calls the work and closes
// everything again, so most checks sit inside that function and the rest follow Run(). Waits
// return 0 when they finished or found data, 1 when cancelled and 2 when a descriptor wait ended
// without data. The globals record what the menu lock did and are reset for each test, together
// with the hooks the fixture installs.
int g_menuChanges = 0;
bool g_menuEnabled = true;
// Counts calls as well as keeping the latest state, so a needless second disable or enable shows
// up too.
void MenuEnabler(bool enabled) {
  ++g_menuChanges;
  g_menuEnabled = enabled;
}

// A task whose work is the test's function.
class StepTask : public LProgressTask {
 public:
  StepTask(const char* title, std::function<bool(StepTask*)> work) : LProgressTask(title), m_work(std::move(work)) {}
  // Hands the task itself to the function, which can then set texts, wait and store a result. The
  // return value becomes that of Run().
  bool Work() override { return m_work(this); }

 private:
  std::function<bool(StepTask*)> m_work;
};

// Runs a step after a delay on the backend's (virtual) clock.
class LaterStep : public LTimerCallback {
 public:
  // Gives the backend its own address, so the object has to exist until the timer is due. The step
  // is stored before the timer is added.
  LaterStep(LHeadlessBackend* backend, int64_t ms, std::function<void()> step) : m_step(std::move(step)) {
    backend->AddTimer(ms, this);
  }
  void OnTimer(uint64_t) override { m_step(); }

 private:
  std::function<void()> m_step;
};

// Gives "(none)" when the control's text cannot be read, so a missing control fails a comparison.
std::string Text(LWindow* window, int id) {
  char buffer[260];
  return LGetControlText(window, id, buffer, sizeof buffer) ? buffer : "(none)";
}

// The cast is unchecked: the id has to belong to the bar, and the window has to contain it.
LCocoaProgressBarImpl* Bar(LWindow* window) {
  return static_cast<LCocoaProgressBarImpl*>(LFindControlOf(window, kLProgressBarId));
}

class ProgressWindowTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    LInstallProgressWindow();
    LSetMainMenuEnabler(MenuEnabler);
    // Reset after the hooks are installed, so a test counts only the changes it causes.
    g_menuChanges = 0;
    g_menuEnabled = true;
  }
  void TearDown() override {
    // Both hooks are process-wide and are removed before the base fixture takes down the window
    // and backend.
    LSetMainMenuEnabler(nullptr);
    LSetProgressTaskRunner(nullptr);
    HeadlessWindowTest::TearDown();
  }
};

TEST_F(ProgressWindowTest, TheWindowShowsTheTasksLinesAndBarAboveItsOwnerWithTheMenuLocked) {
  LWindow* shown = nullptr;
  StepTask task("Calculating Totals", [&](StepTask* t) {
    shown = LCurrentProgressWindow();
    EXPECT_NE(shown, nullptr);
    t->SetStatusText("Customer 1 of 3", 0);
    t->SetStatusText("Invoice 101", 1);
    t->SetStatusText("line two is not shown", 2);
    t->SetProgress(0.25);
    EXPECT_EQ(Text(shown, kLProgressStatusId), "Customer 1 of 3");
    EXPECT_EQ(Text(shown, kLProgressStatus2Id), "Invoice 101");
    // The task counts from 0 to 1 and the bar from 0 to 100, so 0.25 appears as 25.
    EXPECT_DOUBLE_EQ(Bar(shown)->Value(), 25);
    EXPECT_EQ(shown->m_platformWindow->Title(), "Calculating Totals");
    EXPECT_EQ(shown->m_platformWindow->ParentWindow(), window.m_platformWindow);
    EXPECT_EQ(shown->m_platformWindow->Level(), kLModalPanelWindowLevel);
    EXPECT_EQ(LCocoaApplication::Shared().ModalWindow(), shown->m_platformWindow);
    EXPECT_TRUE(LIsControlEnabled(shown, kLCmdCancel));
    EXPECT_EQ(LModalLevelCount(), 1u);
    EXPECT_FALSE(g_menuEnabled);
    // The window is centred over its owner.
    LPointRect o = window.m_platformWindow->Frame(), f = shown->m_platformWindow->Frame();
    // One point of tolerance, because halving an odd difference in size leaves half a point.
    EXPECT_NEAR(f.x + f.width / 2, o.x + o.width / 2, 1);
    EXPECT_NEAR(f.y + f.height / 2, o.y + o.height / 2, 1);
    EXPECT_FALSE(t->Idle());
    t->result = 0;
    return true;
  });
  EXPECT_TRUE(LProgressTask::Run(&task, window.m_view));
  EXPECT_EQ(task.result, 0);
  EXPECT_EQ(LCurrentProgressWindow(), nullptr);
  EXPECT_EQ(LCocoaApplication::Shared().ModalWindow(), nullptr);
  EXPECT_EQ(LModalLevelCount(), 0u);
  EXPECT_TRUE(g_menuEnabled);
  // One disable when the window opened and one enable when it closed.
  EXPECT_EQ(g_menuChanges, 2);
  EXPECT_TRUE(window.m_platformWindow->ChildWindows().empty());
}

TEST_F(ProgressWindowTest, CancelDisablesTheButtonAndEndsTheNextWaitAtOnce) {
  struct Case {
    const char* name;
    std::function<void(LWindow*)> cancel;
  } cases[] = {
      {"button", [](LWindow* w) { EXPECT_TRUE(LHeadlessDriver::ClickControl(w, kLCmdCancel)); }},
      {"escape", [](LWindow* w) { LHeadlessDriver::PressKey(w->m_platformWindow, 0xff1b); }},
  };
  for (const Case& c : cases) {
    StepTask task("Sending", [&](StepTask* t) {
      LWindow* shown = LCurrentProgressWindow();
      // The user cancels 300 ms into a ten-second wait.
      LaterStep later(Backend(), 300, [&] { c.cancel(shown); });
      const int64_t start = Backend()->NowMs();
      // Returns 1 because the cancel arrived during the wait. The clock is virtual, so the ten
      // seconds cost no real time and the elapsed value is exactly 300.
      EXPECT_EQ(t->Sleep(10000), 1) << c.name;
      EXPECT_EQ(Backend()->NowMs() - start, 300) << c.name;
      // The button goes dead after the first cancel, so a second press cannot repeat it.
      EXPECT_FALSE(LIsControlEnabled(shown, kLCmdCancel)) << c.name;
      EXPECT_TRUE(t->Idle());
      // The cancelled state lasts: this wait returns 1 at once and the clock does not move.
      EXPECT_EQ(t->Sleep(5000), 1);
      EXPECT_EQ(Backend()->NowMs() - start, 300) << "no later wait waits";
      t->result = 1;
      // The returned false becomes Run()'s value, while the result of 1 is kept separately in the
      // task.
      return false;
    });
    EXPECT_FALSE(LProgressTask::Run(&task, window.m_view)) << c.name;
    EXPECT_EQ(task.result, 1);
  }
}

TEST_F(ProgressWindowTest, AConfirmingTaskAsksAndOnlyAbortAnywayCancels) {
  LConfirmingProgressTask* running = nullptr;
  class Confirming : public LConfirmingProgressTask {
   public:
    Confirming(const char* question, std::function<bool(LProgressTask*)> work)
        : LConfirmingProgressTask("Faxing", question), m_work(std::move(work)) {}
    bool Work() override { return m_work(this); }
    std::function<bool(LProgressTask*)> m_work;
  };
  Confirming asking("Are you sure you want to stop faxing?", [&](LProgressTask* t) {
    LWindow* shown = LCurrentProgressWindow();
    // Index 1 is the second button, so the request to cancel is withdrawn: the wait gives 0 and
    // the Cancel button stays usable.
    Backend()->ScriptAlertAnswer(1);  // "Continue"
    LHeadlessDriver::ClickControl(shown, kLCmdCancel);
    EXPECT_EQ(t->Sleep(0), 0);
    EXPECT_FALSE(t->Idle());
    EXPECT_TRUE(LIsControlEnabled(shown, kLCmdCancel));
    const auto& alert = Backend()->ShownAlerts().back();
    EXPECT_EQ(alert.messageText, "Confirm Cancel");
    EXPECT_EQ(alert.informativeText, "Are you sure you want to stop faxing?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Abort Anyway", "Continue"}));
    EXPECT_EQ(alert.style, kLAlertWarning);
    EXPECT_EQ(alert.parent, shown->m_platformWindow->Peer());
    // Index 0 confirms, and from here on the task is cancelled.
    Backend()->ScriptAlertAnswer(0);  // "Abort Anyway"
    LHeadlessDriver::ClickControl(shown, kLCmdCancel);
    EXPECT_EQ(t->Sleep(0), 1);
    EXPECT_TRUE(t->Idle());
    // Run() passes this on unchanged, so it reports true even though the user cancelled.
    return true;
  });
  running = &asking;
  EXPECT_TRUE(LProgressTask::Run(running, window.m_view));
  EXPECT_EQ(Backend()->ShownAlerts().size(), 2u);

  // Without a question the click cancels directly, which is why no alert answer is queued and the
  // count stays at 2.
  Confirming silent(nullptr, [&](LProgressTask* t) {
    LHeadlessDriver::ClickControl(LCurrentProgressWindow(), kLCmdCancel);
    return t->Sleep(0) == 1 && t->Idle();
  });
  EXPECT_TRUE(LProgressTask::Run(&silent, window.m_view));
  EXPECT_EQ(Backend()->ShownAlerts().size(), 2u) << "no question without a text";
}

TEST_F(ProgressWindowTest, ReportErrorShowsTheTitleAndContinue) {
  StepTask task("Running Invoice", [&](StepTask* t) {
    Backend()->ScriptAlertAnswer(0);
    t->ReportError("The invoice could not be recorded.");
    // Reporting an error does not cancel the task; Idle() is still false and the work may go on.
    return !t->Idle();
  });
  EXPECT_TRUE(LProgressTask::Run(&task, window.m_view));
  const auto& alert = Backend()->ShownAlerts().back();
  EXPECT_EQ(alert.messageText, "Running Invoice");
  EXPECT_EQ(alert.informativeText, "The invoice could not be recorded.");
  EXPECT_EQ(alert.style, kLAlertCritical);
  EXPECT_EQ(alert.buttons, std::vector<std::string>{"Continue"});
}

TEST_F(ProgressWindowTest, DescriptorWaitsAnswerReadyTimedOutAndCancelled) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StepTask task("Receiving", [&](StepTask* t) {
    const int64_t start = Backend()->NowMs();
    EXPECT_EQ(t->WaitForDescriptor(fds[0], 0), 2) << "nothing ready, no time";
    EXPECT_EQ(t->Sleep(0), 0);
    EXPECT_EQ(t->WaitForDescriptor(fds[0], 250), 2);
    // The wait times out on the virtual clock although the descriptor is a real pipe, so exactly
    // 250 ms have passed.
    EXPECT_EQ(Backend()->NowMs() - start, 250);
    EXPECT_EQ(write(fds[1], "x", 1), 1);
    // The byte written above is not read here, so the descriptor remains ready for the following
    // waits as well.
    EXPECT_EQ(t->WaitForDescriptor(fds[0], 10000), 0);
    EXPECT_EQ(Backend()->NowMs() - start, 250) << "data waiting: no wait";
    LDescriptorSet set;
    int other[2];
    EXPECT_EQ(pipe(other), 0);
    set.Add(other[0]);
    set.Add(fds[0]);
    EXPECT_EQ(t->WaitForDescriptors(set, 100), 0);
    // Positions follow the order of Add(): 0 is the silent pipe, 1 the one with a byte waiting.
    EXPECT_FALSE(set.IsReady(0));
    EXPECT_TRUE(set.IsReady(1));
    LDescriptorSet empty;
    // An empty set has nothing to wait for and ends like a timeout, with 2.
    EXPECT_EQ(t->WaitForDescriptors(empty, 100), 2);
    EXPECT_EQ(t->WaitForDescriptor(-1, 100), 2) << "no such descriptor";
    char byte;
    // Empties the pipe, so the 1 expected after the cancel further down cannot be mistaken for
    // ready data.
    EXPECT_EQ(read(fds[0], &byte, 1), 1);
    // A real writer wakes a wait without limit.
    std::thread writer([&] {
      // Real time, since another thread has to write while the unlimited wait is blocked.
      usleep(20000);
      EXPECT_EQ(write(other[1], "y", 1), 1);
    });
    EXPECT_EQ(t->WaitForDescriptorNoLimit(other[0]), 0);
    // Joined before the pipe is closed, as the thread writes to it and refers to locals of this
    // function.
    writer.join();
    close(other[0]);
    close(other[1]);
    // Cancels without any button. From now on the answer is 1, not the 2 an empty pipe would give
    // after its time.
    t->OnCancel();
    EXPECT_EQ(t->WaitForDescriptor(fds[0], 100), 1);
    EXPECT_EQ(t->WaitForDescriptors(set, 100), 1);
    return true;
  });
  EXPECT_TRUE(LProgressTask::Run(&task, window.m_view));
  close(fds[0]);
  close(fds[1]);
}

TEST_F(ProgressWindowTest, NestedTasksKeepTheOuterSessionAndTheMenuLockedUntilTheOuterEnds) {
  StepTask outer("Importing", [&](StepTask* o) {
    LWindow* outerWindow = LCurrentProgressWindow();
    StepTask inner("Restoring files", [&](StepTask* i) {
      LWindow* innerWindow = LCurrentProgressWindow();
      EXPECT_NE(innerWindow, outerWindow);
      // Without an owner view the window goes above the current modal window.
      EXPECT_EQ(innerWindow->m_platformWindow->ParentWindow(), outerWindow->m_platformWindow);
      EXPECT_EQ(LModalLevelCount(), 2u);
      return !i->Idle();
    });
    // Runs the inner task to its end inside the outer one's work; the lines after it check that
    // the outer window is current and modal again.
    EXPECT_TRUE(LProgressTask::Run(&inner, nullptr));
    EXPECT_EQ(LCurrentProgressWindow(), outerWindow);
    EXPECT_EQ(LCocoaApplication::Shared().ModalWindow(), outerWindow->m_platformWindow);
    EXPECT_EQ(LModalLevelCount(), 1u);
    EXPECT_FALSE(g_menuEnabled);
    EXPECT_FALSE(o->Idle());
    // The outer session still works after the inner one has ended: a full wait that is not
    // cancelled.
    EXPECT_EQ(o->Sleep(50), 0);
    return true;
  });
  EXPECT_TRUE(LProgressTask::Run(&outer, window.m_view));
  EXPECT_TRUE(g_menuEnabled);
  EXPECT_EQ(g_menuChanges, 2) << "disabled once, enabled once";
}

TEST_F(ProgressWindowTest, TwoWaitersOverOneWindowShareItsSession) {
  // Both handlers wait over the same window. The levels count to 2, but the window remains modal
  // until the last of them ends.
  LModalWaitHandler first(&window), second(&window);
  first.BeginModal();
  second.BeginModal();
  EXPECT_TRUE(first.HoldsSession() && second.HoldsSession());
  EXPECT_EQ(LModalLevelCount(), 2u);
  second.EndModal();
  EXPECT_EQ(LCocoaApplication::Shared().ModalWindow(), window.m_platformWindow);
  // Ending the second handler must not cancel the first, so this wait runs its 10 ms and returns
  // 0.
  EXPECT_EQ(first.Sleep(10), 0);
  EXPECT_FALSE(g_menuEnabled);
  first.EndModal();
  EXPECT_EQ(LCocoaApplication::Shared().ModalWindow(), nullptr);
  EXPECT_TRUE(g_menuEnabled);
  EXPECT_EQ(first.Sleep(10), 1) << "an ended session stays cancelled";
  // A window that is not open gives no session: the waiter is cancelled at once.
  RecordingWindow closed;
  LModalWaitHandler none(&closed);
  none.BeginModal();
  // Without a session Idle() is true from the start, so a loop that checks it stops instead of
  // running without a window.
  EXPECT_FALSE(none.HoldsSession());
  EXPECT_TRUE(none.Idle());
}

TEST_F(ProgressWindowTest, AManualTaskClosesAtCancelAndWhenItGoesOutOfScope) {
  {
    LManualProgressTask task("Starting Web Server");
    // Returns as soon as the window is up; the caller does its work in the open and polls through
    // Sleep().
    ASSERT_TRUE(task.Begin(window.m_view));
    LWindow* shown = LCurrentProgressWindow();
    ASSERT_NE(shown, nullptr);
    task.SetStatusText("Waiting for the service", 0);
    EXPECT_EQ(task.Sleep(100), 0);
    EXPECT_TRUE(LHeadlessDriver::ClickControl(shown, kLCmdCancel));
    // This wait notices the cancel and closes the window while the task object still exists. A
    // task under Run() keeps its window, with the button disabled, until its work returns.
    EXPECT_EQ(task.Sleep(1000), 1);
    EXPECT_EQ(LCurrentProgressWindow(), nullptr) << "closed at once";
    EXPECT_TRUE(task.Idle());
    EXPECT_EQ(task.Sleep(100), 1);
    EXPECT_EQ(LModalLevelCount(), 0u);
  }
  LHeadlessDriver::Settle();
  {
    // Ended by its destructor alone, without a cancel, and that has to release the window and the
    // modal level.
    LManualProgressTask task("Starting Web Server");
    ASSERT_TRUE(task.Begin(window.m_view));
    EXPECT_NE(LCurrentProgressWindow(), nullptr);
  }
  EXPECT_EQ(LCurrentProgressWindow(), nullptr);
  EXPECT_EQ(LModalLevelCount(), 0u);
  EXPECT_TRUE(window.m_platformWindow->ChildWindows().empty());
}

TEST_F(ProgressWindowTest, ACallbackTaskRunsItsFunctionWithTheBarIndeterminate) {
  LCallbackProgressTask task("Stopping Web Server", [](LWaitHandler* handler) {
    EXPECT_TRUE(Bar(LCurrentProgressWindow())->IsIndeterminate());
    // The function's number is stored in the task's result; here 0, as the wait is not cancelled.
    return handler->Sleep(20) == 0 ? 0 : 1;
  });
  // A value the function does not return, so the 0 checked below must have been written by the
  // run.
  task.result = 2;
  EXPECT_TRUE(LProgressTask::Run(&task, window.m_view));
  EXPECT_EQ(task.result, 0);
}

TEST_F(ProgressWindowTest, ASubRangeStepFillsItsSliceAndShowsItsStatusOnTheSecondLine) {
  StepTask task("Signing in", [&](StepTask* t) {
    LWindow* shown = LCurrentProgressWindow();
    t->SetStatusText("Refreshing the access token", 0);
    // The second number is a start and the third a length: 0.1 + 0.5 * 0.8 = 0.5, so half of the
    // step puts the bar at 50. Read as an end, 0.8 would give 45.
    LSubRangeWaitHandler step(t, 0.1, 0.8);
    step.SetProgress(0.5);
    step.SetStatusText("Connecting", 0);
    // Not passed on to the bar, which keeps the 50 set above.
    step.StartIndeterminate();
    EXPECT_DOUBLE_EQ(Bar(shown)->Value(), 50);
    EXPECT_FALSE(Bar(shown)->IsIndeterminate());
    EXPECT_EQ(Text(shown, kLProgressStatusId), "Refreshing the access token");
    EXPECT_EQ(Text(shown, kLProgressStatus2Id), "Connecting");
    return true;
  });
  EXPECT_TRUE(LProgressTask::Run(&task, window.m_view));
}

TEST_F(ProgressWindowTest, AnOwnerBeingFittedToItsScreenRefusesAndTheWorkDoesNotRun) {
  // Marks the owner as not ready, and both ways of starting a task then refuse with false.
  window.m_ready = false;
  LCallbackProgressTask task("Stopping Web Server", [](LWaitHandler*) {
    ADD_FAILURE() << "the work ran";
    return 0;
  });
  task.result = 2;
  EXPECT_FALSE(LProgressTask::Run(&task, window.m_view));
  // The result still holds the 2 from before the call, so a caller can tell that the work never
  // ran.
  EXPECT_EQ(task.result, 2);
  EXPECT_EQ(LCurrentProgressWindow(), nullptr);
  LManualProgressTask manual("Starting Web Server");
  EXPECT_FALSE(manual.Begin(window.m_view));
  // Set back before the fixture closes the window.
  window.m_ready = true;
}

}  // namespace
