/*
 * Times polls on the monotonic clock, so changes to the wall clock do not move a deadline.
 */
#include "foundation/threads/poll_wait.h"

#include <time.h>

#include <cerrno>
#include <cstdint>

int64_t LMonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int LPollRetrying(struct pollfd* entries, unsigned long n, int timeoutMs) {
  const int64_t deadline = timeoutMs < 0 ? 0 : LMonotonicMs() + timeoutMs;
  int wait = timeoutMs < 0 ? -1 : timeoutMs;
  for (;;) {
    int rc = poll(entries, n, wait);
    if (rc >= 0 || errno != EINTR) return rc;
    if (timeoutMs >= 0) {
      // Counted from the fixed deadline: with 300 ms asked and a signal after 120 ms, the next
      // poll gets 180.
      int64_t left = deadline - LMonotonicMs();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
  }
}

int LPollReadable(int fd, int timeoutMs) {
  if (fd < 0) return 2;
  struct pollfd entry = {fd, POLLIN, 0};
  int rc = LPollRetrying(&entry, 1, timeoutMs);
  // Time-out and poll failure both become 2 here.
  if (rc <= 0) return 2;
  return LPollEntryReadable(entry) ? 0 : 2;
}
