/*
 * Turns a supplier's name into a record key and uses that key to move the Balance or recompute
 * OldestDue. Both go through FindSupplierKey, so they agree on which record a name means. The
 * arithmetic and the file updates are left to helpers that take the folder and key, and the task
 * class only wraps RetotalSupplier for a progress window.
 */
#include "business/documents/supplier_balance.h"

#include "business/context/profile.h"
#include "business/ledger/account_jobs.h"
#include "business/records/document_lookup.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/threads/wait_handler.h"

bool FindSupplierKey(const LProfile& profile, const char* name, LShortString& key) {
  key.Clear();
  if (!profile.m_suppliers || !name || !*name) return false;
  LDataRecord supplier;
  if (FindRecordByName(profile.m_suppliers->Folder(), &supplier, name)) {
    key = supplier.Key();
    return true;
  }
  // Reached only when no Name matches, so a supplier with that Name wins over another record keyed
  // by the same text.
  if (!LRecordExists(profile.m_suppliers->Folder(), name)) return false;
  key = name;
  return true;
}

LBalanceMove AddToSupplierBalance(const LProfile& profile, const char* supplier, int64_t amount) {
  LShortString key;
  if (!FindSupplierKey(profile, supplier, key)) return LBalanceMove::kNoCustomer;
  return AddToExistingRecordInt64(profile.m_suppliers->Folder(), key.c_str(), "Balance", amount);
}

bool RetotalSupplier(LWaitHandler& waiter, const LProfile* profile, const char* supplier) {
  // False covers a missing table as well as a finished job, so callers can't tell the two apart.
  if (!profile || !profile->m_suppliers || !profile->m_bills) return false;
  LShortString key;
  if (!FindSupplierKey(*profile, supplier, key)) return false;
  return RecalculateOldestDue(waiter, profile->m_suppliers->Folder(), profile->m_bills->Folder(), "Supplier",
                              supplier, key.c_str());
}

void UpdateSupplierOldestDue(const LProfile& profile, const char* supplier) {
  LBlockingWaitHandler never;
  (void)RetotalSupplier(never, &profile, supplier);
}

LRetotalSupplierTask::LRetotalSupplierTask(const LRetotalSupplierArgs* args)
    : LProgressTask("Re-total supplier"), m_args(args) {}

bool LRetotalSupplierTask::Work() {
  if (!m_args) {
    result = kAccountJobFailed;
    return true;
  }
  // True from RetotalSupplier means cancelled, not success. An unknown supplier gives false and so
  // ends as kAccountJobDone.
  result = RetotalSupplier(*this, m_args->business, m_args->supplier) ? kAccountJobCancelled : kAccountJobDone;
  return true;
}
