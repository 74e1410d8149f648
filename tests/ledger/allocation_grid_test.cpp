// The allocation grids without a window, with the figures worked by hand: a 10 % default rate on
// a payment of 110.00, tax choices that keep a row's amount including tax (plain, combined and
// compounded rates), exempt suppliers, receipts and the journal's out-of-balance line.
#include "ledger/allocation_grid.h"

#include <gtest/gtest.h>

#include "tests/contacts/purchases_fixture.h"

namespace {

class AllocationGridTest : public LPurchasesTest {
 protected:
  void SetUp() override {
    LPurchasesTest::SetUp();
    // Rates 1 VAT 10 %, 2 PST 7 %, 3 QST 9.975 %, 4 VAT+PST combined, 5 VAT then QST compounded.
    Write("Misc", "Tax",
          "TaxSystem=5&DefaultRate=1&TaxName1=VAT&TaxRate1=10.000000/0.000000/0&TaxAccountPaid1=Tax Paid"
          "&TaxName2=PST&TaxRate2=7.000000/0.000000/0&TaxAccountPaid2=Tax Paid"
          "&TaxName3=QST&TaxRate3=9.975000/0.000000/0&TaxAccountPaid3=Tax Paid"
          "&TaxName4=VAT%2BPST&TaxCombined4=VAT%2BPST&TaxName5=QC&TaxCombined5=%2AVAT%2BQST");
  }
};

TEST_F(AllocationGridTest, APaymentOf110At10PercentGivesARowOf100AndTaxOf10) {
  LAllocationGrid grid(m_profile, LGridKind::kCashPayment);
  grid.SetTotal(11000);
  ASSERT_EQ(grid.AddRow(), 0u);
  const LGridRow& row = grid.Rows()[0];
  EXPECT_STREQ(row.account.c_str(), "6110 - Rent");
  EXPECT_EQ(row.amount, 10000);
  EXPECT_STREQ(row.tax.c_str(), "Default");
  EXPECT_STREQ(row.side.c_str(), "DR");
  std::vector<std::pair<LShortString, LShortString>> taxes;
  grid.TaxRows(taxes);
  ASSERT_EQ(taxes.size(), 1u);
  EXPECT_STREQ(taxes[0].first.c_str(), "VAT:");
  EXPECT_STREQ(taxes[0].second.c_str(), "$10.00");
  LShortString balance;
  grid.BalanceText(balance);
  EXPECT_STREQ(balance.c_str(), "");

  grid.ChooseTax(0, "None");
  EXPECT_EQ(grid.Rows()[0].amount, 11000);
  grid.TaxRows(taxes);
  EXPECT_TRUE(taxes.empty());
  grid.ChooseTax(0, "Default");
  EXPECT_EQ(grid.Rows()[0].amount, 10000);

  // The grid's rows record as they are shown.
  LCashTransactionValues values;
  values.date = m_today.c_str();
  values.account = "Checking Account";
  values.method = "Cash";
  values.amount = "110.00";
  values.reference = "PMT[AUTO]";
  values.payee = "Acme Supplies";
  values.memo.AssignText("Paper");
  values.rows = grid.ToCashRows();
  values.userName = "clerk";
  LCashTransactionResult result;
  ASSERT_TRUE(RecordCashTransaction(m_profile, values, {}, result).IsSaved());
  EXPECT_EQ(Field("2200", "TotalBalance"), 1000);
  ExpectBooksAgree();
}

// A tax choice changed from "None" keeps the row's amount including tax: what the row held is the
// gross, and the rate's tax comes out of it.
TEST_F(AllocationGridTest, ATaxChoiceKeepsTheRowsAmountIncludingTax) {
  struct Case {
    const char* choice;
    int64_t gross;
    int64_t net;
  } cases[] = {
      {"VAT", 11000, 10000},      // 10 % of 100.00
      {"QST", 10998, 10000},      // 9.975 % of 100.00 = 9.975, rounded to 9.98
      {"VAT+PST", 11700, 10000},  // 10.00 and 7.00 on 100.00
      {"QC", 12097, 10000},       // 10.00, then 9.975 % of 110.00 = 10.9725
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    LAllocationGrid grid(m_profile, LGridKind::kCashPayment);
    grid.SetTotal(c.gross);
    grid.AppendStoredRow("6110", c.gross, "None");
    grid.ChooseTax(0, c.choice);
    EXPECT_EQ(grid.Rows()[0].amount, c.net);
    EXPECT_EQ(grid.Totals().remaining, 0);
    grid.ChooseTax(0, "None");
    EXPECT_EQ(grid.Rows()[0].amount, c.gross);
  }
}

TEST_F(AllocationGridTest, AnExemptSupplierGetsNoTaxAndRowsKeepTheirAmounts) {
  Write("Suppliers", "9", "Name=Exempt Co&Tax=1");
  LAllocationGrid grid(m_profile, LGridKind::kCashPayment);
  grid.SetPayee("exempt co");
  grid.SetTotal(11000);
  grid.AddRow();
  EXPECT_STREQ(grid.Rows()[0].tax.c_str(), "None");
  EXPECT_EQ(grid.Rows()[0].amount, 11000);
  grid.ChooseAccount(0, "2200 - Tax Paid");
  EXPECT_EQ(grid.Rows()[0].amount, 11000);
  // Choosing "-- Create a new account --" leaves the row on its account and asks for the dialog.
  EXPECT_EQ(grid.ChooseAccount(0, kCreateAccountChoice), LAllocationGrid::LChoice::kCreateAccount);
  EXPECT_STREQ(grid.Rows()[0].account.c_str(), "2200 - Tax Paid");
}

TEST_F(AllocationGridTest, AnAccountBecomingTaxableGivesUpItsTax) {
  LAllocationGrid grid(m_profile, LGridKind::kCashPayment);
  grid.SetTotal(11000);
  grid.AppendStoredRow("1110", 11000, "None");  // an asset: not tax-included
  grid.ChooseAccount(0, "6110 - Rent");
  EXPECT_STREQ(grid.Rows()[0].tax.c_str(), "Default");
  EXPECT_EQ(grid.Rows()[0].amount, 10000);
  grid.ChooseAccount(0, "1110 - Bank");
  EXPECT_STREQ(grid.Rows()[0].tax.c_str(), "None");
  EXPECT_EQ(grid.Rows()[0].amount, 10000);
}

TEST_F(AllocationGridTest, AReceiptRowCreditsTheLastReceiptAccount) {
  Write("Misc", "Options", "LastAccountReceiptApplied=4110&TrackTaxPaid=1");
  LAllocationGrid grid(m_profile, LGridKind::kCashReceipt);
  grid.SetTotal(5000);
  grid.AddRow();
  EXPECT_STREQ(grid.Rows()[0].account.c_str(), "4110 - Sales");
  EXPECT_EQ(grid.Rows()[0].amount, 5000);
  EXPECT_STREQ(grid.Rows()[0].side.c_str(), "CR");
  EXPECT_STREQ(grid.Rows()[0].tax.c_str(), "");
  EXPECT_EQ(grid.Totals().remaining, 0);
  LStringList taxes;
  grid.TaxChoices(taxes);
  ASSERT_EQ(taxes.Count(), 1u);
  EXPECT_STREQ(taxes[0], "None");
}

TEST_F(AllocationGridTest, TheJournalGridShowsWhatIsOutOfBalanceAndANewRowBalancesIt) {
  LAllocationGrid grid(m_profile, LGridKind::kJournal);
  grid.AppendStoredRow("6110", 10000, "");
  grid.AppendStoredRow("1110", -6000, "");
  LShortString balance;
  grid.BalanceText(balance);
  EXPECT_STREQ(balance.c_str(), "Amount not yet applied to an account (out of balance):   $40.00  ");
  grid.AddRow();
  EXPECT_STREQ(grid.Rows()[2].account.c_str(), "1110 - Bank");
  EXPECT_EQ(grid.Rows()[2].amount, 4000);
  EXPECT_STREQ(grid.Rows()[2].side.c_str(), "CR");
  grid.BalanceText(balance);
  EXPECT_STREQ(balance.c_str(), "");
  const std::vector<LJournalEntryLine> lines = grid.ToJournalLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].amount, -4000);
  LStringList choices;
  grid.AccountChoices(choices);
  EXPECT_STREQ(choices[0], kCreateAccountChoice);
}

}  // namespace
