// Private-address test, typed address parsing, and the machine's own addresses.
#include "net/local_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

// Gives the address in network byte order, as the tested functions take it. The result of
// inet_pton is not checked, so text must be a valid dotted address.
static uint32_t Addr(const char* text) {
  struct in_addr a;
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

TEST(LocalAddress, PrivateRanges) {
  for (const char* p : {"10.1.2.3", "127.0.0.1", "169.254.1.1", "172.16.0.1", "172.31.255.255", "192.168.0.1"})
    EXPECT_TRUE(LIsPrivateIPv4Address(Addr(p))) << p;
  // 172.15 and 172.32 lie directly outside the private block from 172.16 to 172.31.
  for (const char* p : {"172.15.0.1", "172.32.0.1", "127.1.0.1", "8.8.8.8", "192.169.0.1", "11.0.0.1"})
    EXPECT_FALSE(LIsPrivateIPv4Address(Addr(p))) << p;
}

TEST(LocalAddress, ParseTypedAddresses) {
  uint32_t a = 0;
  // 99 is a marker: an address without a colon leaves the port as it was, while a colon with
  // nothing after it sets 0.
  uint16_t port = 99;
  EXPECT_TRUE(LParseIPv4Address("1.2.3.4", &a, &port));
  EXPECT_EQ(a, Addr("1.2.3.4"));
  EXPECT_EQ(port, 99);
  EXPECT_TRUE(LParseIPv4Address("1.2.3.4:8080", &a, &port));
  EXPECT_EQ(port, 8080);
  EXPECT_TRUE(LParseIPv4Address("1.2.3.4:", &a, &port));
  EXPECT_EQ(port, 0);
  for (const char* bad : {"1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.", "1.2.3:80", "1.2.3.4:80:1", "a.b.c.d", ""})
    EXPECT_FALSE(LParseIPv4Address(bad, &a, &port)) << bad;
}

TEST(LocalAddress, SearchesNeverReturnLoopback) {
  // Starts as 1 so that a failed search is seen to write 0. Either outcome is accepted, since it
  // depends on the machine.
  uint32_t a = 1;
  if (LGetLocalIPv4Address(&a)) {
    EXPECT_TRUE(LIsPrivateIPv4Address(a));
    // In network byte order the first byte in memory is the first number of the address.
    EXPECT_NE(reinterpret_cast<uint8_t*>(&a)[0], 127);
  } else {
    EXPECT_EQ(a, 0u);
  }
  a = 1;
  if (LGetPublicIPv4Address(&a)) {
    EXPECT_FALSE(LIsPrivateIPv4Address(a));
    EXPECT_NE(reinterpret_cast<uint8_t*>(&a)[0], 127);
  } else {
    EXPECT_EQ(a, 0u);
  }
  uint8_t mac[6];
  LGetHardwareAddress(mac);
  uint8_t zero[6] = {};
  EXPECT_FALSE(LHasHardwareAddress(zero));
  // A single byte other than zero is enough, even the last one.
  uint8_t one[6] = {0, 0, 0, 0, 0, 1};
  EXPECT_TRUE(LHasHardwareAddress(one));
}
