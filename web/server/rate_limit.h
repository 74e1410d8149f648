#pragma once
// Rate limits of the web server. A table counts events per key (a client IPv4 address, or the key
// of a logged-on session) in two windows at once, a short one of 30 seconds and a long one of 5
// minutes; each window that runs out halves its count instead of clearing it, so a key forgets
// gradually, and three quiet windows clear it. A key over a limit is refused until its block ends:
// three short windows, or one long window (its long count is then held at twice the limit, so one
// halving brings it back under). However large a burst, a key that goes quiet is admitted again
// within minutes; nothing an office does can shut it out for hours. Addresses that have shown a
// valid session are trusted and get five times the limits. The server keeps four tables:
// connections and anonymous requests per address, requests per logged-on session, and logon
// attempts per address.
//
// Layout: 64 buckets chosen by the address's first byte (a & 0x3F), each with 16 address slots and
// 96 trusted entries, allocated once; a test or a count touches one bucket and allocates nothing.
// A new address takes a free slot, or one unused for three long windows, or else the slot of the address
// seen longest ago that is not blocked: a slot found over its limits is kept for its address for
// the block time (three short windows, or the long window when the long count is over). When every
// slot of the bucket is blocked, a new address cannot be counted: CountAndCheck reports it over.
// Times are milliseconds of a 64-bit monotonic clock that the owner passes in (tests move it).
//
// Thread safety: every operation may be called from any thread. Each bucket has its own mutex, and
// every operation holds it from its first read to its last write, so a test and its count are one
// step: parallel attempts from one address are all counted and no more pass than the limit allows.

#include <cstdint>
#include <functional>
#include <mutex>

#include "foundation/threads/poll_wait.h"

// Milliseconds of a monotonic clock.
using LWebClock = std::function<int64_t()>;

struct LRateLimitSlot {
  uint32_t address = 0;  // network order; 0 marks a free slot
  uint32_t shortCount = 0;
  int64_t shortStart = 0;
  uint32_t longCount = 0;
  int64_t longStart = 0;
  int64_t blockedUntil = 0;  // while later than now, the slot is kept for its address
};

class LRateLimitTable {
 public:
  static constexpr int kBuckets = 64;
  static constexpr int kSlots = 16;
  static constexpr int kTrusted = 96;
  static constexpr int64_t kShortWindowMs = 30000;
  static constexpr int64_t kLongWindowMs = 300000;       // 5 minutes
  static constexpr int64_t kSlotReuseMs = 3 * kLongWindowMs;
  static constexpr uint32_t kTrustFactor = 5;

  // A null clock uses LMonotonicMs.
  explicit LRateLimitTable(LWebClock clock = nullptr);
  LRateLimitTable(const LRateLimitTable&) = delete;
  LRateLimitTable& operator=(const LRateLimitTable&) = delete;

  // Counts one event for the address (creating its slot; nothing when the bucket has none free).
  void Count(uint32_t address);
  // Test without counting; an address without a slot is never over. Trusted addresses get five
  // times the limits. Retires windows that have run out.
  bool IsOver(uint32_t address, uint32_t shortLimit, uint32_t longLimit);
  // Counts one event, then tests it against the limits (five times them for a trusted address):
  // true when over, and when the address finds no slot. A short count above its limit is clamped
  // to eight times the limit, a long one to twice it, so a block lifts within a bounded time once
  // the address goes quiet.
  bool CountAndCheck(uint32_t address, uint32_t shortLimit, uint32_t longLimit);
  // The whole seconds until the block of the address ends (at least 1), for a refusal's
  // Retry-After; 1 for an address that is not blocked or has no slot.
  int RetryAfterSeconds(uint32_t address);
  // Takes back one counted event (a logon attempt that turned out right); nothing for an address
  // without a slot or without counts.
  void Uncount(uint32_t address);
  // Marks the address trusted now. Trusted entries never expire; the least recently seen entry of
  // a full bucket is replaced.
  void Trust(uint32_t address);
  bool IsTrusted(uint32_t address);
  // Inflates the counts of a probing address: short = max(short, 4) x 4, long = max(long, 16) x 4.
  void Penalize(uint32_t address);
  // Empties every bucket.
  void Clear();

  // The counts of an address's slot (either pointer may be null); false when it has none. For
  // tests and diagnostics.
  bool GetCounts(uint32_t address, uint32_t* shortCount, uint32_t* longCount);

  int64_t Now() const { return m_clock ? m_clock() : LMonotonicMs(); }

 private:
  struct Trusted {
    uint32_t address = 0;
    int64_t seen = 0;
  };
  struct Bucket {
    std::mutex mutex;
    LRateLimitSlot slots[kSlots];
    Trusted trusted[kTrusted];
  };

  static Bucket& BucketOf(Bucket* buckets, uint32_t address);
  static LRateLimitSlot* FindSlot(Bucket& bucket, uint32_t address);
  static LRateLimitSlot* FindOrCreateSlot(Bucket& bucket, uint32_t address, int64_t now);
  // Retires the windows of the slot that ran out by now: a halving per window passed, a clear
  // after three.
  static void AgeSlot(LRateLimitSlot* slot, int64_t now);
  static void CountSlot(LRateLimitSlot* slot, int64_t now);
  // Marks the slot blocked from now: long says the long count is over.
  static void Block(LRateLimitSlot* slot, bool isLong, int64_t now);
  static bool IsSlotOver(LRateLimitSlot* slot, uint32_t shortLimit, uint32_t longLimit, int64_t now);
  static bool IsTrustedIn(const Bucket& bucket, uint32_t address);

  LWebClock m_clock;
  Bucket m_buckets[kBuckets];
};

// The limits the server passes for each table (short window / long window). As each window hands
// half its count on to the next, a steady rate is held to half a limit per window: the connection
// limits let an office of twenty behind one address open a connection per request at two requests
// every three seconds each; a logged-on session may make about five requests a second for minutes
// (typing in an item table looks up as it goes); twenty users may log on within a minute.
struct LRateLimits {
  uint32_t connectionShort = 300, connectionLong = 6000;  // per address, at accept
  uint32_t sessionShort = 60, sessionLong = 600;          // requests without a valid session, per address
  uint32_t loggedOnShort = 300, loggedOnLong = 3000;      // requests of one logged-on session
  uint32_t logonShort = 5, logonLong = 25;                // logon attempts per address
};

// The key of a logged-on session in a rate-limit table: a digest of its file path (never the id
// itself), never 0.
uint32_t LSessionRateKey(const char* sessionFilePath);

// The logon check of one attempt from an address, as one step: counts the attempt and reports true
// (refuse it) when the address is over its logon limits. Over, it logs the rate-limited error
// "IPRateLimit: Login attempts exceeded the limit. Block IP  a.b.c.d". A logon that then succeeds
// may give its attempt back with Uncount.
bool LCheckLogonRateLimit(LRateLimitTable* logons, const LRateLimits& limits, uint32_t address);

// "a.b.c.d" of an address in network order.
void LFormatIPv4(char out[16], uint32_t address);
