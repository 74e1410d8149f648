#pragma once
// Host resolution and the operations on bare socket descriptors (no TLS) that the web server,
// the plain downloads and the uploads use. Every socket is non-blocking; waits run in slices of at
// most 200 ms and ask the caller's wait handler between slices, so any of them can be cancelled.
//
// Transfer result of every waiting operation: 0 done, 1 cancelled (LWaitHandler::Idle answered
// true), 2 failed (error, connection closed or time-out). Time-outs are milliseconds; a negative
// time-out means no limit. Any thread may call; a descriptor belongs to one thread at a time.
// No send raises SIGPIPE.

#include <cstddef>
#include <cstdint>

#include "foundation/text/string.h"
#include "foundation/threads/poll_wait.h"

class LWaitHandler;
struct sockaddr_in;

// Ignores SIGPIPE for the whole process, unless the program installed a handler of its own: for
// writes that cannot pass MSG_NOSIGNAL (sendfile, a library's write(2), a pipe to a child).
void LIgnoreSigpipe();

// Up to four IPv4 addresses of a host, filled before connecting.
struct LResolvedHost {
  uint16_t port = 0;           // host order
  uint64_t count = 0;          // valid addresses, 0 to 4
  uint32_t addresses[4] = {};  // network order
};

// Copies text into host; when it holds ':' the host ends there and the port is the decimal number
// after it (as atoi, cut to 16 bits). Returns the port, or defaultPort without a colon.
uint16_t LSplitHostPort(const char* text, LShortString* host, uint16_t defaultPort);
// A dotted IPv4 text gives that address; any other name is looked up (getaddrinfo, safe from
// several threads) and gives its first four IPv4 addresses. A failed look-up leaves count 0.
// The port is not touched.
void LResolveHost(LResolvedHost* resolved, const char* host);
// Both steps: host text with optional ":port", default port when it has none.
void LResolveHostPort(LResolvedHost* resolved, const char* hostText, uint16_t defaultPort);

// Waits until fd is writable, in 200 ms slices with Idle between them, until deadlineMs
// (LMonotonicMs time; negative = no limit): 0 writable (or in error, for the next call to report),
// 1 cancelled, 2 time-out.
int LWaitWritableUntil(LWaitHandler* wait, int fd, int64_t deadlineMs);
// Waits until fd is readable (or at its end) the same way, through the wait handler's descriptor
// wait, so a thread's stop request ends it at once.
int LWaitReadableUntil(LWaitHandler* wait, int fd, int64_t deadlineMs);
// Deadline of a time-out counted from now (negative time-out: none).
int64_t LNetDeadline(int timeoutMs);
// The earlier of two deadlines (negative: none).
int64_t LNetEarlierDeadline(int64_t a, int64_t b);
// The time-out left until a deadline, 0 once it passed; -1 for no deadline.
int LNetRemainingMs(int64_t deadlineMs);

// Sets *socketAddress to the IPv4 socket address of address (network order) and port (host
// order); every other byte is 0.
void LSetIPv4SocketAddress(struct sockaddr_in* socketAddress, uint32_t address, uint16_t port);

// Connects *fd (closing a descriptor it held) to an IPv4 address and port: a non-blocking,
// close-on-exec stream socket with 256 KB send and 512 KB receive buffers. 0 connected, 1
// cancelled, 2 failed (*fd is then -1). The address 255.255.255.255 fails at once.
int LConnectAddress(LWaitHandler* wait, int* fd, uint32_t address, uint16_t port, int timeoutMs);
// Tries each resolved address in order; the first result other than 2 is returned.
int LConnectToHost(LWaitHandler* wait, int* fd, const LResolvedHost& host, int timeoutMs);
// Resolves "host[:port]" (default port 80) and connects.
int LConnectToHostText(LWaitHandler* wait, int* fd, const char* hostText, int timeoutMs);

// Idle first; then waits for input on fd: 0 readable, 1 cancelled, 2 time-out or fd -1.
int LWaitReadable(LWaitHandler* wait, int fd, int timeoutMs);
// Waits, then one receive of up to capacity bytes; 0 with *count > 0, 2 when the peer closed.
int LReceive(LWaitHandler* wait, int fd, void* buffer, size_t capacity, size_t* count, int timeoutMs);
// Receives exactly n bytes (each wait with the time-out); a failure returns its result with the
// count of bytes that did arrive.
int LReceiveExact(LWaitHandler* wait, int fd, void* buffer, size_t n, size_t* count, int timeoutMs);
// Receives up to and including the first byte of delimiters (or capacity bytes) without taking
// any byte behind it out of the socket.
int LReceiveUntil(LWaitHandler* wait, int fd, void* buffer, size_t capacity, size_t* count, const char* delimiters,
                  int timeoutMs);
// Sends the whole buffer; the time-out counts only empty 200 ms slices.
int LSendAll(LWaitHandler* wait, int fd, const void* data, size_t length, int timeoutMs);
// The same into a growable text; a line longer than maxLength fails with 2.
int LReadLineLong(LWaitHandler* wait, int fd, LLongString* line, int timeoutMs, size_t maxLength = 0x1FFFFFFF);
