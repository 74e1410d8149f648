// The small models of the ledger dialogs: the account line (sides and tax choices that follow the
// account, the checks of its OK), the money input that formats once after a change, and the
// payment allocation's applied amount.
#include <gtest/gtest.h>

#include "ledger/account_line.h"
#include "ledger/amount_field.h"
#include "tests/contacts/purchases_fixture.h"

namespace {

using EntryModelsTest = LPurchasesTest;

TEST_F(EntryModelsTest, TheAccountLineFollowsItsAccount) {
  Write("Misc", "Tax", "TaxSystem=2&TaxName1=VAT&TaxName2=Fuel&DefaultRate=1");
  LAccountLineModel line(m_profile, true);
  LShortString side = "DR";
  line.DefaultSide("4110", "", side);
  EXPECT_STREQ(side.c_str(), "CR");
  line.DefaultSide("1110", "$10.00", side);  // an amount is entered: the side stays
  EXPECT_STREQ(side.c_str(), "CR");
  line.DefaultSide("9999", "0", side);  // no such account
  EXPECT_STREQ(side.c_str(), "DR");
  LShortString text;
  EXPECT_TRUE(line.DescriptionOf("6110", text));
  EXPECT_STREQ(text.c_str(), "Rent");
  EXPECT_FALSE(line.DescriptionOf("9999", text));
  EXPECT_TRUE(line.NumberOf("Sales", text));
  EXPECT_STREQ(text.c_str(), "4110");

  LStringList taxes;
  line.TaxChoices("6110", taxes);  // Expenses without TaxIncluded count as tax-included
  ASSERT_EQ(taxes.Count(), 4u);
  EXPECT_STREQ(taxes[0], "Default");
  EXPECT_STREQ(taxes[3], "Fuel");
  line.TaxChoices("1110", taxes);
  ASSERT_EQ(taxes.Count(), 1u);
  EXPECT_STREQ(taxes[0], "None");
  LAccountLineModel plain(m_profile, false);
  plain.TaxChoices("6110", taxes);
  EXPECT_EQ(taxes.Count(), 0u);
}

TEST_F(EntryModelsTest, TheAccountLinesOkChecksInItsOrder) {
  LAccountLineModel line(m_profile, false);
  int64_t amount = 0;
  struct Case {
    const char *number, *description, *amount, *side;
    int32_t control;
  } cases[] = {
      {"", "", "", "", 102}, {"6110", "", "", "", 104}, {"6110", "Rent", "", "", 106},
      {"6110", "Rent", "10", "DEBIT", 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    EXPECT_EQ(line.Accept(c.number, c.description, c.amount, c.side, &amount).control, c.control);
  }
  ASSERT_TRUE(line.Accept("7777", "Rent", "$1,000.00", "CR", &amount).IsSaved());  // an unknown number passes
  EXPECT_EQ(amount, 100000);
}

TEST_F(EntryModelsTest, AMoneyInputIsFormattedOnceAfterAChange) {
  LAmountField field(m_profile);
  LShortString out;
  field.OnFocus("");
  ASSERT_TRUE(field.OnEditEnd("1000", out));
  EXPECT_STREQ(out.c_str(), "$1,000.00");
  EXPECT_FALSE(field.OnEditEnd("$1,000.00", out));  // the write-back ending editing again
  field.OnFocus("$1,000.00");
  EXPECT_FALSE(field.OnEditEnd("$1,000.00", out));  // left unchanged

  LPaymentAllocationAmount applied(m_profile, 2500);
  applied.Text(out);
  EXPECT_STREQ(out.c_str(), "$25.00");
  applied.Save("12.5");
  EXPECT_TRUE(applied.Accepted());
  EXPECT_EQ(applied.Applied(), 1250);
  applied.Back();
  EXPECT_FALSE(applied.Accepted());
}

}  // namespace
