// The service's web server host over LWebServer: the plain listener, the optional TLS listener,
// and the acceptor that turns a public connection into a TLS server session.
#include "app/web_access_server.h"

#include <memory>

#include "app/web_access_settings.h"
#include "app/web_server_host.h"
#include "foundation/files/path.h"
#include "net/socket_stream.h"
#include "net/tls_session.h"
#include "web/server/web_server.h"

namespace {

// Runs up to two web servers that come up and go down as one. Start clears whatever runs, brings
// up the public listener first and then the plain one, and a failure of either leaves neither. The
// TLS context passes from LCreatePublicTlsContext to the acceptor, which frees it; the secure
// server only borrows the acceptor through a raw pointer.
class TlsAcceptor : public LWebTlsAcceptor {
 public:
  explicit TlsAcceptor(LTlsServerContext* context) : m_context(context) {}
  ~TlsAcceptor() override { LTlsFreeServerContext(m_context); }
  bool Accept(LWaitHandler* wait, LSocketStream* stream, int timeoutMs) override {
    return stream->AcceptTls(wait, m_context, timeoutMs);
  }

 private:
  LTlsServerContext* m_context;
};

class WebAccessServer : public LWebServerHost {
 public:
  ~WebAccessServer() override { Stop(); }

  bool Start(const LWebAccessSettings& settings, LShortString* error) override {
    // Frees the ports first, so a restart on the same port can bind again. A failure after this
    // leaves the host stopped even if it was serving before.
    Stop();
    if (settings.publicEnabled) {
      LTlsServerContext* context = LCreatePublicTlsContext(settings, error);
      if (!context) return false;
      // The acceptor owns the context from here, so the failure paths below release it through
      // Stop.
      m_tls = std::make_unique<TlsAcceptor>(context);
      if (!StartServer(m_secure, settings.publicPort, m_tls.get(), error)) {
        Stop();
        return false;
      }
    }
    if (!StartServer(m_plain, settings.port, nullptr, error)) {
      Stop();
      return false;
    }
    return true;
  }

  void Stop() override {
    m_plain.reset();
    m_secure.reset();
    // Goes last: the secure server holds a raw pointer to this acceptor.
    m_tls.reset();
  }

  // Looks at the plain server only; BoundPort tells whether the public one exists.
  bool IsRunning() const override { return m_plain && m_plain->IsListening(); }

  uint16_t BoundPort(LWebListenerKind kind) const override {
    const auto& server = kind == LWebListenerKind::kPlain ? m_plain : m_secure;
    return server ? server->Port() : 0;
  }

 private:
  static bool StartServer(std::unique_ptr<LWebServer>& slot, uint16_t port, LWebTlsAcceptor* tls,
                          LShortString* error) {
    LWebServerSettings settings;
    settings.port = port;
    settings.tls = tls;
    slot = std::make_unique<LWebServer>(settings);
    if (slot->Start()) return true;
    // A server that could not bind keeps retrying; the service reports the failure instead and
    // leaves nothing running.
    LFormatShortText(*error, "The web server cannot listen on port %u.", static_cast<unsigned>(port));
    // Destroying the server ends its retries and leaves the slot null, so BoundPort answers 0.
    slot.reset();
    return false;
  }

  std::unique_ptr<LWebServer> m_plain;
  std::unique_ptr<LWebServer> m_secure;
  std::unique_ptr<TlsAcceptor> m_tls;
};

}  // namespace

LWebServerHost* LCreateWebAccessServer() { return new WebAccessServer; }

// Null means refused, with the reason in *error; otherwise the caller must free the context, which
// Start does by handing it to a TlsAcceptor.
LTlsServerContext* LCreatePublicTlsContext(const LWebAccessSettings& settings, LShortString* error) {
  if (settings.certificateFile.IsEmpty() || settings.keyFile.IsEmpty()) {
    *error =
        "Access from the internet is served over TLS only: set WebServer/CertificateFile and WebServer/KeyFile "
        "to the PEM files of the server's certificate chain and its private key.";
    return nullptr;
  }
  char detail[260] = "";
  LTlsServerContext* context =
      LTlsCreateServerContext(settings.certificateFile.c_str(), settings.keyFile.c_str(), detail, sizeof detail);
  if (!context) {
    LFormatShortText(*error,
                     "The certificate chain or key named by WebServer/CertificateFile and WebServer/KeyFile cannot be "
                     "used (%s).",
                     detail);
  }
  return context;
}
