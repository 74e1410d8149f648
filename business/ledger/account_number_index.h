#pragma once
// LAccountNumberIndex: finds an account by its number among a list of numbers, for readers that
// look up the account of every ledger line (the balance rebuild, the balances of part-months). An
// open-addressed table of views of the numbers, which must outlive it; read by many threads at
// once once it is made. A number's place is its position in the list, and a number listed twice
// names the place of its first listing.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class LAccountNumberIndex {
 public:
  explicit LAccountNumberIndex(const std::vector<std::string>& numbers) {
    size_t capacity = 16;
    while (capacity < numbers.size() * 2) capacity *= 2;
    m_slots.resize(capacity);
    m_mask = capacity - 1;
    m_placeOf.reserve(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
      const std::string_view number(numbers[i]);
      const size_t hash = Hash(number);
      size_t at = hash & m_mask;
      while (m_slots[at].place >= 0 && m_slots[at].number != number) at = (at + 1) & m_mask;
      if (m_slots[at].place < 0) m_slots[at] = {number, static_cast<uint32_t>(hash), static_cast<int32_t>(i)};
      m_placeOf.push_back(m_slots[at].place);
    }
  }

  // The place of the account numbered number; -1 when none is listed. A slot of another number
  // is nearly always told by its hash; the bytes are compared only where the hashes agree.
  int32_t Find(std::string_view number) const {
    const size_t hash = Hash(number);
    for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
      const Slot& slot = m_slots[at];
      if (slot.place < 0) return -1;
      if (slot.hash == static_cast<uint32_t>(hash) && SameNumber(slot.number, number)) return slot.place;
    }
  }
  // The place of the number listed at i: i, or the place of its first listing.
  int32_t PlaceOf(size_t i) const { return m_placeOf[i]; }

 private:
  struct Slot {
    std::string_view number;
    uint32_t hash = 0;  // the low bits of Hash(number)
    int32_t place = -1;
  };
  // Account numbers are a few bytes: compared here rather than by a call for each ledger line.
  static bool SameNumber(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  static size_t Hash(std::string_view text) {
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a: account numbers are a few bytes
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return static_cast<size_t>(hash ^ (hash >> 29));
  }

  std::vector<Slot> m_slots;
  size_t m_mask = 0;
  std::vector<int32_t> m_placeOf;
};
