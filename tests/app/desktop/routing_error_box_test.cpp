// The routing error box of the main window, headless: a problem stored in the Routing settings
// comes up once with "More Info" and "Continue" (More Info opening its knowledge-base article
// through a recording stand-in for xdg-open, or the web access help without one), not again when
// the desktop starts anew, and again only once the routing test has stored another problem or the
// problem went away and came back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/help_links.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/routing_error_box.h"
#include "app/service/public_access.h"
#include "app/service/service_messages.h"
#include "app/service/web_access_settings.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/web_links.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/url_opener_peer.h"

namespace {

constexpr const char kRoutingBoxProblem[] =
    "Router configuration required. Please log into your router and add TCP/IP port forwarding from public port "
    "18443 to 192.168.1.5 port 18443.";

std::string RoutingBoxSetting(const char* section, const char* key) {
  LShortString value;
  LGetSetting(section, key, "", &value);
  return value.c_str();
}

class RoutingErrorBoxTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    for (const char* key : {"Error", "ErrorKB", "ErrorDisplayed", "PublicAddressMode", "StaticIPAddress", "TestService"})
      (void)LDeleteSettingAndShadow("Routing", key);
    for (const char* key : {"Enabled", "Port", "PublicEnabled", "PublicPort", "CertificateFile", "KeyFile"})
      (void)LDeleteSettingAndShadow("WebServer", key);
    (void)LDeleteSettingAndShadow(kLWebLinksSection, kLKnowledgeBaseSetting);
    (void)LDeleteSettingAndShadow(kLWebLinksSection, kLHelpServerSetting);
  }
  static void Put(const char* section, const char* key, const std::string& value) {
    if (value.empty()) {
      (void)LDeleteSettingAndShadow(section, key);
    } else {
      ASSERT_TRUE(LSetCurrentUserSetting(section, key, value.c_str()));
    }
  }
  // The number of boxes shown so far.
  size_t Boxes() { return Backend()->ShownAlerts().size(); }
};

TEST_F(RoutingErrorBoxTest, AProblemNotShownYetComesUpOnceAndMoreInfoOpensItsArticle) {
  Put(kLWebLinksSection, kLKnowledgeBaseSetting, "https://support.example.org/kb/%d");
  struct Case {
    const char* error;
    const char* displayed;  // Routing/ErrorDisplayed before
    bool shown;
    const char* displayedAfter;
  } cases[] = {
      {"", "", false, ""},     // no problem: nothing shown, nothing marked
      {"", "0", false, "0"},
      {kRoutingBoxProblem, "", true, "1"},
      {kRoutingBoxProblem, "0", true, "1"},
      {kRoutingBoxProblem, "1", false, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.error) + " / " + c.displayed);
    Put("Routing", "Error", c.error);
    Put("Routing", "ErrorKB", "10046");
    Put("Routing", "ErrorDisplayed", c.displayed);
    const size_t before = Boxes();
    if (c.shown) Backend()->ScriptAlertAnswer(1);  // "Continue"
    EXPECT_EQ(LShowRoutingErrorOnce(nullptr), c.shown);
    ASSERT_EQ(Boxes(), before + (c.shown ? 1 : 0));
    EXPECT_EQ(RoutingBoxSetting("Routing", "ErrorDisplayed"), c.displayedAfter);
    if (!c.shown) continue;
    const auto& box = Backend()->ShownAlerts().back();
    EXPECT_EQ(box.title, "Quillmere Accounting Software");
    EXPECT_EQ(box.informativeText, kRoutingBoxProblem);
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"More Info", "Continue"}));
  }
  // "More Info" opens the article the routing test named.
  LTestUrlOpener opener("opener-routing-box");
  Put("Routing", "ErrorDisplayed", "0");
  Backend()->ScriptAlertAnswer(0);
  EXPECT_TRUE(LShowRoutingErrorOnce(nullptr));
  EXPECT_EQ(opener.Recorded(), "1\nhttps://support.example.org/kb/10046\n");
  // A problem without an article: "More Info" opens the help of web access, here none installed.
  Put("Routing", "ErrorKB", "0");
  Put("Routing", "ErrorDisplayed", "0");
  Backend()->ScriptAlertAnswer(0);
  Backend()->ScriptAlertAnswer(0);
  const size_t before = Boxes();
  EXPECT_TRUE(LShowRoutingErrorOnce(nullptr));
  ASSERT_EQ(Boxes(), before + 2);
  EXPECT_EQ(Backend()->ShownAlerts().back().informativeText, kLNoHelpInstalledText);
}

// The main window shows the problem when the service says that its public-port run has ended;
// the window of the next start of the desktop does not show it again.
TEST_F(RoutingErrorBoxTest, TheMainWindowShowsItAtTheEndOfThePublicPortRunAndTheNextStartDoesNot) {
  Put("Routing", "Error", kRoutingBoxProblem);
  Put("Routing", "ErrorKB", "10046");
  LRegisterMainDialogCommands();
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    MainDialog window;
    ASSERT_TRUE(window.CreateMainWindow(false));
    LHeadlessDriver::Settle();
    const size_t before = Boxes();
    if (start == 0) Backend()->ScriptAlertAnswer(1);
    window.OnEngineNotification(kLServiceWebSettingChanged, nullptr, 0);  // not the end of the run
    EXPECT_EQ(Boxes(), before);
    window.OnEngineNotification(kLServicePublicPortDone, nullptr, 0);
    window.OnEngineNotification(kLServicePublicPortDone, nullptr, 0);  // a second run finds it shown
    EXPECT_EQ(Boxes(), before + (start == 0 ? 1 : 0));
    EXPECT_EQ(RoutingBoxSetting("Routing", "ErrorDisplayed"), "1");
    ASSERT_TRUE(window.CloseForQuit());
  }
}

// What the routing test stores decides: the same problem again stays shown, another one is shown,
// and one that went away and came back is shown again.
TEST_F(RoutingErrorBoxTest, AnotherProblemOrOneThatCameBackIsShownAgainTheSameOneIsNot) {
  const std::string certs = LTestHome() + "/routing-box-certs";
  ASSERT_EQ(mkdir(certs.c_str(), 0700), 0);
  ASSERT_TRUE(LTestMakeCertificates(certs));
  Put("WebServer", "Enabled", "1");
  Put("WebServer", "Port", "18080");
  Put("WebServer", "PublicPort", "18443");
  // The computer's public address is known; the test service can reach its port.
  Put("Routing", "PublicAddressMode", "0");
  Put("Routing", "StaticIPAddress", "203.0.113.7");
  LTestScriptedServer service(
      LTestScriptedServer::Reply("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n\nCONNECT 203.0.113.7\r\n"), 4);
  Put("Routing", "TestService", "http://127.0.0.1:" + std::to_string(service.Port()) + "/cgi-bin/pingme.exe");
  LPublicAccessOptions options;
  options.testServiceTimeoutMs = 5000;
  LBlockingWaitHandler wait;
  enum Step { kWizard, kWizardTask, kReady, kNotReady };
  struct Case {
    Step step;
    bool shown;
  } cases[] = {
      {kWizard, true},       // no certificate: the routing test says so
      {kWizard, false},      // the same problem again
      {kWizardTask, true},   // the wizard did not complete: another problem
      {kReady, false},       // the routing works: no problem
      {kNotReady, true},     // the first problem again, after it had gone
  };
  std::string first;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    if (c.step == kReady) {
      Put("WebServer", "CertificateFile", certs + "/good.pem");
      Put("WebServer", "KeyFile", certs + "/good.key");
    } else if (c.step == kNotReady) {
      Put("WebServer", "CertificateFile", "");
      Put("WebServer", "KeyFile", "");
    }
    if (c.step == kWizardTask) {
      EXPECT_FALSE(RunRoutingWizardTask(&wait));
    } else {
      EXPECT_EQ(LRunRoutingWizard(&wait, options, nullptr), c.step == kReady ? 0 : 2);
    }
    LShortString error;
    int article = 0;
    EXPECT_EQ(LGetRoutingError(error, &article), c.step != kReady);
    if (first.empty()) first = error.c_str();
    if (c.step == kNotReady) {
      EXPECT_EQ(first, error.c_str());
    }
    const size_t before = Boxes();
    if (c.shown) Backend()->ScriptAlertAnswer(1);
    EXPECT_EQ(LShowRoutingErrorOnce(nullptr), c.shown);
    EXPECT_EQ(Boxes(), before + (c.shown ? 1 : 0));
    if (c.shown) {
      EXPECT_EQ(Backend()->ShownAlerts().back().informativeText, error.c_str());
    }
    EXPECT_EQ(RoutingBoxSetting("Routing", "ErrorDisplayed"), c.step == kReady ? "" : "1");
  }
}

}  // namespace
