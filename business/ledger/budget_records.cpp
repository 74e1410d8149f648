// The budget record: its fiscal year and rows, numbering and totals.
#include "business/ledger/budget_records.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/records/document_numbers.h"

namespace {

const char* const kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A stored whole number (optional sign, digits, within 64 bits); false for anything else. An
// absent or empty field is 0.
bool ReadStoredAmount(const LDataRecord& record, const char* name, int64_t* value) {
  return record.ReadInt64ForChange(name, 0, value);
}

// On overflow the wrapped result is still stored in sum, so a caller must give the sum up when
// this returns false.
bool AddChecked(int64_t& sum, int64_t amount) { return !__builtin_add_overflow(sum, amount, &sum); }

LTime LocalMidnight(int year, int month, int day) {
  LTime t = 0;
  return LMakeTime(&t, year, month, day, 0, 0, 0);
}

}  // namespace

bool LBudgetFiscalYear::IsValid() const {
  // The month is tested before the day because the length of the month depends on it. Starting at
  // 1971 keeps local midnight above 0 in every time zone; 1 January 1970 east of Greenwich would
  // fall before the epoch.
  return year >= 1971 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= LGetDaysInMonth(year, month);
}

bool LBudgetFiscalYear::Bounds(LTime* start, LTime* end) const {
  *start = *end = 0;
  if (!IsValid()) return false;
  const LTime first = LocalMidnight(year, month, day);
  // The same date a year on (29 February rolls to 1 March), minus one day, at 23:59:59.
  LTime anniversary = 0;
  struct tm parts = {};
  parts.tm_year = year + 1 - 1900;
  parts.tm_mon = month - 1;
  // mktime carries parts that are out of range: a year from 1 January 2024 asks for day 0 of
  // January 2025 and gets 31 December 2024, and one from 29 February 2024 ends on 28 February
  // 2025.
  parts.tm_mday = day - 1;
  parts.tm_hour = 23;
  parts.tm_min = 59;
  parts.tm_sec = 59;
  // Lets the library work out whether summer time applies on the last day, which may differ from
  // the first.
  parts.tm_isdst = -1;
  anniversary = static_cast<LTime>(mktime(&parts));
  // Also catches a failed mktime, whose -1 lies below any valid start.
  if (first <= 0 || anniversary <= first) return false;
  *start = first;
  *end = anniversary;
  return true;
}

void LBudgetFiscalYear::MonthLabel(int i, LShortString& out) const {
  // Counts months from January of the first year: for a year from April 2024, column 9 gives 3 + 9
  // = 12, which is Jan 2025.
  const int m = (month - 1) + i;
  const std::string text = std::string(kMonthAbbreviations[m % 12]) + " " + std::to_string(year + m / 12);
  out = text.c_str();
}

// The stored values are passed on untested, so callers that need a real date go through IsValid or
// Bounds.
LBudgetFiscalYear LReadBudgetFiscalYear(const LDataRecord& budget) {
  LBudgetFiscalYear fiscal;
  fiscal.year = budget.GetInt("FiscalYear", 2000);
  fiscal.month = budget.GetInt("FiscalMonth", 1);
  fiscal.day = budget.GetInt("FiscalDay", 1);
  return fiscal;
}

int LBudgetType(const LDataRecord& budget) { return budget.GetInt("BudgetType", kBudgetProfitAndLoss); }

void LBudgetRowField(int row, const char* suffix, LShortString& out) {
  const std::string name = "Account" + std::to_string(row) + suffix;
  out = name.c_str();
}

int LBudgetRowCount(const LDataRecord& budget) {
  const int count = budget.GetInt("Count", 0);
  if (count <= 0) return 0;
  // With a Count of 500 and Account12 fields as the last on file, 12 rows are read.
  return std::min(count, budget.LastNumberedField("Account"));
}

bool AssignNewBudgetKey(LProfile& profile, LDataRecord& record) {
  LShortString misc;
  if (!profile.m_budgets || !LOpenMiscTable(profile, misc)) return false;
  const LNumberCounter counter{misc.c_str(), kMiscBudget, "Number", 10000, LNumberPrefix::kBudget, nullptr};
  return LNumberNewDocument(counter, profile.m_budgets->Folder(), &record);
}

// Works in two passes: every month of every row is read and summed before the first total is set,
// so a damaged field in the last row leaves the totals of earlier rows as they were.
bool RecalculateBudgetTotals(LDataRecord& budget) {
  const int months = LReadBudgetFiscalYear(budget).MonthCount();
  const int rows = LBudgetRowCount(budget);
  std::vector<int64_t> totals(static_cast<size_t>(rows), 0);
  LShortString name;
  for (int r = 1; r <= rows; ++r) {
    int64_t sum = 0;
    for (int m = 0; m < months; ++m) {
      LBudgetRowField(r, kBudgetMonthNames[m], name);
      int64_t amount = 0;
      if (!ReadStoredAmount(budget, name.c_str(), &amount) || !AddChecked(sum, amount)) return false;
    }
    totals[static_cast<size_t>(r - 1)] = sum;
  }
  for (int r = 1; r <= rows; ++r) {
    LBudgetRowField(r, "Total", name);
    int64_t stored = 0;
    const int64_t sum = totals[static_cast<size_t>(r - 1)];
    // An absent total reads as 0 and would seem to match a sum of 0, so HasField makes sure the
    // field is written. A total that is not a whole number is replaced, unlike a damaged month,
    // which stops the run.
    if (!ReadStoredAmount(budget, name.c_str(), &stored) || stored != sum || !budget.HasField(name.c_str()))
      budget.SetInt64(name.c_str(), sum);
  }
  return budget.Commit();
}

// Returns the total as stored and sums nothing, so month changes show only after
// RecalculateBudgetTotals has run.
int64_t GetBudgetAccountTotal(const LDataRecord& budget, const char* number) {
  const int rows = LBudgetRowCount(budget);
  LShortString name, stored;
  for (int r = 1; r <= rows; ++r) {
    LBudgetRowField(r, "Number", name);
    budget.GetString(name.c_str(), "", stored);
    if (strcmp(stored.c_str(), number) != 0) continue;
    LBudgetRowField(r, "Total", name);
    return budget.GetInt64(name.c_str(), 0);
  }
  return 0;
}

std::vector<LBudgetAccount> LBudgetAccounts(const LAccountBalanceEntry* list) {
  std::vector<LBudgetAccount> accounts;
  for (const LAccountBalanceEntry* e = list; e; e = e->next)
    accounts.push_back({e->number.c_str(), e->description.c_str(), e->type, e->subClass, e->header, e->amount, false});
  return accounts;
}

// A year from 1 April 2024 reads "Budget Apr 2024 - Mar 2025"; one from 15 April ends on 14 April
// and reads "Apr 2025". When the fiscal year is not valid, the start month and year serve as the
// end too.
void LBudgetDescription(const LBudgetFiscalYear& fiscal, LShortString& out) {
  LTime start = 0, end = 0;
  int endYear = fiscal.year, endMonth = fiscal.month;
  if (fiscal.Bounds(&start, &end)) {
    struct tm parts = {};
    const time_t t = static_cast<time_t>(end);
    localtime_r(&t, &parts);
    endYear = parts.tm_year + 1900;
    endMonth = parts.tm_mon + 1;
  }
  // Adding 12 before the remainder keeps a stored month of 0 inside the table: it gives 11, Dec,
  // rather than -1.
  const std::string text = std::string("Budget ") + kMonthAbbreviations[(fiscal.month - 1 + 12) % 12] + " " +
                           std::to_string(fiscal.year) + " - " + kMonthAbbreviations[(endMonth - 1 + 12) % 12] +
                           " " + std::to_string(endYear);
  out = text.c_str();
}
