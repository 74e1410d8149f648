#pragma once
// The chart of accounts as the ledger reports read it: every Accounts record read once, in key
// order, with the fields the reports use, and the header-account rule.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/text/string.h"

class LProfile;

enum LAccountType : int {
  kAccountTypeAsset = 1,
  kAccountTypeLiability = 2,
  kAccountTypeEquity = 3,
  kAccountTypeIncome = 4,
  kAccountTypeExpense = 5,
};

struct LReportAccount {
  std::string number;
  std::string description;
  int type = 0;
  bool header = false;
  bool deleted = false;
  int64_t openingBalance = 0;
  // Balance<month index> of the months with postings, and BalanceFirst (-1 when missing).
  std::unordered_map<int32_t, int64_t> monthBalances;
  int32_t firstMonth = -1;
};

class LReportAccounts {
 public:
  // Reads every account of the business (none when it is closed).
  explicit LReportAccounts(const LProfile& profile);

  // The account of a number exactly as stored, or null.
  const LReportAccount* Find(const char* number) const;
  const std::vector<LReportAccount>& All() const { return m_accounts; }

 private:
  std::vector<LReportAccount> m_accounts;
  std::unordered_map<std::string, size_t> m_byNumber;
};

// True when the account falls under the header account: the header number without its trailing
// "0" characters is not empty and begins the account number, and the account number does not
// begin with the whole header number. Under 1000 fall 1100, 1110 and 1999, but not 1000 or 10001.
bool IsUnderHeaderAccount(const char* headerNumber, const char* accountNumber);

// Ledger amounts are debit positive; liability, equity and income accounts read with the sign
// reversed, so that their usual credit balances are positive.
inline bool LReadsReversed(int accountType) {
  return accountType == kAccountTypeLiability || accountType == kAccountTypeEquity || accountType == kAccountTypeIncome;
}
