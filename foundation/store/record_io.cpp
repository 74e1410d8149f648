// The real system calls behind LRecordFileCalls.
#include "foundation/store/record_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "foundation/store/step_files.h"

namespace {

int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }
int RealClose(int fd) { return ::close(fd); }
ssize_t RealRead(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t RealWrite(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
int RealFstat(int fd, struct stat* status) { return ::fstat(fd, status); }
int RealStat(const char* path, struct stat* status) { return ::stat(path, status); }
int RealFdatasync(int fd) { return ::fdatasync(fd); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealMkstemp(char* pathTemplate) { return ::mkostemp(pathTemplate, O_CLOEXEC); }
int RealLink(const char* from, const char* to) { return ::link(from, to); }
int RealRenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int RealRename(const char* from, const char* to) { return ::rename(from, to); }
int RealUnlink(const char* path) { return ::unlink(path); }

constexpr LRecordFileCalls kRealCalls = {
    RealOpen,  RealClose, RealRead, RealWrite,           RealFstat,  RealStat,   RealFdatasync,
    RealFsync, RealMkstemp, RealLink, RealRenameNoReplace, RealRename, RealUnlink,
};

LRecordFileCalls g_calls = kRealCalls;

}  // namespace

LRecordFileCalls& LRecordFileCallTable() { return g_calls; }

void LResetRecordFileCalls() { g_calls = kRealCalls; }

namespace {

// A thread costs far less than one sync of a busy disk, so even two files are synced at once. A
// few files take a thread each up to kSyncThreads; a step of thousands of files (a long list
// applied) takes more threads, up to kMaxSyncThreads, since the file system joins syncs that wait
// together into one commit of its journal.
constexpr size_t kSyncThreads = 8;
constexpr size_t kMaxSyncThreads = 32;
constexpr size_t kFilesPerExtraSyncThread = 64;

}  // namespace

bool LSyncTogether(size_t count, const std::function<bool(size_t)>& syncOne) {
  std::atomic<bool> failed{false};
  auto syncSome = [&syncOne, &failed, count](size_t first, size_t step) {
    for (size_t i = first; i < count; i += step)
      if (!syncOne(i)) failed = true;
  };
  const size_t threads =
      std::min(kMaxSyncThreads, std::max(std::min(kSyncThreads, count), count / kFilesPerExtraSyncThread));
  if (threads <= 1) {
    syncSome(0, 1);
  } else {
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(syncSome, t, threads);
    for (std::thread& worker : workers) worker.join();
  }
  return !failed;
}
