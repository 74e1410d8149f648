/*
 * Checks the wait handlers against real pipes and signals, and their reports against a recorder.
 * The waits share one set of results: 0 for ready or slept to the end, 1 for cancelled, 2 for a
 * time-out or for something that can't be waited on. A sub-range handler owns no wait of its own
 * here; it passes calls to its parent and rescales progress and status lines on the way. The
 * recorder inherits the real descriptor waits but only notes sleeps and reports.
 */
#include "foundation/threads/wait_handler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/threads/signal_object.h"

namespace {

using WaitHandlerClock = std::chrono::steady_clock;

// Rounds down to whole milliseconds, so 29.9 ms counts as 29; the lower bounds in the tests are
// one below the requested time.
long WaitHandlerElapsedMs(WaitHandlerClock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(WaitHandlerClock::now() - since).count());
}

// Records what reaches it, so the forwarding of LSubRangeWaitHandler can be checked.
class WaitHandlerTestRecorder : public LBlockingWaitHandler {
 public:
  bool Idle() override {
    ++idleCalls;
    return cancel;
  }
  // Returns without sleeping, which lets a sleep without limit be tested.
  int Sleep(unsigned ms) override {
    sleeps.push_back(ms);
    return cancel ? 1 : 0;
  }
  void ReportError(const char* text) override { errors.push_back(text); }
  void SetStatusText(const char* text, int line) override { status.push_back(std::to_string(line) + ":" + text); }
  void SetProgress(double fraction) override { progress.push_back(fraction); }
  void StartIndeterminate() override { ++indeterminate; }
  // Shares its counter with the start call, so a count of zero proves that neither arrived.
  void StopIndeterminate() override { ++indeterminate; }

  bool cancel = false;
  int idleCalls = 0;
  int indeterminate = 0;
  std::vector<unsigned> sleeps;
  std::vector<std::string> errors, status;
  std::vector<double> progress;
};

}  // namespace

TEST(LBlockingWaitHandler, NeverCancelsAndSleeps) {
  LBlockingWaitHandler w;
  EXPECT_FALSE(w.Idle());
  auto start = WaitHandlerClock::now();
  EXPECT_EQ(w.Sleep(30), 0);
  EXPECT_GE(WaitHandlerElapsedMs(start), 29);
}

TEST(LBlockingWaitHandler, WaitForDescriptorReadyTimeOutAndInvalid) {
  LBlockingWaitHandler w;
  LSignalObject s;
  auto start = WaitHandlerClock::now();
  EXPECT_EQ(w.WaitForDescriptor(s.ReadDescriptor(), 40), 2);
  EXPECT_GE(WaitHandlerElapsedMs(start), 39);
  s.Set();
  EXPECT_EQ(w.WaitForDescriptor(s.ReadDescriptor(), -1), 0);
  // Waiting does not consume the signal: it is still set from the call before, so this one returns
  // at once as well.
  EXPECT_EQ(w.WaitForDescriptorNoLimit(s.ReadDescriptor()), 0);
  EXPECT_EQ(w.WaitForDescriptor(-1, 10), 2);
  // A descriptor that was closed: poll reports it invalid, which is an error, not "ready".
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  // fds[0] still holds the old number. Nothing may open a descriptor between the close and this
  // wait, or the number could be in use again.
  EXPECT_EQ(w.WaitForDescriptor(fds[0], 10), 2);
}

TEST(LBlockingWaitHandler, WaitForDescriptorsReportsWhichIsReady) {
  LBlockingWaitHandler w;
  LDescriptorSet empty;
  auto start = WaitHandlerClock::now();
  EXPECT_EQ(w.WaitForDescriptors(empty, 5000), 2);  // at once, without waiting
  EXPECT_LT(WaitHandlerElapsedMs(start), 1000);

  LSignalObject a, b;
  LDescriptorSet set;
  ASSERT_TRUE(set.Add(a.ReadDescriptor()));
  ASSERT_TRUE(set.Add(b.ReadDescriptor()));
  EXPECT_EQ(w.WaitForDescriptors(set, 20), 2);
  b.Set();
  EXPECT_EQ(w.WaitForDescriptorsNoLimit(set), 0);
  // Entries are numbered in the order they were added, so 0 is a and 1 is b.
  EXPECT_FALSE(set.IsReady(0));
  EXPECT_TRUE(set.IsReady(1));
  EXPECT_EQ(set.count, 2u);  // the caller's set is not grown by waiting
}

TEST(LDescriptorSet, HoldsAtMost256Entries) {
  LDescriptorSet set;
  // The same descriptor takes a new entry each time; duplicates are not merged. Nothing waits on
  // this set, so it doesn't matter what descriptor 0 is.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(set.Add(0));
  EXPECT_FALSE(set.Add(0));
  EXPECT_EQ(set.count, 256u);
}

TEST(LSubRangeWaitHandler, ForwardsWaitsAndMapsProgressAndStatusLines) {
  WaitHandlerTestRecorder parent;
  // The range starts at 0.1 and is 0.8 wide: a fraction of 0.5 becomes 0.1 + 0.5 * 0.8 = 0.5, and
  // 1.0 becomes 0.9.
  LSubRangeWaitHandler sub(&parent, 0.1, 0.8);
  EXPECT_FALSE(sub.Idle());
  parent.cancel = true;
  EXPECT_TRUE(sub.Idle());
  EXPECT_EQ(sub.Sleep(7), 1);
  EXPECT_EQ(sub.SleepNoLimit(), 1);  // the parent's own no-limit sleep
  // The sleep without limit reaches the recorder's Sleep as the largest 32-bit value.
  EXPECT_EQ(parent.sleeps, (std::vector<unsigned>{7, 0xFFFFFFFFu}));
  sub.ReportError("disk full");
  sub.SetStatusText("Sending", 0);
  sub.SetStatusText("Step", 1);
  sub.SetProgress(0.0);
  sub.SetProgress(0.5);
  sub.SetProgress(1.0);
  sub.StartIndeterminate();
  sub.StopIndeterminate();
  EXPECT_EQ(parent.errors, (std::vector<std::string>{"disk full"}));
  EXPECT_EQ(parent.status, (std::vector<std::string>{"1:Sending", "2:Step"}));
  ASSERT_EQ(parent.progress.size(), 3u);
  EXPECT_DOUBLE_EQ(parent.progress[0], 0.1);
  EXPECT_DOUBLE_EQ(parent.progress[1], 0.5);
  EXPECT_DOUBLE_EQ(parent.progress[2], 0.9);
  EXPECT_EQ(parent.indeterminate, 0);  // not passed on

  LSignalObject s;
  s.Set();
  // The parent's cancel flag is still set, but its inherited descriptor wait does not look at it
  // and reports the ready signal.
  EXPECT_EQ(sub.WaitForDescriptor(s.ReadDescriptor(), 10), 0);
}

TEST(LWaitHandler, FormatErrorAndStatusTextUseTheSystemFormatter) {
  WaitHandlerTestRecorder w;
  LWaitHandler::FormatError(&w, "Row %d of %s: %s", 12, "items.csv", "100%n");
  LWaitHandler::FormatStatusText(&w, 1, "Reading row %d", 7);
  // Conversions the formatter refuses write nothing; outside text is never a format.
  LWaitHandler::FormatError(&w, "%n%s", "x");
  // The refused format must not add an empty entry either, so only the first error counts.
  ASSERT_EQ(w.errors.size(), 2u);
  // The percent sign in an argument is copied as plain text; only the format itself is
  // interpreted.
  EXPECT_EQ(w.errors[0], "Row 12 of items.csv: 100%n");
  EXPECT_EQ(w.status, (std::vector<std::string>{"1:Reading row 7"}));
}

TEST(LWaitHandler, FormattedTextsStopAt8191BytesOnACharacterBoundary) {
  WaitHandlerTestRecorder w;
  std::string ascii(9000, 'a');
  LWaitHandler::FormatError(&w, "%s", ascii.c_str());
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_EQ(w.errors[0], std::string(8191, 'a'));
  // "é" is two bytes: 8190 bytes of them leave one byte of room, which must not hold half of one.
  std::string accents;
  for (int i = 0; i < 5000; ++i) accents += "\xC3\xA9";
  LWaitHandler::FormatStatusText(&w, 0, "x%s", accents.c_str());
  ASSERT_EQ(w.status.size(), 1u);
  EXPECT_EQ(w.status[0].size(), 2u + 1u + 8190u);  // "0:" + "x" + 4095 characters
  // A9 is the second byte of the character, so the text ends with a whole one.
  EXPECT_EQ(w.status[0].back(), '\xA9');
}
