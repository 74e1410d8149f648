// The financial statements worked by hand: the balance sheet, the income statement and its
// analysis, the cash flow statement, the general ledger and the chart of accounts, over small
// books whose every figure is known.
#include <atomic>
#include <thread>

#include "business/ledger/books_lock.h"
#include "reports/account_enquiry.h"
#include "reports/balance_sheet.h"
#include "reports/cash_flow.h"
#include "reports/chart_of_accounts_report.h"
#include "reports/drill_down.h"
#include "reports/general_ledger.h"
#include "reports/income_statements.h"
#include "reports/trial_balance.h"
#include "tests/reports/reports_fixture.h"

namespace {

class StatementsTest : public LReportsTest {
 protected:
  // A transaction of (account, amount) lines, debit positive.
  void PostLines(const char* date, const char* reference, const std::vector<std::pair<const char*, int64_t>>& lines) {
    LLedgerTransaction txn(date, reference, "General");
    for (const auto& [account, amount] : lines) txn.AddLine(account, "line", amount, "clerk", "", "");
    LShortString error;
    EXPECT_TRUE(PostLedgerTransaction(Data(), txn, error)) << error.c_str();
    txn.FreeLines();
  }
  void Header(const char* number) { Put("Accounts", number, {{"Header", "1"}}); }
  static LReportPeriod Period(const char* from, const char* to) { return {At(from, "00:00:00"), At(to, "23:59:59")}; }
  // The rows with their first cell and amount cell only (the statements' two columns).
  static LTestRows Pairs(const LReportTable& table) {
    LTestRows rows;
    for (const auto& row : table.Rows()) rows.push_back({row->CellText(0), row->CellCount() > 1 ? row->CellText(1) : ""});
    return rows;
  }

  const LBusinessRate* m_none = nullptr;
  LShortString m_bank{"1110"};
};

}  // namespace

TEST_F(StatementsTest, BalanceSheetNestsHeadersAndBalancesWithRetainedEarnings) {
  // Assets 1000.00 under a header with a nested header, liabilities 400.00 (one turned debit),
  // equity 500.00: net assets 600.00 and retained earnings 100.00.
  AddAccount("1000", "Current assets", 1);
  AddAccount("1100", "Cash", 1);
  AddAccount("1120", "Till", 1);
  AddAccount("1500", "Fixed assets", 1);
  AddAccount("1510", "Van", 1);
  Header("1000");
  Header("1100");
  Header("1500");
  AddAccount("2200", "Loan", 2, -45000);
  AddAccount("2300", "Card", 2);
  AddAccount("3000", "Capital", 3, -50000);
  PostLines("2024-01-05", "B1", {{"1110", 80000}, {"4110", -80000}});
  PostLines("2024-02-05", "B2", {{"1120", 5000}, {"2300", 5000}, {"1200", 10000}, {"1110", -20000}});
  PostLines("2024-02-06", "B3", {{"1200", 5000}, {"1110", 20000}, {"3000", -25000}});
  PostLines("2024-03-01", "B4", {{"1110", 5000}, {"4110", -5000}});  // the day after: not counted
  LTime date = At("2024-02-29", "12:00:00");
  LBalanceSheetReport report(&m_profile, date, m_none);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_STREQ(report.Subtitle.c_str(), "As at: 02/29/2024");
  EXPECT_EQ(Pairs(report), (LTestRows{{"Assets", ""},
                                      {"1000 Current assets", ""},
                                      {"1100 Cash", ""},
                                      {"1110 Bank", "$800.00"},
                                      {"1120 Till", "$50.00"},
                                      {"Total Cash", "$850.00"},
                                      {"1200 Receivables", "$150.00"},
                                      {"Total Current assets", "$1,000.00"},
                                      {"Total Assets:", "$1,000.00"},
                                      {"", ""},
                                      {"Liabilities", ""},
                                      {"2200 Loan", "$450.00"},
                                      {"2300 Card", "-$50.00"},
                                      {"Total Liabilities:", "$400.00"},
                                      {"", ""},
                                      {"Net Assets", "$600.00"},
                                      {"", ""},
                                      {"Equity", ""},
                                      {"3000 Capital", "$750.00"},
                                      {"Retained Earnings", "-$150.00"},
                                      {"Total Equity:", "$600.00"}}));
  // Nested accounts are indented by their depth; totals are bold with a line above.
  EXPECT_EQ(report.RowAt(3)->indent, 3);
  EXPECT_EQ(report.RowAt(5)->indent, 3);
  EXPECT_EQ(report.RowAt(8)->kind, kReportRowTotal);
  EXPECT_EQ(report.RowAt(8)->CellFormat(1), kReportCellLineAbove);
  EXPECT_EQ(report.RowAt(15)->CellFormat(1), kReportCellDoubleLineUnder);
  EXPECT_EQ(report.RowCount, 1);

  // With zero balances included the empty fixed-asset header shows, and so do its accounts and
  // the other zero ones; the parentheses option writes negatives in parentheses.
  PutOptions({{"IncludeZeroBalances", "1"}, {"UseParenthesesForNegative", "1"}});
  ASSERT_TRUE(report.Regenerate(nullptr));
  LTestRows rows = Pairs(report);
  auto has = [&](const std::vector<std::string>& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  EXPECT_TRUE(has({"1500 Fixed assets", ""}));
  EXPECT_TRUE(has({"1510 Van", "$0.00"}));
  EXPECT_TRUE(has({"Total Fixed assets", "$0.00"}));
  EXPECT_TRUE(has({"2100 Payables", "$0.00"}));
  EXPECT_TRUE(has({"2300 Card", "($50.00)"}));

  // Opening an account row asks for its lines up to the date; other rows open nothing.
  LStringList cells;
  cells.Add("1120 Till");
  LReportDrillDown drill;
  EXPECT_TRUE(report.OpenRow(nullptr, cells, &drill));
  EXPECT_EQ(drill.kind, LReportDrillDown::kAccount);
  EXPECT_STREQ(drill.account.c_str(), "1120");
  EXPECT_STREQ(drill.fromDate.c_str(), "");
  EXPECT_STREQ(drill.toDate.c_str(), "2024-02-29");
  LStringList label;
  label.Add("Total Assets:");
  EXPECT_FALSE(report.OpenRow(nullptr, label, &drill));
  EXPECT_FALSE(report.OpenRow(nullptr, LStringList(), &drill));
}

TEST_F(StatementsTest, BalanceSheetEdgeCases) {
  LTime date = At("2024-03-31", "12:00:00");
  // No balances at all: no information, the heading and total rows built all the same.
  LBalanceSheetReport empty(&m_profile, date, m_none);
  EXPECT_FALSE(empty.Regenerate(nullptr));
  EXPECT_GT(empty.ListedRowCount(), 0u);

  // Equity equal to net assets: no retained earnings row unless zero balances are included.
  AddAccount("3000", "Capital", 3, -10000);
  Put("Accounts", "1110", {{"OpeningBalance", "10000"}});
  ASSERT_TRUE(empty.Regenerate(nullptr));
  LTestRows rows = Pairs(empty);
  EXPECT_EQ(rows[rows.size() - 2], (std::vector<std::string>{"3000 Capital", "$100.00"}));
  PutOptions({{"IncludeZeroBalances", "1"}});
  ASSERT_TRUE(empty.Regenerate(nullptr));
  rows = Pairs(empty);
  EXPECT_EQ(rows[rows.size() - 2], (std::vector<std::string>{"Retained Earnings", "$0.00"}));

  // Headers of all zeros, and headers that prefix each other, neither loop nor lose an account.
  AddAccount("0000", "Nothing", 1);
  Header("0000");
  AddAccount("11", "Short header", 1);
  Header("11");
  AddAccount("1111", "Petty cash", 1, 700);
  AddAccount("3000X", "Damaged type", 9, -700);
  ASSERT_TRUE(empty.Regenerate(nullptr));
  rows = Pairs(empty);
  EXPECT_TRUE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"1111 Petty cash", "$7.00"}) != rows.end());
  EXPECT_TRUE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"Total Assets:", "$107.00"}) != rows.end());
  // The account of no known type is named rather than silently dropped, and so are lines of an
  // account that is not in the chart.
  AddAccount("1999", "Suspense", 1);
  PostLines("2024-03-02", "X1", {{"1110", 100}, {"1999", -100}});
  ASSERT_EQ(unlink((m_business + "/Accounts/1999.dat").c_str()), 0);
  LTime midMonth = At("2024-03-15", "12:00:00");
  LBalanceSheetReport part(&m_profile, midMonth, m_none);
  ASSERT_TRUE(part.Regenerate(nullptr));
  EXPECT_STREQ(part.SummaryLabel3.c_str(), "Note:");
  EXPECT_STREQ(part.SummaryValue3.c_str(),
               "Accounts of no known type, left out: 3000X, ledger lines of accounts not in the chart: 1");
}

TEST_F(StatementsTest, IncomeStatementSectionsAndProfits) {
  // Income 1000.00, cost of sales 400.00, expenses 300.00, other income 50.00, other expenses
  // 20.00: gross profit 600.00, operating profit 300.00, net profit 330.00. The sections follow
  // the sub-class rule by number (4910 other income, 6110 cost of sales, 6500 expenses, 6910
  // other expenses) and a damaged SubClass falls back to the number.
  AddAccount("6000", "Overheads", 5);
  Header("6000");
  AddAccount("6500", "Wages", 5);
  AddAccount("6510", "Power", 5);
  AddAccount("6910", "Fines", 5);
  AddAccount("4120", "Odd sales", 4);
  Put("Accounts", "4120", {{"SubClass", "7"}});
  PostLines("2024-03-01", "I1", {{"1110", 90000}, {"4110", -90000}});  // on the start date: counted
  PostLines("2024-03-02", "I2", {{"1110", 10000}, {"4120", -10000}});
  PostLines("2024-03-10", "I3", {{"6110", 40000}, {"1110", -40000}});
  PostLines("2024-03-11", "I4", {{"6500", 25000}, {"6510", 5000}, {"1110", -30000}});
  PostLines("2024-03-12", "I5", {{"1110", 5000}, {"4910", -5000}});
  PostLines("2024-03-31", "I6", {{"6910", 2000}, {"1110", -2000}});
  PostLines("2024-04-01", "I7", {{"6910", 99900}, {"1110", -99900}});  // after the period
  LIncomeStatementReport report(&m_profile, m_period, m_none);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_STREQ(report.Subtitle.c_str(), "Period: 03/01/2024 to 03/31/2024");
  EXPECT_EQ(Pairs(report), (LTestRows{{"Income", ""},
                                      {"4110 Sales", "$900.00"},
                                      {"4120 Odd sales", "$100.00"},
                                      {"Total Income:", "$1,000.00"},
                                      {"", ""},
                                      {"", ""},
                                      {"Cost of Sales", ""},
                                      {"6110 Rent", "$400.00"},
                                      {"Total Cost of Sales:", "$400.00"},
                                      {"", ""},
                                      {"", ""},
                                      {"Gross Profit", "$600.00"},
                                      {"", ""},
                                      {"", ""},
                                      {"Expenses", ""},
                                      {"Overheads", ""},
                                      {"6500 Wages", "$250.00"},
                                      {"6510 Power", "$50.00"},
                                      {"Total Overheads", "$300.00"},
                                      {"Total Expenses:", "$300.00"},
                                      {"", ""},
                                      {"", ""},
                                      {"Total Operating Profit", "$300.00"},
                                      {"", ""},
                                      {"", ""},
                                      {"Other Income", ""},
                                      {"4910 Other income", "$50.00"},
                                      {"Total Other Income:", "$50.00"},
                                      {"", ""},
                                      {"", ""},
                                      {"Other Expenses", ""},
                                      {"6910 Fines", "$20.00"},
                                      {"Total Other Expenses:", "$20.00"},
                                      {"", ""},
                                      {"", ""},
                                      {"Net Profit", "$330.00"}}));
  EXPECT_EQ(report.RowAt(11)->CellFormat(1), kReportCellLineUnder);
  EXPECT_EQ(report.RowAt(35)->CellFormat(1), kReportCellDoubleLineUnder);

  // An expense with a credit movement reads negative; a quiet period has no information, its
  // headings and profit rows built all the same.
  PostLines("2024-05-03", "I8", {{"1110", 1500}, {"6500", -1500}});
  LReportPeriod may = Period("2024-05-01", "2024-05-31");
  LIncomeStatementReport refund(&m_profile, may, m_none);
  ASSERT_TRUE(refund.Regenerate(nullptr));
  EXPECT_EQ(Pairs(refund)[7], (std::vector<std::string>{"6500 Wages", "-$15.00"}));
  LReportPeriod june = Period("2024-06-01", "2024-06-30");
  LIncomeStatementReport quiet(&m_profile, june, m_none);
  EXPECT_FALSE(quiet.Regenerate(nullptr));
  EXPECT_EQ(Pairs(quiet), (LTestRows{{"Income", ""}, {"", ""}, {"Gross Profit", "$0.00"}, {"", ""}, {"", ""},
                                     {"Expenses", ""}, {"", ""}, {"Total Operating Profit", "$0.00"}, {"", ""},
                                     {"", ""}, {"Net Profit", "$0.00"}}));

  // The account row drills into the period; over a list of businesses nothing opens.
  LStringList cells;
  cells.Add("6510 Power");
  LReportDrillDown drill;
  EXPECT_TRUE(report.OpenRow(nullptr, cells, &drill));
  EXPECT_STREQ(drill.fromDate.c_str(), "2024-03-01");
  EXPECT_STREQ(drill.toDate.c_str(), "2024-03-31");
  const LBusinessRate* list = new LBusinessRate{nullptr, Data(), {}};
  LIncomeStatementReport over(&m_profile, m_period, list);
  EXPECT_FALSE(over.OpenRow(nullptr, cells, &drill));
  delete list;
}

TEST_F(StatementsTest, AnalysisListsBothPeriodsAndTheDifference) {
  PostLines("2024-02-10", "P1", {{"1110", 20000}, {"4910", -20000}});  // only the previous period
  PostLines("2024-02-11", "P2", {{"1110", 30000}, {"4110", -30000}});
  PostLines("2024-03-11", "N1", {{"1110", 50000}, {"4110", -50000}});
  PostLines("2024-03-12", "N2", {{"6110", 10000}, {"1110", -10000}});
  LReportPeriod previous = Period("2024-02-01", "2024-02-29");
  LIncomeStatementAnalysisReport report(&m_profile, m_period, previous);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_STREQ(report.SummaryValue1.c_str(), "03/01/2024 to 03/31/2024");
  EXPECT_STREQ(report.SummaryValue2.c_str(), "02/01/2024 to 02/29/2024");
  LTestRows rows = Cells(report);
  auto row = [&](const char* label) {
    for (const auto& r : rows)
      if (r[0] == label) return r;
    return std::vector<std::string>{};
  };
  EXPECT_EQ(row("4110 Sales"), (std::vector<std::string>{"4110 Sales", "$500.00", "$300.00", "$200.00"}));
  EXPECT_EQ(row("6110 Rent"), (std::vector<std::string>{"6110 Rent", "$100.00", "$0.00", "$100.00"}));
  EXPECT_EQ(row("4910 Other income"), (std::vector<std::string>{"4910 Other income", "$0.00", "$200.00", "-$200.00"}));
  EXPECT_EQ(row("Gross Profit"), (std::vector<std::string>{"Gross Profit", "$400.00", "$300.00", "$100.00"}));
  EXPECT_EQ(row("Net Profit"), (std::vector<std::string>{"Net Profit", "$400.00", "$500.00", "-$100.00"}));
  EXPECT_TRUE(row("Other Expenses").empty());
  EXPECT_EQ(report.RowCount, 1);
}

TEST_F(StatementsTest, CashFlowReconcilesNetIncomeWithTheClassifiedAccounts) {
  // Receivables and payables are operating, the loan financing, the van investing; the bank is
  // cash and takes no part. Before the period: 300.00 of capital through the loan.
  AddAccount("1500", "Van", 1);
  AddAccount("2200", "Loan", 2);
  Put("Accounts", "1200", {{"Classification", "1"}});
  Put("Accounts", "2100", {{"Classification", "1"}});
  Put("Accounts", "1500", {{"Classification", "2"}});
  Put("Accounts", "2200", {{"Classification", "3"}});
  PostLines("2024-02-29", "C0", {{"1110", 30000}, {"2200", -30000}});
  PostLines("2024-03-01", "C1", {{"1110", 100000}, {"4110", -100000}});  // cash sale on the start date
  PostLines("2024-03-05", "C2", {{"1200", 50000}, {"4110", -50000}});    // sale on credit
  PostLines("2024-03-06", "C3", {{"1500", 20000}, {"1110", -20000}});    // van bought
  PostLines("2024-03-07", "C4", {{"6110", 7000}, {"2100", -7000}});      // rent owed
  LCashFlowReport report(&m_profile, m_period, m_none);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_EQ(Pairs(report),
            (LTestRows{{"OPERATING ACTIVITIES", ""},
                       {"Net Income", "$1,430.00"},
                       {"Adjustments to reconcile Net Income to net cash provided by operations:", ""},
                       {"1200 Receivables", "-$500.00"},
                       {"2100 Payables", "$70.00"},
                       {"Net Cash provided by Operating Activities", "$1,000.00"},
                       {"", ""},
                       {"INVESTING ACTIVITIES", ""},
                       {"1500 Van", "-$200.00"},
                       {"Net Cash provided by Investing Activities", "-$200.00"},
                       {"", ""},
                       {"Net Cash change for the Period", "$800.00"},
                       {"", ""},
                       {"Cash at beginning of the period", "$300.00"},
                       {"", ""},
                       {"Cash at end of the Period", "$1,100.00"}}));
  EXPECT_EQ(report.RowAt(3)->indent, 4);

  // The financing section is decided by its own accounts: with zero balances included both show.
  PutOptions({{"IncludeZeroBalances", "1"}});
  ASSERT_TRUE(report.Regenerate(nullptr));
  LTestRows rows = Pairs(report);
  EXPECT_TRUE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"2200 Loan", "$0.00"}) != rows.end());
  EXPECT_TRUE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"FINANCING ACTIVITIES", ""}) != rows.end());

  // No postings at all in another business: no information.
  LReportPeriod early = Period("2023-01-01", "2023-01-31");
  PutOptions({{"IncludeZeroBalances", "0"}});
  LCashFlowReport none(&m_profile, early, m_none);
  EXPECT_FALSE(none.Regenerate(nullptr));
}

TEST_F(StatementsTest, GeneralLedgerRunsBalancesAndNamesTheClosingSide) {
  // An expense with an opening debit of 100.00, a debit of 50.00 and a credit of 30.00; a
  // liability turning to the debit side; lines posted out of date order.
  AddAccount("6500", "Wages", 5, 10000);
  AddAccount("2200", "Loan", 2, -4000);
  PostLines("2024-03-20", "G2", {{"1110", 3000}, {"6500", -3000}});
  PostLines("2024-03-10", "G1", {{"6500", 5000}, {"1110", -5000}});
  PostLines("2024-03-15", "G3", {{"2200", 6000}, {"1110", -6000}});
  LGeneralLedgerReport report(&m_profile, m_period, "6500");
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_STREQ(report.Title.c_str(), "General Ledger Account Report");
  EXPECT_EQ(Cells(report), (LTestRows{{"", "6500", "Wages"},
                                      {"03/01/2024", "", "Opening Balance", "$100.00", "", "$100.00"},
                                      {"03/10/2024", "G1", "line", "$50.00", "", "$150.00"},
                                      {"03/20/2024", "G2", "line", "", "$30.00", "$120.00"},
                                      {"03/31/2024", "", "Closing Balance", "", "", "$120.00 DR"},
                                      {""}}));
  EXPECT_EQ(report.RowCount, 3);
  EXPECT_EQ(report.RowAt(0)->kind, kReportRowBase);

  LGeneralLedgerReport summary(&m_profile, m_period, "");
  ASSERT_TRUE(summary.Regenerate(nullptr));
  EXPECT_STREQ(summary.Title.c_str(), "General Ledger Summary Report");
  LTestRows rows = Cells(summary);
  // Accounts in number order: 1110 (no opening row: its balance was zero), 2200, 6500.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"", "1110", "Bank"}));
  EXPECT_EQ(rows[1][2], "line");
  EXPECT_EQ(rows[4], (std::vector<std::string>{"03/31/2024", "", "Closing Balance", "", "", "$80.00 CR"}));
  EXPECT_EQ(rows[6], (std::vector<std::string>{"", "2200", "Loan"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"03/01/2024", "", "Opening Balance", "", "$40.00", "$40.00"}));
  EXPECT_EQ(rows[9], (std::vector<std::string>{"03/31/2024", "", "Closing Balance", "", "", "$20.00 DR"}));

  // With zero balances included every account (deleted ones too) shows at least its opening row;
  // an account without lines or opening balance gives no information.
  Put("Accounts", "4910", {{"Deleted", "1"}});
  PutOptions({{"IncludeZeroBalances", "1"}});
  ASSERT_TRUE(summary.Regenerate(nullptr));
  rows = Cells(summary);
  EXPECT_TRUE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"", "4910", "Other income"}) != rows.end());
  PutOptions({{"IncludeZeroBalances", "0"}});
  LGeneralLedgerReport empty(&m_profile, m_period, "9999");
  EXPECT_FALSE(empty.Regenerate(nullptr));
  // Opening a row asks for the same report again.
  ASSERT_TRUE(report.OpenRow(nullptr, LStringList(), nullptr));
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_EQ(report.ListedRowCount(), 6u);
}

TEST_F(StatementsTest, ChartOfAccountsBySectionWithNormalSides) {
  AddAccount("3000", "Capital", 3);
  AddAccount("1050", "Old safe", 1);
  Put("Accounts", "1050", {{"Deleted", "1"}});
  AddAccount("7000", "Odd", 8);
  LChartOfAccountsReport report(&m_profile);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_EQ(Cells(report), (LTestRows{{"Asset", "", ""},
                                      {"1110", "Bank", "Debit"},
                                      {"1200", "Receivables", "Debit"},
                                      {"Income", "", ""},
                                      {"4110", "Sales", "Credit"},
                                      {"4910", "Other income", "Credit"},
                                      {"Liability", "", ""},
                                      {"2100", "Payables", "Credit"},
                                      {"Expense", "", ""},
                                      {"6110", "Rent", "Debit"},
                                      {"Equity", "", ""},
                                      {"3000", "Capital", "Credit"}}));
  EXPECT_EQ(report.RowCount, 7);
  EXPECT_FALSE(report.OpenRow(nullptr, LStringList(), nullptr));
  for (const char* number : {"1110", "1200", "2100", "3000", "4110", "4910", "6110", "7000"})
    Put("Accounts", number, {{"Deleted", "1"}});
  EXPECT_FALSE(report.Regenerate(nullptr));
  EXPECT_EQ(report.ListedRowCount(), 5u);
}

TEST_F(StatementsTest, AnotherProcessPostingMeanwhileLeavesBalancedFigures) {
  // Each of the peer's postings moves two pairs of accounts; a trial balance that read some of
  // its accounts before a posting and some after would have unequal totals.
  std::vector<int> status;
  std::atomic<bool> peerDone{false};
  std::thread peer([&] {
    status = LTestRunAtOnce({{LTestHelperPath("ledger_poster"), m_business, "200", "3"}}, m_business + "/go");
    peerDone = true;
  });
  // Reports are made until the peer has posted and 400 were made, or until it is done: a slow
  // start of the peer's process never ends the run before its first posting.
  int generations = 0;
  int64_t lastDebit = 0;
  for (;;) {
    const bool last = peerDone;
    LTrialBalanceReport report(&m_profile, m_period, false);
    report.Regenerate(nullptr);
    ++generations;
    const LReportRow& total = *report.Rows().back();
    ASSERT_STREQ(total.CellText(2), total.CellText(3)) << generations;
    lastDebit = m_profile.ParseMoney(total.CellText(2));
    if (last || (generations >= 400 && lastDebit > 0)) break;
  }
  peer.join();
  ASSERT_EQ(status, (std::vector<int>{0}));
  EXPECT_GT(lastDebit, 0);

  // Books held by a whole-books job past the time-out: a message, not half figures.
  LSetBooksLockTimeout(50);
  LBooksLock job;
  ASSERT_TRUE(job.Acquire(Data(), LBooksLock::kWholeBooks));
  LTrialBalanceReport blocked(&m_profile, m_period, false);
  EXPECT_TRUE(blocked.Regenerate(nullptr));
  EXPECT_EQ(Pairs(blocked),
            (LTestRows{{"The books are being changed by another task; please show the report again in a moment.", ""}}));
  job.Release();
  LSetBooksLockTimeout(10000);
}

TEST_F(StatementsTest, TheDayBeforeAPeriodIsCountedByTheCalendar) {
  // The day after the clocks go forward is 23 hours after the midnight before it: the cash at
  // the beginning of April still takes in the 31st of March, and the 1st of a month still
  // counts before a period starting on the 2nd.
  const char* zone = getenv("TZ");
  std::string saved = zone ? zone : "";
  setenv("TZ", "Europe/London", 1);
  tzset();
  PostLines("2024-03-31", "D1", {{"1110", 4200}, {"4110", -4200}});
  PostLines("2024-04-01", "D2", {{"1110", 100}, {"4110", -100}});
  LReportPeriod april = Period("2024-04-01", "2024-04-30");
  LCashFlowReport cash(&m_profile, april, m_none);
  ASSERT_TRUE(cash.Regenerate(nullptr));
  EXPECT_EQ(Pairs(cash)[Pairs(cash).size() - 3], (std::vector<std::string>{"Cash at beginning of the period", "$42.00"}));
  LReportPeriod fromSecond = Period("2024-04-02", "2024-04-30");
  LGeneralLedgerReport ledger(&m_profile, fromSecond, "1110");
  ASSERT_TRUE(ledger.Regenerate(nullptr));
  EXPECT_EQ(Cells(ledger)[1][5], "$43.00");
  LAccountEnquiryReport enquiry(&m_profile, fromSecond, m_bank);
  ASSERT_TRUE(enquiry.Regenerate(nullptr));
  EXPECT_EQ(Cells(enquiry)[1][3], "$43.00");
  if (zone) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
