#pragma once
// LSocketStream: one TCP connection, plain or with a TLS client session over it, with the same
// send, receive and line operations for both. Every operation blocks its caller but waits in
// slices of at most 200 ms, asking the caller's wait handler between slices, and has a time-out
// in milliseconds (negative: no limit).
//
// Transfer result of every waiting operation: 0 done, 1 cancelled, 2 failed (error, connection
// closed, time-out); LastError() then tells why. A stream belongs to one thread at a time.
// TLS (StartTls) needs TLS 1.2 or later, verifies the certificate chain and the host name in
// peerName, and sends that name for server-name indication.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/text/string.h"
#include "net/net_error.h"
#include "net/socket_ops.h"

class LWaitHandler;
struct LTlsSession;
struct LTlsServerContext;

class LSocketStream {
 public:
  // Upper bound of a TLS handshake when the caller gives no limit (or a longer one).
  static constexpr int kTlsHandshakeLimitMs = 30000;

  LSocketStream() = default;
  ~LSocketStream() { Close(); }
  LSocketStream(const LSocketStream&) = delete;
  LSocketStream& operator=(const LSocketStream&) = delete;

  // Sets peerName from hostText (without port) when the stream is not connected, then tries
  // each address of host in order; the first result other than 2 is returned.
  [[nodiscard]] int ConnectToHost(LWaitHandler* wait, const char* hostText, const LResolvedHost& host, int timeoutMs);
  // Closes an open connection, sets peerName from hostText, connects to one address.
  [[nodiscard]] int ConnectAddress(LWaitHandler* wait, const char* hostText, uint32_t address, uint16_t port,
                                   int timeoutMs);
  // Sends the whole buffer; the time-out limits the whole send, counted from the call.
  [[nodiscard]] int SendAll(LWaitHandler* wait, const void* data, size_t length, int timeoutMs);
  // Sends the first buffer and then the second as SendAll would send them one after the other, on a
  // plain connection in one system call where the connection takes them.
  [[nodiscard]] int SendAllPair(LWaitHandler* wait, const void* first, size_t firstLength, const void* second,
                                size_t secondLength, int timeoutMs);
  // Sends length bytes of the file fileFd from offset, straight from the file to the connection
  // (plain connections only; a TLS stream fails with kNotConnected and sends nothing); the time-out
  // limits the whole send. A file that ends before them fails with kIoError.
  [[nodiscard]] int SendFile(LWaitHandler* wait, int fileFd, uint64_t offset, uint64_t length, int timeoutMs);
  // The same after the lead bytes (a reply's head), which are held back until the file's first
  // bytes join them when the peer's receive window takes both whole, so that the peer wakes once
  // for the reply rather than first for its head.
  [[nodiscard]] int SendFileAfter(LWaitHandler* wait, const void* lead, size_t leadLength, int fileFd, uint64_t offset,
                                  uint64_t length, int timeoutMs);
  // 0 at once when the TLS session holds bytes; otherwise waits for input.
  [[nodiscard]] int WaitReadable(LWaitHandler* wait, int timeoutMs);
  // Receives at least one and at most capacity bytes. Capacity 0 gives 0 at once.
  [[nodiscard]] int Receive(LWaitHandler* wait, void* buffer, size_t capacity, size_t* count, int timeoutMs);
  // Receives exactly n bytes; on failure *count tells how many arrived.
  [[nodiscard]] int ReceiveExact(LWaitHandler* wait, void* buffer, size_t n, size_t* count, int timeoutMs);
  [[nodiscard]] int ReceiveExact(LWaitHandler* wait, void* buffer, size_t n, int timeoutMs);
  // Receives up to and including the first delimiter byte (or capacity bytes), leaving every byte
  // behind it in the connection.
  [[nodiscard]] int ReceiveUntil(LWaitHandler* wait, void* buffer, size_t capacity, size_t* count,
                                 const char* delimiters, int timeoutMs);
  // Takes the bytes up to and including the first occurrence of end when all of them have
  // arrived already and fit in capacity; never waits. 0 with *count the bytes taken (0 when end is
  // not among what has arrived: nothing is taken and the caller reads as it would have), 2 when
  // the taking read failed. On a plain connection this is one read of what has arrived: the bytes
  // behind end (or all of them, when end is not among them) are kept by the stream, and its next
  // receives and waits for input take them first, as they would have taken them from the
  // connection.
  [[nodiscard]] int TakeArrivedThrough(void* buffer, size_t capacity, size_t* count, std::string_view end);
  // Waits up to timeoutMs for input, then takes what has arrived through end as TakeArrivedThrough
  // does. 0 when bytes came (*count 0 when end was not among them: the stream keeps them all),
  // otherwise what WaitReadable gives. In blocking mode one receive waits and reads.
  [[nodiscard]] int ReceiveArrivedThrough(LWaitHandler* wait, void* buffer, size_t capacity, size_t* count,
                                          std::string_view end, int timeoutMs);
  // Blocking mode, for a plain connection whose owner waits long for each next message: the
  // socket itself blocks, so that ReceiveArrivedThrough sleeps in the receive (bounded by the
  // socket's receive time-out, SO_RCVTIMEO) instead of in a poll and a read after it. Every other
  // operation still waits as before: each of its sends and receives is non-blocking by itself, and
  // a file's send sleeps in slices of the socket's send time-out (SO_SNDTIMEO) between which the
  // wait handler and the time-out are asked. A receive that sleeps does not see the wait handler's
  // stop: the owner ends it by shutting the connection's reading side (shutdown SHUT_RD), which
  // ends it at once as the end of the connection. False, nothing changed, for a TLS stream or when
  // the socket refused.
  bool UseBlockingReceives();
  bool IsBlocking() const { return m_blocking; }
  // One line without its "\n" or "\r\n"; the time-out bounds the whole line, and a line cut by
  // it fails. The bounded form keeps what fits and drops the rest of the line; both fail
  // (kLineTooLong) once a line passes maxLength. A last line cut by the end of the connection
  // counts as a line; the next read then fails.
  [[nodiscard]] int ReadLine(LWaitHandler* wait, LShortString* line, int timeoutMs, size_t maxLength = 65536);
  [[nodiscard]] int ReadLineLong(LWaitHandler* wait, LLongString* line, int timeoutMs, size_t maxLength = 0x1FFFFFFF);

  // Turns the connected plain stream into a TLS client session. A handshake that would block
  // waits in the wait handler; it is bounded by timeoutMs and by kTlsHandshakeLimitMs. False when
  // not connected, already TLS, without a peer name, cancelled, timed out or refused.
  [[nodiscard]] bool StartTls(LWaitHandler* wait, int timeoutMs);
  // The server side of the same: turns an accepted plain stream into a TLS server session made
  // from context (see LTlsCreateServerContext), with the same bounds and results.
  [[nodiscard]] bool AcceptTls(LWaitHandler* wait, LTlsServerContext* context, int timeoutMs);

  // Ends the TLS session (close notification sent, not awaited), closes the descriptor, empties
  // peerName. Safe on a closed stream.
  void Close();
  // Closes the stream and takes over *fd (which becomes -1).
  void Attach(int* fd);
  // Gives up a plain connection without closing it: returns the descriptor (or -1) and leaves
  // the stream unconnected. A TLS session is closed first; bytes the stream kept are dropped.
  int Detach();

  int Descriptor() const { return m_fd; }
  bool IsConnected() const { return m_fd >= 0; }
  bool IsTls() const { return m_tls != nullptr; }
  const char* PeerName() const { return m_peerName.c_str(); }
  void SetPeerName(const char* host) { m_peerName = host; }
  // A point of LMonotonicMs time (negative: none) by which every operation of the stream ends,
  // whatever its own time-out: an exchange with a time-out sets it once, so a peer that sends a
  // byte now and then cannot stretch the exchange past it. Close keeps it.
  void SetDeadline(int64_t deadlineMs) { m_deadline = deadlineMs; }
  int64_t GetDeadline() const { return m_deadline; }

  // Why the last operation failed (kNone after a success), with a detail text from the TLS
  // library where it gave one.
  LNetError LastError() const { return m_lastError; }
  const char* LastErrorDetail() const { return m_errorDetail.c_str(); }
  void SetLastError(LNetError error) { m_lastError = error; }

 private:
  bool RunTlsHandshake(LWaitHandler* wait, int timeoutMs);
  // Clears what the stream knows of its connection (peer, kept bytes, mode, time-out) once the
  // descriptor is closed or handed over.
  void ForgetConnection();
  // True when the plain connection's peer has room for bytes more without reading.
  bool PeerWindowTakes(uint64_t bytes);
  int Fail(LNetError error) {
    m_lastError = error;
    return error == LNetError::kCancelled ? 1 : 2;
  }
  int WaitResult(int rc);
  // The deadline of an operation with this time-out, no later than the stream's deadline.
  int64_t Deadline(int timeoutMs) const { return LNetEarlierDeadline(LNetDeadline(timeoutMs), m_deadline); }
  void SetPeerNameFromHostText(const char* hostText);
  // ReadLine and ReadLineLong: one line into a bounded or a growable text.
  template <typename Text>
  int ReadLineInto(LWaitHandler* wait, Text* line, int timeoutMs, size_t maxLength);

  // Takes up to capacity of the kept bytes, through the first delimiter byte when delimiters is
  // given; the count taken.
  size_t TakeKept(void* buffer, size_t capacity, const char* delimiters);
  // Of the length bytes just read into bytes: *count the bytes through end (0 when end is not
  // among them); the rest kept for the next reads.
  void KeepBehind(const char* bytes, size_t length, std::string_view end, size_t* count);

  int m_fd = -1;
  LTlsSession* m_tls = nullptr;
  // Bytes read from the connection by TakeArrivedThrough and not yet taken (from m_keptAt on).
  std::string m_kept;
  size_t m_keptAt = 0;
  uint64_t m_peerWindow = 0;  // the peer's receive window when last asked (PeerWindowTakes)
  bool m_blocking = false;    // UseBlockingReceives
  bool m_cameNonBlocking = false;  // the socket was non-blocking before UseBlockingReceives
  int m_receiveTimeoutMs = 0;  // the socket's receive time-out in blocking mode (0: none set)
  LShortString m_peerName;
  LNetError m_lastError = LNetError::kNone;
  LShortString m_errorDetail;
  int64_t m_deadline = -1;
};
