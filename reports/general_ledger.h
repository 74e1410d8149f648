#pragma once
// The general ledger report: account by account, the ledger lines of a period in date order with
// a running balance, opened by the balance before the period and closed by the balance at its
// end with its side. Given one account number it covers that account ("General Ledger Account
// Report"), given none every account ("General Ledger Summary Report"). Opening a row asks for
// the report again.
//
// Each line is kept compactly (its day, amount and the place of its reference and description in
// one text store), so memory grows with the text the period holds, not with a copy of each whole
// ledger line.

#include <string>
#include <vector>

#include "reports/report_support.h"

class LGeneralLedgerReport : public LReport {
 public:
  // The period is the caller's; the account number (empty: every account) is copied.
  LGeneralLedgerReport(LProfile* profile, const LReportPeriod& period, const char* account);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return true; }

 private:
  struct Entry {
    int32_t day;  // YYYYMMDD, for the date order and the printed date
    uint16_t referenceLength;
    uint16_t descriptionLength;
    uint64_t text;   // offset of the reference in m_text; the description follows it
    int64_t amount;  // debit positive
  };
  struct AccountEntries {
    std::string number;
    std::vector<Entry> entries;
    int64_t opening = 0;
    bool hasOpening = false;
  };

  const LReportPeriod& m_period;
  LShortString m_account;
  std::vector<AccountEntries> m_accounts;
  std::string m_text;
};

bool ShowGeneralLedgerReport(LWindow* parent, LProfile* profile, const LReportPeriod& period, const char* account);
