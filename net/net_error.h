#pragma once
// Why a network operation failed. The operations return the transfer result (0 done,
// 1 cancelled, 2 failed); a stream also keeps the reason of its last failure so that callers
// and tests can tell a refused certificate from a time-out or a malformed reply.

enum class LNetError : int {
  kNone = 0,
  kCancelled,             // the wait handler's Idle answered true
  kTimedOut,              // the time-out ran out
  kResolveFailed,         // the host name has no IPv4 address
  kConnectFailed,         // no address accepted the connection
  kNotConnected,          // the stream has no descriptor
  kClosed,                // the peer closed the connection (cleanly)
  kIoError,               // a socket call failed (reset, broken pipe, ...)
  kLineTooLong,           // a line passed the reader's limit
  kTlsSetupFailed,        // the TLS session could not be made
  kTlsNoPeerName,         // TLS without a host name to check the certificate against
  kTlsCertificateRejected,  // the server's certificate chain or name did not verify
  kTlsProtocolVersion,    // the server offered no protocol version of TLS 1.2 or later
  kTlsHandshakeFailed,    // any other handshake failure
  kTlsTruncated,          // the TLS connection ended without a close notification
  kHttpBadStatusLine,     // the first line is not an HTTP status line
  kHttpHeaderTooLarge,    // a header line or the header section passed its bound
  kHttpBadHeader,         // a Content-Length that is not a number, or two that differ
  kHttpBadChunk,          // a malformed chunk-size line or chunk end
  kHttpBodyTooLarge,      // a length or the sum of chunks passed the bound for the body
  kHttpTruncated,         // the connection ended before the announced length
  kHttpStatus,            // the server answered with a status outside 200-299
  kFileError,             // the file could not be opened, locked, read or written
  kOutOfMemory,           // a reply buffer could not grow
};

// A short English description of the reason ("TLS certificate rejected", ...).
const char* LNetErrorText(LNetError error);
