// The web server seam and its placeholder: plain and TLS listeners whose connection threads read
// one request head and answer 503 "Web pages are not available yet".
#include "app/web_server_host.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "app/web_access_settings.h"
#include "foundation/files/path.h"
#include "foundation/threads/thread.h"
#include "net/local_address.h"
#include "net/socket_ops.h"
#include "net/tcp_listener.h"
#include "net/tls_session.h"

namespace {

std::atomic<LWebServerHostFactory> g_factory{nullptr};

constexpr size_t kMaxHead = 16384;
constexpr int kRequestTimeoutMs = 10000;
constexpr int kMaxConnections = 64;

const char kBody[] =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Quillmere</title></head>"
    "<body style=\"font-family:sans-serif;margin:3em auto;max-width:36em;padding:0 1em\">"
    "<h1>Web pages are not available yet</h1>"
    "<p>The Quillmere service is running, but this version has no web pages.</p></body></html>\n";

void BuildReply(LLongString& reply) {
  reply.AssignText("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html; charset=utf-8\r\n");
  reply.AppendFormat("Content-Length: %u\r\n", static_cast<unsigned>(sizeof kBody - 1));
  reply.Append(
      "Connection: close\r\nCache-Control: no-store\r\nX-Frame-Options: DENY\r\n"
      "X-Content-Type-Options: nosniff\r\nReferrer-Policy: same-origin\r\n\r\n");
  reply.Append(kBody);
}

bool HeadComplete(const char* data, size_t n) {
  for (size_t i = 3; i < n; ++i) {
    if (data[i] == '\n' && ((data[i - 1] == '\n') || (data[i - 1] == '\r' && data[i - 2] == '\n'))) return true;
  }
  return false;
}

// One connection: reads the request head (plain or through TLS), answers, closes.
class PlaceholderConnection : public LDetachedThread {
 public:
  PlaceholderConnection(int fd, LTlsServerContext* tls, std::atomic<int>* count) : m_fd(fd), m_tls(tls), m_count(count) {}
  ~PlaceholderConnection() override {
    StopAndWait();
    if (m_session) LTlsClose(m_session);
    if (m_fd >= 0) close(m_fd);
    m_count->fetch_sub(1);
  }

  void Run() override {
    const int64_t deadline = LNetDeadline(kRequestTimeoutMs);
    if (m_tls && !Handshake(deadline)) return;
    char head[kMaxHead];
    size_t used = 0;
    while (used < sizeof head && !HeadComplete(head, used)) {
      size_t got = 0;
      if (!Read(head + used, sizeof head - used, &got, deadline)) return;
      used += got;
    }
    LLongString reply;
    BuildReply(reply);
    Write(reply.c_str(), reply.Length(), deadline);
  }

 private:
  // Waits for the socket in the direction TLS asked for; false on stop or past the deadline.
  bool WaitFor(LTlsIo io, int64_t deadline) {
    return (io == LTlsIo::kWantWrite ? LWaitWritableUntil(this, m_fd, deadline)
                                     : LWaitReadableUntil(this, m_fd, deadline)) == 0;
  }

  bool Handshake(int64_t deadline) {
    LNetError error;
    m_session = LTlsAccept(m_tls, m_fd, &error);
    if (!m_session) return false;
    for (;;) {
      LTlsIo io = LTlsHandshake(m_session, &error, nullptr, 0);
      if (io == LTlsIo::kDone) return true;
      if (io == LTlsIo::kFailed || io == LTlsIo::kClosed || !WaitFor(io, deadline)) return false;
    }
  }

  bool Read(char* into, size_t n, size_t* got, int64_t deadline) {
    for (;;) {
      if (m_session) {
        LNetError error;
        LTlsIo io = LTlsRead(m_session, into, n, got, &error);
        if (io == LTlsIo::kDone) return true;
        if (io == LTlsIo::kFailed || io == LTlsIo::kClosed || !WaitFor(io, deadline)) return false;
        continue;
      }
      ssize_t r = recv(m_fd, into, n, MSG_DONTWAIT);
      if (r > 0) {
        *got = static_cast<size_t>(r);
        return true;
      }
      if (r == 0 || (errno != EAGAIN && errno != EINTR)) return false;
      if (LWaitReadableUntil(this, m_fd, deadline) != 0) return false;
    }
  }

  void Write(const char* data, size_t n, int64_t deadline) {
    if (!m_session) {
      (void)LSendAll(this, m_fd, data, n, kRequestTimeoutMs);
      return;
    }
    while (n > 0) {
      size_t written = 0;
      LNetError error;
      LTlsIo io = LTlsWrite(m_session, data, n, &written, &error);
      if (io == LTlsIo::kDone) {
        data += written;
        n -= written;
      } else if (io == LTlsIo::kFailed || !WaitFor(io, deadline)) {
        return;
      }
    }
  }

  int m_fd;
  LTlsServerContext* m_tls;
  LTlsSession* m_session = nullptr;
  std::atomic<int>* m_count;
};

class PlaceholderListener : public LTCPListener {
 public:
  ~PlaceholderListener() override { StopAndWait(); }

  void OnConnection(int* connection) override {
    // Plain HTTP answers only private and loopback addresses; the internet is served over TLS.
    if (!m_tls && !LIsPrivateIPv4Address(m_peerAddress.sin_addr.s_addr)) return;
    if (m_count->fetch_add(1) >= kMaxConnections) {
      m_count->fetch_sub(1);
      return;
    }
    auto* thread = new PlaceholderConnection(*connection, m_tls, m_count);
    *connection = -1;
    m_connections->Push(thread);
    if (thread->StartInList(m_connections, 20) != 0) {
      // The list keeps the thread; it is deleted with the others when the server stops.
    }
  }
  void OnBindFailed() override { m_ready.Set(); }
  void OnListening() override { m_ready.Set(); }

  LTlsServerContext* m_tls = nullptr;
  LDetachedThreadList* m_connections = nullptr;
  std::atomic<int>* m_count = nullptr;
  LSignalObject m_ready;
};

class PlaceholderWebServer : public LWebServerHost {
 public:
  ~PlaceholderWebServer() override { Stop(); }

  bool Start(const LWebAccessSettings& settings, LShortString* error) override {
    Stop();
    if (settings.publicEnabled) {
      char detail[260];
      m_tls = LTlsCreateServerContext(settings.certificateFile.c_str(), settings.keyFile.c_str(), detail,
                                      sizeof detail);
      if (!m_tls) {
        LFormatShortText(*error, "The secure web server needs the certificate chain and key of "
                                 "WebServer/CertificateFile and WebServer/KeyFile (%s).", detail);
        return false;
      }
      if (!StartListener(m_secure, settings.publicPort, m_tls, error)) {
        Stop();
        return false;
      }
    }
    if (!StartListener(m_plain, settings.port, nullptr, error)) {
      Stop();
      return false;
    }
    return true;
  }

  void Stop() override {
    m_plain.reset();
    m_secure.reset();
    LStopAndDeleteAll(&m_connections);
    if (m_tls) LTlsFreeServerContext(m_tls);
    m_tls = nullptr;
  }

  bool IsRunning() const override { return m_plain && m_plain->IsRunning(); }

  uint16_t BoundPort(LWebListenerKind kind) const override {
    const auto& listener = kind == LWebListenerKind::kPlain ? m_plain : m_secure;
    return listener ? listener->BoundPort() : 0;
  }

 private:
  bool StartListener(std::unique_ptr<PlaceholderListener>& slot, uint16_t port, LTlsServerContext* tls,
                     LShortString* error) {
    slot = std::make_unique<PlaceholderListener>();
    slot->m_port = port;
    slot->m_tls = tls;
    slot->m_connections = &m_connections;
    slot->m_count = &m_count;
    slot->Start(20);
    if (slot->m_ready.Wait(5000) && slot->BoundPort() != 0) return true;
    LFormatShortText(*error, "The web server cannot listen on port %u.", static_cast<unsigned>(port));
    slot.reset();
    return false;
  }

  std::unique_ptr<PlaceholderListener> m_plain;
  std::unique_ptr<PlaceholderListener> m_secure;
  LTlsServerContext* m_tls = nullptr;
  LDetachedThreadList m_connections;
  std::atomic<int> m_count{0};
};

}  // namespace

void LSetWebServerHostFactory(LWebServerHostFactory factory) { g_factory = factory; }

LWebServerHost* LCreateWebServerHost() {
  LWebServerHostFactory factory = g_factory.load();
  return factory ? factory() : new PlaceholderWebServer;
}
