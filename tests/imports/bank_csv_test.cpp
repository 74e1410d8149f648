// The bank CSV target: rows of a file written by python3's csv module become statement lines
// (Amount, Deposit and Payment summed, the memo trimmed, dates stored or in the business's order),
// and hostile rows fail with their reason and add no line.
#include "imports/bank_csv.h"

#include <gtest/gtest.h>

#include "business/ledger/bank_statement.h"
#include "tests/imports/csv_import_fixture.h"

namespace {

using BankCsvTest = LCsvImportTest;

TEST_F(BankCsvTest, RowsBecomeStatementLinesInReverseOrder) {
  const std::string path = WriteWithPython(
      "bank.csv", {{"Date", "Memo", "Amount", "Deposit", "Payment"},
                   {"2024-03-02", "  CARD PURCHASE  ", "", "", "20.00"},
                   {"2024-03-03", "SALARY", "", "50.00", ""},
                   {"03/04/2024", "FEE", "-1.50", "", ""},
                   {"2024-03-05", "BOTH", "", "10.00", "4.00"},
                   {"2024-02-30", "NO SUCH DAY", "1", "", ""},
                   {"2024-03-06", "HUGE", "1000000000000000", "", ""},
                   {"2024-03-07", "WORDS", "ten", "", ""}},
      "latin-1");
  LBankStatement statement;
  LBankCsvImportTarget target(m_profile, kReconcileCsvImportName, statement);
  EXPECT_STREQ(target.Name(), "ReconcileCSVImport");
  ImportInFieldOrder(target, path);
  EXPECT_EQ(target.SuccessfulRows(), 4);
  EXPECT_EQ(target.FailedRows(), 3);
  EXPECT_FALSE(statement.hasBalance);
  struct Expected {
    const char* date;
    const char* memo;
    int64_t amount;
  } expected[] = {{"2024-03-05", "BOTH", 600}, {"2024-03-04", "FEE", -150}, {"2024-03-03", "SALARY", 5000},
                  {"2024-03-02", "CARD PURCHASE", -2000}};
  const LBankStatementLine* line = statement.lines.First();
  for (const Expected& e : expected) {
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->date.c_str(), e.date);
    EXPECT_STREQ(line->description.c_str(), e.memo);
    EXPECT_EQ(line->amount, e.amount) << e.memo;
    EXPECT_TRUE(line->id.empty());
    line = line->next;
  }
  EXPECT_EQ(line, nullptr);
}

}  // namespace
