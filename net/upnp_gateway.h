#pragma once
// Router port mapping through UPnP internet gateway devices: the SSDP search on a UDP socket, the
// gateway's description fetched over HTTP, and SOAP calls to its WAN connection service.
//
// Trust: the description is fetched only when the LOCATION of an answer names the very address
// that sent the answer, and a control URL must point at that same router; any other device on the
// network can otherwise make this program fetch or post to any address it likes. Every value put
// into a SOAP body is a number or a dotted address made here.
//
// Results: 0 done, 1 cancelled (the wait handler's Idle), 2 failed. Every wait goes through the
// caller's wait handler in slices, so a cancel is answered quickly. Any thread may call; each call
// uses its own sockets.

#include <cstdint>
#include <string_view>

#include "foundation/text/string.h"

class LWaitHandler;

// Limits and addresses of the search; tests point the search at a responder of their own and
// shrink the waits.
struct LUpnpOptions {
  LShortString searchAddress = "239.255.255.250";  // dotted, or a host name
  uint16_t searchPort = 1900;
  int searchTries = 10;    // datagrams sent before giving up
  int searchWaitMs = 1000;  // for answers after each datagram
  int soapTimeoutMs = 23192;
  uint16_t bindPort = 0;  // 0: any port
};

// The router that answered, with the WAN connection service in use.
struct LUpnpGateway {
  uint32_t address = 0;  // network order
  uint16_t port = 80;
  LShortString serviceType;  // "WANIPConnection:1", ...
  LShortString controlPath;  // "/ctl/IPConn"
};

struct LPortMapping {
  uint32_t internalClient = 0;  // network order; 0: this machine's address on the route to the router
  uint16_t internalPort = 0;
  uint16_t externalPort = 0;
  bool udp = false;
  // A mapping always has a lease: routers drop it by themselves when nobody renews it.
  uint32_t leaseSeconds = 86400;
};

struct LPortMappingOutcome {
  LShortString externalAddress;  // the router's address on the internet, dotted
  bool refused = false;          // the router answered AddPortMapping with a fault
  LUpnpGateway gateway;          // where the mapping was made (valid after success)
};

// ---- Reading what routers send (no network) ----

// The value of the LOCATION header of an SSDP answer (name without regard to case), at most 259
// bytes. False when there is none.
bool LReadSsdpLocation(std::string_view answer, LShortString* location);
// True when location is "http://a.b.c.d[:port]/path" and a.b.c.d is exactly router; gives the
// port (80 without one) and the path.
bool LCheckGatewayLocation(const char* location, uint32_t router, uint16_t* port, LShortString* path);
// The control URL of the service "urn:schemas-upnp-org:service:" + serviceType in a description:
// a path, or an absolute http URL on the router itself (its path is taken). False otherwise.
bool LFindControlPath(std::string_view description, const char* serviceType, uint32_t router, LShortString* path);
// The text of the first element of that name in a SOAP answer (with or without a namespace
// prefix), at most 259 bytes. False when the element is missing.
bool LSoapElementText(std::string_view answer, const char* name, LShortString* text);

// ---- Talking to a router ----

// Posts a SOAP 1.1 call of action (with its argument elements) to the gateway's control path.
// The answer body goes to reply whatever the status (a fault comes with 500). 0 when the call was
// answered with a status 200-299, 1 cancelled, 2 otherwise.
int LSoapCall(LWaitHandler* wait, const LUpnpGateway& gateway, const char* action, const char* arguments,
              LLongString* reply, int timeoutMs);

// Asks one WAN connection service of a router described by description for the mapping:
// checks that the connection is configured and does NAT, reads the external address, then adds
// the mapping. 0 mapped; 2 otherwise, with outcome->refused when the router answered a fault.
int LAddRouterPortMapping(LWaitHandler* wait, std::string_view description, const char* serviceType,
                          const LPortMapping& mapping, const LUpnpOptions& options, LUpnpGateway* gateway,
                          LPortMappingOutcome* outcome);

// Searches on the UDP socket fd and maps on the first router that can: the answers are taken in
// the order they come, each router once.
int LDiscoverGatewayAndMap(LWaitHandler* wait, int fd, const LPortMapping& mapping, const LUpnpOptions& options,
                           LPortMappingOutcome* outcome);

// LDiscoverGatewayAndMap on a UDP socket of its own (bound to options.bindPort); 2 when the
// socket cannot be made.
int LMapPortOnRouter(LWaitHandler* wait, const LPortMapping& mapping, const LUpnpOptions& options,
                     LPortMappingOutcome* outcome);

// Removes a mapping this program made on the gateway. 0 when the router confirmed it.
int LDeleteRouterPortMapping(LWaitHandler* wait, const LUpnpGateway& gateway, uint16_t externalPort, bool udp,
                             const LUpnpOptions& options);
