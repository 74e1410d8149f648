// Timers on the virtual clock and opening addresses through a recording stand-in for the
// desktop's opener, found first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/backend/backend.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/url_opener_peer.h"
#include "ui/window/timer_owner.h"
#include "ui/window/window_services.h"

namespace {

// Records which timer fired and at what virtual time, so that the timer tests can compare exact
// milliseconds after moving the clock by hand. A handler can also arm its own timer again, which
// shows that a timer fires once per setting. The address tests need no timers: they check first
// which texts are accepted for opening and in what form, then what the opener really receives.
class Timers : public LTimerOwner {
 public:
  void OnTimer(int id) override {
    fired.push_back({id, LGetBackend()->NowMs()});
    if (id == rearmOnFire) SetTimer(id, 50);
  }
  std::vector<std::pair<int, int64_t>> fired;
  // Matches no timer by default, because SetTimer refuses negative numbers.
  int rearmOnFire = -5;
};

using TimerOwnerTest = HeadlessTest;

TEST_F(TimerOwnerTest, ASecondSetReArmsOneTimerThatFiresOnceAtTheLaterTime) {
  Timers t;
  ASSERT_TRUE(t.SetTimer(1, 100));
  Backend()->AdvanceMs(60);
  ASSERT_TRUE(t.SetTimer(1, 100));  // now due at 160
  // Due at 60 + 30 = 90, so it fires ahead of timer 1 although it was set after it.
  ASSERT_TRUE(t.SetTimer(2, 30));
  Backend()->AdvanceMs(200);
  EXPECT_EQ(t.fired, (std::vector<std::pair<int, int64_t>>{{2, 90}, {1, 160}}));
  EXPECT_FALSE(t.IsTimerArmed(1));
}

TEST_F(TimerOwnerTest, NegativeUnknownAndKilledTimersDoNothing) {
  Timers t;
  EXPECT_FALSE(t.SetTimer(-1, 10));
  // Killing a timer that was never set counts as success.
  EXPECT_TRUE(t.KillTimer(99));
  t.SetTimer(3, 10);
  t.SetTimer(4, 10);
  t.KillTimer(3);
  Backend()->AdvanceMs(20);
  EXPECT_EQ(t.fired, (std::vector<std::pair<int, int64_t>>{{4, 10}}));
  // A handler may arm its own timer again; killing all stops it.
  t.rearmOnFire = 5;
  t.SetTimer(5, 50);
  // The clock stands at 20, so timer 5 fires at 70 and 120 and is armed again for 170. By 140 that
  // makes two more entries after timer 4's one.
  Backend()->AdvanceMs(120);
  EXPECT_EQ(t.fired.size(), 3u);
  // Drops the setting due at 170, which the 500 ms below would otherwise reach.
  t.KillAllTimers();
  Backend()->AdvanceMs(500);
  EXPECT_EQ(t.fired.size(), 3u);
}

TEST_F(TimerOwnerTest, TimersAreSetAndKilledOnlyOnTheMainThread) {
  Timers t;
  t.SetTimer(1, 10);
  // Both start as true, so a false must come from the refused calls.
  bool set = true, killed = true;
  std::thread worker([&] {
    set = t.SetTimer(2, 10);
    killed = t.KillTimer(1);
  });
  // Joined before the results are read, since the worker writes them.
  worker.join();
  EXPECT_FALSE(set);
  EXPECT_FALSE(killed);
  Backend()->AdvanceMs(20);
  EXPECT_EQ(t.fired, (std::vector<std::pair<int, int64_t>>{{1, 10}}));
}

TEST(OpenURLTest, OnlyWebAddressesAndPlainLocalFilesAreHandedOn) {
  std::string folder = LTestHome() + "/open-url";
  mkdir(folder.c_str(), 0700);
  // These files have to exist on disk: a path to nothing is refused as well, as a case below
  // shows.
  std::string plain = folder + "/statement.pdf", desktop = folder + "/run.desktop", script = folder + "/run.sh";
  LTestWriteFile(plain, "%PDF");
  LTestWriteFile(desktop, "[Desktop Entry]\nExec=touch /tmp/owned\n");
  LTestWriteFile(script, "#!/bin/sh\n");
  chmod(script.c_str(), 0700);
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"https://example.com/a b", "https://example.com/a b"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"mailto:ann@example.com", "mailto:ann@example.com"},
      {"shop.example.com:8080/x", "http://shop.example.com:8080/x"},
      {plain, plain},
      {"file://" + plain, plain},
      {"javascript:alert(1)", ""},
      {"ftp://example.com/f", ""},
      {"smb://server/share", ""},
      {"file:///etc", ""},  // a folder
      {desktop, ""},
      {"file://" + desktop, ""},
      {script, ""},
      {"/no/such/file", ""},
      {"example.com\n--help", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LURLToOpen(c.text.c_str()), c.expected) << c.text;
  // An overlong text is cut short, not refused.
  EXPECT_EQ(LURLToOpen(std::string(9000, 'a').c_str()).size(), 8193u);
}

TEST(OpenURLTest, TheOpenerGetsExactlyOneArgumentWithoutAShell) {
  LTestUrlOpener opener("opener-bin");
  // A shell would split this text at the spaces and run the parts in $( ) and backquotes; it must
  // arrive whole and unchanged.
  const char* hostile = "https://example.com/?q=$(touch x); rm -rf ~ `id` && echo";
  EXPECT_TRUE(LOpenURL(hostile));
  EXPECT_EQ(opener.Recorded(), std::string("1\n") + hostile + "\n");
  EXPECT_FALSE(LOpenURL("javascript:alert(1)"));
}

}  // namespace
