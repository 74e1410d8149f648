// The cash flow statement.
#include "reports/cash_flow.h"

#include "business/context/profile.h"
#include "foundation/text/format.h"

// Derives a period's cash flow from net income and the classified accounts, turning each account's
// amount round to get its effect on cash. Generate loads the balances twice into the same member:
// first everything up to the day before the period, which gives the opening cash, then the period
// itself, which gives the rows. The opening figure must therefore be finished before the second
// load. The rows of an activity and its sum come from one pass over the accounts, and opening cash
// plus the three activities makes the closing cash.
int64_t LSumCashFlowClassification(const LStatementBalances& balances, int classification) {
  int64_t total = 0;
  for (const LStatementAccount& account : balances.Accounts()) {
    if (account.classification == classification) LSubtractMoney(total, account.amount);
  }
  return total;
}

// Both the period and the list pointer are kept as references, so the caller's variables must
// outlive the report, and the pointer's value is read when the report is generated, not here.
LCashFlowReport::LCashFlowReport(LProfile* profile, const LReportPeriod& period, const LBusinessRate* const& businesses)
    : LReport(profile, kStatementColumns, false, true), m_period(period), m_businesses(businesses) {
  Title = "Cash Flow Statement";
}

void LCashFlowReport::Generate(LWindow*) {
  RowCount = 0;
  LProfile& profile = *Business;
  LSetReportPeriodSubtitle(*this, m_period);
  // The cash at the beginning: the books up to the day before the period.
  LShortString dayBefore;
  LFormatReportDayBefore(m_period.start, dayBefore);
  if (!m_balances.Load(profile, m_businesses, "", dayBefore.c_str())) {
    LAddStatementProblemRow(*this, m_balances.Problem());
    return;
  }
  // With a net income of 50000 and amounts summing to 20000 operating, 30000 investing and -10000
  // financing, the opening cash is 50000 - 20000 - 30000 + 10000 = 10000.
  int64_t beginning = LStatementNetIncome(m_balances);
  for (int classification : {kCashFlowOperating, kCashFlowInvesting, kCashFlowFinancing})
    LAddMoney(beginning, LSumCashFlowClassification(m_balances, classification));

  if (!m_balances.Load(profile, m_businesses, m_period.start, m_period.end)) {
    LAddStatementProblemRow(*this, m_balances.Problem());
    return;
  }
  LSetStatementNotice(*this, m_balances.Notice());
  // Must be read before the first amount row: the row helpers below and AddClassificationRows take
  // the parentheses and zero settings from it.
  m_options = LReadStatementOptions(profile);
  const int64_t netIncome = LStatementNetIncome(m_balances);

  LShortString amount;
  auto amountRow = [&](int kind, int indent, int trailing, const char* label, int64_t value, int format) {
    LFormatReportMoney(profile, value, amount, m_options.parentheses);
    LReportRow* row = AddRow(kind, indent, trailing, false, {label, amount.c_str()});
    if (format) row->SetCellFormat(1, format);
  };
  auto blank = [&] { AddRow(kReportRowData, 0, 0, false, {"", ""}); };

  AddRow(kReportRowTotal, 1, 0, false, {"OPERATING ACTIVITIES", ""});
  amountRow(kReportRowData, 2, 2, "Net Income", netIncome, 0);
  AddRow(kReportRowData, 2, 0, false, {"Adjustments to reconcile Net Income to net cash provided by operations:", ""});
  int64_t operating = netIncome;
  LAddMoney(operating, AddClassificationRows(kCashFlowOperating));
  amountRow(kReportRowTotal, 1, 0, "Net Cash provided by Operating Activities", operating, kReportCellLineAbove);

  auto activity = [&](int classification, const char* heading, const char* totalLabel) -> int64_t {
    // The test is on the sum, so accounts of 300 and -300 hide the activity together with its
    // rows. The cash change is not affected, since the part left out is 0.
    if (!m_options.includeZero && LSumCashFlowClassification(m_balances, classification) == 0) return 0;
    blank();
    AddRow(kReportRowTotal, 1, 0, false, {heading, ""});
    int64_t total = AddClassificationRows(classification);
    amountRow(kReportRowTotal, 1, 0, totalLabel, total, kReportCellLineAbove);
    return total;
  };
  int64_t change = operating;
  LAddMoney(change, activity(kCashFlowInvesting, "INVESTING ACTIVITIES", "Net Cash provided by Investing Activities"));
  LAddMoney(change, activity(kCashFlowFinancing, "FINANCING ACTIVITIES", "Net Cash provided by Financing Activities"));
  blank();
  amountRow(kReportRowData, 1, 0, "Net Cash change for the Period", change, kReportCellLineAbove);
  blank();
  amountRow(kReportRowData, 1, 0, "Cash at beginning of the period", beginning, kReportCellLineAbove);
  blank();
  int64_t end = beginning;
  LAddMoney(end, change);
  amountRow(kReportRowTotal, 0, 0, "Cash at end of the Period", end, kReportCellDoubleLineUnder);
  // Serves as a flag here, not as a count: 1 when opening cash, net income or change is non-zero.
  RowCount = beginning != 0 || netIncome != 0 || change != 0 ? 1 : 0;
}

int64_t LCashFlowReport::AddClassificationRows(int classification) {
  LProfile& profile = *Business;
  int64_t total = 0;
  LShortString label, amount;
  for (const LStatementAccount& account : m_balances.Accounts()) {
    if (account.classification != classification) continue;
    int64_t effect = 0;
    // Subtracts from 0 instead of writing -amount, because negating the smallest int64_t
    // overflows.
    LSubtractMoney(effect, account.amount);
    LAddMoney(total, effect);
    if (account.amount == 0 && !m_options.includeZero) continue;
    LStatementAccountLabel(account, label);
    LFormatReportMoney(profile, effect, amount, m_options.parentheses);
    AddRow(kReportRowData, 4, 2, false, {label.c_str(), amount.c_str()});
  }
  return total;
}

bool LCashFlowReport::OpenRow(LWindow*, const LStringList& cells, LReportDrillDown* drillDown) {
  // A row summed over several businesses belongs to no single one whose account could be opened.
  if (m_businesses) return false;
  return LOpenStatementAccountRow(*Business, cells, m_period, drillDown);
}

bool ShowCashFlowReport(LWindow* parent, LProfile* profile, const LReportPeriod& period,
                        const LBusinessRate* businesses) {
  LCashFlowReport report(profile, period, businesses);
  return report.Show(parent);
}
