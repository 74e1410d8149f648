#pragma once
// Renaming a customer: every document, payment and mileage entry that names it, then the customer
// record itself, as one operation that is either completed or reported exactly.
//
// The order makes every moment safe for a second process that records for the customer:
//   1. the new customer record is made as a copy of the old one (marked RenamingFrom, with the
//      Balance it copied), and CustomerRenames remembers old -> new: from here on both names are
//      customers, so no document names a name that does not exist;
//   2. the documents are rewritten, each under its own lock;
//   3. the old record is marked renamed under its lock, which reads its final Balance and stops
//      every further move to it; what it gained since the copy is added to the new record;
//   4. the old record is deleted and the tables are swept once more for documents that another
//      process wrote under the old name meanwhile (invoice recording follows CustomerRenames).
// A failure or cancel in step 2 leaves both customers in place and says which records changed;
// calling RenameCustomer again with the same names finishes the rename, UndoCustomerRename takes
// it back.
//
// Main thread when run in a progress task; otherwise any thread with its own context.

#include "business/context/operation_outcome.h"
#include "foundation/threads/progress_task.h"

class LProfile;
class LWaitHandler;

// On the new record while a rename is under way: the old name, and the Balance copied from it.
inline constexpr const char* kCustomerRenamingFrom = "RenamingFrom";
inline constexpr const char* kCustomerRenameBase = "RenameBaseBalance";

// The tables whose Customer field names a customer, in the order they are rewritten.
extern const char* const kCustomerReferenceTables[];
extern const size_t kCustomerReferenceTableCount;

// Renames the customer oldName to newName (both already checked as names by the caller; see
// SaveCustomer). Saved when done (also when the names are equal). Refused (control 17601) when
// another customer already has the new name, or oldName has no record and no rename of it is
// under way. Cancelled when the waiter cancelled before anything changed. Failed, with the
// records changed so far, when a record could not be written or the waiter cancelled part-way.
LOperationOutcome RenameCustomer(LWaitHandler* waiter, LProfile& profile, const char* oldName, const char* newName);

// Makes RenameCustomer the rename that recording an invoice runs when its customer is given a
// new name (business/documents/invoice_recording.h). Call at start-up.
void LInstallInvoiceCustomerRename();

// Takes back a rename from oldName to newName that did not finish: the documents go back to the
// old name, the new record's Balance moves since the copy go to the old one, the new record is
// removed. Refused when no such rename is under way.
LOperationOutcome UndoCustomerRename(LWaitHandler* waiter, LProfile& profile, const char* oldName,
                                     const char* newName);

// The progress task "Changing references to the customer" over RenameCustomer. result: 0 done,
// 1 cancelled before anything changed, 2 failed (outcome says what changed).
class LChangeCustomerNameTask : public LProgressTask {
 public:
  LChangeCustomerNameTask(LProfile& profile, const char* oldName, const char* newName)
      : LProgressTask("Changing references to the customer"), m_profile(profile), m_oldName(oldName),
        m_newName(newName) {}
  bool Work() override;

  LOperationOutcome outcome;

 private:
  LProfile& m_profile;
  const char* m_oldName;
  const char* m_newName;
};
