// The income statement and its analysis against a previous period.
#include "reports/income_statements.h"

#include "business/context/profile.h"
#include "foundation/text/format.h"
#include "reports/report_accounts.h"

// Prints the income statement, and its comparison of two periods, from this one table of five
// sections. Each Generate loads balances and options into members, then goes through the sections
// in a fixed order, and a recursive AddSection writes the account rows and returns their total.
// The totals collect in arrays indexed like the table, from which ProfitsOf works out the profit
// rows printed between sections. Loading must come first, because the recursion reads the members.
// A load that fails leaves a problem row and ends the report.
const LIncomeSection kIncomeSections[5] = {
    {"Income", "Total Income:", kAccountTypeIncome, 0, -1},
    {"Cost of Sales", "Total Cost of Sales:", kAccountTypeExpense, 0, 1},
    {"Expenses", "Total Expenses:", kAccountTypeExpense, 1, 1},
    {"Other Income", "Total Other Income:", kAccountTypeIncome, 1, -1},
    {"Other Expenses", "Total Other Expenses:", kAccountTypeExpense, 2, 1},
};

namespace {

// These values index both kIncomeSections and the arrays of totals, so their order must stay that
// of the table.
enum { kIncome, kCostOfSales, kExpenses, kOtherIncome, kOtherExpenses };

// Rows of the analysis pass four cells in this order; AddAmountsRow relies on the difference being
// cell 3.
const LReportColumn kAnalysisColumns[] = {
    {"Account", 32, 0, kReportAlignLeft, 1},          {"This Period", 15, 0, kReportAlignRight, 0},
    {"Previous Period", 15, 0, kReportAlignRight, 0}, {"Difference", 15, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

// The profits of the five section totals: gross (income less cost of sales), operating (gross
// less expenses) and net (operating plus other income less other expenses).
struct Profits {
  int64_t gross = 0;
  int64_t operating = 0;
  int64_t net = 0;
};
// Totals of 1000, 400, 350, 50 and 20 give a gross profit of 600, an operating profit of 250 and a
// net profit of 280. It may be called before all sections are filled: the missing ones count as
// zero, and only the profits whose sections are done mean anything yet.
Profits ProfitsOf(const int64_t* totals) {
  Profits p;
  p.gross = totals[kIncome];
  LSubtractMoney(p.gross, totals[kCostOfSales]);
  p.operating = p.gross;
  LSubtractMoney(p.operating, totals[kExpenses]);
  p.net = p.operating;
  LAddMoney(p.net, totals[kOtherIncome]);
  LSubtractMoney(p.net, totals[kOtherExpenses]);
  return p;
}

}  // namespace

// ---- The statement ------------------------------------------------------------------------------

LIncomeStatementReport::LIncomeStatementReport(LProfile* profile, const LReportPeriod& period,
                                               const LBusinessRate* const& businesses)
    : LReport(profile, kStatementColumns, false, true), m_period(period), m_businesses(businesses) {
  Title = "Income Statement";
}

void LIncomeStatementReport::Generate(LWindow*) {
  RowCount = 0;
  LProfile& profile = *Business;
  LSetReportPeriodSubtitle(*this, m_period);
  // On failure RowCount stays 0 and no section is written after the problem row.
  if (!m_balances.Load(profile, m_businesses, m_period.start, m_period.end)) {
    LAddStatementProblemRow(*this, m_balances.Problem());
    return;
  }
  LSetStatementNotice(*this, m_balances.Notice());
  // Has to be read before the first section, since both the lambdas below and AddSection use it.
  m_options = LReadStatementOptions(profile);

  LShortString amount;
  auto blank = [&] { AddRow(kReportRowData, 0, 0, false, {"", ""}); };
  // The line style goes on cell 1, the amount, and leaves the label plain.
  auto totalRow = [&](const char* label, int64_t value, int indent, int format) {
    LFormatReportMoney(profile, value, amount, m_options.parentheses);
    AddRow(kReportRowTotal, indent, 0, false, {label, amount.c_str()})->SetCellFormat(1, format);
  };
  // A section that is not shown keeps its zero here, so the profits need no special case for it.
  int64_t totals[5] = {};
  // Income and expenses always show their heading; the other sections only when they show rows.
  auto section = [&](int index, int blanksAfter) {
    const LIncomeSection& s = kIncomeSections[index];
    const bool always = index == kIncome || index == kExpenses;
    // The null header asks about the whole section rather than the accounts under one header.
    const bool shown = m_options.includeZero || m_balances.HasNonZeroUnder(nullptr, s.type, s.subClass);
    if (always) AddRow(kReportRowTotal, 0, 0, false, {s.heading, ""});
    if (shown) {
      if (!always) AddRow(kReportRowTotal, 0, 0, false, {s.heading, ""});
      totals[index] = AddSection(nullptr, 1, s);
      totalRow(s.totalLabel, totals[index], 1, kReportCellLineAbove);
      // These blanks follow the total, and the one below belongs to the sections that always have
      // a heading. Income is thus followed by two blank rows when it has accounts and by one when
      // it has none; Cost of Sales by two or by nothing at all.
      for (int i = 0; i < blanksAfter; ++i) blank();
    }
    if (always) blank();
  };
  section(kIncome, 1);
  section(kCostOfSales, 2);
  // Only the gross profit is final at this point; the later sections are still zero, so the
  // profits are worked out again after each group of sections.
  Profits profits = ProfitsOf(totals);
  totalRow("Gross Profit", profits.gross, 0, kReportCellLineUnder);
  blank();
  blank();
  section(kExpenses, 1);
  profits = ProfitsOf(totals);
  totalRow("Total Operating Profit", profits.operating, 0, kReportCellLineAbove);
  blank();
  blank();
  section(kOtherIncome, 2);
  section(kOtherExpenses, 2);
  profits = ProfitsOf(totals);
  totalRow("Net Profit", profits.net, 0, kReportCellDoubleLineUnder);
  // RowCount serves as a flag here, not as a number of rows. Each section is tested rather than
  // the net profit, so income of 500 against expenses of 500 still counts as a report with
  // figures.
  for (int64_t total : totals) {
    if (total != 0) RowCount = 1;
  }
}

// Writes the accounts under parent (null for the top of the section) and returns their signed
// total. Each header calls it again one level deeper, so the depth of the recursion is that of the
// account tree.
int64_t LIncomeStatementReport::AddSection(const char* parent, int level, const LIncomeSection& section) {
  LProfile& profile = *Business;
  int64_t total = 0;
  LShortString label, amount;
  m_balances.Walk(parent, section.type, section.subClass, [&](const LStatementAccount& account) {
    if (!account.header) {
      // Leaving out a zero account cannot change the total.
      if (account.amount == 0 && !m_options.includeZero) return;
      // The sign comes from the section, and the total is summed from signed values, so the
      // printed rows add up to the printed total.
      int64_t value = LSignedAmount(section.sign, account.amount);
      LStatementAccountLabel(account, label);
      LFormatReportMoney(profile, value, amount, m_options.parentheses);
      AddRow(kReportRowData, level, level + 1, false, {label.c_str(), amount.c_str()});
      LAddMoney(total, value);
      return;
    }
    // Skips a header together with everything below it, so that no heading and "Total" row stand
    // around an empty group.
    if (!m_options.includeZero && !m_balances.HasNonZeroUnder(account.number.c_str(), section.type, section.subClass)) return;
    AddRow(kReportRowData, level, level, false, {account.description.c_str(), ""});
    // The heading row is already written, so the rows of the accounts below land between it and
    // the "Total" row that follows. Two accounts of 300 and 200 return 500, which is added to this
    // level's total once.
    int64_t subtotal = AddSection(account.number.c_str(), level + 1, section);
    LAddMoney(total, subtotal);
    LFormatToBuffer(label.Buffer(), LShortString::kSize, "Total %s", account.description.c_str());
    LFormatReportMoney(profile, subtotal, amount, m_options.parentheses);
    AddRow(kReportRowData, level + 1, level, false, {label.c_str(), amount.c_str()});
  });
  return total;
}

bool LIncomeStatementReport::OpenRow(LWindow*, const LStringList& cells, LReportDrillDown* drillDown) {
  // A statement made with a list of businesses does not open its rows, as the drill-down works on
  // the one business of this report.
  if (m_businesses) return false;
  return LOpenStatementAccountRow(*Business, cells, m_period, drillDown);
}

// The constructor takes the businesses pointer by reference; it binds to this function's
// parameter, which lives until Show has returned.
bool ShowIncomeStatementReport(LWindow* parent, LProfile* profile, const LReportPeriod& period,
                               const LBusinessRate* businesses) {
  LIncomeStatementReport report(profile, period, businesses);
  return report.Show(parent);
}

// ---- The analysis -------------------------------------------------------------------------------

LIncomeStatementAnalysisReport::LIncomeStatementAnalysisReport(LProfile* profile, const LReportPeriod& period,
                                                               const LReportPeriod& previous)
    : LReport(profile, kAnalysisColumns, true, true), m_period(period), m_previous(previous) {
  // The labels are fixed for the life of the report; Generate fills in the values beside them.
  Title = "Income Statement Analysis";
  SummaryLabel1 = "Period:";
  SummaryLabel2 = "Prev. period: ";
}

void LIncomeStatementAnalysisReport::AddAmountsRow(int kind, int indent, const char* label, const Totals& totals,
                                                   int format) {
  LProfile& profile = *Business;
  // The difference is this period less the previous one: 1200 now against 1500 before gives -300.
  int64_t difference = totals.now;
  LSubtractMoney(difference, totals.before);
  LShortString now, before, change;
  LFormatReportMoney(profile, totals.now, now, m_options.parentheses);
  LFormatReportMoney(profile, totals.before, before, m_options.parentheses);
  LFormatReportMoney(profile, difference, change, m_options.parentheses);
  LReportRow* row = AddRow(kind, indent, 0, false, {label, now.c_str(), before.c_str(), change.c_str()});
  // Zero means no line style. Otherwise the style goes on the difference cell alone.
  if (format) row->SetCellFormat(3, format);
}

void LIncomeStatementAnalysisReport::Generate(LWindow*) {
  RowCount = 0;
  LProfile& profile = *Business;
  // Pairs each period with the summary value it fills, so both date ranges are written by the same
  // code.
  for (auto [period, value] : {std::pair{&m_period, &SummaryValue1}, std::pair{&m_previous, &SummaryValue2}}) {
    LShortString from, to;
    LFormatReportDate(profile, period->start, from);
    LFormatReportDate(profile, period->end, to);
    LFormatToBuffer(value->Buffer(), LShortString::kSize, "%s to %s", from.c_str(), to.c_str());
  }
  // Both periods must load before any section is written, because every amounts row needs a figure
  // from each.
  if (!m_now.Load(profile, nullptr, m_period.start, m_period.end)) {
    LAddStatementProblemRow(*this, m_now.Problem());
    return;
  }
  if (!m_before.Load(profile, nullptr, m_previous.start, m_previous.end)) {
    LAddStatementProblemRow(*this, m_before.Problem());
    return;
  }
  LSetStatementNotice(*this, m_now.Notice());
  m_options = LReadStatementOptions(profile);

  auto heading = [&](const char* text) { AddRow(kReportRowTotal, 0, 0, false, {text, "", "", ""}); };
  auto blank = [&] { AddRow(kReportRowData, 0, 0, false, {"", "", "", ""}); };
  int64_t now[5] = {}, before[5] = {};
  auto section = [&](int index, int blanksAfter) {
    const LIncomeSection& s = kIncomeSections[index];
    const bool always = index == kIncome || index == kExpenses;
    // Activity in either period is enough to show the section, so one that has fallen to zero
    // still appears with its previous figures.
    const bool shown = m_options.includeZero || HasAccountsToShow(nullptr, s);
    if (always) heading(s.heading);
    if (shown) {
      if (!always) heading(s.heading);
      Totals totals = AddSection(nullptr, 1, s);
      now[index] = totals.now;
      before[index] = totals.before;
      AddAmountsRow(kReportRowTotal, 1, s.totalLabel, totals, kReportCellLineAbove);
      for (int i = 0; i < blanksAfter; ++i) blank();
    }
    if (always) blank();
  };
  section(kIncome, 1);
  section(kCostOfSales, 2);
  // The two arrays go through ProfitsOf separately, and AddAmountsRow then takes the difference of
  // the two profits.
  AddAmountsRow(kReportRowTotal, 1, "Gross Profit", {ProfitsOf(now).gross, ProfitsOf(before).gross},
                kReportCellDoubleLineUnder);
  blank();
  blank();
  section(kExpenses, 1);
  AddAmountsRow(kReportRowTotal, 1, "Total Operating Profit", {ProfitsOf(now).operating, ProfitsOf(before).operating},
                kReportCellLineAbove);
  blank();
  blank();
  section(kOtherIncome, 2);
  section(kOtherExpenses, 2);
  AddAmountsRow(kReportRowTotal, 1, "Net Profit", {ProfitsOf(now).net, ProfitsOf(before).net},
                kReportCellDoubleLineUnder);
  // Set to 1 when any section has a total in either period, so a business with figures only in the
  // previous period does not count as empty.
  for (int i = 0; i < 5; ++i) {
    if (now[i] != 0 || before[i] != 0) RowCount = 1;
  }
}

bool LIncomeStatementAnalysisReport::HasAccountsToShow(const char* header, const LIncomeSection& section) const {
  return m_now.HasNonZeroUnder(header, section.type, section.subClass) ||
         m_before.HasNonZeroUnder(header, section.type, section.subClass);
}

// Walks the accounts once, by the current balances, and carries both periods' totals up through
// the recursion side by side.
LIncomeStatementAnalysisReport::Totals LIncomeStatementAnalysisReport::AddSection(const char* parent, int level,
                                                                                  const LIncomeSection& section) {
  Totals total;
  LShortString label;
  m_now.Walk(parent, section.type, section.subClass, [&](const LStatementAccount& account) {
    if (!account.header) {
      // The walk supplies the current amount only, so the previous one is looked up by account
      // number.
      const int64_t before = m_before.AmountOf(account.number.c_str());
      // Both amounts must be zero to leave the account out; 0 now and 700 before still makes a
      // row.
      if (account.amount == 0 && before == 0 && !m_options.includeZero) return;
      // Both amounts get the section's sign, so the difference compares figures of the same
      // direction.
      Totals row{LSignedAmount(section.sign, account.amount), LSignedAmount(section.sign, before)};
      LStatementAccountLabel(account, label);
      AddAmountsRow(kReportRowData, level, label.c_str(), row, 0);
      LAddMoney(total.now, row.now);
      LAddMoney(total.before, row.before);
      return;
    }
    if (!m_options.includeZero && !HasAccountsToShow(account.number.c_str(), section)) return;
    AddRow(kReportRowData, level, 0, false, {account.description.c_str(), "", "", ""});
    Totals subtotal = AddSection(account.number.c_str(), level + 1, section);
    LAddMoney(total.now, subtotal.now);
    LAddMoney(total.before, subtotal.before);
    // The label is written after the recursive call, which has a label of its own and leaves this
    // one alone.
    LFormatToBuffer(label.Buffer(), LShortString::kSize, "Total %s", account.description.c_str());
    AddAmountsRow(kReportRowData, level + 1, label.c_str(), subtotal, 0);
  });
  return total;
}

bool LIncomeStatementAnalysisReport::OpenRow(LWindow*, const LStringList& cells, LReportDrillDown* drillDown) {
  // Opens the account for the current period, whichever column the user had in mind.
  return LOpenStatementAccountRow(*Business, cells, m_period, drillDown);
}

// Both periods are passed on by reference, so the caller's objects must last until Show returns.
bool ShowIncomeStatementAnalysisReport(LWindow* parent, LProfile* profile, const LReportPeriod& period,
                                       const LReportPeriod& previous) {
  LIncomeStatementAnalysisReport report(profile, period, previous);
  return report.Show(parent);
}
