#include "business/records/document_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>

#include "foundation/formats/date_time.h"

namespace {

TEST(DocumentRecordTest, DraftStateFromFieldOrKeyByKind) {
  std::unique_ptr<LDocumentRecord> kinds[] = {
      std::make_unique<LInvoiceRecord>(), std::make_unique<LQuoteRecord>(), std::make_unique<LOrderRecord>(),
      std::make_unique<LBillRecord>(),    std::make_unique<LPurchaseOrderRecord>(), std::make_unique<LCreditNoteRecord>()};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    LDocumentRecord& d = *kinds[i];
    const bool creditNote = i == std::size(kinds) - 1;
    d.SetKeys("DFT12", "DFT12");
    // No IsDraft field has been set yet, so the key decides: DFT12 means a draft for all kinds
    // here but the credit note, the last in the array.
    EXPECT_EQ(d.IsDraft(), !creditNote) << i;
    d.SetDraft(false);
    EXPECT_FALSE(d.IsDraft()) << i;
    d.SetDraft(true);
    EXPECT_TRUE(d.IsDraft()) << i;
    // While the field is there it wins over the key; without it the key decides again.
    d.DeleteField("IsDraft");
    d.SetKeys("10001", "10001");
    EXPECT_FALSE(d.IsDraft()) << i;
  }
}

TEST(DocumentRecordTest, ParseTaxRateTextTable) {
  struct Case {
    const char* text;
    int result;
    double first, second;
    bool compound;
  } cases[] = {
      {"5", 5, 9, 9, true},  // outputs untouched
      {"10.000000/2.500000/1", -1, 10, 2.5, true},
      {"10/2", -1, 10, 2, false},
      {"7.5/0/0", -1, 7.5, 0, false},
      {"", -1, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The outputs start at values no case expects from parsing, which tells untouched from
    // cleared: "5" is returned as an index and leaves them, while an empty text sets them to 0, 0
    // and false.
    double first = 9, second = 9;
    bool compound = true;
    EXPECT_EQ(ParseTaxRateText(c.text, &first, &second, &compound), c.result) << c.text;
    EXPECT_DOUBLE_EQ(first, c.first) << c.text;
    EXPECT_DOUBLE_EQ(second, c.second) << c.text;
    EXPECT_EQ(compound, c.compound) << c.text;
  }
}

TEST(DocumentRecordTest, LineFieldsAreNumberedFromOne) {
  LInvoiceRecord d;
  d.SetString("ItemCount", "2");
  d.SetString("Item2Code", "WIDGET");
  d.SetString("Item2Qty", "3.500000");
  d.SetString("Item2UnitValue", "1250");
  EXPECT_EQ(d.GetItemCount(), 2);
  LShortString code;
  d.GetItemCode(1, code);
  EXPECT_STREQ(code.c_str(), "WIDGET");
  EXPECT_DOUBLE_EQ(d.GetItemQty(1), 3.5);
  EXPECT_EQ(d.GetItemUnitValue(1), 1250);
  EXPECT_EQ(d.GetItemUnitValueDigits(1), -1);
  // code still holds WIDGET, so the empty result shows that a missing field clears the output.
  d.GetItemCode(0, code);
  EXPECT_STREQ(code.c_str(), "");

  // The tax rate of a line: a named rate's index, an explicit pair, or nothing.
  LShortString rate("untouched");
  d.SetString("Item1TaxRate", "3");
  EXPECT_EQ(d.GetItemTaxRate(0, rate), 3);
  EXPECT_STREQ(rate.c_str(), "untouched");
  d.SetItemTaxRates(0, true, 10, 2.5);
  EXPECT_EQ(d.GetItemTaxRate(0, rate), -1);
  EXPECT_STREQ(rate.c_str(), "10.000000/2.500000/1");
  double first = 0, second = 0;
  bool compound = false;
  EXPECT_EQ(d.ParseItemTaxRate(0, &first, &second, &compound), -1);
  EXPECT_TRUE(compound);
  // A missing rate also returns -1, so only the text tells it from an explicit pair.
  EXPECT_EQ(d.GetItemTaxRate(1, rate), -1);
  EXPECT_STREQ(rate.c_str(), "");

  // The default tax rate reads "0.00/0.00/0" when missing.
  first = second = 5;
  compound = true;
  EXPECT_EQ(d.GetDefaultTaxRate(&first, &second, &compound), -1);
  EXPECT_EQ(first, 0);
  EXPECT_FALSE(compound);
  d.SetDefaultTaxRate(8, 0, false);
  LShortString stored;
  d.GetString("DefaultTaxRate", "", stored);
  EXPECT_STREQ(stored.c_str(), "8.000000/0.000000/0");
}

TEST(DocumentRecordTest, VatAmountAndFixedDiscountLine) {
  // A text without a point is taken as it stands and one with a point is scaled by 100, so "1234"
  // and "12.34" agree. The sign is dropped and commas are skipped.
  struct {
    const char* text;
    int64_t amount;
  } cases[] = {{"1234", 1234}, {"12.34", 1234}, {"-5", 5}, {"", 0}, {"1,234.50", 123450}};
  for (const auto& c : cases) {
    LBillRecord d;
    if (*c.text) d.SetString("Item1VATAmount", c.text);
    EXPECT_EQ(d.GetItemVATAmount(0), c.amount) << c.text;
  }
  LQuoteRecord d;
  EXPECT_EQ(d.GetFixedPercentageDiscountItem(), -2);
  d.SetFixedPercentageDiscountItem(0);
  EXPECT_EQ(d.GetFixedPercentageDiscountItem(), 0);
  // The stored number is one above the line index, so a stored 0 reads as -1, distinct from the -2
  // of a missing field.
  d.SetString("FixedPercentageDiscountItem", "0");
  EXPECT_EQ(d.GetFixedPercentageDiscountItem(), -1);
}

TEST(DocumentRecordTest, DueDateByPaymentTerms) {
  LTime dayOne = 0;
  LParseDateTime(&dayOne, "2024-03-01", "01:00:00");
  LInvoiceRecord d;
  d.SetString("Date", "2024-03-01");
  d.SetString("PaymentTerms", "1");
  EXPECT_EQ(d.GetDueDate(), dayOne);
  d.SetString("PaymentTerms", "0");
  EXPECT_EQ(d.GetDueDate(), dayOne);
  // Terms 2 add PaymentTermsDays to the document's date, or 30 days when that field is missing;
  // terms 0 and 1 add none.
  d.SetString("PaymentTerms", "2");
  EXPECT_EQ(d.GetDueDate(), dayOne + 30 * 86400);
  d.SetString("PaymentTermsDays", "10");
  EXPECT_EQ(d.GetDueDate(), dayOne + 10 * 86400);

  LInvoiceRecord undated;
  // Without a date the current time is used; the five seconds allow for the clock moving between
  // the calls.
  LTime before = time(nullptr);
  LTime due = undated.GetDueDate();
  EXPECT_GE(due, before);
  EXPECT_LE(due, before + 5);
}

}  // namespace
