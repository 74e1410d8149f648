/*
 * Opens real business folders on disk through LProfile and checks what the context then holds: its
 * table handles, its resolved data folder and its regional settings. A test writes an Options
 * record first and opens the profile afterwards, and the expected money and symbols follow from
 * that record or from the defaults. Refused folders are checked from two sides, that the profile
 * ends up closed and that the disk gained nothing. The last test repeats the opening in a separate
 * helper process and compares its printed line.
 */
#include "business/context/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "business/context/settings_records.h"
#include "foundation/store/record_file.h"
#include "tests/business/context/business_fixture.h"

namespace {

// Paired by position with the handles array in ExpectAllHandles: entry i here is the folder name
// of handle i there. A table added to or moved in one list must change in the other as well,
// because the loop takes its bound from this list and would otherwise read past the handles or
// compare the wrong folder.
const char* const kTables[] = {"Invoices",      "InvoicesRecurring", "InvoicesDrafts", "Orders",   "OrdersRecurring",
                               "OrdersDrafts",  "Quotes",            "QuotesDrafts",   "CreditNotes",
                               "CreditNotesDrafts", "SalesPerson",   "POrders",        "POrdersDrafts",
                               "Bills",         "BillsDrafts",       "Checks",         "Budgets",  "Customers",
                               "Suppliers"};

// The folder must be given already resolved, since DataFolder() is compared as exact text; callers
// pass it through LTestRealPath. An ASSERT that fails in here ends this helper only, and the
// calling test goes on.
void ExpectAllHandles(const LProfile& p, const std::string& folder) {
  ASSERT_TRUE(p.IsOpen());
  EXPECT_EQ(std::string(p.DataFolder()), folder);
  EXPECT_EQ(std::string(p.m_dataStore->Folder()), folder);
  const LTableHandle* handles[] = {p.m_invoices.get(),    p.m_recurringInvoices.get(), p.m_draftInvoices.get(),
                                   p.m_orders.get(),      p.m_recurringOrders.get(),   p.m_draftOrders.get(),
                                   p.m_quotes.get(),      p.m_draftQuotes.get(),       p.m_creditNotes.get(),
                                   p.m_draftCreditNotes.get(), p.m_salesPeople.get(),  p.m_pOrders.get(),
                                   p.m_draftPOrders.get(), p.m_bills.get(),            p.m_draftBills.get(),
                                   p.m_checks.get(),      p.m_budgets.get(),           p.m_customers.get(),
                                   p.m_suppliers.get()};
  for (size_t i = 0; i < std::size(kTables); ++i) {
    ASSERT_NE(handles[i], nullptr) << kTables[i];
    EXPECT_EQ(std::string(handles[i]->Folder()), folder + "/" + kTables[i]);
    EXPECT_TRUE(LTestIsFolder(folder + "/" + kTables[i])) << kTables[i];
  }
}

// Looks at the first and last handles of the table list together with the data store. The empty
// folder text shows that no earlier business is still named after a failed Open.
void ExpectClosed(const LProfile& p) {
  EXPECT_FALSE(p.IsOpen());
  EXPECT_STREQ(p.DataFolder(), "");
  EXPECT_EQ(p.m_invoices, nullptr);
  EXPECT_EQ(p.m_suppliers, nullptr);
  EXPECT_EQ(p.m_dataStore, nullptr);
}

// Names of the entries of a folder, for checking that nothing was created in it.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::string out;
  // The -A switch lists hidden entries too but leaves out "." and "..", so a stray dot file counts
  // as something created while an untouched folder gives an empty list.
  LTestRun({"/bin/ls", "-A", folder}, &out);
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    // Empty lines are skipped, and a last line without a newline is still taken: "a\nb" gives a,
    // then b with end set to the size of the text, and start then lies past it and ends the loop.
    if (end > start) names.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

class ProfileTest : public LBusinessTest {};

TEST_F(ProfileTest, DefaultAndMultiBusBusinessesOpenWithAllTables) {
  LProfile profile;
  ExpectAllHandles(profile, LTestRealPath(m_shared));
  EXPECT_TRUE(profile.IsDefaultBusiness());

  // Values are percent-encoded: %E2%82%AC is the euro sign in UTF-8 and %2C a comma, which is also
  // the decimal symbol here. Each value differs from the default that the regional settings test
  // expects, so a setting that was not read shows up.
  WriteMisc(m_business, "Options",
            "CurrencySymbol=%E2%82%AC&CurrencyOrder=1&CurrencyDigits=3&DecimalSymbol=%2C&ThousandsSymbol=.&"
            "MeasurementUnits=0");
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  ExpectAllHandles(profile, LTestRealPath(m_business));
  EXPECT_FALSE(profile.IsDefaultBusiness());
  EXPECT_STREQ(profile.CurrencySymbol(), "\xe2\x82\xac");
  EXPECT_EQ(profile.CurrencyOrder(), 1);
  EXPECT_EQ(profile.CurrencyDigits(), 3);
  EXPECT_STREQ(profile.DecimalSymbol(), ",");
  EXPECT_STREQ(profile.ThousandsSymbol(), ".");
  EXPECT_EQ(profile.m_measurementUnits, kUnitsMetric);
  LShortString text;
  // Three currency digits split 1234567 into 1234 and 567, the point groups the thousands and
  // order 1 puts the symbol last. Parsing the same text must return the same integer.
  profile.FormatMoney(1234567, text);
  EXPECT_STREQ(text, "1.234,567\xe2\x82\xac");
  EXPECT_EQ(profile.ParseMoney("1.234,567\xe2\x82\xac"), 1234567);

  // The in-memory stores survive a switch of business; an empty folder goes back to the default.
  LDataRecord draft;
  ASSERT_TRUE(profile.m_tempInvoices->Add(&draft, "memo"));
  ASSERT_TRUE(profile.Open(""));
  ExpectAllHandles(profile, LTestRealPath(m_shared));
  // The dollar sign shows that the settings were read anew with the switch and the euro was not
  // carried over, unlike the in-memory drafts.
  EXPECT_STREQ(profile.CurrencySymbol(), "$");
  EXPECT_EQ(profile.m_tempInvoices->Count(), 1);

  // The business named by its folder name under MultiBus, and a path through a link inside the
  // Shared folder that resolves into MultiBus, are the same business.
  LShortString named;
  ASSERT_TRUE(LGetMultiBusFolder(m_name.c_str(), named));
  EXPECT_EQ(std::string(named.c_str()), LTestRealPath(m_business));
  std::string link = Folder() + "/to-business";
  ASSERT_EQ(symlink(m_business.c_str(), link.c_str()), 0);
  ASSERT_TRUE(profile.Open(link.c_str()));
  // The folder reported is the link's target, not the path that was passed in.
  EXPECT_EQ(std::string(profile.DataFolder()), LTestRealPath(m_business));
}

TEST_F(ProfileTest, HostileFoldersAreRefusedAndNothingIsCreated) {
  std::string outside = Folder() + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((m_business + "/nested").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((m_multiBus + "/.hidden").c_str(), 0700), 0);
  ASSERT_EQ(symlink(outside.c_str(), (m_multiBus + "/" + m_name + "-link").c_str()), 0);
  LTestWriteFile(m_multiBus + "/" + m_name + "-file", "x");
  // 300 bytes is more than the 255 that common file systems allow for one name.
  std::string tooLong = m_multiBus + "/" + std::string(300, 'a');

  const std::string cases[] = {
      outside,                                       // another absolute path
      m_multiBus + "/../../",                        // parent steps out of MultiBus
      m_multiBus + "/../../../",                     // further out
      m_multiBus + "/" + m_name + "/../../../..",    // in and back out again
      m_multiBus + "/../MultiBus/../..",             // back into MultiBus, then out
      m_multiBus,                                    // MultiBus itself is no business
      m_multiBus + "/" + m_name + "/nested",         // a name with a slash: not a direct sub-folder
      m_multiBus + "/" + m_name + "-link",           // a link that points out
      m_multiBus + "/" + m_name + "-missing",        // a missing business is not created
      m_multiBus + "/" + m_name + "-file",           // a file
      m_multiBus + "/.hidden",                       // hidden entries are no businesses
      tooLong,
      "/",
      "../../../../../../../../tmp",
      "relative-name",
  };
  for (const std::string& folder : cases) {
    LProfile profile;
    // A new profile is open on the default business from the start, so the checks after the
    // refused Open prove that it closes what was open before instead of leaving the old business
    // in use.
    ASSERT_TRUE(profile.IsOpen());
    EXPECT_FALSE(profile.Open(folder.c_str())) << folder;
    ExpectClosed(profile);
    // A closed context refuses to reopen its tables until a business is opened again.
    EXPECT_FALSE(profile.OpenTables());
  }
  EXPECT_TRUE(Entries(outside).empty());
  EXPECT_EQ(Entries(m_business + "/nested").size(), 0u);
  EXPECT_FALSE(LTestExists(m_multiBus + "/" + m_name + "-missing"));
  // MultiBus itself was among the folders tried, so a table folder directly in it would mean that
  // it had been opened as a business.
  EXPECT_FALSE(LTestExists(m_multiBus + "/Invoices"));
  EXPECT_TRUE(Entries(m_multiBus + "/.hidden").empty());

  const char* const badNames[] = {"", ".", "..", "../MultiBus", "a/b", "/etc", ".hidden", "__MACOSX"};
  for (const char* name : badNames) {
    // Filled beforehand, so that the empty text expected below proves a refusal clears the output.
    LShortString out("x");
    EXPECT_FALSE(LGetMultiBusFolder(name, out)) << name;
    EXPECT_STREQ(out, "") << name;
  }
  LShortString out;
  EXPECT_FALSE(LGetMultiBusFolder((m_name + "-link").c_str(), out));
  EXPECT_FALSE(LGetMultiBusFolder((m_name + "-missing").c_str(), out));
  EXPECT_FALSE(LTestExists(m_multiBus + "/" + m_name + "-missing"));
}

// Every row must end in the same defaults. In the corrupt escape row CurrencyDigits=5 would be
// valid by itself, yet 2 is expected: one bad escape discards the whole record, not just its own
// field.
TEST_F(ProfileTest, RegionalSettingsReadTheirDefaultsFromMissingOrCorruptOptions) {
  struct Case {
    const char* what;
    const char* text;  // null: no Options file
  } cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"corrupt escape", "CurrencySymbol=%ZZ&CurrencyDigits=5"},
      {"out of range", "CurrencyOrder=7&CurrencyDigits=-3&MeasurementUnits=9&DecimalSymbol="},
      {"not numbers", "CurrencyOrder=x&CurrencyDigits=2abc&MeasurementUnits=%20"},
      {"huge digits", "CurrencyDigits=99999999999999999999"},
  };
  for (const Case& c : cases) {
    LTestRemoveTree(m_business + "/Misc");
    if (c.text) WriteMisc(m_business, "Options", c.text);
    std::string before = c.text ? LTestReadFile(m_business + "/Misc/Options.dat") : "";
    LProfile profile;
    ASSERT_TRUE(profile.Open(m_business.c_str())) << c.what;
    EXPECT_STREQ(profile.CurrencySymbol(), "$") << c.what;
    EXPECT_EQ(profile.CurrencyOrder(), 0) << c.what;
    EXPECT_EQ(profile.CurrencyDigits(), 2) << c.what;
    EXPECT_STREQ(profile.DecimalSymbol(), ".") << c.what;
    EXPECT_STREQ(profile.ThousandsSymbol(), ",") << c.what;
    EXPECT_EQ(profile.NumberDigits(), 2) << c.what;
    EXPECT_EQ(profile.m_measurementUnits, kUnitsNotMetric) << c.what;
    // Reading the settings wrote nothing: no Misc folder appears, a bad file stays as it was.
    if (c.text) {
      EXPECT_EQ(LTestReadFile(m_business + "/Misc/Options.dat"), before) << c.what;
      // One entry means Options.dat alone: reading left no additional file beside it.
      EXPECT_EQ(Entries(m_business + "/Misc").size(), 1u) << c.what;
    } else {
      EXPECT_FALSE(LTestExists(m_business + "/Misc")) << c.what;
    }
  }
  // Symbols longer than ten bytes are used cut, never inside a character.
  WriteMisc(m_business, "Options", "CurrencySymbol=ABCDEFGHIJKLMN&ThousandsSymbol=123456789%E2%82%AC");
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  // The first ten of the fourteen letters remain. Of the thousands symbol nine digits remain: the
  // three-byte euro sign would end at byte twelve, so it is dropped whole.
  EXPECT_STREQ(profile.CurrencySymbol(), "ABCDEFGHIJ");
  EXPECT_STREQ(profile.ThousandsSymbol(), "123456789");
}

TEST_F(ProfileTest, RegionalFormatsOfRealLocales) {
  // The literals are split after some escapes because a hex escape takes in every hex digit that
  // follows: "\xa3" joined to "1,234.56" would read the 1 as part of the escape.
  struct Expected {
    const char* locale;
    const char* amounts[4];  // 123456, -5, 0, 100000000 (minor units)
  } expected[] = {
      {"en_US.UTF-8", {"$1,234.56", "-$0.05", "$0.00", "$1,000,000.00"}},
      {"en_GB.UTF-8", {"\xc2\xa3" "1,234.56", "-\xc2\xa3" "0.05", "\xc2\xa3" "0.00", "\xc2\xa3" "1,000,000.00"}},
      {"de_DE.UTF-8", {"1.234,56\xe2\x82\xac", "-0,05\xe2\x82\xac", "0,00\xe2\x82\xac", "1.000.000,00\xe2\x82\xac"}},
      {"fr_CA.UTF-8",
       {"1\xe2\x80\xaf" "234,56$", "-0,05$", "0,00$", "1\xe2\x80\xaf" "000\xe2\x80\xaf" "000,00$"}},
      {"en_IN.UTF-8", {"\xe2\x82\xb9" "1,234.56", "-\xe2\x82\xb9" "0.05", "\xe2\x82\xb9" "0.00", "\xe2\x82\xb9" "1,000,000.00"}},
  };
  // Minor units: with two digits 123456 is 1,234.56. The -5 checks that the sign comes before the
  // symbol and that the missing places are filled with zeros, and the last amount needs two
  // separators.
  const int64_t amounts[] = {123456, -5, 0, 100000000};
  for (const Expected& e : expected) {
    LRegionalSettings s;
    ASSERT_TRUE(LRegionalSettingsFromLocale(e.locale, &s)) << e.locale;
    // The business keeps the locale's settings in its Options record, as set-up stores them.
    LTestRemoveTree(m_business + "/Misc");
    {
      // The writer lives in its own block and is gone before the profile under test opens, which
      // therefore gets these settings from the stored record.
      LProfile writer;
      ASSERT_TRUE(writer.Open(m_business.c_str()));
      LShortString misc;
      ASSERT_TRUE(LOpenMiscTable(writer, misc));
      // Misc was just removed, so the load finds no Options record to read and its result is
      // ignored; the fields are set and Commit stores them.
      LDataRecord options;
      (void)LoadOptionsRecord(options, misc.c_str());
      options.SetString("CurrencySymbol", s.m_currencySymbol.c_str());
      options.SetInt("CurrencyOrder", s.m_currencyOrder);
      options.SetInt("CurrencyDigits", s.m_currencyDigits);
      options.SetString("DecimalSymbol", s.m_decimalSymbol.c_str());
      options.SetString("ThousandsSymbol", s.m_thousandsSymbol.c_str());
      ASSERT_TRUE(options.Commit());
    }
    LProfile profile;
    ASSERT_TRUE(profile.Open(m_business.c_str()));
    for (size_t i = 0; i < std::size(amounts); ++i) {
      LShortString text;
      profile.FormatMoney(amounts[i], text);
      EXPECT_STREQ(text, e.amounts[i]) << e.locale;
      // Starts at a value that is not among the amounts, so a parse that reports success without
      // setting it fails the comparison.
      int64_t back = -1;
      ASSERT_TRUE(profile.ParseMoneyChecked(text, &back)) << e.locale << " " << text.c_str();
      EXPECT_EQ(back, amounts[i]) << e.locale;
      LShortString amount;
      profile.FormatAmount(amounts[i], amount);
      EXPECT_EQ(profile.ParseMoney(amount), amounts[i]) << e.locale << " " << amount.c_str();
    }
  }
}

// A second process opens the business from a folder text it is handed, as a web request does,
// under each real locale: the date order comes from the locale, money from the business.
TEST_F(ProfileTest, SecondProcessOpensBusinessUnderRealLocales) {
  // CurrencyOrder and CurrencyDigits are left out, so their defaults apply: symbol first, two
  // digits.
  WriteMisc(m_business, "Options", "CurrencySymbol=%C2%A3&DecimalSymbol=.&ThousandsSymbol=%2C");
  const std::string helper = LTestHelperPath("business_probe");
  const std::string resolved = LTestRealPath(m_business);
  // The expected line starts with the date order and 4 March 2026 written in it: 0 is month first,
  // 1 day first, 2 year first. The pound sign stays the same in every row, even under de_DE,
  // because it comes from the Options record.
  struct Case {
    const char* locale;
    const char* dateAndMoney;
  } cases[] = {
      {"en_US.UTF-8", "0 03/04/26 \xc2\xa3" "1,234.56 "}, {"en_GB.UTF-8", "1 04/03/26 \xc2\xa3" "1,234.56 "},
      {"de_DE.UTF-8", "1 04/03/26 \xc2\xa3" "1,234.56 "}, {"fr_CA.UTF-8", "2 26/03/04 \xc2\xa3" "1,234.56 "},
      {"en_IN.UTF-8", "1 04/03/26 \xc2\xa3" "1,234.56 "},
  };
  for (const Case& c : cases) {
    std::string out;
    // LC_ALL overrides the other locale variables, and setting it through env affects the child
    // process alone, not this test's own locale.
    ASSERT_EQ(LTestRun({"/usr/bin/env", std::string("LC_ALL=") + c.locale, helper, m_business}, &out), 0);
    EXPECT_EQ(out, std::string(c.dateAndMoney) + resolved + "\n") << c.locale;
  }
  std::string out;
  // The path climbs out of MultiBus. The helper still exits with 0, so the refusal is told by its
  // output and not by its status.
  ASSERT_EQ(LTestRun({helper, m_multiBus + "/" + m_name + "/../../../.."}, &out), 0);
  EXPECT_EQ(out, "refused\n");
}
