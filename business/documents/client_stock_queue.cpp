#include "business/documents/client_stock_queue.h"

#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_numbers.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"

namespace {

// The changes a store step of this thread queued so far, per business: item codes in first-queued
// order with their sums.
struct LPendingQueue {
  const LProfile* profile = nullptr;
  std::string dataFolder;
  std::vector<std::pair<std::string, double>> sums;
};

struct LPendingStepQueues {
  std::vector<std::unique_ptr<LPendingQueue>> queues;
};

thread_local LPendingStepQueues t_pending;
thread_local uint64_t t_written = 0;

void WritePending(void*) {
  // Taken first: the list must not change under the loop.
  std::vector<std::unique_ptr<LPendingQueue>> queues = std::move(t_pending.queues);
  t_pending.queues.clear();
  for (const auto& queue : queues) {
    std::vector<std::pair<std::string, double>> changes;
    for (const auto& entry : queue->sums)
      if (entry.second != 0) changes.push_back(entry);  // moves that cancelled out are not sent
    if (!changes.empty() && !LSaveClientStockRecords(*queue->profile, changes))
      LLogErrorFormat("The stock changes of a recording could not all be queued for the stock server");
  }
}

}  // namespace

bool LSaveClientStockRecords(const LProfile& profile, const std::vector<std::pair<std::string, double>>& changes) {
  LShortString syncTable, misc;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(syncTable, "SyncItems") ||
      !profile.m_dataStore->OpenTable(misc, kMiscTable))
    return false;
  if (changes.empty()) return true;
  // One block of numbers for all of them: a single counter change, on disk before the records.
  int64_t next = 0;
  {
    LStoreStepEarlyScope early;
    if (!LAddToRecordInt64(misc.c_str(), "SyncItems", "Number", static_cast<int64_t>(changes.size()), 1, &next))
      return false;
  }
  int64_t number = next - static_cast<int64_t>(changes.size());
  const LNumberCounter counter{misc.c_str(), "SyncItems", "Number", 1, LNumberPrefix::kFixed, ""};
  bool saved = true;
  for (const auto& [code, quantity] : changes) {
    LDataRecord record;
    record.SetString("Name", code.c_str());
    record.SetDouble("Qty", quantity);
    LShortString key;
    LFormatShortText(key, "%lld", static_cast<long long>(number++));
    // A number whose record exists (one numbered before the counter) gives way to the next free one.
    if (LCreateDocumentFile(syncTable.c_str(), key.c_str(), &record) ||
        LNumberNewDocument(counter, syncTable.c_str(), &record))
      ++t_written;
    else
      saved = false;
    record.Reset();
  }
  return saved;
}

bool LSaveClientStockRecord(const LProfile& profile, const char* code, double quantity) {
  return LSaveClientStockRecords(profile, {{code ? code : "", quantity}});
}

uint64_t LClientStockRecordsWritten() { return t_written; }

void LQueueClientStockMove(const LProfile& profile, const char* code, double change) {
  if (!code || !*code || change == 0) return;
  if (!LRunBeforeStoreStepCommit(WritePending, nullptr)) {
    if (!LSaveClientStockRecord(profile, code, change))
      LLogErrorFormat("The stock change of %s could not be queued for the stock server", code);
    return;
  }
  const std::string folder = profile.DataFolder();
  LPendingQueue* queue = nullptr;
  for (const auto& q : t_pending.queues)
    if (q->dataFolder == folder) queue = q.get();
  if (!queue) {
    t_pending.queues.push_back(std::make_unique<LPendingQueue>());
    queue = t_pending.queues.back().get();
    queue->profile = &profile;
    queue->dataFolder = folder;
  }
  for (auto& [name, sum] : queue->sums) {
    if (name == code) {
      sum += change;
      return;
    }
  }
  queue->sums.emplace_back(code, change);
}

bool LClientStockChangesPending(const LProfile& profile) {
  for (const auto& queue : t_pending.queues) {
    if (queue->dataFolder != profile.DataFolder()) continue;
    for (const auto& entry : queue->sums)
      if (entry.second != 0) return true;
  }
  return false;
}
