// The chart of accounts read once for a report, and the header-account rule.
#include "reports/report_accounts.h"

#include <cstdlib>
#include <cstring>

#include "business/context/profile.h"
#include "foundation/text/scanning.h"
#include "reports/report_support.h"

// Without a table folder both containers stay empty, so Find returns null for every number.
LReportAccounts::LReportAccounts(const LProfile& profile) {
  LShortString folder;
  if (!LReportTableFolder(profile, "Accounts", folder)) return;
  for (LReportTableScan<LDataRecord> scan(folder.c_str()); scan.Next();) {
    LDataRecord& record = scan.Record();
    LReportAccount account;
    account.number = record.Key();
    LShortString text;
    record.GetString("Description", "", text);
    account.description = text.c_str();
    account.type = record.GetInt("Type", 0);
    account.header = record.GetBool("Header", false);
    account.deleted = record.GetBool("Deleted", false);
    account.openingBalance = record.GetInt64("OpeningBalance", 0);
    account.firstMonth = record.GetInt("BalanceFirst", -1);
    // Picks out the fields named "Balance" plus digits only: "Balance240" is month 240, while
    // "BalanceFirst" and "Balance12x" are skipped. The upper bound keeps the month within int32_t.
    for (const LDataField* field = record.FirstField(); field; field = field->m_next) {
      if (!field->IsLive() || strncmp(field->m_name, "Balance", 7) != 0) continue;
      const char* digits = field->m_name + 7;
      if (*digits < '0' || *digits > '9') continue;
      char* end = nullptr;
      long month = strtol(digits, &end, 10);
      if (*end || month > 100000 * 12) continue;
      account.monthBalances[static_cast<int32_t>(month)] = LParseInt64(field->m_value.c_str());
    }
    // Must run before the push_back: size() is the index the account is about to get, and its
    // number is still unmoved. If a number repeats, Find keeps giving the first.
    m_byNumber.emplace(account.number, m_accounts.size());
    m_accounts.push_back(std::move(account));
  }
}

const LReportAccount* LReportAccounts::Find(const char* number) const {
  // A null number is looked up as the empty string.
  auto found = m_byNumber.find(number ? number : "");
  return found == m_byNumber.end() ? nullptr : &m_accounts[found->second];
}

bool IsUnderHeaderAccount(const char* headerNumber, const char* accountNumber) {
  if (!headerNumber || !accountNumber) return false;
  size_t length = strlen(headerNumber);
  size_t stripped = length;
  while (stripped > 0 && headerNumber[stripped - 1] == '0') --stripped;
  // A header of zeros only would otherwise match every account.
  if (stripped == 0) return false;
  if (strncmp(accountNumber, headerNumber, stripped) != 0) return false;
  // Header 1200 strips to "12", so 1250 is under it and 1300 is not. A header without trailing
  // zeros, such as 1234, has nothing under it, as both comparisons use the same text.
  return strncmp(accountNumber, headerNumber, length) != 0;
}
