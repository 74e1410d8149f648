// Slot choice, counting, the limit test, trust and penalties of the rate-limit tables.
#include "web/server/rate_limit.h"

#include <arpa/inet.h>

#include <charconv>

#include "foundation/log/program_log.h"

// Limits how often an IPv4 address, or a session key of the same width, may act, by counting in a
// short and a long window. The first byte of the address picks a bucket; the table's operations
// hold that bucket's mutex while they find or claim a slot, age its counts and compare them with
// the caller's limits. Helpers that receive a bucket or a slot take no lock themselves and rely on
// the caller holding it.
void LFormatIPv4(char out[16], uint32_t address) {
  // Formatted for every request: by hand rather than by a C format.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address);
  char* at = out;
  for (int i = 0; i < 4; ++i) {
    if (i) *at++ = '.';
    at = std::to_chars(at, out + 15, static_cast<unsigned>(b[i])).ptr;
  }
  *at = 0;
}

LRateLimitTable::LRateLimitTable(LWebClock clock) : m_clock(std::move(clock)) {}

// Six bits choose among 64 buckets, so 10.x.x.x and 74.x.x.x share bucket 10 and compete for its
// slots.
LRateLimitTable::Bucket& LRateLimitTable::BucketOf(Bucket* buckets, uint32_t address) {
  // The first byte of the address in network order is the first byte in memory.
  return buckets[reinterpret_cast<const unsigned char*>(&address)[0] & 0x3F];
}

LRateLimitSlot* LRateLimitTable::FindSlot(Bucket& bucket, uint32_t address) {
  for (auto& slot : bucket.slots) {
    // Address 0 marks a free slot and must never match as a caller's address.
    if (slot.address == address && address != 0) return &slot;
  }
  return nullptr;
}

LRateLimitSlot* LRateLimitTable::FindOrCreateSlot(Bucket& bucket, uint32_t address, int64_t now) {
  if (LRateLimitSlot* slot = FindSlot(bucket, address)) return slot;
  LRateLimitSlot* chosen = nullptr;
  for (auto& slot : bucket.slots) {
    // A stale slot is reusable only once its block has run out; the first fit is taken, not the
    // oldest.
    if (slot.address == 0 || (now - slot.shortStart > kSlotReuseMs && slot.blockedUntil <= now)) {
      chosen = &slot;
      break;
    }
  }
  // With no free or stale slot, the unblocked address whose short window began earliest is evicted
  // and loses its counts.
  if (!chosen) {
    for (auto& slot : bucket.slots) {
      if (slot.blockedUntil > now) continue;  // a blocked address keeps its slot
      if (!chosen || slot.shortStart < chosen->shortStart) chosen = &slot;
    }
  }
  // Null means that every slot holds a blocked address; CountAndCheck then refuses, while Count
  // and Penalize do nothing.
  if (!chosen) return nullptr;
  *chosen = LRateLimitSlot{address, 0, now, 0, now, 0};
  return chosen;
}

// Only ever extends a block, so a short one cannot cut a long one down. The time guards the slot
// against reuse and feeds RetryAfterSeconds; refusal itself rests on the counts.
void LRateLimitTable::Block(LRateLimitSlot* slot, bool isLong, int64_t now) {
  const int64_t until = now + (isLong ? kLongWindowMs : 3 * kShortWindowMs);
  if (until > slot->blockedUntil) slot->blockedUntil = until;
}

void LRateLimitTable::AgeSlot(LRateLimitSlot* slot, int64_t now) {
  struct Window {
    uint32_t* count;
    int64_t* start;
    int64_t length;
  } windows[] = {{&slot->shortCount, &slot->shortStart, kShortWindowMs},
                 {&slot->longCount, &slot->longStart, kLongWindowMs}};
  for (Window& w : windows) {
    // The clock is read before the lock, so another thread may have set a start later than now; a
    // negative age changes nothing.
    const int64_t age = now - *w.start;
    if (age >= 3 * w.length) {
      *w.count = 0;
      *w.start = now;
    } else if (age >= w.length) {
      // Halves once per full window and keeps the remainder: with a length of 1000, a count of 12
      // at age 2500 becomes 3, and the window is then 500 old.
      const int64_t passed = age / w.length;  // 1 or 2
      *w.count >>= passed;
      *w.start += passed * w.length;
    }
  }
}

void LRateLimitTable::CountSlot(LRateLimitSlot* slot, int64_t now) {
  // Ageing comes first, or the new request would be halved along with the old ones.
  AgeSlot(slot, now);
  ++slot->shortCount;
  ++slot->longCount;
}

namespace {

// Holds an over-limit count at factor times its limit, so the halvings bring it back in time.
void Clamp(uint32_t& count, uint32_t limit, uint32_t factor) {
  // The product is taken in 64 bits so that a large limit cannot wrap to a small cap.
  const uint64_t cap = static_cast<uint64_t>(limit) * factor;
  if (count > cap) count = static_cast<uint32_t>(cap);
}

}  // namespace

bool LRateLimitTable::IsSlotOver(LRateLimitSlot* slot, uint32_t shortLimit, uint32_t longLimit, int64_t now) {
  AgeSlot(slot, now);
  // The long window goes first because its block lasts longer. A cap of twice the limit needs one
  // halving to get back to it.
  if (slot->longCount > longLimit) {
    Clamp(slot->longCount, longLimit, 2);
    Block(slot, true, now);
    return true;
  }
  if (slot->shortCount <= shortLimit) return false;
  // Eight times the limit takes three halvings, matching the three short windows of the block: for
  // a limit of 10, 80 falls to 40, 20, then 10, which passes.
  Clamp(slot->shortCount, shortLimit, 8);
  Block(slot, false, now);
  return true;
}

bool LRateLimitTable::IsTrustedIn(const Bucket& bucket, uint32_t address) {
  for (const auto& entry : bucket.trusted) {
    if (entry.address == address && address != 0) return true;
  }
  return false;
}

void LRateLimitTable::Count(uint32_t address) {
  int64_t now = Now();
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  if (LRateLimitSlot* slot = FindOrCreateSlot(bucket, address, now)) CountSlot(slot, now);
}

bool LRateLimitTable::IsOver(uint32_t address, uint32_t shortLimit, uint32_t longLimit) {
  int64_t now = Now();
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  LRateLimitSlot* slot = FindSlot(bucket, address);
  // Asking creates no slot, so an address without one is not over.
  if (!slot) return false;
  if (IsTrustedIn(bucket, address)) {
    shortLimit *= kTrustFactor;
    longLimit *= kTrustFactor;
  }
  return IsSlotOver(slot, shortLimit, longLimit, now);
}

bool LRateLimitTable::CountAndCheck(uint32_t address, uint32_t shortLimit, uint32_t longLimit) {
  int64_t now = Now();
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  LRateLimitSlot* slot = FindOrCreateSlot(bucket, address, now);
  // A newcomer to a bucket full of blocked addresses is refused uncounted, and RetryAfterSeconds
  // answers 1 for it.
  if (!slot) return true;
  CountSlot(slot, now);
  if (IsTrustedIn(bucket, address)) {
    shortLimit *= kTrustFactor;
    longLimit *= kTrustFactor;
  }
  // The count already includes this request: with a limit of 10, the eleventh in a window is
  // refused.
  if (slot->shortCount > shortLimit) {
    Clamp(slot->shortCount, shortLimit, 8);
    Block(slot, false, now);
    return true;
  }
  if (slot->longCount > longLimit) {
    Clamp(slot->longCount, longLimit, 2);
    Block(slot, true, now);
    return true;
  }
  return false;
}

int LRateLimitTable::RetryAfterSeconds(uint32_t address) {
  const int64_t now = Now();
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  const LRateLimitSlot* slot = FindSlot(bucket, address);
  if (!slot || slot->blockedUntil <= now) return 1;
  // Rounds up, so 1 ms left gives 1 second and 1001 ms gives 2, never 0.
  return static_cast<int>((slot->blockedUntil - now + 999) / 1000);
}

// Takes one request back without ageing the slot; a block already set stays.
void LRateLimitTable::Uncount(uint32_t address) {
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  if (LRateLimitSlot* slot = FindSlot(bucket, address)) {
    if (slot->shortCount > 0) --slot->shortCount;
    if (slot->longCount > 0) --slot->longCount;
  }
}

void LRateLimitTable::Trust(uint32_t address) {
  if (address == 0) return;
  int64_t now = Now();
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  Trusted* chosen = nullptr;
  for (auto& entry : bucket.trusted) {
    if (entry.address == address) {
      chosen = &entry;
      break;
    }
  }
  if (!chosen) {
    chosen = &bucket.trusted[0];
    // Takes the first unused entry, otherwise replaces the one seen longest ago. Trust has no
    // expiry of its own: it lasts until replaced or cleared.
    for (auto& entry : bucket.trusted) {
      if (entry.address == 0) {
        chosen = &entry;
        break;
      }
      if (entry.seen < chosen->seen) chosen = &entry;
    }
    chosen->address = address;
  }
  chosen->seen = now;
}

bool LRateLimitTable::IsTrusted(uint32_t address) {
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  return IsTrustedIn(bucket, address);
}

void LRateLimitTable::Penalize(uint32_t address) {
  int64_t now = Now();
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  LRateLimitSlot* slot = FindOrCreateSlot(bucket, address, now);
  if (!slot) return;
  // The floors make a penalty felt on a fresh slot: counts of 0 become 16 and 64, while a short
  // count of 10 becomes 40. No block is set here; the next check judges the raised counts.
  slot->shortCount = (slot->shortCount > 4 ? slot->shortCount : 4) * 4;
  slot->longCount = (slot->longCount > 16 ? slot->longCount : 16) * 4;
}

void LRateLimitTable::Clear() {
  // Buckets are locked one at a time, so requests may already be counted in cleared buckets while
  // later ones are being wiped.
  for (auto& bucket : m_buckets) {
    std::lock_guard<std::mutex> hold(bucket.mutex);
    for (auto& slot : bucket.slots) slot = LRateLimitSlot{};
    for (auto& entry : bucket.trusted) entry = Trusted{};
  }
}

bool LRateLimitTable::GetCounts(uint32_t address, uint32_t* shortCount, uint32_t* longCount) {
  Bucket& bucket = BucketOf(m_buckets, address);
  std::lock_guard<std::mutex> hold(bucket.mutex);
  LRateLimitSlot* slot = FindSlot(bucket, address);
  if (!slot) return false;
  // Counts are given as stored, not aged to the present.
  if (shortCount) *shortCount = slot->shortCount;
  if (longCount) *longCount = slot->longCount;
  return true;
}

bool LCheckLogonRateLimit(LRateLimitTable* logons, const LRateLimits& limits, uint32_t address) {
  // Each call counts an attempt, so call it once per logon; true means refuse.
  if (!logons->CountAndCheck(address, limits.logonShort, limits.logonLong)) return false;
  char text[16];
  LFormatIPv4(text, address);
  LLogRateLimitedError(30, "IPRateLimit: Login attempts exceeded the limit. Block IP  %s", text);
  return true;
}

uint32_t LSessionRateKey(const char* sessionFilePath) {
  // FNV-1a: the key only spreads sessions over the table's buckets; nothing secret rests on it.
  uint32_t hash = 2166136261u;
  for (const char* p = sessionFilePath ? sessionFilePath : ""; *p; ++p) {
    hash ^= static_cast<unsigned char>(*p);
    hash *= 16777619u;
  }
  // Key 0 would read as a free slot and never be found again, so it becomes 1.
  return hash ? hash : 1;
}
