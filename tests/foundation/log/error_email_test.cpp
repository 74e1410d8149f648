// The error e-mail thread with a recording sender and a test clock: off by default, errors
// gathered into one message, the quiet period after a message, and a stop during the gathering.
#include "foundation/log/error_email.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"

namespace {

// Queues errors on an LErrorEmailThread whose sender and clock are replaced, then looks at which
// messages reached the sender. The sender runs on the thread and appends to g_sent under g_mutex,
// while the tests poll the count under the same lock. The clock stands still unless a test moves
// it, so the quiet period is tested without waiting; only the gathering takes real time, at 50 ms
// per second.
std::mutex g_mutex;
std::vector<std::string> g_sent;  // "to|subject|body"
std::atomic<int64_t> g_now{1000000};

int RecordingSender(LWaitHandler*, const char* to, const char* subject, const char* body) {
  std::lock_guard<std::mutex> hold(g_mutex);
  g_sent.push_back(std::string(to) + "|" + subject + "|" + body);
  return 0;
}

int64_t ErrorEmailTestClock() { return g_now.load(); }

size_t SentCount() {
  std::lock_guard<std::mutex> hold(g_mutex);
  return g_sent.size();
}

bool WaitForSent(size_t count) {
  // Polls for up to 250 * 20 ms = 5 seconds, so a message that never comes fails the test instead
  // of hanging it.
  for (int i = 0; i < 250 && SentCount() < count; ++i) usleep(20000);
  return SentCount() >= count;
}

class ErrorEmailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LSetErrorEmailSender(RecordingSender);
    // Needs no lock, as this test's thread has not been started yet.
    g_sent.clear();
    m_thread.SetClock(ErrorEmailTestClock);
    m_thread.SetSecondMs(50);
    ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "Email", "admin@example.com"));
  }
  void TearDown() override {
    for (const char* key : {"On", "Email", "DelayAfterError"}) {
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "EmailErrors", key);
    }
    // The thread must have ended before the sender is taken away, since it could still be about to
    // send.
    m_thread.StopAndWait();
    LSetErrorEmailSender(nullptr);
  }
  void WaitIdle() {
    for (int i = 0; i < 250 && m_thread.IsRunning(); ++i) usleep(20000);
  }
  LErrorEmailThread m_thread;
};

TEST_F(ErrorEmailTest, OffUnlessSwitchedOn) {
  m_thread.Queue("an error");
  EXPECT_FALSE(m_thread.IsRunning());
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "On", "0"));
  m_thread.Queue("an error");
  EXPECT_FALSE(m_thread.IsRunning());
  EXPECT_EQ(SentCount(), 0u);
}

TEST_F(ErrorEmailTest, GathersErrorsThenKeepsQuiet) {
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "On", "1"));
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "DelayAfterError", "4"));  // 200 ms here
  m_thread.Queue("one");
  m_thread.Queue("two");
  m_thread.Queue("three");
  ASSERT_TRUE(WaitForSent(1));
  // Once the thread has ended, g_sent can be read without the lock and the next allowed time is
  // settled.
  WaitIdle();
  EXPECT_EQ(g_sent[0],
            "admin@example.com|Quillmere Accounting Software Error|Quillmere Accounting Software logged the following "
            "error message:\r\n\r\none\r\ntwo\r\nthree\r\n\r\nTo adjust when and to whom these messages are sent, open "
            "Service Settings from the Options dialog of Quillmere Accounting Software.");
  // The delay of 4 counts as seconds for gathering but as minutes for the quiet period: 240
  // seconds on the clock.
  EXPECT_EQ(m_thread.NextTime(), g_now.load() + 4 * 60);
  // Within the quiet period (four minutes with this delay) errors are dropped.
  g_now += 3 * 60;
  m_thread.Queue("dropped");
  EXPECT_FALSE(m_thread.IsRunning());
  // Now 300 seconds after the message, past the 240.
  g_now += 2 * 60;
  m_thread.Queue("later");
  ASSERT_TRUE(WaitForSent(2));
  EXPECT_NE(g_sent[1].find("\r\n\r\nlater\r\n"), std::string::npos);
  EXPECT_EQ(g_sent[1].find("dropped"), std::string::npos);
}

TEST_F(ErrorEmailTest, NoDelaySendsAtOnce) {
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "On", "1"));
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "DelayAfterError", "0"));
  m_thread.Queue("first");
  ASSERT_TRUE(WaitForSent(1));
  // Lets the first run end, so that the second error needs a message of its own. The clock has not
  // moved, so no quiet period applies.
  WaitIdle();
  m_thread.Queue("second");
  ASSERT_TRUE(WaitForSent(2));
}

TEST_F(ErrorEmailTest, StopDuringTheWaitSendsNothing) {
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "On", "1"));
  ASSERT_TRUE(LSetCurrentUserSetting("EmailErrors", "DelayAfterError", "20"));  // 1 s here
  m_thread.Queue("pending");
  EXPECT_TRUE(m_thread.IsRunning());
  // Arrives within the 20 * 50 ms of gathering, and the pending error is discarded.
  m_thread.StopAndWait();
  EXPECT_EQ(SentCount(), 0u);
  // A stop is final: a later error does not start the thread again.
  m_thread.Queue("after the stop");
  EXPECT_FALSE(m_thread.IsRunning());
}

}  // namespace
