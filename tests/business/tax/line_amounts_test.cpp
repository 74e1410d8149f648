// Line amounts and taxable sums over real documents of a business on disk: line values, the fixed-
// percentage discount line, tax collection of plain and combined taxes, and whole invoices worked
// by hand from published rates.

#include "business/tax/document_totals.h"
#include "business/tax/line_amounts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "tests/business/context/business_fixture.h"

namespace {

TEST(LineAmountTest, Values) {
  const struct {
    const char* what;
    double qty;
    int64_t unit;
    double discount;
    // A decimal shift: the value is divided by 10 to the power k. 199900 with k 2 gives 1999, and
    // 3 x 20 with k -2 gives 6000.
    int k;
    int64_t amount;
  } cases[] = {
      {"2.5 x 19.99 less 10 %", 2.5, 1999, 10, 0, 4498},
      {"19.99 stored with four decimals", 1, 199900, 0, 2, 1999},
      {"a negative line mirrors", -2.5, 1999, 10, 0, -4498},
      {"half a cent rounds away from zero", 0.5, 1, 0, 0, 1},
      {"minus half a cent", -0.5, 1, 0, 0, -1},
      {"whole units of a two-digit currency", 3, 20, 0, -2, 6000},
      {"zero quantity", 0, 1999, 0, 0, 0},
      {"the largest amount", 1, INT64_MAX, 0, 0, INT64_MAX},
      {"100 % discount", 7, 1999, 100, 0, 0},
  };
  for (const auto& c : cases) {
    // Starts at -1 so that the two rows expecting 0 fail if the call reports success without
    // writing its result.
    int64_t amount = -1;
    ASSERT_EQ(kTaxOk, LLineAmountOf(c.qty, c.unit, c.discount, true, c.k, &amount)) << c.what;
    EXPECT_EQ(c.amount, amount) << c.what;
  }
  // Three ways past int64: doubling the largest amount, a quantity of 1e300, and a shift of -1
  // that multiplies by ten. The 5 must survive all three, as a failed call leaves the output
  // alone.
  int64_t amount = 5;
  EXPECT_EQ(kTaxOverflow, LLineAmountOf(2, INT64_MAX, 0, false, 0, &amount));
  EXPECT_EQ(kTaxOverflow, LLineAmountOf(1e300, 1, 0, false, 0, &amount));
  EXPECT_EQ(kTaxOverflow, LLineAmountOf(1, INT64_MAX, 0, false, -1, &amount));
  EXPECT_EQ(5, amount);
}

// Each test writes its own Tax record to the business on disk and reads it back, builds a document
// in memory with Line, and then either calls single steps or runs the whole chain through Total.
class LineAmountsTest : public LBusinessTest {
 protected:
  void SetUp() override {
    // Has to come first, because the profile is opened on the business folder held in m_business.
    // A failed ASSERT in SetUp keeps the test body from running.
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
  }
  // Tax record rates: name, rate text, combined definition.
  void WriteTax(std::initializer_list<std::array<const char*, 3> > rates, int defaultRate, bool inclusive) {
    // Loads the Tax record before changing it, so that Commit writes the new fields into that
    // record.
    LDataRecord tax;
    tax.Get(m_misc.c_str(), kMiscTax);
    int k = 0;
    for (const auto& rate : rates) {
      // Rates are numbered from 1, so the first entry becomes TaxName1 and TaxRate1. After the
      // loop k is the number of rates, which TaxSystem stores.
      ++k;
      tax.SetString(("TaxName" + std::to_string(k)).c_str(), rate[0]);
      tax.SetString(("TaxRate" + std::to_string(k)).c_str(), rate[1]);
      // A plain rate gets no TaxCombined field at all, rather than an empty one.
      if (*rate[2]) tax.SetString(("TaxCombined" + std::to_string(k)).c_str(), rate[2]);
    }
    tax.SetInt("TaxSystem", k);
    tax.SetInt("DefaultRate", defaultRate);
    tax.SetInt("TaxInclusive", inclusive ? 1 : 0);
    ASSERT_TRUE(tax.Commit());
    // m_tax is cleared and read again through the profile, so the tests work with the record as
    // stored and not with the local copy.
    m_tax.Reset();
    ASSERT_TRUE(LReadMiscRecord(m_profile, kMiscTax, m_tax));
  }
  void Line(LDocumentRecord& doc, int line, double qty, int64_t unit, const char* taxName, const char* rate = "") {
    const std::string n = std::to_string(line + 1);
    doc.SetDouble(("Item" + n + "Qty").c_str(), qty);
    doc.SetInt64(("Item" + n + "UnitValue").c_str(), unit);
    doc.SetString(("Item" + n + "TaxName").c_str(), taxName);
    if (*rate) doc.SetString(("Item" + n + "TaxRate").c_str(), rate);
    // The count is raised and never lowered, so rewriting an earlier line keeps the later ones.
    if (line + 1 > doc.GetItemCount()) doc.SetInt("ItemCount", line + 1);
  }
  // Collects, sums and computes the taxes of doc as a re-total does; returns the total.
  int64_t Total(const LDocumentRecord& doc, bool byComponent, LTaxAmountMap* taxesOut = nullptr) {
    LTaxDefinitionMap definitions;
    LTaxPercentageMap percentages;
    LTaxAmountMap taxes, taxable;
    // Collecting and summing must get the same default rate; otherwise a line without a tax name
    // could be collected under one tax and summed under another.
    const int defaultRate = m_tax.GetInt("DefaultRate", 0);
    LShortString label;
    // The order matters: collecting fills the maps with the document's taxes and sets the label,
    // summing puts the line amounts into taxable, and the last call computes taxes from them.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(kTaxOk, CollectDocumentTaxes(m_profile, m_tax, doc, definitions, percentages, taxes, taxable,
                                           defaultRate, false, &label));
    int64_t untaxed = 0;
    EXPECT_EQ(kTaxOk, SumTaxableAmounts(m_profile, doc, taxable, defaultRate, true, label.c_str(), &untaxed));
    // The total starts as the untaxed sum plus every taxable sum. CalculateDocumentTaxes then adds
    // the taxes to it when prices are exclusive and leaves it as it is when they are inclusive.
    int64_t total = untaxed;
    for (auto* node = taxable.First(); node; node = node->next) total += node->value;
    EXPECT_EQ(kTaxOk, CalculateDocumentTaxes(&total, definitions, percentages, taxes, taxable, nullptr,
                                             m_tax.GetInt("TaxInclusive", 0) != 0 ? LTaxPricing::kInclusive
                                                                                  : LTaxPricing::kExclusive,
                                             byComponent ? LTaxBooking::kByComponent : LTaxBooking::kCombined));
    // Copies entries into the caller's map without emptying it first, so a test that compares two
    // bookings passes a fresh map each time.
    if (taxesOut)
      for (auto* node = taxes.First(); node; node = node->next) taxesOut->Set(node->key, node->value);
    return total;
  }
  // Returns -999999 for a name that is not in the map, so a missing tax cannot be mistaken for a
  // tax of 0.
  static int64_t Of(LTaxAmountMap& map, const char* name) {
    const long long* value = map.Find(name, nullptr);
    return value ? *value : -999999;
  }

  LProfile m_profile;
  LShortString m_misc;
  // The Tax record as last read by WriteTax; Total takes the default rate and the inclusive flag
  // from here.
  LDataRecord m_tax;
};

TEST_F(LineAmountsTest, FixedPercentageLineReducesTaxedAndUntaxedLines) {
  WriteTax({{"GST", "5.000000/0.000000/0", ""}}, 1, false);
  LInvoiceRecord doc;
  Line(doc, 0, 1, 300, "GST");
  Line(doc, 1, 1, 200, "None");
  // The discount line carries no value of its own, just the percentage. Its index counts from 0,
  // so 2 names the line whose fields begin with Item3.
  Line(doc, 2, 1, 0, "None");
  doc.SetDouble("Item3Discount", 10);
  doc.SetFixedPercentageDiscountItem(2);
  doc.SetDouble("Item1Discount", 50);  // ignored: DontShowDiscountColumn is set by default
  LTaxAmountMap taxable;
  // A leftover value: the sum must replace it. Adding to it would give 12615 instead of 270.
  taxable.Set("GST", 12345);
  int64_t untaxed = 0;
  int64_t cut = 0;
  ASSERT_EQ(kTaxOk, SumTaxableAmounts(m_profile, doc, taxable, 1, true, "", &untaxed, &cut));
  // 300 less 10 % is 270 and 200 less 10 % is 180; the cuts of 30 and 20 come back together as
  // -50.
  EXPECT_EQ(270, Of(taxable, "GST"));
  EXPECT_EQ(180, untaxed);
  EXPECT_EQ(-50, cut);
  EXPECT_TRUE(HasLineDiscount(doc));
}

// The percentage is cut from each taxed line, each cut truncated: two taxed lines of 15 lose 1
// each, so the cuts take off 52 of 530 where a tenth of the sum would be 53. The document totals
// give what the cuts take off.
TEST_F(LineAmountsTest, FixedPercentageCutsAreTruncatedLineByLine) {
  WriteTax({{"GST", "5.000000/0.000000/0", ""}}, 1, false);
  LInvoiceRecord doc;
  Line(doc, 0, 1, 300, "GST");
  Line(doc, 1, 1, 15, "GST");
  Line(doc, 2, 1, 15, "GST");
  Line(doc, 3, 1, 200, "None");
  // This line stores -53, a tenth of the plain sum of 530. That value must not enter the untaxed
  // sum, which is 200 - 20 = 180, nor the cut, which is worked out anew from the lines.
  Line(doc, 4, 1, -53, "None");
  doc.SetDouble("Item5Discount", 10);
  doc.SetFixedPercentageDiscountItem(4);
  LTaxAmountMap taxable;
  taxable.Set("GST", 0);
  int64_t untaxed = 0, cut = 0;
  ASSERT_EQ(kTaxOk, SumTaxableAmounts(m_profile, doc, taxable, 1, true, "", &untaxed, &cut));
  // The cuts are 30 from 300, 1 from each 15 (1.5 truncated) and 20 from 200, which makes 52.
  EXPECT_EQ(270 + 14 + 14, Of(taxable, "GST"));
  EXPECT_EQ(180, untaxed);
  EXPECT_EQ(-52, cut);
  int64_t amount = 0;
  ASSERT_EQ(kTaxOk, ComputeFixedPercentageDiscount(m_profile, doc, &amount));
  EXPECT_EQ(-52, amount);
  // A negative index names no discount line. The result must then be written as 0, replacing the
  // -52 of the call before.
  doc.SetFixedPercentageDiscountItem(-2);
  ASSERT_EQ(kTaxOk, ComputeFixedPercentageDiscount(m_profile, doc, &amount));
  EXPECT_EQ(0, amount);
}

// Older lines hold a tax choice number in Item%dTaxRate: 0 the default rate, 1 no tax, k + 1 rate k.
// A line whose choice is "None" stays untaxed beside lines of the default rate, as its line tax says.
TEST_F(LineAmountsTest, OlderTaxChoiceNumbersSortLinesLikeTheirLineTax) {
  WriteTax({{"VAT", "20.000000/0.000000/0", ""}, {"Low", "5.000000/0.000000/0", ""}}, 1, false);
  LInvoiceRecord doc;
  Line(doc, 0, 1, 1000, "VAT", "0");
  // The name is empty, which would otherwise mean the default rate; the stored choice 1 overrides
  // that and keeps the 300 out of VAT.
  Line(doc, 1, 1, 300, "", "1");
  // Choice 3 is rate 2, since rate k is stored as k + 1.
  Line(doc, 2, 1, 200, "Low", "3");
  LTaxAmountMap taxable;
  // The sums are called here without CollectDocumentTaxes, so the test puts the tax names into the
  // map itself.
  taxable.Set("VAT", 0);
  taxable.Set("Low", 0);
  int64_t untaxed = -1;
  ASSERT_EQ(kTaxOk, SumTaxableAmounts(m_profile, doc, taxable, 1, true, "", &untaxed));
  EXPECT_EQ(1000, Of(taxable, "VAT"));
  EXPECT_EQ(200, Of(taxable, "Low"));
  EXPECT_EQ(300, untaxed);
  int64_t tax = -1;
  ASSERT_EQ(kTaxOk, CalculateLineTax(doc, m_profile, 1, &tax));
  EXPECT_EQ(0, tax);
  ASSERT_EQ(kTaxOk, CalculateLineTax(doc, m_profile, 2, &tax));
  // 5 % of 200, matching the Low sum that the same line went into.
  EXPECT_EQ(10, tax);
}

// With the lines' stored rates in force, a line without a tax name is taxed under the document's
// default tax name (or "Historical Default Tax") at its stored rate, as its line tax says, even
// when that name is no rate of the business.
TEST_F(LineAmountsTest, StoredRatesTaxUnnamedLinesUnderTheDocumentsDefaultName) {
  WriteTax({{"VAT", "20.000000/0.000000/0", ""}}, 1, false);
  for (const char* defaultName : {"", "Old VAT"}) {
    SCOPED_TRACE(defaultName);
    LInvoiceRecord doc;
    // The stored 17.5 % differs from the business's 20 % on purpose: 1000 gives 175 by the first
    // and 200 by the second, so the result shows which rate was used.
    Line(doc, 0, 1, 1000, "", "17.500000/0.000000/0");
    if (*defaultName) doc.SetDefaultTaxName(defaultName);
    LTaxDefinitionMap definitions;
    LTaxPercentageMap percentages;
    LTaxAmountMap taxes, taxable;
    LShortString label;
    // The last flag puts the stored rates in force. The call then hands back in label the name
    // under which unnamed lines are taxed, and the sum below needs that same label to find their
    // map entry.
    ASSERT_EQ(kTaxOk, CollectDocumentTaxes(m_profile, m_tax, doc, definitions, percentages, taxes, taxable, 1, true,
                                           &label));
    const std::string expected = *defaultName ? defaultName : "Historical Default Tax";
    EXPECT_EQ(expected, label.c_str());
    int64_t untaxed = -1;
    ASSERT_EQ(kTaxOk, SumTaxableAmounts(m_profile, doc, taxable, 1, true, label.c_str(), &untaxed));
    EXPECT_EQ(0, untaxed);
    EXPECT_EQ(1000, Of(taxable, expected.c_str()));
    int64_t total = 0;
    ASSERT_EQ(kTaxOk, CalculateDocumentTaxes(&total, definitions, percentages, taxes, taxable, nullptr,
                                             LTaxPricing::kExclusive, LTaxBooking::kByComponent));
    int64_t lineTax = -1;
    ASSERT_EQ(kTaxOk, CalculateLineTax(doc, m_profile, 0, &lineTax));
    EXPECT_EQ(175, lineTax);
    // The document tax can equal the line tax exactly because the document has a single line, so
    // both round the same amount.
    EXPECT_EQ(lineTax, Of(taxes, expected.c_str()));
  }
}

TEST_F(LineAmountsTest, CollectsCombinedTaxesAndTheirFirstTwoComponents) {
  WriteTax({{"HST", "5.000000/7.000000/0", "GST+PST"},
            {"GST", "5.000000/0.000000/0", ""},
            {"PST", "7.000000/0.000000/0", ""},
            {"Three", "1.000000/2.000000/0", "A+B+C"}},
           1, false);
  LInvoiceRecord doc;
  Line(doc, 0, 1, 10000, "HST");
  Line(doc, 1, 1, 500, "None");
  Line(doc, 2, 1, 100, "Three");
  LTaxDefinitionMap definitions;
  LTaxPercentageMap percentages;
  LTaxAmountMap taxes, taxable;
  // Starts with text so that the test sees it cleared: without stored rates in force there is no
  // label for unnamed lines.
  LShortString label("junk");
  ASSERT_EQ(kTaxOk,
            CollectDocumentTaxes(m_profile, m_tax, doc, definitions, percentages, taxes, taxable, 1, false, &label));
  EXPECT_STREQ("", label.c_str());
  ASSERT_TRUE(definitions.Contains("HST"));
  EXPECT_STREQ("GST+PST", definitions.Find("HST", nullptr)->c_str());
  // A combined tax keeps its definition text but gets no percentage under its own name; the
  // percentages belong to its components.
  EXPECT_FALSE(percentages.Contains("HST"));
  EXPECT_DOUBLE_EQ(5, *percentages.Find("GST", nullptr));
  EXPECT_DOUBLE_EQ(7, *percentages.Find("PST", nullptr));
  EXPECT_TRUE(percentages.Contains("A"));
  EXPECT_TRUE(percentages.Contains("B"));
  // Of the definition A+B+C the first two parts are collected and the third is left out.
  EXPECT_FALSE(percentages.Contains("C"));
  // "None" is no tax: its line counts towards the untaxed sum and gets no map entry.
  EXPECT_FALSE(definitions.Contains("None"));

  // The same call with stored rates in force sets the label even though each line here names its
  // tax. The document has no default tax name, so the fixed text is used.
  LShortString old;
  ASSERT_EQ(kTaxOk,
            CollectDocumentTaxes(m_profile, m_tax, doc, definitions, percentages, taxes, taxable, 1, true, &old));
  EXPECT_STREQ("Historical Default Tax", old.c_str());
}

// Whole invoices worked by hand from published rates.
TEST_F(LineAmountsTest, UnitedKingdomVat20) {
  // Tax is rounded once per rate on the summed lines. Rounding by line would give 749 + 200 - 250
  // = 699 at 20 %, a cent less than the 700 expected here.
  WriteTax({{"VAT(20%)", "20.000000/0.000000/0", ""}, {"VAT(5%)", "5.000000/0.000000/0", ""}}, 1, false);
  LInvoiceRecord doc;
  Line(doc, 0, 3, 1249, "VAT(20%)");  // 37.47, VAT 7.494
  Line(doc, 1, 1, 999, "VAT(5%)");    // 9.99, VAT 0.4995
  Line(doc, 2, 1, 1000, "");          // the default rate, VAT 2.00
  Line(doc, 3, -1, 1249, "VAT(20%)"); // a returned item, -12.49, VAT -2.498
  LTaxAmountMap taxes;
  // 20 %: (3747 + 1000 - 1249) x 0.2 = 699.6 -> 700; 5 %: 49.95 -> 50.
  EXPECT_EQ(3747 + 999 + 1000 - 1249 + 700 + 50, Total(doc, true, &taxes));
  EXPECT_EQ(700, Of(taxes, "VAT(20%)"));
  EXPECT_EQ(50, Of(taxes, "VAT(5%)"));
}

TEST_F(LineAmountsTest, CanadaGstPstAndQuebecCompound) {
  // A leading '*' in a definition marks a compounding tax, whose second part is charged on the
  // amount plus the first part.
  WriteTax({{"GST+PST", "5.000000/7.000000/0", "GST+PST"},
            {"GST", "5.000000/0.000000/0", ""},
            {"PST", "7.000000/0.000000/0", ""},
            {"GST+QST", "5.000000/9.975000/1", "*GST+QST"},
            {"QST", "9.975000/0.000000/0", ""}},
           1, false);
  LInvoiceRecord bc;
  Line(bc, 0, 2, 4999, "GST+PST");  // 99.98: GST 4.999 -> 5.00, PST 6.9986 -> 7.00
  LTaxAmountMap taxes;
  EXPECT_EQ(9998 + 500 + 700, Total(bc, true, &taxes));
  EXPECT_EQ(500, Of(taxes, "GST"));
  EXPECT_EQ(700, Of(taxes, "PST"));
  // Booked as combined, the same invoice has one entry under GST+PST. The total agrees with the
  // run by component: 500 + 700 = 1200.
  LTaxAmountMap combined;
  EXPECT_EQ(9998 + 1200, Total(bc, false, &combined));
  EXPECT_EQ(1200, Of(combined, "GST+PST"));

  LInvoiceRecord qc;
  Line(qc, 0, 1, 10000, "GST+QST");  // GST 5.00, QST on 105.00 = 10.47375 -> 10.47
  LTaxAmountMap quebec;
  EXPECT_EQ(10000 + 500 + 1047, Total(qc, true, &quebec));
  EXPECT_EQ(1047, Of(quebec, "QST"));
}

TEST_F(LineAmountsTest, AustraliaGstInclusive) {
  // The last argument is stored as TaxInclusive, which makes Total choose inclusive pricing.
  WriteTax({{"GST", "10.000000/0.000000/0", ""}}, 1, true);
  LInvoiceRecord doc;
  Line(doc, 0, 1, 1100, "GST");  // 11.00 includes 1.00
  Line(doc, 1, 3, 333, "GST");   // 9.99 includes 0.908 -> together 20.99 includes 1.908 -> 1.91
  Line(doc, 2, 1, 0, "GST");
  LTaxAmountMap taxes;
  EXPECT_EQ(2099, Total(doc, true, &taxes)) << "inclusive prices add no tax to the total";
  // At 10 % the tax in an inclusive price is 10/110 of it: 2099 / 11 = 190.8, rounded to 191.
  EXPECT_EQ(191, Of(taxes, "GST"));
}

TEST_F(LineAmountsTest, LineTaxAndPercentageText) {
  WriteTax({{"GST", "5.000000/0.000000/0", ""}}, 1, false);
  LInvoiceRecord doc;
  // GST+QST is no rate of this business, so the line tax has to come from the stored text: 500 for
  // GST and 1047 for QST on 10500.
  Line(doc, 0, 1, 10000, "GST+QST", "5.000000/9.975000/1");
  // A bare 2 is a choice number and not 2 %: it means rate 1, so the tax is 5 % of 100.00.
  Line(doc, 1, 1, 10000, "GST", "2");
  int64_t tax = 0;
  ASSERT_EQ(kTaxOk, CalculateLineTax(doc, m_profile, 0, &tax));
  EXPECT_EQ(1547, tax);
  ASSERT_EQ(kTaxOk, CalculateLineTax(doc, m_profile, 1, &tax));
  EXPECT_EQ(500, tax);
  LShortString text;
  FormatLineTaxPercentage(doc, m_profile, 0, text);
  EXPECT_STREQ("5%, 9.975%", text.c_str());
  FormatLineTaxPercentage(doc, m_profile, 1, text);
  EXPECT_STREQ("0%", text.c_str());
  // Changes the stored invoice settings while the profile is open; the next format call must
  // already follow them.
  LDataRecord invoice;
  invoice.Get(m_misc.c_str(), kMiscInvoice);
  invoice.SetInt("DisplayCombinedTaxSeparately", 0);
  ASSERT_TRUE(invoice.Commit());
  FormatLineTaxPercentage(doc, m_profile, 0, text);
  // Shown as one figure, the compound rate is 5 + 9.975 x 1.05 = 15.47375, rounded to three
  // decimals.
  EXPECT_STREQ("15.474%", text.c_str());
  // On the document, choice 1 means no tax and overrides the rate stored on the line, which gave
  // 1547 above.
  doc.SetInt("TaxRate", 1);
  ASSERT_EQ(kTaxOk, CalculateLineTax(doc, m_profile, 0, &tax));
  EXPECT_EQ(0, tax) << "a tax-exempt document";
}

}  // namespace

namespace {

TEST_F(LineAmountsTest, SampleDocument) {
  // Runs first with empty options and before any WriteTax, so the sample has to manage without a
  // default rate.
  LDataRecord options;
  LInvoiceRecord sample;
  ASSERT_EQ(kTaxOk, FillSampleDocument(m_profile, options, sample));
  LShortString text;
  sample.GetItemTaxName(6, text);
  EXPECT_STREQ("[Tax]", text.c_str());
  EXPECT_EQ(7, sample.GetItemCount());
  EXPECT_EQ(80, sample.GetItemVATAmount(0)) << "8 % of 10.00 without a default rate";
  sample.GetDefaultTaxName(text);
  EXPECT_STREQ("None", text.c_str());

  WriteTax({{"VAT(20%)", "20.000000/0.000000/0", ""}}, 1, false);
  options.SetInt("DontShowDiscountColumn", 0);
  LInvoiceRecord uk;
  ASSERT_EQ(kTaxOk, FillSampleDocument(m_profile, options, uk));
  // 200 is 20 % of 10.00 before the line's 10 % discount; with the discount taken off it would be
  // 180.
  EXPECT_EQ(200, uk.GetItemVATAmount(3)) << "line tax ignores discounts while the column is hidden";
  EXPECT_DOUBLE_EQ(10, uk.GetItemDiscount(3));
  uk.GetItemVATPercentage(3, text);
  EXPECT_STREQ("20%", text.c_str());
  uk.GetDefaultTaxName(text);
  EXPECT_STREQ("VAT(20%)", text.c_str());
}

}  // namespace
