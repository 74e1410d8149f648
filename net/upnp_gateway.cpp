// UPnP port mapping: the readers of SSDP answers, descriptions and SOAP answers first, then the
// SOAP call, the mapping on one service, the search loop and the removal of a mapping.
#include "net/upnp_gateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/http_parse.h"
#include "net/local_address.h"
#include "net/socket_ops.h"

namespace {

constexpr char kServicePrefix[] = "urn:schemas-upnp-org:service:";
constexpr size_t kMaxDescription = 65536;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && LEqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// "http://a.b.c.d[:port]" followed by the path: the address, port and path. Only plain http and
// a dotted address: a router names itself by the address it answers from.
bool SplitHttpAddressUrl(std::string_view url, uint32_t* address, uint16_t* port, std::string_view* path) {
  if (!StartsWithNoCase(url, "http://")) return false;
  url.remove_prefix(7);
  const size_t slash = url.find('/');
  const std::string_view authority = url.substr(0, slash);
  *path = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
  const size_t colon = authority.find(':');
  std::string host(authority.substr(0, colon));
  *port = 80;
  if (colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    unsigned value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    *port = static_cast<uint16_t>(value);
  }
  return LParseDottedIPv4(host.c_str(), address);
}

bool IsSafePath(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.size() > 259) return false;
  for (char c : path) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

std::string GatewayUrl(const LUpnpGateway& gateway, std::string_view path) {
  LShortString address;
  LFormatIPv4Address(gateway.address, &address);
  return "http://" + std::string(address.View()) + ":" + std::to_string(gateway.port) + std::string(path);
}

}  // namespace

// ---- Readers ----

bool LReadSsdpLocation(std::string_view answer, LShortString* location) {
  size_t start = 0;
  while (start < answer.size()) {
    size_t end = answer.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = answer.size();
    std::string_view line = answer.substr(start, end - start);
    if (StartsWithNoCase(line, "LOCATION:")) {
      line.remove_prefix(9);
      line = LTrimmedView(line, LBlanks::kSpacesAndTabs);
      if (line.empty() || line.size() > 259) return false;
      *location = line;
      return true;
    }
    start = end + 1;
  }
  return false;
}

bool LCheckGatewayLocation(const char* location, uint32_t router, uint16_t* port, LShortString* path) {
  uint32_t address = 0;
  std::string_view rest;
  if (!location || !SplitHttpAddressUrl(location, &address, port, &rest)) return false;
  if (address != router || router == 0 || !IsSafePath(rest)) return false;
  *path = rest;
  return true;
}

bool LFindControlPath(std::string_view description, const char* serviceType, uint32_t router, LShortString* path) {
  const std::string wanted = std::string("<serviceType>") + kServicePrefix + serviceType + "</serviceType>";
  const size_t service = description.find(wanted);
  if (service == std::string_view::npos) return false;
  // The control URL of the same <service> element: before its end tag.
  const size_t serviceEnd = description.find("</service>", service);
  const size_t open = description.find("<controlURL>", service);
  if (open == std::string_view::npos || (serviceEnd != std::string_view::npos && open > serviceEnd)) return false;
  const size_t begin = open + 12;
  const size_t close = description.find('<', begin);
  if (close == std::string_view::npos) return false;
  std::string_view url = LTrimmedView(description.substr(begin, close - begin), LBlanks::kWhiteSpace);
  if (!url.empty() && url[0] != '/') {
    uint32_t address = 0;
    uint16_t port = 0;
    std::string_view rest;
    if (!SplitHttpAddressUrl(url, &address, &port, &rest) || address != router) return false;
    url = rest;
  }
  if (!IsSafePath(url)) return false;
  *path = url;
  return true;
}

bool LSoapElementText(std::string_view answer, const char* name, LShortString* text) {
  const size_t nameLength = strlen(name);
  for (size_t at = answer.find('<'); at != std::string_view::npos; at = answer.find('<', at + 1)) {
    size_t p = at + 1;
    // An optional namespace prefix.
    const size_t tagEnd = answer.find_first_of(" \t\r\n/>", p);
    if (tagEnd == std::string_view::npos) return false;
    std::string_view tag = answer.substr(p, tagEnd - p);
    const size_t colon = tag.find(':');
    if (colon != std::string_view::npos) tag.remove_prefix(colon + 1);
    if (tag != std::string_view(name, nameLength)) continue;
    const size_t close = answer.find('>', tagEnd);
    if (close == std::string_view::npos) return false;
    if (answer[close - 1] == '/') {
      text->Clear();
      return true;
    }
    const size_t end = answer.find('<', close + 1);
    if (end == std::string_view::npos) return false;
    std::string_view value = answer.substr(close + 1, end - close - 1);
    if (value.size() > 259) value = value.substr(0, 259);
    *text = value;
    return true;
  }
  return false;
}

// ---- Calls ----

int LSoapCall(LWaitHandler* wait, const LUpnpGateway& gateway, const char* action, const char* arguments,
              LLongString* reply, int timeoutMs) {
  reply->Clear();
  const std::string service = std::string(kServicePrefix) + gateway.serviceType.c_str();
  const std::string body =
      "<?xml version=\"1.0\"?>\r\n"
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" +
      std::string(action) + " xmlns:u=\"" + service + "\">" + arguments + "</u:" + action + "></s:Body></s:Envelope>\r\n";
  LLongString headers;
  headers.Append("SOAPAction: \"");
  headers.Append(service);
  headers.Append("#");
  headers.Append(action);
  headers.Append("\"\r\nConnection: close");
  LLongString content;
  content.Append(body);
  const std::string url = GatewayUrl(gateway, gateway.controlPath.View());
  return LHttpRequest(wait, "POST", url.c_str(), headers, content, reply, "text/xml; charset=\"utf-8\"", timeoutMs);
}

int LAddRouterPortMapping(LWaitHandler* wait, std::string_view description, const char* serviceType,
                          const LPortMapping& mapping, const LUpnpOptions& options, LUpnpGateway* gateway,
                          LPortMappingOutcome* outcome) {
  if (!LFindControlPath(description, serviceType, gateway->address, &gateway->controlPath)) return 2;
  gateway->serviceType = serviceType;
  LLongString reply;
  LShortString value;
  int rc = LSoapCall(wait, *gateway, "GetConnectionTypeInfo", "", &reply, options.soapTimeoutMs);
  if (rc == 1) return 1;
  if (rc == 0 && LSoapElementText(reply.View(), "NewConnectionType", &value) && value == "Unconfigured") return 2;
  rc = LSoapCall(wait, *gateway, "GetNATRSIPStatus", "", &reply, options.soapTimeoutMs);
  if (rc == 1) return 1;
  if (rc == 0 && LSoapElementText(reply.View(), "NewNATEnabled", &value) &&
      (value.c_str()[0] == '0' || value.c_str()[0] == 'F' || value.c_str()[0] == 'f')) {
    return 2;
  }
  rc = LSoapCall(wait, *gateway, "GetExternalIPAddress", "", &reply, options.soapTimeoutMs);
  if (rc != 0) return rc;
  uint32_t external = 0;
  if (!LSoapElementText(reply.View(), "NewExternalIPAddress", &value) || !LParseDottedIPv4(value.c_str(), &external) ||
      external == 0 || external == 0xFFFFFFFFu) {
    return 2;
  }
  LShortString client;
  LFormatIPv4Address(mapping.internalClient, &client);
  const char* protocol = mapping.udp ? "UDP" : "TCP";
  char arguments[1024];
  snprintf(arguments, sizeof arguments,
           "<NewRemoteHost></NewRemoteHost><NewExternalPort>%u</NewExternalPort><NewProtocol>%s</NewProtocol>"
           "<NewInternalPort>%u</NewInternalPort><NewInternalClient>%s</NewInternalClient><NewEnabled>1</NewEnabled>"
           "<NewPortMappingDescription>Quillmere Accounting Software %s Redirection</NewPortMappingDescription>"
           "<NewLeaseDuration>%u</NewLeaseDuration>",
           static_cast<unsigned>(mapping.externalPort), protocol, static_cast<unsigned>(mapping.internalPort),
           client.c_str(), protocol, static_cast<unsigned>(mapping.leaseSeconds));
  rc = LSoapCall(wait, *gateway, "AddPortMapping", arguments, &reply, options.soapTimeoutMs);
  if (rc == 1) return 1;
  if (reply.View().find("faultstring>") != std::string_view::npos || reply.View().find("<errorCode>") != std::string_view::npos) {
    outcome->refused = true;
    return 2;
  }
  // Only a confirmed mapping counts: a router that did not answer has mapped nothing we know of.
  if (rc != 0) return 2;
  outcome->externalAddress = value;
  outcome->gateway = *gateway;
  return 0;
}

namespace {

// Tries the WAN services of one answering router.
int MapOnAnswer(LWaitHandler* wait, std::string_view answer, uint32_t from, const LPortMapping& mapping,
                const LUpnpOptions& options, std::vector<std::string>* tried, LPortMappingOutcome* outcome) {
  LShortString location, path;
  uint16_t port = 80;
  if (!LReadSsdpLocation(answer, &location) || !LCheckGatewayLocation(location.c_str(), from, &port, &path)) return 2;
  for (const std::string& done : *tried) {
    if (done == location.c_str()) return 2;
  }
  tried->push_back(location.c_str());
  LUpnpGateway gateway;
  gateway.address = from;
  gateway.port = port;
  LLongString description;
  int status = 0;
  const std::string url = GatewayUrl(gateway, path.View());
  int rc = LHttpGetText(wait, url.c_str(), LLongString(), LLongString(), &description, &status);
  if (rc == 1) return 1;
  if (rc != 0 || status != 200 || description.IsEmpty() || description.Length() > kMaxDescription) return 2;
  LPortMapping own = mapping;
  if (own.internalClient == 0) {
    // This machine's address on the route to the router, as the router sees it.
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in to;
    LSetIPv4SocketAddress(&to, from, port);
    struct sockaddr_in self = {};
    socklen_t length = sizeof self;
    if (probe >= 0 && connect(probe, reinterpret_cast<struct sockaddr*>(&to), sizeof to) == 0 &&
        getsockname(probe, reinterpret_cast<struct sockaddr*>(&self), &length) == 0) {
      own.internalClient = self.sin_addr.s_addr;
    }
    if (probe >= 0) close(probe);
    if (own.internalClient == 0) return 2;
  }
  // IGD version 2 routers offer WANIPConnection:2, which takes the same calls.
  for (const char* type : {"WANIPConnection:1", "WANPPPConnection:1", "WANIPConnection:2"}) {
    rc = LAddRouterPortMapping(wait, description.View(), type, own, options, &gateway, outcome);
    if (rc != 2) return rc;
  }
  return 2;
}

}  // namespace

int LDiscoverGatewayAndMap(LWaitHandler* wait, int fd, const LPortMapping& mapping, const LUpnpOptions& options,
                           LPortMappingOutcome* outcome) {
  static const char kSearch[] =
      "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 2\r\n"
      "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n";
  LResolvedHost target;
  LResolveHost(&target, options.searchAddress.c_str());
  struct sockaddr_in to;
  LSetIPv4SocketAddress(&to, target.count > 0 ? target.addresses[0] : 0, options.searchPort);
  std::vector<std::string> tried;
  std::vector<char> answer(8192);
  for (int attempt = 0; attempt < options.searchTries; ++attempt) {
    if (wait->Idle()) return 1;
    (void)sendto(fd, kSearch, sizeof kSearch - 1, MSG_NOSIGNAL, reinterpret_cast<struct sockaddr*>(&to), sizeof to);
    const int64_t deadline = LNetDeadline(options.searchWaitMs);
    for (;;) {
      const int left = LNetRemainingMs(deadline);
      if (left <= 0) break;
      const int rc = wait->WaitForDescriptor(fd, left);
      if (rc == 1) return 1;
      if (rc != 0) break;
      struct sockaddr_in from = {};
      socklen_t fromLength = sizeof from;
      const ssize_t n = recvfrom(fd, answer.data(), answer.size() - 1, 0, reinterpret_cast<struct sockaddr*>(&from), &fromLength);
      if (n <= 0) {
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) wait->Sleep(50);
        continue;
      }
      const int mapped = MapOnAnswer(wait, std::string_view(answer.data(), static_cast<size_t>(n)), from.sin_addr.s_addr,
                                     mapping, options, &tried, outcome);
      if (mapped != 2) return mapped;
    }
  }
  return 2;
}

int LMapPortOnRouter(LWaitHandler* wait, const LPortMapping& mapping, const LUpnpOptions& options,
                     LPortMappingOutcome* outcome) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return 2;
  struct sockaddr_in self;
  LSetIPv4SocketAddress(&self, htonl(INADDR_ANY), options.bindPort);
  if (bind(fd, reinterpret_cast<struct sockaddr*>(&self), sizeof self) != 0) {
    close(fd);
    return 2;
  }
  const int rc = LDiscoverGatewayAndMap(wait, fd, mapping, options, outcome);
  close(fd);
  return rc;
}

int LDeleteRouterPortMapping(LWaitHandler* wait, const LUpnpGateway& gateway, uint16_t externalPort, bool udp,
                             const LUpnpOptions& options) {
  char arguments[256];
  snprintf(arguments, sizeof arguments,
           "<NewRemoteHost></NewRemoteHost><NewExternalPort>%u</NewExternalPort><NewProtocol>%s</NewProtocol>",
           static_cast<unsigned>(externalPort), udp ? "UDP" : "TCP");
  LLongString reply;
  return LSoapCall(wait, gateway, "DeletePortMapping", arguments, &reply, options.soapTimeoutMs);
}
