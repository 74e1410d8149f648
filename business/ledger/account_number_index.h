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
      size_t at = Hash(number) & m_mask;
      while (m_slots[at].place >= 0 && m_slots[at].number != number) at = (at + 1) & m_mask;
      if (m_slots[at].place < 0) m_slots[at] = {number, static_cast<int32_t>(i)};
      m_placeOf.push_back(m_slots[at].place);
    }
  }

  // The place of the account numbered number; -1 when none is listed.
  int32_t Find(std::string_view number) const {
    for (size_t at = Hash(number) & m_mask;; at = (at + 1) & m_mask) {
      const Slot& slot = m_slots[at];
      if (slot.place < 0) return -1;
      if (slot.number.size() == number.size() && memcmp(slot.number.data(), number.data(), number.size()) == 0)
        return slot.place;
    }
  }
  // The place of the number listed at i: i, or the place of its first listing.
  int32_t PlaceOf(size_t i) const { return m_placeOf[i]; }

 private:
  struct Slot {
    std::string_view number;
    int32_t place = -1;
  };
  static size_t Hash(std::string_view text) {
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a: account numbers are a few bytes
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return static_cast<size_t>(hash ^ (hash >> 29));
  }

  std::vector<Slot> m_slots;
  size_t m_mask = 0;
  std::vector<int32_t> m_placeOf;
};
