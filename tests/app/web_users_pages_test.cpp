// The web user pages served by the real `quillmere -service`: the site root leads to the logon
// page, and headless Chromium (through playwright-core) logs on, chooses a business, sees its
// tiles, reads the session cookie back, changes the password, logs off, and as a viewer is refused
// a change. Screenshots of the main pages are kept in the test's folder. Pages served again for a
// set-up business leave every file of it as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/app/program_fixture.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/net_peers.h"
#include "tests/web/users/account_data.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class PagesTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
    LShortString folder;
    ASSERT_TRUE(LGetSharedFolder(folder));
    shared = folder.c_str();
    LTestRemoveTree(shared + "/WebAccounts");
    LTestRemoveTree(shared + "/MultiBus");
    LTestSetBusinessName(shared, "Main Books");
    LTestRun({"mkdir", "-p", shared + "/MultiBus/second"});
    LTestSetBusinessName(shared + "/MultiBus/second", "Second Books");
    LTestCopyWebRoot();
  }
  void TearDown() override {
    if (m_service.pid > 0) {
      m_service.Signal(SIGTERM);
      m_service.Wait();
    }
    LProgramTest::TearDown();
  }
  void StartService() {
    port = LTestFreePort();
    Set("WebServer", "Enabled", "1");
    Set("WebServer", "Port", std::to_string(port));
    Set("Service", "Delay", "0");
    Start(m_service, {"-service"});
    ASSERT_TRUE(m_service.ReadUntil("Web access answers")) << m_service.text;
    ASSERT_TRUE(m_service.ReadUntil("\n")) << m_service.text;
  }
  std::string Fetch(const std::string& path) {
    std::string out;
    LTestRun({"curl", "-s", "-i", "--max-time", "10", "http://127.0.0.1:" + std::to_string(port) + path}, &out);
    return out;
  }

  LTestChild m_service;
  std::string shared;
  uint16_t port = 0;
};

TEST_F(PagesTest, ChromiumLogsOnChoosesABusinessChangesThePasswordAndLogsOff) {
  LTestMakeAccount("boss@example.com", kLPrivAdministrator, {});
  LTestMakeAccount("ann@example.com", kLPrivUser, {"Main Books", "Second Books"});
  LTestMakeAccount("viewer@example.com", kLPrivViewer, {"Main Books"});
  LShortString table;
  ASSERT_TRUE(LOpenWebAccountsTable(table));
  {
    LDataRecord viewer;
    ASSERT_TRUE(viewer.Load(table.c_str(), "viewer@example.com"));
    viewer.SetString("LastUsedProfiles", "Main Books");
    ASSERT_TRUE(viewer.Commit());
  }
  StartService();
  std::string root = Fetch("/");
  EXPECT_NE(root.find("HTTP/1.1 302"), std::string::npos) << root;
  EXPECT_NE(root.find("\r\nLocation: logon"), std::string::npos) << root;
  EXPECT_NE(Fetch("/logon").find("<form id=dialogform action='logon'"), std::string::npos);

  // The screenshots stay where the test command keeps the others, else with the test's folder.
  const char* keep = getenv("QM_SCREENSHOT_DIR");
  std::string seen;
  ASSERT_EQ(LTestRun({"node", std::string(QM_SOURCE_DIR) + "/tests/browser/web_users.mjs",
                      "http://127.0.0.1:" + std::to_string(port), keep && *keep ? keep : Folder()},
                     &seen),
            0)
      << seen;
  for (const char* expected : {
           "\"afterLogon\":\"/chooseprofile\"",
           "\"afterChoice\":\"/main\"",
           "\"userTiles\":12",  // the tiles and actions whose pages the service serves
           "\"userActions\":21",  // with the vehicle, trip and budget lists
           "Current Company Profile: Second Books",
           "\"cookie\":{\"httpOnly\":true,\"sameSite\":\"Lax\",\"path\":\"/\",\"expires\":-1}",
           "\"cookieFromScript\":\"\"",
           "\"mismatchError\":\"The reentered new password does not match the first entry of the new password.\"",
           "\"afterChange\":\"/changepasswordchanged\"",
           "You have successfully logged out.",
           "\"afterLogoffMain\":\"/logon\"",
           "\"viewerAfterLogon\":\"/main\"",
           "\"viewerTiles\":10",
           "\"viewerActions\":6",
           "\"viewerPost\":{\"status\":403,\"url\":\"/userprop\"}",
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  EXPECT_EQ(LCheckWebAccountPassword("ann@example.com", "changed1-long"), kLLogonAccepted);
  EXPECT_FALSE(LRecordExists(table.c_str(), "mallory@example.com"));
  LDataRecord ann;
  ASSERT_TRUE(ann.Load(table.c_str(), "ann@example.com"));
  LShortString last;
  ann.GetString("LastUsedProfiles", "", last);
  EXPECT_STREQ(last.c_str(), "Second Books");
}

// The service opens the business for every request: once it is set up, serving its pages writes
// none of its files.
TEST_F(PagesTest, ServingPagesOfASetUpBusinessWritesNoFileOfIt) {
  LTestMakeAccount("ann@example.com", kLPrivUser, {"Main Books"});
  StartService();
  const std::string jar = Folder() + "/cookies";
  const auto curl = [&](const std::vector<std::string>& extra) { return LTestCurlWithCookies(jar, extra); };
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::string logon = LTestCurlLogOn(base, jar, "ann@example.com");
  ASSERT_NE(logon.find("[\"go\", \"main\"]"), std::string::npos) << logon;
  const std::string list = base + "/invoicelist?type=recorded";  // a page that opens the business
  ASSERT_NE(curl({list}).find("HTTP/1.1 200"), std::string::npos);  // the first opening sets it up
  {
    // The last look for new tax rates was long enough ago that every opening looks again.
    LShortString misc, longAgo;
    ASSERT_TRUE(LOpenTable(misc, shared.c_str(), "Misc", "ID"));
    LDataRecord options, tax;
    ASSERT_TRUE(options.Load(misc.c_str(), "Options"));
    ASSERT_EQ(options.GetInt("Init", 0), 1);
    LFormatDate(time(nullptr) - 40 * 86400, longAgo);
    ASSERT_TRUE(tax.Load(misc.c_str(), "Tax"));
    tax.SetString("TaxUpdatesCheckDate", longAgo.c_str());
    tax.SetInt("TaxSystem", tax.GetInt("TaxSystem", 0));  // a business of no rates stores its count too
    ASSERT_TRUE(tax.Commit());
  }
  const std::string changed = LTestFilesChangedBy(shared, [&] {
    for (int request = 0; request < 3; ++request) {
      const std::string page = curl({list});
      EXPECT_NE(page.find("HTTP/1.1 200"), std::string::npos) << page;
    }
  }, {"WebAccounts", "Logs"});
  EXPECT_EQ(changed, "");
}

}  // namespace
