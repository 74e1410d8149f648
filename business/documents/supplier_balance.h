#pragma once
// The supplier's Balance, moved by bills and bill payments, and its OldestDue.
//
// Every change of a Balance is one locked read-modify-write of the supplier's record file, so the
// desktop application and the service can work on the same supplier at once and lose nothing. A
// Balance move never creates a supplier record. Runs on the caller's thread.
#include <cstdint>

#include "business/documents/customer_balance.h"
#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"

class LProfile;
class LWaitHandler;

// The key of the supplier named name: the first Suppliers record whose Name equals it ignoring
// ASCII case, else a record keyed by the name itself. False, key empty, when there is none.
bool FindSupplierKey(const LProfile& profile, const char* name, LShortString& key);

// Adds amount to the Balance of the supplier named supplier (FindSupplierKey), under the lock of
// its record. A name without a Suppliers record changes nothing (kNoCustomer); no record is created.
[[nodiscard]] LBalanceMove AddToSupplierBalance(const LProfile& profile, const char* supplier, int64_t amount);

// The job "Re-total supplier": sets the supplier's OldestDue to the due date of the oldest bill
// that its Balance still covers (bills by due date, latest first); empty when the Balance is below
// 1. True when the waiter cancelled (nothing changed). An unknown supplier changes nothing.
bool RetotalSupplier(LWaitHandler& waiter, const LProfile* profile, const char* supplier);
// The same without a waiter.
void UpdateSupplierOldestDue(const LProfile& profile, const char* supplier);

struct LRetotalSupplierArgs {
  const LProfile* business = nullptr;
  LShortString supplier;
};

// Runs RetotalSupplier over its argument (not owned, outliving the task) with the task as wait
// handler: `result` is kAccountJobCancelled when it was cancelled, kAccountJobDone otherwise
// (kAccountJobFailed without an argument). Work answers true.
class LRetotalSupplierTask : public LProgressTask {
 public:
  explicit LRetotalSupplierTask(const LRetotalSupplierArgs* args);
  bool Work() override;

 private:
  const LRetotalSupplierArgs* m_args;
};
