#pragma once
// The fault harness of the record store: runs an operation with the n-th store call failing, for
// n = 1, 2, 3 ... until a run hits no fault, and checks what is left after each run.
//
// The store calls counted are those of the store's call table (foundation/store/record_io.h) that
// change a file: an open that may write or create, write, fdatasync, fsync, syncfs, mkstemp,
// link, renameNoReplace, rename, unlink, ftruncate, mkdir, mkdtemp, symlink and exchange. The
// kinds of fault:
//
//   kError       the call fails once with EIO;
//   kShortWrite  the n-th write writes half its bytes, and the next write of that file fails with
//                ENOSPC (only writes are counted);
//   kNoSpace     the call and every counted call after it fail with ENOSPC (a full disk stays
//                full);
//   kReadOnly    the same with EROFS (the file system went read-only);
//   kKill        the process ends at the call, as a kill ends it;
//   kPowerLoss   the same, with every write since its file's last sync lost.
//
// The first four run in the test's own process through the call table, which is put back after
// each run; the last two run the operation in a forked child (tests/helpers/crash_at_call.h).
//
// Thread safety: replace the table only while no other thread of the test works on records; the
// store's own sync threads are counted.
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "foundation/store/record_io.h"
#include "tests/helpers/crash_at_call.h"

enum class LStoreFault { kError, kShortWrite, kNoSpace, kReadOnly, kKill, kPowerLoss };

inline const char* LStoreFaultName(LStoreFault fault) {
  switch (fault) {
    case LStoreFault::kError: return "an error";
    case LStoreFault::kShortWrite: return "a short write";
    case LStoreFault::kNoSpace: return "a full disk";
    case LStoreFault::kReadOnly: return "a read-only file system";
    case LStoreFault::kKill: return "a kill";
    case LStoreFault::kPowerLoss: return "a power loss";
  }
  return "";
}

namespace store_faults {

// Which calls a fault may hit, by the path they name (for a descriptor: the path it was opened
// with, when the table opened it); empty: every call.
struct Target {
  std::string pathPart;  // a call is counted only when its path holds this
  bool (*onlyCall)(const char* call) = nullptr;
};

struct State {
  LRecordFileCalls real{};
  LStoreFault fault = LStoreFault::kError;
  long failAt = 0;
  std::atomic<long> counted{0};
  bool failing = false;      // a sticky fault has started
  int cutFd = -1;            // the file of a short write, whose next write fails
  Target target;
  std::mutex mutex;
  std::map<int, std::string> paths;  // descriptors the table opened, with their paths
};

inline State& Current() {
  static State* state = new State;
  return *state;
}

inline bool Counts(const char* call, const char* path) {
  State& s = Current();
  if (s.target.onlyCall && !s.target.onlyCall(call)) return false;
  return s.target.pathPart.empty() || (path && std::string(path).find(s.target.pathPart) != std::string::npos);
}

inline std::string PathOf(int fd) {
  State& s = Current();
  std::lock_guard<std::mutex> hold(s.mutex);
  const auto found = s.paths.find(fd);
  return found == s.paths.end() ? std::string() : found->second;
}

// The n of a scope whose every counted call fails (see LStoreFaultScope).
inline constexpr long kEveryCall = 0;

// True when this counted call fails; errno is then set.
inline bool Fails(const char* call, const char* path, bool isWrite = false) {
  State& s = Current();
  if (!Counts(call, path)) return false;
  if (s.failAt == kEveryCall && s.fault != LStoreFault::kShortWrite) {
    ++s.counted;
    errno = s.fault == LStoreFault::kNoSpace ? ENOSPC : s.fault == LStoreFault::kReadOnly ? EROFS : EIO;
    return true;
  }
  const bool shortWrites = s.fault == LStoreFault::kShortWrite;
  if (shortWrites && !isWrite) return false;
  const bool sticky = s.fault == LStoreFault::kNoSpace || s.fault == LStoreFault::kReadOnly;
  std::lock_guard<std::mutex> hold(s.mutex);
  const long n = ++s.counted;
  if (sticky && s.failing) {
    errno = s.fault == LStoreFault::kNoSpace ? ENOSPC : EROFS;
    return true;
  }
  if (n != s.failAt) return false;
  if (sticky) s.failing = true;
  errno = s.fault == LStoreFault::kNoSpace ? ENOSPC : s.fault == LStoreFault::kReadOnly ? EROFS : EIO;
  return !shortWrites;
}

inline bool Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

inline int Open(const char* path, int flags, mode_t mode) {
  if (Writes(flags) && Fails("open", path)) return -1;
  const int fd = Current().real.open(path, flags, mode);
  if (fd >= 0) {
    std::lock_guard<std::mutex> hold(Current().mutex);
    Current().paths[fd] = path;
  }
  return fd;
}
inline int Close(int fd) {
  {
    std::lock_guard<std::mutex> hold(Current().mutex);
    Current().paths.erase(fd);
    if (Current().cutFd == fd) Current().cutFd = -1;
  }
  return Current().real.close(fd);
}
inline ssize_t Write(int fd, const void* buffer, size_t size) {
  State& s = Current();
  const std::string path = PathOf(fd);
  {
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.cutFd == fd) {
      s.cutFd = -1;
      errno = ENOSPC;
      return -1;
    }
  }
  if (Fails("write", path.c_str(), true)) return -1;
  if (s.fault == LStoreFault::kShortWrite && s.counted == s.failAt && size > 1) {
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.cutFd < 0 && s.counted == s.failAt) {
      s.cutFd = fd;
      s.failAt = -1;  // once: met
      return s.real.write(fd, buffer, size / 2);
    }
  }
  return s.real.write(fd, buffer, size);
}
inline int Fdatasync(int fd) { return Fails("fdatasync", PathOf(fd).c_str()) ? -1 : Current().real.fdatasync(fd); }
inline int Fsync(int fd) { return Fails("fsync", PathOf(fd).c_str()) ? -1 : Current().real.fsync(fd); }
inline int Syncfs(int fd) { return Fails("syncfs", PathOf(fd).c_str()) ? -1 : Current().real.syncfs(fd); }
inline int Mkstemp(char* pattern) {
  if (Fails("mkstemp", pattern)) return -1;
  const int fd = Current().real.mkstemp(pattern);
  if (fd >= 0) {
    std::lock_guard<std::mutex> hold(Current().mutex);
    Current().paths[fd] = pattern;
  }
  return fd;
}
inline int Link(const char* from, const char* to) { return Fails("link", to) ? -1 : Current().real.link(from, to); }
inline int RenameNoReplace(const char* from, const char* to) {
  return Fails("rename", to) ? -1 : Current().real.renameNoReplace(from, to);
}
inline int Rename(const char* from, const char* to) { return Fails("rename", to) ? -1 : Current().real.rename(from, to); }
inline int Unlink(const char* path) { return Fails("unlink", path) ? -1 : Current().real.unlink(path); }
inline int Ftruncate(int fd, off_t length) {
  return Fails("ftruncate", PathOf(fd).c_str()) ? -1 : Current().real.ftruncate(fd, length);
}

inline int Mkdir(const char* path, mode_t mode) { return Fails("mkdir", path) ? -1 : Current().real.mkdir(path, mode); }
inline char* Mkdtemp(char* pattern) { return Fails("mkdtemp", pattern) ? nullptr : Current().real.mkdtemp(pattern); }
inline int Symlink(const char* target, const char* path) {
  return Fails("symlink", path) ? -1 : Current().real.symlink(target, path);
}
inline int Exchange(const char* from, const char* to) {
  return Fails("exchange", to) ? -1 : Current().real.exchange(from, to);
}

inline bool IsRename(const char* call) { return strcmp(call, "rename") == 0; }
inline bool IsWrite(const char* call) { return strcmp(call, "write") == 0; }
inline bool IsCreation(const char* call) { return strcmp(call, "open") == 0 || strcmp(call, "mkstemp") == 0; }

}  // namespace store_faults

// While it lives, the n-th counted store call (1 for the first) fails as fault (one of the four
// that run in the process), among the calls target lets through. Hit() says whether the run got
// that far. With n = store_faults::kEveryCall every call target lets through fails (an error, a
// full disk or a read-only file system; not a short write): a file that cannot be renamed or
// removed at all.
class LStoreFaultScope {
 public:
  explicit LStoreFaultScope(LStoreFault fault, long n = 1, store_faults::Target target = {}) {
    using namespace store_faults;
    State& s = Current();
    LRecordFileCalls& calls = LRecordFileCallTable();
    s.real = calls;
    s.fault = fault;
    s.failAt = n;
    s.counted = 0;
    s.failing = false;
    s.cutFd = -1;
    s.target = std::move(target);
    s.paths.clear();
    calls.open = Open;
    calls.close = Close;
    calls.write = Write;
    calls.fdatasync = Fdatasync;
    calls.fsync = Fsync;
    calls.syncfs = Syncfs;
    calls.mkstemp = Mkstemp;
    calls.link = Link;
    calls.renameNoReplace = RenameNoReplace;
    calls.rename = Rename;
    calls.unlink = Unlink;
    calls.ftruncate = Ftruncate;
    calls.mkdir = Mkdir;
    calls.mkdtemp = Mkdtemp;
    calls.symlink = Symlink;
    calls.exchange = Exchange;
  }
  ~LStoreFaultScope() { LRecordFileCallTable() = store_faults::Current().real; }
  LStoreFaultScope(const LStoreFaultScope&) = delete;
  LStoreFaultScope& operator=(const LStoreFaultScope&) = delete;

  bool Hit() const {
    const store_faults::State& s = store_faults::Current();
    if (s.failAt == -2) return false;  // a counting run
    return s.failing || s.failAt == -1 || s.counted >= s.failAt;
  }
  long Counted() const { return store_faults::Current().counted; }
};

// Runs operation with the n-th counted store call failing as fault. True when the fault was hit
// (the run made at least n counted calls). Kill and power loss run operation in a forked child,
// which ends at the call; the child of a run that hits no fault ends by itself.
inline bool LRunWithStoreFault(LStoreFault fault, long n, const std::function<void()>& operation) {
  if (fault != LStoreFault::kKill && fault != LStoreFault::kPowerLoss) {
    LStoreFaultScope scope(fault, n);
    operation();
    return scope.Hit();
  }
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    LCrashAtRecordCall(n, fault == LStoreFault::kKill ? crash_at_call::kKill : crash_at_call::kPowerLoss);
    operation();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  return WEXITSTATUS(status) == kLCrashExitStatus;
}

// How many calls that fault counts operation makes when nothing fails (it runs in this process,
// unhindered; kill and power loss count as an error does).
inline long LCountStoreCalls(LStoreFault fault, const std::function<void()>& operation) {
  LStoreFaultScope scope(fault == LStoreFault::kShortWrite ? fault : LStoreFault::kError, -2);
  operation();
  return scope.Counted();
}

// The sweep: for n = 1, 2, 3 ... restore() puts the business back, the operation runs with the
// n-th call failing as fault, and check(n, hit) looks at what it left; until a run hits no fault
// (that run is checked too, as the operation unhindered). With a stride above 1 only every
// stride-th call is failed (first, first + stride ...), for sweeps kept short. Returns the number
// of runs.
inline long LSweepStoreFaults(LStoreFault fault, const std::function<void()>& restore,
                              const std::function<void()>& operation, const std::function<void(long n, bool hit)>& check,
                              long stride = 1, long first = 1) {
  long runs = 0;
  for (long n = first;; n += stride) {
    restore();
    const bool hit = LRunWithStoreFault(fault, n, operation);
    ++runs;
    check(n, hit);
    if (!hit) return runs;
  }
}
