/*
 * Checks how settings stored as records under a business's Misc folder are read, defaulted and
 * changed, with paper sizes, tax rate slots, default accounts and the values shown on pages. The
 * tests either write raw record text with WriteMisc and read it back through the open profile, or
 * fill unsaved records in memory and pass them to the setters and getters. Order matters inside a
 * test: expectations about missing records and an absent Misc folder come before the first write,
 * and later account look-ups rely on accounts and Options saved earlier.
 */
#include "business/context/settings_records.h"

#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "tests/business/context/business_fixture.h"

class SettingsRecordsTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    // A failed ASSERT in SetUp makes the test body be skipped, so no test runs on a profile that
    // did not open.
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  void TearDown() override {
    // Tables are closed before the base fixture takes its own part down, the reverse of the order
    // in SetUp.
    m_profile.CloseTables();
    LBusinessTest::TearDown();
  }
  // The account's number is its record key and the description an ordinary field, so both look-up
  // directions can be tested. A failed ASSERT here only leaves this helper; the calling test goes
  // on.
  void AddAccount(const char* number, const char* description) {
    LShortString table;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(table, kAccountsTable));
    LDataRecord account;
    account.Bind(table.c_str(), number);
    account.SetString("Description", description);
    ASSERT_TRUE(account.Commit());
  }
  std::string ReadOptions(const char* field) {
    LDataRecord options;
    (void)LReadMiscRecord(m_profile, kMiscOptions, options);
    LShortString out;
    options.GetString(field, "<none>", out);
    return out.c_str();
  }
  LProfile m_profile;
};

TEST_F(SettingsRecordsTest, FieldDefaults) {
  // A default belongs to the pair of record and field: Number gives 10000 for Invoice but "" for
  // Options. An unknown pair must give an empty string, since EXPECT_STREQ fails when null is
  // compared with "".
  struct Case {
    const char* record;
    const char* field;
    const char* value;
  } cases[] = {
      {"Options", "CurrencySymbol", "$"}, {"Options", "MeasurementUnits", "1"}, {"Options", "RefPrefixSales", "SLS"},
      {"Options", "RefNumberSales", "10000"}, {"Invoice", "Number", "10000"}, {"Invoice", "DraftNumber", "1"},
      {"Invoice", "RecurringNumber", "1"},    {"Order", "RecurringNumber", "1"}, {"Quote", "RecurringNumber", ""},
      {"Receipt", "Number", "10000"},         {"Receipt", "DraftNumber", ""},   {"Budget", "Number", "10000"},
      {"Bill", "DraftNumber", "1"},           {"Tax", "TaxSystem", "0"},        {"Company", "Name", ""},
      {"Options", "Number", ""},              {"Invoice", "NumberPrefix", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(LMiscFieldDefault(c.record, c.field), c.value) << c.record << " " << c.field;

  // Missing and corrupt records read as their defaults; reading creates no table folder.
  LDataRecord invoice;
  // The read reports false, yet the record can still be handed to LGetMiscInt, which then gives
  // the default.
  EXPECT_FALSE(LReadMiscRecord(m_profile, kMiscInvoice, invoice));
  EXPECT_EQ(LGetMiscInt(invoice, kMiscInvoice, "Number", 0, 1, INT32_MAX), 10000);
  EXPECT_FALSE(LTestExists(m_business + "/Misc"));
  // %G1 is no valid percent escape, so the whole record is refused: even the well-formed
  // DraftNumber=7 reads as its default 1.
  WriteMisc(m_business, "Invoice", "Number=%G1&DraftNumber=7");
  EXPECT_FALSE(LReadMiscRecord(m_profile, kMiscInvoice, invoice));
  EXPECT_EQ(LGetMiscInt(invoice, kMiscInvoice, "DraftNumber", 0, 1, INT32_MAX), 1);
  // This text parses, so each field is judged alone. 12abc is not a whole number and gives the
  // default 10000, 7 is in range and kept, and 0 lies below the minimum of 1 and reads as 1.
  WriteMisc(m_business, "Invoice", "Number=12abc&DraftNumber=7&RecurringNumber=0");
  EXPECT_TRUE(LReadMiscRecord(m_profile, kMiscInvoice, invoice));
  EXPECT_EQ(LGetMiscInt(invoice, kMiscInvoice, "Number", 0, 1, INT32_MAX), 10000);
  EXPECT_EQ(LGetMiscInt(invoice, kMiscInvoice, "DraftNumber", 0, 1, INT32_MAX), 7);
  EXPECT_EQ(LGetMiscInt(invoice, kMiscInvoice, "RecurringNumber", 0, 1, INT32_MAX), 1);
  // Starts out non-empty, so the check passes only if the getter really writes the empty default.
  LShortString prefix("x");
  LGetMiscString(invoice, kMiscInvoice, "NumberPrefix", prefix);
  EXPECT_STREQ(prefix, "");
}

TEST_F(SettingsRecordsTest, PaperSizeAndTaxRateSlots) {
  LDataRecord options;
  // Only 1, 2, 24 and 25 are kept; their neighbours 3 and 26 become 0. One record serves all
  // codes, so a refused code must overwrite the valid one before it. The fallback -9 would show up
  // if the field were not written at all.
  for (int code : {0, 1, 2, 3, 24, 25, 26, -1}) {
    SetPaperSize(options, code);
    int expected = (code == 1 || code == 2 || code == 24 || code == 25) ? code : 0;
    EXPECT_EQ(options.GetInt("PaperSize", -9), expected) << code;
    EXPECT_EQ(GetPaperSize(options), expected) << code;
  }
  // Stored without SetPaperSize, so this shows that the reader checks the code as well.
  options.SetString("PaperSize", "7");
  EXPECT_EQ(GetPaperSize(options), 0);

  LDataRecord tax;
  // TaxSystem acts as the number of slots in use: with 3, ClearAllTaxRates removes slots 1 to 3,
  // while the fourth slot filled below must survive.
  tax.SetInt("TaxSystem", 3);
  tax.SetInt("DefaultRate", 2);
  for (int slot = 1; slot <= 4; ++slot) {
    // The three values are stored in one field with six decimals: slot 2 gives 5.0 * 2 = 10 and a
    // true flag, hence "10.000000/0.500000/1".
    WriteTaxRate(tax, slot, slot == 2, 5.0 * slot, 0.5);
    LShortString name;
    LFormatShortText(name, "TaxName%d", slot);
    tax.SetString(name.c_str(), "GST");
    LFormatShortText(name, "TaxCombined%d", slot);
    tax.SetString(name.c_str(), "1");
  }
  LShortString rate;
  tax.GetString("TaxRate2", "", rate);
  EXPECT_STREQ(rate, "10.000000/0.500000/1");
  tax.GetString("TaxRate1", "", rate);
  EXPECT_STREQ(rate, "5.000000/0.500000/0");
  SetTaxRateDates(tax, 4, "20240101", "20241231");
  ClearAllTaxRates(tax);
  for (int slot = 1; slot <= 3; ++slot) {
    for (const char* format : {"TaxRate%d", "TaxName%d", "TaxCombined%d"}) {
      LShortString name;
      LFormatShortText(name, format, slot);
      EXPECT_FALSE(tax.HasField(name.c_str())) << name.c_str();
    }
  }
  EXPECT_TRUE(tax.HasField("TaxRate4"));
  EXPECT_TRUE(tax.HasField("TaxName4"));
  EXPECT_EQ(tax.GetInt("TaxSystem", -1), 0);
  EXPECT_EQ(tax.GetInt("DefaultRate", -1), 0);
  tax.GetString("EndDate4", "", rate);
  EXPECT_STREQ(rate, "20241231");
  // A corrupt slot count clears nothing beyond what it may name, and does not spin.
  LDataRecord bad;
  // The count does not fit in 32 bits, so it is not taken as a number of slots and even TaxRate1
  // stays.
  bad.SetString("TaxSystem", "999999999999");
  bad.SetString("TaxRate1", "1/0/0");
  ClearAllTaxRates(bad);
  EXPECT_TRUE(bad.HasField("TaxRate1"));
}

TEST_F(SettingsRecordsTest, DefaultAccountsAndTheirFallbacks) {
  LDataRecord options;
  LShortString out("x");
  // The nine built-in accounts count only when they exist.
  for (int kind = 1; kind <= 9; ++kind) {
    GetDefaultAccount(options, m_profile, kind, out);
    EXPECT_STREQ(out, "") << kind;
  }
  AddAccount("1210", "Receivables");
  AddAccount("2410", "Sales Tax Collected");
  AddAccount("2210", "Payables");
  // 2999 is not among the built-in numbers used here, so it can only be reached through a setting
  // or its description.
  AddAccount("2999", "Other Payables");
  GetDefaultAccount(options, m_profile, kAccountReceivable, out);
  EXPECT_STREQ(out, "1210");
  EXPECT_STREQ(LBuiltInAccountNumber(8), "6190");
  // A kind past the nine gives an empty string, not null.
  EXPECT_STREQ(LBuiltInAccountNumber(10), "");

  // Moving a number to another kind takes it from the kind that held it.
  SetDefaultAccount(options, kAccountPayable, "2999");
  SetDefaultAccount(options, kAccountFreightPaid, "2999");
  // Account 2210 exists, but the kind that lost its number reads as empty and does not return to
  // its built-in account.
  GetDefaultAccount(options, m_profile, kAccountPayable, out);
  EXPECT_STREQ(out, "");
  GetDefaultAccount(options, m_profile, kAccountFreightPaid, out);
  EXPECT_STREQ(out, "2999");

  // Accounts payable: the stored description, else the default kind's account, else "".
  LDataRecord bill;
  // The in-memory options above were never saved, so the emptied payable kind has no effect here
  // and the built-in number applies.
  GetAccountsPayableAccount(bill, m_profile, out);
  EXPECT_STREQ(out, "Payables");  // built-in 2210
  bill.SetString("AccountsPayable", "Other Payables");
  GetAccountsPayableAccount(bill, m_profile, out);
  EXPECT_STREQ(out, "Other Payables");
  bill.SetString("AccountsPayable", "Gone");
  GetFreightPaidAccount(bill, m_profile, out);
  EXPECT_STREQ(out, "");  // no FreightPaid, no Options saved, no 6190

  // Tax payable: a description that no longer names an account falls back to kind 5.
  LDataRecord tax;
  tax.SetString("TaxAccountPayable1", "Deleted Account");
  GetTaxPayableAccount(tax, m_profile, 1, out);
  EXPECT_STREQ(out, "Sales Tax Collected");
  // Slot 1 has no paid account and no account for kind 6 has been added or chosen yet, so the
  // fallback ends empty.
  GetTaxPaidAccount(tax, m_profile, 1, out);
  EXPECT_STREQ(out, "");

  // Setting a known account also makes it the default of its kind and saves Options; an unknown
  // description is stored and leaves Options alone.
  EXPECT_TRUE(SetTaxPayableAccount(tax, m_profile, 2, "Unknown"));
  EXPECT_FALSE(LTestExists(m_business + "/Misc/Options.dat"));
  LShortString stored;
  tax.GetString("TaxAccountPayable2", "", stored);
  EXPECT_STREQ(stored, "Unknown");
  // The tax record keeps the description, while Options gets the number found for it, 2999, under
  // kind 6.
  EXPECT_TRUE(SetTaxPaidAccount(tax, m_profile, 2, "Other Payables"));
  EXPECT_EQ(ReadOptions("DefAccount6Number"), "2999");
  GetTaxPaidAccount(tax, m_profile, 2, out);
  EXPECT_STREQ(out, "Other Payables");
  tax.SetString("TaxAccountPaid3", "");
  GetTaxPaidAccount(tax, m_profile, 3, out);
  EXPECT_STREQ(out, "Other Payables");  // through DefAccount6Number

  GetAccountDescription(m_profile, "", out);
  EXPECT_STREQ(out, "");
  // A number holding a path out of the table gives no description, even though an Options record
  // has been saved by now.
  GetAccountDescription(m_profile, "../Misc/Options", out);
  EXPECT_STREQ(out, "");
  LShortString number("x");
  // A search that fails also clears the output, so no old number is left in it.
  EXPECT_FALSE(FindAccountByDescription(m_profile, "", number));
  EXPECT_STREQ(number, "");
}

// The readers of the settings the pages and windows show: each stored value as it is, its default
// when missing, and the few stored values that read otherwise.
TEST_F(SettingsRecordsTest, SettingsReadersGiveTheStoredValueOrTheDefault) {
  // These are filled twice, so the second round also shows that the readers replace earlier
  // values.
  LItemColumnTitles titles;
  LNewCustomerDefaults customer;
  LShortString label;
  LTaxSettings taxes;
  LReadItemColumnTitles(m_profile, titles);
  LReadNewCustomerDefaults(m_profile, customer);
  LReadSalesTaxLabel(m_profile, label);
  LReadTaxSettings(m_profile, taxes);
  EXPECT_STREQ(titles.quantity, "Qty");
  EXPECT_STREQ(titles.itemCode, "Item");
  EXPECT_STREQ(titles.total, "Total");
  EXPECT_FALSE(customer.taxExempt);
  EXPECT_EQ(customer.paymentTerms, 2);
  EXPECT_EQ(customer.paymentTermsDays, 30);
  EXPECT_STREQ(label, "Tax Rates");
  EXPECT_FALSE(LCsvByteOrderMarkIncluded(m_profile));
  EXPECT_TRUE(taxes.rates.empty());
  EXPECT_EQ(taxes.combinedShownSeparately, 1);
  EXPECT_EQ(LTaxChoiceTexts(taxes), std::vector<std::string>{"None"});
  EXPECT_FALSE(LTestExists(m_business + "/Misc"));

  // Covers three states of a title: stored, stored empty, and missing, as UnitPrice is here.
  WriteMisc(m_business, "Invoice",
            "QuantityColumnTitle=Hrs&DescriptionColumnTitle=&PaymentTerms=0&PaymentTermsDays=14&"
            "DisplayCombinedTaxSeparately=0");
  // TaxSystem=2 makes two rates be read. Values are percent-encoded, so %2B comes back as a plus
  // sign.
  WriteMisc(m_business, "Tax",
            "DefaultExempt=1&TaxSystem=2&DefaultRate=2&TaxName1=GST&TaxRate1=5/0/0&TaxName2=HST&TaxRate2=13/0/0&"
            "TaxCombined2=GST%2BPST");
  WriteMisc(m_business, "Options", "SalesTaxLabel=&CSVBOMIncluded=2");
  LReadItemColumnTitles(m_profile, titles);
  LReadNewCustomerDefaults(m_profile, customer);
  LReadSalesTaxLabel(m_profile, label);
  LReadTaxSettings(m_profile, taxes);
  EXPECT_STREQ(titles.quantity, "Hrs");
  EXPECT_STREQ(titles.description, "") << "a title left empty stays empty";
  EXPECT_STREQ(titles.unitPrice, "Unit Price");
  EXPECT_TRUE(customer.taxExempt);
  EXPECT_EQ(customer.paymentTerms, 0);
  EXPECT_EQ(customer.paymentTermsDays, 14);
  EXPECT_STREQ(label, "Tax Rates") << "an empty label reads as the default";
  EXPECT_TRUE(LCsvByteOrderMarkIncluded(m_profile));
  EXPECT_EQ(taxes.defaultRate, 2);
  EXPECT_EQ(taxes.combinedShownSeparately, 0);
  // Stops the test here if the count is wrong, because the next lines index rates[1].
  ASSERT_EQ(taxes.rates.size(), 2u);
  EXPECT_STREQ(taxes.rates[1].name, "HST");
  EXPECT_EQ(taxes.rates[1].rate.first, 13);
  EXPECT_STREQ(taxes.rates[1].combined, "GST+PST");
  EXPECT_EQ(LTaxChoiceTexts(taxes), (std::vector<std::string>{"Default", "None", "GST", "HST"}));
  // GetTaxChoiceIndex reads each text back as its choice number.
  LDataRecord tax;
  ASSERT_TRUE(LReadMiscRecord(m_profile, kMiscTax, tax));
  const std::vector<std::string> choices = LTaxChoiceTexts(taxes);
  // The position in the list is the choice number: Default 0, None 1, GST 2, HST 3.
  for (size_t i = 0; i < choices.size(); ++i) EXPECT_EQ(GetTaxChoiceIndex(tax, choices[i].c_str()), int(i)) << choices[i];

  // The two flags differ: 2 turns the byte order mark on above, but does not count as exempt here.
  WriteMisc(m_business, "Tax", "DefaultExempt=2");
  WriteMisc(m_business, "Options", "SalesTaxLabel=VAT&CSVBOMIncluded=0");
  LReadNewCustomerDefaults(m_profile, customer);
  LReadSalesTaxLabel(m_profile, label);
  EXPECT_FALSE(customer.taxExempt) << "only 1 starts new documents exempt";
  EXPECT_STREQ(label, "VAT");
  EXPECT_FALSE(LCsvByteOrderMarkIncluded(m_profile));

  // A terms choice shows stored terms: 0 chooses nothing, 1 cash on delivery, any other paying in days.
  const std::pair<int64_t, LTermsChoice> terms[] = {{0, LTermsChoice::kNone},
                                                    {1, LTermsChoice::kCashOnDelivery},
                                                    {2, LTermsChoice::kPayInDays},
                                                    {7, LTermsChoice::kPayInDays},
                                                    {-1, LTermsChoice::kPayInDays}};
  for (const auto& [stored, choice] : terms) EXPECT_EQ(LTermsChoiceOf(stored), choice) << stored;
}
