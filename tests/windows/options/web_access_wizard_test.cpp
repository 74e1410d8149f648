// The web access wizard driven headless: "No" ends it with nothing stored, the account page's
// refusals, nothing stored before Finish (a cancel on the last page leaves no account and web
// access as it was), public access refused at Finish without TLS, and Finish storing the account
// with its password hashed and web access on.
#include "windows/options/web_access_wizard.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "options/settings_pages.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/net_peers.h"
#include "ui/controls/controls.h"
#include "ui/window/wizard.h"
#include "web/users/web_accounts.h"

namespace {

// Each test registers its script with ScriptModal first and then calls RunWebAccessWizard, which
// shows the wizard the script drives. Checks inside the script see the wizard while it runs;
// checks after the call see what it left in the settings and in the accounts table.
class WebAccessWizardTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    LShortString table;
    ASSERT_TRUE(LOpenWebAccountsTable(table));
    // Copied into a std::string because the table buffer is local to SetUp, while the tests use
    // the path later.
    m_accounts = table.c_str();
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", "Enabled");
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", "PublicEnabled");
    // Another test of this program may have left the account as the last administrator.
    (void)unlink((m_accounts + "/wizard@example.com.dat").c_str());
    (void)unlink((m_accounts + "/public@example.com.dat").c_str());
  }
  // Settles before returning, so a CurrentPage() read next gives the page after the command: a new
  // one if the entries were accepted, the same one if they were refused.
  static void Next(LWizard* wizard) {
    LHeadlessDriver::ChooseCommand(wizard, kLCmdOK);
    LHeadlessDriver::Settle();
  }
  static void FillAccount(LWindow* page, const char* password, const char* again,
                          const char* email = "Wizard@Example.com") {
    LSetControlText(page, kWaName, "Ann");
    LSetControlText(page, kWaEmail, email);
    LSetControlText(page, kWaPassword, password);
    LSetControlText(page, kWaPasswordAgain, again);
  }
  static std::string Setting(const char* section, const char* key) {
    LShortString value;
    (void)LGetSetting(section, key, "<none>", &value);
    return value.c_str();
  }
  // Looks for the default address of FillAccount only; an account made under another address is
  // not seen.
  bool Account() { return LRecordExists(m_accounts.c_str(), "wizard@example.com"); }
  std::string m_accounts;
};

TEST_F(WebAccessWizardTest, NoRemoteAccessEndsTheWizardWithNothingStored) {
  ScriptModal<LWizard>([](LWizard* wizard) {
    LRadioButtonSetState(wizard->CurrentPage(), kWaWelcomeNone, true);
    Next(wizard);
    EXPECT_FALSE(wizard->IsOpen());
  });
  EXPECT_FALSE(RunWebAccessWizard(m_profile, nullptr));
  EXPECT_EQ(Setting("WebAccess", "SetUp"), "<none>");
  EXPECT_EQ(Setting("WebServer", "Enabled"), "<none>");
}

TEST_F(WebAccessWizardTest, TheAccountPageRefusesAndNothingIsStoredBeforeFinish) {
  ScriptModal<LWizard>([this](LWizard* wizard) {
    Next(wizard);
    LWizardPage* account = wizard->CurrentPage();
    // The two entries match, so this refusal can only come from the password itself, not from the
    // comparison tested next.
    FillAccount(account, "short", "short");
    Next(wizard);
    EXPECT_EQ(wizard->CurrentPage(), account);
    EXPECT_FALSE(account->BubbleTipText().empty());
    FillAccount(account, "correct horse 7", "correct horse 8");
    Next(wizard);
    EXPECT_EQ(account->BubbleTipText(), "Please enter the Account Password twice.\nThe passwords must match.");
    EXPECT_EQ(LTestText(account, kWaPassword), "");  // both emptied
    FillAccount(account, "correct horse 7", "correct horse 7");
    Next(wizard);
    EXPECT_NE(wizard->CurrentPage(), account);
    // The last page: public access without a certificate is refused at Finish, and nothing is stored.
    LWizardPage* type = wizard->CurrentPage();
    // Both buttons are set by hand, so the choice does not depend on one button clearing the
    // other.
    LRadioButtonSetState(type, kWaLocalAccess, false);
    LRadioButtonSetState(type, kWaPublicAccess, true);
    LHeadlessDriver::ChooseCommand(wizard, kLCmdWizardFinish);
    EXPECT_TRUE(wizard->IsOpen());
    EXPECT_NE(type->BubbleTipText().find("TLS"), std::string::npos) << type->BubbleTipText();
    EXPECT_FALSE(Account());
    EXPECT_EQ(Setting("WebServer", "Enabled"), "<none>");
    // Cancel on the last page: still nothing.
  });
  EXPECT_FALSE(RunWebAccessWizard(m_profile, nullptr));
  EXPECT_FALSE(Account());
  EXPECT_EQ(Setting("WebServer", "Enabled"), "<none>");
  EXPECT_EQ(Setting("WebServer", "PublicEnabled"), "<none>");
}

TEST_F(WebAccessWizardTest, FinishStoresTheAccountHashedAndSwitchesLocalAccessOn) {
  ScriptModal<LWizard>([](LWizard* wizard) {
    Next(wizard);
    LWizardPage* account = wizard->CurrentPage();
    FillAccount(account, "correct horse 7", "correct horse 7");
    LRadioButtonSetState(account, kWaUser, false);
    LRadioButtonSetState(account, kWaAdministrator, true);
    Next(wizard);
    LHeadlessDriver::ChooseCommand(wizard, kLCmdWizardFinish);
    EXPECT_FALSE(wizard->IsOpen());
  });
  EXPECT_TRUE(RunWebAccessWizard(m_profile, nullptr));
  ASSERT_TRUE(Account());
  LDataRecord account;
  ASSERT_TRUE(account.Load(m_accounts.c_str(), "wizard@example.com"));
  LShortString stored;
  LGetWebAccountPassword(account, stored);
  EXPECT_TRUE(LIsHashedWebPassword(stored.c_str()));
  // Complements the check above: a value that carried the mark of a hash but still contained the
  // typed text would fail here.
  EXPECT_EQ(std::string(stored.c_str()).find("correct horse"), std::string::npos);
  EXPECT_EQ(LWebAccountPrivilege(account), kLPrivAdministrator);
  EXPECT_EQ(Setting("WebServer", "Enabled"), "1");
  // With local access chosen, the public setting stays absent; it is not written as "0".
  EXPECT_EQ(Setting("WebServer", "PublicEnabled"), "<none>");
  EXPECT_EQ(Setting("WebAccess", "SetUp"), "1");
}

// Global so that the hook's lambda can count without capturing anything.
int g_routingRuns = 0;

TEST_F(WebAccessWizardTest, PublicAccessWithACertificateIsSwitchedOnAtFinishAndThenTheRoutingTestRuns) {
  ASSERT_TRUE(LTestMakeCertificates(m_business));
  // These settings must be in place before the wizard runs, since Finish refuses public access
  // without a certificate.
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "CertificateFile", (m_business + "/good.pem").c_str()));
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "KeyFile", (m_business + "/good.key").c_str()));
  ASSERT_TRUE(LSetCurrentUserSetting("WebServer", "PublicPort", "1443"));
  const LWebAccessHooks saved = LGetWebAccessHooks();
  // Starts from the saved hooks, so only the routing one is replaced.
  LWebAccessHooks hooks = saved;
  g_routingRuns = 0;
  hooks.runRoutingWizard = [](LWaitHandler*) {
    ++g_routingRuns;
    return true;
  };
  LSetWebAccessHooks(hooks);
  ScriptModal<LWizard>([](LWizard* wizard) {
    Next(wizard);
    // An address of its own: the other tests' account may be the last administrator by now.
    FillAccount(wizard->CurrentPage(), "correct horse 7", "correct horse 7", "Public@Example.com");
    Next(wizard);
    LWizardPage* type = wizard->CurrentPage();
    LRadioButtonSetState(type, kWaLocalAccess, false);
    LRadioButtonSetState(type, kWaPublicAccess, true);
    EXPECT_EQ(g_routingRuns, 0);  // nothing runs before Finish
    LHeadlessDriver::ChooseCommand(wizard, kLCmdWizardFinish);
    // The tip text is evaluated only if the check fails, that is, while the wizard is still open
    // and its page can be read.
    EXPECT_FALSE(wizard->IsOpen()) << type->BubbleTipText();
  });
  EXPECT_TRUE(RunWebAccessWizard(m_profile, nullptr));
  // Only EXPECT checks stand between setting the hooks and this line; a failing ASSERT there would
  // return early and leave the counting hook in place for later tests.
  LSetWebAccessHooks(saved);
  EXPECT_EQ(Setting("WebServer", "PublicEnabled"), "1");
  EXPECT_EQ(Setting("WebServer", "Enabled"), "1");
  EXPECT_EQ(g_routingRuns, 1);
  // SetUp does not clear the certificate, key and port, and a certificate left behind would spoil
  // the test that expects a refusal without TLS. "Enabled" is left to the next SetUp.
  for (const char* key : {"CertificateFile", "KeyFile", "PublicPort", "PublicEnabled"})
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "WebServer", key);
}

}  // namespace
