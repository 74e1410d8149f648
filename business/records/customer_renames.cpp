/*
 * Keeps one redirection per old customer name and chases chains of them to a customer record that
 * can be used, so a document still carrying an old name can be moved to the current one. Only
 * recording goes through OpenTable; lookup and removal take TablePath and treat its failure as no
 * redirection.
 */
#include "business/records/customer_renames.h"

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

bool OpenRenames(const LProfile& profile, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, kCustomerRenamesTable);
}

}  // namespace

bool RecordCustomerRename(const LProfile& profile, const char* from, const char* to) {
  LShortString folder;
  if (!from || !*from || !to || !OpenRenames(profile, folder)) return false;
  LDataRecord record;
  record.Get(folder, from);
  record.SetString(kCustomerRenamedTo, to);
  return record.Commit();
}

bool RemoveCustomerRename(const LProfile& profile, const char* from) {
  LShortString folder;
  if (!from || !*from || !profile.m_dataStore || !profile.m_dataStore->TablePath(folder, kCustomerRenamesTable))
    return true;
  if (!LRecordExists(folder, from)) return true;
  return LDeleteRecord(folder, from);
}

bool GetCustomerRename(const LProfile& profile, const char* from, LShortString& to) {
  to.Clear();
  LShortString folder;
  if (!from || !*from || !profile.m_dataStore || !profile.m_dataStore->TablePath(folder, kCustomerRenamesTable))
    return false;
  LDataRecord record;
  if (!record.Load(folder, from)) return false;
  record.GetString(kCustomerRenamedTo, "", to);
  return !to.IsEmpty();
}

bool FindRenamedCustomer(const LProfile& profile, const char* name, LShortString& out) {
  out.Clear();
  if (!profile.m_customers) return false;
  // Two strings are needed: GetCustomerRename clears its output before it reads the old name.
  LShortString current(name ? name : ""), next;
  // The cap ends a loop such as A to B to A; the equality test below catches only A to A.
  for (int step = 0; step < 16; ++step) {
    if (!GetCustomerRename(profile, current.c_str(), next) || next == current) return false;
    LDataRecord customer;
    // With A to B to C and B deleted or marked, the first step passes over B and the second
    // returns C.
    if (customer.Load(profile.m_customers->Folder(), next.c_str()) && !customer.HasField(kCustomerRenamedTo)) {
      out = next;
      return true;
    }
    current = next;
  }
  return false;
}

bool FollowCustomerRename(const LProfile& profile, LDataRecord& document) {
  LShortString customer, renamed;
  document.GetString("Customer", "", customer);
  if (customer.IsEmpty() || !FindRenamedCustomer(profile, customer.c_str(), renamed)) return false;
  document.SetString("Customer", renamed.c_str());
  // If this save fails, the caller's document already holds the new name in memory.
  return document.Commit();
}
