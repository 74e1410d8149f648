#pragma once
// The terms of the look-up tests' tables (the comma-separated parts of a record's Tags field),
// and a fixed sequence of changes of such a table (saves that change tags, deletions, key
// changes) that a second process makes while a test looks up, and that the test replays to know
// what the table held after each change.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

inline void LTestTagTerms(const LDataRecord& record, std::vector<std::string>& terms) {
  LLongString tags;
  record.GetLongString("Tags", "", tags);
  std::string_view rest = tags.View();
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view part = rest.substr(0, comma);
    if (!part.empty()) terms.emplace_back(part);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
}

inline const char* const kLTestTags[] = {"red", "green", "blue", "amber", "plum"};

// A table as the tests model it: key -> Tags.
using LTestTagTable = std::map<std::string, std::string>;

struct LTestTagChange {
  enum Kind { kSave, kDelete, kMove } kind = kSave;
  std::string key;   // the record saved or deleted, or moved from
  std::string to;    // for kMove, its new key
  std::string tags;  // for kSave
};

// Change n (from 0) of the sequence over the keys "1" to "40", given the table the changes
// before it left.
inline LTestTagChange LTestTagChangeAt(int n, const LTestTagTable& table) {
  uint64_t r = static_cast<uint64_t>(n + 1) * 0x9E3779B97F4A7C15ull;
  r ^= r >> 29;
  LTestTagChange change;
  std::vector<std::string> present, absent;
  for (int k = 1; k <= 40; ++k) (table.count(std::to_string(k)) ? present : absent).push_back(std::to_string(k));
  const int kind = static_cast<int>(r % 10);
  if (kind >= 7 && !present.empty()) {
    change.key = present[(r >> 8) % present.size()];
    if (kind == 9 && !absent.empty()) {
      change.kind = LTestTagChange::kMove;
      change.to = absent[(r >> 20) % absent.size()];
    } else {
      change.kind = LTestTagChange::kDelete;
    }
    return change;
  }
  change.key = std::to_string(1 + (r >> 8) % 40);
  for (int t = 0; t < 5; ++t)
    if ((r >> (32 + t)) & 1) change.tags += std::string(change.tags.empty() ? "" : ",") + kLTestTags[t];
  return change;
}

inline void LTestApplyTagChange(const LTestTagChange& change, LTestTagTable& table) {
  switch (change.kind) {
    case LTestTagChange::kSave:
      table[change.key] = change.tags;
      break;
    case LTestTagChange::kDelete:
      table.erase(change.key);
      break;
    case LTestTagChange::kMove:
      table[change.to] = table[change.key];
      table.erase(change.key);
      break;
  }
}

// Makes the change in the table folder through the record store. False when it was refused.
inline bool LTestMakeTagChange(const char* table, const LTestTagChange& change) {
  LDataRecord record;
  switch (change.kind) {
    case LTestTagChange::kSave:
      record.Get(table, change.key.c_str());
      record.SetString("Tags", change.tags.c_str());
      return record.Commit();
    case LTestTagChange::kDelete:
      return LDeleteRecord(table, change.key.c_str());
    case LTestTagChange::kMove:
      if (!record.Load(table, change.key.c_str())) return false;
      record.SetKey(change.to.c_str());
      return record.Commit();
  }
  return false;
}
