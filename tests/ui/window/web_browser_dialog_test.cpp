// The sign-in window against a loopback provider (python3's HTTPS server) with Chromium, driven by
// playwright-core, as the user's browser: a sign-in to success with state and PKCE, a refusal, a
// hand-back with another state and one without a code, an address that is not HTTPS, and Cancel
// while the browser is still out. The window here reads the page title and address as the
// program's sign-in windows do.
#include "ui/window/web_browser_dialog.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "net/oauth/oauth_support.h"
#include "platform/views/event_performer.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/oauth_browser.h"
#include "tests/support/oauth_vat_peer.h"
#include "tests/support/temp_folder.h"

namespace {

std::string g_certs;
LTestOAuthVatPeer* g_peer = nullptr;

// A sign-in window as the program's are: it loads the address on creation and ends with OK when
// the title shows a code, with Cancel when it shows an error.
class SignInWindow : public LWebBrowserDialog {
 public:
  explicit SignInWindow(std::string address) : m_address(std::move(address)) {}
  void OnCreate() override {
    LWebBrowserDialog::OnCreate();
    if (m_platformWindow) m_platformWindow->SetTitle("Sign In");
    Navigate(m_address.c_str());
    Check();
  }
  void OnCommand(int command, int extraDetail) override {
    LWebBrowserDialog::OnCommand(command, extraDetail);
    if (command == kLWebBrowserSignInDone) Check();
  }
  void Check() {
    LLongString text;
    GetPageTitle(&text);
    title = text.c_str();
    GetCurrentUrl(&text);
    url = text.c_str();
    if (title.find("error") != std::string::npos) EndDialog(kLCmdCancel);
    if (title.rfind("Success code=", 0) == 0) {
      code = title.substr(13);
      EndDialog(kLCmdOK);
    }
  }
  std::string m_address, title, url, code;
};

class SignInWindowTest : public HeadlessTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LTestStartOAuthVatPeer("signin", &g_certs, &g_peer)); }
  static void TearDownTestSuite() {
    LTestStopOAuthVatPeer(&g_peer);
    LSetOAuthBrowserOpener(nullptr, nullptr);
  }
  void SetUp() override {
    HeadlessTest::SetUp();
    UseOneScreen();
    LSetCurrentUserSetting(kLNetTrustSection, "OAuthSignInSeconds", "60");
    g_peer->SetMode("{}");
    g_peer->ClearLog();
    // A profile of each test's own: the tests of a shard share a process and its folders.
    m_browser.profileFolder = g_certs + "/chrome-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    m_browser.screenshot = std::string(dir && *dir ? dir : "/tmp") + "/signin-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    LSetOAuthBrowserOpener(LTestPlaywrightOpener, &m_browser);
  }
  std::string Address() const {
    return g_peer->Base() + "/authorize?client_id=quillmere-desktop&scope=read%3Avat+write%3Avat"
                            "&response_type=code&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob";
  }
  // Runs the window until it ends by itself; the modal loop waits for the sign-in's hand-back.
  bool Run(SignInWindow& window) {
    Backend()->ScriptModalStep([&] {
      // The headless loop takes no real time, so the step itself sleeps on the main queue until
      // the sign-in's thread posts its result (bounded by the sign-in's own time-out).
      while (window.IsOpen()) {
        pollfd p{Backend()->Queue().WakeDescriptor(), POLLIN, 0};
        (void)poll(&p, 1, 200);
        Backend()->Queue().RunPending();
      }
    });
    return window.DoModal(nullptr, "SignInWindowTest", 60, 9, 40, 9);
  }
  // The browser's last step (its screenshot of the answer) finishes before the test looks. One
  // that has not ended by then stays listed, so that the end of the test ends it.
  void WaitForBrowsers() {
    std::vector<pid_t> running;
    for (pid_t pid : m_browser.chromiums) {
      int status = 0;
      pid_t ended = 0;
      for (int i = 0; i < 600 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) usleep(50000);
      if (ended == 0) running.push_back(pid);
    }
    m_browser.chromiums = running;
  }
  LTestBrowser m_browser;
};

TEST_F(SignInWindowTest, ChromiumSignsInAndTheTitleCarriesTheCodeWithStateAndPkce) {
  SignInWindow window(Address());
  ASSERT_TRUE(Run(window)) << window.title;
  WaitForBrowsers();
  EXPECT_EQ(window.code, "CODE/1=");
  EXPECT_NE(window.url.find("code=CODE%2F1%3D"), std::string::npos) << window.url;
  EXPECT_EQ(window.url.rfind("http://127.0.0.1:", 0), 0u) << window.url;
  // The browser went to the address with the sign-in's own redirect, state and challenge; the
  // caller's out-of-band redirect was replaced.
  EXPECT_NE(m_browser.lastUrl.find("code_challenge_method=S256"), std::string::npos);
  EXPECT_NE(m_browser.lastUrl.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos);
  EXPECT_EQ(m_browser.lastUrl.find("urn%3Aietf"), std::string::npos);
  EXPECT_NE(m_browser.lastUrl.find("scope=read%3Avat"), std::string::npos);
  EXPECT_NE(m_browser.lastUrl.find("state="), std::string::npos);
  const LOAuthGrant* grant = window.WebView().Grant();
  ASSERT_NE(grant, nullptr);
  EXPECT_GE(grant->verifier.Length(), 43u);
  EXPECT_EQ(std::string(grant->redirectUri.c_str()).rfind("http://127.0.0.1:", 0), 0u);
  // What the user's browser was shown at the end.
  const std::string shown = LTestReadFile(m_browser.profileFolder + ".log");
  EXPECT_NE(shown.find("PASS http://127.0.0.1:"), std::string::npos) << shown;
}

TEST_F(SignInWindowTest, RefusalsAnotherStateAndAHandBackWithoutACodeEndWithAnError) {
  struct Case {
    const char* mode;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"consent": "deny"})", "Couldn't authorize application."},
      {R"({"consent": "badstate"})", "state differs"},
      {R"({"consent": "nocode"})", "no usable authorisation code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    g_peer->SetMode(c.mode);
    SignInWindow window(Address());
    EXPECT_FALSE(Run(window));
    WaitForBrowsers();
    EXPECT_NE(window.title.find("error"), std::string::npos) << window.title;
    EXPECT_NE(window.title.find(c.reason), std::string::npos) << window.title;
    EXPECT_NE(window.url.find("error="), std::string::npos) << window.url;
    EXPECT_EQ(window.code, "");
    EXPECT_EQ(window.WebView().Grant(), nullptr);
  }
}

TEST_F(SignInWindowTest, OnlyHttpsAddressesWithAnApplicationAreOpened) {
  for (std::string address : {std::string("http://localhost:1/authorize?client_id=x&scope=y"),
                              g_peer->Base() + "/authorize?scope=y",
                              g_peer->Base() + "/authorize?client_id=x&a=1&b=2"}) {
    SCOPED_TRACE(address);
    SignInWindow window(address);
    EXPECT_FALSE(Run(window));
    EXPECT_NE(window.title.find("error"), std::string::npos) << window.title;
    EXPECT_TRUE(m_browser.chromiums.empty());  // no browser was opened
  }
}

TEST_F(SignInWindowTest, CancelWhileTheBrowserIsOutEndsTheSignIn) {
  LSetOAuthBrowserOpener([](LWaitHandler*, const char*, void*) { return 0; }, nullptr);  // a browser that never comes back
  SignInWindow window(Address());
  Backend()->ScriptModalStep([&] {
    LRunLoopWaitUntil([&] { return window.WebView().Grant() || !window.WebView().FailureText().empty(); }, true, 50);
    EXPECT_FALSE(window.WebView().IsFinished());
    LLongString title;
    window.GetPageTitle(&title);
    EXPECT_STREQ(title.c_str(), "");  // nothing loaded yet
    LHeadlessDriver::ChooseCommand(&window, kLCmdCancel);
  });
  EXPECT_FALSE(window.DoModal(nullptr, "SignInWindowTest", 60, 9, 40, 9));
  EXPECT_EQ(window.WebView().Grant(), nullptr);
}

}  // namespace
