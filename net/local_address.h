#pragma once
// The machine's own network identity: its first private and first public IPv4 address, the
// private-address test, the hardware address of the built-in interface, and the parsing of a
// typed IPv4 address with an optional port. Addresses are four bytes in network order (a.b.c.d,
// byte a first in memory). Any thread may call.

#include <cstdint>

#include "foundation/text/string.h"

// 10/8, 127.0/16, 169.254/16, 172.16/12 and 192.168/16 are private; every other address is public.
bool LIsPrivateIPv4Address(uint32_t address);
// The first private address of an interface that is up and running and neither loopback nor
// point-to-point, whose first byte is neither 0 nor 127. 0 and false when there is none.
bool LGetLocalIPv4Address(uint32_t* address);
// The first public address of an interface that is up and neither loopback nor point-to-point.
bool LGetPublicIPv4Address(uint32_t* address);
// Parses "a.b.c.d" with an optional ":port". A text without a colon leaves *port unchanged; a
// bare colon gives port 0. False for anything else (three or five octets, two dots in a row, ...).
bool LParseIPv4Address(const char* text, uint32_t* address, uint16_t* port);
// Strictly "a.b.c.d" (each part 0 to 255, nothing else), as routers and address services must
// write it.
bool LParseDottedIPv4(const char* text, uint32_t* address);
// The dotted text of an address.
void LFormatIPv4Address(uint32_t address, LShortString* out);
// The hardware address of the built-in network interface; zeros when none can be read.
void LGetHardwareAddress(uint8_t out[6]);
// True when any of the six bytes is not zero.
bool LHasHardwareAddress(const uint8_t address[6]);
