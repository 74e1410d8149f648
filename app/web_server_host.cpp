// The web server seam: the registered factory, else the web access server.
#include "app/web_server_host.h"

#include <atomic>

#include "app/web_access_server.h"

namespace {

std::atomic<LWebServerHostFactory> g_factory{nullptr};

}  // namespace

LWebServerHost* LCreateWebServerHost() {
  LWebServerHostFactory factory = g_factory.load();
  return factory ? factory() : LCreateWebAccessServer();
}
