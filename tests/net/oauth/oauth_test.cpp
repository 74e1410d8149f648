// OAuth sign-in and tokens of mail accounts against a loopback HTTPS peer playing the providers'
// authorisation and token endpoints: the whole sign-in played by headless Chromium (state and
// PKCE checked by the peer), validity by expiry with its margin, refreshes (a reply without a
// new refresh token keeps the old one; a revoked token, 429, malformed JSON and redirects fail
// with nothing stored), a state that does not match, and the address and encoding rules.

#include "net/oauth/oauth_tokens.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>

#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "net/oauth/oauth_signin.h"
#include "net/oauth/oauth_support.h"
#include "tests/support/oauth_browser.h"
#include "tests/support/oauth_vat_peer.h"
#include "tests/support/temp_folder.h"

namespace {

std::string g_oauthCerts;
LTestOAuthVatPeer* g_peer = nullptr;
// A clock held still, so that an expiry set a number of seconds from now is judged at that same
// second, however long the steps between take.
int64_t g_heldNow = 0;
int64_t HeldNow() { return g_heldNow; }

class RecordingWait : public LBlockingWaitHandler {
 public:
  void ReportError(const char* text) override { errors += std::string(text) + "\n"; }
  std::string errors;
};

std::string Enciphered(const char* section, const char* key) {
  LLongString value;
  LGetEncipheredSettingText(section, key, &value);
  return value.c_str();
}

class OAuthTest : public LTempFolderTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(LTestStartOAuthVatPeer("oauth", &g_oauthCerts, &g_peer));
  }
  static void TearDownTestSuite() {
    LTestStopOAuthVatPeer(&g_peer);
    LSetOAuthBrowserOpener(nullptr, nullptr);
  }
  void SetUp() override {
    LTempFolderTest::SetUp();
    for (const char* section : {kLGoogleAuthSection, kLMicrosoftAuthSection})
      for (const char* key : {"AccessToken", "AccessTokenExpires", "RefreshToken", "Scopes"})
        LDeleteSettingAndShadow(section, key);
    ASSERT_TRUE(LSetCurrentUserSetting(kLNetTrustSection, kLNetTrustFileKey, (g_oauthCerts + "/ca.pem").c_str()));
    LSetCurrentUserSetting(kLNetTrustSection, "OAuthSignInSeconds", "60");
    for (const char* section : {kLGoogleClientSection, kLMicrosoftClientSection}) {
      LSetCurrentUserSetting(section, "AuthorizeAddress", (g_peer->Base() + "/authorize").c_str());
      LSetCurrentUserSetting(section, "TokenAddress", (g_peer->Base() + "/token").c_str());
      LSetCurrentUserSetting(section, "ClientId", "00000000-1111-2222-3333-444444444444");
      ASSERT_TRUE(LSetEncipheredSetting(section, "ClientSecret", "s3cr.t_~+&="));
    }
    g_peer->SetMode("{}");
    g_peer->ClearLog();
    // A profile of each test's own: the tests of a shard share a process and its folders.
    m_browser.profileFolder = g_oauthCerts + "/chrome-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_browser.caFile = g_oauthCerts + "/ca.pem";
    LSetOAuthBrowserOpener(LTestChromiumOpener, &m_browser);
  }
  void TearDown() override {
    LSetOAuthClock(nullptr);
    LTempFolderTest::TearDown();
  }
  void SetExpiry(const char* section, int64_t fromNow) {
    LSetCurrentUserSetting(section, "AccessTokenExpires", std::to_string(time(nullptr) + fromNow).c_str());
  }
  // Holds the tokens' clock at this second until the test ends.
  void HoldClock() {
    g_heldNow = time(nullptr);
    LSetOAuthClock(HeldNow);
  }
  void SetExpiryFromHeldClock(const char* section, int64_t fromNow) {
    LSetCurrentUserSetting(section, "AccessTokenExpires", std::to_string(g_heldNow + fromNow).c_str());
  }

  RecordingWait m_wait;
  LTestBrowser m_browser;
};

TEST_F(OAuthTest, ChromiumSignsInToMicrosoftWithStateAndPkceAndTheTokenFeedsSmtp) {
  ASSERT_EQ(LSignInMicrosoft(&m_wait, kLMicrosoftSmtpScope), 0) << m_wait.errors;
  std::string access = Enciphered(kLMicrosoftAuthSection, "AccessToken");
  EXPECT_EQ(access.rfind("AT-", 0), 0u);
  EXPECT_EQ(Enciphered(kLMicrosoftAuthSection, "RefreshToken").rfind("RT-", 0), 0u);
  // Only the shadow keys hold tokens: the plain key stays empty.
  LShortString plain;
  LGetSetting(kLMicrosoftAuthSection, "AccessToken", "", &plain);
  EXPECT_TRUE(plain.IsEmpty());
  EXPECT_NE(m_browser.lastUrl.find("code_challenge_method=S256"), std::string::npos);
  EXPECT_NE(m_browser.lastUrl.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos);
  std::string log = g_peer->RequestLog();
  EXPECT_NE(log.find("code_verifier="), std::string::npos);  // the peer compared it with the challenge
  EXPECT_NE(log.find("client_secret=s3cr.t_~%2B%26%3D"), std::string::npos);
  EXPECT_NE(log.find("code=CODE%2F1%3D"), std::string::npos);

  g_peer->ClearLog();
  ASSERT_EQ(LEnsureSmtpOAuthToken(&m_wait, "smtp-mail.outlook.com"), 0);
  EXPECT_EQ(g_peer->RequestLog(), "");  // judged by its expiry, no request to another service
  LLongString token;
  LGetSmtpOAuthAccessToken("smtp.office365.com", &token);
  EXPECT_EQ(std::string(token.c_str()), access);
  EXPECT_EQ(LEnsureSmtpOAuthToken(&m_wait, "smtp.example.org"), 2);
  EXPECT_EQ(LEnsureSmtpOAuthToken(&m_wait, "SMTP-MAIL.OUTLOOK.COM"), 2);
  EXPECT_EQ(g_peer->RequestLog(), "");
}

TEST_F(OAuthTest, AStateThatDoesNotMatchOrARefusalStoresNothing) {
  for (const char* mode : {R"({"consent": "badstate"})", R"({"consent": "deny"})"}) {
    SCOPED_TRACE(mode);
    g_peer->SetMode(mode);
    m_wait.errors.clear();
    EXPECT_EQ(LSignInGoogle(&m_wait, kLGoogleAuthSection, kLGoogleMailScope), 2);
    EXPECT_NE(m_wait.errors.find(std::string(mode).find("deny") != std::string::npos ? "Couldn't authorize application."
                                                                                      : "state differs"),
              std::string::npos)
        << m_wait.errors;
    EXPECT_EQ(Enciphered(kLGoogleAuthSection, "AccessToken"), "");
    EXPECT_EQ(Enciphered(kLGoogleAuthSection, "RefreshToken"), "");
    LShortString scopes;
    LGetSetting(kLGoogleAuthSection, "Scopes", "", &scopes);
    EXPECT_TRUE(scopes.IsEmpty());
  }
}

TEST_F(OAuthTest, ValidityMarginRefreshesAndFailuresThatKeepTheOldTokens) {
  LSetOAuthBrowserOpener(LTestPythonOpener, &m_browser);
  ASSERT_EQ(LSignInGoogle(&m_wait, kLGoogleAuthSection, kLGoogleMailScope), 0) << m_wait.errors;
  std::string refresh = Enciphered(kLGoogleAuthSection, "RefreshToken");
  ASSERT_FALSE(refresh.empty());

  // Exactly the margin left is still valid; a second less is refreshed.
  HoldClock();
  SetExpiryFromHeldClock(kLGoogleAuthSection, 1200);
  g_peer->ClearLog();
  EXPECT_EQ(LEnsureSmtpOAuthToken(&m_wait, "smtp.gmail.com"), 0);
  EXPECT_EQ(g_peer->RequestLog(), "");
  SetExpiryFromHeldClock(kLGoogleAuthSection, 1199);
  g_peer->SetMode(R"({"token": "norefresh", "expires_in": 0})");
  std::string before = Enciphered(kLGoogleAuthSection, "AccessToken");
  ASSERT_EQ(LEnsureSmtpOAuthToken(&m_wait, "smtp.gmail.com"), 0) << m_wait.errors;
  EXPECT_NE(g_peer->RequestLog().find("refresh_token=" + refresh), std::string::npos);
  EXPECT_NE(Enciphered(kLGoogleAuthSection, "AccessToken"), before);
  EXPECT_EQ(Enciphered(kLGoogleAuthSection, "RefreshToken"), refresh);  // kept
  int64_t expiry = LGetSettingInt64(kLGoogleAuthSection, "AccessTokenExpires", 0);
  EXPECT_EQ(expiry - g_heldNow, 31557600);
  LSetOAuthClock(nullptr);

  // Failures of the refresh: a clear message and nothing new stored.
  struct {
    const char* mode;
    const char* message;
  } failures[] = {{R"({"token": "revoked"})", "Couldn't request access token."},
                  {R"({"token": "429"})", "Couldn't request access token."},
                  {R"({"token": "redirect"})", "Couldn't request access token."},
                  {R"({"token": "malformed"})", "Couldn't parse access token from response."},
                  {R"({"token": "missing"})", "Couldn't parse access token from response."},
                  {R"({"scope": "https://www.example.com/other"})", "did not grant the mail permission"}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.mode);
    SetExpiry(kLGoogleAuthSection, 10);
    std::string oldAccess = Enciphered(kLGoogleAuthSection, "AccessToken");
    g_peer->SetMode(f.mode);
    m_wait.errors.clear();
    EXPECT_EQ(LEnsureSmtpOAuthToken(&m_wait, "smtp.gmail.com"), 2);
    EXPECT_NE(m_wait.errors.find(f.message), std::string::npos) << m_wait.errors;
    EXPECT_EQ(Enciphered(kLGoogleAuthSection, "AccessToken"), oldAccess);
    EXPECT_EQ(Enciphered(kLGoogleAuthSection, "RefreshToken"), refresh);
  }

  // Microsoft: an expired token is deleted; a refresh reply without a refresh token keeps it.
  ASSERT_EQ(LSignInMicrosoft(&m_wait, kLMicrosoftSmtpScope), 1 - 1) << m_wait.errors;
  std::string msRefresh = Enciphered(kLMicrosoftAuthSection, "RefreshToken");
  SetExpiry(kLMicrosoftAuthSection, 1199);
  EXPECT_EQ(LValidateMicrosoftToken(&m_wait), 2);
  EXPECT_EQ(Enciphered(kLMicrosoftAuthSection, "AccessToken"), "");
  g_peer->SetMode(R"({"token": "norefresh"})");
  ASSERT_EQ(LEnsureSmtpOAuthToken(&m_wait, "smtp.office365.com"), 0) << m_wait.errors;
  EXPECT_EQ(Enciphered(kLMicrosoftAuthSection, "RefreshToken"), msRefresh);
  EXPECT_NE(g_peer->RequestLog().find("scope=https%3A%2F%2Foutlook.office.com%2FSMTP.Send%20offline_access"),
            std::string::npos);
}

TEST_F(OAuthTest, OnlyHttpsEndpointsAndTrustedCertificates) {
  LSetEncipheredSetting(kLMicrosoftAuthSection, "RefreshToken", "RT-old");
  for (std::string address : {"http://localhost:" + std::to_string(g_peer->Port()) + "/token",
                              g_peer->Base() + "/token?x=1", std::string("https://user@localhost/token")}) {
    SCOPED_TRACE(address);
    LSetCurrentUserSetting(kLMicrosoftClientSection, "TokenAddress", address.c_str());
    g_peer->ClearLog();
    m_wait.errors.clear();
    EXPECT_EQ(LRefreshMicrosoftToken(&m_wait, kLMicrosoftSmtpScope), 2);
    EXPECT_NE(m_wait.errors.find("not a secure (https) address"), std::string::npos);
    EXPECT_EQ(g_peer->RequestLog(), "");
    EXPECT_EQ(Enciphered(kLMicrosoftAuthSection, "RefreshToken"), "RT-old");
  }
  LTestOAuthVatPeer stranger;
  ASSERT_TRUE(stranger.Start(LTestHome() + "/oauth-stranger", g_oauthCerts, "stranger"));
  LSetCurrentUserSetting(kLMicrosoftClientSection, "TokenAddress", (stranger.Base() + "/token").c_str());
  EXPECT_EQ(LRefreshMicrosoftToken(&m_wait, kLMicrosoftSmtpScope), 2);
  EXPECT_EQ(stranger.RequestLog(), "");
  EXPECT_EQ(Enciphered(kLMicrosoftAuthSection, "AccessToken"), "");

  struct {
    const char* address;
    bool withPath, ok;
  } table[] = {{"https://api.example.com", false, true},   {"https://api.example.com:8443", false, true},
               {"https://api.example.com/", false, false}, {"https://a.example.com/o/token", true, true},
               {"http://api.example.com", false, false},   {"https://", false, false},
               {"https://a@b.example.com", false, false},  {"https://a.example.com/x?y", true, false},
               {"https://a.example.com:99999", false, false}, {"HTTPS://a.example.com", false, false},
               {"https://a.example.com/a b", true, false}, {"https://a.example.com#f", true, false}};
  for (const auto& t : table) EXPECT_EQ(LIsSafeHttpsAddress(t.address, t.withPath), t.ok) << t.address;

  LLongString form;
  LAppendFormField(form, "a", "x&b=1 +/");
  LAppendFormField(form, "c", "");
  EXPECT_STREQ(form.c_str(), "a=x%26b%3D1%20%2B%2F&c=");
  LShortString challenge;
  ASSERT_TRUE(LMakePkceChallenge("dBjftJeZ4CVP-mJ92IrRMYf2vEj4RsDkz8LUDp1zA2k", &challenge));
  // The value python3's hashlib gives for the same verifier.
  EXPECT_STREQ(challenge.c_str(), "MZrlPoRUANsSRooCT7dGeNXhyxmxU7BbxPKSUAMNT80");
}

// The user's browser at the end of a sign-in, played by a thread: it takes the loopback port and
// the state out of the authorisation address, sends the hand-back with a code and keeps the
// listener's whole answer.
struct SignInHandBackBrowser {
  std::thread thread;
  std::atomic<bool> opened{false};
  std::string answer;
};

int SignInHandBackOpener(LWaitHandler*, const char* url, void* context) {
  auto* browser = static_cast<SignInHandBackBrowser*>(context);
  const std::string address = url;
  const std::string redirect = "redirect_uri=http%3A%2F%2F127.0.0.1%3A";
  const size_t port = address.find(redirect);
  const size_t state = address.find("&state=");
  if (port == std::string::npos || state == std::string::npos) return 2;
  const int portNumber = atoi(address.c_str() + port + redirect.size());
  const std::string stateValue = address.substr(state + 7, address.find('&', state + 7) - state - 7);
  browser->thread = std::thread([browser, portNumber, stateValue] {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(portNumber));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      const std::string request = "GET /?code=C0DE&state=" + stateValue + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) browser->answer.append(buffer, static_cast<size_t>(n));
      }
    }
    if (fd >= 0) close(fd);
  });
  browser->opened = true;
  return 0;
}

// Once the browser is open, the sign-in looks for the hand-back again at once (after a tenth of a
// millisecond), as a fast machine would, for its first two thousand looks.
class SignInEagerWait : public LBlockingWaitHandler {
 public:
  explicit SignInEagerWait(const SignInHandBackBrowser& browser) : m_browser(browser) {}
  int Sleep(unsigned ms) override {
    if (!m_browser.opened || ++m_looks > 2000) return LBlockingWaitHandler::Sleep(ms);
    usleep(100);
    return 0;
  }
  void ReportError(const char* text) override { errors += std::string(text) + "\n"; }
  std::string errors;

 private:
  const SignInHandBackBrowser& m_browser;
  int m_looks = 0;
};

// The sign-in ends as soon as the code has come; the browser that brought it is answered first,
// so that the user sees the page saying the sign-in is complete, not a connection closed or refused.
TEST(OAuthSignInTest, TheBrowserThatBringsTheCodeIsAnsweredBeforeTheSignInEnds) {
  LShortString seconds;
  const bool hadSeconds = LGetSetting(kLNetTrustSection, "OAuthSignInSeconds", "", &seconds) && !seconds.IsEmpty();
  ASSERT_TRUE(LSetCurrentUserSetting(kLNetTrustSection, "OAuthSignInSeconds", "3600"));
  LOAuthAuthorization request;
  request.authorizeAddress = "https://signin.example.invalid/authorize";
  request.clientId = "desktop";
  request.scope = "read";
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    SignInHandBackBrowser browser;
    SignInEagerWait wait(browser);
    LSetOAuthBrowserOpener(SignInHandBackOpener, &browser);
    LOAuthGrant grant;
    EXPECT_EQ(LRunOAuthBrowserSignIn(&wait, request, &grant), 0) << wait.errors;
    if (browser.thread.joinable()) browser.thread.join();
    EXPECT_STREQ(grant.code.c_str(), "C0DE");
    ASSERT_EQ(browser.answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << "the browser was answered with \"" << browser.answer << "\"";
    EXPECT_NE(browser.answer.find("Sign-in complete."), std::string::npos) << browser.answer;
  }
  LSetOAuthBrowserOpener(nullptr, nullptr);
  if (hadSeconds)
    LSetCurrentUserSetting(kLNetTrustSection, "OAuthSignInSeconds", seconds.c_str());
  else
    LDeleteSettingAndShadow(kLNetTrustSection, "OAuthSignInSeconds");
}

}  // namespace
