#pragma once
// Salespeople (table SalesPerson, key = name, no other field): the salesperson dialog's save, the
// list's deletion, and the rename of the name across every table that carries it in SalesPerson.
//
// A rename makes the new record first, rewrites the references, then removes the old record, so a
// failure part-way leaves both names known and says which records changed. Outcomes of the dialog
// are about control 103.
//
// Main thread inside a progress task, or any thread with its own context.

#include "business/context/operation_outcome.h"
#include "contacts/reference_rewrite.h"
#include "foundation/threads/progress_task.h"

class LProfile;
class LWaitHandler;

// The tables whose SalesPerson field is rewritten, in order (purchase orders and recurring bills
// are not among them).
extern const char* const kSalesPersonReferenceTables[];
extern const size_t kSalesPersonReferenceTableCount;

// The dialog's OK. name is in/out: empty for a new salesperson, else the one being edited; on
// kSaved it holds the saved name. A changed name asks kChangeSalesPersonName first.
LOperationOutcome SaveSalesPerson(LWaitHandler* waiter, LProfile& profile, const char* typed, const LAnswers& answers,
                                  LShortString& name);

// Deletes each salesperson that has a record: its name is cleared from every document and
// customer, then the record is removed. Stops at the first failure, with the records changed.
LOperationOutcome DeleteSalesPeople(LWaitHandler* waiter, LProfile& profile, const LStringList& names);

// Sets SalesPerson = newName in every record of the tables whose SalesPerson equals oldName
// exactly. 0 done (also when the names are equal: nothing is written), 1 cancelled before it
// started, 2 stopped part-way (rewrite says where and what changed).
int RenameSalesPersonInTables(LWaitHandler* waiter, LProfile& profile, const char* oldName, const char* newName,
                              LReferenceRewrite& rewrite);

// "Changing references to the salesperson" over RenameSalesPersonInTables.
class LRenameSalesPersonTask : public LProgressTask {
 public:
  LRenameSalesPersonTask(LProfile& profile, const char* oldName, const char* newName)
      : LProgressTask("Changing references to the salesperson"), m_profile(profile), m_oldName(oldName),
        m_newName(newName) {}
  bool Work() override;

  LReferenceRewrite rewrite;

 private:
  LProfile& m_profile;
  const char* m_oldName;
  const char* m_newName;
};
