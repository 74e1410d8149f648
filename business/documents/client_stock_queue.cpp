#include "business/documents/client_stock_queue.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_numbers.h"
#include "business/recurring/recurring_step.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"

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
  // Taken first: a write may itself queue nothing, but the list must not change under the loop.
  std::vector<std::unique_ptr<LPendingQueue>> queues = std::move(t_pending.queues);
  t_pending.queues.clear();
  for (const auto& queue : queues) {
    for (const auto& [code, sum] : queue->sums) {
      if (sum == 0) continue;  // moves that cancelled out; a value that is not a number is queued
      if (!LSaveClientStockRecord(*queue->profile, code.c_str(), sum))
        LLogErrorFormat("The stock change of %s could not be queued for the stock server", code.c_str());
    }
  }
}

}  // namespace

bool LSaveClientStockRecord(const LProfile& profile, const char* code, double quantity) {
  LShortString syncTable, misc;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(syncTable, "SyncItems") ||
      !profile.m_dataStore->OpenTable(misc, kMiscTable))
    return false;
  LDataRecord record;
  record.SetString("Name", code);
  record.SetDouble("Qty", quantity);
  const LNumberCounter counter{misc.c_str(), "SyncItems", "Number", 1, LNumberPrefix::kFixed, ""};
  const bool saved = LNumberNewDocument(counter, syncTable.c_str(), &record);
  record.Reset();
  if (saved) ++t_written;
  return saved;
}

uint64_t LClientStockRecordsWritten() { return t_written; }

void LQueueClientStockChange(const LProfile& profile, const char* code, double change) {
  if (!code || !*code || change == 0 || !LIsStockClientEnabled(profile)) return;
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
