// The web access settings and the server address texts.
#include "app/service/web_access_settings.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files/path.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "net/local_address.h"

namespace {

bool FlagSetting(const char* section, const char* key) {
  LShortString text;
  LGetSetting(section, key, "", &text);
  return !text.IsEmpty() && text.c_str()[0] != '0';
}

void DottedText(uint32_t address, LShortString& out) {
  char text[INET_ADDRSTRLEN] = "";
  struct in_addr in;
  in.s_addr = address;
  inet_ntop(AF_INET, &in, text, sizeof text);
  out = text;
}

// The fully qualified name of the first private address; the dotted address when it has none.
void PrivateHostName(LShortString& out) {
  out.Clear();
  uint32_t address = 0;
  if (!LGetLocalIPv4Address(&address)) return;
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  char host[NI_MAXHOST] = "";
  if (getnameinfo(reinterpret_cast<struct sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) ==
      0) {
    out = host;
  } else {
    DottedText(address, out);
  }
}

void PublicAddressText(LShortString& out) {
  LShortString stored;
  const int mode = LGetSettingInt("Routing", "PublicAddressMode", 0);
  LGetSetting("Routing", mode == 2 ? "DomainName" : "StaticIPAddress", "", &stored);
  if (!stored.IsEmpty()) {
    out = stored;
    return;
  }
  uint32_t address = 0;
  if (LGetPublicIPv4Address(&address) || LGetLocalIPv4Address(&address)) {
    DottedText(address, out);
  } else {
    out.Clear();
  }
}

void LocalAddressText(int mode, LShortString& out) {
  out.Clear();
  if (mode == 2) {
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0) out = host;
    return;
  }
  if (mode == 3) {
    PrivateHostName(out);
    return;
  }
  if (mode == 4) {
    PublicAddressText(out);
    return;
  }
  uint32_t address = 0;
  if (LGetLocalIPv4Address(&address)) DottedText(address, out);
}

void AppendPort(LShortString& out, uint16_t port) {
  if (port == 80) return;
  char text[16];
  snprintf(text, sizeof text, ":%u", static_cast<unsigned>(port));
  out.Append(text);
}

bool ReadPort(const char* key, uint16_t defaultPort, uint16_t* port, LShortString* error) {
  LShortString text;
  LGetSetting("WebServer", key, "", &text);
  if (LParseWebPort(text.c_str(), defaultPort, port)) return true;
  if (error) {
    LFormatShortText(*error, "The web access setting WebServer/%s (%s) is not a port from 1 to 65535.", key,
                     text.c_str());
  }
  return false;
}

}  // namespace

bool LParseWebPort(const char* text, uint16_t defaultPort, uint16_t* port) {
  while (*text == ' ' || *text == '\t') ++text;
  if (!*text) {
    *port = defaultPort;
    return true;
  }
  errno = 0;
  char* end = nullptr;
  const long long value = strtoll(text, &end, 10);
  if (errno == ERANGE || value < 0 || value > 65535) return false;
  *port = value == 0 ? defaultPort : static_cast<uint16_t>(value);
  return true;
}

bool LReadWebAccessSettings(LWebAccessSettings* out, LShortString* error) {
  if (error) error->Clear();
  out->enabled = FlagSetting("WebServer", "Enabled");
  out->publicEnabled = FlagSetting("WebServer", "PublicEnabled");
  out->autoRouting = FlagSetting("WebServer", "AutoRouting");
  bool ok = ReadPort("Port", kLDefaultWebPort, &out->port, error);
  out->publicPort = out->port;
  ok = ReadPort("PublicPort", out->port, &out->publicPort, ok ? error : nullptr) && ok;
  LGetSetting("WebServer", "CertificateFile", "", &out->certificateFile);
  LGetSetting("WebServer", "KeyFile", "", &out->keyFile);
  return ok;
}

bool IsWebServerEnabled() { return FlagSetting("WebServer", "Enabled"); }
bool IsWebServerPublicEnabled() { return FlagSetting("WebServer", "PublicEnabled"); }

uint16_t GetWebServerPort() {
  uint16_t port = kLDefaultWebPort;
  if (!ReadPort("Port", kLDefaultWebPort, &port, nullptr)) port = kLDefaultWebPort;
  return port;
}

void LGetLocalServerAddress(LShortString& out) {
  LocalAddressText(LGetSettingInt("Routing", "LocalAddressMode", 0), out);
  AppendPort(out, GetWebServerPort());
}

void LGetPublicServerAddress(LShortString& out) {
  PublicAddressText(out);
  const uint16_t port = GetWebServerPort();
  uint16_t publicPort = port;
  if (!ReadPort("PublicPort", port, &publicPort, nullptr)) publicPort = port;
  AppendPort(out, publicPort);
}

void LFormatLocalAddressChoice(int mode, LShortString& out) {
  static const char* const kCaptions[] = {"Automatic", "Static IP", "Computer Host", "Host FQDN", "Use public IP"};
  if (mode < 0 || mode > 4) mode = 0;
  LShortString address;
  LocalAddressText(mode, address);
  LFormatShortText(out, "%s [%s]", kCaptions[mode], address.c_str());
}

bool LStorePublicAddress(int mode, const char* text) {
  if (mode == 0 || mode == 1) return LSetCurrentUserSetting("Routing", "StaticIPAddress", text);
  if (mode == 2) return LSetCurrentUserSetting("Routing", "DomainName", text);
  return true;
}

bool LGetRoutingError(LShortString& text, int* article) {
  LGetSetting("Routing", "Error", "", &text);
  *article = LGetSettingInt("Routing", "ErrorKB", 0);
  return !text.IsEmpty();
}

bool LStoreRoutingError(const char* text, int article) {
  LShortString stored;
  int storedArticle = 0;
  (void)LGetRoutingError(stored, &storedArticle);
  const bool another = !(stored == text) || storedArticle != article;
  char number[16];
  snprintf(number, sizeof number, "%d", article);
  bool ok = LSetCurrentUserSetting("Routing", "Error", text);
  ok = LSetCurrentUserSetting("Routing", "ErrorKB", number) && ok;
  if (another) ok = LSetCurrentUserSetting("Routing", "ErrorDisplayed", "0") && ok;
  return ok;
}

void LClearRoutingError() {
  for (const char* key : {"Error", "ErrorKB", "ErrorDisplayed"}) (void)LDeleteSettingAndShadow("Routing", key);
}
