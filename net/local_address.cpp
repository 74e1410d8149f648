#include "net/local_address.h"

#include <arpa/inet.h>

#include <cstring>

#include "foundation/os/network_interfaces.h"

namespace {

const uint8_t* Bytes(const uint32_t& address) { return reinterpret_cast<const uint8_t*>(&address); }

bool FindAddress(uint32_t* out, bool wantPrivate) {
  *out = 0;
  LOsInterfaceAddress entries[64];
  int n = LOsListIPv4Addresses(entries, 64);
  for (int i = 0; i < n; ++i) {
    const LOsInterfaceAddress& e = entries[i];
    if (!e.up || e.loopback || e.pointToPoint || (wantPrivate && !e.running)) continue;
    uint8_t first = Bytes(e.address)[0];
    if (first == 0 || first == 127) continue;
    if (LIsPrivateIPv4Address(e.address) == wantPrivate) {
      *out = e.address;
      return true;
    }
  }
  return false;
}

}  // namespace

bool LIsPrivateIPv4Address(uint32_t address) {
  const uint8_t* b = Bytes(address);
  return b[0] == 10 || (b[0] == 127 && b[1] == 0) || (b[0] == 169 && b[1] == 254) ||
         (b[0] == 172 && b[1] >= 16 && b[1] <= 31) || (b[0] == 192 && b[1] == 168);
}

bool LGetLocalIPv4Address(uint32_t* address) { return FindAddress(address, true); }
bool LGetPublicIPv4Address(uint32_t* address) { return FindAddress(address, false); }

bool LParseIPv4Address(const char* text, uint32_t* address, uint16_t* port) {
  uint8_t octets[4] = {0, 0, 0, 0};
  int index = 0;
  bool inPort = false;
  uint16_t portValue = 0;
  char last = 0;
  for (const char* p = text ? text : ""; *p; last = *p++) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      if (inPort) portValue = static_cast<uint16_t>(portValue * 10 + (c - '0'));
      else octets[index] = static_cast<uint8_t>(octets[index] * 10 + (c - '0'));
    } else if (c == '.' && !inPort) {
      if (index == 3 || last == '.') return false;
      ++index;
    } else if (c == ':' && !inPort) {
      if (index != 3 || last == '.') return false;
      inPort = true;
      portValue = 0;
    } else {
      return false;
    }
  }
  if (index != 3 || last == '.') return false;
  memcpy(address, octets, 4);
  if (inPort) *port = portValue;
  return true;
}

bool LParseDottedIPv4(const char* text, uint32_t* address) {
  struct in_addr in;
  if (!text || inet_pton(AF_INET, text, &in) != 1) return false;
  *address = in.s_addr;
  return true;
}

void LFormatIPv4Address(uint32_t address, LShortString* out) {
  char text[INET_ADDRSTRLEN] = "";
  struct in_addr in;
  in.s_addr = address;
  inet_ntop(AF_INET, &in, text, sizeof text);
  *out = text;
}

void LGetHardwareAddress(uint8_t out[6]) { LOsGetBuiltInHardwareAddress(out); }

bool LHasHardwareAddress(const uint8_t address[6]) {
  for (int i = 0; i < 6; ++i)
    if (address[i]) return true;
  return false;
}
