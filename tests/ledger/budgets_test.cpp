// Budgets: creation and numbering, the editor's rows and operations, the save with its conflict
// check, the totals and look-ups, damaged records, and the list with delete and find.
#include "ledger/budgets.h"

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <set>

#include "business/context/settings_records.h"
#include "tests/ledger/budget_fixture.h"

// Checks budgets from the stored record's side and the editor's side: a test creates one with the
// fixture's Create or writes a raw record with Write, changes it through an LBudgetEditor, and
// reads the fields back with Text. In an editor row, cells[0] is the total and cells[1] onward are
// the months, while ColumnTitles has the account column in front, so a month's title index is one
// higher than its cell index. Stored amounts are whole cents; the editor shows money text. The
// last test also starts a second process, which is given this environment.
extern char** environ;

namespace {

using BudgetsTest = LBudgetTest;

// Keeps the leading spaces of each row, so comparing the whole vector checks order, indentation
// and that no account is missing or listed twice.
std::vector<std::string> Accounts(const LBudgetEditor& editor) {
  std::vector<std::string> out;
  for (const LBudgetEditorRow& row : editor.Rows()) out.push_back(row.account);
  return out;
}

// A year that begins on the first day of a month fits into twelve calendar months; the mid-month
// case below needs one more.
TEST_F(BudgetsTest, AFirstOfJanuaryProfitAndLossBudgetHasTwelveMonthsAndTheChartInIncomeToExpenseOrder) {
  const std::string key = Create("2024-01-01");
  EXPECT_EQ(key, "10000");
  EXPECT_EQ(Text("Budgets", "10000", "Date"), "2024-01-01");
  EXPECT_EQ(Text("Budgets", "10000", "FiscalMonth"), "1");
  // A profit and loss budget leaves BudgetType empty; only the balance sheet kind stores a value
  // there.
  EXPECT_FALSE(Exists("Budgets", "10000") && Text("Budgets", "10000", "BudgetType") != "");
  LBudgetEditor editor;
  Open(editor, key);
  EXPECT_STREQ(editor.Title(), "Edit Budget");
  // 14 columns are the account, the total and twelve months, so index 2 is the first month and
  // index 13 the last.
  ASSERT_EQ(editor.ColumnTitles().size(), 14u);
  EXPECT_EQ(editor.ColumnTitles()[2], "Jan 2024");
  EXPECT_EQ(editor.ColumnTitles()[13], "Dec 2024");
  EXPECT_EQ(Text("Budgets", "10000", "Description"), "Budget Jan 2024 - Dec 2024");
  // Income, cost of sales, expenses under their header (indented by two), other income, other
  // expenses; each account once.
  const std::vector<std::string> expected = {"4110 Sales",  "6110 Rent",         "6000 Expenses", "  6200 Wages",
                                             "  6300 Phone", "4910 Other income", "6900 Interest"};
  EXPECT_EQ(Accounts(editor), expected);
  // Thirteen cells are the total and twelve months; a new budget shows them as empty text, not as
  // zero amounts.
  for (const LBudgetEditorRow& row : editor.Rows()) EXPECT_EQ(row.cells, std::vector<std::string>(13));
}

// A year from 15 March 2024 ends within March 2025, so that month appears at both ends and the
// budget needs a thirteenth month.
TEST_F(BudgetsTest, AMidMonthBalanceSheetBudgetHasThirteenMonthsAndStoresBudgetTypeZero) {
  const std::string key = Create("2024-03-15", false);
  EXPECT_EQ(Text("Budgets", key.c_str(), "BudgetType"), "0");
  EXPECT_EQ(Text("Budgets", key.c_str(), "FiscalDay"), "15");
  LBudgetEditor editor;
  Open(editor, key);
  ASSERT_EQ(editor.MonthCount(), 13);
  EXPECT_EQ(editor.ColumnTitles()[2], "Mar 2024");
  // Index 14 is the account column, the total column and then the thirteenth month.
  EXPECT_EQ(editor.ColumnTitles()[14], "Mar 2025");
  EXPECT_EQ(Text("Budgets", key.c_str(), "Description"), "Budget Mar 2024 - Mar 2025");
  // The balance sheet kind takes assets, liabilities and equity in that order and leaves the
  // income and expense accounts out.
  const std::vector<std::string> expected = {"1110 Bank", "1200 Receivables", "2100 Payables", "3000 Capital"};
  EXPECT_EQ(Accounts(editor), expected);
}

TEST_F(BudgetsTest, NumbersSkipARecordMadeElsewhereAndAStartThatIsNoRealDayIsRefused) {
  // Written straight to the table, this record does not move the stored counter. Creation
  // therefore has to notice that 10000 is taken and go on to 10001 without touching the record.
  Write("Budgets", "10000", "Description=made on the web");
  EXPECT_EQ(Create("2024-01-01"), "10001");
  EXPECT_EQ(Text("Budgets", "10000", "Description"), "made on the web");
  EXPECT_EQ(Create("2025-01-01"), "10002");
  // Number holds the next number to give out, not the last one used: after 10001 and 10002 it is
  // 10003.
  EXPECT_EQ(Text("Misc", kMiscBudget, "Number"), "10003");
  // These cover a day the month lacks, a month beyond 12, no text at all, trailing characters
  // after a date, and text without a date.
  for (const char* bad : {"2024-02-31", "2024-13-01", "", "2024-1-1x", "abc"}) {
    LBudgetCreateValues values;
    values.startDate = bad;
    LShortString key;
    LOperationOutcome outcome = CreateBudget(m_profile, values, key);
    EXPECT_TRUE(outcome.IsRefused()) << bad;
    EXPECT_EQ(outcome.control, 47602);
  }
  // A refused creation uses up no number, so the counter still stands where the last successful
  // one left it.
  EXPECT_EQ(Text("Misc", kMiscBudget, "Number"), "10003");
}

// Committing a cell also makes it the current one, and CopyAcross takes its starting month from
// there, so the order of the commits below decides what is copied.
TEST_F(BudgetsTest, CellsCopyAcrossAndTotalsFollowTheMonths) {
  LBudgetEditor editor;
  Open(editor, Create("2024-01-01"));
  const int sales = RowOf(editor, "4110");
  editor.CommitCell(sales, 3, "100");
  // Committed text is normalised to money text with a trailing space, which the comparisons must
  // include. The total in cells[0] is refreshed by the same commit.
  EXPECT_EQ(editor.Rows()[sales].cells[3], "$100.00 ");
  EXPECT_EQ(editor.Rows()[sales].cells[0], "$100.00 ");
  EXPECT_EQ(editor.CurrentColumn(), 3);
  // Copies from month 3 to the right up to month 12 and leaves months 1 and 2 alone: ten cells of
  // 100.00 give the total of 1,000.00.
  editor.CopyAcross(sales);
  EXPECT_EQ(editor.Rows()[sales].cells[1], "");
  EXPECT_EQ(editor.Rows()[sales].cells[2], "");
  for (int c = 3; c <= 12; ++c) EXPECT_EQ(editor.Rows()[sales].cells[c], "$100.00 ") << c;
  EXPECT_EQ(editor.Rows()[sales].cells[0], "$1,000.00 ");

  // From the last month only the cell itself is normalised; from an empty cell nothing is copied.
  editor.CommitCell(sales, 12, "7.5");
  editor.CopyAcross(sales);
  EXPECT_EQ(editor.Rows()[sales].cells[11], "$100.00 ");
  EXPECT_EQ(editor.Rows()[sales].cells[12], "$7.50 ");
  // A committed zero is kept as an empty cell, so this makes month 1 the empty current cell. Had
  // the copy gone ahead, the amounts from month 3 on would have been wiped.
  editor.CommitCell(sales, 1, "0");
  editor.CopyAcross(sales);
  EXPECT_EQ(editor.Rows()[sales].cells[2], "");
  EXPECT_EQ(editor.Rows()[sales].cells[3], "$100.00 ");

  std::vector<std::string> texts;
  // The month texts leave out the total, so texts[0] belongs to cells[1] and texts[5] to cells[6].
  editor.RowMonthTexts(sales, texts);
  ASSERT_EQ(texts.size(), 12u);
  texts.assign(12, "");
  texts[0] = "12.345";
  texts[5] = "-4";
  // Replaces all twelve months at once. 12.345 loses its third decimal and becomes 12.34, and with
  // -4.00 in month 6 the total is 8.34.
  editor.SetRowMonthTexts(sales, texts);
  EXPECT_EQ(editor.Rows()[sales].cells[1], "$12.34 ");
  EXPECT_EQ(editor.Rows()[sales].cells[6], "-$4.00 ");
  EXPECT_EQ(editor.Rows()[sales].cells[0], "$8.34 ");
  EXPECT_TRUE(editor.CanClear());
  editor.Clear();
  EXPECT_FALSE(editor.CanClear());
  // Clearing also forgets the current cell; -1 means there is none.
  EXPECT_EQ(editor.CurrentColumn(), -1);
}

// AdjustRow is given no row: it works on the row of the current cell, so every case first commits
// into the rent row.
TEST_F(BudgetsTest, AdjustRowValueIsExactAndTruncatesAndRefusesWhatIsNoPercentage) {
  LBudgetEditor editor;
  Open(editor, Create("2024-01-01"));
  const int rent = RowOf(editor, "6110");
  constexpr LBudgetAdjustStart kFirst = LBudgetAdjustStart::kFirstMonth, kCurrent = LBudgetAdjustStart::kCurrentMonth;
  constexpr LBudgetAdjustWay kUp = LBudgetAdjustWay::kIncrease, kDown = LBudgetAdjustWay::kDecrease;
  struct Case {
    const char* amount;
    LBudgetAdjustStart start;
    LBudgetAdjustWay way;
    const char* percent;
    const char* first;    // month 1 afterwards
    const char* current;  // month 4 (the current cell) afterwards
  };
  const Case cases[] = {
      {"3.33", kFirst, kUp, "10", "$3.66 ", "$3.66 "},      // 366.3 truncated
      {"10.00", kFirst, kUp, "15%", "$11.50 ", "$11.50 "},  // not 11.49
      {"10.00", kCurrent, kUp, "250", "$10.00 ", "$35.00 "},  // only from the current month
      {"10.00", kFirst, kDown, "100", "", ""},             // decrease by all: empty cells
      {"10.00", kFirst, kUp, "", "$10.00 ", "$10.00 "},     // empty is 0
      {"-3.33", kFirst, kUp, "10", "-$3.66 ", "-$3.66 "},   // truncated toward zero
      {"1.00", kFirst, kUp, "0.5", "$1.00 ", "$1.00 "},     // 100.5 truncated
  };
  // Both months get the same amount, and month 4 is committed last so that it is the current cell.
  // Starting from the current month must then leave month 1 as it was: 10.00 raised by 250 percent
  // is 35.00 in month 4 only.
  for (const Case& c : cases) {
    editor.Clear();
    editor.CommitCell(rent, 1, c.amount);
    editor.CommitCell(rent, 4, c.amount);
    LOperationOutcome outcome = editor.AdjustRow(c.start, c.way, c.percent);
    ASSERT_TRUE(outcome.IsSaved()) << c.percent;
    EXPECT_EQ(editor.Rows()[rent].cells[1], c.first) << c.amount << " " << c.percent;
    EXPECT_EQ(editor.Rows()[rent].cells[4], c.current) << c.amount << " " << c.percent;
  }
  editor.Clear();
  // Starting from the current month is offered only for the row that holds the current cell; after
  // Clear no row does, and after the commit the row next to it still does not.
  EXPECT_FALSE(editor.OffersCurrentMonth(rent));
  editor.CommitCell(rent, 1, "10");
  EXPECT_TRUE(editor.OffersCurrentMonth(rent));
  EXPECT_FALSE(editor.OffersCurrentMonth(rent + 1));
  // One trailing percent sign and an empty text were accepted above; a sign, a comma, an exponent,
  // a second point, a second percent sign, letters and an overlong number are not.
  for (const char* bad : {"-5", "5,5", "1e9", "5.5.5", "10%%", "abc", "99999999999999999999"}) {
    LOperationOutcome outcome = editor.AdjustRow(kFirst, kUp, bad);
    EXPECT_TRUE(outcome.IsRefused()) << bad;
    EXPECT_EQ(outcome.control, 109);
    EXPECT_STREQ(outcome.message.c_str(), "Please enter a valid percent value.");
  }
  // Taking off exactly 100 percent empties the cells, as shown above; anything more would turn the
  // amount's sign and is refused.
  EXPECT_TRUE(editor.AdjustRow(kFirst, kDown, "100.01").IsRefused());
  // A result beyond the money range is refused, not wrapped.
  editor.CommitCell(rent, 1, "1000000");
  // 1,000,000.00 is 10^8 cents, and this percentage multiplies it by about 10^15. The result near
  // 10^23 does not fit into 64 bits, so the cell must keep its old amount.
  EXPECT_TRUE(editor.AdjustRow(kFirst, kUp, "99999999999999999").IsRefused());
  EXPECT_EQ(editor.Rows()[rent].cells[1], "$1,000,000.00 ");
}

// The mid-month start gives thirteen months, so the test can also fill the last month field, which
// a twelve-month budget would not have.
TEST_F(BudgetsTest, SavingStoresEveryRowWithZerosAsZeroAndTotalsAsTheMonthsSum) {
  const std::string key = Create("2024-03-15");
  {
    LBudgetEditor editor;
    Open(editor, key);
    const int wages = RowOf(editor, "6200");
    editor.CommitCell(wages, 1, "100");
    editor.CommitCell(wages, 13, "50.25");
    ASSERT_TRUE(editor.Save().IsSaved());
  }
  const char* b = key.c_str();
  // Count takes in the header row 6000 and the rows without amounts, not just the row that was
  // edited.
  EXPECT_EQ(Text("Budgets", b, "Count"), "7");
  // Saving replaces the start date that creation put here with the editor's today, which the
  // fixture sets to 2024-06-30.
  EXPECT_EQ(Text("Budgets", b, "Date"), "2024-06-30");
  // Stored rows count from 1: wages is the fourth row, after 4110, 6110 and the header 6000, hence
  // Account4.
  EXPECT_EQ(Text("Budgets", b, "Account4Number"), "6200");
  EXPECT_EQ(Text("Budgets", b, "Account4Description"), "Wages");
  EXPECT_EQ(Text("Budgets", b, "Account4Indention"), "2");
  EXPECT_EQ(Text("Budgets", b, "Account3Indention"), "");
  EXPECT_EQ(Text("Budgets", b, "Account4FirstMonth"), "10000");
  EXPECT_EQ(Text("Budgets", b, "Account4ThirteenthMonth"), "5025");
  // The eighth month is stored under the name EightMonth, and the spelling is part of the record's
  // format. An empty cell is written as 0.
  EXPECT_EQ(Text("Budgets", b, "Account4EightMonth"), "0");
  // 10000 from the first month and 5025 from the thirteenth make 15025 cents.
  EXPECT_EQ(Text("Budgets", b, "Account4Total"), "15025");
  EXPECT_EQ(Text("Budgets", b, "Account1Total"), "0");

  LDataRecord budget;
  ASSERT_TRUE(budget.Load(m_profile.m_budgets->Folder(), b));
  // The look-up compares whole account numbers: 620 is only the beginning of 6200 and gives 0,
  // just like an account that is not in the budget.
  EXPECT_EQ(GetBudgetAccountTotal(budget, "6200"), 15025);
  EXPECT_EQ(GetBudgetAccountTotal(budget, "620"), 0);
  EXPECT_EQ(GetBudgetAccountTotal(budget, "9999"), 0);
  budget.Reset();

  // Opened again it shows what was saved; a row whose text lost its space saves empty.
  LBudgetEditor again;
  Open(again, key);
  const int wages = RowOf(again, "6200");
  // The two leading spaces are rebuilt from the stored Indention, and a stored 0 is shown as an
  // empty cell again.
  EXPECT_EQ(again.Rows()[wages].account, "  6200 Wages");
  EXPECT_EQ(again.Rows()[wages].cells[0], "$150.25 ");
  EXPECT_EQ(again.Rows()[wages].cells[8], "");
}

TEST_F(BudgetsTest, RecalculatedTotalsAreTheMonthsSumAndDamagedRecordsAreRefused) {
  // Starting on day 2 makes the thirteenth month count: 100 and 5 replace the stale total 1 with
  // 105. Months without a field add nothing, so the second row stays at 7.
  Write("Budgets", "B1",
        "FiscalDay=2&Count=2&Account1Number=4110&Account1FirstMonth=100&Account1ThirteenthMonth=5&Account1Total=1"
        "&Account2Number=6110&Account2TwelfthMonth=7&Account2Total=7");
  LDataRecord budget;
  ASSERT_TRUE(budget.Load(m_profile.m_budgets->Folder(), "B1"));
  ASSERT_TRUE(RecalculateBudgetTotals(budget));
  budget.Reset();
  EXPECT_EQ(Text("Budgets", "B1", "Account1Total"), "105");
  EXPECT_EQ(Text("Budgets", "B1", "Account2Total"), "7");

  // A huge Count reads only the rows on file; a month that is not money refuses, writing nothing.
  Write("Budgets", "B2", "Count=999999999&Account1Number=4110&Account1FirstMonth=12abc&Account1Total=3");
  ASSERT_TRUE(budget.Load(m_profile.m_budgets->Folder(), "B2"));
  EXPECT_EQ(LBudgetRowCount(budget), 1);
  EXPECT_FALSE(RecalculateBudgetTotals(budget));
  // The look-up returns the stored total and does not add up the months, so it still answers 3 for
  // a row whose month cannot be read.
  EXPECT_EQ(GetBudgetAccountTotal(budget, "4110"), 3);
  budget.Reset();
  EXPECT_EQ(Text("Budgets", "B2", "Account1Total"), "3");
  // The first month is the largest 64-bit value, so adding 1 would overflow; the recalculation
  // refuses instead of storing a wrapped total.
  Write("Budgets", "B3", "Count=1&Account1Number=4110&Account1FirstMonth=9223372036854775807&Account1SecondMonth=1");
  ASSERT_TRUE(budget.Load(m_profile.m_budgets->Folder(), "B3"));
  EXPECT_FALSE(RecalculateBudgetTotals(budget));
  budget.Reset();

  LBudgetEditor editor;
  EXPECT_TRUE(editor.Open(m_profile, "B2").IsRefused());
  // The starts have a month beyond 12, a 31st of February, and the years 0 and 50. The unchanged
  // description shows that a refused open writes nothing to the record.
  for (const char* start : {"FiscalMonth=13", "FiscalMonth=2&FiscalDay=31", "FiscalYear=0", "FiscalYear=50"}) {
    Write("Budgets", "B4", std::string(start) + "&Description=kept");
    EXPECT_TRUE(editor.Open(m_profile, "B4").IsRefused()) << start;
    EXPECT_EQ(Text("Budgets", "B4", "Description"), "kept");
  }
}

// Several editors may be open on one budget; the conflict is found at the save, by comparing the
// rows now on file with those the editor started from.
TEST_F(BudgetsTest, AnotherEditorsChangeOfTheRowsIsNeverOverwritten) {
  const std::string key = Create("2024-01-01");
  LBudgetEditor first, fresh;
  Open(first, key);
  Open(fresh, key);
  first.CommitCell(0, 1, "10");
  ASSERT_TRUE(first.Save().IsSaved());
  // The chart's rows of an editor opened on the new budget would replace what first stored.
  EXPECT_TRUE(fresh.Save().IsRefused());
  LBudgetEditor second, idle;
  Open(second, key);
  Open(idle, key);
  // first goes on from what it wrote; an editor saved unchanged only stamps the date.
  first.CommitCell(0, 3, "30");
  ASSERT_TRUE(first.Save().IsSaved());
  // idle was opened before the latest save of first and is still accepted, because it has no row
  // changes to write; the check of ThirdMonth shows that it did not put its older rows back.
  ASSERT_TRUE(idle.Save().IsSaved());
  EXPECT_EQ(Text("Budgets", key.c_str(), "Account1ThirdMonth"), "3000");
  second.CommitCell(0, 2, "20");
  LOperationOutcome outcome = second.Save();
  ASSERT_TRUE(outcome.IsRefused());
  EXPECT_NE(std::string(outcome.message.c_str()).find("Another user changed the Rows of this budget"),
            std::string::npos)
      << outcome.message.c_str();
  // Nothing of the refused save reaches the record: both amounts of first stay, and the 20 of
  // second is not merged in.
  EXPECT_EQ(Text("Budgets", key.c_str(), "Account1FirstMonth"), "1000");
  EXPECT_EQ(Text("Budgets", key.c_str(), "Account1SecondMonth"), "0");
  EXPECT_EQ(Text("Budgets", key.c_str(), "Account1ThirdMonth"), "3000");

  // An editor of a budget that has no record saves nothing.
  LBudgetEditor none;
  Open(none, "10099");
  EXPECT_STREQ(none.Title(), "Edit Budget");
  EXPECT_FALSE(none.Rows().empty());
  // Saving reports success here although no record is created, so a caller cannot take the outcome
  // as proof that the budget exists.
  ASSERT_TRUE(none.Save().IsSaved());
  EXPECT_FALSE(Exists("Budgets", "10099"));
}

TEST_F(BudgetsTest, TheListShowsBudgetsInNumberOrderDeletesAfterTheQuestionAndFinds) {
  // A one-digit key tells number order from text order: as text, 9 would come after 10000.
  Write("Budgets", "9", "Description=Nine&Date=2023-01-01");
  const std::string a = Create("2024-01-01");
  const std::string b = Create("2024-07-01");
  std::vector<LBudgetListRow> rows;
  ListBudgets(m_profile, rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, "9");
  EXPECT_EQ(rows[1].key, a);
  EXPECT_EQ(rows[2].description, "Budget Jul 2024 - Jun 2025");
  // lastUsed is the record's Date, which is the start date until an editor saves the budget.
  EXPECT_EQ(rows[2].lastUsed, "2024-07-01");

  LAnswers answers;
  // Without an answer the operation only returns the question; the caller stores the reply in
  // answers and calls again.
  LOperationOutcome outcome = DeleteBudgets(m_profile, {a, "9"}, answers);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_STREQ(outcome.message.c_str(), "Are you sure you want to delete the selected budget(s)?");
  EXPECT_STREQ(outcome.title.c_str(), "Delete Budget");
  answers.Set(LQuestion::kDeleteBudgets, false);
  EXPECT_EQ(DeleteBudgets(m_profile, {a}, answers).kind, LOutcomeKind::kCancelled);
  EXPECT_TRUE(Exists("Budgets", a.c_str()));
  answers.Set(LQuestion::kDeleteBudgets, true);
  // A key without a record does not stop the others from being deleted.
  ASSERT_TRUE(DeleteBudgets(m_profile, {a, "9", "missing"}, answers).IsSaved());
  ListBudgets(m_profile, rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, b);

  // Find searches the key column; Find Next says when it is done and starts again at the top.
  const std::vector<std::vector<std::string>> list = {{"10000", "x"}, {"20001", "y"}, {"10002", "z"}};
  LListFinder finder("No matching '%s' could be found.", "No budget found",
                     "No more budgets matching '%s' could be found.");
  LLongString message;
  LShortString title;
  // Before any search there is no text to look for, so the result is -1 without a message.
  EXPECT_EQ(finder.FindNext(list, {0}, message, title), -1);
  EXPECT_TRUE(message.IsEmpty());
  // The spaces around the text are dropped. 100 occurs in 10000 and 10002 but not in 20001, so the
  // matches are rows 0 and 2.
  EXPECT_EQ(finder.Find(list, {0}, "  100 ", message, title), 0);
  EXPECT_EQ(finder.FindNext(list, {0}, message, title), 2);
  EXPECT_EQ(finder.FindNext(list, {0}, message, title), -1);
  EXPECT_STREQ(message.c_str(), "No more budgets matching '100' could be found.");
  EXPECT_STREQ(title.c_str(), "Search Complete");
  EXPECT_EQ(finder.FindNext(list, {0}, message, title), 0);
  // The text y stands in the second column only, and {0} limits the search to the first.
  EXPECT_EQ(finder.Find(list, {0}, "y", message, title), -1);
  EXPECT_STREQ(message.c_str(), "No matching 'y' could be found.");
  EXPECT_STREQ(title.c_str(), "No budget found");
  // An empty list gives -1 and leaves the message empty, unlike a list with rows but no match.
  EXPECT_EQ(finder.Find({}, {0}, "1", message, title), -1);
  EXPECT_TRUE(message.IsEmpty());
}

// Two real processes create and save budgets on one business at once: no number is taken twice
// and no budget loses its saved rows.
TEST_F(BudgetsTest, TwoProcessesCreatingBudgetsNeverShareANumberOrLoseASave) {
  const std::string helper = LTestHelperPath("budget_creator");
  char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(m_business.c_str()), const_cast<char*>("25"),
                  nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ), 0);
  LTestWriteFile(m_business + "/go", "");
  std::set<std::string> mine;
  for (int i = 0; i < 25; ++i) {
    const std::string key = Create("2024-07-01");
    // insert reports false for a key that is already in the set, so a number given to this process
    // twice fails here.
    EXPECT_TRUE(mine.insert(key).second) << key;
    LBudgetEditor editor;
    Open(editor, key);
    editor.CommitCell(0, 2, "5");
    ASSERT_TRUE(editor.Save().IsSaved());
  }
  int status = 0;
  // The other process must have ended before the list is read; otherwise the count of 50 could be
  // taken too early.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<LBudgetListRow> rows;
  ListBudgets(m_profile, rows);
  ASSERT_EQ(rows.size(), 50u);
  for (const LBudgetListRow& row : rows) {
    const bool ours = mine.count(row.key) > 0;
    // The start month tells the two makers apart: budgets made here start in July and hold 500
    // cents in month 2, the helper's start in January and hold 1234 in month 1.
    EXPECT_EQ(Text("Budgets", row.key.c_str(), "FiscalMonth"), ours ? "7" : "1") << row.key;
    EXPECT_EQ(Text("Budgets", row.key.c_str(), ours ? "Account1SecondMonth" : "Account1FirstMonth"),
              ours ? "500" : "1234")
        << row.key;
  }
  // 50 budgets from 10000 on leave 10050 as the next number, so none was skipped either.
  EXPECT_EQ(Text("Misc", kMiscBudget, "Number"), "10050");
}

}  // namespace
