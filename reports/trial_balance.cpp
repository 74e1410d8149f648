// The trial balance report.
#include "reports/trial_balance.h"

#include "business/context/profile.h"
#include "business/ledger/ledger_reader.h"
#include "foundation/text/format.h"
#include "reports/account_enquiry.h"
#include "reports/drill_down.h"
#include "reports/report_accounts.h"
#include "reports/statement_balances.h"

namespace {

const LReportColumn kTrialBalanceColumns[] = {
    {"Account", 32, 0, kReportAlignLeft, 1},          {"Opening Balance", 15, 0, kReportAlignRight, 0},
    {"Debit", 15, 0, kReportAlignRight, 0},           {"Credit", 15, 0, kReportAlignRight, 0},
    {"Closing Balance", 15, 0, kReportAlignRight, 0}, kReportColumnsEnd,
};

struct AccountTotals {
  int64_t debit = 0;
  int64_t credit = 0;
};

void MoneyOrEmpty(const LProfile& business, int64_t amount, LShortString& out) {
  if (amount == 0) {
    out.Clear();
  } else {
    LFormatReportMoney(business, amount, out);
  }
}

}  // namespace

LTrialBalanceReport::LTrialBalanceReport(LProfile* business, const LReportPeriod& period, bool noDrillDown)
    : LReport(business, kTrialBalanceColumns, true, true), m_period(period), m_noDrillDown(noDrillDown) {
  Title = "Trial Balance";
  LSetReportPeriodSubtitle(*this, period);
}

void LTrialBalanceReport::Generate(LWindow*) {
  RowCount = 0;
  LSetReportPeriodSubtitle(*this, m_period);
  LProfile& business = *Business;
  LReportAccounts accounts(business);
  std::unordered_map<std::string, AccountTotals> totals;
  for (const LReportAccount& account : accounts.All()) {
    if (!account.deleted) totals.emplace(account.number, AccountTotals());
  }
  LShortString from, to;
  LFormatDate(m_period.start, from);
  LFormatDate(m_period.end, to);
  LLedgerReader reader;
  for (bool more = reader.Open(business, from.c_str(), to.c_str()); more; more = reader.Next()) {
    auto found = totals.find(reader.Line().account.c_str());
    if (found == totals.end()) continue;
    int64_t amount = reader.Line().amount;
    if (amount < 0) {
      LSubtractMoney(found->second.credit, amount);
    } else {
      LAddMoney(found->second.debit, amount);
    }
  }
  LDataRecord options;
  LReadReportOptions(business, options);
  bool includeZero = options.GetBool("IncludeZeroBalances", false);
  int64_t debitSum = 0, creditSum = 0;
  LShortString name, opening, debit, credit, closing;
  for (const LReportAccount& account : accounts.All()) {
    if (account.deleted) continue;
    const AccountTotals& sums = totals[account.number];
    int64_t movement = sums.debit;
    LSubtractMoney(movement, sums.credit);
    if (movement == 0 && !includeZero) continue;
    int64_t openingBalance = GetAccountOpeningBalance(account, business, m_period.start);
    int64_t debitShown = movement > 0 ? movement : 0;
    int64_t creditShown = 0;
    if (movement < 0) LSubtractMoney(creditShown, movement);
    int64_t change = movement;
    if (LReadsReversed(account.type)) {
      change = creditShown;
      LSubtractMoney(change, debitShown);
    }
    int64_t closingBalance = openingBalance;
    LAddMoney(closingBalance, change);
    LFormatToBuffer(name.Buffer(), LShortString::kSize, "%s %s", account.number.c_str(), account.description.c_str());
    MoneyOrEmpty(business, openingBalance, opening);
    MoneyOrEmpty(business, debitShown, debit);
    MoneyOrEmpty(business, creditShown, credit);
    MoneyOrEmpty(business, closingBalance, closing);
    AddRow(kReportRowData, 0, 0, false, {name.c_str(), opening.c_str(), debit.c_str(), credit.c_str(), closing.c_str()});
    LAddMoney(debitSum, debitShown);
    LAddMoney(creditSum, creditShown);
  }
  AddRow(kReportRowData, 0, 0, false, {"", "", "", ""});
  LFormatReportMoney(business, debitSum, debit);
  LFormatReportMoney(business, creditSum, credit);
  LReportRow* total = AddRow(kReportRowTotal, 0, 0, false, {"", "Total", debit.c_str(), credit.c_str()});
  total->SetCellFormat(2, kReportCellLineAbove);
  total->SetCellFormat(3, kReportCellLineAbove);
  RowCount = debitSum != 0 || creditSum != 0 ? 1 : 0;
}

bool LTrialBalanceReport::OpenRow(LWindow*, const LStringList& cells, LReportDrillDown* drillDown) {
  if (m_noDrillDown) return false;
  LShortString from, to;
  LFormatDate(m_period.start, from);
  LFormatDate(m_period.end, to);
  return LOpenStatementAccountRow(*Business, cells, from.c_str(), to.c_str(), drillDown);
}

bool ShowTrialBalanceReport(LWindow* parent, LProfile* business, LTime start, LTime end, bool noDrillDown) {
  LReportPeriod period{start, end};
  LTrialBalanceReport report(business, period, noDrillDown);
  return report.Show(parent);
}
