#pragma once
// Client TLS sessions over a connected non-blocking socket, wrapping the TLS library so that no
// other file sees its headers. Every session requires TLS 1.2 or later (no fallback), verifies the
// server's chain against the system's trust store (plus an optional extra authority file) and the
// server's name against the peer name, and sends the name for server-name indication.
// A session belongs to one thread at a time; the shared client context is guarded internally.
// Writes never raise SIGPIPE: the first session sets SIGPIPE to be ignored when it is at its default.

#include <cstddef>

#include "net/net_error.h"

struct LTlsSession;

enum class LTlsIo { kDone, kWantRead, kWantWrite, kClosed, kFailed };

// Makes a session for fd that will verify peerName (a host name or an IPv4 text; must not be
// empty). Null on failure, with the reason in *error.
LTlsSession* LTlsCreate(int fd, const char* peerName, LNetError* error);
// One handshake step. kDone when the handshake is complete; kWantRead or kWantWrite when the
// socket would block; kFailed with the reason in *error (and a detail text in detail, 260 bytes).
LTlsIo LTlsHandshake(LTlsSession* session, LNetError* error, char* detail, size_t detailSize);
// Reads up to n decrypted bytes; kDone with *got > 0, kClosed at a clean end (close notify),
// kFailed with *error (kTlsTruncated when the peer vanished without closing, kIoError otherwise).
LTlsIo LTlsRead(LTlsSession* session, void* buffer, size_t n, size_t* got, LNetError* error);
// Like LTlsRead but leaves the bytes in the session.
LTlsIo LTlsPeek(LTlsSession* session, void* buffer, size_t n, size_t* got, LNetError* error);
// Writes up to n bytes; kDone with *written > 0.
LTlsIo LTlsWrite(LTlsSession* session, const void* data, size_t n, size_t* written, LNetError* error);
// True when the session holds bytes (decrypted or not) that a read would process before the socket.
bool LTlsHasBuffered(LTlsSession* session);
// Sends the close notification (without waiting for an answer) and frees the session.
void LTlsClose(LTlsSession* session);
// Frees the TLS library's state of the calling thread (its error queue and random generators),
// which the library would otherwise free only after the thread has ended. A long-lived thread that
// used TLS calls it before it announces its end, so that an owner may end the process right after
// without that state left behind. Later TLS calls on the thread make it anew.
void LTlsEndThread();

// Adds the certificate authorities of a PEM file to the trust store of every session made after
// the call (the system's store stays trusted). An empty path or null removes the extra file.
// False when the file cannot be loaded. Any thread may call.
bool LTlsSetExtraTrustFile(const char* pemPath);

// ---- Server side ----
// A server context made from a PEM certificate chain (the server's certificate first, then its
// intermediates) and the PEM private key that matches it; TLS 1.2 or later, no client
// certificates. Contexts are immutable once made and may be shared by any number of threads.
struct LTlsServerContext;

// Loads the chain and key. Null when either file can't be read or the key does not match the
// certificate, with the library's reason in detail (260 bytes).
LTlsServerContext* LTlsCreateServerContext(const char* chainPath, const char* keyPath, char* detail,
                                           size_t detailSize);
void LTlsFreeServerContext(LTlsServerContext* context);
// A server session for an accepted non-blocking socket; the handshake then runs through
// LTlsHandshake, and reads and writes as for client sessions. Null on failure.
LTlsSession* LTlsAccept(LTlsServerContext* context, int fd, LNetError* error);
