#pragma once
// The one seam between the service and the web server it hosts. The service starts, restarts and
// stops "the web server" only through LWebServerHost: the web access server (web/server), unless a
// test registers another factory.
//
// A host serves plain HTTP on settings.port and, when settings.publicEnabled is on, HTTPS on
// settings.publicPort with the certificate chain and key the settings name. Start, Stop and the
// queries are called from the service's main thread only.

#include <cstdint>

#include "foundation/text/string.h"

struct LWebAccessSettings;

enum class LWebListenerKind { kPlain, kSecure };

class LWebServerHost {
 public:
  virtual ~LWebServerHost() = default;
  // Starts serving with settings, first stopping what runs. False, with the reason in *error,
  // when a listener can't be started; nothing is left running then.
  [[nodiscard]] virtual bool Start(const LWebAccessSettings& settings, LShortString* error) = 0;
  // Stops every listener and waits for them; connections in progress are ended.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  // The port a listener is bound to; 0 when it does not run.
  virtual uint16_t BoundPort(LWebListenerKind kind) const = 0;
};

using LWebServerHostFactory = LWebServerHost* (*)();
// A new host from the registered factory, or the web access server. The caller owns it.
LWebServerHost* LCreateWebServerHost();
