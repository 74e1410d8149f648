// The trial balance report.
#include "reports/trial_balance.h"

#include "business/context/profile.h"
#include "foundation/text/format.h"
#include "reports/account_enquiry.h"
#include "reports/drill_down.h"
#include "reports/report_accounts.h"
#include "reports/statement_balances.h"

namespace {

// The cells given to AddRow in Generate follow this order. OpenRow depends on the account label
// being in the first column.
const LReportColumn kTrialBalanceColumns[] = {
    {"Account", 32, 0, kReportAlignLeft, 1},          {"Opening Balance", 15, 0, kReportAlignRight, 0},
    {"Debit", 15, 0, kReportAlignRight, 0},           {"Credit", 15, 0, kReportAlignRight, 0},
    {"Closing Balance", 15, 0, kReportAlignRight, 0}, kReportColumnsEnd,
};

// A zero clears the buffer instead of leaving it alone, because Generate reuses the same buffers
// for each row and the previous account's figure would show again.
void MoneyOrEmpty(const LProfile& profile, int64_t amount, LShortString& out) {
  if (amount == 0) {
    out.Clear();
  } else {
    LFormatReportMoney(profile, amount, out);
  }
}

}  // namespace

// The report keeps a reference to the period, not a copy, so the caller's period must outlive it.
LTrialBalanceReport::LTrialBalanceReport(LProfile* profile, const LReportPeriod& period, bool noDrillDown)
    : LReport(profile, kTrialBalanceColumns, true, true), m_period(period), m_noDrillDown(noDrillDown) {
  Title = "Trial Balance";
  LSetReportPeriodSubtitle(*this, period);
}

void LTrialBalanceReport::Generate(LWindow*) {
  RowCount = 0;
  // The subtitle is set again because the referenced period may have changed since construction.
  LSetReportPeriodSubtitle(*this, m_period);
  LProfile& profile = *Business;
  // Each account's net movement over the period and its balance before it, both from the
  // balance engine: whole months from the month balances, part months from their day files.
  // The movement is the period's debits less its credits, as a sum of its ledger lines would be.
  LStatementBalances before, during;
  LShortString dayBefore;
  LFormatReportDayBefore(m_period.start, dayBefore);
  // The empty start date takes the opening figures from the beginning of the books. If the first
  // load fails the second is not run, so the row shows the first problem there is.
  if (!before.Load(profile, nullptr, "", dayBefore.c_str()) ||
      !during.Load(profile, nullptr, m_period.start, m_period.end)) {
    LAddStatementProblemRow(*this, before.Problem().empty() ? during.Problem() : before.Problem());
    return;
  }
  std::unordered_map<std::string, int64_t> opening, movement;
  for (const LStatementAccount& account : before.Accounts()) opening.emplace(account.number, account.amount);
  for (const LStatementAccount& account : during.Accounts()) movement.emplace(account.number, account.amount);
  LReportAccounts accounts(profile);
  LDataRecord options;
  LReadReportOptions(profile, options);
  bool includeZero = options.GetBool("IncludeZeroBalances", false);
  int64_t debitSum = 0, creditSum = 0;
  LShortString name, openingText, debit, credit, closing;
  // Rows follow the chart of accounts, not the balance lists; an account missing from either list
  // counts as 0 there.
  for (const LReportAccount& account : accounts.All()) {
    if (account.deleted) continue;
    auto moved = movement.find(account.number);
    const int64_t net = moved == movement.end() ? 0 : moved->second;
    // The test is on the net movement: an account with 500 debited and 500 credited is left out,
    // as is one with an opening balance that did not move, unless zero balances are included.
    if (net == 0 && !includeZero) continue;
    auto found = opening.find(account.number);
    const int64_t debitPositive = found == opening.end() ? 0 : found->second;
    const bool reversed = LReadsReversed(account.type);
    int64_t openingBalance = debitPositive;
    if (reversed) openingBalance = LSignedAmount(-1, debitPositive);
    // The net movement falls on one side only, so an account with debits of 500 and credits of 200
    // shows 300 under Debit and nothing under Credit.
    const int64_t debitShown = net > 0 ? net : 0;
    const int64_t creditShown = net < 0 ? LSignedAmount(-1, net) : 0;
    int64_t closingBalance = openingBalance;
    // Opening and closing are shown in the account's own reading direction, while Debit and Credit
    // are not turned. For a reversed account with -1000 before the period and a net of -200, the
    // opening is 1000, the credit 200 and the closing 1200.
    LAddMoney(closingBalance, reversed ? LSignedAmount(-1, net) : net);
    LFormatToBuffer(name.Buffer(), LShortString::kSize, "%s %s", account.number.c_str(), account.description.c_str());
    MoneyOrEmpty(profile, openingBalance, openingText);
    MoneyOrEmpty(profile, debitShown, debit);
    MoneyOrEmpty(profile, creditShown, credit);
    MoneyOrEmpty(profile, closingBalance, closing);
    AddRow(kReportRowData, 0, 0, false,
           {name.c_str(), openingText.c_str(), debit.c_str(), credit.c_str(), closing.c_str()});
    LAddMoney(debitSum, debitShown);
    LAddMoney(creditSum, creditShown);
  }
  LSetStatementNotice(*this, during.Notice());
  // Both rows have a cell under every column, as the CSV file's header promises.
  AddRow(kReportRowData, 0, 0, false, {"", "", "", "", ""});
  // Totals are formatted directly, not through MoneyOrEmpty, so a zero total still shows as a
  // figure.
  LFormatReportMoney(profile, debitSum, debit);
  LFormatReportMoney(profile, creditSum, credit);
  AddTotalRow({"", "Total", debit.c_str(), credit.c_str(), ""});
  // RowCount is a yes or no here, not a count. Rows listed only because zero balances are included
  // leave both sums at 0, and the report then counts as having no information.
  RowCount = debitSum != 0 || creditSum != 0 ? 1 : 0;
}

bool LTrialBalanceReport::OpenRow(LWindow*, const LStringList& cells, LReportDrillDown* drillDown) {
  if (m_noDrillDown) return false;
  return LOpenStatementAccountRow(*Business, cells, m_period, drillDown);
}

bool ShowTrialBalanceReport(LWindow* parent, LProfile* profile, LTime start, LTime end, bool noDrillDown) {
  // The period is declared before the report that refers to it, so it is destroyed after it.
  LReportPeriod period{start, end};
  LTrialBalanceReport report(profile, period, noDrillDown);
  return report.Show(parent);
}
