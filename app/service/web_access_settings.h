#pragma once
// The web access settings (per-user settings, sections "WebServer" and "Routing"), read at each
// use and never cached, and the local and public server address texts built from them.
//
// A flag is on when its text is neither empty nor begins with "0". A port text that is empty or 0
// means the default 1098; a number outside 1 to 65535 is refused (the web server is not started
// with it). Any thread may call.

#include <cstdint>

#include "foundation/text/string.h"

inline constexpr uint16_t kLDefaultWebPort = 1098;

// What the service needs to start web access.
struct LWebAccessSettings {
  bool enabled = false;        // WebServer/Enabled
  bool publicEnabled = false;  // WebServer/PublicEnabled
  bool autoRouting = false;    // WebServer/AutoRouting
  uint16_t port = kLDefaultWebPort;        // WebServer/Port
  uint16_t publicPort = kLDefaultWebPort;  // WebServer/PublicPort, else the port
  // PEM files of the secure (internet) listener: the certificate chain (server first) and its key.
  LShortString certificateFile;  // WebServer/CertificateFile
  LShortString keyFile;          // WebServer/KeyFile
};

// Reads a port text: empty or 0 gives defaultPort; 1 to 65535 that number. False for a number out
// of range (negative or above 65535); *port is then left alone.
[[nodiscard]] bool LParseWebPort(const char* text, uint16_t defaultPort, uint16_t* port);

// Reads every web access setting. False, with a message for the user in *error, when a port
// setting is out of range; the other fields are filled all the same.
[[nodiscard]] bool LReadWebAccessSettings(LWebAccessSettings* out, LShortString* error);

bool IsWebServerEnabled();
bool IsWebServerPublicEnabled();
// WebServer/Port; 1098 when empty, 0 or out of range.
uint16_t GetWebServerPort();

// The local address text for Routing/LocalAddressMode, with ":port" unless the port is 80.
void LGetLocalServerAddress(LShortString& out);
// The public address text for Routing/PublicAddressMode, with ":port" (the public port, else the
// port) unless that port is 80.
void LGetPublicServerAddress(LShortString& out);
// "Caption [address]" for a local address mode (a mode outside 0 to 4 as 0).
void LFormatLocalAddressChoice(int mode, LShortString& out);
// Stores a typed public address: Routing/StaticIPAddress for modes 0 and 1, Routing/DomainName for
// mode 2, nothing for other modes. False when a write failed.
bool LStorePublicAddress(int mode, const char* text);
// Routing/Error and Routing/ErrorKB; true when there is an error text.
bool LGetRoutingError(LShortString& text, int* article);
// Stores the problem a routing test or refresh found (its text and knowledge-base article, 0 for
// none). Another problem than the one stored counts as not shown yet (Routing/ErrorDisplayed
// "0"); the same one again keeps whether it was shown. False when a write failed.
bool LStoreRoutingError(const char* text, int article);
// The routing works: no problem, and nothing left to show.
void LClearRoutingError();
