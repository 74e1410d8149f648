/*
 * Checks how a recurring document is made ready for its next run: replacing percent-delimited
 * tokens, writing the covered period into line descriptions and notes, and taking over current
 * item prices. The first test feeds strings straight to the replacer. The others use a fixture
 * with an open business, set fields on records in memory, call the function under test and read
 * the same record back. The documents are not committed, but the items are, since the price update
 * looks them up in the store.
 */
#include "business/recurring/recurring_options.h"

#include <gtest/gtest.h>

#include <string>

#include "business/ledger/printed_numbers.h"
#include "business/recurring/recurrence_schedule.h"
#include "tests/business/recurring/recurring_fixture.h"

namespace {

TEST(PeriodTokenTest, TokensAreReplacedDroppedOrCopiedByTheScanRules) {
  struct Case {
    const char* text;
    const char* out;
    // True only if the period token itself was met. Collapsing "%%" to "%" or dropping another
    // token changes the text but still gives false.
    bool replaced;
  };
  const Case cases[] = {
      {"Service for %period%", "Service for P", true},
      {"%period% (%vat%)", "P ()", true},
      {"%period%%period%", "PP", true},
      {"100%% sure", "100% sure", false},
      {"50% off", "50% off", false},         // no closing "%": copied
      {"a % b %period", "a period", false},  // " b " is a token name and dropped
      {"%Period%", "", false},               // case-sensitive
      {"", "", false},
      {"%period%%", "P%", true},
  };
  for (const Case& c : cases) {
    LLongString out;
    EXPECT_EQ(LReplacePeriodTokens(c.text, "P", out), c.replaced) << c.text;
    EXPECT_EQ(std::string(out.c_str()), c.out) << c.text;
  }
  // Long token names are dropped whole; output stops at the limit.
  std::string longName = "%" + std::string(400, 'n') + "%x";
  LLongString out;
  EXPECT_FALSE(LReplacePeriodTokens(longName.c_str(), "P", out));
  EXPECT_EQ(std::string(out.c_str()), "x");
  std::string huge(20000, 'a');
  huge += "%period%";
  EXPECT_TRUE(LReplacePeriodTokens(huge.c_str(), "P", out));
  EXPECT_EQ(out.Length(), kPeriodTextLimit);
}

class RecurringOptionsTest : public LRecurringTest {
 protected:
  // Builds the expected date with the profile's own formatter, so the tests don't depend on one
  // date layout.
  std::string Printed(const char* date) {
    LShortString out;
    FormatPrintedDateForProfile(m_profile, date, out);
    return out.c_str();
  }
};

TEST_F(RecurringOptionsTest, ThePeriodRunsFromTheDayAfterTheLastRunToTheRunDate) {
  LInvoiceRecord invoice;
  invoice.SetString(kRecurStart, "2024-01-01");
  invoice.SetString(kRecurLast, "2024-02-01");
  invoice.SetString(kRecurReplaceText, "1");
  invoice.SetInt("ItemCount", 2);
  invoice.SetString("Item1Description", "Service for %period%");
  invoice.SetString("Item2Description", "Setup 100%% done");
  invoice.SetString("Notes", "Period: %period% (%vat%)");
  ApplyRecurringOptions(m_profile, invoice);
  // The last run was on 2024-02-01 and the coming one falls on 2024-03-01, so the period starts
  // one day after the last run, on 2024-02-02.
  const std::string period = Printed("2024-02-02") + " to " + Printed("2024-03-01");
  EXPECT_EQ(Text(invoice, "Item1Description"), "Service for " + period);
  EXPECT_EQ(Text(invoice, "Item2Description"), "Setup 100%% done");  // no token: untouched
  EXPECT_EQ(Text(invoice, "Notes"), "Period: " + period + " ()");

  // Never run: the run date alone.
  LOrderRecord order;
  order.SetString(kRecurStart, "2024-05-10");
  order.SetString(kRecurReplaceText, "1");
  order.SetInt("ItemCount", 1);
  order.SetString("Item1Description", "Service for %period%");
  ApplyRecurringOptions(m_profile, order);
  EXPECT_EQ(Text(order, "Item1Description"), "Service for " + Printed("2024-05-10"));

  // Without RecurReplaceText the token stays.
  LOrderRecord plain;
  plain.SetString(kRecurStart, "2024-05-10");
  plain.SetInt("ItemCount", 1);
  plain.SetString("Item1Description", "Service for %period%");
  ApplyRecurringOptions(m_profile, plain);
  EXPECT_EQ(Text(plain, "Item1Description"), "Service for %period%");
}

TEST_F(RecurringOptionsTest, CurrentPricesReplaceChangedLinePrices) {
  AddItem("W1", 1200);
  AddItem("W2", 500);
  LInvoiceRecord invoice;
  invoice.SetInt("ItemCount", 3);
  invoice.SetString("Item1Code", "W1");
  invoice.SetInt64("Item1UnitValue", 1000);
  invoice.SetString("Item2Code", "W2");
  invoice.SetInt64("Item2UnitValue", 500);
  invoice.SetString("Item3Code", "GONE");
  invoice.SetInt64("Item3UnitValue", 700);
  EXPECT_FALSE(UpdateRecurringPrices(m_profile, invoice));  // not asked for
  // The getter counts lines from zero while the field names count from one, so index 0 reads
  // Item1UnitValue.
  EXPECT_EQ(invoice.GetItemUnitValue(0), 1000);

  invoice.SetString(kRecurUpdatePrices, "1");
  EXPECT_TRUE(UpdateRecurringPrices(m_profile, invoice));
  EXPECT_EQ(invoice.GetItemUnitValue(0), 1200);
  EXPECT_EQ(invoice.GetItemUnitValue(1), 500);
  EXPECT_EQ(invoice.GetItemUnitValue(2), 700);                     // no item record: kept
  // The result tells whether a price changed: after the first pass W1 is already 1200 and W2 was
  // 500 all along.
  EXPECT_FALSE(UpdateRecurringPrices(m_profile, invoice));  // nothing changes now
}

}  // namespace
