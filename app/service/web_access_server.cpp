// The service's web server host over LWebServer: the plain listener, the optional TLS listener,
// and the acceptor that turns a public connection into a TLS server session.
#include "app/service/web_access_server.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/service/web_access_settings.h"
#include "app/service/web_server_host.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "net/socket_stream.h"
#include "net/tls_session.h"
#include "web/install/web_root_install.h"
#include "web/pages/upload_page.h"
#include "web/server/web_server.h"

namespace {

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

// The names a browser may use for this server: localhost, the machine's host name (and its
// ".local" form), every IPv4 address of its interfaces, the public address of the settings and
// the names of WebServer/HostNames.
// A request naming any other host is refused, so a foreign name that resolves here (DNS
// rebinding) reaches no page.
std::vector<std::string> ServerHostNames() {
  std::vector<std::string> names = {"localhost", "127.0.0.1"};
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
    names.emplace_back(host);
    if (!strchr(host, '.')) names.emplace_back(std::string(host) + ".local");
  }
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (struct ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN];
      if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text))
        names.emplace_back(text);
    }
    freeifaddrs(list);
  }
  LShortString address;
  LGetPublicServerAddress(address);
  std::string publicHost = address.c_str();
  size_t scheme = publicHost.find("://");
  if (scheme != std::string::npos) publicHost.erase(0, scheme + 3);
  publicHost = publicHost.substr(0, publicHost.find_first_of(":/"));
  if (!publicHost.empty()) names.push_back(publicHost);
  // Further names (a router's DNS name for the machine), separated by commas or blanks.
  LShortString extra;
  LGetSetting("WebServer", "HostNames", "", &extra);
  std::string more = extra.c_str();
  for (size_t at = 0; at < more.size();) {
    size_t end = more.find_first_of(", ", at);
    if (end == std::string::npos) end = more.size();
    if (end > at) names.push_back(more.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// Puts the program's own web-root files into the Shared "Web" folder. A failure is logged and the
// server starts with the files the folder has.
void InstallWebRoot() {
  LShortString folder;
  if (!LGetSharedSubfolder("Web", folder)) {
    LLogErrorFormat("Weblet: The web root folder cannot be made.");
    return;
  }
  (void)LInstallWebRoot(folder.c_str());
}

class WebAccessServer : public LWebServerHost {
 public:
  ~WebAccessServer() override { Stop(); }

  bool Start(const LWebAccessSettings& settings, LShortString* error) override {
    Stop();
    InstallWebRoot();
    LRegisterUploadPages();
    if (settings.publicEnabled) {
      LTlsServerContext* context = LCreatePublicTlsContext(settings, error);
      if (!context) return false;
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
    m_tls.reset();
  }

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
    settings.allowedHosts = ServerHostNames();
    slot = std::make_unique<LWebServer>(settings);
    if (slot->Start()) return true;
    // A server that could not bind keeps retrying; the service reports the failure instead and
    // leaves nothing running.
    LFormatShortText(*error, "The web server cannot listen on port %u.", static_cast<unsigned>(port));
    slot.reset();
    return false;
  }

  std::unique_ptr<LWebServer> m_plain;
  std::unique_ptr<LWebServer> m_secure;
  std::unique_ptr<TlsAcceptor> m_tls;
};

}  // namespace

LWebServerHost* LCreateWebAccessServer() { return new WebAccessServer; }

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
