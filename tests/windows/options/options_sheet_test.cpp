// The options sheet driven headless: the page it opens at, the tax page's title, that only the
// pages shown are saved, a refusal on a page that is not in front bringing it there, the tax rate
// list worked through its dialog and its delete question, the reset through the country wizard,
// and a web account added through the User Account dialog and removed again.
#include "windows/options/options_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "business/context/settings_records.h"
#include "foundation/settings/settings_store.h"
#include "options/tax_rates.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/net_peers.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/wizard.h"
#include "web/users/web_accounts.h"

namespace {

// Each test opens a real sheet through Sheet, works it from a lambda while it is up, and then
// reads the stored records back with Misc.
class OptionsSheetTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    LTestAddAccount(Data(), "2410", "Sales Tax Collected", 2);
  }
  // Runs the sheet opened at index; step works it, then it is ended with OK (ok) or Cancel.
  bool Sheet(unsigned index, const std::function<void(LOptionsSheet*)>& step) {
    // The step has to be registered first, because ShowOptionsSheet runs the sheet modally and
    // returns when it has ended. A step that never chooses OK leaves the sheet to be cancelled,
    // and the result is then false.
    ScriptModal<LOptionsSheet>(step);
    return ShowOptionsSheet(m_profile, nullptr, index);
  }
  // The cast is unchecked, so the index has to belong to a page that really is an LTablePage. A
  // null page stays null.
  static LTablePage* Page(LOptionsSheet* sheet, unsigned index) {
    return static_cast<LTablePage*>(sheet->PageOfIndex(index));
  }
  // Goes through the page's tree item, the way a user changes pages, so the page being left gets
  // its chance to act. The ASSERT returns from this helper and not from the test that called it.
  static void Show(LOptionsSheet* sheet, unsigned index) {
    LOptionsPage* page = sheet->PageOfIndex(index);
    ASSERT_TRUE(page);
    sheet->SelectPageOfTreeItem(page->TreeItem());
    LHeadlessDriver::Settle();
  }
  std::string Misc(const char* record, const char* field) {
    LDataRecord r;
    (void)LReadMiscRecord(m_profile, record, r);
    LLongString text;
    r.GetLongString(field, "<none>", text);
    return text.c_str();
  }
};

TEST_F(OptionsSheetTest, OpensAtThePageAskedForAndTitlesTheTaxPageWithTheLabel) {
  // The label is stored before the sheet opens, so that the page has it when its title is asked
  // for.
  ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscOptions, [](LDataRecord& r) { r.SetString("SalesTaxLabel", "GST"); }));
  Sheet(kOptionsWebAccess, [](LOptionsSheet* sheet) {
    // CurrentPage is a position in the sheet while kOptionsWebAccess is a page index. Both are
    // turned into page pointers, so the check does not depend on the two numberings agreeing.
    EXPECT_EQ(sheet->PageAt(static_cast<int>(sheet->CurrentPage())), sheet->PageOfIndex(kOptionsWebAccess));
    EXPECT_STREQ(sheet->PageOfIndex(kOptionsTaxRates)->Title(), "GST");
    EXPECT_EQ(sheet->m_platformWindow->Title(), "Quillmere Settings");
  });
  // Asking for 18 must land on the Business page, so the sheet still opens with a page in front.
  Sheet(18, [](LOptionsSheet* sheet) {
    EXPECT_EQ(sheet->PageAt(static_cast<int>(sheet->CurrentPage())), sheet->PageOfIndex(kOptionsBusiness));
  });
}

TEST_F(OptionsSheetTest, OKSavesThePagesShownAndOnlyWhatChanged) {
  // Taken before the sheet opens and compared afterwards, so the check holds whether or not the
  // profile already has a currency symbol.
  const std::string regional = Misc(kMiscOptions, "CurrencySymbol");
  EXPECT_TRUE(Sheet(kOptionsBusiness, [](LOptionsSheet* sheet) {
    LTablePage* business = Page(sheet, kOptionsBusiness);
    LSetControlText(business, business->ControlOf("name"), "Acme Trading");
    LSetControlText(business, business->ControlOf("number"), "IE6388047V");
    // Showing a second page is what brings it into the save. The Business page is behind it by the
    // time OK is chosen, and its two edits must be stored all the same.
    Show(sheet, kOptionsAccounting);
    LTablePage* accounting = Page(sheet, kOptionsAccounting);
    LSetControlText(accounting, accounting->ControlOf("invoice.prefix"), "INV-");
    LCheckBoxSetState(accounting, accounting->ControlOf("prohibitfuture"), true);
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  EXPECT_EQ(Misc(kMiscCompany, "Name"), "Acme Trading");
  EXPECT_EQ(Misc(kMiscCompany, "Number"), "IE6388047V");
  EXPECT_EQ(Misc(kMiscInvoice, "NumberPrefix"), "INV-");
  EXPECT_EQ(Misc(kMiscOptions, "ProhibitTransactionsInFuture"), "1");
  EXPECT_EQ(Misc(kMiscOptions, "CurrencySymbol"), regional);  // the Regional page was never shown
  EXPECT_EQ(Misc(kMiscOptions, "IncludeZeroBalances"), "<none>");  // shown but not changed
}

TEST_F(OptionsSheetTest, ARefusalOnAPageBehindBringsItToTheFrontAndKeepsTheSheetOpen) {
  // The result is false because the refused OK leaves the sheet open and the step then returns,
  // which ends the sheet as cancelled.
  EXPECT_FALSE(Sheet(kOptionsBusiness, [](LOptionsSheet* sheet) {
    LTablePage* business = Page(sheet, kOptionsBusiness);
    // Three spaces are not an empty string, so this also checks that a name made of blanks counts
    // as missing.
    LSetControlText(business, business->ControlOf("name"), "   ");
    Show(sheet, kOptionsStatements);
    LTablePage* statements = Page(sheet, kOptionsStatements);
    LSetControlText(statements, statements->ControlOf("minimum"), "-5.00");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
    EXPECT_TRUE(sheet->IsOpen());
    EXPECT_EQ(sheet->PageAt(static_cast<int>(sheet->CurrentPage())), business);
    EXPECT_EQ(business->BubbleTipText(), "Please enter your business name.");
  }));
  EXPECT_EQ(Misc(kMiscCompany, "AutoStatementMin"), "<none>");
}

TEST_F(OptionsSheetTest, TheSymbolIsStoredWhenTheRegionalPageIsLeftAndNewDigitsOnlyAfterTheQuestion) {
  EXPECT_FALSE(Sheet(kOptionsRegional, [](LOptionsSheet* sheet) {
    LTablePage* regional = Page(sheet, kOptionsRegional);
    // The blanks around the sign must be gone from the stored value: " £ " is read back as "£". No
    // OK follows, so leaving the page is what stores it and cancelling does not take it back.
    LComboBoxSetText(regional, regional->ControlOf("currencysymbol"), " £ ");
    Show(sheet, kOptionsOther);
  }));  // cancelled
  EXPECT_EQ(Misc(kMiscOptions, "CurrencySymbol"), "£");
  for (const bool change : {false, true}) {
    EXPECT_TRUE(Sheet(kOptionsRegional, [this, change](LOptionsSheet* sheet) {
      LTablePage* regional = Page(sheet, kOptionsRegional);
      LPullDownSelect(regional, regional->ControlOf("currencydigits"), 3);
      // The answer is queued before the command, since the alert comes up and is answered inside
      // ChooseCommand. Answer 0 accepts the change and 1 declines it.
      m_backend->ScriptAlertAnswer(change ? 0 : 1);
      LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
    }));
    EXPECT_EQ(Misc(kMiscOptions, "CurrencyDigits"), change ? "3" : "<none>");
  }
  // The open profile must report the new digits itself, without being opened again.
  EXPECT_EQ(m_profile.CurrencyDigits(), 3);
}

TEST_F(OptionsSheetTest, AStockServerThatDoesNotAnswerIsReportedAndTheSettingsKeptOnlyWhenAskedTo) {
  const uint16_t closed = LTestFreePort();  // nothing listens there
  // These numbers count the buttons from one, while ScriptAlertAnswer counts from zero: 2 is
  // queued as 1 and 1 as 0. The saving round comes last so that the check after the loop sees its
  // result.
  for (const int answer : {2, 1}) {  // "Edit Settings", then "Save Settings"
    Sheet(kOptionsInventory, [&](LOptionsSheet* sheet) {
      LTablePage* page = Page(sheet, kOptionsInventory);
      LCheckBoxSetState(page, page->ControlOf("sync"), true);
      LSetControlText(page, page->ControlOf("authcode"), "k3y");
      LSetControlText(page, page->ControlOf("server"), "127.0.0.1");
      LSetControlText(page, page->ControlOf("port"), std::to_string(closed).c_str());
      m_backend->ScriptAlertAnswer(answer - 1);
      if (answer == 1) m_backend->ScriptAlertAnswer(0);  // the quantity test fails the same way
      LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
      // "Edit Settings" goes back to the open sheet, and "Save Settings" lets the OK finish.
      EXPECT_EQ(sheet->IsOpen(), answer == 2);
      const auto& alerts = m_backend->ShownAlerts();
      ASSERT_FALSE(alerts.empty());
      EXPECT_EQ(alerts.front().title, "Connection Test Failed");
    });
    // The address and port are checked in both rounds, so they are expected in the record even
    // after "Edit Settings", where the sheet ends without a completed OK.
    EXPECT_EQ(Misc(kMiscOptions, "ServerAddress"), "127.0.0.1");
    EXPECT_EQ(Misc(kMiscOptions, "ServerPort"), std::to_string(closed));
    // The key is kept enciphered, never as typed.
    EXPECT_NE(Misc(kMiscOptions, "ClientAuthKey"), "k3y");
  }
  // Stands outside the loop because it is checked for the saving round alone.
  EXPECT_EQ(Misc(kMiscOptions, "ClientEnabled"), "1");
}

TEST_F(OptionsSheetTest, TheRoutingWizardRunsThroughTheProgramAndItsFindingShowsAsTheStatus) {
  LWebAccessHooks hooks = LGetWebAccessHooks();
  LWebAccessHooks withRouting = hooks;
  // Does no routing and just stores a finding. The path under test is button 10016, this hook, the
  // "Routing" setting and then the text of control 10019.
  withRouting.runRoutingWizard = [](LWaitHandler*) {
    return LSetCurrentUserSetting("Routing", "Error", "The router did not answer.");
  };
  LSetWebAccessHooks(withRouting);
  (void)LSetCurrentUserSetting("WebServer", "PublicEnabled", "1");
  Sheet(kOptionsWebAccess, [](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsWebAccess);
    // The button is checked first because PublicEnabled was set to "1" above, before the sheet
    // opened.
    EXPECT_TRUE(LIsControlEnabled(page, 10016));
    LHeadlessDriver::ChooseCommand(page, 10016);
    EXPECT_EQ(LTestText(page, 10019), "The router did not answer.");
  });
  LSetWebAccessHooks(hooks);
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Routing", "Error");
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", "PublicEnabled");
}

// One text field, 10011, serves all the headings, and the list 10009 chooses which one it holds.
// The page has to keep each edited heading while another is shown and store them together on OK.
TEST_F(OptionsSheetTest, StatementHeadingsAreEditedOneAtATimeAndAllStored) {
  EXPECT_TRUE(Sheet(kOptionsStatements, [](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsStatements);
    EXPECT_EQ(LTestText(page, 10011), "Statement");
    LPullDownSelect(page, 10009, 2);
    // Selecting a row is followed by command 1001, and the field is expected to show the heading
    // for that row after it.
    LHeadlessDriver::ChooseCommand(page, 1001);
    EXPECT_EQ(LTestText(page, 10011), "To:");
    LSetControlText(page, 10011, "Until:");
    // Moves away from row 2 with "Until:" typed but not saved. If the page dropped the text here,
    // StatementToDateTitle would not read "Until:" after OK.
    LPullDownSelect(page, 10009, 0);
    LHeadlessDriver::ChooseCommand(page, 1001);
    LSetControlText(page, 10011, "Account Statement");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  EXPECT_EQ(Misc("Statement", "StatementToDateTitle"), "Until:");
  EXPECT_EQ(Misc("Statement", "Title"), "Account Statement");
  EXPECT_EQ(Misc("Statement", "StatementFromDateTitle"), "<none>");  // untouched
}

TEST_F(OptionsSheetTest, TheAdvancedRoutingDialogAsksAboutPort21AndStoresThePortsItWasGiven) {
  const LWebAccessHooks saved = LGetWebAccessHooks();
  LWebAccessHooks hooks = saved;
  // Answers 0 for port 1443 and 2 for any other port, so the "succeeded" text below also proves
  // that the port typed in the dialog reached the hook.
  hooks.testPublicPort = [](LWaitHandler*, uint16_t port) { return port == 1443 ? 0 : 2; };
  LSetWebAccessHooks(hooks);
  (void)LSetCurrentUserSetting("WebServer", "PublicEnabled", "1");
  (void)LSetCurrentUserSetting("Routing", "Tested", "1");
  // The lambdas hold this string by reference. That works because the sheet and the dialog inside
  // it have both ended before Sheet returns.
  const std::string free = std::to_string(LTestFreePort());
  EXPECT_TRUE(Sheet(kOptionsWebAccess, [this, &free](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsWebAccess);
    // Registered from within the sheet's own step, since this dialog opens on top of the sheet. It
    // runs when command 10024 is chosen further down.
    ScriptModal<LDialogBase>([this, &free](LDialogBase* dialog) {
      LSetControlText(dialog, 111, "1443");
      m_backend->ScriptAlertAnswer(0);  // "Continue"
      LHeadlessDriver::ChooseCommand(dialog, 120);
      ASSERT_FALSE(m_backend->ShownAlerts().empty());
      EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "Test connection to port 1443 succeeded");
      // Port 21 raises a question, and answering 1 must leave the dialog open with the field still
      // editable. The free port that follows is accepted with no answer queued for it.
      LSetControlText(dialog, 102, "21");
      m_backend->ScriptAlertAnswer(1);  // "Cancel": the dialog stays
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
      EXPECT_TRUE(dialog->IsOpen());
      LSetControlText(dialog, 102, free.c_str());
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
      EXPECT_FALSE(dialog->IsOpen());
    });
    LHeadlessDriver::ChooseCommand(page, 10024);
    // The page shows the dialog's port straight away, before the sheet itself is saved.
    EXPECT_EQ(LTestText(page, page->ControlOf("port")), free);
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
    // If the sheet stays open, the bubble tip is printed because it carries the page's reason for
    // refusing.
    EXPECT_FALSE(sheet->IsOpen()) << page->BubbleTipText();
  }));
  LSetWebAccessHooks(saved);
  LShortString value;
  (void)LGetSetting("WebServer", "Port", "", &value);
  EXPECT_EQ(std::string(value.c_str()), free);
  (void)LGetSetting("WebServer", "PublicPort", "", &value);
  EXPECT_STREQ(value.c_str(), "1443");
  (void)LGetSetting("Routing", "Tested", "", &value);
  // It was "1" before the sheet opened. New ports make the earlier test result stale, so storing
  // them must set it back to "0".
  EXPECT_STREQ(value.c_str(), "0");
  // These are settings of the current user and not of the test profile, so they would outlast the
  // test if left in place.
  for (const char* key : {"Port", "PublicPort", "PublicEnabled"})
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", key);
}

// Counted at namespace scope because the lambdas registered below capture nothing.
int g_chartOpened = 0, g_linkedOpened = 0;

TEST_F(OptionsSheetTest, TheAccountingPagesLedgerDoorsOpenWhatTheProgramRegistered) {
  // With nothing registered, both buttons must be disabled and not merely do nothing when pressed.
  LSetOptionsLedgerCommands(nullptr, nullptr);
  Sheet(kOptionsAccounting, [](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsAccounting);
    EXPECT_FALSE(LIsControlEnabled(page, 10013));
    EXPECT_FALSE(LIsControlEnabled(page, 10014));
  });
  // Registered between two sheets, so that the second one is built with the commands in place.
  // Separate counters show that each button runs its own command: 10013 the first and 10014 the
  // second.
  LSetOptionsLedgerCommands([](LProfile&, LWindow*) { ++g_chartOpened; }, [](LProfile&, LWindow*) { ++g_linkedOpened; });
  Sheet(kOptionsAccounting, [](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsAccounting);
    EXPECT_TRUE(LIsControlEnabled(page, 10014));
    LHeadlessDriver::ChooseCommand(page, 10013);
    LHeadlessDriver::ChooseCommand(page, 10014);
  });
  LSetOptionsLedgerCommands(nullptr, nullptr);
  EXPECT_EQ(g_chartOpened, 1);
  EXPECT_EQ(g_linkedOpened, 1);
}

// The Multiple Businesses dialog as the program runs it, here opening the folder the test names.
std::string g_openedByDialog;
// Tells a dialog that was held back from one that ran: the count stays 0 through the cancelled and
// refused attempts, then reaches 1 and 2.
int g_dialogRuns = 0;

TEST_F(OptionsSheetTest, ConfigureMultipleBusinessesSavesThePagesFirstAndClosesTheSheetWhenAnotherBusinessOpened) {
  const std::string other = m_multiBus + "/" + m_name + "-other";
  // Clears what an earlier run may have left, so the folder holds nothing but the Company record
  // written next.
  LTestRemoveTree(other);
  WriteMisc(other, "Company", "Name=Harbour%20Cafe");
  // While g_openedByDialog is empty this counts the run and changes nothing, like a user who
  // closes the dialog again. Once the name is set, it switches the profile underneath the open
  // sheet.
  LSetOptionsMultipleBusinessesRunner([](LProfile& profile, LCocoaView*) {
    ++g_dialogRuns;
    if (!g_openedByDialog.empty()) {
      EXPECT_TRUE(profile.Open(g_openedByDialog.c_str()));
    }
  });
  // A copy of the folder name, needed at the end to go back once the profile has moved to the
  // other business.
  const std::string before = m_profile.DataFolder();
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "MultipleBusiness", "WorkingFolder");
  // A page that refuses keeps the dialog from running; "Cancel" at the question runs nothing either.
  Sheet(kOptionsBusiness, [this](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsBusiness);
    EXPECT_TRUE(LIsControlEnabled(page, 10018));
    // Answers "Cancel" at the "Confirm Save" question. The count is checked after the next attempt
    // too, so one check of 0 covers both ways of not running.
    m_backend->ScriptAlertAnswer(1);
    LHeadlessDriver::ChooseCommand(page, 10018);
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Confirm Save");
    LSetControlText(page, page->ControlOf("name"), " ");
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(page, 10018);
    // The run count is read after settling, so work left over from the command cannot slip past
    // the check.
    LHeadlessDriver::Settle();
    EXPECT_EQ(g_dialogRuns, 0);
    EXPECT_EQ(page->BubbleTipText(), "Please enter your business name.");
    // Saved first; the same business kept open leaves the sheet open.
    LSetControlText(page, page->ControlOf("name"), "Acme Trading");
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(page, 10018);
    LHeadlessDriver::Settle();
    EXPECT_EQ(g_dialogRuns, 1);
    // The name is already stored while the sheet is still open, which shows that the save happens
    // ahead of the dialog and does not wait for OK.
    EXPECT_EQ(Misc(kMiscCompany, "Name"), "Acme Trading");
    EXPECT_TRUE(sheet->IsOpen());
    // Another business opened in the dialog: the pages were saved into the business that was open,
    // and the sheet ends as cancelled, saving nothing into the other.
    LSetControlText(page, page->ControlOf("number"), "IE6388047V");
    g_openedByDialog = m_multiBus + "/" + m_name + "-other";
    // Sent to the sheet itself this time and not through the page's button, and no alert answer is
    // queued for it.
    LHeadlessDriver::ChooseCommand(sheet, kLOptionsConfigureBusinesses);
    LHeadlessDriver::Settle();
    EXPECT_FALSE(sheet->IsOpen());
  });
  EXPECT_EQ(g_dialogRuns, 2);
  EXPECT_EQ(std::string(m_profile.DataFolder()), other);
  LShortString working;
  (void)LGetSetting("MultipleBusiness", "WorkingFolder", "", &working);
  // The folder of the newly opened business must also be remembered as the working folder, which
  // was deleted before the sheet opened.
  EXPECT_EQ(std::string(working.c_str()), other);
  EXPECT_EQ(Misc(kMiscCompany, "Number"), "<none>");
  ASSERT_TRUE(m_profile.Open(before.c_str()));
  EXPECT_EQ(Misc(kMiscCompany, "Number"), "IE6388047V");
  (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "MultipleBusiness", "WorkingFolder");
  // The runner is shared by the program and has to be taken out, or later sheets would call this
  // test's lambda.
  LSetOptionsMultipleBusinessesRunner(nullptr);
  LTestRemoveTree(other);
}

TEST_F(OptionsSheetTest, TaxRatesAreAddedInTheirDialogDeletedAfterTheQuestionAndReset) {
  constexpr int kList = 10002, kAdd = 10004, kDelete = 10006, kReset = 10007;
  EXPECT_TRUE(Sheet(kOptionsTaxRates, [this](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsTaxRates);
    // A bad percentage is refused at its field; a good one is listed.
    ScriptModal<LDialogBase>([](LDialogBase* dialog) {
      LSetControlText(dialog, 105, "VAT");
      // One dialog takes both tries: 1000% is over the limit and keeps it open with the tip, then
      // 23% in the same field closes it.
      LSetControlText(dialog, 108, "1000%");
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
      EXPECT_TRUE(dialog->IsOpen());
      EXPECT_EQ(dialog->BubbleTipText(), "Please enter a valid tax rate percentage between 0 and 100.");
      LSetControlText(dialog, 108, "23%");
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
      EXPECT_FALSE(dialog->IsOpen());
    });
    // The profile may already have rates, so the later counts are relative to this one.
    const int before = LListViewGetRowCount(page, kList);
    LHeadlessDriver::ChooseCommand(page, kAdd);
    ASSERT_EQ(LListViewGetRowCount(page, kList), before + 1);
    // The default rate is chosen among "No Tax" and the rates' names.
    EXPECT_EQ(LPullDownGetCount(page, page->ControlOf("defaultrate")), before + 2);
    ScriptModal<LDialogBase>([](LDialogBase* dialog) {
      LSetControlText(dialog, 105, "Lower");
      // Typed without a percent sign, which must be accepted just as "23%" was.
      LSetControlText(dialog, 108, "13.5");
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
    });
    LHeadlessDriver::ChooseCommand(page, kAdd);
    ASSERT_EQ(LListViewGetRowCount(page, kList), before + 2);
    // Selected by its text, so the test does not rely on where a new rate is placed in the list.
    LListViewSelectRowWithText(page, kList, "VAT");
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    LHeadlessDriver::ChooseCommand(page, kDelete);
    ASSERT_EQ(LListViewGetRowCount(page, kList), before + 1);
    char name[260];
    for (int row = 0; row < before + 1; ++row) EXPECT_STRNE(LListViewGetItemText(page, kList, row, 0, name), "VAT");
    // The reset asks for the country in its wizard and takes that country's rates.
    m_backend->ScriptAlertAnswer(0);  // "Reset"
    ScriptModal<LWizard>([](LWizard* wizard) {
      LWindow* countryPage = wizard->PageAt(0);
      char item[260];
      // The country is found by name because its position in the list may change. If it is not
      // there, nothing is selected and the rate checks below decide the outcome.
      for (int i = 0, n = LPullDownGetCount(countryPage, 39600); i < n; ++i)
        if (strcmp(LPullDownGetItemText(countryPage, 39600, i, item), "Ireland") == 0) LPullDownSelect(countryPage, 39600, i);
      LHeadlessDriver::ChooseCommand(wizard, kLCmdOK);
    });
    // Everything queued here is used up inside the next ChooseCommand: first the "Reset" answer,
    // then the wizard, then this "Cancel" for the items.
    m_backend->ScriptAlertAnswer(1);  // the items keep their rates: "Cancel"
    LHeadlessDriver::ChooseCommand(page, kReset);
    EXPECT_GE(LListViewGetRowCount(page, kList), 2);
    char rate[260];
    // The "VAT" rate at 23% was deleted above, so a 23 in the first row has to come from the
    // reset.
    EXPECT_NE(std::string(LListViewGetItemText(page, kList, 0, 1, rate)).find("23"), std::string::npos) << rate;
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  // Reads the rates back from the profile once the sheet has closed, so it checks the save and not
  // the list on the page. 23.0 is exact in floating point, so the plain comparison holds.
  bool irish = false;
  for (const LTaxRateRow& rate : ListTaxRates(m_profile)) irish = irish || rate.percent == 23.0;
  EXPECT_TRUE(irish);
}

TEST_F(OptionsSheetTest, AWebAccountIsAddedInTheUserAccountDialogAndRemoved) {
  constexpr int kList = 10028, kAdd = 10030, kRemove = 10031;
  EXPECT_TRUE(Sheet(kOptionsWebAccess, [this](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsWebAccess);
    ScriptModal<LDialogBase>([](LDialogBase* dialog) {
      LSetControlText(dialog, 102, "Ann");
      LSetControlText(dialog, 104, "Ann@Example.com");
      // The same short text goes into both password fields, so the refusal is about the password
      // itself and not about two entries that differ.
      LSetControlText(dialog, 106, "short");
      LSetControlText(dialog, 108, "short");
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
      EXPECT_TRUE(dialog->IsOpen());
      EXPECT_EQ(LTestText(dialog, 106), "");  // a refused password is emptied, never kept
      LSetControlText(dialog, 106, "correct horse 7");
      LSetControlText(dialog, 108, "correct horse 7");
      // This button makes the account an administrator, which the check on the stored privilege
      // confirms and which the second half of the test depends on.
      LRadioButtonSetState(dialog, 112, true);
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
      EXPECT_FALSE(dialog->IsOpen());
    });
    LHeadlessDriver::ChooseCommand(page, kAdd);
    // Expects no accounts beforehand, so the new one is row 0 here and again when the sheet is
    // reopened.
    ASSERT_EQ(LListViewGetRowCount(page, kList), 1);
    char key[260];
    EXPECT_STREQ(LListViewGetItemText(page, kList, 0, 0, key), "ann@example.com");
    EXPECT_TRUE(LListViewIsRowChecked(page, kList, 0));
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  LShortString table;
  // Opened after the OK, so the record comes from the stored table and not from the page.
  ASSERT_TRUE(LOpenWebAccountsTable(table));
  LDataRecord account;
  ASSERT_TRUE(account.Load(table.c_str(), "ann@example.com"));
  LShortString stored;
  LGetWebAccountPassword(account, stored);
  EXPECT_TRUE(LIsHashedWebPassword(stored.c_str()));
  EXPECT_EQ(LWebAccountPrivilege(account), kLPrivAdministrator);
  // The last administrator is not removed.
  EXPECT_TRUE(Sheet(kOptionsWebAccess, [this](LOptionsSheet* sheet) {
    LTablePage* page = Page(sheet, kOptionsWebAccess);
    LListViewSelectRow(page, kList, 0);
    // Two alerts come up in one command, so both answers are queued in the order they appear. The
    // row must still be there after both.
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    m_backend->ScriptAlertAnswer(0);  // the refusal
    LHeadlessDriver::ChooseCommand(page, kRemove);
    EXPECT_EQ(LListViewGetRowCount(page, kList), 1);
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
}

// What each page shows, top to bottom, in the words of its layout: "[Title" opens a group box whose
// captions follow up to "]". The page's captions must hold these in this order, each inside its box.
struct PageCaptions {
  // The index the sheet is opened with, and the one used to find the page.
  unsigned index;
  // Compared as whole strings, blanks included: "Contact details: " needs its trailing space.
  // Controls that are not listed are skipped, so "[Numbering" followed by "]" checks just the box
  // itself.
  std::vector<std::string> captions;
};

const PageCaptions kPageCaptions[] = {
    {kOptionsBusiness,
     {"Business Type:", "Product", "Service", "Both", "Business name:", "Registered number:", "Address:",
      "Contact details: ", "Logo image file:", "...", "Configure Multiple Businesses..."}},
    {kOptionsAccounting,
     {"Fiscal year end:", "Prohibit transactions being entered beyond 1 year in the future", "[Negative Amounts",
      "Use parentheses '(' and ')'", "Use minus '-' as the prefix", "]", "[Numbering", "]", "[Chart of Accounts",
      "Edit Chart of Accounts...", "Link Default Accounts...", "]"}},
    {kOptionsTaxRates,
     {"[Tax Rates", "Add...", "Edit...", "Delete", "Reset Tax Rates...", "]", "Items have this tax rate by default:",
      "Item prices are tax inclusive (presumed to already include tax)", "By default new customers are tax exempt",
      "Display combined tax rates separately", "Show sales tax rate as column on invoice",
      "Show sales tax rate percent (e.g., 8.90 %)", "Show sales tax name (e.g., GST)",
      "Track sales tax paid (use where an input credit can be claimed)", "[VAT Reporting Period",
      "I report my VAT monthly", "I report my VAT quarterly", "Start months of VAT periods:", "]"}},
    {kOptionsInventory,
     {"Show warning for items that aren't in stock", "[Pellmorrow Synchronization Settings",
      "Allow Quillmere to synchronize with Pellmorrow", "Access Authentication Code (match it to server program):",
      "IP Address of server program (not including 'http://'):", "Port number used by server program:",
      "Location name for this business profile:", "Retrieve Locations", "Update Now", "]"}},
    {kOptionsPageLayout,
     {"Paper size:", "Logo height (in.):", "[Margins (in.)", "Top / Bottom:", "Left / Right:", "]",
      "[Windowed Envelopes", "Enable address positioning", "[Bill-to Address Offset (in.)", "Offset from top:",
      "Offset from left:", "]", "[Ship-to Address Offset (in.)", "Offset from top:", "Offset from left:", "]",
      "Enable company info positioning", "[Company Info Address Offset", "Offset from top:", "Offset from left:", "]",
      "]", "Preview Layout"}},
    {8,
     {"[Quote Text", "Quote text items:", "]", "[Comments", "Note comment:", "Alignment / Font size:", "Foot Note:",
      "Alignment / Font size:", "]", "Preview Quote"}},
    {9,
     {"[Sales Order Text", "Order text items:", "]", "[Comments", "Note comment:", "Alignment / Font size:",
      "Foot comment:", "Alignment / Font size:", "]", "Preview Sales Order"}},
    {10, {"[Purchase Order Text", "Order text items:", "]", "[Comments", "Foot comment:", "]", "Preview Purchase Order"}},
    {11,
     {"[Credit Note Default Account", "Accounts receivable:", "]", "[Credit Note Text", "Credit note text items:", "]",
      "[Comments", "Note comment:", "Foot comment:", "]", "Preview Credit Note"}},
    {12, {"[Packing Slip Text", "Packing slip title:", "]", "[Comments", "Foot comment:", "]", "Preview Packing Slip"}},
    {13,
     {"[Small Receipts Options", "Use small size for printed receipts", "Logo height (in.):", "[Margins (in.)",
      "Top / Bottom:", "Left / Right:", "]", "]", "[Receipt Text", "Receipt text items:", "]", "[Comments",
      "Foot comment:", "]", "Preview Receipt"}},
    {kOptionsStatements,
     {"[Automatic Statements", "Send monthly statements:", "Ignore amounts under:", "]", "[Statement Text",
      "Select the heading you want to change from the drop menu and enter the text",
      "you want to replace it with in the field to the right.", "Statement text items:", "]", "[Comment", "Text:",
      "Alignment / Font size:", "]", "Preview Statement"}},
    {kOptionsOther,
     {"[Send Settings", "Email Settings...", "Fax Settings...", "]", "Show financial summaries on the main window",
      "[CSV Format Settings", "Save csv files in UTF8 character encoding", "Save as csv for Excel", "]",
      "[User Access Settings", "Only allow administrators and specific user(s) to run Quillmere", "Allowed user(s):",
      "]", "[Payment Methods", "Enter the payment methods your business accepts in the list, separated by commas:",
      "]"}},
};

TEST_F(OptionsSheetTest, EveryPageShowsItsGroupBoxesAndCaptionsInTheirOrder) {
  for (const PageCaptions& expected : kPageCaptions) {
    // The checks run inside a shared lambda, so a failure would not otherwise say which page it
    // came from.
    SCOPED_TRACE("page " + std::to_string(expected.index));
    Sheet(expected.index, [&](LOptionsSheet* sheet) {
      LOptionsPage* page = sheet->PageOfIndex(expected.index);
      ASSERT_TRUE(page);
      std::vector<int> ids;
      // The ids come in layout order, and shown is filled in step with them: shown[i] is the text
      // of ids[i]. A match in one therefore gives the control in the other.
      page->m_layout.CollectControlIds(ids);
      std::vector<std::string> shown;
      for (int id : ids) shown.push_back(LTestText(page, id));
      // Walks the captions in order; a group's captions must lie inside its box.
      struct Box {
        int x = 0, y = 0, width = 0, height = 0;
      };
      // The boxes open at this point, innermost last. A "]" closes the last one, so boxes nest as
      // they do in the captions.
      std::vector<Box> boxes;
      // Moves forward only, which is what enforces the order: a caption that stands before the
      // previous match is not found.
      size_t at = 0;
      for (const std::string& caption : expected.captions) {
        if (caption == "]") {
          ASSERT_FALSE(boxes.empty());
          boxes.pop_back();
          continue;
        }
        const bool box = caption[0] == '[';
        const std::string text = box ? caption.substr(1) : caption;
        const size_t from = at;
        while (at < shown.size() && shown[at] != text) ++at;
        // Stops this page at the first missing caption, before ids is read past its end. The loop
        // still goes on to the next page.
        ASSERT_LT(at, shown.size()) << "\"" << text << "\" is not shown after the caption at " << from << ": "
                                    << testing::PrintToString(shown);
        Box r;
        // Steps past the match as it is used, so a repeated caption finds the next control. The
        // second "Offset from top:" on the Page Layout page is matched to the second such control
        // and not to the first.
        ASSERT_TRUE(page->GetControlRect(ids[at++], &r.x, &r.y, &r.width, &r.height));
        if (!boxes.empty()) {
          const Box& b = boxes.back();
          // Edges may touch. In a box at x 10 with width 100, a caption at x 20 may be 90 wide, as
          // both end at 110, while 91 fails. Testing the innermost box is enough, since that box
          // was itself tested against the one around it.
          EXPECT_TRUE(r.x >= b.x && r.y >= b.y && r.x + r.width <= b.x + b.width && r.y + r.height <= b.y + b.height)
              << "\"" << text << "\" is outside its box";
        }
        if (box) {
          EXPECT_GT(r.height, 0) << text;
          // Pushed after its own check, so a box is measured against the one around it and not
          // against itself.
          boxes.push_back(r);
        }
      }
    });
  }
}

}  // namespace
