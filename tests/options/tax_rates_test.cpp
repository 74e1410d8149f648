/*
 * Saves, lists, deletes and resets tax rates in a test profile, then checks both the stored fields
 * and the invoices and items that refer to those rates. Rates are numbered from 1, and a number is
 * only a position: deleting one renumbers the rest, so later steps in a test depend on the order
 * of earlier ones. Documents may refer to a rate by name, by number or by a percentage of their
 * own. The last two tests compare line taxes computed before and after a change, since the stored
 * references themselves may be rewritten.
 */
#include "options/tax_rates.h"

#include <string>
#include <vector>

#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "foundation/store/record_io.h"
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
  // The percentage stays text so that cases can pass what a user might type, such as "5%" or "8.5%
  // more". The account names must match the ones SetUp adds.
  static LTaxRateInput Simple(const char* name, const char* percent) {
    LTaxRateInput input;
    input.name = name;
    input.percent = percent;
    input.payableAccount = "Sales Tax Collected";
    input.paidAccount = "Sales Tax Paid";
    return input;
  }
  // A combined rate has no percentage of its own, so that field is left empty, and it picks its
  // two components by name.
  static LTaxRateInput Combined(const char* name, const char* first, const char* second, bool compound) {
    LTaxRateInput input = Simple(name, "");
    input.combined = true;
    input.rate1 = first;
    input.rate2 = second;
    input.compound = compound;
    return input;
  }
  // Number 0 adds a rate; a positive number changes that existing rate. The parameter is a copy,
  // so a number written back by SaveTaxRate does not reach the caller.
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
  // GST becomes rate 1 and PST rate 2. The duplicate-name case with number 1 relies on this: it
  // tries to rename GST to PST.
  ASSERT_TRUE(Save(Simple("GST", "5")).IsSaved());
  ASSERT_TRUE(Save(Simple("PST", "7")).IsSaved());
  const std::string before = Text("Misc", "Tax", "TaxName1") + Text("Misc", "Tax", "TaxRate1") +
                             Text("Misc", "Tax", "TaxSystem");
  // Since each case is expected to be refused, the two rates above remain the starting point for
  // the next one. In "V\x01T" the escape ends before the T only because T is not a hex digit; a
  // letter from A to F there would be absorbed into it.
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
  // The star marks the compound combination: HST was saved with compound set to true.
  EXPECT_EQ(Rates(), "GST 5%; PST 8.5% zero; HST *GST+PST; default=1");
  // The combined rate stores its components' percentages and the compound flag, not their numbers:
  // 5, 8.5 and 1. That copy is why a change to GST has to be carried over into rate 3.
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
  // The remaining rates come out in reverse order: PST moves from 2 to 1 and GST from 1 to 2. The
  // default was PST, so it follows to number 1.
  EXPECT_EQ(Rates(), "PST 8.5% zero; GST 6%; default=1");
  // The slot that the shorter list no longer uses must be emptied, or a stale combined rate would
  // stay behind at number 3.
  EXPECT_EQ(Text("Misc", "Tax", "TaxCombined3"), "");
  // Rate 1 is now PST, the default. Deleting it leaves no default, shown as 0, rather than passing
  // the role to GST.
  ASSERT_TRUE(DeleteTaxRates(m_profile, {1}).IsSaved());
  EXPECT_EQ(Rates(), "GST 6%; default=0");
  EXPECT_TRUE(SetDefaultTaxRate(m_profile, 2).IsRefused());
}

TEST_F(TaxRatesTest, ARenamedRateIsRenamedInTheDocumentsAndAResetTakesTheCountrysRates) {
  ASSERT_TRUE(Save(Simple("Sales Tax", "8")).IsSaved());
  // The line holds the rate's name as text, so a rename has to be written into the document
  // itself.
  Write("Invoices", "10000", "Customer=Acme&ItemCount=1&Item1TaxName=Sales%20Tax&Total=100");
  ASSERT_TRUE(Save(Simple("State Tax", "8"), 1).IsSaved());
  EXPECT_EQ(Text("Invoices", "10000", "Item1TaxName"), "State Tax");

  ASSERT_TRUE(ResetTaxRates(m_profile, "IE", "").IsSaved());
  const std::string rates = Rates();
  EXPECT_EQ(rates.find("State Tax"), std::string::npos) << rates;
  EXPECT_NE(rates.find("23%"), std::string::npos) << rates;
}

}  // namespace

namespace {

// The tax of every line of a stored document as a re-total at the rates of tax computes it, and
// its recorded total, joined as text.
std::string LineTaxes(const LProfile& profile, const LDataRecord& tax, const char* folder, const char* key) {
  LInvoiceRecord document;
  if (!document.Load(folder, key)) return "<none>";
  LShortString total;
  document.GetString("Total", "", total);
  std::string out = std::string(total.c_str()) + ": ";
  for (int line = 0; line < document.GetItemCount(); ++line) {
    int64_t amount = -1;
    if (CalculateLineTax(document, profile, line, tax, true, &amount) != kTaxOk) return "<error>";
    out += std::to_string(amount) + " ";
  }
  return out;
}

// Reads the profile's current tax record on each call, so a call after a deletion uses the
// renumbered rates.
std::string LineTaxes(const LProfile& profile, const char* folder, const char* key) {
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  return LineTaxes(profile, tax, folder, key);
}

TEST_F(TaxRatesTest, ADeletedRateLeavesEveryDocumentLineAndItemAtTheRateItChose) {
  ASSERT_TRUE(Save(Simple("Low", "5")).IsSaved());
  ASSERT_TRUE(Save(Simple("Mid", "10")).IsSaved());
  ASSERT_TRUE(Save(Simple("High", "20")).IsSaved());
  // Lines that chose rates by number (n + 1 for rate n) and one with its own percentage.
  Write("Invoices", "10000",
        "Customer=Acme&ItemCount=3&Item1Qty=1&Item1UnitValue=1000&Item1TaxRate=3&Item2Qty=1&Item2UnitValue=1000"
        "&Item2TaxRate=4&Item3Qty=1&Item3UnitValue=1000&Item3TaxRate=5.000000%2F0.000000%2F0");
  Write("Items", "WIDGET", "Description=Widget&TaxRate=4");
  Write("Items", "BOLT", "Description=Bolt&TaxRate=3");
  LShortString invoices;
  ASSERT_TRUE(LOpenTable(invoices, Data(), "Invoices", "ID"));
  const std::string before = LineTaxes(m_profile, invoices.c_str(), "10000");
  EXPECT_EQ(before, ": 100 200 50 ");

  ASSERT_TRUE(DeleteTaxRates(m_profile, {2}).IsSaved());
  EXPECT_EQ(Rates(), "High 20%; Low 5%; default=2");
  EXPECT_EQ(LineTaxes(m_profile, invoices.c_str(), "10000"), before);
  EXPECT_EQ(Text("Invoices", "10000", "Item2TaxRate"), "2");  // High is rate 1 now
  EXPECT_EQ(Text("Items", "WIDGET", "TaxRate"), "2");
  EXPECT_EQ(Text("Items", "BOLT", "TaxRate"), "1");  // its rate is gone: none
}

TEST_F(TaxRatesTest, AResetOfTenThousandDocumentsLeavesEveryTotalAsRecorded) {
  // What is under test is what the reset writes, not how durably: the syncs are skipped.
  LRecordFileCalls& calls = LRecordFileCallTable();
  calls.fsync = calls.fdatasync = calls.syncfs = [](int) { return 0; };
  struct Restore {
    ~Restore() { LResetRecordFileCalls(); }
  } restore;
  ASSERT_TRUE(Save(Simple("Standard", "21")).IsSaved());
  ASSERT_TRUE(Save(Simple("Reduced", "9")).IsSaved());
  constexpr int kDocuments = 10000;
  for (int n = 0; n < kDocuments; ++n) {
    // Alternately by number, by the rate's own percentage, and a mix.
    const char* first = n % 3 == 0 ? "2" : n % 3 == 1 ? "21.000000%2F0.000000%2F0" : "3";
    // By n modulo 3, the first line holds "2" (rate 1, 21%), its own 21%, or "3" (rate 2, 9%).
    // Quantities run from 1 to 7 and the second unit value grows with n, which varies the amounts
    // to be rounded. Total is simply n, unrelated to the lines, so a reset that recalculated it
    // would show up.
    Write("Invoices", std::to_string(10000 + n).c_str(),
          std::string("Customer=Acme&ItemCount=2&Item1Qty=") + std::to_string(1 + n % 7) +
              "&Item1UnitValue=1999&Item1TaxRate=" + first + "&Item2Qty=2&Item2UnitValue=" +
              std::to_string(100 + n) + "&Item2TaxRate=9.000000%2F0.000000%2F0&Total=" + std::to_string(n));
  }
  LShortString invoices;
  ASSERT_TRUE(LOpenTable(invoices, Data(), "Invoices", "ID"));
  std::vector<std::string> before(kDocuments);
  LDataRecord rates;
  // Read once and passed to each LineTaxes call, which spares ten thousand reads of the same
  // record.
  ASSERT_TRUE(LReadMiscRecord(m_profile, kMiscTax, rates));
  for (int n = 0; n < kDocuments; ++n)
    before[n] = LineTaxes(m_profile, rates, invoices.c_str(), std::to_string(10000 + n).c_str());
  ASSERT_TRUE(ResetTaxRates(m_profile, "IE", "").IsSaved());
  LDataRecord reset;
  // The comparison needs the record as the reset left it. A line still holding "2" would now be
  // taxed at whatever rate is first in the new list.
  ASSERT_TRUE(LReadMiscRecord(m_profile, kMiscTax, reset));
  for (int n = 0; n < kDocuments; ++n) {
    const std::string key = std::to_string(10000 + n);
    ASSERT_EQ(LineTaxes(m_profile, reset, invoices.c_str(), key.c_str()), before[n]) << key;
  }
}

}  // namespace
