#include "business/documents/client_stock_queue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_numbers.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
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

// A dropped step's moves are never sent.
void ForgetPending(void*) { t_pending.queues.clear(); }

// Queue numbers are taken from the counter in blocks, so that most recordings write their queue
// records and not the counter as well: the block of each SyncItems table this process numbers in,
// shared by its threads. The numbers of a block this process does not use are never used; two
// processes never share a block, and a number whose record exists gives way to the next free one.
constexpr int64_t kQueueNumberBlock = 64;

struct LQueueNumbers {
  std::string table;
  int64_t next = 0, end = 0;  // [next, end) is this process's to use
};

std::mutex g_numbersMutex;
std::vector<LQueueNumbers> g_numbers;

// The first of count numbers for the queue records of syncTable, taken from this process's block or
// a new one (at least count numbers) from the counter in misc. False when the counter could not be
// changed. The counter is changed without holding the blocks' mutex: a store step keeps the
// counter locked until it commits, and may want numbers for another business before then.
bool TakeQueueNumbers(const char* syncTable, const char* misc, int64_t count, int64_t* first) {
  auto blockOf = [syncTable]() -> LQueueNumbers& {
    for (LQueueNumbers& n : g_numbers)
      if (n.table == syncTable) return n;
    g_numbers.push_back(LQueueNumbers{syncTable});
    return g_numbers.back();
  };
  {
    std::lock_guard<std::mutex> hold(g_numbersMutex);
    LQueueNumbers& numbers = blockOf();
    if (numbers.end - numbers.next >= count) {
      *first = numbers.next;
      numbers.next += count;
      return true;
    }
  }
  // On disk before the records that carry the numbers.
  const int64_t block = std::max(count, kQueueNumberBlock);
  int64_t end = 0;
  {
    LStoreStepEarlyScope early;
    if (!LAddToRecordInt64(misc, "SyncItems", "Number", block, 1, &end)) return false;
  }
  std::lock_guard<std::mutex> hold(g_numbersMutex);
  LQueueNumbers& numbers = blockOf();  // what another thread left of its block meanwhile is given up
  *first = end - block;
  numbers.next = *first + count;
  numbers.end = end;
  return true;
}

}  // namespace

bool LSaveClientStockRecords(const LProfile& profile, const std::vector<std::pair<std::string, double>>& changes) {
  LShortString syncTable, misc;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(syncTable, "SyncItems") ||
      !profile.m_dataStore->OpenTable(misc, kMiscTable))
    return false;
  if (changes.empty()) return true;
  int64_t number = 0;
  if (!TakeQueueNumbers(syncTable.c_str(), misc.c_str(), static_cast<int64_t>(changes.size()), &number)) return false;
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

void LReadClientStockChanges(const LDataRecord& record, std::vector<std::pair<std::string, double>>& changes) {
  changes.clear();
  if (!record.HasField("Count")) {
    // A record of the first form: one change.
    LShortString code;
    record.GetString("Name", "", code);
    if (!code.IsEmpty()) changes.emplace_back(code.c_str(), record.GetDouble("Qty"));
    return;
  }
  // Name<n> and Qty<n> for n = 1..Count, read in one pass over the fields: a damaged Count makes
  // no more changes than the record has fields.
  const int64_t count = record.GetInt64("Count", 0);
  if (count <= 0) return;
  struct Slot {
    std::string code;
    double quantity = 0;
    bool named = false;
  };
  std::map<uint64_t, Slot> slots;
  for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
    if (!f->IsLive() || f->m_binary) continue;
    const bool isName = strncmp(f->m_name, "Name", 4) == 0, isQty = strncmp(f->m_name, "Qty", 3) == 0;
    if (!isName && !isQty) continue;
    const char* digits = f->m_name + (isName ? 4 : 3);
    if (*digits < '1' || *digits > '9') continue;
    char* end = nullptr;
    const unsigned long long n = strtoull(digits, &end, 10);
    if (*end || n == 0 || n > static_cast<uint64_t>(count)) continue;
    Slot& slot = slots[n];
    if (isName) {
      slot.code = f->m_value.c_str();
      slot.named = true;
    } else {
      slot.quantity = strtod(f->m_value.c_str(), nullptr);
    }
  }
  for (auto& [n, slot] : slots)
    if (slot.named && !slot.code.empty()) changes.emplace_back(std::move(slot.code), slot.quantity);
}

bool LTakeClientStockChange(LDataRecord& record, const char* code) {
  if (!record.HasField("Count")) return false;
  std::vector<std::string> taken;
  for (const LDataField* f = record.FirstField(); f; f = f->m_next)
    if (f->IsLive() && strncmp(f->m_name, "Name", 4) == 0 && strcmp(f->m_value.c_str(), code) == 0) taken.emplace_back(f->m_name + 4);
  for (const std::string& n : taken) {
    record.DeleteField(("Name" + n).c_str());
    record.DeleteField(("Qty" + n).c_str());
  }
  std::vector<std::pair<std::string, double>> left;
  LReadClientStockChanges(record, left);
  return !left.empty();
}

bool LSaveClientStockRecord(const LProfile& profile, const char* code, double quantity) {
  return LSaveClientStockRecords(profile, {{code ? code : "", quantity}});
}

uint64_t LClientStockRecordsWritten() { return t_written; }

void LQueueClientStockMove(const LProfile& profile, const char* code, double change) {
  if (!code || !*code || change == 0) return;
  if (!LRunBeforeStoreStepCommit(WritePending, nullptr, ForgetPending)) {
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
