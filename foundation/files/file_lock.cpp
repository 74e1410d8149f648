// File locks with the non-blocking doubling back-off.
#include "foundation/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

// Sleeps ms milliseconds, resuming with the remaining time after a signal.
void SleepMs(long ms) {
  timespec rest{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

// Longest single wait when the time-out is unlimited.
constexpr long kUnlimitedWaitCapMs = 1024;

}  // namespace

namespace {

// Calls attempt (0 when the lock is held, EWOULDBLOCK while another holder has it, any other
// errno value on an error) with the back-off of LLockFile until it succeeds or the time-out ends.
template <typename Attempt>
int RetryWithBackOff(int timeoutMs, Attempt attempt) {
  const bool unlimited = timeoutMs < 0;
  long wait = unlimited ? 1 : static_cast<long>(timeoutMs) / 32 + 1;
  for (;;) {
    const int result = attempt();
    if (result == 0) return 0;
    if (result == EINTR) continue;
    if (result != EWOULDBLOCK) return -1;
    SleepMs(wait);
    if (unlimited) {
      if (wait < kUnlimitedWaitCapMs) wait *= 2;
      continue;
    }
    wait *= 2;
    if (wait >= timeoutMs) return -1;
  }
}

}  // namespace

int LLockFile(int fd, int operation, int timeoutMs) {
  if (fd < 0) return -1;
  // The operation is always tried without blocking, whatever the caller passed.
  operation |= LOCK_NB;
  return RetryWithBackOff(timeoutMs, [fd, operation] { return flock(fd, operation) == 0 ? 0 : errno; });
}

int LLockFileByte(int fd, off_t offset, LByteLock mode, int timeoutMs) {
  if (fd < 0) return -1;
  struct flock range {};
  range.l_type = mode == LByteLock::kShared ? F_RDLCK : mode == LByteLock::kExclusive ? F_WRLCK : F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = offset;
  range.l_len = 1;
  return RetryWithBackOff(timeoutMs, [fd, &range] {
    if (fcntl(fd, F_OFD_SETLK, &range) == 0) return 0;
    return errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : errno;
  });
}

bool LIsFileLocked(const char* path) {
  if (!path || !*path) return false;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return locked;
}
