// The quick start without its windows: the business name checks, a whole run with what each page
// and the run's end store, refusals that store nothing, the Canadian province, and the import of
// the primary business's chart.
#include "business/setup/quick_start.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/context/business_fixture.h"

namespace {

// Puts two other businesses on disk before the tested one opens: "Main Books" in the shared
// folder, which is the primary business, and "Harbour Cafe" in a folder beside the tested one. The
// name checks have these to collide with.
class QuickStartTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    WriteMisc(m_shared, "Company", "Name=Main Books");
    WriteMisc(m_multiBus + "/other", "Company", "Name=Harbour Cafe");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  // The tables are closed before their folders go. The shared Misc and Accounts folders lie
  // outside the tested business, so they are removed here by name; the import test fills the
  // primary's Accounts.
  void TearDown() override {
    m_profile.CloseTables();
    LTestRemoveTree(m_multiBus + "/other");
    LTestRemoveTree(m_shared + "/Misc");
    LTestRemoveTree(m_shared + "/Accounts");
    LBusinessTest::TearDown();
  }
  // Loads the record from disk on each call, so it shows what was really stored. "<missing>" means
  // there is no such record, while an empty result means the record exists but the field is absent
  // or empty.
  std::string Field(const char* table, const char* key, const char* field) {
    const std::string folder = m_business + "/" + table;
    LDataRecord record;
    if (!record.Load(folder.c_str(), key)) return "<missing>";
    LShortString value;
    record.GetString(field, "", value);
    return value.c_str();
  }
  // A complete set of answers that passes the checks; each test changes only the answer it is
  // about.
  static LQuickStartAnswers Answers(const char* name) {
    LQuickStartAnswers answers;
    answers.name = name;
    answers.address = "1 Quay Street\nPortsmouth";
    answers.businessType = LBusinessType::kService;
    answers.openingBalances = true;
    answers.checkingBalance = "1,500.00";
    answers.creditCardBalance = "200";
    return answers;
  }

  LProfile m_profile;
};

TEST_F(QuickStartTest, TheBusinessNameMustBeGivenAndFreeInAnyLetterCase) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"   ", "Please Input Business Name."},
      {"main books", "Business name already exists."},
      {"HARBOUR CAFE", "Business name already exists."},
      {"Dockside Repairs", ""},
  };
  // An accepted name is recognised by its empty message.
  for (const Case& c : cases) EXPECT_EQ(CheckQuickStartBusinessName(m_profile, c.name).message, c.message) << c.name;
  // The primary business may keep its own name, but not change only its letter case.
  LProfile primary;
  // Opening with a null path gives the primary business, whose Company record SetUp wrote to the
  // shared folder.
  ASSERT_TRUE(primary.Open(nullptr));
  EXPECT_TRUE(CheckQuickStartBusinessName(primary, "Main Books").ok);
  // Only the exact stored spelling counts as the business's own name. In other letter case it
  // matches the stored name like any stranger's and is refused.
  EXPECT_EQ(CheckQuickStartBusinessName(primary, "MAIN BOOKS").message, "Business name already exists.");
  EXPECT_FALSE(IsChartImportOffered(primary));
  EXPECT_TRUE(IsChartImportOffered(m_profile));
}

TEST_F(QuickStartTest, AWholeRunStoresEveryPageAndTheRunsOwnRecords) {
  // The salesperson is named after the login of the user database, whatever the environment says.
  setenv("LOGNAME", "mallory", 1);
  setenv("USER", "mallory", 1);
  EXPECT_FALSE(IsBusinessSetUp(m_profile));
  const LQuickStartOutcome outcome = ApplyQuickStart(m_profile, Answers("Dockside Repairs"), "GB");
  ASSERT_TRUE(outcome.ok) << outcome.message;
  EXPECT_TRUE(IsBusinessSetUp(m_profile));

  EXPECT_EQ(Field("Misc", "Company", "Name"), "Dockside Repairs");
  EXPECT_EQ(Field("Misc", "Company", "Address"), "1 Quay Street\nPortsmouth");
  // Month 4 and day 5, the end of the tax year in the United Kingdom.
  EXPECT_EQ(Field("Misc", "Company", "FiscalYearEnd"), "4");
  EXPECT_EQ(Field("Misc", "Company", "FiscalYearEndDay"), "5");
  EXPECT_EQ(Field("Misc", "Company", "ManualCreateAccounts"), "0");
  EXPECT_EQ(Field("Misc", "Company", "AccountsUpdated"), "1");
  EXPECT_EQ(Field("Misc", "Invoice", "QuantityColumnTitle"), "Hrs");
  EXPECT_EQ(Field("Misc", "Invoice", "ItemcodeColumnTitle"), "Rate Code");
  EXPECT_EQ(Field("Misc", "InvoiceStyle", "TextBlockBottomRight"), "0");
  EXPECT_EQ(Field("Misc", "Options", "TrackTaxPaid"), "1");
  EXPECT_EQ(Field("Misc", "Options", "DisplayRowTaxName"), "0");
  EXPECT_EQ(Field("Accounts", "1110", "Description"), "Cheque Account");
  // Balances are stored in hundredths, with debits positive. The 1,500.00 in the bank becomes
  // 150000, the 200 owed on the card becomes -20000, and account 3999 takes -130000 so that the
  // three add up to zero.
  EXPECT_EQ(Field("Accounts", "1110", "OpeningBalance"), "150000");
  EXPECT_EQ(Field("Accounts", "2110", "OpeningBalance"), "-20000");
  EXPECT_EQ(Field("Accounts", "3999", "OpeningBalance"), "-130000");
  EXPECT_NE(Field("Vehicles", "Default Vehicle", "Description"), "<missing>");
  const struct passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(LRecordExists(m_profile.m_salesPeople->Folder(), user->pw_name));
  // If the tests run under a login that really is "mallory", the record rightly exists and the
  // check would fail.
  if (strcmp(user->pw_name, "mallory") != 0) {
    EXPECT_FALSE(LRecordExists(m_profile.m_salesPeople->Folder(), "mallory"));
  }
}

TEST_F(QuickStartTest, RefusedAnswersStoreNothing) {
  struct Case {
    const char* country;
    LQuickStartAnswers answers;
    // The control the refusal points at. Both bank balance cases expect the same one, as only the
    // wording changes with the country.
    int control;
    const char* message;
  } cases[] = {
      {"AU", Answers("Dockside Repairs"), 35612, "Please enter an initial cheque account balance."},
      {"US", Answers("Dockside Repairs"), 35612, "Please enter an initial checking account balance."},
      {"US", Answers("Dockside Repairs"), 35614, "Please enter an initial credit card account balance."},
      {"US", Answers("Harbour Cafe"), 34606, "Business name already exists."},
  };
  // A lone space counts as no balance, just like the empty text of the next case.
  cases[0].answers.checkingBalance = " ";
  cases[1].answers.checkingBalance = "";
  cases[2].answers.creditCardBalance = "";
  for (const Case& c : cases) {
    const LQuickStartOutcome outcome = ApplyQuickStart(m_profile, c.answers, c.country);
    EXPECT_FALSE(outcome.ok) << c.message;
    EXPECT_EQ(outcome.control, c.control) << c.message;
    EXPECT_EQ(outcome.message, c.message);
    // Neither the name nor an account may be there after a refusal, so the answers have to be
    // checked before anything is written. All cases share one business, so a partial write would
    // also show up in later rounds.
    EXPECT_EQ(Field("Misc", "Company", "Name"), "<missing>");
    EXPECT_EQ(Field("Accounts", "1110", "Description"), "<missing>");
  }
}

TEST_F(QuickStartTest, ACanadianBusinessTakesItsProvincesRates) {
  LQuickStartAnswers answers = Answers("Dockside Repairs");
  answers.province = "QC";
  answers.openingBalances = false;
  ASSERT_TRUE(ApplyQuickStart(m_profile, answers, "CA").ok);
  EXPECT_EQ(Field("Misc", "Tax", "SubRegion"), "QC");
  EXPECT_NE(Field("Misc", "Tax", "TaxSystem"), "0");
  EXPECT_EQ(Field("Misc", "Company", "FiscalYearEnd"), "3");
  EXPECT_EQ(Field("Misc", "Options", "TrackTaxPaid"), "1");
  // The account exists but has no opening balance: with openingBalances off, the 1,500.00 still
  // present in the answers is ignored.
  EXPECT_EQ(Field("Accounts", "1110", "OpeningBalance"), "");
}

TEST_F(QuickStartTest, TheImportTakesThePrimaryChartAndAManualChartIsOnlyMarked) {
  LProfile primary;
  ASSERT_TRUE(primary.Open(nullptr));
  ASSERT_TRUE(CreateStandardAccounts(primary, "US"));
  // Gives the primary account a balance, so that the empty one expected in the copy proves that
  // the import takes accounts without their amounts. The 1,500.00 in the answers is not applied to
  // an imported chart either.
  ASSERT_TRUE(SetAccountOpeningBalance(primary, "1110", 70000));
  LQuickStartAnswers answers = Answers("Dockside Repairs");
  answers.chart = LChartChoice::kImport;
  ASSERT_TRUE(ApplyQuickStart(m_profile, answers, "US").ok);
  EXPECT_EQ(Field("Accounts", "1110", "Description"), "Checking Account");
  EXPECT_EQ(Field("Accounts", "1110", "OpeningBalance"), "");
  EXPECT_EQ(Field("Accounts", "3999", "TotalBalance"), "");
  // The primary business cannot import from itself.
  answers.name = "Main Books";
  answers.chart = LChartChoice::kImport;
  // The name is the primary's own and passes the name check, which leaves the import choice as the
  // reason for the refusal.
  EXPECT_EQ(ApplyQuickStart(primary, answers, "US").control, 35620);

  answers.name = "Dockside Repairs";
  answers.chart = LChartChoice::kManual;
  // The business already bears this name from the first run. Keeping one's own name is allowed, so
  // a second run goes through.
  ASSERT_TRUE(ApplyQuickStart(m_profile, answers, "US").ok);
  EXPECT_EQ(Field("Misc", "Company", "ManualCreateAccounts"), "1");
}

}  // namespace
