#pragma once
// The stock queue of a client business as the tests read it: the SyncItems records summed per item
// and taken off, so each call sees what was queued since the last.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "business/documents/client_stock_queue.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/string.h"

// Sets in record the fields of a queue record of the older form that holds several changes:
// Count, then Name<n> and Qty<n> for each.
inline void LTestWriteCombinedStockRecord(LDataRecord& record,
                                          const std::vector<std::pair<std::string, double>>& changes) {
  record.SetInt("Count", static_cast<int>(changes.size()));
  for (size_t i = 0; i < changes.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    record.SetString(("Name" + n).c_str(), changes[i].first.c_str());
    record.SetDouble(("Qty" + n).c_str(), changes[i].second);
  }
}

inline std::map<std::string, double> LTestTakeStockQueue(const char* dataFolder) {
  std::map<std::string, double> queued;
  LShortString folder;
  if (!LOpenTable(folder, dataFolder, "SyncItems", "ID")) return queued;
  std::vector<std::string> keys;
  LDataRecord record;
  for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record)) {
    std::vector<std::pair<std::string, double>> changes;
    LReadClientStockChanges(record, changes);
    for (const auto& [code, qty] : changes) queued[code] += qty;
    keys.emplace_back(record.Key());
  }
  record.Reset();
  for (const std::string& key : keys) (void)LDeleteRecord(folder.c_str(), key.c_str());
  return queued;
}
