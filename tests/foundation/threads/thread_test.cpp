#include "foundation/threads/thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/os/thread_priority.h"

namespace {

using ThreadClock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(3);  // generous for sanitizer builds on busy machines

// Sleeps through its own wait handler until asked to stop; records what the sleep returned.
class SleepingThread : public LThread {
 public:
  ~SleepingThread() override { StopAndWait(); }
  void Run() override {
    ++runs;
    sleepResult = Sleep(sleepMs);
  }
  unsigned sleepMs = 5000;
  std::atomic<int> runs{0};
  std::atomic<int> sleepResult{-1};
};

class QuickThread : public LThread {
 public:
  ~QuickThread() override { StopAndWait(); }
  void Run() override { ++runs; }
  std::atomic<int> runs{0};
};

}  // namespace

TEST(LThread, StopEndsASleepAndTheThreadIsJoinedWithinABound) {
  auto start = ThreadClock::now();
  {
    SleepingThread t;
    t.Start(20);
    EXPECT_TRUE(t.StartedSignal().IsSet());
    EXPECT_TRUE(t.IsRunning());
    t.Start(20);  // a running thread is not started twice
    t.RequestStop();
    EXPECT_TRUE(t.FinishedSignal().Wait(10000));
    EXPECT_EQ(t.sleepResult, 1);
    EXPECT_EQ(t.runs, 1);
  }
  EXPECT_LT(ThreadClock::now() - start, kBound);
}

TEST(LThread, DestructorStopsAndWaitsForRun) {
  auto start = ThreadClock::now();
  auto* t = new SleepingThread();
  t->Start(20);
  delete t;  // stop set by the destructor; Run must have returned before the object goes
  EXPECT_LT(ThreadClock::now() - start, kBound);
}

TEST(LThread, SleepWithoutStopLastsItsTime) {
  SleepingThread t;
  t.sleepMs = 50;
  auto start = ThreadClock::now();
  t.Start(20);
  EXPECT_TRUE(t.FinishedSignal().Wait(10000));
  EXPECT_GE(ThreadClock::now() - start, std::chrono::milliseconds(49));
  EXPECT_EQ(t.sleepResult, 0);
}

TEST(LThread, FinishedThreadCanBeStartedAgainAndNeverStartedOneIsDestroyedAtOnce) {
  QuickThread t;
  for (int i = 1; i <= 3; ++i) {
    t.Start(20);
    ASSERT_TRUE(t.FinishedSignal().Wait(10000));
    // The end of the body clears the running mark under the lock, after finished is set.
    for (int spin = 0; spin < 1000 && t.IsRunning(); ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.ThreadId(), -1);
    EXPECT_EQ(t.runs, i);
  }
  auto start = ThreadClock::now();
  { QuickThread never; }
  EXPECT_LT(ThreadClock::now() - start, std::chrono::milliseconds(500));
}

// The thread's waits, called from the test thread (they need no running thread).
class WaitsOnly : public LThread {
 public:
  void Run() override {}
};

TEST(LThreadWaits, StopWinsOverAReadyDescriptor) {
  WaitsOnly t;
  LSignalObject data;
  EXPECT_EQ(t.WaitForDescriptor(data.ReadDescriptor(), 20), 2);
  data.Set();
  EXPECT_EQ(t.WaitForDescriptor(data.ReadDescriptor(), 20), 0);
  t.RequestStop();
  EXPECT_EQ(t.WaitForDescriptor(data.ReadDescriptor(), 20), 1);
  EXPECT_TRUE(t.Idle());
  EXPECT_EQ(t.Sleep(5000), 1);
}

TEST(LThreadWaits, WaitForDescriptorsNeverGrowsTheCallersSet) {
  WaitsOnly t;
  LSignalObject a, b;
  LDescriptorSet set;
  set.Add(a.ReadDescriptor());
  set.Add(b.ReadDescriptor());
  for (int i = 0; i < 300; ++i) EXPECT_EQ(t.WaitForDescriptors(set, 0), 2);
  EXPECT_EQ(set.count, 2u);
  b.Set();
  EXPECT_EQ(t.WaitForDescriptors(set, 20), 0);
  EXPECT_TRUE(set.IsReady(1));
  EXPECT_FALSE(set.IsReady(0));
  t.RequestStop();
  EXPECT_EQ(t.WaitForDescriptors(set, 20), 1);
  EXPECT_EQ(set.count, 2u);
}

TEST(LThreadWaits, AFullSetCanStillBeCancelled) {
  WaitsOnly t;
  LSignalObject idle;
  LDescriptorSet set;
  while (set.Add(idle.ReadDescriptor())) {
  }
  ASSERT_EQ(set.count, 256u);
  t.RequestStop();
  EXPECT_EQ(t.WaitForDescriptors(set, 5000), 1);
}

TEST(LThreadWaits, StopFromAnotherThreadCancelsAWaitWithoutLimit) {
  WaitsOnly t;
  LSignalObject never;
  auto start = ThreadClock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    t.RequestStop();
  });
  EXPECT_EQ(t.WaitForDescriptorNoLimit(never.ReadDescriptor()), 1);
  stopper.join();
  EXPECT_LT(ThreadClock::now() - start, kBound);
}

// ---- Priorities ----

namespace {

class PriorityProbe : public LThread {
 public:
  ~PriorityProbe() override { StopAndWait(); }
  void Run() override {
    // The priority is the thread's before its body begins.
    handle = pthread_self();
    own = LGetThreadPriority(pthread_self());
    (void)Sleep(5000);
  }
  pthread_t handle{};
  std::atomic<int> own{-1};
};

}  // namespace

TEST(LThreadPriority, StartAppliesThePriorityAndItReadsBack) {
  errno = 0;
  const int processNice = getpriority(PRIO_PROCESS, 0);
  for (int priority : {4, 8, 20}) {
    SCOPED_TRACE(priority);
    // Lowering a priority is always allowed; raising one above the process's is not.
    if (LOsNiceForPriority(priority) < processNice) continue;
    PriorityProbe t;
    t.Start(priority);
    for (int spin = 0; spin < 2000 && t.own < 0; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(t.own, priority);
    // Read from another thread through the handle of the running thread.
    EXPECT_EQ(LGetThreadPriority(t.handle), priority);
    t.RequestStop();
  }
}

TEST(LThreadPriority, UnknownHandleReadsAs20AndStoppedThreadIgnoresSetPriority) {
  QuickThread t;
  t.SetPriority(4);  // no thread: nothing happens
  std::thread other([] {});
  pthread_t handle = other.native_handle();
  other.join();
  EXPECT_EQ(LGetThreadPriority(handle), 20);
}

// ---- Detached threads in an owner's list ----

namespace {

std::atomic<int> g_deleted{0};

class ListThread : public LDetachedThread {
 public:
  explicit ListThread(unsigned sleepMs) : m_sleepMs(sleepMs) {}
  ~ListThread() override {
    StopAndWait();
    ++g_deleted;
  }
  void Run() override { (void)Sleep(m_sleepMs); }

 private:
  unsigned m_sleepMs;
};

}  // namespace

TEST(LDetachedThread, EndsByItselfAndLeavesTheList) {
  g_deleted = 0;
  LDetachedThreadList list;
  for (int i = 0; i < 4; ++i) {
    auto* t = new ListThread(0);
    list.Push(t);
    ASSERT_EQ(t->StartInList(&list, 20), 0);
  }
  for (int spin = 0; spin < 5000 && list.Count() > 0; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(list.Count(), 0);
  for (int spin = 0; spin < 5000 && g_deleted < 4; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(g_deleted, 4);
}

TEST(LDetachedThread, StopAndDeleteAllDeletesEachThreadExactlyOnce) {
  // Some threads end by themselves at the moment the owner stops them all; sanitizers catch a
  // thread deleted twice or used after deletion, the counter one never deleted.
  for (int round = 0; round < 5; ++round) {
    g_deleted = 0;
    LDetachedThreadList list;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
      auto* t = new ListThread(i % 3 == 0 ? 5000 : static_cast<unsigned>(i % 4));
      list.Push(t);
      ASSERT_EQ(t->StartInList(&list, 20), 0);
    }
    auto start = ThreadClock::now();
    LStopAndDeleteAll(&list);
    EXPECT_LT(ThreadClock::now() - start, kBound);
    EXPECT_EQ(list.Count(), 0);
    // Threads that took themselves off the list delete themselves just after.
    for (int spin = 0; spin < 5000 && g_deleted < n; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_deleted, n);
  }
}
