// LSocketStream: connect, send, receive (plain and TLS), line reads, TLS start and close.
#include "net/socket_stream.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/threads/wait_handler.h"
#include "net/line_reader.h"
#include "net/socket_ops.h"
#include "net/tls_session.h"

// Carries one connection from connect or attach, through an optional TLS start, to close or
// detach. The send and receive loops try the transfer first and wait only when the socket or the
// TLS session cannot go on; WaitResult turns a failed wait into an error. Received bytes can lie
// in the socket, in the TLS session or in m_kept, which is emptied first because its bytes arrived
// earlier. KeepBehind fills m_kept when a plain read took more than was asked for.
// UseBlockingReceives lets the kernel time the sleeps of a plain connection, and ForgetConnection
// drops what belongs to one connection.
int LSocketStream::WaitResult(int rc) {
  if (rc == 1) return Fail(LNetError::kCancelled);
  if (rc == 2) return Fail(m_fd < 0 ? LNetError::kNotConnected : LNetError::kTimedOut);
  return rc;
}

// The port is dropped: the bare name is what StartTls later hands to LTlsCreate.
void LSocketStream::SetPeerNameFromHostText(const char* hostText) {
  LSplitHostPort(hostText, &m_peerName, 0);
}

int LSocketStream::ConnectToHost(LWaitHandler* wait, const char* hostText, const LResolvedHost& host, int timeoutMs) {
  // A live connection keeps its name until ConnectAddress closes it, so an empty address list or
  // an early cancel leaves both connection and name as they were.
  if (m_fd < 0) SetPeerNameFromHostText(hostText);
  if (host.count == 0) return Fail(LNetError::kResolveFailed);
  for (uint64_t i = 0; i < host.count && i < 4; ++i) {
    if (wait->Idle()) return Fail(LNetError::kCancelled);
    // Each address is given timeoutMs anew. Only a 2 moves on to the next one; success or any
    // other result ends the loop.
    int rc = ConnectAddress(wait, hostText, host.addresses[i], host.port, timeoutMs);
    if (rc != 2) return rc;
  }
  return 2;
}

int LSocketStream::ConnectAddress(LWaitHandler* wait, const char* hostText, uint32_t address, uint16_t port,
                                  int timeoutMs) {
  if (m_fd >= 0) Close();
  // The name has to be set after Close, which clears it through ForgetConnection.
  SetPeerNameFromHostText(hostText);
  m_lastError = LNetError::kNone;
  int fd = -1;
  int rc = LConnectAddress(wait, &fd, address, port, LNetRemainingMs(Deadline(timeoutMs)));
  if (rc == 1) return Fail(LNetError::kCancelled);
  if (rc != 0) return Fail(LNetError::kConnectFailed);
  m_fd = fd;
  return 0;
}

int LSocketStream::SendAll(LWaitHandler* wait, const void* data, size_t length, int timeoutMs) {
  // One deadline covers the whole buffer, progress included, unlike LSendAll on a bare socket,
  // which counts only empty slices.
  int64_t deadline = Deadline(timeoutMs);
  if (wait->Idle()) return Fail(LNetError::kCancelled);
  if (m_fd < 0) return Fail(LNetError::kNotConnected);
  const char* at = static_cast<const char*>(data);
  while (length > 0) {
    bool wantRead = false;
    if (m_tls) {
      size_t written = 0;
      LNetError error = LNetError::kNone;
      LTlsIo io = LTlsWrite(m_tls, at, length, &written, &error);
      if (io == LTlsIo::kDone) {
        at += written;
        length -= written;
        continue;
      }
      if (io == LTlsIo::kFailed || io == LTlsIo::kClosed) return Fail(error == LNetError::kNone ? LNetError::kIoError : error);
      // A TLS session may have to read before it can write again. The wait follows what the
      // session asks for: waiting for a writable socket here would return at once and make the
      // loop spin.
      wantRead = io == LTlsIo::kWantRead;
    } else {
      // MSG_DONTWAIT keeps this call from sleeping in the kernel even after UseBlockingReceives
      // has taken O_NONBLOCK off the descriptor.
      ssize_t n = send(m_fd, at, length, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at += n;
        length -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return Fail(errno == EPIPE ? LNetError::kClosed : LNetError::kIoError);
    }
    int rc = wantRead ? LWaitReadableUntil(wait, m_fd, deadline) : LWaitWritableUntil(wait, m_fd, deadline);
    if (rc != 0) return WaitResult(rc);
    // The wait returns 0 without asking the handler when the socket is ready at once, so the
    // handler is asked here as well; otherwise a peer that keeps draining the queue could hold off
    // a cancel.
    if (wait->Idle()) return Fail(LNetError::kCancelled);
  }
  m_lastError = LNetError::kNone;
  return 0;
}

int LSocketStream::SendAllPair(LWaitHandler* wait, const void* first, size_t firstLength, const void* second,
                               size_t secondLength, int timeoutMs) {
  const int64_t deadline = Deadline(timeoutMs);
  // sendmsg writes to the socket itself and so would bypass the TLS session; there the parts go
  // one after the other. The second gets only the time the first left over, and -1 stays no limit.
  if (m_tls || firstLength == 0 || secondLength == 0) {
    const int rc = SendAll(wait, first, firstLength, timeoutMs);
    if (rc != 0) return rc;
    return SendAll(wait, second, secondLength, LNetRemainingMs(deadline));
  }
  if (wait->Idle()) return Fail(LNetError::kCancelled);
  if (m_fd < 0) return Fail(LNetError::kNotConnected);
  struct iovec parts[2] = {{const_cast<void*>(first), firstLength}, {const_cast<void*>(second), secondLength}};
  int at = 0;
  while (at < 2) {
    struct msghdr message = {};
    message.msg_iov = parts + at;
    message.msg_iovlen = static_cast<size_t>(2 - at);
    const ssize_t n = sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      size_t sent = static_cast<size_t>(n);
      // With parts of 100 and 50 bytes and 120 sent, the first is done and the second moves on by
      // 20, leaving 30. At exactly 100 sent, the >= steps over the first part, so no empty piece
      // is sent again.
      while (at < 2 && sent >= parts[at].iov_len) {
        sent -= parts[at].iov_len;
        ++at;
      }
      if (at < 2) {
        parts[at].iov_base = static_cast<char*>(parts[at].iov_base) + sent;
        parts[at].iov_len -= sent;
      }
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return Fail(errno == EPIPE ? LNetError::kClosed : LNetError::kIoError);
    const int rc = LWaitWritableUntil(wait, m_fd, deadline);
    if (rc != 0) return WaitResult(rc);
    if (wait->Idle()) return Fail(LNetError::kCancelled);
  }
  m_lastError = LNetError::kNone;
  return 0;
}

// A false answer costs nothing but the holding back: SendFileAfter then sends the lead without
// MSG_MORE. ForgetConnection zeroes m_peerWindow, so one peer's window is not taken for the next
// one's.
bool LSocketStream::PeerWindowTakes(uint64_t bytes) {
  // A window, once grown, stays about as large while the peer reads: it is asked for again only
  // when the last one seen was too small.
  if (m_peerWindow >= bytes) return true;
  struct tcp_info info {};
  socklen_t size = sizeof info;
  // Kernels before 5.4 do not report the window: the bytes then leave as they come.
  if (getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
      size < offsetof(struct tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd)
    return false;
  m_peerWindow = info.tcpi_snd_wnd;
  return m_peerWindow >= bytes;
}

int LSocketStream::SendFile(LWaitHandler* wait, int fileFd, uint64_t offset, uint64_t length, int timeoutMs) {
  return SendFileAfter(wait, nullptr, 0, fileFd, offset, length, timeoutMs);
}

int LSocketStream::SendFileAfter(LWaitHandler* wait, const void* lead, size_t leadLength, int fileFd, uint64_t offset,
                                 uint64_t length, int timeoutMs) {
  int64_t deadline = Deadline(timeoutMs);
  if (wait->Idle()) return Fail(LNetError::kCancelled);
  // TLS is refused because sendfile copies the file's bytes straight into the socket, past the
  // session's encryption.
  if (m_fd < 0 || m_tls) return Fail(LNetError::kNotConnected);
  // MSG_MORE keeps the lead in the connection's queue; the file's last piece pushes both out. Only
  // when the peer's receive window takes lead and file whole: a larger reply waits for the peer's
  // reads anyway, and held back its head made such replies slower (the wait for the window then
  // stands for the path's pace to the congestion control, which slows the connection down).
  const bool holdBack = leadLength > 0 && length > 0 && PeerWindowTakes(leadLength + length);
  const char* at = static_cast<const char*>(lead);
  while (leadLength > 0) {
    const ssize_t n = send(m_fd, at, leadLength, MSG_NOSIGNAL | MSG_DONTWAIT | (holdBack ? MSG_MORE : 0));
    if (n > 0) {
      at += n;
      leadLength -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return Fail(errno == EPIPE ? LNetError::kClosed : LNetError::kIoError);
    const int rc = LWaitWritableUntil(wait, m_fd, deadline);
    if (rc != 0) return WaitResult(rc);
    if (wait->Idle()) return Fail(LNetError::kCancelled);
  }
  LIgnoreSigpipe();  // sendfile has no MSG_NOSIGNAL
  off_t from = static_cast<off_t>(offset);
  while (length > 0) {
    // The kernel advances from and leaves the position of fileFd itself alone, so a short send
    // resumes by itself and the descriptor's own offset plays no part. The cap of 1 GiB keeps each
    // request within what one call can report.
    const ssize_t n = sendfile(m_fd, fileFd, &from, static_cast<size_t>(std::min<uint64_t>(length, 1u << 30)));
    if (n > 0) {
      length -= static_cast<uint64_t>(n);
      // In blocking mode a send that ended short slept a slice: the time-out and the handler are
      // asked as a wait would have asked them.
      if (m_blocking && length > 0) {
        if (deadline >= 0 && LMonotonicMs() >= deadline) return Fail(LNetError::kTimedOut);
        if (wait->Idle()) return Fail(LNetError::kCancelled);
      }
      continue;
    }
    if (n == 0) return Fail(LNetError::kIoError);  // the file is shorter than promised
    if (errno != EAGAIN && errno != EINTR) return Fail(errno == EPIPE ? LNetError::kClosed : LNetError::kIoError);
    // In blocking mode EAGAIN means that the 200 ms send time-out of the socket ran out inside
    // sendfile. The slice is already spent, so the loop checks deadline and handler and tries
    // again without a poll.
    if (m_blocking) {
      if (deadline >= 0 && LMonotonicMs() >= deadline) return Fail(LNetError::kTimedOut);
      if (wait->Idle()) return Fail(LNetError::kCancelled);
      continue;
    }
    const int rc = LWaitWritableUntil(wait, m_fd, deadline);
    if (rc != 0) return WaitResult(rc);
    if (wait->Idle()) return Fail(LNetError::kCancelled);
  }
  m_lastError = LNetError::kNone;
  return 0;
}

int LSocketStream::WaitReadable(LWaitHandler* wait, int timeoutMs) {
  if (m_fd < 0) return Fail(LNetError::kNotConnected);
  // Bytes already in m_kept or in the TLS session do not make the socket readable, so a poll could
  // time out with data at hand. They are reported even before the handler is asked.
  if (m_keptAt < m_kept.size() || (m_tls && LTlsHasBuffered(m_tls))) return 0;
  if (wait->Idle()) return Fail(LNetError::kCancelled);
  return WaitResult(LWaitReadableUntil(wait, m_fd, Deadline(timeoutMs)));
}

int LSocketStream::Receive(LWaitHandler* wait, void* buffer, size_t capacity, size_t* count, int timeoutMs) {
  *count = 0;
  if (capacity == 0) return 0;
  if (m_fd < 0) return Fail(LNetError::kNotConnected);
  int64_t deadline = Deadline(timeoutMs);
  if (wait->Idle()) return Fail(LNetError::kCancelled);
  // Kept bytes are handed out alone, without topping up from the socket, so a call can return
  // fewer than capacity although more has arrived.
  if (m_keptAt < m_kept.size()) {
    *count = TakeKept(buffer, capacity, nullptr);
    return 0;
  }
  for (;;) {
    bool wantWrite = false;
    if (m_tls) {
      LNetError error = LNetError::kNone;
      LTlsIo io = LTlsRead(m_tls, buffer, capacity, count, &error);
      if (io == LTlsIo::kDone) return 0;
      if (io == LTlsIo::kClosed) return Fail(LNetError::kClosed);
      if (io == LTlsIo::kFailed) return Fail(error);
      wantWrite = io == LTlsIo::kWantWrite;
    } else {
      // Reading before waiting saves the poll when data is already there; LReceive does it the
      // other way round.
      ssize_t n = recv(m_fd, buffer, capacity, MSG_DONTWAIT);
      if (n > 0) {
        *count = static_cast<size_t>(n);
        return 0;
      }
      if (n == 0) return Fail(LNetError::kClosed);
      if (errno != EAGAIN && errno != EINTR) return Fail(LNetError::kIoError);
    }
    int rc = wantWrite ? LWaitWritableUntil(wait, m_fd, deadline) : LWaitReadableUntil(wait, m_fd, deadline);
    if (rc != 0) return WaitResult(rc);
  }
}

int LSocketStream::ReceiveExact(LWaitHandler* wait, void* buffer, size_t n, size_t* count, int timeoutMs) {
  *count = 0;
  char* at = static_cast<char*>(buffer);
  while (*count < n) {
    size_t got = 0;
    // Every piece is given timeoutMs anew, and its bytes are added before the result is looked at,
    // so *count is right after a failure too.
    int rc = Receive(wait, at + *count, n - *count, &got, timeoutMs);
    *count += got;
    if (rc != 0) return rc;
  }
  return 0;
}

int LSocketStream::ReceiveExact(LWaitHandler* wait, void* buffer, size_t n, int timeoutMs) {
  size_t count = 0;
  return ReceiveExact(wait, buffer, n, &count, timeoutMs);
}

int LSocketStream::ReceiveUntil(LWaitHandler* wait, void* buffer, size_t capacity, size_t* count,
                                const char* delimiters, int timeoutMs) {
  *count = 0;
  if (capacity == 0) return 0;
  if (m_fd < 0) return Fail(LNetError::kNotConnected);
  int64_t deadline = Deadline(timeoutMs);
  if (wait->Idle()) return Fail(LNetError::kCancelled);
  char* bytes = static_cast<char*>(buffer);
  // The kept rest may end before a delimiter does. The call then returns what there was, and the
  // caller has to ask again for the remainder.
  if (m_keptAt < m_kept.size()) {
    *count = TakeKept(buffer, capacity, delimiters);
    return 0;
  }
  for (;;) {
    size_t peeked = 0;
    bool wantWrite = false;
    if (m_tls) {
      LNetError error = LNetError::kNone;
      LTlsIo io = LTlsPeek(m_tls, bytes, capacity, &peeked, &error);
      if (io == LTlsIo::kClosed) return Fail(LNetError::kClosed);
      if (io == LTlsIo::kFailed) return Fail(error);
      wantWrite = io == LTlsIo::kWantWrite;
    } else {
      // The peek writes into the caller's buffer and may fill it beyond the delimiter: only the
      // first *count bytes belong to the result, and the rest come again with the next read.
      ssize_t n = recv(m_fd, bytes, capacity, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0) return Fail(LNetError::kClosed);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return Fail(LNetError::kIoError);
      if (n > 0) peeked = static_cast<size_t>(n);
    }
    if (peeked > 0) {
      size_t take = peeked;
      for (size_t i = 0; i < peeked; ++i) {
        // The test for a zero byte is needed because strchr would match it with the end of
        // delimiters.
        if (bytes[i] && strchr(delimiters, bytes[i])) {
          take = i + 1;
          break;
        }
      }
      // The peeked bytes are there: this read takes exactly them without waiting.
      if (m_tls) {
        LNetError error = LNetError::kNone;
        if (LTlsRead(m_tls, bytes, take, count, &error) != LTlsIo::kDone || *count != take) return Fail(LNetError::kIoError);
      } else {
        ssize_t got = recv(m_fd, bytes, take, MSG_DONTWAIT);
        if (got != static_cast<ssize_t>(take)) return Fail(LNetError::kIoError);
        *count = take;
      }
      return 0;
    }
    int rc = wantWrite ? LWaitWritableUntil(wait, m_fd, deadline) : LWaitReadableUntil(wait, m_fd, deadline);
    if (rc != 0) return WaitResult(rc);
  }
}

// Never waits. A result of 0 with *count 0 means that end is not there yet, or that there is no
// connection, so callers must look at *count and not only at the result.
int LSocketStream::TakeArrivedThrough(void* buffer, size_t capacity, size_t* count, std::string_view end) {
  *count = 0;
  if (m_fd < 0 || capacity == 0 || end.empty()) return 0;
  char* bytes = static_cast<char*>(buffer);
  if (m_keptAt < m_kept.size()) {
    const std::string_view kept = std::string_view(m_kept).substr(m_keptAt);
    const size_t at = kept.find(end);
    // Only the kept bytes are searched. If end is not among them, or would not fit into buffer,
    // they stay untouched and the socket is not read; the other receive calls hand them out first.
    if (at == std::string_view::npos || at + end.size() > capacity) return 0;
    *count = TakeKept(buffer, at + end.size(), nullptr);
    m_lastError = LNetError::kNone;
    return 0;
  }
  size_t peeked = 0;
  if (m_tls) {
    LNetError error = LNetError::kNone;
    // Peeked TLS bytes stay in the session, so this path has no need of m_kept. A close or failure
    // seen here is not reported but left to the next real read.
    if (LTlsPeek(m_tls, bytes, capacity, &peeked, &error) != LTlsIo::kDone) return 0;
  } else {
    // One read of what has arrived; what lies behind end stays with the stream.
    ssize_t n;
    do n = recv(m_fd, bytes, capacity, MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    // On a plain socket the bytes have left the kernel even when end is missing; KeepBehind then
    // keeps them all and sets *count to 0.
    KeepBehind(bytes, static_cast<size_t>(n), end, count);
    return 0;
  }
  const size_t at = std::string_view(bytes, peeked).find(end);
  if (at == std::string_view::npos) return 0;
  const size_t take = at + end.size();
  // The peeked bytes are there: this read takes exactly them without waiting.
  LNetError error = LNetError::kNone;
  if (LTlsRead(m_tls, bytes, take, count, &error) != LTlsIo::kDone || *count != take) return Fail(LNetError::kIoError);
  m_lastError = LNetError::kNone;
  return 0;
}

// On a blocking plain socket one recv that sleeps in the kernel replaces the pair of poll and
// read; all other cases wait first and then take what arrived. As in TakeArrivedThrough, 0 with
// *count 0 means that bytes came without end among them.
int LSocketStream::ReceiveArrivedThrough(LWaitHandler* wait, void* buffer, size_t capacity, size_t* count,
                                         std::string_view end, int timeoutMs) {
  *count = 0;
  // A time-out of 0 would be none to the socket; kept bytes and a stream deadline take the waits.
  if (!m_blocking || m_tls || m_fd < 0 || m_keptAt < m_kept.size() || m_deadline >= 0 || timeoutMs <= 0 ||
      capacity == 0 || end.empty()) {
    const int rc = WaitReadable(wait, timeoutMs);
    return rc != 0 ? rc : TakeArrivedThrough(buffer, capacity, count, end);
  }
  if (wait->Idle()) return Fail(LNetError::kCancelled);
  const int64_t deadline = LNetDeadline(timeoutMs);
  // m_receiveTimeoutMs mirrors the option set on the socket, so a run of calls with the same
  // time-out costs one setsockopt. 1,500 ms becomes 1 second and 500,000 microseconds.
  if (timeoutMs != m_receiveTimeoutMs) {
    struct timeval limit = {timeoutMs / 1000, static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return Fail(LNetError::kIoError);
    m_receiveTimeoutMs = timeoutMs;
  }
  char* bytes = static_cast<char*>(buffer);
  // Without MSG_DONTWAIT this sleeps until bytes, the peer's close, the time-out or a signal. The
  // handler is not asked meanwhile, so the Idle call above is the last chance to cancel before the
  // sleep.
  const ssize_t n = recv(m_fd, bytes, capacity, 0);
  if (n > 0) {
    KeepBehind(bytes, static_cast<size_t>(n), end, count);
    return 0;
  }
  if (n == 0) return Fail(LNetError::kClosed);
  // An expired SO_RCVTIMEO shows up as EAGAIN, which here means a time-out and not a reason to try
  // again.
  if (errno == EAGAIN || errno == EWOULDBLOCK) return Fail(LNetError::kTimedOut);
  if (errno != EINTR) return Fail(LNetError::kIoError);
  // A signal cut the sleep short: the rest of the time is waited for as any wait is.
  const int rc = WaitReadable(wait, std::max(LNetRemainingMs(deadline), 1));
  return rc != 0 ? rc : TakeArrivedThrough(buffer, capacity, count, end);
}

bool LSocketStream::UseBlockingReceives() {
  if (m_fd < 0 || m_tls) return false;
  if (m_blocking) return true;
  // The slice of a file's send, as long as a wait's slice.
  struct timeval slice = {0, 200000};
  const int flags = fcntl(m_fd, F_GETFL);
  // The send time-out is set before O_NONBLOCK is removed: if it cannot be set, the socket stays
  // non-blocking, and a sendfile never sleeps without a limit.
  if (flags < 0 || setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice) != 0) return false;
  if ((flags & O_NONBLOCK) && fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  m_blocking = true;
  m_cameNonBlocking = (flags & O_NONBLOCK) != 0;
  // 0 stands for no receive time-out set yet. ReceiveArrivedThrough takes its blocking path only
  // with a positive time-out, so its first call there always differs and sets the option.
  m_receiveTimeoutMs = 0;
  return true;
}

// Splits one read behind end: of 30 bytes with a 4-byte end at 20, 24 are counted and 6 kept;
// without end none are counted and all 30 kept. The assignment replaces m_kept, so callers must
// have used it up first, as both do by testing m_keptAt.
void LSocketStream::KeepBehind(const char* bytes, size_t length, std::string_view end, size_t* count) {
  const std::string_view got(bytes, length);
  const size_t at = got.find(end);
  const size_t take = at == std::string_view::npos ? 0 : at + end.size();
  m_kept.assign(got.substr(take));
  m_keptAt = 0;
  *count = take;
  m_lastError = LNetError::kNone;
}

size_t LSocketStream::TakeKept(void* buffer, size_t capacity, const char* delimiters) {
  const char* from = m_kept.data() + m_keptAt;
  size_t take = std::min(capacity, m_kept.size() - m_keptAt);
  if (delimiters) {
    for (size_t i = 0; i < take; ++i) {
      if (from[i] && strchr(delimiters, from[i])) {
        take = i + 1;
        break;
      }
    }
  }
  // The copy has to come before the clearing below, since from points into m_kept.
  memcpy(buffer, from, take);
  // Only the offset moves, so small reads do not shift the rest of the text each time. Once
  // drained, text and offset are reset together, which keeps m_keptAt < m_kept.size() a sound test
  // for bytes left.
  m_keptAt += take;
  if (m_keptAt == m_kept.size()) {
    m_kept.clear();
    m_keptAt = 0;
  }
  return take;
}

// One body serves both text types. The separate tooLong flag is needed because the reader's result
// alone does not tell an overlong line from another failure.
template <typename Text>
int LSocketStream::ReadLineInto(LWaitHandler* wait, Text* line, int timeoutMs, size_t maxLength) {
  bool tooLong = false;
  const int rc = LReadLineBefore(
      [&](char* buffer, size_t capacity, size_t* count, const char* delimiters, int remainingMs) {
        return ReceiveUntil(wait, buffer, capacity, count, delimiters, remainingMs);
      },
      line, Deadline(timeoutMs), maxLength, &tooLong);
  if (tooLong) return Fail(LNetError::kLineTooLong);
  return rc;
}

int LSocketStream::ReadLine(LWaitHandler* wait, LShortString* line, int timeoutMs, size_t maxLength) {
  return ReadLineInto(wait, line, timeoutMs, maxLength);
}

int LSocketStream::ReadLineLong(LWaitHandler* wait, LLongString* line, int timeoutMs, size_t maxLength) {
  return ReadLineInto(wait, line, timeoutMs, maxLength);
}

bool LSocketStream::StartTls(LWaitHandler* wait, int timeoutMs) {
  m_errorDetail.Clear();
  // A second start is refused, so that the running session is not overwritten and lost.
  if (m_fd < 0 || m_tls) {
    m_lastError = m_fd < 0 ? LNetError::kNotConnected : LNetError::kTlsSetupFailed;
    return false;
  }
  LNetError error = LNetError::kNone;
  // The name comes from the last connect. Attach leaves it empty, because its Close clears it and
  // only the descriptor is taken over.
  m_tls = LTlsCreate(m_fd, m_peerName.c_str(), &error);
  if (!m_tls) {
    m_lastError = error;
    return false;
  }
  return RunTlsHandshake(wait, timeoutMs);
}

bool LSocketStream::AcceptTls(LWaitHandler* wait, LTlsServerContext* context, int timeoutMs) {
  m_errorDetail.Clear();
  if (m_fd < 0 || m_tls || !context) {
    m_lastError = m_fd < 0 ? LNetError::kNotConnected : LNetError::kTlsSetupFailed;
    return false;
  }
  LNetError error = LNetError::kNone;
  m_tls = LTlsAccept(context, m_fd, &error);
  if (!m_tls) {
    m_lastError = error;
    return false;
  }
  return RunTlsHandshake(wait, timeoutMs);
}

bool LSocketStream::RunTlsHandshake(LWaitHandler* wait, int timeoutMs) {
  // Even a caller without a time-out is held to kTlsHandshakeLimitMs, so a peer that falls silent
  // in the handshake cannot hold the thread forever.
  if (timeoutMs < 0 || timeoutMs > kTlsHandshakeLimitMs) timeoutMs = kTlsHandshakeLimitMs;
  int64_t deadline = Deadline(timeoutMs);
  LNetError error = LNetError::kNone;
  for (;;) {
    char detail[260];
    LTlsIo io = LTlsHandshake(m_tls, &error, detail, sizeof detail);
    if (io == LTlsIo::kDone) {
      m_lastError = LNetError::kNone;
      return true;
    }
    // Starts as failed, so any answer other than done or a wish to read or write ends the loop and
    // drops the session below.
    int rc = 2;
    if (io == LTlsIo::kWantRead) rc = LWaitReadableUntil(wait, m_fd, deadline);
    else if (io == LTlsIo::kWantWrite) rc = LWaitWritableUntil(wait, m_fd, deadline);
    else {
      m_lastError = error;
      m_errorDetail = detail;
    }
    if (rc == 1) m_lastError = LNetError::kCancelled;
    else if (rc == 2 && io != LTlsIo::kFailed) m_lastError = LNetError::kTimedOut;
    if (rc != 0) {
      // A failed handshake leaves no usable session: the stream stays plain and connected
      // only in name, so callers close it.
      LTlsClose(m_tls);
      m_tls = nullptr;
      return false;
    }
  }
}

// m_lastError and m_errorDetail are left alone, so the reason of a failure can still be read after
// Close. m_cameNonBlocking may stay stale: it is used only together with m_blocking, which is
// reset here.
void LSocketStream::ForgetConnection() {
  m_peerName.Clear();
  m_kept.clear();
  m_keptAt = 0;
  m_peerWindow = 0;
  m_blocking = false;
  m_receiveTimeoutMs = 0;
}

void LSocketStream::Close() {
  // The session is closed while its descriptor is still open; after close the number could already
  // belong to another connection.
  if (m_tls) {
    LTlsClose(m_tls);
    m_tls = nullptr;
  }
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  ForgetConnection();
}

void LSocketStream::Attach(int* fd) {
  Close();
  // Ownership moves to the stream: the caller's variable becomes -1, so only one side closes the
  // descriptor. Close has run before, so nothing of the earlier connection carries over.
  m_fd = *fd;
  *fd = -1;
  m_lastError = LNetError::kNone;
}

// Gives the open descriptor to the caller. A TLS session ends here, and kept bytes are dropped by
// ForgetConnection, so they have to be read before the call.
int LSocketStream::Detach() {
  if (m_tls) {
    LTlsClose(m_tls);
    m_tls = nullptr;
  }
  int fd = m_fd;
  // The descriptor leaves in the mode it came in.
  if (m_blocking && m_cameNonBlocking) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) (void)fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  // From here a later Close, finding -1, cannot close the descriptor that the caller now owns.
  m_fd = -1;
  ForgetConnection();
  return fd;
}
