// The VAT client against a loopback HTTPS peer that plays the tax authority (sign-in page, token,
// obligations, returns, error bodies, 429): the whole sign-in played by headless Chromium, the
// renewal after a rejected token, the table of obligations, submission and viewing, and the
// refusals (an http:// or path-carrying base address, a certificate of the wrong host or of
// another authority, malformed or incomplete token replies, redirects), each leaving the stored
// tokens as they were.

#include "business/vat/vat_client.h"

#include "business/context/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"
#include "net/oauth/oauth_signin.h"
#include "net/oauth/oauth_support.h"
#include "tests/support/oauth_browser.h"
#include "tests/support/oauth_vat_peer.h"
#include "tests/support/temp_folder.h"

namespace {

// Folder of the test certificates, filled when the suite starts. SetUp builds the trust file path
// from it, and the extra peers of the certificate test are started from it as well.
std::string g_certs;
// One peer serves the whole suite, so its mode and its request log carry over from test to test
// unless SetUp resets them.
LTestOAuthVatPeer* g_peer = nullptr;

// Keeps each message as one text, "headline|text" with a leading "!" when critical, so that a
// single comparison checks severity, headline and wording together.
class RecordingDialog : public LVatDialog {
 public:
  void ShowMessage(bool critical, const char* headline, const char* text) override {
    messages.push_back(std::string(critical ? "!" : "") + headline + "|" + text);
  }
  std::vector<std::string> messages;
};

// Reads a setting back in clear form. One that was not stored comes out as empty text, which the
// refused sign-ins rely on.
std::string Stored(const char* key) {
  LShortString value;
  LGetEncipheredSetting(kLMTDSection, key, &value);
  return value.c_str();
}

class VatClientTest : public LTempFolderTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(LTestStartOAuthVatPeer("vat", &g_certs, &g_peer));
  }
  static void TearDownTestSuite() {
    LTestStopOAuthVatPeer(&g_peer);
    // The opener was given the address of a fixture's m_browser, which ends with its test. SetUp
    // replaces it for the next test; after the last one it has to be cleared here.
    LSetOAuthBrowserOpener(nullptr, nullptr);
  }
  void SetUp() override {
    LTempFolderTest::SetUp();
    // Settings outlast a single test, so tokens left by an earlier sign-in are removed first;
    // otherwise the checks that nothing was stored would see the old ones.
    for (const char* key : {"AuthorizationCode", "AccessToken", "RefreshToken", "CodeVerifier"})
      LDeleteSettingAndShadow(kLMTDSection, key);
    // The peer's certificate comes from the test's own authority, so no connection to it succeeds
    // until that authority is named here.
    ASSERT_TRUE(LSetCurrentUserSetting(kLNetTrustSection, kLNetTrustFileKey, (g_certs + "/ca.pem").c_str()));
    ASSERT_TRUE(LSetCurrentUserSetting(kLMTDSection, "ApiBaseAddress", g_peer->Base().c_str()));
    ASSERT_TRUE(LSetCurrentUserSetting(kLMTDSection, "ClientId", "QzClient_0123456789abcdefghi"));
    ASSERT_TRUE(LSetEncipheredSetting(kLMTDSection, "ClientSecret", "8a3c1f6e-1d2b-4c5d-9e8f-0a1b2c3d4e5f"));
    LSetCurrentUserSetting(kLNetTrustSection, "OAuthSignInSeconds", "60");
    // An empty mode is the peer's normal behaviour; tests then switch on one deviation at a time.
    g_peer->SetMode("{}");
    g_peer->ClearLog();
    // A profile of each test's own: the tests of a shard share a process and its folders.
    m_browser.profileFolder = g_certs + "/chrome-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_browser.caFile = g_certs + "/ca.pem";
    LSetOAuthBrowserOpener(LTestChromiumOpener, &m_browser);
    m_dialog.dataFolder = PathOf("business").c_str();
    mkdir(m_dialog.dataFolder.c_str(), 0700);
    m_dialog.vatNumber = "123456789";
    m_dialog.display = {1920, 1080, 24, 800, 600, 1.0};
  }

  // Runs the whole sign-in with whichever opener is set at the time. Its outcome is read from the
  // dialog's last message, and the list is then emptied so that later checks see messages of their
  // own step.
  void SignIn() {
    AuthorizeMTDApplication(&m_wait, m_dialog);
    ASSERT_EQ(m_dialog.messages.back(), "Successful Authorization|Successful Authorization");
    m_dialog.messages.clear();
  }

  // Lists the stored obligations as "key:status:received". A missing date leaves the last part
  // empty, as in "18A2:O:". The list is sorted, so the comparisons do not depend on the order of
  // the scan.
  std::vector<std::string> ObligationKeys() {
    LShortString table;
    EXPECT_TRUE(LOpenTable(table, m_dialog.dataFolder.c_str(), "VATObligations", "ID"));
    std::vector<std::string> keys;
    LDataTableScan scan(table.c_str());
    // The scan stands on its first record from the start, and an unbound record means an empty
    // table, so the test comes before the first read.
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      LShortString status, received;
      scan.Record().GetString("Status", "", status);
      scan.Record().GetString("ReceivedDate", "", received);
      keys.push_back(std::string(scan.Record().Key()) + ":" + status.c_str() + ":" + received.c_str());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  LBlockingWaitHandler m_wait;
  RecordingDialog m_dialog;
  LTestBrowser m_browser;
};

// The third entry repeats key 18A1 with other dates and status O. If the last entry won, the table
// would show "18A1:O:" instead of "18A1:F:2024-04-20".
constexpr char kTwoObligations[] =
    R"({"obligations":[{"periodKey":"18A1","start":"2024-01-01","end":"2024-03-31","due":"2024-05-07","status":"F","received":"2024-04-20"},)"
    R"({"periodKey":"18A2","start":"2024-04-01","end":"2024-06-30","due":"2024-08-07","status":"O"},)"
    R"({"periodKey":"18A1","start":"1999-01-01","end":"1999-03-31","due":"1999-05-07","status":"O"}]})";

TEST_F(VatClientTest, ChromiumSignInThenObligationsRenewalSubmitAndView) {
  SignIn();
  // rfind with position 0 looks at the start of the text alone, so this is a prefix test.
  EXPECT_EQ(Stored("AccessToken").rfind("AT-", 0), 0u);
  EXPECT_EQ(Stored("RefreshToken").rfind("RT-", 0), 0u);
  // The browser went to the authority's page with the client, the scopes and a fresh state.
  EXPECT_NE(m_browser.lastUrl.find(g_peer->Base() + "/oauth/authorize?client_id=QzClient_0123456789abcdefghi"),
            std::string::npos);
  EXPECT_NE(m_browser.lastUrl.find("scope=read%3Avat%20write%3Avat"), std::string::npos);
  EXPECT_NE(m_browser.lastUrl.find("&state="), std::string::npos);
  // The code "CODE/1=" travels encoded in the token form; the secret too.
  std::string log = g_peer->RequestLog();
  EXPECT_NE(log.find("code=CODE%2F1%3D"), std::string::npos);
  EXPECT_NE(log.find("client_secret=8a3c1f6e-1d2b-4c5d-9e8f-0a1b2c3d4e5f"), std::string::npos);

  // Obligations: the same key twice stores the first; the earlier table content is replaced.
  g_peer->SetMode(std::string("{\"obligations_body\": ") + "\"" + std::string([] {
                    std::string s = kTwoObligations, out;
                    // The body travels as a string inside the mode's own JSON, so its quotes need
                    // a backslash. Nothing else is escaped, which is enough because the body holds
                    // no backslash or line break.
                    for (char c : s) out += c == '"' ? std::string("\\\"") : std::string(1, c);
                    return out;
                  }()) + "\"}");
  ASSERT_TRUE(RetrieveVATObligations(&m_wait, m_dialog, true)) << (m_dialog.messages.empty() ? "" : m_dialog.messages[0]);
  EXPECT_EQ(ObligationKeys(), (std::vector<std::string>{"18A1:F:2024-04-20", "18A2:O:"}));
  log = g_peer->RequestLog();
  EXPECT_NE(log.find("\"path\": \"/organisations/vat/123456789/obligations\""), std::string::npos);
  EXPECT_NE(log.find("\"Accept\": \"application/vnd.hmrc.1.0+json\""), std::string::npos);

  // The authority forgets the access token: 401 INVALID_CREDENTIALS, one renewal, then success.
  std::string oldRefresh = Stored("RefreshToken");
  // A separate process tells the peer to forget the access token. The client still has it stored
  // and learns of the loss from the 401 to its next request. The refresh token was read
  // beforehand, because the renewal replaces it.
  LTestRun({"/usr/bin/python3", "-c",
            "import ssl,sys,urllib.request as u;u.urlopen(u.Request(sys.argv[1]+'/_expire',method='DELETE'),"
            "context=ssl.create_default_context(cafile=sys.argv[2])).read()",
            g_peer->Base(), g_certs + "/ca.pem"});
  ASSERT_TRUE(RetrieveVATObligations(&m_wait, m_dialog, true));
  // A renewal stores the new refresh token as well as the new access token, while the request
  // itself must have carried the old one.
  EXPECT_NE(Stored("RefreshToken"), oldRefresh);
  EXPECT_NE(g_peer->RequestLog().find("grant_type=refresh_token&refresh_token=" + oldRefresh), std::string::npos);

  VATReturnData data;
  snprintf(data.periodKey, sizeof data.periodKey, "18A2");
  data.vatDueSales = 10.10;
  data.vatDueAcquisitions = 0;
  data.vatReclaimedCurrPeriod = 2.5;
  // Works out the two totals from the three amounts above, so it must follow them: 10.10 + 0 =
  // 10.1 due, and 10.1 - 2.5 = 7.6 net. The sales and purchase values play no part in it.
  LComputeVatReturnTotals(&data);
  data.totalValueSalesExVAT = 500;
  data.totalValuePurchasesExVAT = 12;
  ASSERT_TRUE(SubmitVATReturn(&m_wait, m_dialog, data));
  EXPECT_EQ(m_dialog.messages.back(), "Successful Submission|VAT Returns has been submitted successfully");
  // The log holds the request body as a JSON string, so each quote appears there with a backslash,
  // and that backslash is escaped once more in the literal. Amounts are sent without trailing
  // zeros, 10.10 as 10.1.
  EXPECT_NE(g_peer->RequestLog().find(
                "{\\\"periodKey\\\":\\\"18A2\\\",\\\"vatDueSales\\\":10.1,\\\"vatDueAcquisitions\\\":0,\\\"totalVatDue\\\":10.1,"
                "\\\"vatReclaimedCurrPeriod\\\":2.5,\\\"netVatDue\\\":7.6,\\\"totalValueSalesExVAT\\\":500,"),
            std::string::npos);
  // A second submission of the period is refused by the authority: a clear failure.
  EXPECT_FALSE(SubmitVATReturn(&m_wait, m_dialog, data));
  EXPECT_EQ(m_dialog.messages.back(), "!Failed Submission|VAT Returns Submission Failed");

  VATReturnData seen;
  ASSERT_TRUE(ViewVATReturn(&m_wait, m_dialog, "18A2", &seen));
  EXPECT_STREQ(seen.periodKey, "18A2");
  // The net amount comes back from the peer, so this checks the whole round trip from the
  // submitted body to the parsed reply.
  EXPECT_DOUBLE_EQ(seen.netVatDue, 7.6);
  EXPECT_EQ(seen.totalValuePurchasesExVAT, 12);
  // The peer has no return under this period key, which must end in a message and a false result.
  EXPECT_FALSE(ViewVATReturn(&m_wait, m_dialog, "99Z9", &seen));
  EXPECT_EQ(m_dialog.messages.back(), "!Viewing VAT Return Failed|Viewing VAT Return Failed");
}

TEST_F(VatClientTest, RefusedSignInsStoreNothing) {
  struct Case {
    // Each mode spoils one step: the first two the answer of the consent page, the others the
    // reply to the token request.
    const char* mode;
    bool python;
  } cases[] = {{R"({"consent": "badstate"})", false}, {R"({"consent": "deny"})", true},
               {R"({"token": "malformed"})", true},  {R"({"token": "missing"})", true},
               {R"({"token": "norefresh"})", true},  {R"({"token": "redirect"})", true},
               {R"({"token": "429"})", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    g_peer->SetMode(c.mode);
    // The opener is not set back, so the Chromium case has to come first; the cases after it run
    // with the quicker Python opener.
    if (c.python) LSetOAuthBrowserOpener(LTestPythonOpener, &m_browser);
    // Emptied in each round, so that the message checked below belongs to this case and not to the
    // one before.
    m_dialog.messages.clear();
    AuthorizeMTDApplication(&m_wait, m_dialog);
    ASSERT_FALSE(m_dialog.messages.empty());
    EXPECT_EQ(m_dialog.messages.back(), "!Authorization Failed|Failed to connect to HMRC");
    // Both tokens must be missing even where the reply carried one of them, as with "norefresh": a
    // pair is stored whole or not at all.
    EXPECT_EQ(Stored("AccessToken"), "");
    EXPECT_EQ(Stored("RefreshToken"), "");
  }
}

TEST_F(VatClientTest, ErrorRepliesAndThrottlingKeepTokensAndTable) {
  LSetOAuthBrowserOpener(LTestPythonOpener, &m_browser);
  SignIn();
  // The dates here are plain letters and are still accepted, so they are taken as text and not
  // checked for form.
  g_peer->SetMode(R"({"obligations": [{"periodKey":"18A1","start":"a","end":"b","due":"c","status":"O"}]})");
  ASSERT_TRUE(RetrieveVATObligations(&m_wait, m_dialog, true));
  // Taken after a successful retrieval, these are the values that the failures below must leave in
  // place.
  std::string access = Stored("AccessToken"), refresh = Stored("RefreshToken");

  // 429 with the authority's error body: its message under the headline, nothing changed.
  g_peer->SetMode(R"({"vat": "429"})");
  EXPECT_FALSE(RetrieveVATObligations(&m_wait, m_dialog, true));
  EXPECT_EQ(m_dialog.messages.back(),
            "!VAT Obligations Retrieval Failed|The request for the API is throttled as you have exceeded your quota.");
  // The single row stored before the throttled request is still there, so the table is not emptied
  // before a good reply has arrived.
  EXPECT_EQ(ObligationKeys(), std::vector<std::string>{"18A1:O:"});
  EXPECT_EQ(Stored("AccessToken"), access);

  // Status F without "received" ends the reading with failure; a body that is not the one
  // expected object is refused.
  for (const char* body : {R"({"obligations":[{"periodKey":"1","start":"a","end":"b","due":"c","status":"F"}]})",
                           R"({"obligations":[], "extra": 1})", R"({"obligations":{}})", "{\"obligations\": ["}) {
    // The four bodies fail for different reasons: a fulfilled obligation without its date, an
    // unknown extra member, an object where the list belongs, and a text that breaks off.
    std::string escaped;
    for (const char* p = body; *p; ++p) escaped += *p == '"' ? std::string("\\\"") : std::string(1, *p);
    g_peer->SetMode("{\"obligations_body\": \"" + escaped + "\"}");
    EXPECT_FALSE(RetrieveVATObligations(&m_wait, m_dialog, true)) << body;
  }

  // A revoked refresh token: the renewal fails, the old tokens stay stored.
  LTestRun({"/usr/bin/python3", "-c",
            "import ssl,sys,urllib.request as u\nfor p in ('/_expire','/_revoke'): u.urlopen(u.Request(sys.argv[1]+p,"
            "method='DELETE'),context=ssl.create_default_context(cafile=sys.argv[2])).read()",
            g_peer->Base(), g_certs + "/ca.pem"});
  // The normal mode is put back so that the lost tokens are the one remaining cause of failure;
  // they stay lost across a change of mode.
  g_peer->SetMode("{}");
  EXPECT_FALSE(RetrieveVATObligations(&m_wait, m_dialog, true));
  // The headline tells the two failures apart: a failed renewal reports the authorization, not the
  // retrieval of obligations.
  EXPECT_EQ(m_dialog.messages.back(), "!Authorization Failed|Failed to connect to HMRC");
  EXPECT_EQ(Stored("AccessToken"), access);
  EXPECT_EQ(Stored("RefreshToken"), refresh);
}

TEST_F(VatClientTest, OnlyHttpsBaseAddressesWithTrustedCertificates) {
  LSetOAuthBrowserOpener(LTestPythonOpener, &m_browser);
  SignIn();
  std::string access = Stored("AccessToken");
  std::string port = std::to_string(g_peer->Port());
  // The addresses differ from the good one by scheme, path, user name or query. Each must be
  // refused while the address is examined, before a connection is made.
  for (std::string base : {"http://localhost:" + port, "https://localhost:" + port + "/api", std::string("ftp://localhost"),
                           "https://user@localhost:" + port, "https://localhost:" + port + "?x=1"}) {
    SCOPED_TRACE(base);
    LSetCurrentUserSetting(kLMTDSection, "ApiBaseAddress", base.c_str());
    g_peer->ClearLog();
    m_dialog.messages.clear();
    EXPECT_FALSE(RetrieveVATObligations(&m_wait, m_dialog, true));
    EXPECT_EQ(m_dialog.messages.back(),
              "!Connection Failed|The address of the VAT service must be a secure (https) address of a host.");
    LShortString a, r;
    EXPECT_FALSE(RequestMTDTokens(&m_wait, &a, &r));
    // The log was emptied at the start of the round, so empty text here means that neither call
    // sent the peer a request.
    EXPECT_EQ(g_peer->RequestLog(), "");
  }
  // Certificates of another host name or of an authority that is not trusted: refused by TLS.
  for (const char* cert : {"wrong", "stranger", "expired"}) {
    SCOPED_TRACE(cert);
    LTestOAuthVatPeer other;
    // Each certificate gets a peer of its own, in its own folder, which lives for one round of the
    // loop. An expired certificate is refused in the same way as the other two.
    ASSERT_TRUE(other.Start(LTestHome() + "/vat-peer-" + cert, g_certs, cert));
    LSetCurrentUserSetting(kLMTDSection, "ApiBaseAddress", other.Base().c_str());
    LShortString a, r;
    EXPECT_FALSE(RequestMTDTokens(&m_wait, &a, &r));
    EXPECT_FALSE(RetrieveVATObligations(&m_wait, m_dialog, true));
    // The handshake fails before any HTTP is sent, so the stored token does not reach a host that
    // could not prove its name.
    EXPECT_EQ(other.RequestLog(), "");
    EXPECT_EQ(Stored("AccessToken"), access);
  }
  // Without the extra authority the good peer is not trusted either.
  LSetCurrentUserSetting(kLMTDSection, "ApiBaseAddress", g_peer->Base().c_str());
  LSetCurrentUserSetting(kLNetTrustSection, kLNetTrustFileKey, "");
  // The address is good again, so the trust setting is the one thing that differs from the
  // successful sign-in above.
  EXPECT_FALSE(RetrieveVATObligations(&m_wait, m_dialog, true));
  LSetCurrentUserSetting(kLNetTrustSection, kLNetTrustFileKey, (g_certs + "/ca.pem").c_str());
}

TEST(VatReturnBody, AmountsInPenceAndTrimmedZeros) {
  struct {
    double amount;
    const char* text;
  } cases[] = {{105.5, "105.5"}, {100, "100"}, {0, "0"}, {-12.25, "-12.25"}, {10.10, "10.1"}, {0.1 + 0.2, "0.3"},
               {-0.001, "0"}, {1e9 + 0.07, "1000000000.07"}};
  for (const auto& c : cases) {
    LLongString json;
    json.Append("{");
    // The member follows the opening brace without a comma. The amount is rounded to pence before
    // it is written: 0.1 + 0.2 gives 0.3 without the binary remainder, and -0.001 gives 0 without
    // a minus sign.
    AppendJsonAmount(json, "a", c.amount);
    EXPECT_EQ(std::string(json.c_str()), std::string("{\"a\":") + c.text) << c.amount;
  }
  // The text is shortened in place, so it has to be a writable array. The decimal point goes along
  // with the zeros behind it.
  char text[] = "0.000000";
  TrimNumberZeros(text);
  EXPECT_STREQ(text, "0");
  // Boxes 3 and 5 summed in pence: 0.1 + 0.2 is 0.30, and 5 is never negative.
  VATReturnData data;
  data.vatDueSales = 0.1;
  data.vatDueAcquisitions = 0.2;
  // This is 2147483648 pence, one more than a signed 32-bit number holds, so the sums need a wider
  // type. The net is 30 - 2147483648 = -2147483618, kept without its sign.
  data.vatReclaimedCurrPeriod = 21474836.48;
  LComputeVatReturnTotals(&data);
  EXPECT_EQ(LPoundsToPence(data.totalVatDue), 30);
  EXPECT_EQ(LPoundsToPence(data.netVatDue), 2147483618);
  // The number sign shows that the period key is percent-encoded inside the JSON body as well:
  // #001 is written as %23001.
  snprintf(data.periodKey, sizeof data.periodKey, "#001");
  LLongString body;
  LBuildVATReturnBody(data, &body);
  EXPECT_EQ(std::string(body.c_str()).rfind("{\"periodKey\":\"%23001\",\"vatDueSales\":0.1,", 0), 0u);
}

}  // namespace

namespace {

TEST(VatDialogFromProfile, TakesTheDataFolderAndTheCompanyNumber) {
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LShortString misc;
  ASSERT_TRUE(LOpenTable(misc, profile.DataFolder(), "Misc", "ID"));
  LDataRecord company;
  company.SetKey("Company");
  company.SetString("Number", "GB 123/456");
  // The company record must be in the table before LInitVatDialog runs, since the VAT number is
  // read from there.
  ASSERT_TRUE(LDataRecord::SaveToTable(misc.c_str(), &company));
  LVatDialog dialog;
  ASSERT_TRUE(LInitVatDialog(profile, &dialog));
  EXPECT_STREQ(dialog.dataFolder.c_str(), profile.DataFolder());
  // The number is taken over as typed, with its blank and slash, and is neither cleaned nor
  // checked at this stage.
  EXPECT_STREQ(dialog.vatNumber.c_str(), "GB 123/456");  // sent percent-encoded in every path
}

}  // namespace
