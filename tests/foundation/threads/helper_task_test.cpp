// Helper tasks as a real child process under a python3 parent that decodes the byte stream with
// struct: the 65535-byte cut at a character boundary, the message kinds, the progress rate and
// heartbeat, cancel by closing standard input, a parent that closes its pipes early, and an
// unknown name. The console handler's waits in this process, with a pipe as standard input.
#include "foundation/threads/helper_task.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Runs the python3 parent's check against the helper; its output on failure.
int RunParent(const std::string& check, std::string* output) {
  std::string command = std::string("python3 ") + QM_SOURCE_DIR + "/tests/foundation/threads/helper_parent.py " +
                        check + " " + QM_HELPER_DIR + "/helper_task_child 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p)) *output += buffer;
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HelperTaskTest, APython3ParentReadsTheStreamAndCancelsTheHelper) {
  for (const char* check : {"texts", "progress", "cancel", "closed", "unknown"}) {
    std::string output;
    EXPECT_EQ(RunParent(check, &output), 0) << check << "\n" << output;
  }
}

TEST(HelperTaskTest, TheConsoleHandlerCancelsWhenItsInputHasAByteOrEnds) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  LConsoleWaitHandler handler(out[1], in[0]);
  EXPECT_FALSE(handler.Idle());
  EXPECT_EQ(handler.Sleep(0), 0);
  EXPECT_EQ(handler.WaitForDescriptor(out[0], 0), 0) << "the heartbeat is waiting";
  LDescriptorSet empty;
  EXPECT_EQ(handler.WaitForDescriptors(empty, 100), 2);
  EXPECT_EQ(handler.WaitForDescriptor(-1, 100), 2);
  char frame[4];
  ASSERT_EQ(write(in[1], "\x01\x02\x03", 3), 3);
  EXPECT_TRUE(handler.Idle());
  EXPECT_EQ(handler.Sleep(1000), 1);
  EXPECT_TRUE(handler.ReadInput(frame, 3));
  EXPECT_EQ(frame[2], 3);
  EXPECT_FALSE(handler.Idle());
  close(in[1]);
  EXPECT_TRUE(handler.Idle()) << "the end of the input cancels";
  EXPECT_FALSE(handler.ReadInput(frame, 1));
  // A parent that stopped reading: writes fail quietly and nothing more is tried.
  close(out[0]);
  signal(SIGPIPE, SIG_IGN);
  handler.SetStatusText("nobody reads this", 0);
  EXPECT_TRUE(handler.OutputFailed());
  signal(SIGPIPE, SIG_DFL);
  close(in[0]);
  close(out[1]);
}

TEST(HelperTaskTest, TheRegistryFindsTheFirstTaskOfANameAndUnknownNamesGiveTwo) {
  struct Named : LHelperTask {
    Named(const char* name, int answer) : LHelperTask(name), m_answer(answer) {}
    int Run(LWaitHandler*) override { return m_answer; }
    int m_answer;
  };
  static Named first("registry-test", 7), second("registry-test", 8);
  LHelperTaskRegistry::Get().Add(&first);
  LHelperTaskRegistry::Get().Add(&second);
  EXPECT_EQ(LHelperTaskRegistry::Get().Find("registry-test"), &first);
  EXPECT_EQ(LHelperTaskRegistry::Get().Find("registry-tes"), nullptr);
  EXPECT_EQ(LRunHelperTask("no-such-task"), 2);
  signal(SIGPIPE, SIG_DFL);
}

}  // namespace
