// The deposit account pull-down of the sales windows.
#include "ui/controls/cash_accounts.h"

#include "business/context/profile.h"
#include "business/ledger/chart_of_accounts.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/choice_controls.h"

void LFillCashAccountPullDown(LWindow* window, int id, const LProfile& profile) {
  LPullDownDeleteAll(window, id);
  (void)LPullDownAddItem(window, id, kCreateAccountItem);
  LShortString accounts;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(accounts, "Accounts")) return;
  LDataRecord account;
  LShortString description;
  for (LDataRecordIterator scan(accounts.c_str(), &account); account.IsBound(); scan.Next(&account)) {
    if (!account.GetBool("Cash", false) || account.GetBool("Deleted", false)) continue;
    description.Clear();
    account.GetString("Description", "", description);
    (void)LPullDownAddItem(window, id, description.c_str());
  }
}
