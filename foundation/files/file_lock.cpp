// File locks with the non-blocking doubling back-off.
#include "foundation/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// Tries a one-byte open-file-description lock once (0, EWOULDBLOCK or an error).
int TryByte(int fd, off_t offset, LByteLock mode) {
  struct flock range {};
  range.l_type = mode == LByteLock::kShared ? F_RDLCK : mode == LByteLock::kExclusive ? F_WRLCK : F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = offset;
  range.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &range) == 0) return 0;
  return errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : errno;
}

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
  return RetryWithBackOff(timeoutMs, [fd, offset, mode] { return TryByte(fd, offset, mode); });
}

namespace {

// Longest single wait of a wait in turn: the turnstile keeps the lock from being taken again by
// the holder, so a short poll only bounds how long a freed lock stays unused.
constexpr long kInTurnWaitCapMs = 8;

// Calls attempt (as for RetryWithBackOff) every millisecond or few until it succeeds or deadline
// has passed (no deadline when unlimited).
template <typename Attempt>
int PollUntil(std::chrono::steady_clock::time_point deadline, bool unlimited, Attempt attempt) {
  long wait = 1;
  for (;;) {
    const int result = attempt();
    if (result == 0) return 0;
    if (result == EINTR) continue;
    if (result != EWOULDBLOCK) return -1;
    const auto now = std::chrono::steady_clock::now();
    if (!unlimited && now >= deadline) return -1;
    long sleep = wait;
    if (!unlimited) {
      const long left = static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
      if (left < sleep) sleep = left;
    }
    SleepMs(sleep);
    if (wait < kInTurnWaitCapMs) wait *= 2;
  }
}

int TryFlock(int fd, int operation) { return flock(fd, operation | LOCK_NB) == 0 ? 0 : errno; }

// Tries the turnstile's exclusive lock once (0, EWOULDBLOCK or an error).
int TryTurnstile(int fd) { return TryByte(fd, 0, LByteLock::kExclusive); }

int OpenTurnstile(const char* path) {
  if (!path || !*path) return -1;
  return open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

namespace {

// The wait in turn of LLockFileInTurn and LLockFileByteInTurn, for a lock that attempt tries once
// (0, EWOULDBLOCK, EINTR or another errno value).
template <typename Attempt>
int LockInTurn(const char* turnstilePath, LTurnstileWait wait, int timeoutMs, Attempt attempt) {
  const int first = attempt();
  if (first == 0) return 0;
  if (first != EWOULDBLOCK && first != EINTR) return -1;
  const bool unlimited = timeoutMs < 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
  // A turnstile that cannot be opened (a read-only folder) cannot be queued at by anyone: the
  // wait goes on without it.
  int turnstile = OpenTurnstile(turnstilePath);
  if (turnstile >= 0) {
    const int queued = wait == LTurnstileWait::kQueue
                           ? PollUntil(deadline, unlimited, [turnstile] { return TryTurnstile(turnstile); })
                           : TryTurnstile(turnstile);
    if (queued != 0) {
      close(turnstile);
      turnstile = -1;
      // Queued until the deadline behind other waiters: given up as a lock wait would be.
      if (wait == LTurnstileWait::kQueue) return -1;
    }
  }
  const int locked = PollUntil(deadline, unlimited, attempt);
  if (turnstile >= 0) close(turnstile);  // leaves the turnstile
  return locked;
}

}  // namespace

int LLockFileInTurn(int fd, int operation, const char* turnstilePath, LTurnstileWait wait, int timeoutMs) {
  if (fd < 0) return -1;
  operation &= ~LOCK_NB;
  return LockInTurn(turnstilePath, wait, timeoutMs, [fd, operation] { return TryFlock(fd, operation); });
}

int LLockFileByteInTurn(int fd, off_t offset, LByteLock mode, const char* turnstilePath, LTurnstileWait wait,
                        int timeoutMs) {
  if (fd < 0) return -1;
  return LockInTurn(turnstilePath, wait, timeoutMs, [fd, offset, mode] { return TryByte(fd, offset, mode); });
}

bool LPassTurnstile(const char* turnstilePath, int timeoutMs) {
  const int turnstile = OpenTurnstile(turnstilePath);
  if (turnstile < 0) return true;  // no one can queue at a turnstile that cannot be opened
  const bool unlimited = timeoutMs < 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
  const bool passed = PollUntil(deadline, unlimited, [turnstile] { return TryTurnstile(turnstile); }) == 0;
  close(turnstile);
  return passed;
}

bool LIsFileLocked(const char* path) {
  if (!path || !*path) return false;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return locked;
}
