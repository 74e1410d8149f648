// The web server seam: the registered factory, else the web access server.
#include "app/service/web_server_host.h"

#include <atomic>

#include "app/service/web_access_server.h"

namespace {

std::atomic<LWebServerHostFactory> g_factory{nullptr};

}  // namespace

LWebServerHost* LCreateWebServerHost() {
  LWebServerHostFactory factory = g_factory.load();
  return factory ? factory() : LCreateWebAccessServer();
}
