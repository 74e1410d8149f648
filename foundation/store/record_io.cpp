// The real system calls behind LRecordFileCalls.
#include "foundation/store/record_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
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
int RealSyncfs(int fd) { return ::syncfs(fd); }
int RealMkstemp(char* pathTemplate) { return ::mkostemp(pathTemplate, O_CLOEXEC); }
// A link follows from when it is a symbolic link, so that "/proc/self/fd/N" names the file open
// at N, which a file made without a name (O_TMPFILE) is given its name through.
int RealLink(const char* from, const char* to) { return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW); }
int RealRenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int RealRename(const char* from, const char* to) { return ::rename(from, to); }
int RealUnlink(const char* path) { return ::unlink(path); }
int RealFtruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int RealMkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }
char* RealMkdtemp(char* pathTemplate) { return ::mkdtemp(pathTemplate); }
int RealSymlink(const char* target, const char* path) { return ::symlink(target, path); }
int RealExchange(const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE); }

constexpr LRecordFileCalls kRealCalls = {
    RealOpen,   RealClose,   RealRead,      RealWrite,  RealFstat,   RealStat,    RealFdatasync,
    RealFsync,  RealSyncfs,  RealMkstemp,   RealLink,   RealRenameNoReplace,      RealRename,
    RealUnlink, RealFtruncate, RealMkdir,   RealMkdtemp, RealSymlink, RealExchange,
};

LRecordFileCalls g_calls = kRealCalls;

}  // namespace

LRecordFileCalls& LRecordFileCallTable() { return g_calls; }

void LResetRecordFileCalls() { g_calls = kRealCalls; }

const LRecordFileCalls& LSystemFileCalls() { return kRealCalls; }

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

LFileSystemSync::~LFileSystemSync() {
  for (const auto& watched : m_watched) LRecordFileCallTable().close(watched.second);
}

namespace {

// File systems whose syncfs writes and waits for every file as fsync of each would: the local
// ones of Linux (and tmpfs, which holds nothing durable anyway). A network or user-space file
// system may answer syncfs without syncing anything; its files are synced one by one.
// syncfs reports the write-back errors of the file system's files from Linux 5.8 on; before, it
// may return 0 for a file whose write failed.
bool SyncfsReportsErrors() {
  static const bool reports = [] {
    struct utsname name {};
    int major = 0, minor = 0;
    return uname(&name) == 0 && sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
           (major > 5 || (major == 5 && minor >= 8));
  }();
  return reports;
}

bool SyncsWholeFileSystem(int fd) {
  if (!SyncfsReportsErrors()) return false;
  struct statfs status {};
  if (fstatfs(fd, &status) != 0) return false;
  switch (static_cast<unsigned long>(status.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x794C7630:  // overlayfs (syncs its upper file system)
    case 0x01021994:  // tmpfs
      return true;
    default:
      return false;
  }
}

}  // namespace

bool LFileSystemSync::Watch(const char* folder) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  const int fd = calls.open(folder, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return false;
  struct stat status {};
  if (calls.fstat(fd, &status) != 0 || !SyncsWholeFileSystem(fd)) {
    const int error = errno;
    calls.close(fd);
    errno = error;
    return false;
  }
  const unsigned long device = static_cast<unsigned long>(status.st_dev);
  for (const auto& watched : m_watched)
    if (watched.first == device) {
      calls.close(fd);
      return true;
    }
  m_watched.emplace_back(device, fd);
  return true;
}

bool LFileSystemSync::Sync() {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  for (const auto& watched : m_watched)
    if (calls.syncfs(watched.second) != 0) return false;
  return true;
}
