// The budget vs actual report: the accounts' rows of one section, the non-zero test, then the two
// layouts (profit and loss, balance sheet).
#include "reports/budget_vs_actual.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/budget_records.h"
#include "foundation/store/data_record.h"
#include "reports/report_accounts.h"

namespace {

// Compares a budget with the actual account balances and lays the result out as a profit and loss
// statement or a balance sheet, depending on the budget's type. The constructor settles the title
// and the fiscal year's dates; Generate has the balances calculated, turns them into one list of
// accounts and hands that list to a Builder, which makes rows and sums of each section. All
// sections share the list, and an account is marked as taken when it is visited, so it is listed
// at most once. The sums then feed the lines between sections, such as gross profit.
const LReportColumn kBudgetColumns[] = {
    {"Account", 20, 0, kReportAlignLeft, 1},    {"Actual", 15, 0, kReportAlignRight, 0},
    {"Budget", 15, 0, kReportAlignRight, 0},    {"Difference", 15, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

// Headers nest at most this deep; a damaged chart whose header numbers would lead further is cut.
constexpr int kMaxHeaderDepth = 32;

struct Totals {
  int64_t actual = 0;
  int64_t budget = 0;
};

// Works on a copy because LSubtractMoney changes its first argument. A budget of 500 against an
// actual of 620 gives -120.
int64_t Difference(int64_t budget, int64_t actual) {
  int64_t d = budget;
  LSubtractMoney(d, actual);
  return d;
}

// Income of 450 against a budget of 500 leaves 50 and is red; an expense of 450 against 500 also
// leaves 50 and is green.
int32_t Mark(int type, int64_t difference) {
  switch (type) {
    case kAccountTypeAsset:
    case kAccountTypeIncome: return difference >= 0 ? kReportColourRed : kReportColourGreen;
    case kAccountTypeLiability:
    case kAccountTypeExpense: return difference < 0 ? kReportColourRed : kReportColourGreen;
    default: return kReportColourDefault;
  }
}

// An empty parent lifts the header condition and subClass -1 the subclass condition. With an empty
// parent, accounts at every depth match, so the taken marks alone keep AccountRows from listing a
// nested account again at the top level.
bool Matches(const LBudgetAccount& e, const char* parent, int type, int subClass) {
  if (e.type != type) return false;
  if (*parent && !IsUnderHeaderAccount(parent, e.number.c_str())) return false;
  return subClass == -1 || e.subClass == subClass;
}

class Builder {
 public:
  Builder(LReport& report, const LProfile& profile, const LDataRecord& budget, std::vector<LBudgetAccount>& entries,
          bool includeZero, bool parentheses)
      : m_report(report), m_business(profile), m_budget(budget), m_entries(entries), m_includeZero(includeZero),
        m_parentheses(parentheses) {}

  // Searches the matching accounts for a non-zero actual amount, going down into headers, whose
  // own amount is not looked at. Budgeted totals play no part. It neither reads nor sets the taken
  // marks, so asking does not change what is listed later.
  bool HasNonZero(const char* header, int type, int subClass, int depth = 0) const {
    // Headers that lead back to each other would recurse without end; past the limit the branch
    // counts as zero.
    if (depth > kMaxHeaderDepth) return false;
    for (const LBudgetAccount& e : m_entries) {
      if (!Matches(e, header, type, subClass)) continue;
      if (e.header ? HasNonZero(e.number.c_str(), type, subClass, depth + 1) : e.amount != 0) return true;
    }
    return false;
  }

  // The rows of the accounts of (type, subClass) under parent at level, summed into totals.
  void AccountRows(const char* parent, int level, Totals& totals, int type, int subClass, int sign) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
      if (m_entries[i].taken || !Matches(m_entries[i], parent, type, subClass)) continue;
      // Marked before the recursion, so that a header cannot be found again among its own
      // sub-accounts. The nested call marks those in turn, and the outer loop then passes over
      // them.
      m_entries[i].taken = true;
      const LBudgetAccount& e = m_entries[i];
      if (!e.header) {
        if (e.amount == 0 && !m_includeZero) continue;
        // Where sign is negative, the actual alone is turned round: an amount of -45000 with a
        // budget of 50000 shows 45000, 50000 and a difference of 5000. INT64_MIN has no positive
        // counterpart and becomes INT64_MAX.
        const int64_t actual = sign < 0 ? (e.amount == INT64_MIN ? INT64_MAX : -e.amount) : e.amount;
        const int64_t budget = GetBudgetAccountTotal(m_budget, e.number.c_str());
        const std::string label = e.number + " " + e.description;
        LReportRow* row = Amounts(kReportRowData, level, 0, label.c_str(), actual, budget, Difference(budget, actual));
        row->colour = Mark(type, Difference(budget, actual));
        LAddMoney(totals.actual, actual);
        LAddMoney(totals.budget, budget);
        // Counts accounts with a row of their own; headings and total rows are left out.
        ++m_report.RowCount;
        continue;
      }
      if (level > kMaxHeaderDepth || (!m_includeZero && !HasNonZero(e.number.c_str(), type, subClass))) continue;
      const std::string number = e.number, description = e.description;
      m_report.AddRow(kReportRowData, level, level, false, {description.c_str(), ""});
      // The header's own sums make its total row and are then added to the caller's. Accounts of
      // 100 and 250 under a header give a total row of 350 and raise the enclosing sums by 350 as
      // well.
      Totals own;
      AccountRows(number.c_str(), level + 1, own, type, subClass, sign);
      LAddMoney(totals.actual, own.actual);
      LAddMoney(totals.budget, own.budget);
      const std::string label = "Total " + description;
      const int64_t difference = Difference(own.budget, own.actual);
      LReportRow* row = Amounts(kReportRowData, level + 1, level, label.c_str(), own.actual, own.budget, difference);
      row->colour = Mark(type, difference);
    }
  }

  LReportRow* Amounts(int32_t kind, int first, int last, const char* label, int64_t actual, int64_t budget,
                      int64_t difference) {
    LShortString a, b, d;
    LFormatReportMoney(m_business, actual, a, m_parentheses);
    LFormatReportMoney(m_business, budget, b, m_parentheses);
    LFormatReportMoney(m_business, difference, d, m_parentheses);
    return m_report.AddRow(kind, first, last, false, {label, a.c_str(), b.c_str(), d.c_str()});
  }
  void Heading(const char* title) { m_report.AddRow(kReportRowTotal, 0, 0, false, {title, ""}); }
  void Blank(int count = 1) {
    for (int i = 0; i < count; ++i) m_report.AddRow(kReportRowData, 0, 0, false, {"", ""});
  }
  void Line(const char* label, int64_t actual, int64_t budget, int first, int32_t format) {
    LReportRow* row = Amounts(kReportRowTotal, first, 0, label, actual, budget, Difference(budget, actual));
    // Cells 1 to 3 are the amounts; the label in cell 0 keeps its format.
    for (int c = 1; c <= 3; ++c) row->SetCellFormat(c, format);
  }
  void SectionTotal(const char* label, const Totals& t) { Line(label, t.actual, t.budget, 1, kReportCellLineAbove); }

  bool Shows(int type, int subClass) const { return m_includeZero || HasNonZero("", type, subClass); }

 private:
  LReport& m_report;
  const LProfile& m_business;
  const LDataRecord& m_budget;
  // AccountRows changes the taken marks in here, so a list serves for one pass over the sections.
  std::vector<LBudgetAccount>& m_entries;
  bool m_includeZero;
  bool m_parentheses;
};

}  // namespace

LBudgetVsActualReport::LBudgetVsActualReport(LProfile* profile, const LDataRecord& budget, LBusinessRate* businesses)
    : LReport(profile, kBudgetColumns, true, false), m_budget(budget), m_businesses(businesses) {
  Title = LBudgetType(budget) == kBudgetProfitAndLoss ? "Profit and Loss Budget vs Actual"
                                                       : "Balance Sheet Budget vs Actual";
  LReportPeriod period;
  // Without valid bounds m_from stays empty, and Generate then returns before it calculates
  // anything.
  if (LReadBudgetFiscalYear(budget).Bounds(&period.start, &period.end)) {
    LFormatReportPeriodDates(period, m_from, m_to);
  }
  LSetReportPeriodSubtitle(*this, period);
}

void LBudgetVsActualReport::Generate(LWindow*) {
  RowCount = 0;
  if (!Business || m_from.IsEmpty()) return;
  LProfile& profile = *Business;
  LAccountBalanceRequest request(profile);
  request.m_fromDate = m_from;
  request.m_toDate = m_to;
  request.m_businesses = m_businesses;
  const bool cancelled = CalculateAccountBalances(nullptr, request);
  request.m_businesses = nullptr;  // the caller's list
  if (cancelled) return;
  std::vector<LBudgetAccount> entries = LBudgetAccounts(request.m_result.First());
  LDataRecord options;
  LReadReportOptions(profile, options);
  Builder rows(*this, profile, m_budget, entries, options.GetBool("IncludeZeroBalances", false),
               options.GetBool("UseParenthesesForNegative", false));

  if (LBudgetType(m_budget) == kBudgetProfitAndLoss) {
    Totals income, cost, expenses, otherIncome, otherExpenses;
    rows.Heading("Income");
    // Type 4 is split by subclass into Income (0) and Other Income (1), type 5 into Cost of Sales
    // (0), Expenses (1) and Other Expenses (2). An account of another subclass gets no row in this
    // layout.
    if (rows.Shows(4, 0)) {
      rows.AccountRows("", 1, income, 4, 0, -1);
      rows.SectionTotal("Total Income:", income);
      rows.Blank();
    }
    rows.Blank();
    if (rows.Shows(5, 0)) {
      rows.Heading("Cost of Sales");
      rows.AccountRows("", 1, cost, 5, 0, 1);
      rows.SectionTotal("Total Cost of Sales:", cost);
      rows.Blank(2);
    }
    // A section that was not shown has left its sums at zero, so the subtraction needs no special
    // case.
    int64_t grossActual = income.actual, grossBudget = income.budget;
    LSubtractMoney(grossActual, cost.actual);
    LSubtractMoney(grossBudget, cost.budget);
    rows.Line("Gross Profit", grossActual, grossBudget, 0, kReportCellLineUnder);
    rows.Blank(2);
    rows.Heading("Expenses");
    if (rows.Shows(5, 1)) {
      rows.AccountRows("", 1, expenses, 5, 1, 1);
      rows.SectionTotal("Total Expenses:", expenses);
      rows.Blank();
    }
    rows.Blank();
    if (rows.Shows(4, 1)) {
      rows.Heading("Other Income");
      rows.AccountRows("", 1, otherIncome, 4, 1, -1);
      rows.SectionTotal("Total Other Income:", otherIncome);
      rows.Blank(2);
    }
    if (rows.Shows(5, 2)) {
      rows.Heading("Other Expenses");
      rows.AccountRows("", 1, otherExpenses, 5, 2, 1);
      rows.SectionTotal("Total Other Expenses:", otherExpenses);
      rows.Blank(2);
    }
    // The sections' actual totals decide, not the rows: with zero balances included, rows may have
    // been counted although every total is 0, and RowCount then returns to 0.
    const bool hasData = income.actual || cost.actual || expenses.actual || otherIncome.actual || otherExpenses.actual;
    RowCount = hasData ? std::max(RowCount, 1) : 0;
    return;
  }

  Totals assets, liabilities, equity;
  rows.Heading("Assets");
  // Subclass -1 takes in every subclass. No section is tested with Shows here, so the headings and
  // totals appear even without accounts.
  rows.AccountRows("", 1, assets, 1, -1, 1);
  rows.SectionTotal("Total Assets:", assets);
  rows.Blank();
  rows.Heading("Liabilities");
  rows.AccountRows("", 1, liabilities, 2, -1, -1);
  rows.SectionTotal("Total Liabilities:", liabilities);
  rows.Blank();
  int64_t netActual = assets.actual, netBudget = assets.budget;
  LSubtractMoney(netActual, liabilities.actual);
  LSubtractMoney(netBudget, liabilities.budget);
  rows.Line("Net Assets", netActual, netBudget, 0, kReportCellDoubleLineUnder);
  rows.Blank();
  rows.Heading("Equity");
  // AccountRows needs sums to add to, but the total line below prints the net assets, so the
  // equity rows need not add up to it.
  rows.AccountRows("", 1, equity, 3, -1, -1);
  rows.SectionTotal("Total Equity:", Totals{netActual, netBudget});
  // In this layout the budgeted totals decide, not the actual ones.
  const bool hasData = assets.budget || liabilities.budget || netBudget;
  RowCount = hasData ? std::max(RowCount, 1) : 0;
}

bool ShowBudgetVsActualReport(LWindow* owner, LProfile& profile, const LDataRecord& budget) {
  LBudgetVsActualReport report(&profile, budget);
  return report.Show(owner);
}
