// The rate-limit tables on a clock the tests move: the short window with its halving and reset,
// clamping, trust, penalties, slot reuse in a full bucket, logon attempts raced by threads, and
// the recovery of a refused burst.
#include "web/server/rate_limit.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

uint32_t Ip(const char* text) { return inet_addr(text); }

class RateLimitTest : public ::testing::Test {
 protected:
  std::atomic<int64_t> now{1000};
  LRateLimitTable table{[this] { return now.load(); }};
};

TEST(RateLimitAddressText, AddressesAreWrittenInDottedForm) {
  for (const char* text : {"0.0.0.0", "127.0.0.1", "10.200.3.45", "255.255.255.255"}) {
    char out[16];
    memset(out, 'x', sizeof out);
    LFormatIPv4(out, Ip(text));
    EXPECT_STREQ(out, text);
  }
}

TEST_F(RateLimitTest, SeventySixthConnectionWithinTheWindowIsRefused) {
  uint32_t a = Ip("10.1.2.3");
  for (int i = 0; i < 75; ++i) ASSERT_FALSE(table.CountAndCheck(a, 75, 3000)) << i;
  EXPECT_TRUE(table.CountAndCheck(a, 75, 3000));
  EXPECT_TRUE(table.IsOver(a, 75, 3000));
  // Another address of the same bucket is not affected.
  EXPECT_FALSE(table.CountAndCheck(Ip("10.9.9.9"), 75, 3000));
  now += 90000;  // quiet for 90 seconds
  EXPECT_FALSE(table.IsOver(a, 75, 3000));
  EXPECT_FALSE(table.CountAndCheck(a, 75, 3000));
}

TEST_F(RateLimitTest, AnExpiredShortWindowHalvesItsCount) {
  uint32_t a = Ip("10.0.0.7");
  for (int i = 0; i < 80; ++i) table.Count(a);
  uint32_t shortCount = 0, longCount = 0;
  now += 31000;
  table.Count(a);
  ASSERT_TRUE(table.GetCounts(a, &shortCount, &longCount));
  EXPECT_EQ(shortCount, 41u);  // 80 halved, then this event
  EXPECT_EQ(longCount, 81u);
}

TEST_F(RateLimitTest, CountsAreClampedSoABlockLifts) {
  uint32_t a = Ip("10.0.0.8");
  for (int i = 0; i < 10000; ++i) table.Count(a);
  EXPECT_TRUE(table.IsOver(a, 75, 30000));
  uint32_t shortCount = 0, longCount = 0;
  table.GetCounts(a, &shortCount, &longCount);
  EXPECT_EQ(shortCount, 600u);  // 8 x 75
  now += 31000;
  table.Count(a);  // halved to 300, plus one
  now += 30000;
  table.Count(a);  // 150 + 1
  table.GetCounts(a, &shortCount, &longCount);
  EXPECT_EQ(shortCount, 151u);
}

TEST_F(RateLimitTest, TrustedAddressesGetFiveTimesTheLimits) {
  uint32_t a = Ip("192.168.1.4");
  table.Trust(a);
  for (int i = 0; i < 375; ++i) ASSERT_FALSE(table.CountAndCheck(a, 75, 3000)) << i;
  EXPECT_TRUE(table.CountAndCheck(a, 75, 3000));
}

TEST_F(RateLimitTest, AnAddressWithoutSlotIsNeverOver) {
  uint32_t a = Ip("10.0.0.9");
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(table.IsOver(a, 35, 2000));
  EXPECT_FALSE(table.GetCounts(a, nullptr, nullptr));
}

TEST_F(RateLimitTest, ThreeProbesBlockTheFourthConnection) {
  uint32_t a = Ip("10.3.3.3");
  for (int probe = 0; probe < 3; ++probe) {
    ASSERT_FALSE(table.CountAndCheck(a, 75, 3000)) << probe;
    table.Penalize(a);
  }
  EXPECT_TRUE(table.CountAndCheck(a, 75, 3000));
}

TEST_F(RateLimitTest, SeventeenthAddressOfABucketTakesTheOldestSlot) {
  // All these addresses start with byte 10: one bucket of 16 slots.
  std::vector<uint32_t> addresses;
  for (int i = 0; i < 17; ++i) addresses.push_back(Ip(("10.0.1." + std::to_string(i + 1)).c_str()));
  for (int i = 0; i < 16; ++i) {
    table.Count(addresses[i]);
    now += 10;
  }
  table.Count(addresses[16]);
  uint32_t s, l;
  EXPECT_FALSE(table.GetCounts(addresses[0], &s, &l));  // the oldest window lost its slot
  for (int i = 1; i < 17; ++i) EXPECT_TRUE(table.GetCounts(addresses[i], &s, &l)) << i;
}

TEST_F(RateLimitTest, ABlockedAddressKeepsItsSlotWhileOtherAddressesOfItsBucketCome) {
  LRateLimits limits;
  const uint32_t blocked = Ip("10.0.2.1");
  for (int i = 0; i < 6; ++i) (void)LCheckLogonRateLimit(&table, limits, blocked);
  ASSERT_TRUE(LCheckLogonRateLimit(&table, limits, blocked));
  // Sixteen other addresses of the same bucket try once each, later.
  for (int i = 0; i < 16; ++i) {
    now += 100;
    EXPECT_FALSE(LCheckLogonRateLimit(&table, limits, Ip(("10.0.3." + std::to_string(i + 1)).c_str()))) << i;
  }
  EXPECT_TRUE(LCheckLogonRateLimit(&table, limits, blocked));
  // Once its block time has passed it may be forgotten like any other.
  now += 3 * LRateLimitTable::kShortWindowMs + 1;
  EXPECT_FALSE(LCheckLogonRateLimit(&table, limits, blocked));

  // A bucket whose every slot is blocked refuses a new address rather than forget one.
  for (int i = 0; i < 16; ++i) {
    const uint32_t a = Ip(("10.0.4." + std::to_string(i + 1)).c_str());
    for (int n = 0; n < 7; ++n) (void)LCheckLogonRateLimit(&table, limits, a);
  }
  EXPECT_TRUE(LCheckLogonRateLimit(&table, limits, Ip("10.0.5.1")));
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(table.GetCounts(Ip(("10.0.4." + std::to_string(i + 1)).c_str()), nullptr, nullptr)) << i;
}

TEST_F(RateLimitTest, RacingLogonAttemptsAreAllCounted) {
  LRateLimits limits;
  uint32_t a = Ip("10.4.4.4");
  std::atomic<int> admitted{0};
  auto attempts = [&] {
    for (int i = 0; i < 500; ++i) {
      if (!LCheckLogonRateLimit(&table, limits, a)) ++admitted;
    }
  };
  std::thread first(attempts), second(attempts);
  first.join();
  second.join();
  // Exactly the limit passed, whatever the interleaving, and every attempt was counted in the
  // long window (the short count is clamped at 8 x its limit once over).
  EXPECT_EQ(admitted.load(), 5);
  uint32_t shortCount = 0, longCount = 0;
  table.GetCounts(a, &shortCount, &longCount);
  EXPECT_EQ(shortCount, 40u);
  EXPECT_EQ(longCount, 1000u);
}

TEST_F(RateLimitTest, ASuccessfulLogonGivesItsAttemptBack) {
  LRateLimits limits;
  uint32_t a = Ip("10.5.5.5");
  for (int i = 0; i < 20; ++i) {
    ASSERT_FALSE(LCheckLogonRateLimit(&table, limits, a)) << i;
    table.Uncount(a);
  }
}

// A burst of each kind the server limits, on its own limits: refused while it lasts (with a
// Retry-After of minutes at most), and admitted again within ten minutes of going quiet, however
// long the burst went on. Sustained traffic just over the long limit recovers the same way.
TEST_F(RateLimitTest, ARefusedBurstIsAdmittedAgainWithinMinutes) {
  const LRateLimits limits;
  struct Case {
    const char* what;
    uint32_t shortLimit, longLimit;
    int perSecond, seconds;
  } cases[] = {
      {"connections, a flood", limits.connectionShort, limits.connectionLong, 500, 600},
      {"anonymous requests, a flood", limits.sessionShort, limits.sessionLong, 200, 3600},
      {"one session, just over the long limit", limits.loggedOnShort, limits.loggedOnLong, 6, 1800},
      {"failed logons", limits.logonShort, limits.logonLong, 20, 600},
  };
  uint32_t address = Ip("10.6.0.1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    address += htonl(1);
    bool refused = false;
    int retryAfter = 0;
    for (int second = 0; second < c.seconds; ++second) {
      for (int i = 0; i < c.perSecond; ++i) {
        if (table.CountAndCheck(address, c.shortLimit, c.longLimit)) {
          refused = true;
          retryAfter = std::max(retryAfter, table.RetryAfterSeconds(address));
        }
      }
      now += 1000;
    }
    EXPECT_TRUE(refused);
    EXPECT_GT(retryAfter, 0);
    EXPECT_LE(retryAfter, 300);
    // Quiet, it asks again once a minute until admitted.
    int quietMinutes = 0;
    do {
      now += 60000;
      ++quietMinutes;
    } while (table.CountAndCheck(address, c.shortLimit, c.longLimit) && quietMinutes < 60);
    EXPECT_LE(quietMinutes, 10);
  }
}

}  // namespace
