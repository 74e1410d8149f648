#include "business/setup/new_business.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include <ctime>
#include <set>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/country_tax_defaults.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/context/business_fixture.h"
#include "tests/support/folder_snapshot.h"

namespace {

std::string NewBusinessText(const LDataRecord& record, const char* field) {
  LShortString value;
  record.GetString(field, "<none>", value);
  return value.c_str();
}

TEST(CurrencyNames, SymbolAndCountryGiveTheNames) {
  struct Case {
    const char* symbol;
    const char* country;
    const char* name;
    const char* subunit;
  } cases[] = {
      {"kr", "DK", "Krona", "Eyrir"},  {"$", "US", "Dollars", "Cent"},   {"¥", "CN", "Yuan", ""},
      {"¥", "JP", "Yen", "Sen"},       {"£", "GB", "Pound", "Pence"},    {"€", "DE", "Euro", "Cent"},
      {"CHF", "CH", "Franc", "Centimes"}, {"₪", "IL", "Shekel", "Agora"}, {"₱", "PH", "Peso", "Sentimo"},
      {"Дин.", "RS", "Dinar", "Para"},  {"zł", "PL", "Zloty", "Grosz"},   {"NT$", "TW", "Dollars", "Cent"},
      {"?", "US", "Dollars", "Cent"},
  };
  for (const Case& c : cases) {
    LShortString name, subunit;
    GetBusinessCurrencyNames(c.symbol, c.country, name, subunit);
    EXPECT_STREQ(name.c_str(), c.name) << c.symbol << " " << c.country;
    EXPECT_STREQ(subunit.c_str(), c.subunit) << c.symbol << " " << c.country;
  }
}

// What a test of the set-up adds to the process's shared folder (the default business's files
// among it) goes at its end, so that the tests after it in the process meet the folder as it was.
class NewBusinessTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    m_sharedBefore = SharedEntries();
  }
  void TearDown() override {
    for (const std::string& name : SharedEntries())
      if (!m_sharedBefore.count(name)) LTestRemoveTree(m_shared + "/" + name);
    LBusinessTest::TearDown();
  }

 private:
  std::set<std::string> SharedEntries() const {
    std::set<std::string> names;
    if (DIR* dir = opendir(m_shared.c_str())) {
      while (const dirent* entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.insert(entry->d_name);
      closedir(dir);
    }
    return names;
  }
  std::set<std::string> m_sharedBefore;
};

// While it lives, the program's set-up runs at every opening of a business, for a British locale.
class LInstalledSetUp {
 public:
  LInstalledSetUp() {
    const char* all = getenv("LC_ALL");
    m_hadAll = all != nullptr;
    if (all) m_all = all;
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    LInstallBusinessSetUp();
  }
  ~LInstalledSetUp() {
    LProfile::SetOpenHook(nullptr);
    m_hadAll ? setenv("LC_ALL", m_all.c_str(), 1) : unsetenv("LC_ALL");
  }

 private:
  bool m_hadAll = false;
  std::string m_all;
};

// The program's open hook: a business opened for the first time is set up for the locale's
// country, and its regional settings are those the set-up wrote.
TEST_F(NewBusinessTest, OpeningABusinessSetsItUpOnceTheProgramInstalledTheSetUp) {
  LProfile profile;
  {
    LInstalledSetUp setUp;
    ASSERT_TRUE(profile.Open(m_business.c_str()));
  }
  LShortString misc;
  ASSERT_TRUE(LOpenMiscTable(profile, misc));
  LDataRecord options, tax;
  ASSERT_TRUE(options.Load(misc.c_str(), kMiscOptions));
  ASSERT_TRUE(tax.Load(misc.c_str(), kMiscTax));
  EXPECT_EQ(NewBusinessText(options, "Init"), "1");
  EXPECT_EQ(NewBusinessText(options, "CountryCode"), "GB");
  EXPECT_NE(NewBusinessText(tax, "TaxName1"), "<none>");
  // Without the hook, opening writes nothing.
  LProfile other;
  const std::string before = LTestReadFile(misc.c_str() + std::string("/Options.dat"));
  ASSERT_NE(before.find("Init="), std::string::npos);
  ASSERT_TRUE(other.Open(m_business.c_str()));
  EXPECT_EQ(LTestReadFile(misc.c_str() + std::string("/Options.dat")), before);
}

// Opening a business that is set up already, as the web server does for every request, writes
// nothing: not the tax rates, not the document texts, not the marks of earlier upgrades.
TEST_F(NewBusinessTest, OpeningASetUpBusinessAgainWritesNoFile) {
  LInstalledSetUp setUp;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(m_business.c_str()));
  }
  {
    // The last look for new tax rates was long enough ago that every opening looks again.
    LProfile profile;
    LShortString misc, longAgo;
    ASSERT_TRUE(profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(profile, misc));
    LFormatDate(time(nullptr) - 40 * 86400, longAgo);
    LDataRecord tax;
    ASSERT_TRUE(tax.Load(misc.c_str(), kMiscTax));
    tax.SetString(kTaxUpdatesCheckDateField, longAgo.c_str());
    ASSERT_TRUE(tax.Commit());
  }
  const std::string changed = LTestFilesChangedBy(m_business, [&] {
    for (int opening = 0; opening < 2; ++opening) {
      LProfile profile;
      EXPECT_TRUE(profile.Open(m_business.c_str()));
    }
  });
  ASSERT_TRUE(LTestExists(m_business + "/Misc/Options.dat"));
  EXPECT_EQ(changed, "");
}

// A business set up before the Tax record held its count of rates gets the record at its next
// opening, the date of the look with it; the opening after that writes nothing.
TEST_F(NewBusinessTest, ASetUpBusinessWithoutItsTaxRecordGetsItOnce) {
  WriteMisc(m_business, "Options", "Init=1&CountryCode=US");
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  ASSERT_TRUE(SetUpBusiness(profile, "US", "2026-06-01"));
  const std::string tax = m_business + "/Misc/Tax.dat";
  const std::string saved = LTestReadFile(tax);
  EXPECT_NE(saved.find("TaxSystem=0"), std::string::npos) << saved;
  EXPECT_NE(saved.find(std::string(kTaxUpdatesCheckDateField) + "=2026-06-01"), std::string::npos) << saved;
  EXPECT_EQ(LTestFilesChangedBy(m_business, [&] { EXPECT_TRUE(SetUpBusiness(profile, "US", "2026-08-01")); }), "");
}

TEST_F(NewBusinessTest, ANewBusinessIsSetUpOnceWithItsTextsAndCurrency) {
  WriteMisc(m_business, "Options", "CurrencySymbol=kr");
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  ASSERT_TRUE(SetUpBusiness(profile, "DK", "2026-06-01"));
  LShortString misc;
  ASSERT_TRUE(LOpenMiscTable(profile, misc));
  LDataRecord options, quote, invoice, bill;
  ASSERT_TRUE(options.Load(misc.c_str(), kMiscOptions));
  EXPECT_EQ(NewBusinessText(options, "Init"), "1");
  EXPECT_EQ(NewBusinessText(options, "CurrencyName"), "Krona");
  EXPECT_EQ(NewBusinessText(options, "CurrencySubunit"), "Eyrir");
  EXPECT_EQ(NewBusinessText(options, "CountryCode"), "DK");
  EXPECT_EQ(NewBusinessText(options, "CurrencyType"), "DKK");
  EXPECT_EQ(NewBusinessText(options, "DecimalSymbol"), ".");
  ASSERT_TRUE(quote.Load(misc.c_str(), kMiscQuote));
  EXPECT_EQ(NewBusinessText(quote, "NotesText"), "Please contact us for more information about quote options.");
  EXPECT_EQ(NewBusinessText(quote, "FooterText"), "Thank you for your business.");
  ASSERT_TRUE(bill.Load(misc.c_str(), kMiscBill));
  EXPECT_EQ(NewBusinessText(bill, "NotesText"), "Please contact us for more information about this bill.");
  ASSERT_TRUE(invoice.Load(misc.c_str(), kMiscInvoice));
  EXPECT_EQ(NewBusinessText(invoice, "NotesText"), "Please contact us for more information about invoice options.");

  // Set up once: a later load keeps what the user changed.
  invoice.SetString("NotesText", "Our own notes");
  ASSERT_TRUE(invoice.Commit());
  invoice.Reset();
  options.Reset();
  ASSERT_TRUE(SetUpBusiness(profile, "DK", "2026-08-01"));
  ASSERT_TRUE(invoice.Load(misc.c_str(), kMiscInvoice));
  EXPECT_EQ(NewBusinessText(invoice, "NotesText"), "Our own notes");
}

TEST_F(NewBusinessTest, EveryCountryOfTheDefaultsTableOpensWithItsRatesAndAccounts) {
  std::set<std::string> countries;
  for (const LCountryTaxRow* row = LGetCountryTaxDefaults(); row->country; ++row) countries.insert(row->country);
  ASSERT_GT(countries.size(), 20u);
  for (const std::string& country : countries) {
    const std::string folder = m_multiBus + "/" + m_name + "_" + country;
    LTestRemoveTree(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    {
      LProfile profile;
      ASSERT_TRUE(profile.Open(folder.c_str())) << country;
      ASSERT_TRUE(SetUpBusiness(profile, country.c_str(), "2026-06-01")) << country;
      LDataRecord expected;
      SetCountryTaxRates(expected, country.c_str(), "", "2026-06-01");
      LShortString misc, accounts;
      ASSERT_TRUE(LOpenMiscTable(profile, misc));
      LDataRecord tax;
      const int rates = expected.GetInt("TaxSystem", 0);
      // A country without rates may leave the Tax record unwritten.
      EXPECT_TRUE(tax.Load(misc.c_str(), kMiscTax) || rates == 0) << country;
      EXPECT_EQ(tax.GetInt("TaxSystem", 0), rates) << country;
      for (int slot = 1; slot <= rates; ++slot) {
        char field[32];
        snprintf(field, sizeof field, "TaxRate%d", slot);
        EXPECT_EQ(NewBusinessText(tax, field), NewBusinessText(expected, field)) << country << " " << field;
      }
      ASSERT_TRUE(profile.m_dataStore->TablePath(accounts, kAccountsTable));
      if (rates > 0) {
        EXPECT_TRUE(LRecordExists(accounts.c_str(), "2301")) << country;
        EXPECT_TRUE(LRecordExists(accounts.c_str(), "2302")) << country;
      }
    }
    LTestRemoveTree(folder);
  }
}

}  // namespace
