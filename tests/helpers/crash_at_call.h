#pragma once
// For the crash tests' second processes: stops the process at the n-th rename, link, unlink,
// write, fdatasync, fsync, syncfs, mkdir, mkdtemp, symlink or exchange that the record store makes
// through its call table, one point per run.
//
//   LCrashAtRecordCall(n, kKill)       the process ends there (_exit), as a kill would end it: what
//                                      it wrote so far stays in the page cache and so on disk.
//   LCrashAtRecordCall(n, kPowerLoss)  the same, but every write since the last sync of its file
//                                      is lost, as a power loss loses it: writes are held back
//                                      and only reach the file at its next fdatasync or fsync,
//                                      or at a syncfs, which writes those of every file.
//                                      Renames, links and unlinks are kept (the harder case for
//                                      the store: a name can point at a file whose text was lost).
// The exit status at the crash point is kLCrashExitStatus. Appends (files opened with O_APPEND)
// are held back too; fstat sees the sizes the held-back writes will give.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/store/record_io.h"

inline constexpr int kLCrashExitStatus = 77;

namespace crash_at_call {

enum Mode { kKill, kPowerLoss };

struct Pending {
  int fd;
  off_t offset;  // -1: at the end of the file
  std::string bytes;
};

inline long g_crashAt = 0;
inline long g_calls = 0;
inline Mode g_mode = kKill;
inline LRecordFileCalls g_real{};
inline std::vector<Pending>* g_pending = nullptr;
// The record store syncs from several threads at once.
inline std::mutex g_mutex;

inline void Count() {
  std::lock_guard<std::mutex> hold(g_mutex);
  if (++g_calls == g_crashAt) _exit(kLCrashExitStatus);
}

// Writes what is held back for fd (for -1: for every descriptor).
inline void Flush(int fd) {
  std::lock_guard<std::mutex> hold(g_mutex);
  for (auto it = g_pending->begin(); it != g_pending->end();) {
    if (fd >= 0 && it->fd != fd) {
      ++it;
      continue;
    }
    if (it->offset < 0) {
      (void)!::write(it->fd, it->bytes.data(), it->bytes.size());
    } else {
      (void)!::pwrite(it->fd, it->bytes.data(), it->bytes.size(), it->offset);
    }
    it = g_pending->erase(it);
  }
}

inline int Rename(const char* from, const char* to) {
  Count();
  return g_real.rename(from, to);
}
inline int RenameNoReplace(const char* from, const char* to) {
  Count();
  return g_real.renameNoReplace(from, to);
}
inline int Link(const char* from, const char* to) {
  Count();
  return g_real.link(from, to);
}
inline int Unlink(const char* path) {
  Count();
  return g_real.unlink(path);
}
inline int Mkdir(const char* path, mode_t mode) {
  Count();
  return g_real.mkdir(path, mode);
}
inline char* Mkdtemp(char* pattern) {
  Count();
  return g_real.mkdtemp(pattern);
}
inline int Symlink(const char* target, const char* path) {
  Count();
  return g_real.symlink(target, path);
}
inline int Exchange(const char* from, const char* to) {
  Count();
  return g_real.exchange(from, to);
}
inline ssize_t Write(int fd, const void* buffer, size_t size) {
  Count();
  if (g_mode == kKill) return g_real.write(fd, buffer, size);
  const bool append = (fcntl(fd, F_GETFL) & O_APPEND) != 0;
  const off_t at = append ? -1 : lseek(fd, 0, SEEK_CUR);
  std::lock_guard<std::mutex> hold(g_mutex);
  g_pending->push_back({fd, at, std::string(static_cast<const char*>(buffer), size)});
  if (!append) lseek(fd, static_cast<off_t>(size), SEEK_CUR);
  return static_cast<ssize_t>(size);
}
inline int Fstat(int fd, struct stat* status) {
  int rc = g_real.fstat(fd, status);
  if (rc != 0 || g_mode == kKill) return rc;
  off_t end = status->st_size;
  std::lock_guard<std::mutex> hold(g_mutex);
  for (const Pending& p : *g_pending) {
    if (p.fd != fd) continue;
    end = p.offset < 0 ? end + static_cast<off_t>(p.bytes.size())
                       : std::max<off_t>(end, p.offset + static_cast<off_t>(p.bytes.size()));
  }
  status->st_size = end;
  return rc;
}
inline int Fdatasync(int fd) {
  Count();
  if (g_mode == kPowerLoss) Flush(fd);
  return g_real.fdatasync(fd);
}
inline int Fsync(int fd) {
  Count();
  if (g_mode == kPowerLoss) Flush(fd);
  return g_real.fsync(fd);
}
inline int Syncfs(int fd) {
  Count();
  if (g_mode == kPowerLoss) Flush(-1);
  return g_real.syncfs(fd);
}
inline int Close(int fd) {
  // A descriptor closed with writes held back loses them (its number may be used again).
  std::unique_lock<std::mutex> hold(g_mutex);
  if (g_mode == kPowerLoss)
    for (auto it = g_pending->begin(); it != g_pending->end();) it = it->fd == fd ? g_pending->erase(it) : it + 1;
  hold.unlock();
  return g_real.close(fd);
}

}  // namespace crash_at_call

// Stops the process at its n-th counted call (n >= 1) in the given way.
inline void LCrashAtRecordCall(long n, crash_at_call::Mode mode) {
  using namespace crash_at_call;
  g_crashAt = n;
  g_mode = mode;
  g_pending = new std::vector<Pending>;
  LRecordFileCalls& calls = LRecordFileCallTable();
  g_real = calls;
  calls.rename = Rename;
  calls.renameNoReplace = RenameNoReplace;
  calls.link = Link;
  calls.unlink = Unlink;
  calls.write = Write;
  calls.fstat = Fstat;
  calls.fdatasync = Fdatasync;
  calls.fsync = Fsync;
  calls.syncfs = Syncfs;
  calls.close = Close;
  calls.mkdir = Mkdir;
  calls.mkdtemp = Mkdtemp;
  calls.symlink = Symlink;
  calls.exchange = Exchange;
}

// The number of counted calls made so far (for a run that did not crash: how many points it has).
inline long LRecordCallsCounted() { return crash_at_call::g_calls; }
