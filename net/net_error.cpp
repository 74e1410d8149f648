/*
 * Turns a failure reason into a fixed English text through one switch, so that callers can log or
 * show it without owning or freeing anything.
 */
#include "net/net_error.h"

// The switch names each enumerator and has no default case, which lets a compiler that checks
// switches over enums point out a newly added reason without a text here. The returned pointers
// are string literals and stay valid for the whole run.
const char* LNetErrorText(LNetError error) {
  switch (error) {
    case LNetError::kNone: return "no error";
    case LNetError::kCancelled: return "cancelled";
    case LNetError::kTimedOut: return "timed out";
    case LNetError::kResolveFailed: return "host name not found";
    case LNetError::kConnectFailed: return "connection failed";
    case LNetError::kNotConnected: return "not connected";
    case LNetError::kClosed: return "connection closed by the peer";
    case LNetError::kIoError: return "network error";
    case LNetError::kLineTooLong: return "line too long";
    case LNetError::kTlsSetupFailed: return "TLS set-up failed";
    case LNetError::kTlsNoPeerName: return "TLS needs a host name";
    case LNetError::kTlsCertificateRejected: return "TLS certificate rejected";
    case LNetError::kTlsProtocolVersion: return "TLS protocol version refused";
    case LNetError::kTlsHandshakeFailed: return "TLS handshake failed";
    case LNetError::kTlsTruncated: return "TLS connection truncated";
    case LNetError::kHttpBadStatusLine: return "malformed HTTP status line";
    case LNetError::kHttpHeaderTooLarge: return "HTTP header too large";
    case LNetError::kHttpBadHeader: return "malformed HTTP header";
    case LNetError::kHttpBadChunk: return "malformed HTTP chunk";
    case LNetError::kHttpBodyTooLarge: return "HTTP body too large";
    case LNetError::kHttpTruncated: return "HTTP reply truncated";
    case LNetError::kHttpStatus: return "HTTP status not successful";
    case LNetError::kFileError: return "file error";
    case LNetError::kOutOfMemory: return "out of memory";
  }
  // Reached only by a value outside the enumeration, such as an integer cast to LNetError, so the
  // result is never null.
  return "unknown error";
}
