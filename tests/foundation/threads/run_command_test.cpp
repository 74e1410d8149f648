#include "foundation/threads/run_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>

#include "foundation/threads/thread.h"
#include "foundation/threads/wait_handler.h"
#include "tests/support/temp_folder.h"

namespace {

using RunCommandClock = std::chrono::steady_clock;

class RunCommandTest : public LTempFolderTest {};

// The helper's path. QM_HELPER_DIR is defined for the test program itself; the shared
// LTestHelperPath is compiled without it and gives the bare name.
std::string ChildPath() {
#ifdef QM_HELPER_DIR
  return std::string(QM_HELPER_DIR) + "/command_child";
#else
  return LTestHelperPath("command_child");
#endif
}

}  // namespace

TEST_F(RunCommandTest, OutputAndExitStatusAreReadBack) {
  const std::string child = ChildPath();
  const std::string out = PathOf("out.txt");
  struct Case {
    const char* code;
    int exitStatus;
  } cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"kill", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const char* argv[] = {child.c_str(), "hello", c.code, nullptr};
    int status = 99;
    LBlockingWaitHandler w;
    EXPECT_EQ(LRunCommandDetached(&w, argv, 10000, &status, out.c_str()), 0);
    EXPECT_EQ(status, c.exitStatus);
    EXPECT_EQ(LTestReadFile(out), "hello");
  }
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RunCommandTest, ArgumentsReachTheProgramLiterallyWithoutAShell) {
  const std::string child = ChildPath();
  const std::string marker = PathOf("marker");
  const std::string hostile = "a b; touch " + marker + " $(touch " + marker + ") `touch " + marker + "` 'q' \"d\" | >x";
  const char* argv[] = {child.c_str(), hostile.c_str(), "0", nullptr};
  int status = -5;
  const std::string out = PathOf("out.txt");
  EXPECT_EQ(LRunCommandDetached(nullptr, argv, 10000, &status, out.c_str()), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(LTestReadFile(out), hostile);
  struct stat st;
  EXPECT_NE(stat(marker.c_str(), &st), 0);
}

TEST_F(RunCommandTest, StandardInputIsEmptyAndProgramsAreFoundInPath) {
  // cat would block forever on an inherited terminal or pipe; its input must be at end at once.
  const char* argv[] = {"cat", nullptr};
  int status = -5;
  EXPECT_EQ(LRunCommandDetached(nullptr, argv, 10000, &status, PathOf("cat.txt").c_str()), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(LTestReadFile(PathOf("cat.txt")), "");
}

TEST_F(RunCommandTest, FailuresTimeOutsAndNoWait) {
  int status = 7;
  const char* missing[] = {"/nonexistent/program-that-is-not-there", nullptr};
  EXPECT_EQ(LRunCommandDetached(nullptr, missing, 10000, &status), 2);
  EXPECT_EQ(status, -1);
  const char* empty[] = {nullptr};
  EXPECT_EQ(LRunCommandDetached(nullptr, empty, 10000, &status), 2);
  EXPECT_EQ(LRunCommandDetached(nullptr, nullptr, 10000, &status), 2);
  const char* bad[] = {"true", nullptr};
  EXPECT_EQ(LRunCommandDetached(nullptr, bad, 10000, &status, PathOf("no/such/folder/out").c_str()), 2);

  // The slow program writes to a file, so that it does not hold the test runner's output open.
  const char* slow[] = {"sleep", "2", nullptr};
  auto start = RunCommandClock::now();
  status = 7;
  EXPECT_EQ(LRunCommandDetached(nullptr, slow, 100, &status, PathOf("slow1").c_str()), 2);  // time-out
  EXPECT_EQ(status, -1);
  EXPECT_EQ(LRunCommandDetached(nullptr, slow, 0, &status, PathOf("slow2").c_str()), 0);  // no wait
  EXPECT_EQ(status, -1);
  EXPECT_LT(RunCommandClock::now() - start, std::chrono::milliseconds(1500));
}

namespace {

// Runs a slow program through its own wait handler, so that a stop request cancels the wait.
class CommandThread : public LThread {
 public:
  ~CommandThread() override { StopAndWait(); }
  void Run() override {
    const char* argv[] = {"sleep", "5", nullptr};
    result = LRunCommandDetached(this, argv, -1, &status, output.c_str());
  }
  std::atomic<int> result{-9};
  int status = -9;
  std::string output;
};

}  // namespace

TEST_F(RunCommandTest, StopSignalCancelsTheWait) {
  auto start = RunCommandClock::now();
  CommandThread t;
  t.output = PathOf("sleep.out");
  t.Start(20);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.RequestStop();
  ASSERT_TRUE(t.FinishedSignal().Wait(10000));
  EXPECT_EQ(t.result, 1);
  EXPECT_EQ(t.status, -1);
  EXPECT_LT(RunCommandClock::now() - start, std::chrono::seconds(3));
}
