/*
 * Recognises drafts marked with an owner and deletes those whose owner is gone. For each drafts
 * table the sweep first collects candidate keys, from the look-up list or a full scan, then reads
 * each draft again and deletes it only if it still qualifies. ownerAlive may thus be asked twice
 * about the same owner.
 */
#include "business/documents/working_drafts.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"

bool LIsWorkingDraft(const LDataRecord& record) {
  LShortString owner;
  record.GetString(kLWorkingDraftField, "", owner);
  return !owner.IsEmpty();
}

int LSweepWorkingDrafts(LProfile& profile, const std::function<bool(const char* owner)>& ownerAlive) {
  int removed = 0;
  const LTableHandle* tables[] = {profile.m_draftInvoices.get(),    profile.m_draftOrders.get(),
                                  profile.m_draftQuotes.get(),      profile.m_draftCreditNotes.get(),
                                  profile.m_draftPOrders.get(),     profile.m_draftBills.get()};
  for (const LTableHandle* table : tables) {
    if (!table) continue;
    // Keys are gathered first and deleted afterwards, so the table doesn't change under the scan
    // that is walking it.
    std::vector<std::string> gone;
    LShortString owner;
    // The marked drafts from the look-up table; every draft when it cannot be used.
    std::vector<std::pair<std::string, std::string>> marked;
    if (LListWorkingDrafts(table->Folder(), marked)) {
      for (const auto& [key, markedOwner] : marked)
        if (!ownerAlive(markedOwner.c_str())) gone.push_back(key);
    } else {
      LDataTableScan scan(table->Folder());
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
        scan.Record().GetString(kLWorkingDraftField, "", owner);
        if (!owner.IsEmpty() && !ownerAlive(owner.c_str())) gone.emplace_back(scan.Record().Key());
      }
    }
    for (const std::string& key : gone) {
      // Read again: a Save as Draft may have taken the mark off meanwhile.
      LDataRecord draft;
      // A draft that no longer loads is passed over and not counted.
      if (!draft.Load(table->Folder(), key.c_str())) continue;
      draft.GetString(kLWorkingDraftField, "", owner);
      // The owner is already copied into its own string, so the record can be let go before its
      // file is deleted.
      draft.Reset();
      if (!owner.IsEmpty() && !ownerAlive(owner.c_str()) && LDeleteRecord(table->Folder(), key.c_str())) ++removed;
    }
  }
  return removed;
}
