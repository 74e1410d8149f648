#include "foundation/os/network_interfaces.h"

#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int LOsListIPv4Addresses(LOsInterfaceAddress* entries, size_t capacity) {
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return -1;
  size_t n = 0;
  for (struct ifaddrs* a = list; a && n < capacity; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    LOsInterfaceAddress& e = entries[n++];
    snprintf(e.name, sizeof e.name, "%s", a->ifa_name ? a->ifa_name : "");
    e.up = (a->ifa_flags & IFF_UP) != 0;
    e.running = (a->ifa_flags & IFF_RUNNING) != 0;
    e.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    e.pointToPoint = (a->ifa_flags & IFF_POINTOPOINT) != 0;
    e.address = reinterpret_cast<struct sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
  }
  freeifaddrs(list);
  return static_cast<int>(n);
}

namespace {

bool ReadHardwareAddress(const std::string& name, uint8_t out[6]) {
  FILE* f = fopen(("/sys/class/net/" + name + "/address").c_str(), "r");
  if (!f) return false;
  unsigned b[6];
  int got = fscanf(f, "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  fclose(f);
  if (got != 6) return false;
  bool any = false;
  for (int i = 0; i < 6; ++i) {
    out[i] = static_cast<uint8_t>(b[i]);
    any = any || b[i] != 0;
  }
  return any;
}

}  // namespace

bool LOsGetBuiltInHardwareAddress(uint8_t out[6]) {
  memset(out, 0, 6);
  std::vector<std::string> names;
  if (DIR* d = opendir("/sys/class/net")) {
    while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& name : names) {
      if (name == "lo") continue;
      struct stat st;
      bool physical = stat(("/sys/class/net/" + name + "/device").c_str(), &st) == 0;
      if (pass == 0 && !physical) continue;
      if (ReadHardwareAddress(name, out)) return true;
    }
  }
  memset(out, 0, 6);
  return false;
}
