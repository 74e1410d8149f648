// Host resolution, slice-based waits, and connect, send, receive and line reads on bare sockets.
#include "net/socket_ops.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "foundation/threads/poll_wait.h"
#include "foundation/threads/wait_handler.h"
#include "net/line_reader.h"

namespace {

// Gives blocking-style calls on non-blocking IPv4 sockets: a call polls for at most one slice,
// asks the wait handler whether to stop, and goes round again. Time-outs become absolute monotonic
// deadlines, so the slices of one wait draw on a single budget; LSendAll instead counts down its
// empty slices. Host text is split and resolved into an LResolvedHost, whose addresses the connect
// calls then try in order. The receive calls stand on the readable wait, and the line read on
// LReceiveUntil, which leaves what follows a delimiter in the kernel.
constexpr int kSliceMs = 200;

// With 450 ms left, successive waits get 200, 200 and 50 ms. A passed deadline gives 0, so the
// poll still looks once and a descriptor that is ready wins over the time-out.
int SliceUntil(int64_t deadlineMs) {
  if (deadlineMs < 0) return kSliceMs;
  int64_t left = deadlineMs - LMonotonicMs();
  if (left <= 0) return 0;
  return left < kSliceMs ? static_cast<int>(left) : kSliceMs;
}

// The -1 keeps a second call from closing a number that the system may have given to another
// descriptor meanwhile.
void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

}  // namespace

int64_t LNetDeadline(int timeoutMs) { return timeoutMs < 0 ? -1 : LMonotonicMs() + timeoutMs; }

// The negative cases come first because -1 means no limit, yet would compare as the earlier time.
int64_t LNetEarlierDeadline(int64_t a, int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

int LNetRemainingMs(int64_t deadlineMs) {
  if (deadlineMs < 0) return -1;
  const int64_t left = deadlineMs - LMonotonicMs();
  if (left <= 0) return 0;
  // A deadline more than INT32_MAX milliseconds away is clamped: a plain cast could turn negative,
  // which callers read as no limit.
  return left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
}

uint16_t LSplitHostPort(const char* text, LShortString* host, uint16_t defaultPort) {
  host->Assign(text ? text : "");
  char* colon = strchr(host->Buffer(), ':');
  if (!colon) return defaultPort;
  *colon = 0;
  unsigned port = 0;
  // The mask keeps the sum from overflowing on long digit runs and leaves the low 16 bits right:
  // "70000" returns 4464. No digit after the colon gives 0, not defaultPort.
  for (const char* p = colon + 1; *p >= '0' && *p <= '9'; ++p) port = (port * 10 + static_cast<unsigned>(*p - '0')) & 0xFFFFF;
  return static_cast<uint16_t>(port);
}

void LResolveHost(LResolvedHost* resolved, const char* host) {
  resolved->count = 0;
  if (!host || !*host) return;
  struct in_addr literal;
  if (inet_pton(AF_INET, host, &literal) == 1) {
    resolved->addresses[0] = literal.s_addr;
    resolved->count = 1;
    return;
  }
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing an address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* list = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return;
  for (struct addrinfo* a = list; a && resolved->count < 4; a = a->ai_next) {
    if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(struct sockaddr_in)) continue;
    uint32_t address = reinterpret_cast<struct sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    // A repeated address is dropped, so that LConnectToHost does not spend a second time-out on it
    // and it takes none of the four places.
    for (uint64_t i = 0; i < resolved->count; ++i) seen = seen || resolved->addresses[i] == address;
    if (!seen) resolved->addresses[resolved->count++] = address;
  }
  freeaddrinfo(list);
}

void LResolveHostPort(LResolvedHost* resolved, const char* hostText, uint16_t defaultPort) {
  LShortString host;
  resolved->port = LSplitHostPort(hostText, &host, defaultPort);
  LResolveHost(resolved, host.c_str());
}

int LWaitWritableUntil(LWaitHandler* wait, int fd, int64_t deadlineMs) {
  for (;;) {
    struct pollfd entry = {fd, POLLOUT, 0};
    int rc = LPollRetrying(&entry, 1, SliceUntil(deadlineMs));
    if (rc != 0) return 0;  // writable, or an error that the next send reports
    // The deadline is judged before the handler is asked, so a wait that has run out reports 2
    // even if a cancel came in the same slice.
    if (deadlineMs >= 0 && LMonotonicMs() >= deadlineMs) return 2;
    if (wait->Idle()) return 1;
  }
}

int LWaitReadableUntil(LWaitHandler* wait, int fd, int64_t deadlineMs) {
  if (fd < 0) return 2;
  for (;;) {
    int slice = SliceUntil(deadlineMs);
    int rc = wait->WaitForDescriptor(fd, slice);
    // A 2 from the handler may be just an empty slice, so it is not final: the poll below tells an
    // error from silence.
    if (rc == 0 || rc == 1) return rc;
    // A handler reports an error (a closed or invalid descriptor, a pending socket error) as 2 at
    // once: that counts as ready, so the next read reports it instead of this loop spinning.
    struct pollfd entry = {fd, POLLIN, 0};
    if (poll(&entry, 1, 0) > 0) return 0;
    if (deadlineMs >= 0 && LMonotonicMs() >= deadlineMs) return 2;
    if (wait->Idle()) return 1;
  }
}

void LSetIPv4SocketAddress(struct sockaddr_in* socketAddress, uint32_t address, uint16_t port) {
  memset(socketAddress, 0, sizeof *socketAddress);
  socketAddress->sin_family = AF_INET;
  socketAddress->sin_port = htons(port);
  socketAddress->sin_addr.s_addr = address;
}

int LConnectAddress(LWaitHandler* wait, int* fd, uint32_t address, uint16_t port, int timeoutMs) {
  CloseFd(fd);
  if (wait->Idle()) return 1;
  if (address == 0xFFFFFFFFu) return 2;
  int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return 2;
  // The buffer sizes are set before connect because TCP settles its window scaling in the
  // handshake.
  int sendBuffer = 262144, receiveBuffer = 524288;
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  struct sockaddr_in sa;
  LSetIPv4SocketAddress(&sa, address, port);
  if (connect(s, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) == 0) {
    *fd = s;
    return 0;
  }
  if (errno != EINPROGRESS) {
    close(s);
    return 2;
  }
  int64_t deadline = LNetDeadline(timeoutMs);
  for (;;) {
    struct pollfd entry = {s, POLLOUT, 0};
    int rc = LPollRetrying(&entry, 1, SliceUntil(deadline));
    if (rc > 0) {
      int err = 0;
      socklen_t len = sizeof err;
      // A finished attempt also wakes the poll when it was refused. Only a bare POLLOUT with
      // SO_ERROR 0 is a connection; POLLERR or POLLHUP beside it means failure.
      if (entry.revents == POLLOUT && getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
        *fd = s;
        return 0;
      }
      break;
    }
    if (rc < 0 || (deadline >= 0 && LMonotonicMs() >= deadline)) break;
    if (wait->Idle()) {
      close(s);
      return 1;
    }
  }
  close(s);
  return 2;
}

int LConnectToHost(LWaitHandler* wait, int* fd, const LResolvedHost& host, int timeoutMs) {
  for (uint64_t i = 0; i < host.count && i < 4; ++i) {
    // Each address gets the whole timeoutMs: four silent ones at 5,000 ms take about 20 seconds. A
    // cancel ends the loop at once.
    int rc = LConnectAddress(wait, fd, host.addresses[i], host.port, timeoutMs);
    if (rc != 2) return rc;
  }
  return 2;
}

int LConnectToHostText(LWaitHandler* wait, int* fd, const char* hostText, int timeoutMs) {
  LResolvedHost host;
  LResolveHostPort(&host, hostText, 80);
  return LConnectToHost(wait, fd, host, timeoutMs);
}

int LWaitReadable(LWaitHandler* wait, int fd, int timeoutMs) {
  if (wait->Idle()) return 1;
  if (fd < 0) return 2;
  return LWaitReadableUntil(wait, fd, LNetDeadline(timeoutMs));
}

int LReceive(LWaitHandler* wait, int fd, void* buffer, size_t capacity, size_t* count, int timeoutMs) {
  *count = 0;
  if (capacity == 0) return 0;
  int64_t deadline = LNetDeadline(timeoutMs);
  if (wait->Idle()) return 1;
  for (;;) {
    int rc = LWaitReadableUntil(wait, fd, deadline);
    if (rc != 0) return rc;
    ssize_t n = recv(fd, buffer, capacity, 0);
    if (n > 0) {
      *count = static_cast<size_t>(n);
      return 0;
    }
    // A wake-up without data (EAGAIN) or a signal goes back to waiting under the same deadline. A
    // count of 0 is the peer's close, for which errno says nothing.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return 2;
  }
}

int LReceiveExact(LWaitHandler* wait, int fd, void* buffer, size_t n, size_t* count, int timeoutMs) {
  *count = 0;
  char* at = static_cast<char*>(buffer);
  while (*count < n) {
    size_t got = 0;
    int rc = LReceive(wait, fd, at + *count, n - *count, &got, timeoutMs);
    *count += got;
    if (rc != 0) return rc;
  }
  return 0;
}

int LReceiveUntil(LWaitHandler* wait, int fd, void* buffer, size_t capacity, size_t* count, const char* delimiters,
                  int timeoutMs) {
  *count = 0;
  if (capacity == 0) return 0;
  int rc = LWaitReadable(wait, fd, timeoutMs);
  if (rc != 0) return rc;
  char* bytes = static_cast<char*>(buffer);
  ssize_t n;
  // The peek finds the delimiter before anything is removed: with "OK\r\nHi" queued and "\n" as
  // delimiter, 4 bytes are taken and "Hi" stays for the next read.
  do n = recv(fd, bytes, capacity, MSG_PEEK);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return 2;
  size_t take = static_cast<size_t>(n);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    // strchr also finds the terminating zero of delimiters, so without the first test a zero byte
    // in the data would end the piece.
    if (bytes[i] && strchr(delimiters, bytes[i])) {
      take = i + 1;
      break;
    }
  }
  ssize_t got;
  do got = recv(fd, bytes, take, 0);
  while (got < 0 && errno == EINTR);
  if (got <= 0) return 2;
  *count = static_cast<size_t>(got);
  return 0;
}

int LSendAll(LWaitHandler* wait, int fd, const void* data, size_t length, int timeoutMs) {
  if (wait->Idle()) return 1;
  const char* at = static_cast<const char*>(data);
  int64_t remaining = timeoutMs;
  while (length > 0) {
    ssize_t n = send(fd, at, length, MSG_NOSIGNAL);
    if (n > 0) {
      at += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return 2;
    struct pollfd entry = {fd, POLLOUT, 0};
    int rc = LPollRetrying(&entry, 1, kSliceMs);
    if (rc < 0) return 2;
    if (rc == 0) {
      // With 500 ms the first two empty slices leave 300 and 100, and the third fails. Progress in
      // between does not refill the budget.
      if (timeoutMs >= 0 && remaining < kSliceMs + 1) return 2;
      remaining -= kSliceMs;
    }
    if (wait->Idle()) return 1;
  }
  return 0;
}

// The time-out bounds the whole line, however slowly its bytes come.
int LReadLineLong(LWaitHandler* wait, int fd, LLongString* line, int timeoutMs, size_t maxLength) {
  bool tooLong = false;
  return LReadLineBefore(
      [&](char* buffer, size_t capacity, size_t* count, const char* delimiters, int remainingMs) {
        return LReceiveUntil(wait, fd, buffer, capacity, count, delimiters, remainingMs);
      },
      line, LNetDeadline(timeoutMs), maxLength, &tooLong);
}

void LIgnoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current;
    // The default action of SIGPIPE ends the process; once it is ignored, such a write fails with
    // EPIPE instead. Any other disposition is left as found.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore;
      memset(&ignore, 0, sizeof ignore);
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGPIPE, &ignore, nullptr);
    }
  });
}
