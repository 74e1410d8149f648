#pragma once
// Poll helpers shared by the wait handlers and signals: poll(2) resumed after EINTR with the time
// that is left, so a stray signal neither ends a wait early nor stretches it.

#include <poll.h>

#include <cstdint>

// Milliseconds of the monotonic clock (CLOCK_MONOTONIC), on which every deadline and time-out of
// the program is counted.
int64_t LMonotonicMs();

// Polls n entries; returns what poll returns (> 0 ready, 0 time-out, -1 error). timeoutMs -1 waits
// without limit.
int LPollRetrying(struct pollfd* entries, unsigned long n, int timeoutMs);

// Waits for input on one descriptor: 0 readable (also end of file or a pending error), 2 time-out,
// invalid descriptor or poll failure.
int LPollReadable(int fd, int timeoutMs);

// True when the returned events of an entry mean that a read will not block.
inline bool LPollEntryReadable(const struct pollfd& entry) {
  return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && (entry.revents & POLLNVAL) == 0;
}
