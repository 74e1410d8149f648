// Test support: temporary HOME and folders, small file helpers and running of real programs.
#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// Gives the tests one shared home path, helpers for whole files and trees, and a way to run real
// programs and collect their status and output. The home string is a single static that the test
// main fills before any test runs; each fixture folder is then made inside it and removed in
// TearDown. LTestRunAtOnce builds on LTestRun, with one thread per program.
extern char** environ;

std::string& LTestHomeStorage() {
  static std::string home;
  return home;
}

const std::string& LTestHome() { return LTestHomeStorage(); }

void LTestRemoveTree(const std::string& path) {
  // FTW_DEPTH visits a folder after its contents, so it is empty when remove reaches it; FTW_PHYS
  // keeps the walk from following symbolic links out of the tree.
  nftw(
      path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) -> int {
        chmod(p, 0700);  // read-only folders made by a test must still go
        return remove(p) == 0 ? 0 : 0;
      },
      32, FTW_DEPTH | FTW_PHYS);
}

void LTestWriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  // ASSERT_TRUE returns from the function on failure, which works only because this one returns
  // void.
  ASSERT_TRUE(f.good()) << "cannot write " << path;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string LTestReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

int LTestRun(const std::vector<std::string>& argv, std::string* out, const std::string& input) {
  int outPipe[2], inPipe[2];
  if (pipe(outPipe) != 0 || pipe(inPipe) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  posix_spawn_file_actions_addclose(&fa, inPipe[1]);
  posix_spawn_file_actions_addclose(&fa, outPipe[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // The p variant searches PATH for a name without a slash, and failure comes back as the return
  // value.
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop the child's ends: with outPipe[1] still open here, the read loop below
  // would never see end of file.
  close(inPipe[0]);
  close(outPipe[1]);
  if (rc != 0) {
    close(inPipe[1]);
    close(outPipe[0]);
    return -1;
  }
  // Small inputs only: write all, then read all.
  size_t off = 0;
  while (off < input.size()) {
    ssize_t w = write(inPipe[1], input.data() + off, input.size() - off);
    if (w <= 0) break;
    off += static_cast<size_t>(w);
  }
  // Closing gives the child its end of input; a program that reads to the end would otherwise
  // never finish.
  close(inPipe[1]);
  std::string collected;
  char buf[4096];
  ssize_t n;
  while ((n = read(outPipe[0], buf, sizeof buf)) > 0) collected.append(buf, static_cast<size_t>(n));
  close(outPipe[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  if (out) *out = collected;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string LTestHelperPath(const char* name) {
#ifdef QM_HELPER_DIR
  return std::string(QM_HELPER_DIR) + "/" + name;
#else
  // A bare name leaves the lookup to PATH when LTestRun starts it.
  return name;
#endif
}

void LTempFolderTest::SetUp() {
  std::string templ = LTestHome() + "/t.XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer with its own terminating
  // zero.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  ASSERT_NE(mkdtemp(buf.data()), nullptr);
  m_folder = buf.data();
}

void LTempFolderTest::TearDown() {
  // The folder is still empty if mkdtemp failed in SetUp, and then there is nothing to remove.
  if (!m_folder.empty()) LTestRemoveTree(m_folder);
}

std::vector<int> LTestRunAtOnce(const std::vector<std::vector<std::string>>& argvs, const std::string& goFile) {
  std::vector<int> status(argvs.size(), -1);
  std::vector<std::thread> runs;
  // Each thread writes only its own slot, so no lock is needed; i is captured by value because the
  // loop goes on changing it.
  for (size_t i = 0; i < argvs.size(); ++i) runs.emplace_back([&, i] { status[i] = LTestRun(argvs[i]); });
  usleep(50 * 1000);
  LTestWriteFile(goFile, "");
  for (std::thread& run : runs) run.join();
  return status;
}
