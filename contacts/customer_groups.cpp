/*
 * Keeps the customer groups as records whose key is the group name, while customers refer to a
 * group by that name as text in their Group field. That link is why a rename has to rewrite
 * customers and a delete has to look for them first, both through IsCustomerGroupInUse. Typed
 * names pass CheckName before anything is written, and results go back as LOperationOutcome
 * values: refusals about the name, failures of the store, or a question the caller answers by
 * calling again.
 */
#include "contacts/customer_groups.h"

#include <strings.h>

#include <cstring>

#include "business/context/profile.h"
#include "business/records/record_keys.h"
#include "contacts/reference_rewrite.h"
#include "foundation/files/file_ops.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

constexpr int32_t kListControl = 101;
constexpr const char* kGroupsTable = "CustomerGroups";
const char* const kCustomersTable[] = {"Customers"};

LOperationOutcome RefuseName(const char* text) { return LOperationOutcome::Refused(kListControl, "Group", text); }

// The trimmed name, or a refusal when it cannot be a group.
bool CheckName(const char* folder, const char* typed, LShortString& name, LOperationOutcome& refusal) {
  // Trimming comes first, so the checks, the duplicate test and the stored key all work on the
  // same text: " Retail " and "Retail" are one group, and blanks alone count as empty.
  LTrimmedCopy(typed, name);
  switch (LCheckRecordKey(folder, name.c_str())) {
    case LKeyCheck::kOk: return true;
    case LKeyCheck::kEmpty: refusal = RefuseName("Customer group name cannot be blank. Please re-enter a name."); break;
    case LKeyCheck::kTooLong: refusal = RefuseName("The customer group name is too long."); break;
    case LKeyCheck::kBadCharacter:
      refusal = RefuseName("A name cannot hold control characters or the characters / and \\.");
      break;
  }
  return false;
}

// Does not look for an existing record of that name; both callers have ruled one out before they
// get here.
bool CreateGroup(const char* folder, const char* name) {
  LDataRecord record;
  record.Bind(folder, name);
  record.SetInt("Type", 0);
  return record.Commit();
}

}  // namespace

LOperationOutcome AddCustomerGroup(LProfile& profile, const char* typed) {
  LShortString folder, name;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, kGroupsTable))
    return LOperationOutcome::Failed("The business is not open.");
  LOperationOutcome refusal;
  if (!CheckName(folder, typed, name, refusal)) return refusal;
  if (LRecordExists(folder, name.c_str()))
    return RefuseName(
        "There is another group with the same name already exists. Do you want to try again with a different name?");
  if (!CreateGroup(folder, name.c_str())) return LOperationOutcome::Failed("The customer group could not be saved.");
  return LOperationOutcome::Saved();
}

// Works in two rounds when the group is in use: the first call returns the question with nothing
// written, the second carries the answer and runs all the checks again, since the groups may have
// changed in between. Then the order is new group, customers, old group, so that a stop at any
// point leaves each customer with a group that exists.
LOperationOutcome RenameCustomerGroup(LWaitHandler* waiter, LProfile& profile, const char* oldName, const char* typed,
                                      const LAnswers& answers) {
  LShortString folder, name;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, kGroupsTable))
    return LOperationOutcome::Failed("The business is not open.");
  LOperationOutcome refusal;
  if (!CheckName(folder, typed, name, refusal)) return refusal;
  if (!oldName || !*oldName) return RefuseName("Please select a customer group");
  // Only the identical spelling ends here as done. "retail" to "Retail" goes on, because the key
  // and the customers' Group fields still have to change.
  if (name == oldName) return LOperationOutcome::Saved();
  if (!LRecordExists(folder, oldName)) {
    char text[600];
    LFormatToBuffer(text, sizeof text, "The customer group '%s' no longer exists.", oldName);
    return RefuseName(text);
  }
  // Another group of that name; on a file system that ignores case the same spelling in other
  // letters is this group's own file.
  if (LRecordExists(folder, name.c_str()) && !LIsSameRecordFile(folder, oldName, name.c_str()))
    return RefuseName(
        "Another group with the same name already exists. Do you want to try again with a different name?");
  // Compares the old name exactly and comes before the first write, so asking or cancelling below
  // leaves groups and customers as they were.
  const bool inUse = IsCustomerGroupInUse(profile, oldName);
  if (inUse) {
    switch (answers.Get(LQuestion::kReplaceCustomerGroup)) {
      case LAnswer::kUnasked:
        return LOperationOutcome::Ask(LQuestion::kReplaceCustomerGroup,
                                      "This group is currently used in one or more customers. Do you wish to update "
                                      "the existing records with the new customer name?",
                                      "Confirm replace", "Confirm replace", "Cancel");
      case LAnswer::kNo: return LOperationOutcome::Cancelled();
      case LAnswer::kYes: break;
    }
  }
  // True when both spellings reach one file, as "retail" and "Retail" do where case is ignored.
  // Creating the new group would then write over the group being renamed, and deleting the old one
  // would remove the only file.
  const bool oneFile = LIsSameRecordFile(folder, oldName, name.c_str());
  // The new group exists before any customer names it, and the old one until none does.
  if (!oneFile && !CreateGroup(folder, name.c_str()))
    return LOperationOutcome::Failed("The customer group could not be saved.");
  LReferenceRewrite rewrite;
  // Skipped when no customer uses the group, which makes the rename a matter of the group's own
  // record.
  if (inUse && !RewriteReferences(waiter, profile, kCustomersTable, 1, "Group", oldName, name.c_str(), rewrite,
                                  kDefaultCustomerGroup)) {
    LOperationOutcome outcome = LOperationOutcome::Failed(
        "The customers of the group could not all be changed; both group names stay until it is done again.");
    // Some customers may already carry the new name at this point, so the failure passes on what
    // the rewrite changed.
    outcome.changed = rewrite.changed;
    return outcome;
  }
  if (oneFile) {
    // The record is loaded and given the new spelling as its key, in place of the create and
    // delete used for two separate files.
    LDataRecord record;
    if (!record.Load(folder, oldName)) return LOperationOutcome::Failed("The customer group could not be read.");
    record.SetKey(name.c_str());
    record.SetInt("Type", 0);
    if (!record.Commit()) return LOperationOutcome::Failed("The customer group could not be saved.");
  } else if (!LDeleteRecord(folder, oldName)) {
    // By now the customers that used the group name the new one, so a failure here leaves an
    // extra, unused group behind and no customer without one.
    return LOperationOutcome::Failed("The old customer group could not be removed.");
  }
  return LOperationOutcome::Saved();
}

// Each group is judged on its own and gets exactly one outcome, so outcome i belongs to groups[i]
// and a refusal does not stop those after it.
std::vector<LOperationOutcome> DeleteCustomerGroups(LProfile& profile, const LStringList& groups) {
  std::vector<LOperationOutcome> outcomes;
  LShortString folder;
  // A table that cannot be reached is reported only after the Default and in-use tests, so those
  // refusals keep their own texts.
  const bool open = profile.m_dataStore && profile.m_dataStore->TablePath(folder, kGroupsTable);
  for (uint64_t i = 0; i < groups.Count(); ++i) {
    const char* name = groups[i];
    if (strcasecmp(name, kDefaultCustomerGroup) == 0) {
      outcomes.push_back(RefuseName("The Default group should not be removed."));
    } else if (IsCustomerGroupInUse(profile, name)) {
      char text[800];
      LFormatToBuffer(text, sizeof text,
                      "The customer group '%s' has been assigned to a customer.\nPlease make sure '%s' is no longer "
                      "assigned to any customers before deleting this group.",
                      name, name);
      outcomes.push_back(RefuseName(text));
    } else if (!open || (LRecordExists(folder, name) && !LDeleteRecord(folder, name))) {
      outcomes.push_back(LOperationOutcome::Failed("The customer group could not be removed."));
    } else {
      // A group whose record is already gone also ends here: there is nothing to delete, and the
      // wanted state is reached.
      outcomes.push_back(LOperationOutcome::Saved());
    }
  }
  return outcomes;
}

bool IsCustomerGroupInUse(const LProfile& profile, const char* name) {
  // An empty name is never in use, and without a customers table no group is.
  if (!name || !*name || !profile.m_customers) return false;
  LDataTableScan scan(profile.m_customers->Folder());
  LShortString group;
  for (; scan.Record().IsBound(); scan.Next()) {
    // A customer without the field is read as "Default", so that group can be in use although no
    // record mentions it. The search stops at the first match.
    scan.Record().GetString("Group", kDefaultCustomerGroup, group);
    if (group == name) return true;
  }
  return false;
}

void ListCustomerGroupChoices(const LProfile& profile, LStringList& out) {
  LShortString folder;
  const bool have = profile.m_dataStore && profile.m_dataStore->TablePath(folder, kGroupsTable) &&
                    LDirectoryExists(folder.c_str());
  // Exactly one source supplies "Default": this line when no record has that name, otherwise the
  // scan below, at its place in the table. The item is there even when the table has no folder
  // yet. Items are appended; what out already holds stays.
  if (!have || !LRecordExists(folder, kDefaultCustomerGroup)) out.Add(kDefaultCustomerGroup);
  if (!have) return;
  LDataTableScan scan(folder.c_str());
  for (; scan.Record().IsBound(); scan.Next()) out.Add(scan.Record().Key());
}
