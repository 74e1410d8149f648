/*
 * Looks up the balancing account and hands both accounts to one joint move, treating a request
 * with nothing to move as done.
 */
#include "contacts/account_opening.h"

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "foundation/store/record_file.h"

bool AddToAccountOpeningBalance(const LProfile& profile, const char* accountNumber, int64_t amount) {
  LShortString accounts;
  // No amount, no number, no table or no such account counts as success, so false comes only from
  // the move.
  if (amount == 0 || !accountNumber || !*accountNumber || !profile.m_dataStore ||
      !profile.m_dataStore->TablePath(accounts, kAccountsTable) || !LRecordExists(accounts, accountNumber))
    return true;
  // Without a balancing account (balancing left empty) only the account itself moves.
  LShortString balancing;
  (void)FindAccountInTable(accounts, kHistoricalBalancing, balancing);
  return LMoveOpeningBalance(accounts, accountNumber, balancing, amount);
}
