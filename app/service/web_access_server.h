#pragma once
// The real web server behind the service's LWebServerHost seam: a plain HTTP server on the web
// access port and, when public access is on, a second one on the public port whose connections are
// TLS server sessions made from the certificate chain and key the settings name.

class LWebServerHost;
struct LTlsServerContext;
struct LWebAccessSettings;

#include "foundation/text/string.h"

// A new web access server; the caller owns it. LCreateWebServerHost makes one unless another
// factory was registered.
LWebServerHost* LCreateWebAccessServer();

// The TLS context of the secure listener from the settings' certificate chain and key; null, with
// what to configure in *error, when they are not set or cannot be used. The caller frees it.
LTlsServerContext* LCreatePublicTlsContext(const LWebAccessSettings& settings, LShortString* error);
