#include "business/documents/client_stock_queue.h"

#include "business/context/profile.h"
#include "business/records/document_record.h"
#include "business/recurring/recurring_step.h"
#include "foundation/log/program_log.h"

namespace {

// Reads only the item lines of any sales document.
class LLinesRecord : public LDocumentRecord {
 public:
  bool IsDraft() const override { return false; }
};

bool ReadLines(const char* folder, const char* number, LLinesRecord& record) {
  return folder && number && *number && record.Load(folder, number);
}

}  // namespace

void LBeginClientStockQueue(const LProfile& profile, const char* folder, const char* number, LClientStockQueue& queue) {
  queue.active = LIsStockClientEnabled(profile);
  if (!queue.active) return;
  LLinesRecord stored;
  if (ReadLines(folder, number, stored)) SumItemQuantities(&stored, queue.before);
}

void LFinishClientStockQueue(LProfile& profile, const LClientStockQueue& queue, const char* folder, const char* number,
                             LOperationOutcome& outcome) {
  if (!queue.active) return;
  LLinesRecord recorded;
  bool changed = false;
  if (!ReadLines(folder, number, recorded) || !QueueItemSyncChanges(&profile, &recorded, queue.before, &changed, true))
    LLogErrorFormat("The stock changes of %s could not all be queued for the stock server", number);
  if (changed) outcome.stockQueued = true;
}
