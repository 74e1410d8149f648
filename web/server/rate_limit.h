#pragma once
// Per-address rate limits of the web server. A table counts events per client IPv4 address in two
// windows at once, a short one of 30 seconds and a long one of 12 hours; a window that has just run
// out halves its count instead of clearing it, so an address forgets gradually. Addresses that have
// shown a valid session are trusted and get five times the limits. The server keeps three tables:
// connections, session look-ups and logon attempts.
//
// Layout: 64 buckets chosen by the address's first byte (a & 0x3F), each with 16 address slots and
// 96 trusted entries, allocated once; a test or a count touches one bucket and allocates nothing.
// A new address takes a free slot, or one unused for 36 hours, or else the slot of the address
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

// Milliseconds of a monotonic clock.
using LWebClock = std::function<int64_t()>;
// The default clock: CLOCK_MONOTONIC in milliseconds.
int64_t LWebMonotonicMs();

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
  static constexpr int64_t kLongWindowMs = 43200000;     // 12 hours
  static constexpr int64_t kSlotReuseMs = 129600000;     // 36 hours
  static constexpr uint32_t kTrustFactor = 5;

  // A null clock uses LWebMonotonicMs.
  explicit LRateLimitTable(LWebClock clock = nullptr);
  LRateLimitTable(const LRateLimitTable&) = delete;
  LRateLimitTable& operator=(const LRateLimitTable&) = delete;

  // Counts one event for the address (creating its slot; nothing when the bucket has none free).
  void Count(uint32_t address);
  // Test without counting; an address without a slot is never over. Trusted addresses get five
  // times the limits. Retires windows that have run out.
  bool IsOver(uint32_t address, uint32_t shortLimit, uint32_t longLimit);
  // Counts one event, then tests it against the limits (five times them for a trusted address):
  // true when over, and when the address finds no slot. A count above a limit is clamped to eight times that limit, so a block lifts
  // within a bounded time once the address goes quiet.
  bool CountAndCheck(uint32_t address, uint32_t shortLimit, uint32_t longLimit);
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

  int64_t Now() const { return m_clock ? m_clock() : LWebMonotonicMs(); }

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
  static void CountSlot(LRateLimitSlot* slot, int64_t now);
  // Marks the slot blocked from now: long says the long count is over.
  static void Block(LRateLimitSlot* slot, bool isLong, int64_t now);
  static bool IsSlotOver(LRateLimitSlot* slot, uint32_t shortLimit, uint32_t longLimit, int64_t now);
  static bool IsTrustedIn(const Bucket& bucket, uint32_t address);

  LWebClock m_clock;
  Bucket m_buckets[kBuckets];
};

// The limits the server passes for each table (short window / long window).
struct LRateLimits {
  uint32_t connectionShort = 75, connectionLong = 3000;
  uint32_t sessionShort = 35, sessionLong = 2000;
  uint32_t logonShort = 5, logonLong = 25;
};

// The logon check of one attempt from an address, as one step: counts the attempt and reports true
// (refuse it) when the address is over its logon limits. Over, it logs the rate-limited error
// "IPRateLimit: Login attempts exceeded the limit. Block IP  a.b.c.d". A logon that then succeeds
// may give its attempt back with Uncount.
bool LCheckLogonRateLimit(LRateLimitTable* logons, const LRateLimits& limits, uint32_t address);

// "a.b.c.d" of an address in network order.
void LFormatIPv4(char out[16], uint32_t address);
