// The cross-thread notification dispatcher: what arrives, in which order, and what never does.
#include "platform/backend/backend.h"
#include "platform/views/notify_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/threads/thread.h"
#include "platform/views/event_performer.h"
#include "tests/support/headless_fixture.h"

namespace {

// One delivery as the handler saw it. What `value` means depends on `hadBytes`: with bytes it is
// their length, without them it is the plain number that was posted.
struct Received {
  uint32_t id;
  bool hadBytes;
  std::string bytes;
  uint64_t value;
};

class Receiver : public LQueuedNotifyDataHandler {
 public:
  void OnNotifyData(uint32_t id, const void* data, uint64_t lengthOrValue) override {
    // The flag is set but never cleared, so a single delivery on another thread still shows after
    // thousands of correct ones.
    if (!LIsMainThread()) offMainThread = true;
    Received r{id, data != nullptr, "", lengthOrValue};
    // Copied inside the call, so the later checks do not depend on how long `data` stays valid.
    if (data) r.bytes.assign(static_cast<const char*>(data), lengthOrValue);
    got.push_back(r);
  }
  std::vector<Received> got;
  bool offMainThread = false;
};

using NotifyDispatcherTest = HeadlessTest;

TEST_F(NotifyDispatcherTest, ValuesAndCopiedBytesArriveLaterOnTheMainThread) {
  Receiver receiver;
  // Posting takes the address of the handler pointer, not the handler, so a null pointer and a
  // null address are separate cases.
  LQueuedNotifyDataHandler* field = &receiver;
  LPostNotifyData(&field, 1, nullptr, 7);
  char buffer[520];
  memset(buffer, 'a', sizeof buffer);
  LPostNotifyData(&field, 400, buffer, sizeof buffer);
  // The poster may reuse its buffer at once.
  memset(buffer, 'b', sizeof buffer);
  // Even a post made on the main thread does not call the handler directly; delivery waits until
  // the loop runs.
  EXPECT_TRUE(receiver.got.empty());
  LHeadlessDriver::Settle();
  ASSERT_EQ(receiver.got.size(), 2u);
  EXPECT_EQ(receiver.got[0].id, 1u);
  EXPECT_FALSE(receiver.got[0].hadBytes);
  EXPECT_EQ(receiver.got[0].value, 7u);
  EXPECT_EQ(receiver.got[1].id, 400u);
  EXPECT_EQ(receiver.got[1].bytes, std::string(520, 'a'));
  EXPECT_EQ(receiver.got[1].value, 520u);
}

TEST_F(NotifyDispatcherTest, NothingIsDeliveredAfterDestroyOrThroughANullField) {
  Receiver receiver;
  LQueuedNotifyDataHandler* field = &receiver;
  // Ids 10 to 12 are already queued when Destroy comes, while id 20 is posted after it through a
  // field that still points to the receiver. Neither kind may arrive.
  for (int i = 0; i < 3; ++i) LPostNotifyData(&field, 10 + i, nullptr, 0);
  receiver.Destroy();
  LPostNotifyData(&field, 20, nullptr, 0);
  LQueuedNotifyDataHandler* none = nullptr;
  LPostNotifyData(&none, 21, nullptr, 0);
  LPostNotifyData(nullptr, 22, nullptr, 0);
  LHeadlessDriver::Settle();
  EXPECT_TRUE(receiver.got.empty());
  EXPECT_FALSE(Backend()->Queue().HasPending());
}

TEST_F(NotifyDispatcherTest, NotificationsAfterTheQueueShutsDownAreDropped) {
  Receiver receiver;
  LQueuedNotifyDataHandler* field = &receiver;
  LPostNotifyData(&field, 1, "x", 1);
  Backend()->Queue().Shutdown();
  LPostNotifyData(&field, 2, "y", 1);
  LHeadlessDriver::Settle();
  EXPECT_TRUE(receiver.got.empty());
}

// Posts `count` notifications whose value counts up, with the thread's number as id.
class Poster : public LThread {
 public:
  Poster(LQueuedNotifyDataHandler** field, uint32_t id, int count)
      : m_field(field), m_id(id), m_count(count) {}
  // Joins here because Run uses this class's members, which are gone by the time a base destructor
  // runs.
  ~Poster() override { StopAndWait(); }
  void Run() override {
    char text[520];
    for (int i = 0; i < m_count; ++i) {
      snprintf(text, sizeof text, "%u:%d", m_id, i);
      // The terminator is sent too: "2:17" travels as 5 bytes. That is why the check on arrival
      // compares `c_str()`, which stops at the zero, and not the whole string.
      LPostNotifyData(m_field, m_id, text, strlen(text) + 1);
    }
  }

 private:
  LQueuedNotifyDataHandler** m_field;
  uint32_t m_id;
  int m_count;
};

TEST_F(NotifyDispatcherTest, EachWorkerThreadsNotificationsArriveInItsPostingOrder) {
  Receiver receiver;
  LQueuedNotifyDataHandler* field = &receiver;
  constexpr int kEach = 3000;
  {
    // The inner block joins all four threads before the results are read and before `field` and
    // `receiver` go away.
    Poster a(&field, 0, kEach), b(&field, 1, kEach), c(&field, 2, kEach), d(&field, 3, kEach);
    for (Poster* p : {&a, &b, &c, &d}) p->Start(0);
    EXPECT_EQ(LRunLoopWaitUntil([&] { return receiver.got.size() == 4u * kEach; }, false, 0), 1);
  }
  EXPECT_FALSE(receiver.offMainThread);
  // The next number due from each thread. Threads may interleave freely: 0:0, 2:0, 0:1 passes, but
  // 0:1 ahead of 0:0 fails.
  int next[4] = {0, 0, 0, 0};
  for (const Received& r : receiver.got) {
    ASSERT_LT(r.id, 4u);
    EXPECT_EQ(r.bytes.c_str(), std::to_string(r.id) + ":" + std::to_string(next[r.id]));
    ++next[r.id];
  }
}

TEST_F(NotifyDispatcherTest, DestroyWhileAWorkerPostsFreesNothingTheWorkerUses) {
  // Run under AddressSanitizer: the worker keeps posting while the main thread destroys.
  auto* receiver = new Receiver;
  LQueuedNotifyDataHandler* field = receiver;
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0};
  class Spinner : public LThread {
   public:
    Spinner(LQueuedNotifyDataHandler** f, std::atomic<bool>* s, std::atomic<int>* n)
        : m_f(f), m_s(s), m_n(n) {}
    ~Spinner() override { StopAndWait(); }
    void Run() override {
      while (!m_s->load()) {
        LPostNotifyData(m_f, 5, "abc", 3);
        m_n->fetch_add(1);
      }
    }
    LQueuedNotifyDataHandler** m_f;
    std::atomic<bool>* m_s;
    std::atomic<int>* m_n;
  } spinner(&field, &stop, &posted);
  spinner.Start(0);
  // One batch at a time: settling until the queue is empty would never end while the worker posts.
  while (posted.load() < 200) Backend()->RunOnce(0);
  // The worker still posts through `field` at this moment, so the object is only destroyed as a
  // handler here; its memory stays until the worker has ended.
  receiver->Destroy();
  size_t before = receiver->got.size();
  // The loop does not run during this wait, so whatever is posted meanwhile stays queued for the
  // Settle below.
  while (posted.load() < 400) {
  }
  // Must come before StopAndWait, since Run leaves its loop only on this flag.
  stop = true;
  spinner.StopAndWait();
  LHeadlessDriver::Settle();
  EXPECT_EQ(receiver->got.size(), before);
  field = nullptr;
  delete receiver;
}

TEST_F(NotifyDispatcherTest, TheDatalessFormRunsAtOnceOnTheMainThreadAndQueuesFromOthers) {
  struct Counter : LThreadQueuedNotify {
    void OnNotify() override { ++count; }
    int count = 0;
  } counter;
  counter.Notify();
  EXPECT_EQ(counter.count, 1);
  class Once : public LThread {
   public:
    explicit Once(LThreadQueuedNotify* n) : m_n(n) {}
    ~Once() override { StopAndWait(); }
    void Run() override { m_n->Notify(); }
    LThreadQueuedNotify* m_n;
  } worker(&counter);
  worker.Start(0);
  worker.StopAndWait();
  // The worker has finished its Notify, yet the count is unchanged: the call is queued for the
  // main thread.
  EXPECT_EQ(counter.count, 1);
  LHeadlessDriver::Settle();
  EXPECT_EQ(counter.count, 2);
  worker.Start(0);
  worker.StopAndWait();
  // The second run's notification is still queued here and must be dropped, so the count stays at
  // 2.
  counter.Destroy();
  LHeadlessDriver::Settle();
  EXPECT_EQ(counter.count, 2);
}

}  // namespace
