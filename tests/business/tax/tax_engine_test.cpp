// Tax engine: rate texts, rounding, every tax kind on plain values and on a Tax record, document
// tax maps, the largest int64 amounts and the failures.

#include "business/tax/tax_engine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace {

// One row of the table below, with amounts in the smallest currency unit and rates in percent.
struct OnAmountCase {
  const char* what;
  int64_t amount;
  // True when the amount already contains the tax, which is then taken out of it instead of added
  // on top.
  bool inclusive;
  // True when r2 is charged on the amount plus the first tax. For 10000 that is 5 % = 500, then
  // 9.975 % of 10500 = 1047.
  bool compound;
  double r1, r2;
  int64_t tax;
};

TEST(TaxEngineTest, TaxOnAmountTable) {
  // An exclusive tax is amount x rate / 100: 1999 x 7.5 / 100 = 149.925, so 150. An inclusive one
  // is amount x rate / (100 + rate): 999 x 10 / 110 = 90.8, so 91. Halves round away from zero,
  // which turns -1.5 into -2.
  const OnAmountCase cases[] = {
      {"exclusive 7.5 % on 1999 (149.925)", 1999, false, false, 7.5, 0, 150},
      {"UK VAT 20 % on 12.49", 1249, false, false, 20, 0, 250},
      {"UK VAT 20 % inclusive in 120.00", 12000, true, false, 20, 0, 2000},
      {"Australia GST 10 % inclusive in 11.00", 1100, true, false, 10, 0, 100},
      {"Australia GST 10 % inclusive in 9.99 (0.9082)", 999, true, false, 10, 0, 91},
      {"Quebec GST 5 % + QST 9.975 % compound on 100.00", 10000, false, true, 5, 9.975, 1547},
      {"Quebec compound inclusive in 115.47", 11547, true, true, 5, 9.975, 1547},
      {"Canada GST 5 % + PST 7 % (BC) not compound", 10000, false, false, 5, 7, 1200},
      {"GST + PST inclusive in 112.00", 11200, true, false, 5, 7, 1200},
      {"zero amount", 0, false, true, 5, 9.975, 0},
      {"zero and negative percentages take no part", 10000, false, false, 0, -5, 0},
      {"credit of -15 at 10 % mirrors +15", -15, false, false, 10, 0, -2},
      {"credit of -1999 at 7.5 %", -1999, false, false, 7.5, 0, -150},
      {"inclusive compound credit mirrors", -11547, true, true, 5, 9.975, -1547},
  };
  for (const OnAmountCase& c : cases) {
    // No row expects -12345, so a success that leaves the output unwritten is caught.
    int64_t tax = -12345;
    ASSERT_EQ(kTaxOk, CalculateTaxOnAmount(c.amount, c.inclusive, LTaxRate{c.r1, c.r2, c.compound}, &tax)) << c.what;
    EXPECT_EQ(c.tax, tax) << c.what;
  }
}

TEST(TaxEngineTest, CreditNoteReversesInvoiceToTheCent) {
  // The step of 7 varies the last digits of the amounts, so many different fractions of a cent get
  // rounded. The loop's rate is the second one, on top of a fixed 5 %, and each pair is
  // compounded.
  for (int64_t amount = 1; amount < 3000; amount += 7) {
    for (double rate : {5.0, 7.5, 9.975, 20.0}) {
      for (bool inclusive : {false, true}) {
        int64_t plus = 0, minus = 0;
        ASSERT_EQ(kTaxOk, CalculateTaxOnAmount(amount, inclusive, LTaxRate{5, rate, true}, &plus));
        ASSERT_EQ(kTaxOk, CalculateTaxOnAmount(-amount, inclusive, LTaxRate{5, rate, true}, &minus));
        // Holds because rounding goes by size and not by direction. Rounding halves upwards would
        // make 1.5 into 2 but -1.5 into -1, and the credit note would miss the invoice by a cent.
        EXPECT_EQ(plus, -minus) << amount << " " << rate;
      }
    }
  }
}

TEST(TaxEngineTest, LargestAmountsAreExactOrFailClearly) {
  const int64_t max = INT64_MAX;
  int64_t tax = 0;
  // 10 % of 9223372036854775807 is 922337203685477580.7, rounded up.
  ASSERT_EQ(kTaxOk, CalculateTaxOnAmount(max, false, LTaxRate{10, 0, false}, &tax));
  EXPECT_EQ(922337203685477581LL, tax);
  // Uses -INT64_MAX and not INT64_MIN, whose positive counterpart does not fit int64.
  ASSERT_EQ(kTaxOk, CalculateTaxOnAmount(-max, false, LTaxRate{10, 0, false}, &tax));
  EXPECT_EQ(-922337203685477581LL, tax);
  // Inclusive 25 %: the tax is a fifth of the amount, 1844674407370955161.4.
  ASSERT_EQ(kTaxOk, CalculateTaxOnAmount(max, true, LTaxRate{25, 0, false}, &tax));
  EXPECT_EQ(1844674407370955161LL, tax);
  // Compound inclusive on the largest amount still fits 128 bits for two rates.
  ASSERT_EQ(kTaxOk, CalculateTaxOnAmount(max, true, LTaxRate{5, 10, true}, &tax));
  // The compound factor is 1.05 x 1.10 = 1.155, so the tax is 0.155 / 1.155, or 31/231, of the
  // amount.
  EXPECT_EQ(1237768541742415801LL, tax);  // worked exactly with fractions
  // The net plus the taxes gives the amount back within a cent per tax.
  int64_t exclusive = 0;
  // Reads the tax of the inclusive call above, so no other call may write to that variable in
  // between.
  ASSERT_EQ(kTaxOk, CalculateTaxOnAmount(max - tax, false, LTaxRate{5, 10, true}, &exclusive));
  EXPECT_LE(std::llabs(exclusive - tax), 2);
  // An exclusive tax that makes a total beyond int64 is an overflow, not a wrapped value.
  EXPECT_EQ(kTaxOverflow, CalculateTaxOnAmount(max, false, LTaxRate{150, 0, false}, &tax));
  // A rate this large is refused as a rate, although the amount is just 100; it is not reported as
  // an overflow.
  EXPECT_EQ(kTaxMalformedRate, CalculateTaxOnAmount(100, false, LTaxRate{1e300, 0, false}, &tax));
}

TEST(TaxEngineTest, MulDivRoundIsExactBeyond64Bits) {
  int64_t out = 0;
  // The cast comes before the multiplication, since INT64_MAX * 1000 would overflow int64. The
  // product has to be held in 128 bits until the division by 3000 brings it back into range.
  ASSERT_TRUE(LMulDivRound(__int128(INT64_MAX) * 1000, 3, 3000, &out));
  EXPECT_EQ(INT64_MAX, out);
  ASSERT_TRUE(LMulDivRound(5, 1, 2, &out));
  EXPECT_EQ(3, out);
  // -2.5 becomes -3, the mirror of 2.5 becoming 3.
  ASSERT_TRUE(LMulDivRound(-5, 1, 2, &out));
  EXPECT_EQ(-3, out);
  // The signs of factor and divisor cancel, so this is 2.5 again and rounds up to 3.
  ASSERT_TRUE(LMulDivRound(5, -1, -2, &out));
  EXPECT_EQ(3, out);
  // A quotient that does not fit int64 and a zero divisor are both reported by returning false.
  EXPECT_FALSE(LMulDivRound(INT64_MAX, 2, 1, &out));
  EXPECT_FALSE(LMulDivRound(1, 1, 0, &out));
}

// A stored rate text and what it must parse to. The rows with an error expect zeros and no
// compounding, so a failed parse leaves no half-read rate.
struct RateTextCase {
  const char* text;
  LTaxError error;
  double first, second;
  bool compound;
};

TEST(TaxEngineTest, RateTextsUnderEveryLocale) {
  // A single number may use '.' or ',' as its decimal mark, but the form with slashes accepts just
  // '.'. Missing parts read as 0. The third part compounds when it is 1; another number does not
  // compound, and a word is an error.
  const RateTextCase cases[] = {
      {"", kTaxOk, 0, 0, false},
      {"7.5", kTaxOk, 7.5, 0, false},
      {" 7.5 ", kTaxOk, 7.5, 0, false},
      {"7,5", kTaxOk, 7.5, 0, false},
      {"5.000000/9.975000/1", kTaxOk, 5, 9.975, true},
      {"5.000000/7.000000/0", kTaxOk, 5, 7, false},
      {"5.000000/7.000000/2", kTaxOk, 5, 7, false},
      {"20.000000/", kTaxOk, 20, 0, false},
      {"0.00/0.00/0", kTaxOk, 0, 0, false},
      {"abc", kTaxMalformedRate, 0, 0, false},
      {"7.5%", kTaxMalformedRate, 0, 0, false},
      {"1.2.3", kTaxMalformedRate, 0, 0, false},
      {"5,0/7/0", kTaxMalformedRate, 0, 0, false},
      {"5/x/1", kTaxMalformedRate, 0, 0, false},
      {"5/7/yes", kTaxMalformedRate, 0, 0, false},
  };
  // A locale whose decimal point is ',' must not change how stored texts read.
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because a later setlocale call may overwrite the text that the returned
  // pointer refers to.
  std::string saved = previous ? previous : "C";
  // Returns null and changes nothing when the locale is not installed. The rows are then still
  // checked, under the locale already in force.
  const bool comma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const RateTextCase& c : cases) {
    LTaxRate rate;
    // EXPECT and not ASSERT, here and in the checks that follow: leaving the test early would skip
    // the setlocale call that restores the locale.
    EXPECT_EQ(c.error, LParseTaxRateText(c.text, &rate)) << c.text;
    EXPECT_DOUBLE_EQ(c.first, rate.first) << c.text;
    EXPECT_DOUBLE_EQ(c.second, rate.second) << c.text;
    EXPECT_EQ(c.compound, rate.compound) << c.text;
  }
  LShortString text;
  // The decimal mark is passed in by the caller, so the result does not hang on the locale set
  // above.
  FormatTaxPercentageWith(",", text, 12.5);
  EXPECT_STREQ("12,5%", text.c_str());
  // The locale belongs to the whole process; left changed, it would affect the tests that run
  // afterwards.
  setlocale(LC_NUMERIC, saved.c_str());
  if (!comma) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; checked under the C locale only";
}

TEST(TaxEngineTest, FormatTaxPercentage) {
  const struct {
    double percent;
    // At most three decimals, rounded, with trailing zeros and a bare decimal mark dropped:
    // 15.47375 gives 15.474, 7.0001 gives 7 and 19.9999 gives 20.
    const char* text;
  } cases[] = {{8, "8%"}, {7.25, "7.25%"}, {7.125, "7.125%"}, {15.47375, "15.474%"}, {0, "0%"}, {12.5, "12.5%"},
               {7.0001, "7%"}, {-2.5, "-2.5%"}, {19.9999, "20%"}};
  for (const auto& c : cases) {
    LShortString text;
    FormatTaxPercentageWith(".", text, c.percent);
    EXPECT_STREQ(c.text, text.c_str());
  }
}

// A Tax record of the kind the tax settings write: Canada's provinces with plain, combined and
// compounding rates.
class TaxRecordTest : public ::testing::Test {
 protected:
  // Fills the record in memory, without a business on disk. The rate numbers matter, since the
  // tests refer to the rates by them.
  void SetUp() override {
    Rate(1, "GST", "5.000000/0.000000/0", "");
    Rate(2, "PST", "7.000000/0.000000/0", "");
    Rate(3, "HST", "12.000000/0.000000/0", "GST+PST");
    Rate(4, "QST", "9.975000/0.000000/0", "");
    // Has no rate text, so its tax can come just from the definition: GST, then QST on the amount
    // with GST.
    Rate(5, "GST+QST", "", "*GST+QST");
    Rate(6, "Zero", "0.000000/0.000000/0", "");
    // A definition of '*' alone names no component and must count as no tax, not as an error.
    Rate(7, "Nothing", "", "*");
    // A text that is no number, kept for the malformed-rate check.
    Rate(8, "Broken", "seven", "");
    m_tax.SetInt("TaxSystem", 8);
    // Rate 2, PST, is the default, which the name fallback in NamesAndChoices relies on.
    m_tax.SetInt("DefaultRate", 2);
  }
  // Name and rate are stored even when empty, but an empty definition leaves the TaxCombined field
  // absent.
  void Rate(int k, const char* name, const char* rate, const char* combined) {
    LShortString field;
    field.Assign(("TaxName" + std::to_string(k)).c_str());
    m_tax.SetString(field.c_str(), name);
    field.Assign(("TaxRate" + std::to_string(k)).c_str());
    m_tax.SetString(field.c_str(), rate);
    if (*combined) {
      field.Assign(("TaxCombined" + std::to_string(k)).c_str());
      m_tax.SetString(field.c_str(), combined);
    }
  }
  LDataRecord m_tax;
};

TEST_F(TaxRecordTest, NamesAndChoices) {
  LShortString name;
  ReadTaxName(m_tax, 3, name);
  EXPECT_STREQ("HST", name.c_str());
  // With no names at all in the record there is no default rate's name to fall back on, so a fixed
  // text is returned.
  LDataRecord empty;
  ReadTaxName(empty, 1, name);
  EXPECT_STREQ("Sales Tax", name.c_str());
  // SetUp writes eight rates, so this just makes certain that a ninth name is absent.
  m_tax.DeleteField("TaxName9");
  ReadTaxName(m_tax, 9, name);
  EXPECT_STREQ("PST", name.c_str()) << "a missing name reads as the default rate's";
  EXPECT_EQ(4, FindTaxIndexByName(m_tax, "QST"));
  // Names are compared with regard to case, and 0 means not found, as rates count from 1.
  EXPECT_EQ(0, FindTaxIndexByName(m_tax, "qst"));
  // Choices are shifted by one against rate numbers: 0 is the default, 1 is no tax, and QST, rate
  // 4, is choice 5. An unknown name gives 0, the same as an empty one.
  EXPECT_EQ(0, GetTaxChoiceIndex(m_tax, ""));
  EXPECT_EQ(1, GetTaxChoiceIndex(m_tax, "None"));
  EXPECT_EQ(5, GetTaxChoiceIndex(m_tax, "QST"));
  EXPECT_EQ(0, GetTaxChoiceIndex(m_tax, "VAT"));
}

TEST_F(TaxRecordTest, TaxForRateAndGross) {
  const struct {
    int k;
    int64_t amount;
    bool inclusive;
    // Checked for exclusive rows only; the inclusive rows hold 0 as a filler.
    int64_t tax, gross;
  } cases[] = {
      {1, 10000, false, 500, 10500},
      {3, 10000, false, 1200, 11200},   // combined GST+PST
      {3, 11200, true, 1200, 0},
      {5, 10000, false, 1547, 11547},   // compounding GST then QST on tax
      {5, 11547, true, 1547, 0},
      {6, 10000, false, 0, 10000},
      {7, 10000, false, 0, 10000},      // a lone '*'
      {2, -15000, false, -1050, -16050},
  };
  for (const auto& c : cases) {
    int64_t tax = 0;
    ASSERT_EQ(kTaxOk, CalculateTaxForRate(m_tax, c.k, c.amount, c.inclusive, &tax)) << c.k;
    EXPECT_EQ(c.tax, tax) << c.k;
    if (!c.inclusive) {
      int64_t gross = 0;
      ASSERT_EQ(kTaxOk, CalculateGrossFromNet(m_tax, c.k, c.amount, &gross));
      EXPECT_EQ(c.gross, gross) << c.k;
    }
  }
  // Rates 0, 9 and -1 lie outside 1 to 8, and rate 8 exists but has an unreadable text, so it
  // gives a different error. The 77 must outlast all four calls.
  int64_t out = 77;
  EXPECT_EQ(kTaxUnknownRate, CalculateTaxForRate(m_tax, 0, 100, false, &out));
  EXPECT_EQ(kTaxUnknownRate, CalculateTaxForRate(m_tax, 9, 100, false, &out));
  EXPECT_EQ(kTaxUnknownRate, CalculateGrossFromNet(m_tax, -1, 100, &out));
  EXPECT_EQ(kTaxMalformedRate, CalculateTaxForRate(m_tax, 8, 100, false, &out));
  EXPECT_EQ(77, out);
}

TEST_F(TaxRecordTest, TaxAmountsByRateNumber) {
  // Nine entries for eight rates: the index is the rate number, so entry 0 stays unused.
  int64_t taxes[9] = {};
  const int64_t taxable[9] = {0, 10000, 0, 20000, 0, 10000, 0, 0, 0};
  int64_t total = 40000;
  ASSERT_EQ(kTaxOk, CalculateTaxAmounts(m_tax, &total, 8, taxes, taxable, LTaxPricing::kExclusive, LTaxBooking::kByComponent));
  // GST: 500 of its own, 1000 from HST, 500 from GST+QST; PST 1400 from HST; QST 1047.
  EXPECT_EQ(2000, taxes[1]);
  EXPECT_EQ(1400, taxes[2]);
  // By component, a combined rate gets nothing under its own number; its tax went to GST and PST.
  EXPECT_EQ(0, taxes[3]);
  EXPECT_EQ(1047, taxes[4]);
  EXPECT_EQ(40000 + 2000 + 1400 + 1047, total);

  // A fresh array, so the sums booked by component above cannot mix with these.
  int64_t byName[9] = {};
  total = 0;
  ASSERT_EQ(kTaxOk, CalculateTaxAmounts(m_tax, &total, 8, byName, taxable, LTaxPricing::kInclusive, LTaxBooking::kCombined));
  EXPECT_EQ(0, total) << "inclusive prices add nothing";
  EXPECT_EQ(476, byName[1]);   // 10000 * 5 / 105
  EXPECT_EQ(2143, byName[3]);  // 20000 * 12 / 112 as 893 + 1250
  // A taxable amount under a rate that does not exist changes nothing.
  int64_t bad[10] = {};
  // Rate 1 comes first and would give a tax of 5, but rate 9 does not exist. Both the total and
  // entry 1 must stay as they were, so a failure may not leave the first rate booked.
  int64_t badTaxable[10] = {0, 100, 0, 0, 0, 0, 0, 0, 0, 100};
  total = 5;
  EXPECT_EQ(kTaxUnknownRate, CalculateTaxAmounts(m_tax, &total, 9, bad, badTaxable, LTaxPricing::kExclusive,
                                                   LTaxBooking::kByComponent));
  EXPECT_EQ(5, total);
  EXPECT_EQ(0, bad[1]);
}

// The document computation on the four maps.
struct DocumentMaps {
  // Tax name to definition text. A plain tax is defined by its own name, a combined one by its
  // parts.
  LTaxDefinitionMap definitions;
  LTaxPercentageMap percentages;
  LTaxAmountMap amounts;
  LTaxAmountMap taxable;
  void Plain(const char* name, double percent, int64_t base) {
    LLongString text;
    // The name goes through "%s" because names such as VAT(20%) contain a percent sign, which
    // would be read as a format if passed directly.
    text.Format("%s", name);
    definitions.Set(name, text);
    percentages.Set(name, percent);
    amounts.Set(name, 0);
    taxable.Set(name, base);
  }
  // Adds neither a percentage nor an amount. An amount under this name can therefore only come
  // from a computation that books combined taxes.
  void Combined(const char* name, const char* definition, int64_t base) {
    LLongString text;
    text.Format("%s", definition);
    definitions.Set(name, text);
    taxable.Set(name, base);
  }
  int64_t Amount(const char* name) const {
    const long long* value = amounts.Find(name, nullptr);
    return value ? *value : -999999;
  }
};

TEST(DocumentTaxesTest, SeveralRatesCombinedAndCompound) {
  DocumentMaps maps;
  // The three components have no lines of their own; what they receive comes through HST and
  // GST+QST.
  maps.Plain("GST", 5, 0);
  maps.Plain("PST", 7, 0);
  maps.Plain("QST", 9.975, 0);
  maps.Plain("VAT(20%)", 20, 1249);
  maps.Combined("HST", "GST+PST", 10000);
  maps.Combined("GST+QST", "*GST+QST", 10000);
  // A starting value to which the taxes are added; the maps do not determine it, and the check
  // below counts from it.
  int64_t total = 31249;
  LStringList missing;
  ASSERT_EQ(kTaxOk, CalculateDocumentTaxes(&total, maps.definitions, maps.percentages, maps.amounts, maps.taxable,
                                           &missing, LTaxPricing::kExclusive, LTaxBooking::kByComponent));
  // 500 from HST and 500 from GST+QST add up under the one name.
  EXPECT_EQ(1000, maps.Amount("GST"));
  EXPECT_EQ(700, maps.Amount("PST"));
  EXPECT_EQ(1047, maps.Amount("QST"));
  EXPECT_EQ(250, maps.Amount("VAT(20%)"));
  EXPECT_FALSE(maps.amounts.Contains("HST"));
  EXPECT_EQ(31249 + 1000 + 700 + 1047 + 250, total);
  EXPECT_EQ(0u, missing.Count());

  // Emptied so that the second run finds no entries for the components. It still has to create
  // HST, GST+QST and VAT(20%), and it lists the components it did not find in missing.
  maps.amounts.RemoveAll();
  total = 31249;
  ASSERT_EQ(kTaxOk, CalculateDocumentTaxes(&total, maps.definitions, maps.percentages, maps.amounts, maps.taxable,
                                           &missing, LTaxPricing::kExclusive, LTaxBooking::kCombined));
  EXPECT_EQ(1200, maps.Amount("HST"));
  EXPECT_EQ(1547, maps.Amount("GST+QST"));
  EXPECT_EQ(250, maps.Amount("VAT(20%)"));
  EXPECT_EQ(31249 + 1200 + 1547 + 250, total);
  // The list was empty after the first run, so all four come from this one. GST appears twice,
  // once for each combined tax that uses it.
  ASSERT_EQ(4u, missing.Count()) << "GST, PST, GST, QST have no lines of their own";
}

TEST(DocumentTaxesTest, InclusiveNegativeAndFailuresLeaveMapsAlone) {
  DocumentMaps maps;
  maps.Plain("GST", 10, 1100);
  // A credit at the same rate: its -100 mirrors the 100 inside 1100, since 1100 x 10 / 110 = 100.
  maps.Plain("Credit", 10, -1100);
  int64_t total = 0;
  ASSERT_EQ(kTaxOk, CalculateDocumentTaxes(&total, maps.definitions, maps.percentages, maps.amounts, maps.taxable,
                                           nullptr, LTaxPricing::kInclusive, LTaxBooking::kByComponent));
  EXPECT_EQ(0, total);
  EXPECT_EQ(100, maps.Amount("GST"));
  EXPECT_EQ(-100, maps.Amount("Credit"));

  DocumentMaps big;
  big.Plain("A", 10, INT64_MAX / 2);
  big.Plain("B", 10, INT64_MAX / 2);
  // Each tax, a tenth of half the range, fits int64 by itself. The overflow appears when the taxes
  // are added to a total that has just 100 left.
  total = INT64_MAX - 100;
  EXPECT_EQ(kTaxOverflow, CalculateDocumentTaxes(&total, big.definitions, big.percentages, big.amounts, big.taxable,
                                                 nullptr, LTaxPricing::kExclusive, LTaxBooking::kByComponent));
  EXPECT_EQ(INT64_MAX - 100, total);
  // Still the 0 set by Plain: the amounts may not be written before the new total is known to fit.
  EXPECT_EQ(0, big.Amount("A"));
  EXPECT_EQ(0, big.Amount("B"));
}

}  // namespace
