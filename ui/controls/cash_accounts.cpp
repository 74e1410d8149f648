// The deposit account pull-down of the sales windows.
#include "ui/controls/cash_accounts.h"

#include "business/context/profile.h"
#include "business/ledger/chart_of_accounts.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/choice_controls.h"

// The create item goes in first and so takes index 0, which LSelectCashAccount tests for.
void LFillCashAccountPullDown(LWindow* window, int id, const LProfile& profile) {
  LPullDownDeleteAll(window, id);
  (void)LPullDownAddItem(window, id, kCreateAccountItem);
  for (const std::string& account : LCashAccountDescriptions(profile)) (void)LPullDownAddItem(window, id, account.c_str());
}

void LSelectCashAccount(LWindow* window, int id, const LProfile& profile, const char* wanted) {
  int found = wanted && *wanted ? LPullDownFindItem(window, id, wanted) : -1;
  if (found < 0) {
    LShortString bank;
    LMainBankAccount(profile, bank);
    if (!bank.IsEmpty()) found = LPullDownFindItem(window, id, bank.c_str());
  }
  // With the create item at 0 and at least one account after it, index 1 is the first account. A
  // list of the create item alone gives 0.
  if (found < 0) found = LPullDownFindItem(window, id, kCreateAccountItem) == 0 && LPullDownGetCount(window, id) > 1 ? 1 : 0;
  LPullDownSelect(window, id, found);
}
