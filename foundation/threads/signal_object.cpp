/*
 * Each change of a signal goes through one mutex, so Set, Reset and Close can't interleave and
 * leave the flag and the pipe disagreeing. After a failed construction or after Close the
 * descriptors are -1, and the other methods test for that before they touch the pipe.
 */
#include "foundation/threads/signal_object.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/threads/poll_wait.h"

LSignalObject::LSignalObject() {
  filedes[0] = -1;
  filedes[1] = -1;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  filedes[0] = fds[0];
  filedes[1] = fds[1];
}

LSignalObject::~LSignalObject() { Close(); }

void LSignalObject::Close() {
  std::lock_guard<std::mutex> hold(m_change);
  m_set.store(false);
  for (int& fd : filedes) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void LSignalObject::Set() {
  std::lock_guard<std::mutex> hold(m_change);
  if (filedes[1] < 0) return;
  // The flag goes up before the byte is written, so a thread woken by the pipe finds IsSet true.
  m_set.store(true, std::memory_order_release);
  const char one = 1;
  ssize_t n;
  do {
    n = write(filedes[1], &one, 1);
  } while (n < 0 && errno == EINTR);
  // EAGAIN: the pipe is full, so the signal is set already.
}

bool LSignalObject::IsSet() const { return m_set.load(std::memory_order_acquire); }

bool LSignalObject::Wait(int timeoutMs) const {
  if (filedes[0] < 0) return false;
  return LPollReadable(filedes[0], timeoutMs) == 0;
}

void LSignalObject::Reset() {
  std::lock_guard<std::mutex> hold(m_change);
  if (filedes[0] < 0) return;
  m_set.store(false, std::memory_order_release);
  char buf[64];
  // Several Set calls may have left several bytes, so one read may not be enough.
  for (;;) {
    ssize_t n = read(filedes[0], buf, sizeof buf);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;  // 0 (no writer) or EAGAIN on the empty pipe
  }
}
