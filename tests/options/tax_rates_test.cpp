#include "options/tax_rates.h"

#include <string>
#include <vector>

#include "foundation/threads/wait_handler.h"
#include "tests/business/documents/documents_fixture.h"

namespace {

class TaxRatesTest : public LDocumentsTest {
 protected:
  void SetUp() override {
    LDocumentsTest::SetUp();
    LTestAddAccount(Data(), "2410", "Sales Tax Collected", 2);
    LTestAddAccount(Data(), "2420", "Sales Tax Paid", 2);
    Write("Misc", "Tax", "TaxSystem=0");
  }
  static LTaxRateInput Simple(const char* name, const char* percent) {
    LTaxRateInput input;
    input.name = name;
    input.percent = percent;
    input.payableAccount = "Sales Tax Collected";
    input.paidAccount = "Sales Tax Paid";
    return input;
  }
  static LTaxRateInput Combined(const char* name, const char* first, const char* second, bool compound) {
    LTaxRateInput input = Simple(name, "");
    input.combined = true;
    input.rate1 = first;
    input.rate2 = second;
    input.compound = compound;
    return input;
  }
  LOperationOutcome Save(const LTaxRateInput& input, int number = 0) {
    LBlockingWaitHandler waiter;
    return SaveTaxRate(m_profile, &number, input, waiter);
  }
  // "name rate" of every rate in number order, then "default=N".
  std::string Rates() {
    int defaultRate = 0;
    std::string out;
    for (const LTaxRateRow& row : ListTaxRates(m_profile, &defaultRate))
      out += std::string(row.name.c_str()) + " " + row.rateText.c_str() + (row.showZero ? " zero" : "") + "; ";
    return out + "default=" + std::to_string(defaultRate);
  }
};

TEST_F(TaxRatesTest, EveryRefusalNamesItsControlAndWritesNothing) {
  ASSERT_TRUE(Save(Simple("GST", "5")).IsSaved());
  ASSERT_TRUE(Save(Simple("PST", "7")).IsSaved());
  const std::string before = Text("Misc", "Tax", "TaxName1") + Text("Misc", "Tax", "TaxRate1") +
                             Text("Misc", "Tax", "TaxSystem");
  struct Case {
    LTaxRateInput input;
    int number;
    int control;
    const char* message;
  } cases[] = {
      {Simple("  ", "5"), 0, kTaxNameControl, "Please enter a Tax Name."},
      {Simple("A+B", "5"), 0, kTaxNameControl,
       "The symbol '+' is not allowed in tax name for simple tax rate. Please remove the symbol."},
      {Simple("PST", "5"), 0, kTaxNameControl, "Tax Name already exists"},
      {Simple("PST", "5"), 1, kTaxNameControl, "Tax Name already exists"},
      {Simple("VAT", "8.5% more"), 0, kTaxPercentControl, "Please enter a valid tax rate value."},
      {Simple("VAT", "eight"), 0, kTaxPercentControl, "Please enter a valid tax rate value."},
      {Simple("VAT", "101"), 0, kTaxPercentControl, "Please enter a valid tax rate percentage between 0 and 100."},
      {Simple("VAT", "-1"), 0, kTaxPercentControl, "Please enter a valid tax rate percentage between 0 and 100."},
      {Simple("VAT", "1000%"), 0, kTaxPercentControl, "Please enter a valid tax rate percentage between 0 and 100."},
      {Simple("VAT", "-5%"), 0, kTaxPercentControl, "Please enter a valid tax rate percentage between 0 and 100."},
      {Simple("V\x01T", "5"), 0, kTaxNameControl, "The tax name may not hold control characters."},
      {Simple("VA\nT", "5"), 0, kTaxNameControl, "The tax name may not hold control characters."},
      {Combined("HST", "", "PST", false), 0, kTaxRate1Control, "Please select a valid tax rate."},
      {Combined("HST", "GST", "", false), 0, kTaxRate2Control, "Please select a valid tax rate."},
      {Combined("HST", "GST", "GST", false), 0, kTaxRate2Control, "Please select two different taxes to combine."},
  };
  for (const Case& c : cases) {
    const LOperationOutcome outcome = Save(c.input, c.number);
    EXPECT_TRUE(outcome.IsRefused()) << c.message;
    EXPECT_EQ(outcome.control, c.control) << c.message;
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  EXPECT_EQ(Text("Misc", "Tax", "TaxName1") + Text("Misc", "Tax", "TaxRate1") + Text("Misc", "Tax", "TaxSystem"),
            before);
}

TEST_F(TaxRatesTest, RatesAreAddedCombinedChangedAndDeletedAsThePageDoes) {
  ASSERT_TRUE(Save(Simple("GST", "5%")).IsSaved());
  EXPECT_EQ(Rates(), "GST 5%; default=1");  // the first rate becomes the default
  LTaxRateInput pst = Simple("PST", "8.5");
  pst.showZero = true;
  ASSERT_TRUE(Save(pst).IsSaved());
  ASSERT_TRUE(Save(Combined("HST", "GST", "PST", true)).IsSaved());
  EXPECT_EQ(Rates(), "GST 5%; PST 8.5% zero; HST *GST+PST; default=1");
  EXPECT_EQ(Text("Misc", "Tax", "TaxRate3"), "5.000000/8.500000/1");
  EXPECT_EQ(Text("Misc", "Tax", "TaxAccountPayable2"), "Sales Tax Collected");

  // A changed percentage reaches the combined rate; its name is locked while HST uses it.
  ASSERT_TRUE(Save(Simple("GST", "6"), 1).IsSaved());
  EXPECT_EQ(Text("Misc", "Tax", "TaxRate3"), "6.000000/8.500000/1");
  EXPECT_TRUE(Save(Simple("Federal", "6"), 1).IsRefused());

  // A component cannot go; the combined rate can, and what is left is numbered from the top.
  const LOperationOutcome refused = DeleteTaxRates(m_profile, {1});
  EXPECT_TRUE(refused.IsRefused());
  EXPECT_STREQ(refused.message.c_str(), "GST is assigned to a combined tax rate.\nPlease remove it from the combined tax first.");
  ASSERT_TRUE(SetDefaultTaxRate(m_profile, 2).IsSaved());
  ASSERT_TRUE(DeleteTaxRates(m_profile, {3}).IsSaved());
  EXPECT_EQ(Rates(), "PST 8.5% zero; GST 6%; default=1");
  EXPECT_EQ(Text("Misc", "Tax", "TaxCombined3"), "");
  ASSERT_TRUE(DeleteTaxRates(m_profile, {1}).IsSaved());
  EXPECT_EQ(Rates(), "GST 6%; default=0");
  EXPECT_TRUE(SetDefaultTaxRate(m_profile, 2).IsRefused());
}

TEST_F(TaxRatesTest, ARenamedRateIsRenamedInTheDocumentsAndAResetTakesTheCountrysRates) {
  ASSERT_TRUE(Save(Simple("Sales Tax", "8")).IsSaved());
  Write("Invoices", "10000", "Customer=Acme&ItemCount=1&Item1TaxName=Sales%20Tax&Total=100");
  ASSERT_TRUE(Save(Simple("State Tax", "8"), 1).IsSaved());
  EXPECT_EQ(Text("Invoices", "10000", "Item1TaxName"), "State Tax");

  ASSERT_TRUE(ResetTaxRates(m_profile, "IE", "").IsSaved());
  const std::string rates = Rates();
  EXPECT_EQ(rates.find("State Tax"), std::string::npos) << rates;
  EXPECT_NE(rates.find("23%"), std::string::npos) << rates;
}

}  // namespace
