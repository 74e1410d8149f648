/*
 * Exercises a signal built on a pipe, where Set leaves a byte to read, Reset empties the pipe, and
 * IsSet and Wait report whether something is there. The last test covers the recursive lock, whose
 * holder must unlock as often as it locked before another thread gets in.
 */
#include "foundation/threads/signal_object.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/threads/lock_object.h"

TEST(LSignalObject, SetIsSetResetAndWait) {
  LSignalObject s;
  ASSERT_TRUE(s.IsValid());
  // Both ends are non-blocking and close-on-exec.
  for (int fd : s.filedes) {
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_FALSE(s.IsSet());
  EXPECT_FALSE(s.Wait(20));
  s.Set();
  s.Set();
  EXPECT_TRUE(s.IsSet());
  EXPECT_TRUE(s.Wait(-1));
  s.Reset();  // drains both bytes
  EXPECT_FALSE(s.IsSet());
}

TEST(LSignalObject, SetOnAFullPipeStaysSetAndResetDrainsIt) {
  LSignalObject s;
  for (int i = 0; i < 100000; ++i) s.Set();  // far beyond the pipe's capacity: must not block
  EXPECT_TRUE(s.IsSet());
  s.Reset();
  // One byte left behind would still read as set, so Reset has to read until the pipe is empty.
  EXPECT_FALSE(s.IsSet());
}

TEST(LSignalObject, WaitEndsWhenAnotherThreadSets) {
  LSignalObject s;
  auto start = std::chrono::steady_clock::now();
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    s.Set();
  });
  EXPECT_TRUE(s.Wait(10000));
  t.join();
  // Well below the 10 second limit of the wait, so a wait that merely ran out would fail here too.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(LSignalObject, ClosedSignalReportsNotSetAndIgnoresSet) {
  LSignalObject s;
  s.Close();
  EXPECT_FALSE(s.IsValid());
  s.Set();
  EXPECT_FALSE(s.IsSet());
  EXPECT_FALSE(s.Wait(10));
  s.Reset();
}

TEST(LLockObject, IsRecursiveAndExcludesOtherThreads) {
  LLockObject lock;
  lock.Lock();
  lock.Lock();  // the same thread again: must not deadlock
  bool otherGotIt = false;
  std::thread t([&] {
    LLockHolder hold(lock);
    otherGotIt = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Reading the plain bool is no data race: the other thread writes it only while holding the
  // lock, which this thread still has.
  EXPECT_FALSE(otherGotIt);
  lock.Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(otherGotIt);  // still held once
  lock.Unlock();
  t.join();
  EXPECT_TRUE(otherGotIt);
}
