// The chart of accounts report.
#include "reports/chart_of_accounts_report.h"

#include "reports/report_accounts.h"

namespace {

// Lists the accounts that are not deleted under a heading for each account type, with the side on
// which each normally stands. Generate reads the accounts once and goes through them again for
// every section. The order of kSections is the order of the headings, and an account whose type is
// not in that table gets no row.
const LReportColumn kChartColumns[] = {
    {"Account", 20, 0, kReportAlignLeft, 0},
    {"Description", 10, 0, kReportAlignLeft, 1},
    {"Normal Sign", 22, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

const struct {
  const char* name;
  int type;
} kSections[] = {{"Asset", kAccountTypeAsset},
                 {"Income", kAccountTypeIncome},
                 {"Liability", kAccountTypeLiability},
                 {"Expense", kAccountTypeExpense},
                 {"Equity", kAccountTypeEquity}};

}  // namespace

LChartOfAccountsReport::LChartOfAccountsReport(LProfile* profile) : LReport(profile, kChartColumns, true, true) {
  Title = "Chart Of Accounts";
}

void LChartOfAccountsReport::Generate(LWindow*) {
  RowCount = 0;
  // Read once, in account-number order; each section picks its accounts from it.
  LReportAccounts accounts(*Business);
  for (const auto& section : kSections) {
    AddRow(kReportRowTotal, 0, 0, false, {section.name, "", ""});
    for (const LReportAccount& account : accounts.All()) {
      if (account.deleted || account.type != section.type) continue;
      AddRow(kReportRowData, 1, 0, false,
             {account.number.c_str(), account.description.c_str(), LReadsReversed(account.type) ? "Credit" : "Debit"});
      // Headings are not counted, so a business without accounts still gets its five headings but
      // ends with a RowCount of 0.
      ++RowCount;
    }
  }
}

bool ShowChartOfAccountsReport(LWindow* parent, LProfile* profile) {
  LChartOfAccountsReport report(profile);
  return report.Show(parent);
}
