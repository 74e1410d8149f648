// Country tax defaults: every country of the table written into a new business's Tax record, the
// first-use defaults of the UK, US, Australia and Canada, the 30-day look at dated changes kept per
// business, and tax accounts made real.

#include "business/tax/country_tax_defaults.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/tax_engine.h"
#include "tests/business/context/business_fixture.h"

namespace {

// Reads with an empty default, so a missing field and one stored as "" look the same here; a test
// that must tell them apart asks HasField instead.
std::string CountryTaxDefaultsText(const LDataRecord& record, const std::string& field) {
  LShortString out;
  record.GetString(field.c_str(), "", out);
  return out.c_str();
}

TEST(GetMapDoubleTest, ValuesAndDefaultsUnderACommaLocale) {
  LStringMap map;
  map.Set("rate", "7.5");
  map.Set("whole", "20");
  map.Set("empty", "");
  map.Set("tail", "9.975%");
  // A key that is present but holds a null value, a different case from "absent", which is not in
  // the map at all. The cast gives the null pointer a type for the call to Add.
  map.Add("none", static_cast<LStringLongTemplate<char>*>(nullptr));
  // setlocale returns storage that a later setlocale call may overwrite, so the name is copied
  // before the locale is changed; otherwise the restore at the end could set the wrong one.
  const std::string saved = setlocale(LC_NUMERIC, nullptr) ? setlocale(LC_NUMERIC, nullptr) : "C";
  (void)setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed, ',' is the locale's point
  // A parser that followed a comma locale would stop at the '.' and give 7. If the German locale
  // is not installed, setlocale changes nothing and these checks run under the locale in force
  // before.
  EXPECT_DOUBLE_EQ(7.5, GetMapDouble(map, "rate", -1));
  EXPECT_DOUBLE_EQ(20, GetMapDouble(map, "whole", -1));
  // Text after the number is ignored, so a trailing percent sign does not turn the value into the
  // default.
  EXPECT_DOUBLE_EQ(9.975, GetMapDouble(map, "tail", -1));
  // Empty, null and missing values each give the caller's default. Using -1 rather than 0 shows
  // that the default came back and not a failed parse.
  EXPECT_DOUBLE_EQ(-1, GetMapDouble(map, "empty", -1));
  EXPECT_DOUBLE_EQ(-1, GetMapDouble(map, "none", -1));
  EXPECT_DOUBLE_EQ(-1, GetMapDouble(map, "absent", -1));
  (void)setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CountryTaxTableTest, EveryCountryAndProvinceGivesItsRows) {
  // Groups of the table by country and region, in table order.
  std::vector<std::pair<std::string, std::string> > order;
  // The map sorts its keys, so the separate list keeps the order in which groups first appear. The
  // row pointers lead into the table itself, not to copies.
  std::map<std::pair<std::string, std::string>, std::vector<const LCountryTaxRow*> > groups;
  int rows = 0;
  // The table has no stored length: a row with a null country ends it.
  for (const LCountryTaxRow* row = LGetCountryTaxDefaults(); row->country; ++row, ++rows) {
    const auto key = std::make_pair(std::string(row->country), std::string(row->region));
    // Looking the key up creates an empty group, so empty means first seen. This has to come
    // before the push_back below, or no key would ever be listed.
    if (groups[key].empty()) order.push_back(key);
    groups[key].push_back(row);
  }
  // Both counts are fixed, so adding or removing a row or region in the table means changing them
  // here too.
  EXPECT_EQ(283, rows);
  EXPECT_EQ(165u, order.size());
  for (const auto& key : order) {
    LDataRecord tax;
    SetCountryTaxRates(tax, key.first.c_str(), key.second.c_str(), "2026-12-15");
    const auto& expected = groups[key];
    // TaxSystem holds the number of rates. A mismatch stops the test, because the loop below reads
    // exactly that many numbered rates.
    ASSERT_EQ(int(expected.size()), tax.GetInt("TaxSystem", 0)) << key.first << key.second;
    EXPECT_EQ(1, tax.GetInt("DefaultRate", 0));
    EXPECT_EQ(key.first, CountryTaxDefaultsText(tax, "CountryCode"));
    std::set<std::string> names;
    for (size_t i = 0; i < expected.size(); ++i) {
      // Rates are numbered from 1 in the record's field names, while the vector counts from 0.
      const int k = int(i) + 1;
      LShortString name;
      ReadTaxName(tax, k, name);
      // The row's name, numbered where the table repeats it: no two rates share a name.
      EXPECT_EQ(std::string(name.c_str()).rfind(expected[i]->name, 0), 0u) << key.first << " " << name.c_str();
      EXPECT_TRUE(names.insert(name.c_str()).second) << key.first << " repeats " << name.c_str();
      LTaxRate rate;
      ASSERT_EQ(kTaxOk, ReadTaxRate(tax, k, &rate));
      // A '+' in the name marks two taxes in one row. The row's rate is their sum, while the
      // record keeps the parts separately, so adding them back may be off by a rounding error and
      // is compared with a tolerance.
      if (strchr(expected[i]->name, '+')) {
        EXPECT_EQ(expected[i]->name, CountryTaxDefaultsText(tax, "TaxCombined" + std::to_string(k)));
        EXPECT_NEAR(expected[i]->rate, rate.first + rate.second, 1e-9) << key.first << key.second;
      } else {
        EXPECT_DOUBLE_EQ(expected[i]->rate, rate.first) << key.first;
      }
      // Each rate takes two neighbouring numbers, odd for collected and even for paid: rate 1 gets
      // 2301 and 2302, rate 3 gets 2305 and 2306, so the pairs do not overlap.
      EXPECT_EQ(std::to_string(2299 + 2 * k), CountryTaxDefaultsText(tax, "TaxAccountCollectedPrefillNumber" + std::to_string(k)));
      EXPECT_EQ(std::to_string(2300 + 2 * k), CountryTaxDefaultsText(tax, "TaxAccountPaidPrefillNumber" + std::to_string(k)));
    }
  }
}

TEST(CountryTaxTableTest, IrelandsTwoNinePercentRatesAreToldApart) {
  LDataRecord tax;
  SetCountryTaxRates(tax, "IE", "", "2026-12-15");
  ASSERT_EQ(6, tax.GetInt("TaxSystem", 0));
  LShortString third, sixth;
  ReadTaxName(tax, 3, third);
  ReadTaxName(tax, 6, sixth);
  EXPECT_STREQ("VAT(9%)", third.c_str());
  EXPECT_STREQ("VAT(9%) 2", sixth.c_str());
  LTaxRate rate;
  // The added "2" belongs to the name alone; rate 6 still reads as a plain 9.
  ASSERT_EQ(kTaxOk, ReadTaxRate(tax, 6, &rate));
  EXPECT_DOUBLE_EQ(9, rate.first);
}

TEST(CountryTaxTableTest, CanadaWaitsForItsProvinceAndQuebecComputes) {
  LDataRecord tax;
  SetCountryTaxRates(tax, "CA", "", "2026-12-15");
  // Without a province nothing is written, not even the check date, so the record still looks
  // untouched when the province is supplied.
  EXPECT_FALSE(tax.HasField("TaxSystem"));
  EXPECT_FALSE(tax.HasField(kTaxUpdatesCheckDateField));
  SetCountryTaxRates(tax, "CA", "QC", "2026-12-15");
  EXPECT_EQ("GST+PST", CountryTaxDefaultsText(tax, "TaxCombined1"));
  int64_t result = 0;
  // 100.00 in Quebec: GST 5.00 and QST 9.975 % = 9.975 -> 9.98 (the table's rates are not compound).
  ASSERT_EQ(kTaxOk, CalculateTaxForRate(tax, 1, 10000, false, &result));
  // The result is the tax alone, in minor units. Compounding would charge 9.975 % on 10500, which
  // is 1047.375, and give 1547 instead of 1498.
  EXPECT_EQ(500 + 998, result);
  EXPECT_EQ("Sales Tax Paid 2", CountryTaxDefaultsText(tax, "TaxAccountPaidPrefillDescription2"));
  EXPECT_EQ("Sales Tax Paid 3", CountryTaxDefaultsText(tax, "TaxAccountPaidPrefillDescription3")) << "paid accounts told apart";
}

class CountryDefaultsTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
  }
  struct Result {
    std::string label, methods, invoiceTitle, orderTitle;
    int paper = -1, rates = 0;
  };
  // The four records start empty on each call, but the profile is shared. The payment methods are
  // read back from the stored company record, since ApplyCountryDefaults is handed no such record,
  // and each country therefore has to replace the list left by the one before.
  Result Apply(const char* country) {
    LDataRecord options, tax, invoice, order;
    EXPECT_TRUE(ApplyCountryDefaults(m_profile, country, options, tax, invoice, order, "2026-12-15"));
    Result r;
    r.label = CountryTaxDefaultsText(options, "SalesTaxLabel");
    r.paper = GetPaperSize(options);
    r.rates = tax.GetInt("TaxSystem", 0);
    r.invoiceTitle = CountryTaxDefaultsText(invoice, "Title");
    r.orderTitle = CountryTaxDefaultsText(order, "Title");
    LDataRecord company;
    EXPECT_TRUE(company.Load(m_misc.c_str(), kMiscCompany));
    r.methods = CountryTaxDefaultsText(company, "PaymentMethodsList");
    return r;
  }
  LProfile m_profile;
  LShortString m_misc;
};

TEST_F(CountryDefaultsTest, FirstUseDefaults) {
  Result uk = Apply("GB");
  EXPECT_EQ(3, uk.rates);
  EXPECT_EQ("VAT/Sales Tax", uk.label);
  EXPECT_EQ(0, uk.paper);
  EXPECT_EQ("Cash,Cheque,Credit Card,Bank Deposit,Other", uk.methods);
  Result us = Apply("US");
  // Zero rates is the expected answer for the US: its defaults bring a label, paper size and
  // payment methods but no tax rates.
  EXPECT_EQ(0, us.rates);
  EXPECT_EQ("Sales Tax", us.label);
  EXPECT_EQ(1, us.paper);
  EXPECT_EQ("Cash,Check,Credit Card,Bank Deposit,Other", us.methods);
  Result au = Apply("AU");
  EXPECT_EQ(1, au.rates);
  EXPECT_EQ("Tax Invoice", au.invoiceTitle);
  EXPECT_EQ("Sales Order", au.orderTitle);
  EXPECT_EQ("", uk.invoiceTitle);
}

TEST_F(CountryDefaultsTest, DatedUpdatesAreLookedAtEveryThirtyDaysPerBusiness) {
  // Neither record is bound to the store. The check date lives in the record passed in, so two
  // records are enough to act as two businesses.
  LDataRecord first, second;
  SetCountryTaxRates(first, "GB", "", "2026-01-01");
  ApplyTaxRateUpdates("GB", first, "", "2026-01-30");
  EXPECT_EQ("2026-01-01", CountryTaxDefaultsText(first, kTaxUpdatesCheckDateField)) << "29 days: no look";
  ApplyTaxRateUpdates("GB", first, "", "2026-02-01");
  EXPECT_EQ("2026-02-01", CountryTaxDefaultsText(first, kTaxUpdatesCheckDateField)) << "31 days: a look";
  // A look moves the check date forward even when it changes no rate.
  EXPECT_EQ(3, first.GetInt("TaxSystem", 0)) << "the table has no dated rows";
  // Another business was never looked at: its own check date decides, not the other's.
  ApplyTaxRateUpdates("GB", second, "", "2026-02-01");
  EXPECT_EQ("2026-02-01", CountryTaxDefaultsText(second, kTaxUpdatesCheckDateField));
}

TEST_F(CountryDefaultsTest, TaxAccountsAreMadeRealAndDeletedOnesRestored) {
  LDataRecord tax;
  // Ties the record to the stored tax settings, so that Commit puts the rates where
  // CreateTaxAccounts, which receives just the profile, can read them.
  tax.Get(m_misc.c_str(), kMiscTax);
  SetCountryTaxRates(tax, "GB", "", "2026-12-15");
  ASSERT_TRUE(tax.Commit());
  LShortString accounts;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(accounts, kAccountsTable));
  LDataRecord deleted;
  // 2303 is the collected account of rate 2 (2299 + 2 x 2). It exists beforehand, marked deleted
  // and with a description of its own.
  deleted.Bind(accounts.c_str(), "2303");
  deleted.SetString("Description", "Old VAT account");
  deleted.SetString("Deleted", "1");
  ASSERT_TRUE(deleted.Commit());

  ASSERT_TRUE(CreateTaxAccounts(m_profile));
  // Three UK rates with two accounts each give the six numbers 2301 to 2306.
  for (int number = 2301; number <= 2306; ++number) {
    LDataRecord account;
    ASSERT_TRUE(account.Load(accounts.c_str(), std::to_string(number).c_str())) << number;
    EXPECT_EQ(0, account.GetInt("Deleted", 0)) << number;
    // 2303 was stored without a Type, so the type is checked on the five newly made accounts.
    if (number != 2303) {
      EXPECT_EQ(2, account.GetInt("Type", 0)) << "a new liability account";
    }
  }
  LDataRecord restored;
  ASSERT_TRUE(restored.Load(accounts.c_str(), "2303"));
  // Restoring clears the deleted mark but keeps the description the user gave.
  EXPECT_EQ("Old VAT account", CountryTaxDefaultsText(restored, "Description"));
  LDataRecord options;
  ASSERT_TRUE(options.Load(m_misc.c_str(), kMiscOptions));
  // The default accounts 5 and 6 point to the pair belonging to rate 1.
  EXPECT_EQ("2301", CountryTaxDefaultsText(options, "DefAccount5Number"));
  EXPECT_EQ("2302", CountryTaxDefaultsText(options, "DefAccount6Number"));
  LDataRecord saved;
  ASSERT_TRUE(saved.Load(m_misc.c_str(), kMiscTax));
  LShortString bound;
  // The tax record is loaded again to see what was saved. Rate 2 leads to account 2303, and the
  // answer is that account's description rather than its number.
  GetTaxPayableAccount(saved, m_profile, 2, bound);
  EXPECT_STREQ("Old VAT account", bound.c_str());
}

}  // namespace
