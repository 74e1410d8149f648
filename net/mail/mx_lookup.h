#pragma once
// Mail exchanger look-up for direct delivery: the MX records of a domain through the C library's
// resolver (res_nquery on a resolver state of our own), ordered by preference, and the IPv4
// address of an exchanger. By default the system's name servers are asked; a process may point
// the look-ups at one name server of its own choosing (a local resolver, or a test's). Any thread.

#include <cstdint>
#include <vector>

#include "foundation/text/string.h"

struct LMxRecord {
  uint16_t preference = 0;
  LStringShortTemplate<char> host;
};

// Points every later look-up at the name server address:port (IPv4, network-order address, host-
// order port); address 0 returns to the system's name servers. exchangerPort is the port direct
// delivery connects to (25 unless a test says otherwise; 0 keeps 25).
void LSetMailResolver(uint32_t address, uint16_t port, uint16_t exchangerPort = 0);
// The port direct delivery connects to: 25, or the one set with LSetMailResolver.
uint16_t LMailExchangerPort();

// The MX records of domain (class IN) in ascending preference; records of equal preference keep
// the order of the answer. False when the query failed or the answer holds no MX record.
bool LQueryMxRecords(const char* domain, std::vector<LMxRecord>* records);

// The IPv4 address of a mail host: a dotted text as it is, otherwise the first A record (through
// the same name server as LQueryMxRecords when one was set, else the system's host look-up).
bool LResolveMailHost(const char* host, uint32_t* address);

// The exchangers to try for domain, best first: a domain written with ":port" is itself the only
// one (with that port); otherwise its MX hosts in preference order, or the domain itself when it
// has none. Hosts without an address are left out.
struct LMailExchanger {
  LStringShortTemplate<char> host;
  uint32_t address = 0;  // network order
  uint16_t port = 25;
};
void LFindMailExchangers(const char* domain, std::vector<LMailExchanger>* exchangers);
