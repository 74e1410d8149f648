// Fuzz target of the readers of what routers send: an SSDP answer, a description and a SOAP
// answer are all read from the same bytes. For any input:
//  - a LOCATION that is accepted names the answering router and gives a path of visible bytes;
//  - a control path that is found starts with '/' and holds no blank or control byte;
//  - element texts never pass 259 bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/local_address.h"
#include "net/upnp_gateway.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

void CheckPath(const LShortString& path) {
  Check(path.c_str()[0] == '/');
  for (const char* p = path.c_str(); *p; ++p) Check(static_cast<unsigned char>(*p) > 0x20 && *p != 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  uint32_t router = 0;
  (void)LParseDottedIPv4("192.168.1.1", &router);
  LShortString location, path, value;
  if (LReadSsdpLocation(text, &location)) {
    Check(location.Length() <= 259);
    uint16_t port = 0;
    if (LCheckGatewayLocation(location.c_str(), router, &port, &path)) {
      Check(port != 0);
      CheckPath(path);
    }
  }
  for (const char* type : {"WANIPConnection:1", "WANPPPConnection:1"}) {
    if (LFindControlPath(text, type, router, &path)) CheckPath(path);
  }
  for (const char* name : {"NewExternalIPAddress", "NewNATEnabled", "NewConnectionType"}) {
    if (LSoapElementText(text, name, &value)) Check(value.Length() <= 259);
  }
  return 0;
}
