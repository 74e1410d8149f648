#pragma once
// The real web server behind the service's LWebServerHost seam: a plain HTTP server on the web
// access port and, when public access is on, a second one on the public port whose connections are
// TLS server sessions made from the certificate chain and key the settings name.

class LWebServerHost;

// A new web access server; the caller owns it. LCreateWebServerHost makes one unless another
// factory was registered.
LWebServerHost* LCreateWebAccessServer();
