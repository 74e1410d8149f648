// The customer rename: its steps (copy, rewrite, mark, carry the Balance over, delete, sweep),
// the undo, and the progress task.
#include "contacts/customer_rename.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "business/documents/invoice_recording.h"
#include "business/records/customer_renames.h"
#include "business/records/record_keys.h"
#include "contacts/reference_rewrite.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

const char* const kCustomerReferenceTables[] = {"Invoices",    "InvoicesDrafts",    "Quotes",   "QuotesDrafts",
                                                "Orders",      "OrdersDrafts",      "CreditNotes",
                                                "CreditNotesDrafts", "Payments", "Mileage"};
const size_t kCustomerReferenceTableCount = sizeof kCustomerReferenceTables / sizeof kCustomerReferenceTables[0];

namespace {

constexpr int32_t kCustomerRenameNameControl = 17601;

// Marks the customer renamed away and reads the Balance it holds at that moment; from then on no
// Balance move reaches it (see LAddBalanceChange), so that Balance is final.
class LMarkRenamedChange : public LRecordChange {
 public:
  LMarkRenamedChange(const char* folder, const char* key, const char* to) : m_folder(folder), m_key(key), m_to(to) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;
    m_balance = record.GetInt64(kCustomerBalance, 0);
    record.SetString(kCustomerRenamedTo, m_to);
    return true;
  }
  int64_t m_balance = 0;

 private:
  const char* m_folder;
  const char* m_key;
  const char* m_to;
};

// Adds what the old record gained since the copy to the new one and clears the rename marks, in
// one locked step, so a finish that is run twice moves the Balance once.
class LTakeOverBalanceChange : public LRecordChange {
 public:
  LTakeOverBalanceChange(const char* folder, const char* key, const char* from, int64_t finalBalance)
      : m_folder(folder), m_key(key), m_from(from), m_final(finalBalance) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;
    LShortString from;
    record.GetString(kCustomerRenamingFrom, "", from);
    if (!(from == m_from)) return false;  // taken over already
    int64_t gained = 0, sum = 0;
    if (__builtin_sub_overflow(m_final, record.GetInt64(kCustomerRenameBase, 0), &gained) ||
        __builtin_add_overflow(record.GetInt64(kCustomerBalance, 0), gained, &sum)) {
      m_overflow = true;
      return false;
    }
    record.SetInt64(kCustomerBalance, sum);
    record.DeleteField(kCustomerRenamingFrom);
    record.DeleteField(kCustomerRenameBase);
    m_done = true;
    return true;
  }
  bool m_done = false;
  bool m_overflow = false;

 private:
  const char* m_folder;
  const char* m_key;
  const char* m_from;
  int64_t m_final;
};

LOperationOutcome FromRewriteCustomerRename(LReferenceRewrite& rewrite, const char* what) {
  LOperationOutcome outcome = LOperationOutcome::Failed("");
  if (rewrite.cancelled)
    outcome.message.Format("The %s was cancelled part-way. Both names stay in use until it is finished or undone.",
                           what);
  else
    outcome.message.Format(
        "The %s stopped because %s could not be changed. Both names stay in use until it is finished or undone.",
        what, rewrite.failed.c_str());
  outcome.changed = rewrite.changed;
  return outcome;
}

// Steps 3 and 4 of the rename from -> to (also the second half of an undo, the other way round).
LOperationOutcome Finish(LProfile& profile, const char* from, const char* to, int64_t since,
                         LReferenceRewrite& rewrite) {
  const char* folder = profile.m_customers->Folder();
  if (LRecordExists(folder, from)) {
    // The mark, the Balance carried over and the old record's deletion are one step: a failure
    // drops it whole, and the rename is finished when it is run again.
    LRecordStoreStep step;
    LMarkRenamedChange mark(folder, from, to);
    if (!LChangeRecordLocked(folder, from, mark)) {
      LOperationOutcome outcome = LOperationOutcome::Failed("The customer record could not be saved.");
      outcome.changed = rewrite.changed;
      return outcome;
    }
    LTakeOverBalanceChange takeOver(folder, to, from, mark.m_balance);
    if (!LChangeRecordLocked(folder, to, takeOver) && (takeOver.m_overflow || LRecordExists(folder, to))) {
      LDataRecord check;
      LShortString marked;
      if (check.Load(folder, to)) check.GetString(kCustomerRenamingFrom, "", marked);
      if (marked == from) {
        LOperationOutcome outcome = LOperationOutcome::Failed("The customer's balance could not be carried over.");
        outcome.changed = rewrite.changed;
        return outcome;
      }
    }
    if (!LDeleteRecord(folder, from) || !step.Commit()) {
      LOperationOutcome outcome = LOperationOutcome::Failed("The old customer record could not be removed.");
      outcome.changed = rewrite.changed;
      return outcome;
    }
  }
  // Documents another process wrote under the old name while the rename ran.
  if (!RewriteReferences(nullptr, profile, kCustomerReferenceTables, kCustomerReferenceTableCount, "Customer", from,
                         to, rewrite, "", since))
    return FromRewriteCustomerRename(rewrite, "customer rename");
  return LOperationOutcome::Saved();
}

}  // namespace

LOperationOutcome RenameCustomer(LWaitHandler* waiter, LProfile& profile, const char* oldName, const char* newName) {
  if (!profile.m_customers || !oldName || !newName || !*oldName || !*newName)
    return LOperationOutcome::Refused(kCustomerRenameNameControl, "Name", "Please enter the customer name.");
  if (strcmp(oldName, newName) == 0) return LOperationOutcome::Saved();
  const char* folder = profile.m_customers->Folder();
  const bool oldExists = LRecordExists(folder, oldName);
  LReferenceRewrite rewrite;
  // The sweep after the pass reads only what was written from here on (with a margin for the
  // file system's time stamps).
  const int64_t started = static_cast<int64_t>(time(nullptr)) - 2;

  if (LRecordExists(folder, newName)) {
    LDataRecord existing;
    LShortString from;
    if (existing.Load(folder, newName)) existing.GetString(kCustomerRenamingFrom, "", from);
    existing.Reset();
    if (oldExists && LIsSameRecordFile(folder, oldName, newName)) {
      // One file under both spellings (a file system that ignores letter case): the documents
      // first, then the record's own key.
      if (!RewriteReferences(waiter, profile, kCustomerReferenceTables, kCustomerReferenceTableCount, "Customer",
                             oldName, newName, rewrite))
        return FromRewriteCustomerRename(rewrite, "customer rename");
      LDataRecord record;
      if (!record.Load(folder, oldName)) return LOperationOutcome::Failed("The customer record could not be read.");
      record.SetKey(newName);
      if (!record.Commit()) {
        LOperationOutcome outcome = LOperationOutcome::Failed("The customer record could not be saved.");
        outcome.changed = rewrite.changed;
        return outcome;
      }
      return LOperationOutcome::Saved();
    }
    LShortString redirected;
    const bool finishedBefore =
        !oldExists && GetCustomerRename(profile, oldName, redirected) && redirected == newName;
    if (!(from == oldName) && !finishedBefore)
      return LOperationOutcome::Refused(kCustomerRenameNameControl, "Name", "A customer with this name already exists.");
    // A rename of these names that stopped part-way: it goes on from where it is.
  } else {
    if (!oldExists) return LOperationOutcome::Refused(kCustomerRenameNameControl, "Name", "There is no customer of this name.");
    if (waiter && waiter->Idle()) return LOperationOutcome::Cancelled();
    LDataRecord old;
    if (!old.Load(folder, oldName)) return LOperationOutcome::Failed("The customer record could not be read.");
    // The copy and the redirection to it are made durable together, or neither is.
    LRecordStoreStep step;
    LDataRecord copy;
    copy.Bind(folder, newName);
    copy.CopyFields(old);
    copy.SetString(kCustomerRenamingFrom, oldName);
    copy.SetInt64(kCustomerRenameBase, old.GetInt64(kCustomerBalance, 0));
    old.Reset();
    if (!copy.Commit()) return LOperationOutcome::Failed("The renamed customer record could not be saved.");
    copy.Reset();
    if (!RecordCustomerRename(profile, oldName, newName))
      return LOperationOutcome::Failed("The customer rename could not be recorded.");
    if (!step.Commit()) return LOperationOutcome::Failed("The renamed customer record could not be written to disk.");
    LShortString changed("Customers/");
    changed.Append(newName);
    rewrite.changed.Add(changed.c_str());
  }

  if (!RewriteReferences(waiter, profile, kCustomerReferenceTables, kCustomerReferenceTableCount, "Customer", oldName,
                         newName, rewrite)) {
    if (rewrite.cancelled && rewrite.changed.Count() == 1 && rewrite.failed.IsEmpty() &&
        strncmp(rewrite.changed[0], "Customers/", 10) == 0) {
      // Cancelled before any document changed: the copy goes again.
      (void)LDeleteRecord(folder, newName);
      (void)RemoveCustomerRename(profile, oldName);
      return LOperationOutcome::Cancelled();
    }
    return FromRewriteCustomerRename(rewrite, "customer rename");
  }
  return Finish(profile, oldName, newName, started, rewrite);
}

LOperationOutcome UndoCustomerRename(LWaitHandler* waiter, LProfile& profile, const char* oldName,
                                     const char* newName) {
  if (!profile.m_customers || !oldName || !newName) return LOperationOutcome::Cancelled();
  const char* folder = profile.m_customers->Folder();
  LDataRecord renamed, old;
  LShortString from;
  if (renamed.Load(folder, newName)) renamed.GetString(kCustomerRenamingFrom, "", from);
  const int64_t base = renamed.GetInt64(kCustomerRenameBase, 0);
  renamed.Reset();
  if (!(from == oldName) || !old.Load(folder, oldName) || old.HasField(kCustomerRenamedTo))
    return LOperationOutcome::Refused(kCustomerRenameNameControl, "Name", "There is no unfinished rename of this customer.");
  old.Reset();
  LReferenceRewrite rewrite;
  const int64_t started = static_cast<int64_t>(time(nullptr)) - 2;
  if (!RecordCustomerRename(profile, newName, oldName))
    return LOperationOutcome::Failed("The customer rename could not be recorded.");
  if (!RewriteReferences(waiter, profile, kCustomerReferenceTables, kCustomerReferenceTableCount, "Customer", newName,
                         oldName, rewrite))
    return FromRewriteCustomerRename(rewrite, "undo of the customer rename");
  // The new record's own moves since the copy go back to the old one.
  LMarkRenamedChange mark(folder, newName, oldName);
  if (LChangeRecordLocked(folder, newName, mark)) {
    if (mark.m_balance != base &&
        AddToCustomerBalance(profile, oldName, mark.m_balance - base) != LBalanceMove::kMoved) {
      LOperationOutcome outcome = LOperationOutcome::Failed("The customer's balance could not be carried back.");
      outcome.changed = rewrite.changed;
      return outcome;
    }
    (void)LDeleteRecord(folder, newName);
  }
  if (!RewriteReferences(nullptr, profile, kCustomerReferenceTables, kCustomerReferenceTableCount, "Customer", newName,
                         oldName, rewrite, "", started))
    return FromRewriteCustomerRename(rewrite, "undo of the customer rename");
  (void)RemoveCustomerRename(profile, oldName);
  return LOperationOutcome::Saved();
}

bool LChangeCustomerNameTask::Work() {
  outcome = RenameCustomer(this, m_profile, m_oldName, m_newName);
  result = outcome.IsSaved() ? 0 : outcome.kind == LOutcomeKind::kCancelled ? 1 : 2;
  return true;
}

void LInstallInvoiceCustomerRename() {
  SetInvoiceCustomerRenameRunner([](LProfile& profile, const char* from, const char* to) {
    return RenameCustomer(nullptr, profile, from, to).IsSaved();
  });
}
