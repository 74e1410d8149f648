#pragma once
// The account enquiry report: the ledger lines of one account between two dates, after a heading
// row and the opening balance, with a closing total; a header account continues with the accounts
// under it. Opening a line asks for the journal view of its transaction.
//
// Each account is listed once, also under nested headers (1110 under 1100 under 1000 appears
// under 1100 only), and its lines come in date order whatever order the day files are read in.

#include "reports/report_support.h"

class LReportAccounts;
struct LReportAccount;

class LAccountEnquiryReport : public LReport {
 public:
  // The period and account number are the caller's and must outlive the report.
  LAccountEnquiryReport(LProfile* profile, const LReportPeriod& period, const LShortString& account);
  void Generate(LWindow* parent) override;
  // A row with at least two cells asks for the journal view of its Reference cell and answers
  // true (the report is generated again once the view closes); other rows answer false.
  bool OpenRow(LWindow* parent, const LStringList& cells, LReportDrillDown* drillDown) override;

 private:
  int AddAccountRows(const LReportAccounts& accounts, const LReportAccount* account, const char* number,
                     int64_t& runningTotal, bool parentheses, std::vector<bool>& listed);

  const LReportPeriod& m_period;
  const LShortString& m_account;
};

// The signed balance of the account just before start: its opening balance and monthly balances
// up to the month before start's month, and the ledger lines from the first of that month to the
// day before start; the sign reversed for liability, equity and income accounts.
int64_t GetAccountOpeningBalance(const LReportAccount& account, const LProfile& profile, LTime start);
