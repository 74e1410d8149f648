// The TLS library behind LTlsSession: the shared client context (trust, protocol floor), the
// per-connection session (name checks, SNI), handshake, reads and writes, and the error mapping.
#include "net/tls_session.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "net/socket_ops.h"

struct LTlsSession {
  SSL* ssl = nullptr;
};

namespace {

std::mutex g_contextMutex;
SSL_CTX* g_context = nullptr;  // guarded by g_contextMutex
std::string g_extraTrustFile;  // guarded by g_contextMutex

SSL_CTX* BuildContext(const std::string& extraTrust) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return nullptr;
  // TLS 1.2 is the floor; a library that refuses it gives no session at all (no older fallback).
  if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 || SSL_CTX_set_default_verify_paths(ctx) != 1 ||
      (!extraTrust.empty() && SSL_CTX_load_verify_locations(ctx, extraTrust.c_str(), nullptr) != 1)) {
    SSL_CTX_free(ctx);
    return nullptr;
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  return ctx;
}

// A reference to the current context (the caller frees it), built on first use.
SSL_CTX* AcquireContext() {
  std::lock_guard<std::mutex> lock(g_contextMutex);
  if (!g_context) g_context = BuildContext(g_extraTrustFile);
  if (g_context) SSL_CTX_up_ref(g_context);
  return g_context;
}

bool IsIpv4Text(const char* name) {
  struct in_addr addr;
  return inet_pton(AF_INET, name, &addr) == 1;
}

LTlsIo MapIoResult(SSL* ssl, int rc, LNetError* error) {
  switch (SSL_get_error(ssl, rc)) {
    case SSL_ERROR_WANT_READ: return LTlsIo::kWantRead;
    case SSL_ERROR_WANT_WRITE: return LTlsIo::kWantWrite;
    case SSL_ERROR_ZERO_RETURN: return LTlsIo::kClosed;
    case SSL_ERROR_SSL:
      if (ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        *error = LNetError::kTlsTruncated;
        return LTlsIo::kFailed;
      }
      *error = LNetError::kIoError;
      return LTlsIo::kFailed;
    case SSL_ERROR_SYSCALL:
      *error = errno == 0 ? LNetError::kTlsTruncated : LNetError::kIoError;
      return LTlsIo::kFailed;
    default:
      *error = LNetError::kIoError;
      return LTlsIo::kFailed;
  }
}

// SSL_read or SSL_peek into buffer (at most INT_MAX bytes of n): kDone with *got the bytes had,
// else *got 0 and the mapped result.
LTlsIo ReadWith(int (*take)(SSL*, void*, int), LTlsSession* session, void* buffer, size_t n, size_t* got,
                LNetError* error) {
  *got = 0;
  ERR_clear_error();
  errno = 0;
  int rc = take(session->ssl, buffer, n > INT_MAX ? INT_MAX : static_cast<int>(n));
  if (rc > 0) {
    *got = static_cast<size_t>(rc);
    return LTlsIo::kDone;
  }
  return MapIoResult(session->ssl, rc, error);
}

// A session over ssl, set up for its side (SSL_set_connect_state or SSL_set_accept_state).
LTlsSession* NewSession(SSL* ssl, void (*side)(SSL*)) {
  side(ssl);
  LTlsSession* session = new LTlsSession;
  session->ssl = ssl;
  return session;
}

// No session: frees ssl, when there is one, and says that the set-up failed.
LTlsSession* RefuseSetUp(SSL* ssl, LNetError* error) {
  if (ssl) SSL_free(ssl);
  *error = LNetError::kTlsSetupFailed;
  return nullptr;
}

}  // namespace

bool LTlsSetExtraTrustFile(const char* pemPath) {
  std::string path = pemPath ? pemPath : "";
  SSL_CTX* fresh = BuildContext(path);
  if (!fresh) return false;
  std::lock_guard<std::mutex> lock(g_contextMutex);
  g_extraTrustFile = path;
  // Sessions hold their own reference to the old context.
  if (g_context) SSL_CTX_free(g_context);
  g_context = fresh;
  return true;
}

LTlsSession* LTlsCreate(int fd, const char* peerName, LNetError* error) {
  *error = LNetError::kNone;
  if (!peerName || !*peerName) {
    *error = LNetError::kTlsNoPeerName;
    return nullptr;
  }
  LIgnoreSigpipe();  // OpenSSL writes to the socket with write(2)
  SSL_CTX* ctx = AcquireContext();
  if (!ctx) return RefuseSetUp(nullptr, error);
  ERR_clear_error();
  SSL* ssl = SSL_new(ctx);
  SSL_CTX_free(ctx);  // the session keeps its own reference
  bool ok = ssl && SSL_set_fd(ssl, fd) == 1;
  if (ok) {
    if (IsIpv4Text(peerName)) {
      ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), peerName) == 1;
    } else {
      SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      ok = SSL_set1_host(ssl, peerName) == 1 && SSL_set_tlsext_host_name(ssl, peerName) == 1;
    }
  }
  if (!ok) return RefuseSetUp(ssl, error);
  return NewSession(ssl, SSL_set_connect_state);
}

LTlsIo LTlsHandshake(LTlsSession* session, LNetError* error, char* detail, size_t detailSize) {
  *error = LNetError::kNone;
  if (detail && detailSize) detail[0] = 0;
  ERR_clear_error();
  errno = 0;
  int rc = SSL_do_handshake(session->ssl);
  if (rc == 1) return LTlsIo::kDone;
  int kind = SSL_get_error(session->ssl, rc);
  if (kind == SSL_ERROR_WANT_READ) return LTlsIo::kWantRead;
  if (kind == SSL_ERROR_WANT_WRITE) return LTlsIo::kWantWrite;
  long verify = SSL_get_verify_result(session->ssl);
  unsigned long err = ERR_peek_last_error();
  int reason = ERR_GET_REASON(err);
  if (verify != X509_V_OK) {
    *error = LNetError::kTlsCertificateRejected;
    if (detail && detailSize) snprintf(detail, detailSize, "%s", X509_verify_cert_error_string(verify));
    return LTlsIo::kFailed;
  }
  if (reason == SSL_R_UNSUPPORTED_PROTOCOL || reason == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION ||
      reason == SSL_R_VERSION_TOO_LOW || reason == SSL_R_WRONG_SSL_VERSION) {
    *error = LNetError::kTlsProtocolVersion;
  } else if (kind == SSL_ERROR_SYSCALL || kind == SSL_ERROR_ZERO_RETURN ||
             reason == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
    *error = LNetError::kClosed;
  } else {
    *error = LNetError::kTlsHandshakeFailed;
  }
  if (detail && detailSize && err) ERR_error_string_n(err, detail, detailSize);
  return LTlsIo::kFailed;
}

LTlsIo LTlsRead(LTlsSession* session, void* buffer, size_t n, size_t* got, LNetError* error) {
  return ReadWith(SSL_read, session, buffer, n, got, error);
}

LTlsIo LTlsPeek(LTlsSession* session, void* buffer, size_t n, size_t* got, LNetError* error) {
  return ReadWith(SSL_peek, session, buffer, n, got, error);
}

LTlsIo LTlsWrite(LTlsSession* session, const void* data, size_t n, size_t* written, LNetError* error) {
  *written = 0;
  if (n == 0) return LTlsIo::kDone;
  ERR_clear_error();
  errno = 0;
  int rc = SSL_write(session->ssl, data, n > INT_MAX ? INT_MAX : static_cast<int>(n));
  if (rc > 0) {
    *written = static_cast<size_t>(rc);
    return LTlsIo::kDone;
  }
  LTlsIo io = MapIoResult(session->ssl, rc, error);
  if (io == LTlsIo::kClosed) {
    *error = LNetError::kClosed;
    return LTlsIo::kFailed;
  }
  return io;
}

bool LTlsHasBuffered(LTlsSession* session) { return SSL_has_pending(session->ssl) == 1; }

void LTlsEndThread() { OPENSSL_thread_stop(); }

void LTlsClose(LTlsSession* session) {
  if (!session) return;
  if (SSL_is_init_finished(session->ssl)) {
    ERR_clear_error();
    SSL_shutdown(session->ssl);  // one non-blocking attempt; the answer is not awaited
  }
  ERR_clear_error();
  SSL_free(session->ssl);
  delete session;
}

struct LTlsServerContext {
  SSL_CTX* ctx = nullptr;
};

LTlsServerContext* LTlsCreateServerContext(const char* chainPath, const char* keyPath, char* detail,
                                           size_t detailSize) {
  if (detail && detailSize) detail[0] = 0;
  LIgnoreSigpipe();  // OpenSSL writes to the socket with write(2)
  ERR_clear_error();
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  // Under TLS 1.2 only forward-secret key exchange with an AEAD cipher is offered (no CBC, no static
  // RSA); TLS 1.3 keeps the library's own suites, which are all of that kind.
  static const char kTls12Ciphers[] =
      "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
      "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
  bool ok = ctx && SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
            SSL_CTX_set_cipher_list(ctx, kTls12Ciphers) == 1 && chainPath && *chainPath && keyPath &&
            *keyPath && SSL_CTX_use_certificate_chain_file(ctx, chainPath) == 1 &&
            SSL_CTX_use_PrivateKey_file(ctx, keyPath, SSL_FILETYPE_PEM) == 1 && SSL_CTX_check_private_key(ctx) == 1;
  if (!ok) {
    unsigned long err = ERR_peek_last_error();
    if (detail && detailSize) {
      if (err) {
        ERR_error_string_n(err, detail, detailSize);
      } else {
        snprintf(detail, detailSize, "no certificate chain or key file");
      }
    }
    if (ctx) SSL_CTX_free(ctx);
    ERR_clear_error();
    return nullptr;
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  LTlsServerContext* context = new LTlsServerContext;
  context->ctx = ctx;
  return context;
}

void LTlsFreeServerContext(LTlsServerContext* context) {
  if (!context) return;
  SSL_CTX_free(context->ctx);
  delete context;
}

LTlsSession* LTlsAccept(LTlsServerContext* context, int fd, LNetError* error) {
  *error = LNetError::kNone;
  ERR_clear_error();
  SSL* ssl = context ? SSL_new(context->ctx) : nullptr;
  if (!ssl || SSL_set_fd(ssl, fd) != 1) return RefuseSetUp(ssl, error);
  return NewSession(ssl, SSL_set_accept_state);
}
