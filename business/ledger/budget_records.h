#pragma once
// The budget record of the table "Budgets": its fiscal year, its rows and their month amounts, the
// numbering of new budgets, and the totals and look-ups that the editor, the reports and the pages
// use.
//
// Amounts are int64 in minor units; sums are checked and a damaged month field (text that is not
// a whole number) makes a total refuse instead of writing a guess.
//
// Thread safety: reentrant; a business context and its records belong to one thread.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

class LProfile;

// The thirteen month fields of a budget row, in fiscal order ("Account%d" + name). The eighth and
// ninth keep the spellings that stored budgets and the web pages use.
inline constexpr const char* kBudgetMonthNames[13] = {
    "FirstMonth",  "SecondMonth", "ThirdMonth",    "FourthMonth",  "FifthMonth",  "SixthMonth",     "SeventhMonth",
    "EightMonth",  "NinethMonth", "TenthMonth",    "EleventhMonth", "TwelfthMonth", "ThirteenthMonth"};

// The budget kinds as BudgetType stores them (1 is stored by leaving the field out).
enum LBudgetType : int { kBudgetBalanceSheet = 0, kBudgetProfitAndLoss = 1 };

// Adjust Row Value: the months it changes (from the first, or from the current column) and whether
// the percentage raises or lowers them.
enum class LBudgetAdjustStart { kFirstMonth, kCurrentMonth };
enum class LBudgetAdjustWay { kIncrease, kDecrease };

// The fiscal year of a budget: FiscalYear (2000), FiscalMonth (1) and FiscalDay (1).
struct LBudgetFiscalYear {
  int year = 2000;
  int month = 1;
  int day = 1;
  // Twelve month columns when the year starts on the 1st, thirteen otherwise.
  int MonthCount() const { return day > 1 ? 13 : 12; }
  // True when year, month and day name a real calendar day of the years 1971 to 9999.
  bool IsValid() const;
  // The first second (00:00:00 local) and the last second (23:59:59 of the day before the same
  // date one year on). False, both 0, for a fiscal year that is not valid.
  bool Bounds(LTime* start, LTime* end) const;
  // "Mon YYYY" of month column i (0 for the first).
  void MonthLabel(int i, LShortString& out) const;
};
LBudgetFiscalYear LReadBudgetFiscalYear(const LDataRecord& budget);
int LBudgetType(const LDataRecord& budget);

// "Account<row><suffix>" of a 1-based row.
void LBudgetRowField(int row, const char* suffix, LShortString& out);
// The rows a record holds: Count, but never beyond the last numbered row field on file, so a
// damaged or huge Count reads no row that is not there. 0 for a negative Count.
int LBudgetRowCount(const LDataRecord& budget);

// Gives record a new budget number ("%s%d" of NumberPrefix and Number of the Misc record Budget,
// from 10000) and creates its file exclusively with the fields it holds, so that two processes
// never take one number; the record is then bound under it. False, record untouched, when no
// number could be had or the file not made.
[[nodiscard]] bool AssignNewBudgetKey(LProfile& profile, LDataRecord& record);

// Sums every row's month fields (twelve, or thirteen) into Account%dTotal where it differs and
// commits the record. False, nothing written, when a month field is not a whole number, a sum
// overflows or the save failed.
[[nodiscard]] bool RecalculateBudgetTotals(LDataRecord& budget);

// Account%dTotal of the first row whose Account%dNumber is number exactly; 0 when none.
int64_t GetBudgetAccountTotal(const LDataRecord& budget, const char* number);

// One account of the balance engine's list as the budget's rows and its report walk it: taken
// marks an account already placed, so that each is listed once.
struct LBudgetAccount {
  std::string number;
  std::string description;
  int type = 0;
  int subClass = 0;
  bool header = false;
  int64_t amount = 0;
  bool taken = false;
};
struct LAccountBalanceEntry;
// The accounts of a balance engine result, in its order (by number).
std::vector<LBudgetAccount> LBudgetAccounts(const LAccountBalanceEntry* list);

// "Budget Mon YYYY - Mon YYYY" of the first and last day of the fiscal year.
void LBudgetDescription(const LBudgetFiscalYear& fiscal, LShortString& out);
