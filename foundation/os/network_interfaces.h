#pragma once
// The machine's network interfaces as the system lists them (getifaddrs), and the hardware
// address of its built-in interface (from /sys/class/net). Any thread may call.

#include <cstddef>
#include <cstdint>

struct LOsInterfaceAddress {
  char name[64];
  bool up;
  bool running;
  bool loopback;
  bool pointToPoint;
  uint32_t address;  // IPv4, network order
};

// Fills up to capacity IPv4 entries in the system's order; returns how many, or -1 when the
// list cannot be read.
int LOsListIPv4Addresses(LOsInterfaceAddress* entries, size_t capacity);

// The six-byte hardware address of the built-in interface: the first interface in name order
// that sits on a device (not virtual) and has a non-zero address, else the first non-loopback
// interface with one. False, with zeros, when none can be read.
bool LOsGetBuiltInHardwareAddress(uint8_t out[6]);
