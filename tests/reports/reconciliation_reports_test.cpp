// The reconciliation reports: the period report's rows (dates inclusive, sorted stably, zero rows
// left out unless asked for, the memo from the ledger), its totals and drill-down, and the
// statement report of a finished reconciliation.
#include "reports/reconciliation_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/ledger/reconcile_files.h"
#include "ledger/reconciliation.h"
#include "reports/drill_down.h"
#include "tests/ledger/bank_fixture.h"

namespace {

using ReconciliationReportTest = LBankTest;

// A row without cells gives "" while a row of five empty cells gives "||||", and the expected
// lists keep the two apart. Nothing is generated here, so Regenerate must have run first.
std::vector<std::string> Cells(const LReport& report) {
  std::vector<std::string> out;
  for (const auto& row : report.Rows()) {
    std::string line;
    for (int i = 0; i < row->CellCount(); ++i) line += (i ? "|" : "") + std::string(row->CellText(i));
    out.push_back(line);
  }
  return out;
}

LReportPeriod March() {
  return {LReportDateTime("2024-03-01", "00:00:00"), LReportDateTime("2024-03-31", "23:59:59")};
}

TEST_F(ReconciliationReportTest, ThePeriodReportListsTheReconciledEntriesOfThePeriod) {
  // The first account is debited and the second credited, so for account 1110 GJ1 is +25000 and
  // GJ2 is -5000, matching the reconciled amounts below.
  Post("2024-03-05", "GJ1", "1110", "4110", 25000);
  Post("2024-03-01", "GJ2", "6110", "1110", 5000);
  // The entries are not in date order, so the report has to sort them. GJ4 on the last day counts,
  // while GJ5 and GJ6 lie one day outside on either side. GJ3 to GJ6 have no posting, which is why
  // GJ4 shows an empty memo.
  ASSERT_TRUE(AppendReconciliation(Data(), "1110",
                                   {{"2024-03-05", "GJ1", 25000},
                                    {"2024-03-01", "GJ2", -5000},
                                    {"2024-03-05", "GJ3", 0},
                                    {"2024-03-31", "GJ4", 100},
                                    {"2024-04-01", "GJ5", 100},
                                    {"2024-02-29", "GJ6", 100}}));
  LReconciliationPeriodReport report(&m_profile, March(), "1110");
  ASSERT_TRUE(report.Regenerate(nullptr));
  // A negative amount moves to the last column without its sign. The totals are 250.00 + 1.00 =
  // 251.00 and 50.00, and the balance is their difference, 201.00.
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"2024-03-01|GJ2|credit||$50.00",
                                                     "2024-03-05|GJ1|debit|$250.00|",
                                                     "2024-03-31|GJ4||$1.00|",
                                                     "",
                                                     "Total|||$251.00|$50.00",
                                                     "",
                                                     "||Reconciled Balance|$201.00|"}));
  EXPECT_EQ(report.RowAt(4)->CellFormat(3), kReportCellLineAbove);
  EXPECT_STREQ(report.Title.c_str(), "Reconciliation Report");

  // IncludeZeroBalances shows the zero row with empty amounts, after the other row of its date.
  WriteMisc(m_business, "Options", "IncludeZeroBalances=1&UseParenthesesForNegative=1");
  // The same report object is used again, so the options must be read at each generation and not
  // when it is built.
  ASSERT_TRUE(report.Regenerate(nullptr));
  const auto cells = Cells(report);
  EXPECT_EQ(cells[2], "2024-03-05|GJ3|||");

  // The drill-down opens the row's reference, which may no longer exist.
  LStringListTemplate<char> row;
  row.Add("2024-03-05");
  // Only the first word of the cell is taken as the reference; the leading spaces and the text
  // after it are dropped.
  row.Add("  GJ9 extra");
  LReportDrillDown drill;
  EXPECT_TRUE(report.OpenRow(nullptr, row, &drill));
  EXPECT_EQ(drill.kind, LReportDrillDown::kReference);
  EXPECT_STREQ(drill.reference.c_str(), "GJ9");
}

TEST_F(ReconciliationReportTest, AnEmptyPeriodStillShowsTheReportWithZeroTotals) {
  WriteMisc(m_business, "Options", "UseParenthesesForNegative=1");
  // The only entry lies in April. March therefore has none, yet Regenerate still returns true and
  // three rows of empty cells stand where the entries would be.
  ASSERT_TRUE(AppendReconciliation(Data(), "1110", {{"2024-04-02", "GJ1", -100}}));
  LReconciliationPeriodReport report(&m_profile, March(), "1110");
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"||||", "||||", "||||", "", "Total|||$0.00|$0.00", "",
                                                     "||Reconciled Balance|$0.00|"}));
  // A negative reconciled balance shows in parentheses only with the option.
  LReconciliationPeriodReport april(&m_profile, {LReportDateTime("2024-04-01", "00:00:00"),
                                                 LReportDateTime("2024-04-30", "23:59:59")}, "1110");
  ASSERT_TRUE(april.Regenerate(nullptr));
  EXPECT_EQ(Cells(april).back(), "||Reconciled Balance|($1.00)|");
  WriteMisc(m_business, "Options", "UseParenthesesForNegative=0");
  ASSERT_TRUE(april.Regenerate(nullptr));
  EXPECT_EQ(Cells(april).back(), "||Reconciled Balance|-$1.00|");
}

TEST_F(ReconciliationReportTest, TheStatementReportOfAFinishedReconciliation) {
  Post("2024-03-02", "GJ1", "1110", "4110", 5000);
  Post("2024-03-03", "GJ2", "6110", "1110", 2000);
  // This single cent is what later puts the reconciliation out of balance: 5000 - 2000 + 1 = 3001
  // against a statement balance of 3000.
  Post("2024-03-04", "GJ3", "1110", "4110", 0 + 1);
  LReconcileModel model(m_profile);
  ASSERT_TRUE(model.Load("Bank", "2024-03-10", true, true));
  // All three postings are ticked so that they all become entries of the finished reconciliation.
  model.SetAllLedgerTicks(true);
  model.SetNewStatementBalance(3000);
  LReconciliation done;
  // Finishing with kContinue is saved even though the balances differ by 0.01, and it fills in the
  // reconciliation that the report reads.
  ASSERT_TRUE(model.Finish(LReconcileFinish::kContinue, done).IsSaved());
  // The change comes after Finish, so it reaches the GJ3 row and the deposits total, which is
  // 50.00 and not 50.01. The calculated balance below still holds the cent, 30.01, because Finish
  // had already worked it out.
  done.entries[2].amount = 0;  // an entry of 0.00 shows under Deposits
  LReconciliationStatementReport report(&m_profile, done);
  ASSERT_TRUE(report.Regenerate(nullptr));
  EXPECT_STREQ(report.Subtitle.c_str(), "Account: 1110 Bank");
  EXPECT_STREQ(report.SummaryValue2.c_str(), "2024-03-10");
  EXPECT_EQ(Cells(report), (std::vector<std::string>{"2024-03-02|GJ1|debit|$50.00|",
                                                     "2024-03-03|GJ2|credit||$20.00",
                                                     "2024-03-04|GJ3|debit|$0.00|",
                                                     "||Total:|$50.00|$20.00",
                                                     "",
                                                     "",
                                                     "Reconciliation||||",
                                                     "||New Statement Balance|$30.00|",
                                                     "||Calculated Statement Balance|$30.01|",
                                                     "||Out of Balance:|$0.01|"}));
}

}  // namespace
