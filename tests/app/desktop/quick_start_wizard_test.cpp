// The Quick Start wizard headless: its pages in order (the province page for a Canadian locale
// with its proposed province), every page clicked through storing exactly what the terminal
// set-up stores for the same answers, refusals shown at their field with the wizard kept on the
// page, the chart page's states, and a cancel keeping what the passed pages stored.
#include "app/desktop/quick_start_wizard.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/setup/quick_start.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/popup_button.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"

namespace {

// Finds the shared folder, below which the fixture keeps its MultiBus businesses. It uses EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::string QuickStartWizardSharedFolder() {
  LShortString shared;
  EXPECT_TRUE(LResolveBusinessFolder("", shared));
  return shared.c_str();
}

// Every record file under a business's Misc, Accounts and Vehicles folders, by path, with its
// fields in name order (a field written again may move within its record).
std::map<std::string, std::string> Records(const std::string& folder) {
  std::map<std::string, std::string> all;
  for (const char* table : {"Misc", "Accounts", "Vehicles"}) {
    const std::string dir = folder + "/" + table;
    DIR* d = opendir(dir.c_str());
    // A table folder that cannot be opened adds no entries, which is why the caller also checks
    // that a fair number of records was found.
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(dir + "/" + e->d_name);
      std::stringstream text;
      text << in.rdbuf();
      std::vector<std::string> fields;
      std::string field;
      // Splitting at & and sorting makes the order of fields irrelevant: "B=2&A=1" and "A=1&B=2"
      // both end up as the lines A=1 and B=2.
      for (std::istringstream parts(text.str()); std::getline(parts, field, '&');) fields.push_back(field);
      std::sort(fields.begin(), fields.end());
      std::string sorted;
      for (const std::string& f : fields) sorted += f + "\n";
      // The table's name is part of the key, so files with the same name in two tables stay apart.
      all[std::string(table) + "/" + e->d_name] = sorted;
    }
    closedir(d);
  }
  return all;
}

// Tells a record that cannot be loaded, "<missing>", from one that loads without the field, which
// gives an empty string. An expectation of "" therefore also proves that the record exists.
std::string Field(const std::string& folder, const char* table, const char* key, const char* field) {
  const std::string dir = folder + "/" + table;
  LDataRecord record;
  if (!record.Load(dir.c_str(), key)) return "<missing>";
  LShortString value;
  record.GetString(field, "", value);
  return value.c_str();
}

// Changes the company's name directly in its record, without the wizard's check for names already
// in use. The later comparison of whole records needs the other fields to survive this commit.
void SetNameQuickStartWizard(const std::string& folder, const char* name) {
  LShortString misc;
  ASSERT_TRUE(LOpenTable(misc, folder.c_str(), "Misc", nullptr));
  LDataRecord company;
  company.Bind(misc, kMiscCompany);
  company.SetString("Name", name);
  ASSERT_TRUE(company.Commit());
}

// Gives each test empty numbered businesses under MultiBus and puts LC_ALL back afterwards, since
// the tests choose the proposed province through that variable and it belongs to the whole
// process.
class QuickStartWizardTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    UseOneScreen();
    const char* lcAll = getenv("LC_ALL");
    // An unset and an empty LC_ALL are both kept as "", and TearDown unsets the variable for
    // either.
    m_savedLocale = lcAll ? lcAll : "";
    m_multi = QuickStartWizardSharedFolder() + "/MultiBus";
    // Businesses left by an interrupted run would otherwise add records and names already in use.
    LTestRemoveTree(m_multi);
  }
  void TearDown() override {
    LTestRemoveTree(m_multi);
    if (m_savedLocale.empty()) unsetenv("LC_ALL");
    else setenv("LC_ALL", m_savedLocale.c_str(), 1);
    HeadlessTest::TearDown();
  }
  std::string NewBusiness(int n) {
    // The result is ignored because MultiBus already exists when a test asks for its second
    // business.
    mkdir(m_multi.c_str(), 0700);
    std::string folder = m_multi + "/" + std::to_string(n);
    mkdir(folder.c_str(), 0700);
    return folder;
  }
  static void Click(LWindow* w, int id) {
    EXPECT_TRUE(LHeadlessDriver::ClickControl(w, id)) << id;
    // Lets the work queued by the click finish, so that the caller sees the new page or state at
    // once.
    LHeadlessDriver::Settle();
  }
  static std::string Title(LWizard& wizard) {
    char title[260];
    return LGetControlText(&wizard, kLWizardTitle, title, sizeof title);
  }
  std::string m_multi;
  std::string m_savedLocale;
};

// Gives the same answers to ApplyQuickStart in business 1 and to the wizard in business 2, then
// compares the record files of both. The two run one after the other, so the first business is
// renamed meanwhile to keep its name from being refused as a duplicate.
TEST_F(QuickStartWizardTest, EveryPageClickedThroughStoresWhatTheTerminalSetUpStores) {
  setenv("LC_ALL", "fr_CA.UTF-8", 1);
  const std::string byTerminal = NewBusiness(1), byWizard = NewBusiness(2);
  LQuickStartAnswers answers;
  answers.name = "Atelier Boréal";
  answers.address = "12 rue Principale\nLévis";
  answers.contact = "418 555 0101";
  answers.province = "QC";
  answers.businessType = LBusinessType::kService;
  answers.openingBalances = true;
  answers.checkingBalance = "1500";
  answers.creditCardBalance = "200";
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(byTerminal.c_str()));
    answers.currencySymbol = "$";
    const LQuickStartOutcome outcome = ApplyQuickStart(profile, answers, "CA");
    ASSERT_TRUE(outcome.ok) << outcome.message;
  }
  // The same name is free for the wizard's business while it runs.
  SetNameQuickStartWizard(byTerminal, "Elsewhere");

  LProfile profile;
  ASSERT_TRUE(profile.Open(byWizard.c_str()));
  LQuickStartWizard wizard(profile, "CA");
  std::vector<std::string> titles;
  bool finished = false;
  // The step is queued before Run because Run does not return until the wizard ends; the clicks
  // happen inside its modal loop.
  Backend()->ScriptModalStep([&] {
    LWizardPage* page = wizard.CurrentPage();
    titles.push_back(Title(wizard));
    LSetControlText(page, kQsName, answers.name.c_str());
    LSetControlText(page, kQsAddress, answers.address.c_str());
    LSetControlText(page, kQsContact, answers.contact.c_str());
    Click(&wizard, kLCmdOK);
    // This page appears only when the business needs it, so its title is recorded only then and
    // the expected list is adjusted below.
    if (wizard.CurrentPage() == &wizard.m_currencyPage) {
      titles.push_back(Title(wizard));
      LComboBoxSetText(&wizard.m_currencyPage, kQsSymbol, "$");
      Click(&wizard, kLCmdOK);
    }
    // A French-speaking Canadian is proposed Quebec, and may choose it.
    titles.push_back(Title(wizard));
    ASSERT_EQ(wizard.CurrentPage(), &wizard.m_provincePage);
    // Rows count from 0: Quebec is row 10, while the English Canadian in the last test gets
    // Ontario at row 8.
    EXPECT_EQ(LPullDownGetSelection(&wizard.m_provincePage, kQsProvince), 10);
    EXPECT_TRUE(LFindPullDown(&wizard.m_provincePage, kQsProvince)->IsEnabled());
    Click(&wizard, kLCmdOK);
    titles.push_back(Title(wizard));
    EXPECT_TRUE(LRadioButtonGetState(&wizard.m_typePage, kQsProduct));
    // The information icon beside "Service based" explains what that choice changes.
    ASSERT_EQ(wizard.m_typePage.InfoLink().Areas().size(), 1u);
    const auto& icon = wizard.m_typePage.InfoLink().Areas()[0];
    // Two units inside the area's corner, so that the click lands on the icon wherever the layout
    // puts it.
    wizard.m_typePage.InfoLink().OnLButtonDown(icon.x + 2, icon.y + 2);
    LHeadlessDriver::Settle();
    EXPECT_EQ(wizard.m_typePage.BubbleTipTarget(), kQsTypeInfo);
    EXPECT_NE(wizard.m_typePage.BubbleTipText().find("changes the column headings on invoices"), std::string::npos);
    Click(&wizard.m_typePage, kQsService);
    Click(&wizard, kLCmdOK);
    titles.push_back(Title(wizard));
    LWizardPage* chart = &wizard.m_accountsPage;
    // The balance fields stay disabled until the opening balances are ticked, so the click has to
    // come before the amounts.
    EXPECT_FALSE(LIsControlEnabled(chart, kQsChecking));
    Click(chart, kQsBalances);
    EXPECT_TRUE(LIsControlEnabled(chart, kQsChecking));
    LSetControlText(chart, kQsChecking, answers.checkingBalance.c_str());
    LSetControlText(chart, kQsCard, answers.creditCardBalance.c_str());
    Click(&wizard, kLCmdWizardFinish);
    // A failed ASSERT inside the step leaves only the step, not the test. This flag then stays
    // false and the check after Run reports it.
    finished = !wizard.IsOpen();
  });
  const bool ok = wizard.Run(nullptr);
  ASSERT_TRUE(finished);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(FinishQuickStart(profile, false, "CA"));
  profile.CloseTables();
  // The name goes back before the comparison, or the two Company records would differ by
  // "Elsewhere".
  SetNameQuickStartWizard(byTerminal, answers.name.c_str());
  std::vector<std::string> expected = {"Business Details", "Regional Setting", "Business Type", "Chart Of Accounts"};
  // Five titles mean that the currency page was shown, and its place is second, after the business
  // details.
  if (titles.size() == 5) expected.insert(expected.begin() + 1, "Currency Settings");
  EXPECT_EQ(titles, expected);

  EXPECT_EQ(Field(byWizard, "Misc", "Company", "Name"), "Atelier Boréal");
  EXPECT_EQ(Field(byWizard, "Misc", "Tax", "SubRegion"), "QC");
  EXPECT_EQ(Field(byWizard, "Misc", "Invoice", "QuantityColumnTitle"), "Hrs");
  // Amounts are stored in hundredths: the 1500 typed on the chart page becomes 150000.
  EXPECT_EQ(Field(byWizard, "Accounts", "1110", "OpeningBalance"), "150000");
  const auto wizardRecords = Records(byWizard), terminalRecords = Records(byTerminal);
  EXPECT_GT(wizardRecords.size(), 10u);
  for (const auto& [path, text] : terminalRecords) {
    auto found = wizardRecords.find(path);
    ASSERT_NE(found, wizardRecords.end()) << path;
    EXPECT_EQ(found->second, text) << path;
  }
  // The loop proves that each terminal record has an equal in the wizard's business; equal counts
  // then rule out extra records there.
  EXPECT_EQ(wizardRecords.size(), terminalRecords.size());
}

TEST_F(QuickStartWizardTest, RefusalsShowAtTheirFieldAndKeepThePage) {
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  {
    // Takes the name in the primary business first, so that the second case below has something to
    // collide with.
    LProfile primary;
    ASSERT_TRUE(primary.Open(""));
    LQuickStartAnswers answers;
    answers.name = "Main Street Books";
    ASSERT_TRUE(SaveQuickStartBusinessPage(primary, answers, "GB").ok);
  }
  LProfile profile;
  ASSERT_TRUE(profile.Open(NewBusiness(1).c_str()));
  LQuickStartWizard wizard(profile, "GB");
  EXPECT_EQ(wizard.PageCount(), IsCurrencyPageNeeded(profile) ? 4 : 3);  // no province page
  Backend()->ScriptModalStep([&] {
    LWizardPage* page = wizard.CurrentPage();
    struct Case {
      const char* name;
      const char* tip;
    } cases[] = {{"   ", "Please Input Business Name."}, {"MAIN street books", "Business name already exists."}};
    // A name of spaces alone counts as empty, and "MAIN street books" matches "Main Street Books"
    // because case is ignored. Both must leave the same page current, with the tip at the name
    // field.
    for (const Case& c : cases) {
      LSetControlText(page, kQsName, c.name);
      Click(&wizard, kLCmdOK);
      EXPECT_EQ(wizard.CurrentPage(), page) << c.name;
      EXPECT_EQ(page->BubbleTipTarget(), kQsName) << c.name;
      EXPECT_EQ(page->BubbleTipText(), c.tip);
    }
    LSetControlText(page, kQsName, "Quayside Bikes");
    Click(&wizard, kLCmdOK);
    while (wizard.CurrentPage() != &wizard.m_accountsPage) Click(&wizard, kLCmdOK);
    LWizardPage* chart = &wizard.m_accountsPage;
    // The import is offered in a business other than the primary; the manual choice turns the
    // balances off.
    EXPECT_TRUE(LIsControlEnabled(chart, kQsImportChart));
    Click(chart, kQsBalances);
    // A blank amount is refused only because the balances were ticked just before; the wizard must
    // stay open after Finish.
    LSetControlText(chart, kQsChecking, " ");
    Click(&wizard, kLCmdWizardFinish);
    EXPECT_TRUE(wizard.IsOpen());
    EXPECT_EQ(chart->BubbleTipTarget(), kQsChecking);
    EXPECT_EQ(chart->BubbleTipText(), "Please enter an initial cheque account balance.");
    Click(chart, kQsManualChart);
    EXPECT_FALSE(LIsControlEnabled(chart, kQsBalances));
    EXPECT_FALSE(LIsControlEnabled(chart, kQsChecking));
    LHeadlessDriver::PressKey(wizard.m_platformWindow, 0xff1b);  // Escape: cancel
  });
  EXPECT_FALSE(wizard.Run(nullptr));
  // The path is copied into a string of its own before the tables are closed, as the fields are
  // read afterwards.
  const std::string folder = profile.DataFolder();
  profile.CloseTables();
  // What the passed pages stored stays; the refused chart page stored its choice only after OK.
  EXPECT_EQ(Field(folder, "Misc", "Company", "Name"), "Quayside Bikes");
  EXPECT_EQ(Field(folder, "Misc", "Company", "FiscalYearEnd"), "4");
  // An empty string rather than "<missing>" shows that account 1110 is on file but got no opening
  // balance.
  EXPECT_EQ(Field(folder, "Accounts", "1110", "OpeningBalance"), "");
}

TEST_F(QuickStartWizardTest, ThePrimaryBusinessOffersNoImportAndAnEnglishCanadianGetsOntario) {
  setenv("LC_ALL", "en_CA.UTF-8", 1);
  LProfile primary;
  ASSERT_TRUE(primary.Open(""));
  LQuickStartWizard wizard(primary, "CA");
  Backend()->ScriptModalStep([&] {
    // Goes straight to the chart page, which is the last one, without storing anything from the
    // pages before it.
    wizard.SelectPage(wizard.PageCount() - 1);
    EXPECT_FALSE(LIsControlEnabled(&wizard.m_accountsPage, kQsImportChart));
    // The province page is found by its address, since its index depends on whether a currency
    // page comes before it.
    for (int i = 0; i < wizard.PageCount(); ++i)
      if (wizard.PageAt(i) == &wizard.m_provincePage) wizard.SelectPage(i);
    EXPECT_EQ(LPullDownGetSelection(&wizard.m_provincePage, kQsProvince), 8);
    LHeadlessDriver::PressKey(wizard.m_platformWindow, 0xff1b);
  });
  EXPECT_FALSE(wizard.Run(nullptr));
}

}  // namespace
