// The budget vs actual report over hand-worked books (both kinds of budget, header accounts,
// colour marks, zero and parentheses options, the fiscal year's bounds), and against the
// independent journal tool's own budget report.
#include "reports/budget_vs_actual.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/ledger/budget_fixture.h"
#include "tests/reports/ledger_peer.h"

namespace {

// Posts transactions to a ledger, stores a budget beside them and compares the generated report
// row by row with figures worked by hand. Budget goes through the budget editor and returns the
// record's key; Rows loads the record by that key, generates the report and flattens every row
// into one string, so that kind, indents, colour, cells and formats are checked in a single
// comparison. Rows also leaves the title and the dates in members, which hold the values of its
// latest call. The last test replaces the hand-worked figures with those of an external journal
// program run on the same ledger.
class BudgetVsActualTest : public LBudgetTest {
 protected:
  // Creates a budget and gives the accounts their amounts, each in the first month.
  std::string Budget(const char* start, bool profitAndLoss, const std::map<std::string, const char*>& amounts) {
    const std::string key = Create(start, profitAndLoss);
    LBudgetEditor editor;
    Open(editor, key);
    // Column 1 is the first month. The other months stay empty, so the amount typed here is also
    // the account's budget for the year.
    for (const auto& [number, amount] : amounts) editor.CommitCell(RowOf(editor, number.c_str()), 1, amount);
    // The function returns a value, and the ASSERT macros work only in functions returning void,
    // so failures here are recorded and the helper carries on.
    EXPECT_TRUE(editor.Save().IsSaved());
    return key;
  }

  // Every row as "kind indent/trailing colour | cells | formats".
  std::vector<std::string> Rows(const std::string& key, bool* hasData = nullptr) {
    LDataRecord budget;
    EXPECT_TRUE(budget.Load(m_profile.m_budgets->Folder(), key.c_str()));
    // A new report is built on every call, and tests rely on an option written between two calls
    // showing in the second one.
    LBudgetVsActualReport report(&m_profile, budget);
    const bool data = report.Regenerate(nullptr);
    if (hasData) *hasData = data;
    std::vector<std::string> out;
    for (const auto& row : report.Rows()) {
      std::string text = std::to_string(row->kind) + " " + std::to_string(row->indent) + "/" +
                         std::to_string(row->trailingIndent) + " " + std::to_string(row->colour) + " |";
      // The cell count varies by row: a section heading has two cells, an account row four. The
      // count is therefore part of what the string compares.
      for (int c = 0; c < row->CellCount(); ++c) text += " " + std::string(row->CellText(c)) + " |";
      // Formats are added only where they are not zero, with their column: "f1=8" means that cell
      // 1 has format 8, and a plain row ends after its last cell.
      for (int c = 0; c < row->CellCount(); ++c)
        if (row->CellFormat(c)) text += " f" + std::to_string(c) + "=" + std::to_string(row->CellFormat(c));
      out.push_back(text);
    }
    // The report is destroyed on return, so its title and dates are copied into members for the
    // test to read.
    m_title = report.Title.c_str();
    m_from = report.FromDate();
    m_to = report.ToDate();
    return out;
  }

  std::string m_title, m_from, m_to;
};

TEST_F(BudgetVsActualTest, AProfitAndLossBudgetShowsItsSectionsMarksAndGrossProfit) {
  // Amounts are posted in minor units, so 120000 is $1,200.00. The account named first is debited
  // and the second credited; Sales is credited here and still appears as a positive figure in the
  // report.
  Post("2024-03-10", "S1", "1110", "4110", 120000);
  Post("2024-04-01", "R1", "6110", "1110", 30000);
  Post("2024-05-01", "W1", "6200", "1110", 120000);
  Post("2024-06-01", "I1", "6900", "1110", 1000);
  Post("2023-12-31", "OLD", "1110", "4110", 99900);  // before the fiscal year
  // Budget amounts are typed in whole units, unlike the postings: "1000" is $1,000.00. Phone
  // (6300) gets a budget but no posting.
  const std::string key =
      Budget("2024-01-01", true, {{"4110", "1000"}, {"6110", "300"}, {"6200", "1000"}, {"6300", "50"}});
  bool hasData = false;
  // The cells are label, actual, budget and budget less actual, so Sales gives 1,000 - 1,200 =
  // -200. The same -200 has colour 2 on Sales, where more is better, and colour 1 on Wages, where
  // it is overspending; Rent at exactly its budget gets 2. Phone's budget of 50 is missing from
  // the totals too: expenses show $1,000.00 and not $1,050.00. Gross Profit is 1,200 - 300 = 900
  // against 1,000 - 300 = 700.
  const std::vector<std::string> expected = {
      "9 0/0 0 | Income |  |",
      "1 1/0 2 | 4110 Sales | $1,200.00 | $1,000.00 | -$200.00 |",
      "9 1/0 0 | Total Income: | $1,200.00 | $1,000.00 | -$200.00 | f1=8 f2=8 f3=8",
      "1 0/0 0 |  |  |",
      "1 0/0 0 |  |  |",
      "9 0/0 0 | Cost of Sales |  |",
      "1 1/0 2 | 6110 Rent | $300.00 | $300.00 | $0.00 |",
      "9 1/0 0 | Total Cost of Sales: | $300.00 | $300.00 | $0.00 | f1=8 f2=8 f3=8",
      "1 0/0 0 |  |  |",
      "1 0/0 0 |  |  |",
      "9 0/0 0 | Gross Profit | $900.00 | $700.00 | -$200.00 | f1=1 f2=1 f3=1",
      "1 0/0 0 |  |  |",
      "1 0/0 0 |  |  |",
      "9 0/0 0 | Expenses |  |",
      // The header over Wages and Phone; Phone has no actual amount and is left out.
      "1 1/1 0 | Expenses |  |",
      "1 2/0 1 | 6200 Wages | $1,200.00 | $1,000.00 | -$200.00 |",
      "1 2/1 1 | Total Expenses | $1,200.00 | $1,000.00 | -$200.00 |",
      "9 1/0 0 | Total Expenses: | $1,200.00 | $1,000.00 | -$200.00 | f1=8 f2=8 f3=8",
      "1 0/0 0 |  |  |",
      "1 0/0 0 |  |  |",
      "9 0/0 0 | Other Expenses |  |",
      "1 1/0 1 | 6900 Interest | $10.00 | $0.00 | -$10.00 |",
      "9 1/0 0 | Total Other Expenses: | $10.00 | $0.00 | -$10.00 | f1=8 f2=8 f3=8",
      "1 0/0 0 |  |  |",
      "1 0/0 0 |  |  |",
  };
  EXPECT_EQ(Rows(key, &hasData), expected);
  EXPECT_TRUE(hasData);
  EXPECT_EQ(m_title, "Profit and Loss Budget vs Actual");
  EXPECT_EQ(m_from, "2024-01-01");
  EXPECT_EQ(m_to, "2024-12-31");
}

TEST_F(BudgetVsActualTest, ZeroBalancesAndParenthesesFollowTheBusinessOptions) {
  Post("2024-03-10", "S1", "1110", "4110", 120000);
  const std::string key = Budget("2024-01-01", true, {{"4110", "1000"}, {"6300", "50"}});
  // This changes how a negative amount is written, not its value: the variance is still 1,000 -
  // 1,200.
  Write("Misc", "Options", "UseParenthesesForNegative=1");
  std::vector<std::string> rows = Rows(key);
  EXPECT_EQ(rows[1], "1 1/0 2 | 4110 Sales | $1,200.00 | $1,000.00 | ($200.00) |");
  // With every account zero but one, the empty sections and the header are left out.
  for (const std::string& row : rows) EXPECT_EQ(row.find("Phone"), std::string::npos) << row;
  EXPECT_EQ(rows.size(), 10u);

  // Writing the record replaces it whole, so the parentheses option is gone again; the Gross
  // Profit row below is expected with a minus sign.
  Write("Misc", "Options", "IncludeZeroBalances=1");
  rows = Rows(key);
  // The lambda refers to rows and does not copy it, so it searches the list from the latest call.
  // The entire string must match, colour and indents included.
  const auto has = [&](const std::string& text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
  };
  // Nothing spent against 50 leaves 50.00, and an expense within its budget gets colour 2.
  EXPECT_TRUE(has("1 2/0 2 | 6300 Phone | $0.00 | $50.00 | $50.00 |"));
  EXPECT_TRUE(has("9 0/0 0 | Other Income |  |"));
  // Zero against zero gives an income account colour 1, whereas an expense that equals its budget,
  // like Rent in the test above, gets 2. Income has to exceed its budget to earn the 2.
  EXPECT_TRUE(has("1 1/0 1 | 4910 Other income | $0.00 | $0.00 | $0.00 |"));
  EXPECT_TRUE(has("9 0/0 0 | Gross Profit | $1,200.00 | $1,000.00 | -$200.00 | f1=1 f2=1 f3=1"));

  // A year without postings has no information, whatever is budgeted.
  Write("Misc", "Options", "");
  // Set to true beforehand, so that the false checked below can only have come from the report.
  bool hasData = true;
  Rows(Budget("2030-01-01", true, {{"4110", "1000"}}), &hasData);
  EXPECT_FALSE(hasData);
}

TEST_F(BudgetVsActualTest, ABalanceSheetBudgetComparesNetAssetsAndTotalEquity) {
  // Capital of 500.00 and payables of 200.00 both arrive in Bank, which is why its actual figure
  // is $700.00.
  Post("2024-02-01", "C1", "1110", "3000", 50000);
  Post("2024-02-02", "P1", "1110", "2100", 20000);
  const std::string key = Budget("2024-01-01", false, {{"1110", "1000"}, {"2100", "100"}, {"3000", "800"}});
  // Net Assets are assets less liabilities: 700 - 200 = 500 actual and 1,000 - 100 = 900 budgeted.
  // Total Equity repeats the 900 although Capital, the one equity row, is budgeted at 800, so that
  // total is not the sum of the rows above it. Bank below its budget and Payables above theirs
  // both get colour 1, while Capital carries no mark.
  const std::vector<std::string> expected = {
      "9 0/0 0 | Assets |  |",
      "1 1/0 1 | 1110 Bank | $700.00 | $1,000.00 | $300.00 |",
      "9 1/0 0 | Total Assets: | $700.00 | $1,000.00 | $300.00 | f1=8 f2=8 f3=8",
      "1 0/0 0 |  |  |",
      "9 0/0 0 | Liabilities |  |",
      "1 1/0 1 | 2100 Payables | $200.00 | $100.00 | -$100.00 |",
      "9 1/0 0 | Total Liabilities: | $200.00 | $100.00 | -$100.00 | f1=8 f2=8 f3=8",
      "1 0/0 0 |  |  |",
      "9 0/0 0 | Net Assets | $500.00 | $900.00 | $400.00 | f1=2 f2=2 f3=2",
      "1 0/0 0 |  |  |",
      "9 0/0 0 | Equity |  |",
      "1 1/0 0 | 3000 Capital | $500.00 | $800.00 | $300.00 |",
      "9 1/0 0 | Total Equity: | $500.00 | $900.00 | $400.00 | f1=8 f2=8 f3=8",
  };
  EXPECT_EQ(Rows(key), expected);
  EXPECT_EQ(m_title, "Balance Sheet Budget vs Actual");
}

TEST_F(BudgetVsActualTest, AThirteenMonthBudgetEndsTheDayBeforeItsAnniversary) {
  // The amounts double from one posting to the next, so the sum reveals which were counted. Only B
  // and C lie from 2024-03-15 to 2025-03-14, giving 2.00 + 4.00 = $6.00; A is one day too early
  // and D one day too late.
  Post("2024-03-14", "A", "6200", "1110", 100);
  Post("2024-03-15", "B", "6200", "1110", 200);
  Post("2025-03-14", "C", "6200", "1110", 400);
  Post("2025-03-15", "D", "6200", "1110", 800);
  const std::vector<std::string> rows = Rows(Budget("2024-03-15", true, {{"6200", "1"}}));
  EXPECT_EQ(m_from, "2024-03-15");
  EXPECT_EQ(m_to, "2025-03-14");
  EXPECT_NE(std::find(rows.begin(), rows.end(), "1 2/0 1 | 6200 Wages | $6.00 | $1.00 | -$5.00 |"), rows.end());
}

TEST_F(BudgetVsActualTest, ABudgetWhoseFiscalStartIsNoRealDayHasNoInformation) {
  Post("2024-03-10", "S1", "1110", "4110", 120000);
  for (const char* start : {"FiscalYear=2024&FiscalMonth=13", "FiscalYear=2024&FiscalMonth=2&FiscalDay=31"}) {
    // The record is written directly, without the editor, to store a month 13 and a 31 February.
    // It names an account that has a posting in 2024, so the empty result comes from the date and
    // not from a lack of figures.
    Write("Budgets", "B1", std::string(start) + "&Count=1&Account1Number=4110&Account1Total=100");
    bool hasData = true;
    // No rows at all are expected, not even one saying that there is no information.
    EXPECT_TRUE(Rows("B1", &hasData).empty()) << start;
    EXPECT_FALSE(hasData);
    EXPECT_EQ(m_from, "");
  }
}

// The journal tool reads the exported ledger with the budget written as its periodic
// transactions, and reports actual and budget per account for the year as this report does.
TEST_F(BudgetVsActualTest, ActualAndBudgetPerAccountEqualTheJournalToolsBudgetReport) {
  if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "the journal tool is not installed";
  struct Posting {
    const char* date;
    const char* debit;
    const char* credit;
    int64_t amount;
  };
  // Postings on 2024-12-31 and on the days just outside the year show that both programs draw the
  // bounds alike. The eight postings give each of the six budgeted accounts an amount within 2024.
  const Posting postings[] = {{"2024-01-05", "1110", "4110", 123456}, {"2024-02-29", "6110", "1110", 20001},
                              {"2024-07-31", "6200", "1110", 7777},   {"2024-12-31", "1200", "4910", 5050},
                              {"2024-11-11", "6900", "2100", 333},    {"2025-01-01", "6200", "1110", 99999},
                              {"2023-12-31", "1110", "4110", 11111},  {"2024-06-30", "6300", "1110", 4242}};
  int n = 0;
  for (const Posting& p : postings) Post(p.date, ("T" + std::to_string(++n)).c_str(), p.debit, p.credit, p.amount);
  const std::map<std::string, const char*> amounts = {
      {"4110", "1000"}, {"6110", "250.5"}, {"6200", "70"}, {"4910", "12.34"}, {"6900", "-3"}, {"6300", "0.01"}};
  const std::string key = Budget("2024-01-01", true, amounts);

  LLedgerPeer peer;
  ASSERT_TRUE(peer.Export(m_business, PathOf("books.journal")));
  std::string journal = LTestReadFile(PathOf("books.journal"));
  std::string periodic = "~ yearly from 2024-01-01\n";
  for (const auto& [number, amount] : amounts) {
    const int64_t cents = m_profile.ParseMoney(amount);
    // A journal holds income as credits, which are negative: the 1000 for 4110 becomes -100000
    // cents, while the -3 for 6900 stays -300.
    const int64_t signedCents = number[0] == '4' ? -cents : cents;
    LShortString text;
    FormatLedgerAmount(signedCents, text);
    // Adding the comparison to the pointer skips one character when the text starts with a plus
    // sign and none otherwise. Parentheses round an account mark an unbalanced virtual posting in
    // journal syntax, so the budget lines need no counter-entry.
    periodic += "    (" + number + ")    " + std::string(text.c_str() + (text.c_str()[0] == '+')) + "\n";
  }
  LTestWriteFile(PathOf("budget.journal"), periodic + "\n" + journal);
  std::string csv;
  // The end date is exclusive, so 2025-01-01 makes 2024-12-31 the last day counted, as in the
  // report.
  ASSERT_EQ(LTestRun({kLJournalTool, "-f", PathOf("budget.journal"), "bal", "--budget", "--flat", "-b", "2024-01-01",
                      "-e", "2025-01-01", "-O", "csv"},
                     &csv),
            0);
  std::map<std::string, std::pair<int64_t, int64_t>> tool;
  size_t start = 0;
  while (start < csv.size()) {
    size_t stop = csv.find('\n', start);
    // A last line without a line end runs to the end of the text; start then lies beyond the size
    // and the loop ends.
    if (stop == std::string::npos) stop = csv.size();
    const std::string line = csv.substr(start, stop - start);
    LCsvFieldTokenizer fields(line.c_str());
    start = stop + 1;
    LShortString account, actual, budget;
    fields.TakeFields(&account, &actual, &budget);
    // This skips the heading and total lines, since account names in this ledger start with a
    // digit. The cast matters because isdigit is undefined for a negative char.
    if (account.IsEmpty() || !isdigit(static_cast<unsigned char>(account.c_str()[0]))) continue;
    tool[account.c_str()] = {ParseLedgerAmount(actual), budget.IsEmpty() ? 0 : ParseLedgerAmount(budget)};
  }
  Write("Misc", "Options", "IncludeZeroBalances=1");
  LDataRecord budget;
  ASSERT_TRUE(budget.Load(m_profile.m_budgets->Folder(), key.c_str()));
  LBudgetVsActualReport report(&m_profile, budget);
  ASSERT_TRUE(report.Regenerate(nullptr));
  size_t compared = 0;
  for (const auto& row : report.Rows()) {
    // Header accounts and their "Total Expenses" rows can have the same kind as account rows, so
    // the leading digit is what tells an account apart.
    if (row->kind != kReportRowData || row->CellCount() != 4 || !isdigit(static_cast<unsigned char>(row->CellText(0)[0])))
      continue;
    // Taking four characters relies on the account numbers having four digits, as they do in these
    // books.
    const std::string number = std::string(row->CellText(0)).substr(0, 4);
    const int sign = number[0] == '4' ? -1 : 1;
    // The report shows income as positive and the journal as negative, hence the sign. An account
    // the tool did not list is created here with zeros, so it passes only if the report shows zero
    // too.
    EXPECT_EQ(m_profile.ParseMoney(row->CellText(1)), sign * tool[number].first) << number;
    EXPECT_EQ(m_profile.ParseMoney(row->CellText(2)), sign * tool[number].second) << number;
    ++compared;
  }
  // Without this count the test would pass if the loop skipped every row.
  EXPECT_EQ(compared, 6u);
}

}  // namespace
