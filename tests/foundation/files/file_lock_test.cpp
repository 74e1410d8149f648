// File locks: the back-off against a lock held by flock(1) and by a second process of our own,
// and the failures that must come at once.
#include "foundation/files/file_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

// The helper program beside the test programs. (The shared LTestHelperPath is compiled without
// the helper folder, so the folder given to this test program is used here.)
std::string HelperPath(const char* name) {
#ifdef QM_HELPER_DIR
  return std::string(QM_HELPER_DIR) + "/" + name;
#else
  return LTestHelperPath(name);
#endif
}

long long FileLockElapsedMs(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// A program started in the background whose standard input stays open until Finish.
class BackgroundProcess {
 public:
  bool Start(const std::vector<std::string>& argv) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawnp(&m_pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    m_stdin = in[1];
    if (rc != 0) m_pid = -1;
    return rc == 0;
  }
  // Closes its standard input and waits for it to end.
  void Finish() {
    if (m_stdin >= 0) close(m_stdin);
    m_stdin = -1;
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  ~BackgroundProcess() {
    if (m_pid > 0) kill(m_pid, SIGTERM);
    Finish();
  }

 private:
  pid_t m_pid = -1;
  int m_stdin = -1;
};

// Waits (at most two seconds) until another holder has the file locked.
bool WaitUntilLocked(const std::string& path) {
  for (int i = 0; i < 400; ++i) {
    if (LIsFileLocked(path.c_str())) return true;
    usleep(5000);
  }
  return false;
}

class FileLockTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    m_path = PathOf("locked.dat");
    LTestWriteFile(m_path, "x");
  }
  int OpenFile() { return open(m_path.c_str(), O_RDWR | O_CLOEXEC); }
  std::string m_path;
};

TEST_F(FileLockTest, FreeFileLocksAtOnce) {
  int fd = OpenFile();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(LLockFile(fd, LOCK_EX | LOCK_NB, 10000), 0);
  EXPECT_LT(FileLockElapsedMs(start), 1000);
  EXPECT_TRUE(LIsFileLocked(m_path.c_str())) << "a second descriptor of this process conflicts";
  close(fd);
  EXPECT_FALSE(LIsFileLocked(m_path.c_str())) << "closing releases the lock";
}

TEST_F(FileLockTest, BadDescriptorFailsWithoutWaiting) {
  for (int fd : {-1, 987654}) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LLockFile(fd, LOCK_EX | LOCK_NB, 10000), -1) << fd;
    EXPECT_LT(FileLockElapsedMs(start), 1000) << fd;
  }
}

TEST_F(FileLockTest, MissingFileIsNotLocked) {
  EXPECT_FALSE(LIsFileLocked(PathOf("missing").c_str()));
  EXPECT_FALSE(LIsFileLocked(""));
  EXPECT_FALSE(LIsFileLocked(nullptr));
}

// An exclusive lock held by flock(1): our attempt backs off and gives up near the time-out; the
// waits sum to between half the time-out and the time-out plus the first wait.
TEST_F(FileLockTest, LockHeldByFlockToolTimesOut) {
  BackgroundProcess holder;
  ASSERT_TRUE(holder.Start({"flock", "-x", m_path, "cat"}));
  ASSERT_TRUE(WaitUntilLocked(m_path));
  for (int op : {LOCK_EX | LOCK_NB, LOCK_SH | LOCK_NB}) {
    int fd = OpenFile();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LLockFile(fd, op, 300), -1);
    long long ms = FileLockElapsedMs(start);
    EXPECT_GE(ms, 150);
    EXPECT_LE(ms, 3000) << "gives up near its time-out, never blocks";
    close(fd);
  }
  holder.Finish();
  int fd = OpenFile();
  EXPECT_EQ(LLockFile(fd, LOCK_EX | LOCK_NB, 300), 0) << "granted once flock(1) has ended";
  close(fd);
}

TEST_F(FileLockTest, SharedLocksDoNotConflict) {
  BackgroundProcess holder;
  ASSERT_TRUE(holder.Start({"flock", "-s", m_path, "cat"}));
  ASSERT_TRUE(WaitUntilLocked(m_path));
  int fd = OpenFile();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(LLockFile(fd, LOCK_SH | LOCK_NB, 5000), 0);
  EXPECT_LT(FileLockElapsedMs(start), 1000);
  close(fd);
}

// The holder lets go while we back off: the lock is granted well before the time-out.
TEST_F(FileLockTest, GrantedWhenHolderReleasesDuringBackOff) {
  BackgroundProcess holder;
  ASSERT_TRUE(holder.Start({"flock", "-x", m_path, "cat"}));
  ASSERT_TRUE(WaitUntilLocked(m_path));
  std::thread releaser([&] {
    usleep(150 * 1000);
    holder.Finish();
  });
  int fd = OpenFile();
  auto start = std::chrono::steady_clock::now();
  int rc = LLockFile(fd, LOCK_EX | LOCK_NB, 4000);
  long long ms = FileLockElapsedMs(start);
  releaser.join();
  EXPECT_EQ(rc, 0);
  EXPECT_GE(ms, 100);
  // Attempts at 0, 126, 378, 882 ms: the one after the release must succeed.
  EXPECT_LT(ms, 1500);
  close(fd);
}

// A second process of our own backs off against a lock this process holds.
TEST_F(FileLockTest, SecondProcessBacksOffAndIsGrantedLater) {
  int fd = OpenFile();
  ASSERT_EQ(LLockFile(fd, LOCK_EX | LOCK_NB, 1000), 0);
  std::string out;
  ASSERT_EQ(LTestRun({HelperPath("lock_file_try"), "try", m_path, "sh", "200"}, &out), 0);
  int rc = 0;
  long long ms = 0;
  ASSERT_EQ(sscanf(out.c_str(), "%d %lld", &rc, &ms), 2) << out;
  EXPECT_EQ(rc, -1);
  EXPECT_GE(ms, 100);
  EXPECT_LE(ms, 3000) << "gives up near its time-out, never blocks";
  close(fd);
  ASSERT_EQ(LTestRun({HelperPath("lock_file_try"), "try", m_path, "ex", "200"}, &out), 0);
  ASSERT_EQ(sscanf(out.c_str(), "%d %lld", &rc, &ms), 2) << out;
  EXPECT_EQ(rc, 0);
}

// Two processes add to one counter under the lock; no update is lost.
TEST_F(FileLockTest, TwoProcessesNeverLoseAnUpdate) {
  std::string counter = PathOf("counter");
  const std::string helper = HelperPath("lock_file_try");
  int results[2] = {-1, -1};
  std::thread a([&] { results[0] = LTestRun({helper, "count", counter, "200"}); });
  std::thread b([&] { results[1] = LTestRun({helper, "count", counter, "200"}); });
  a.join();
  b.join();
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(LTestReadFile(counter), "400");
}

// Two processes that take one lock again as soon as they let it go, each passing the turnstile
// first and queueing at it when it finds the lock taken: once one has queued, at most two turns of
// the other are logged before its own (the one under way, logged late, and one that passed the
// turnstile before it queued), where without the turnstile the quicker one wins again and again.
TEST_F(FileLockTest, TwoProcessesTakingALockAgainAtOnceEachWaitAtMostTwoTurnsOfTheOther) {
  constexpr int kTurns = 200;
  const std::string turnstile = PathOf("turnstile"), log = PathOf("turns.log"), go = PathOf("go");
  auto peer = [&](const char* id) {
    return std::vector<std::string>{HelperPath("lock_file_try"), "turns", m_path, turnstile, log,
                                    std::to_string(kTurns), id, go};
  };
  ASSERT_EQ(LTestRunAtOnce({peer("a"), peer("b")}, go), (std::vector<int>{0, 0}));
  EXPECT_EQ(LTestReadFile(log).size(), size_t(2 * kTurns));
  for (const char* id : {"a", "b"}) {
    int waits = -1, most = -1;
    ASSERT_EQ(sscanf(LTestReadFile(log + "." + id).c_str(), "%d %d", &waits, &most), 2) << id;
    EXPECT_GT(waits, 0) << id << " never found the lock taken";
    EXPECT_LE(most, 2) << id;
  }
}

}  // namespace
