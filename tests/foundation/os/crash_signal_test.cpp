// The fatal-signal handler in a real crashing program: each fault leaves one private report whose
// faulting frame addr2line resolves to the crashing function, starts the report process, and the
// program still dies by its signal; a folder that cannot be written leaves no report but the
// process is started all the same.
#include "foundation/os/crash_signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/directory_scanner.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs argv and gives the signal that ended it (0 when it exited).
int RunUntilSignal(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The sanitizers' own fault handlers stand aside, as they are absent from the product build.
    setenv("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0", 1);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::vector<std::string> Reports(const std::string& folder) {
  std::vector<std::string> found;
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(folder.c_str(), "quillmere-*.crash"); more; more = scan.FindNext())
    found.push_back(folder + "/" + scan.GetName());
  return found;
}

// addr2line's function name for "MODULE+0xOFFSET" taken from a frame line.
std::string Resolve(const std::string& frameLine, bool returnAddress) {
  const size_t space = frameLine.rfind(' ');
  const size_t plus = frameLine.rfind('+');
  if (space == std::string::npos || plus == std::string::npos || plus < space) return "";
  const std::string module = frameLine.substr(space + 1, plus - space - 1);
  unsigned long long offset = std::stoull(frameLine.substr(plus + 1), nullptr, 16);
  if (returnAddress && offset > 0) --offset;  // the call, not the instruction after it
  char hex[32];
  snprintf(hex, sizeof hex, "0x%llx", offset);
  std::string out;
  if (LTestRun({"/usr/bin/addr2line", "-f", "-e", module, hex}, &out) != 0) return "";
  return out.substr(0, out.find('\n'));
}

class CrashSignalTest : public LTempFolderTest {};

TEST_F(CrashSignalTest, FaultsLeaveAResolvableReportAndDieByTheirSignal) {
  struct Case {
    const char* mode;
    int signal;
    const char* function;
  } cases[] = {
      {"segv", SIGSEGV, "LWriteThroughBadPointer"},
      {"fpe", SIGFPE, "LDivideByZero"},
      {"abort", SIGABRT, "LAbortOnBrokenInvariant"},
  };
  const std::string helper = LTestHelperPath("crashing_program");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string folder = PathOf(std::string("reports-") + c.mode);
    const std::string started = PathOf(std::string("started-") + c.mode);
    EXPECT_EQ(RunUntilSignal({helper, c.mode, folder, helper, "started", started}), c.signal);
    const std::vector<std::string> reports = Reports(folder);
    ASSERT_EQ(reports.size(), 1u);
    struct stat st;
    ASSERT_EQ(stat(reports[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = LTestReadFile(reports[0]);
    EXPECT_EQ(text.rfind(kLCrashReportTitle, 0), 0u);
    EXPECT_NE(text.find("Signal: " + std::to_string(c.signal) + " " + LCrashSignalName(c.signal) + "\n"), std::string::npos);
    EXPECT_NE(text.find("Version: 13.00\n"), std::string::npos);
    EXPECT_NE(text.find("End of report\n"), std::string::npos) << text;
    // The faulting instruction (frame 0) or, for an abort, the caller of abort in the backtrace.
    bool resolved = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && !resolved) {
      if (line.rfind("#", 0) != 0) continue;
      resolved = Resolve(line, line.rfind("#0 ", 0) != 0) == c.function;
    }
    EXPECT_TRUE(resolved) << text;
    // The report process ran (it is not waited for by the dying program).
    for (int i = 0; i < 200 && access(started.c_str(), F_OK) != 0; ++i) usleep(10000);
    EXPECT_EQ(access(started.c_str(), F_OK), 0);
  }
}

TEST_F(CrashSignalTest, AnUnwritableFolderStillStartsTheReportProcess) {
  LTestWriteFile(PathOf("plain-file"), "x");
  const std::string helper = LTestHelperPath("crashing_program");
  const std::string started = PathOf("started");
  EXPECT_EQ(RunUntilSignal({helper, "segv", PathOf("plain-file/reports"), helper, "started", started}), SIGSEGV);
  for (int i = 0; i < 200 && access(started.c_str(), F_OK) != 0; ++i) usleep(10000);
  EXPECT_EQ(access(started.c_str(), F_OK), 0);
}

TEST_F(CrashSignalTest, AReportProcessThatCannotRunLeavesTheReport) {
  const std::string helper = LTestHelperPath("crashing_program");
  EXPECT_EQ(RunUntilSignal({helper, "segv", PathOf("r"), PathOf("no-such-program")}), SIGSEGV);
  EXPECT_EQ(Reports(PathOf("r")).size(), 1u);
}

}  // namespace
