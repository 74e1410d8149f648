// The desktop's set-up of web access answering a real browser: the business renamed on the options
// sheet's Business page, its currency set on the Regional page, and the first web account made in
// the Set Up Web Access wizard (all driven headless, as the desktop runs them), then the real
// `quillmere -service` serving Chromium, which logs on with that account and sees the business
// under its new name and its money in the new currency; the terminal form reads the same settings
// back.
#include <gtest/gtest.h>

#include <string>

#include "business/context/profile.h"
#include "options/settings_pages.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/wizard.h"
#include "windows/options/options_sheet.h"
#include "windows/options/web_access_wizard.h"

namespace {

class WebAccessWizardBrowserTest : public LServiceBrowserTest {
 protected:
  void SetUp() override {
    LServiceBrowserTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
  }
  void TearDown() override {
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LServiceBrowserTest::TearDown();
  }
  LHeadlessBackend* m_backend = nullptr;
};

TEST_F(WebAccessWizardBrowserTest, ChromiumLogsOnWithTheWizardsAccountAndSeesTheSheetsBusinessName) {
  LProfile business;
  ASSERT_TRUE(business.IsOpen());
  m_backend->ScriptModalStep([] {
    auto* sheet = static_cast<LOptionsSheet*>(LTestModal());
    LHeadlessDriver::Settle();
    auto* page = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsBusiness));
    LSetControlText(page, page->ControlOf("name"), "Harbour Books");
    LSetControlText(page, page->ControlOf("number"), "IE6388047V");
    sheet->SelectPageOfTreeItem(sheet->PageOfIndex(kOptionsRegional)->TreeItem());
    LHeadlessDriver::Settle();
    auto* regional = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsRegional));
    LComboBoxSetText(regional, regional->ControlOf("currencysymbol"), "€");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  });
  ASSERT_TRUE(ShowOptionsSheet(business, nullptr, kOptionsBusiness));
  m_backend->ScriptModalStep([] {
    auto* wizard = static_cast<LWizard*>(LTestModal());
    LHeadlessDriver::Settle();
    LHeadlessDriver::ChooseCommand(wizard, kLCmdOK);
    LHeadlessDriver::Settle();
    LWizardPage* account = wizard->CurrentPage();
    LSetControlText(account, kWaName, "Boss");
    LSetControlText(account, kWaEmail, "Boss@Example.com");
    LSetControlText(account, kWaPassword, "secret1-long");
    LSetControlText(account, kWaPasswordAgain, "secret1-long");
    LHeadlessDriver::ChooseCommand(wizard, kLCmdOK);
    LHeadlessDriver::Settle();
    LHeadlessDriver::ChooseCommand(wizard, kLCmdWizardFinish);
  });
  ASSERT_TRUE(RunWebAccessWizard(business, nullptr));

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const char* keep = getenv("QM_SCREENSHOT_DIR");
  std::string seen;
  ASSERT_EQ(LTestRun({"node", std::string(QM_SOURCE_DIR) + "/tests/browser/setup_logon.mjs", base, "Boss@Example.com",
                      "secret1-long", keep && *keep ? keep : Folder()},
                     &seen),
            0)
      << seen;
  EXPECT_NE(seen.find("\"main\":\"/main\""), std::string::npos) << seen;
  EXPECT_NE(seen.find("Current Company Profile: Harbour Books"), std::string::npos) << seen;

  // The service shows money in the currency the Regional page set.
  seen.clear();
  ASSERT_EQ(LTestRun({"node", std::string(QM_SOURCE_DIR) + "/tests/browser/settings_seen.mjs", base, "Boss@Example.com",
                      "secret1-long", keep && *keep ? keep : Folder()},
                     &seen),
            0)
      << seen;
  EXPECT_NE(seen.find("\"total\":\"Total:€0.00\""), std::string::npos) << seen;

  std::string shown;
  EXPECT_EQ(LTestRun({m_program, "-settings", "show", "business"}, &shown), 0) << shown;
  EXPECT_NE(shown.find("IE6388047V"), std::string::npos) << shown;
  EXPECT_EQ(LTestRun({m_program, "-settings", "show", "webaccess"}, &shown), 0) << shown;
  EXPECT_NE(shown.find("local                  yes"), std::string::npos) << shown;
}

}  // namespace
