/*
 * Saves, renames and deletes salespeople, whose name is both the record's key and the value other
 * records store in SalesPerson. SaveSalesPerson and DeleteSalesPeople carry a change into those
 * records through RenameSalesPersonInTables, a deletion being a rename to an empty name. That
 * function hands the work to RewriteReferences and sums it up as 0, 1 or 2; its callers remove the
 * old record after a 0 alone.
 */
#include "contacts/salespeople.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/records/record_keys.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"

// The header's extern declaration gives this const array and its count external linkage; without
// it both would be private to this source. The order also decides which records are already
// changed when a rewrite fails.
const char* const kSalesPersonReferenceTables[] = {
    "Invoices", "InvoicesDrafts",    "InvoicesRecurring", "Quotes", "QuotesDrafts", "Orders",   "OrdersDrafts",
    "OrdersRecurring", "CreditNotes", "CreditNotesDrafts", "Bills",  "BillsDrafts",  "Customers"};
const size_t kSalesPersonReferenceTableCount =
    sizeof kSalesPersonReferenceTables / sizeof kSalesPersonReferenceTables[0];

namespace {

constexpr int32_t kSalespeopleNameControl = 103;
const char kExistsText[] = "Sales Person already exists! Please enter a different name.";

bool CreateSalesPerson(const char* folder, const char* name) {
  LDataRecord record;
  record.CreateIn(folder);
  record.SetKey(name);  // a new key: saved even without fields
  return record.Commit();
}

// The failure carries the list of changed records because a rewrite does not undo them: if the
// third matching record cannot be saved, the first two keep the new name and are listed.
LOperationOutcome FromRewriteSalespeople(const LReferenceRewrite& rewrite) {
  LOperationOutcome outcome = LOperationOutcome::Failed("");
  if (rewrite.cancelled)
    outcome.message.AssignText("The change of the salesperson was cancelled part-way.");
  else
    outcome.message.Format("The change of the salesperson stopped because %s could not be changed.",
                           rewrite.failed.c_str());
  outcome.changed = rewrite.changed;
  return outcome;
}

}  // namespace

int RenameSalesPersonInTables(LWaitHandler* waiter, LProfile& profile, const char* oldName, const char* newName,
                              LReferenceRewrite& rewrite) {
  // The waiter is asked here and null is passed on below, so a rewrite that has begun cannot be
  // cancelled. That is why 1 guarantees that no record was touched, which SaveSalesPerson relies
  // on when it takes back the new record.
  if (waiter && waiter->Idle()) return 1;
  if (!oldName || !newName || strcmp(oldName, newName) == 0) return 0;
  if (RewriteReferences(nullptr, profile, kSalesPersonReferenceTables, kSalesPersonReferenceTableCount, "SalesPerson",
                        oldName, newName, rewrite))
    return 0;
  return 2;
}

// Returns true for 1 and 2 as well; how the rename went is in result and rewrite. The names are
// kept as bare pointers, so their text must outlive the task.
bool LRenameSalesPersonTask::Work() {
  result = RenameSalesPersonInTables(this, m_profile, m_oldName, m_newName, rewrite);
  return true;
}

LOperationOutcome SaveSalesPerson(LWaitHandler* waiter, LProfile& profile, const char* typed, const LAnswers& answers,
                                  LShortString& name) {
  if (!profile.m_salesPeople) return LOperationOutcome::Failed("The business is not open.");
  const char* folder = profile.m_salesPeople->Folder();
  LShortString newName;
  LTrimmedCopy(typed, newName);
  switch (LCheckRecordKey(folder, newName.c_str())) {
    case LKeyCheck::kEmpty:
      return LOperationOutcome::Refused(kSalespeopleNameControl, "Name", "Please enter a Salesperson name.");
    case LKeyCheck::kTooLong:
      return LOperationOutcome::Refused(kSalespeopleNameControl, "Name", "The salesperson name is too long.");
    case LKeyCheck::kBadCharacter:
      return LOperationOutcome::Refused(kSalespeopleNameControl, "Name",
                                        "A name cannot hold control characters or the characters / and \\.");
    case LKeyCheck::kOk: break;
  }
  const LShortString oldName = name;
  if (!oldName.IsEmpty() && !(oldName == newName)) {
    LOperationOutcome asked;
    if (!LConfirmRename(answers, LQuestion::kChangeSalesPersonName, "salesperson", oldName.c_str(), newName.c_str(),
                        "Change salesperson name", &asked))
      return asked;
  }
  if (oldName.IsEmpty()) {
    if (LRecordExists(folder, newName.c_str())) return LOperationOutcome::Refused(kSalespeopleNameControl, "Name", kExistsText);
    if (!CreateSalesPerson(folder, newName.c_str()))
      return LOperationOutcome::Failed("The salesperson could not be saved.");
    name = newName;
    return LOperationOutcome::Saved();
  }
  if (oldName == newName) return LOperationOutcome::Saved();
  if (!LRecordExists(folder, oldName.c_str())) {
    char text[600];
    LFormatToBuffer(text, sizeof text, "The salesperson '%s' no longer exists.", oldName.c_str());
    return LOperationOutcome::Refused(kSalespeopleNameControl, "Name", text);
  }
  // Two different names can lead to the same record file. The new name then seems to exist just
  // because the old record does, and creating or deleting it would hit the record being renamed,
  // so this case skips both and changes the key in place.
  const bool oneFile = LIsSameRecordFile(folder, oldName.c_str(), newName.c_str());
  if (LRecordExists(folder, newName.c_str()) && !oneFile)
    return LOperationOutcome::Refused(kSalespeopleNameControl, "Name", kExistsText);
  if (!oneFile && !CreateSalesPerson(folder, newName.c_str()))
    return LOperationOutcome::Failed("The salesperson could not be saved.");
  LReferenceRewrite rewrite;
  switch (RenameSalesPersonInTables(waiter, profile, oldName.c_str(), newName.c_str(), rewrite)) {
    case 1:
      // No reference was rewritten yet, so removing the record made above restores the earlier
      // state.
      if (!oneFile) (void)LDeleteRecord(folder, newName.c_str());
      return LOperationOutcome::Cancelled();
    case 2: return FromRewriteSalespeople(rewrite);
    default: break;
  }
  if (oneFile) {
    LDataRecord record;
    if (record.Load(folder, oldName.c_str())) {
      record.SetKey(newName.c_str());
      if (!record.Commit()) return LOperationOutcome::Failed("The salesperson could not be saved.");
    }
  } else if (LRecordExists(folder, oldName.c_str()) && !LDeleteRecord(folder, oldName.c_str())) {
    return LOperationOutcome::Failed("The old salesperson could not be removed.");
  }
  name = newName;
  return LOperationOutcome::Saved();
}

LOperationOutcome DeleteSalesPeople(LWaitHandler* waiter, LProfile& profile, const LStringList& names) {
  if (!profile.m_salesPeople) return LOperationOutcome::Failed("The business is not open.");
  const char* folder = profile.m_salesPeople->Folder();
  LStringList changed;
  for (uint64_t i = 0; i < names.Count(); ++i) {
    if (!LRecordExists(folder, names[i])) continue;
    LReferenceRewrite rewrite;
    const int result = RenameSalesPersonInTables(waiter, profile, names[i], "", rewrite);
    // Gathered before the result is tested, so that records changed for a salesperson that then
    // fails are reported too, along with those of salespeople deleted earlier in the loop.
    for (uint64_t c = 0; c < rewrite.changed.Count(); ++c) changed.Add(rewrite.changed[c]);
    if (result != 0) {
      if (result == 1 && changed.Count() == 0) return LOperationOutcome::Cancelled();
      LOperationOutcome outcome = FromRewriteSalespeople(rewrite);
      outcome.changed = changed;
      return outcome;
    }
    if (!LDeleteRecord(folder, names[i])) {
      LOperationOutcome outcome = LOperationOutcome::Failed("The salesperson could not be removed.");
      outcome.changed = changed;
      return outcome;
    }
  }
  return LOperationOutcome::Saved();
}
