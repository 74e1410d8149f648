// The VAT return dialogs driven headless against the test's own loopback HTTPS peer that speaks
// the VAT interface's requests and answers: sign-in through a browser stand-in (state checked),
// the obligations shown as a report, the boxes computed from the books and submitted once, a
// fulfilled return viewed; every request's headers read back from the peer's log. The refusals:
// no VAT number, no open or fulfilled period, empty or unticked boxes, a bad state, a garbled
// answer, and a server that never answers (cancelled from the progress window, nothing sent again).
#include "windows/reports/vat_return_dialogs.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/json.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "net/oauth/oauth_signin.h"
#include "net/oauth/oauth_support.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/net_peers.h"
#include "tests/support/oauth_browser.h"
#include "tests/support/oauth_vat_peer.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/progress_window.h"

namespace {

namespace VatIds = LVatIds;

std::string g_certs;
LTestOAuthVatPeer* g_peer = nullptr;

LWindow* VatReturnDialogsModal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}

std::string VatReturnDialogsText(LWindow* w, int id) {
  char buffer[260] = {};
  return LGetControlText(w, id, buffer, sizeof buffer) ? buffer : "";
}

// Keeps the title and cells of each report shown.
struct VatRecordingPresenter : LReportPresenter {
  void ShowReport(LWindow*, LReport& report) override {
    titles.push_back(report.Title.c_str());
    subtitles.push_back(report.Subtitle.c_str());
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : report.Rows()) {
      std::vector<std::string> cells;
      for (int i = 0; i < row->CellCount(); ++i) cells.push_back(row->CellText(i));
      rows.push_back(cells);
    }
    shown.push_back(rows);
  }
  void ShowNoInformation(LWindow*) override { titles.push_back("(no information)"); }
  std::vector<std::string> titles, subtitles;
  std::vector<std::vector<std::vector<std::string>>> shown;
};

// The peer's requests, one parsed JSON object per line.
std::vector<std::unique_ptr<LJsonValue>> Requests() {
  std::vector<std::unique_ptr<LJsonValue>> out;
  const std::string log = g_peer->RequestLog();
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    LJsonParseState state;
    LBlockingWaitHandler wait;
    auto value = std::make_unique<LJsonValue>();
    if (LJsonValue::Parse(state, wait, *value, log.substr(start, end - start).c_str()) == 0) out.push_back(std::move(value));
    start = end + 1;
  }
  return out;
}

std::string Member(const LJsonValue& object, const char* name) {
  const LJsonMember* m = object.FindMember(name);
  return m && m->value.GetType() == LJsonValue::kString ? m->value.Text().c_str() : "";
}
std::string Header(const LJsonValue& request, const char* name) {
  const LJsonMember* headers = request.FindMember("headers");
  return headers ? Member(headers->value, name) : "";
}

constexpr char kObligations[] =
    R"({"obligations": [)"
    R"({"periodKey":"18A1","start":"2024-01-01","end":"2024-03-31","due":"2024-05-07","status":"F","received":"2024-04-20"},)"
    R"({"periodKey":"18A2","start":"2024-04-01","end":"2024-06-30","due":"2024-08-07","status":"O"}]})";

class VatReturnDialogsTest : public LReportsTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LTestStartOAuthVatPeer("vatdlg", &g_certs, &g_peer)); }
  static void TearDownTestSuite() {
    LTestStopOAuthVatPeer(&g_peer);
    LSetOAuthBrowserOpener(nullptr, nullptr);
  }

  void SetUp() override {
    LReportsTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LInstallProgressWindow();
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
    m_previousPresenter = LSetReportPresenter(&m_presenter);
    // The peer answers in real time; the headless loop's clock is virtual.
    LSetVatRequestWaitHandler(&m_wait);
    for (const char* key : {"AuthorizationCode", "AccessToken", "RefreshToken", "CodeVerifier"})
      LDeleteSettingAndShadow(kLMTDSection, key);
    ASSERT_TRUE(LSetCurrentUserSetting(kLNetTrustSection, kLNetTrustFileKey, (g_certs + "/ca.pem").c_str()));
    ASSERT_TRUE(LSetCurrentUserSetting(kLMTDSection, "ApiBaseAddress", g_peer->Base().c_str()));
    ASSERT_TRUE(LSetCurrentUserSetting(kLMTDSection, "ClientId", "QzClient_0123456789abcdefghi"));
    ASSERT_TRUE(LSetEncipheredSetting(kLMTDSection, "ClientSecret", "8a3c1f6e-1d2b-4c5d-9e8f-0a1b2c3d4e5f"));
    LSetCurrentUserSetting(kLNetTrustSection, "OAuthSignInSeconds", "60");
    m_browser.caFile = g_certs + "/ca.pem";
    m_browser.profileFolder = g_certs + "/profile";
    LSetOAuthBrowserOpener(LTestPythonOpener, &m_browser);
    g_peer->SetMode(std::string(R"({"obligations_body": )") + Quoted(kObligations) + "}");
    g_peer->ClearLog();
    Put("Misc", "Company", {{"Number", "123456789"}, {"Name", "Harbour Cafe"}});
    SetUpBooks();
  }
  void TearDown() override {
    LSetReportPresenter(m_previousPresenter);
    LSetVatRequestWaitHandler(nullptr);
    LHeadlessDriver::Settle();
    LSetProgressTaskRunner(nullptr);
    LInstallBackend(nullptr);
    delete m_backend;
    LReportsTest::TearDown();
  }

  static std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
  }

  // The second quarter of 2024: an invoice to a French customer, a cash sale, bills from France,
  // the United Kingdom and the United States, and a rent cheque with its VAT.
  void SetUpBooks() {
    AddAccount("2200", "VAT collected", 2);
    AddAccount("1300", "VAT paid", 1);
    Put("Misc", "Tax", {{"TaxAccountPayable1", "VAT collected"}, {"TaxAccountPaid1", "VAT paid"}});
    Put("Customers", "Acme", {{"CustomerCountryCode", "FR"}});
    Put("Invoices", "INV1",
        {{"Customer", "Acme"}, {"Total", "12000"}, {"ShippingCosts", "0"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "2000"}});
    Post3("2024-04-05", "INV1", "Sales", {{"1200", 12000}, {"4110", -10000}, {"2200", -2000}});
    Post3("2024-04-06", "CS9", "Receipts", {{"1110", 600}, {"4110", -500}, {"2200", -100}});
    Put("Suppliers", "S1", {{"Name", "Paris Paper"}, {"CountryCode", "FR"}});
    Put("Suppliers", "S2", {{"Name", "Leeds Ltd"}, {"CountryCode", "GB"}});
    Put("Suppliers", "S3", {{"Name", "Ohio Inc"}, {"CountryCode", "US"}});
    const char* bills[][4] = {{"B1", "Paris Paper", "6000", "1000"}, {"B2", "leeds ltd", "3600", "600"},
                              {"B3", "Ohio Inc", "2400", "400"}};
    for (const auto& b : bills) {
      Put("Bills", b[0], {{"Supplier", b[1]}, {"Total", b[2]}, {"TotalVatPaid", b[3]}});
      Post3("2024-05-02", b[0], "Purchases", {{"6110", std::stoll(b[2])}, {"2100", -std::stoll(b[2])}});
    }
    Post3("2024-05-03", "CHQ7", "Payments", {{"6110", 1000}, {"1300", 200}, {"1110", -1200}});
    Post3("2024-07-01", "LATE", "Receipts", {{"1110", 99900}, {"4110", -99900}});  // after the period
  }
  void Post3(const char* date, const char* reference, const char* journal,
             const std::vector<std::pair<const char*, int64_t>>& lines) {
    LLedgerTransaction txn(date, reference, journal);
    for (const auto& [account, amount] : lines) txn.AddLine(account, "line", amount, "clerk", "", "");
    LShortString error;
    EXPECT_TRUE(PostLedgerTransaction(Data(), txn, error)) << error.c_str();
    txn.FreeLines();
  }

  // Scripts the next modal window as a T.
  template <class T>
  void ScriptModal(const std::function<void(T*)>& step) {
    m_backend->ScriptModalStep([step] {
      T* w = dynamic_cast<T*>(VatReturnDialogsModal());
      ASSERT_TRUE(w) << "the modal window is not the one expected";
      LHeadlessDriver::Settle();
      step(w);
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
  }
  // Runs the main dialog with step inside it.
  void RunMain(const std::function<void(MTDForVATDialog*)>& step) {
    ScriptModal<MTDForVATDialog>(step);
    EXPECT_TRUE(OpenMTDForVATDialog(nullptr, m_profile));
  }
  std::vector<std::string> AlertTexts() const {
    std::vector<std::string> out;
    for (const auto& a : m_backend->ShownAlerts()) out.push_back(a.messageText + "|" + a.informativeText);
    return out;
  }
  void Press(LWindow* w, int id) {
    EXPECT_TRUE(LHeadlessDriver::ClickControl(w, id)) << id;
    LHeadlessDriver::Settle();
  }

  LHeadlessBackend* m_backend = nullptr;
  VatRecordingPresenter m_presenter;
  LReportPresenter* m_previousPresenter = nullptr;
  LTestBrowser m_browser;
  LBlockingWaitHandler m_wait;
};

TEST_F(VatReturnDialogsTest, SignInObligationsSubmitAndViewWithTheFraudPreventionHeaders) {
  std::vector<std::string> boxes;
  RunMain([&](MTDForVATDialog* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Making Tax Digital for VAT");
    EXPECT_FALSE(LIsControlEnabled(w, VatIds::kLiabilities));
    EXPECT_FALSE(LIsControlEnabled(w, VatIds::kPayments));
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kAuthorize);
    ASSERT_EQ(AlertTexts().back(), "Successful Authorization|Successful Authorization") << testing::PrintToString(AlertTexts());
    EXPECT_NE(m_browser.lastUrl.find("&state="), std::string::npos);

    Press(w, VatIds::kObligations);
    ASSERT_EQ(m_presenter.titles.back(), "VAT Obligations");
    EXPECT_EQ(m_presenter.shown.back(),
              (std::vector<std::vector<std::string>>{{"2024-01-01", "2024-03-31", "2024-05-07", "F", "2024-04-20"},
                                                     {"2024-04-01", "2024-06-30", "2024-08-07", "O", ""}}));

    // The return dialog: the open period, its boxes from the books, the declaration ticked.
    ScriptModal<SubmitVATReturnDialog>([&](SubmitVATReturnDialog* r) {
      EXPECT_EQ(r->m_platformWindow->Title(), "Submit VAT Returns");
      EXPECT_EQ(LPullDownGetCount(r, VatIds::kPeriod), 1);
      char period[260];
      EXPECT_STREQ(LPullDownGetSelectedText(r, VatIds::kPeriod, period), "2024-04-01 to 2024-06-30");
      for (int box = 1; box <= 9; ++box) boxes.push_back(VatReturnDialogsText(r, LVatBoxInput(box)));
      Press(r, kLCmdOK);
      EXPECT_EQ(r->BubbleTipText(), "Need to finalised VAT Return submission by ticking the check box");
      EXPECT_EQ(r->BubbleTipTarget(), VatIds::kDeclaration);
      LCheckBoxSetState(r, VatIds::kDeclaration, true);
      Press(r, kLCmdOK);
      EXPECT_FALSE(r->IsOpen());
    });
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kSubmit);
    EXPECT_EQ(AlertTexts().back(), "Successful Submission|VAT Returns has been submitted successfully")
        << testing::PrintToString(AlertTexts()) << w->BubbleTipText();

    // The authority now counts the period as fulfilled; its return is the one it keeps.
    g_peer->SetMode(std::string(R"({"obligations_body": )") +
                    Quoted(R"({"obligations": [{"periodKey":"18A2","start":"2024-04-01","end":"2024-06-30",)"
                           R"("due":"2024-08-07","status":"F","received":"2024-07-02"}]})") +
                    "}");
    ScriptModal<SelectVATPeriodDialog>([&](SelectVATPeriodDialog* p) {
      EXPECT_EQ(p->m_platformWindow->Title(), "Select Period for VAT Return");
      char period[260];
      EXPECT_STREQ(LPullDownGetSelectedText(p, VatIds::kPeriod, period), "2024-04-01 to 2024-06-30");
      Press(p, kLCmdOK);
    });
    Press(w, VatIds::kView);
  });
  EXPECT_EQ(boxes, (std::vector<std::string>{"$21.00", "$10.00", "$31.00", "$8.00", "$23.00", "$105.00", "$40.00",
                                             "$100.00", "$50.00"}));
  ASSERT_EQ(m_presenter.titles.back(), "VAT Return");
  EXPECT_EQ(m_presenter.subtitles.back(), "2024-04-01 to 2024-06-30");
  const auto& rows = m_presenter.shown.back();
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"VAT due on sales and other outputs:", "$21.00"}));
  EXPECT_EQ(rows[8], (std::vector<std::string>{"VAT to be paid to HMRC or reclaimed by you (difference between boxes 3 and 4):",
                                               "$23.00"}));
  EXPECT_EQ(rows[10][1], "$105.00");
  EXPECT_EQ(rows[1], (std::vector<std::string>{"", ""}));

  // Each request the peer saw: the token request without the fraud-prevention headers, every
  // other one with them and the bearer token; the return was sent once.
  int posts = 0;
  std::string body;
  for (const auto& parsed : Requests()) {
    const LJsonValue& request = *parsed;
    const std::string path = Member(request, "path");
    if (path == "/oauth/authorize" || path == "/oauth/consent") continue;
    if (path == "/oauth/token") {
      EXPECT_EQ(Header(request, "Gov-Client-Connection-Method"), "");
      continue;
    }
    SCOPED_TRACE(path);
    EXPECT_EQ(Header(request, "Accept"), "application/vnd.hmrc.1.0+json");
    EXPECT_EQ(Header(request, "Authorization").rfind("Bearer AT-", 0), 0u);
    EXPECT_EQ(Header(request, "Gov-Client-Connection-Method"), "DESKTOP_APP_DIRECT");
    for (const char* name : {"Gov-Client-Device-ID", "Gov-Client-User-IDs", "Gov-Client-Timezone",
                             "Gov-Client-Screens", "Gov-Client-Window-Size", "Gov-Vendor-Version"})
      EXPECT_NE(Header(request, name), "") << name;
    EXPECT_NE(Header(request, "Gov-Client-Screens").find("colour-depth=24"), std::string::npos);
    if (Member(request, "method") == "POST") {
      ++posts;
      body = Member(request, "body");
      EXPECT_EQ(path, "/organisations/vat/123456789/returns");
    }
  }
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(body,
            R"({"periodKey":"18A2","vatDueSales":21,"vatDueAcquisitions":10,"totalVatDue":31,"vatReclaimedCurrPeriod":8,)"
            R"("netVatDue":23,"totalValueSalesExVAT":105,"totalValuePurchasesExVAT":40,"totalValueGoodsSuppliedExVAT":100,)"
            R"("totalAcquisitionsExVAT":50,"finalised":true})");
  // The obligations went with the dialog; no token was shown in any box.
  EXPECT_EQ(LCountOpenVatObligations(Data()), 0);
  LShortString access;
  LGetEncipheredSetting(kLMTDSection, "AccessToken", &access);
  for (const std::string& text : AlertTexts()) EXPECT_EQ(text.find(access.c_str()), std::string::npos);
}

TEST_F(VatReturnDialogsTest, RefusalsInWordsBeforeAnythingIsSent) {
  // Without a VAT number the three buttons only tell so.
  Put("Misc", "Company", {{"Number", ""}});
  RunMain([&](MTDForVATDialog* w) {
    for (int id : {VatIds::kObligations, VatIds::kSubmit, VatIds::kView}) {
      Press(w, id);
      EXPECT_EQ(w->BubbleTipText(), "Please enter your VAT registration number in Options to proceed.");
      EXPECT_EQ(w->BubbleTipTarget(), id);
    }
  });
  EXPECT_EQ(g_peer->RequestLog(), "");

  // Not signed in: the authority is not asked and the user is told to sign in.
  Put("Misc", "Company", {{"Number", "123456789"}});
  RunMain([&](MTDForVATDialog* w) {
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kObligations);
    EXPECT_EQ(AlertTexts().back(), "VAT Obligations Retrieval Failed|Please authorize application to connect to HMRC");
  });
  EXPECT_EQ(g_peer->RequestLog(), "");

  // A sign-in whose redirect carries another state stores nothing.
  g_peer->SetMode(R"({"consent": "badstate"})");
  RunMain([&](MTDForVATDialog* w) {
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kAuthorize);
    EXPECT_EQ(AlertTexts().back(), "Authorization Failed|Failed to connect to HMRC");
  });
  LShortString access;
  LGetEncipheredSetting(kLMTDSection, "AccessToken", &access);
  EXPECT_TRUE(access.IsEmpty());

  // Signed in: all periods fulfilled, then none fulfilled.
  g_peer->SetMode("{}");
  struct Case {
    const char* obligations;
    int button;
    const char* tip;
  } const cases[] = {
      {R"({"obligations":[{"periodKey":"A","start":"2024-01-01","end":"2024-03-31","due":"2024-05-07","status":"F","received":"2024-04-20"},)"
       R"({"periodKey":"B","start":"2024-04-01","end":"2024-06-30","due":"","status":"O"}]})",
       VatIds::kSubmit, "No open obligations found"},
      {R"({"obligations":[{"periodKey":"B","start":"2024-04-01","end":"2024-06-30","due":"2024-08-07","status":"O"}]})",
       VatIds::kView, "No fulfilled obligations found"},
  };
  RunMain([&](MTDForVATDialog* w) {
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kAuthorize);
    for (const Case& c : cases) {
      g_peer->SetMode(std::string(R"({"obligations_body": )") + Quoted(c.obligations) + "}");
      Press(w, c.button);
      EXPECT_EQ(w->BubbleTipText(), c.tip);
    }
  });

  // Boxes that cannot be sent: refused at their input, the dialog stays open.
  g_peer->SetMode(std::string(R"({"obligations_body": )") + Quoted(kObligations) + "}");
  RunMain([&](MTDForVATDialog* w) {
    ScriptModal<SubmitVATReturnDialog>([&](SubmitVATReturnDialog* r) {
      LCheckBoxSetState(r, VatIds::kDeclaration, true);
      struct Entry {
        int box;
        const char* text;
        const char* tip;
      } const entries[] = {
          {1, "", "Missing required parameter. Box 1 is empty."},
          {9, " ", "Missing required parameter. Box 9 is empty."},
          {5, "100000000000.00", "Value out of range. The value must be between 0.00 and 99999999999.99"},
          {5, "-0.01", "Value out of range. The value must be between 0.00 and 99999999999.99"},
          {2, "ten pounds", "Box 2 is not an amount."},
          {6, "99999999999.00", "Value out of range. The value must be between -2147483648 and 2147483647"},
      };
      for (const Entry& e : entries) {
        SCOPED_TRACE(e.text);
        const std::string before = VatReturnDialogsText(r, LVatBoxInput(e.box));
        LSetControlText(r, LVatBoxInput(e.box), e.text);
        Press(r, kLCmdOK);
        EXPECT_TRUE(r->IsOpen());
        EXPECT_EQ(r->BubbleTipText(), e.tip);
        EXPECT_EQ(r->BubbleTipTarget(), LVatBoxInput(e.box));
        LSetControlText(r, LVatBoxInput(e.box), before.c_str());
      }
    });
    Press(w, VatIds::kSubmit);
  });
  for (const auto& request : Requests()) {
    if (Member(*request, "path") != "/oauth/token") {
      EXPECT_NE(Member(*request, "method"), "POST") << Member(*request, "path");
    }
  }
}

TEST_F(VatReturnDialogsTest, AGarbledOrSilentServerIsRefusedInWordsAndNothingIsSentTwice) {
  RunMain([&](MTDForVATDialog* w) {
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kAuthorize);
    // A body that is not the obligations object.
    g_peer->SetMode(R"({"obligations_body": "<html>garbage</html>"})");
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kObligations);
    EXPECT_EQ(m_presenter.titles.size(), 0u);
    // Throttled: the authority's words.
    g_peer->SetMode(R"({"vat": "429"})");
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kObligations);
    EXPECT_EQ(AlertTexts().back(),
              "VAT Obligations Retrieval Failed|The request for the API is throttled as you have exceeded your quota.");
  });
  EXPECT_EQ(m_presenter.titles.size(), 0u);

  // A server that takes the connection and never answers, with the requests in the progress
  // window: the user cancels after a while; the failure is told and nothing is retried.
  LSetVatRequestWaitHandler(nullptr);
  int connections = 0;
  LTestScriptedServer silent(
      [&](int, const std::atomic<bool>& stop) {
        ++connections;
        LTestScriptedServer::Hold(stop);
      },
      4);
  ASSERT_TRUE(LSetCurrentUserSetting(kLMTDSection, "ApiBaseAddress",
                                     ("https://localhost:" + std::to_string(silent.Port())).c_str()));
  struct Canceller : LTimerCallback {
    void OnTimer(uint64_t) override {
      if (LWindow* shown = LCurrentProgressWindow()) {
        cancelled = true;
        LHeadlessDriver::ClickControl(shown, kLCmdCancel);
      }
    }
    bool cancelled = false;
  } canceller;
  RunMain([&](MTDForVATDialog* w) {
    m_backend->AddTimer(30000, &canceller);
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kObligations);
    EXPECT_TRUE(canceller.cancelled);
    EXPECT_EQ(AlertTexts().back(), "VAT Obligations Retrieval Failed|VAT Obligations Retrieval Failed");
  });
  EXPECT_LE(connections, 1);
  EXPECT_EQ(m_presenter.titles.size(), 0u);
}

TEST_F(VatReturnDialogsTest, TwinPeriodsTakeTheLaterKeyAndAnUnknownSupplierLeavesTheBoxesEmpty) {
  // Two open obligations of one period: one entry per record, both the later record's key.
  g_peer->SetMode(std::string(R"({"obligations_body": )") +
                  Quoted(R"({"obligations":[{"periodKey":"K1","start":"2024-04-01","end":"2024-06-30","due":"2024-08-07","status":"O"},)"
                         R"({"periodKey":"K2","start":"2024-04-01","end":"2024-06-30","due":"2024-08-07","status":"O"}]})") +
                  "}");
  // A bill whose supplier is no record stops the sums: the boxes stay empty and OK says so.
  Put("Bills", "B9", {{"Supplier", "Nobody Known"}, {"Total", "100"}, {"TotalVatPaid", "20"}});
  Post3("2024-05-09", "B9", "Purchases", {{"6110", 100}, {"2100", -100}});
  RunMain([&](MTDForVATDialog* w) {
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kAuthorize);
    ScriptModal<SubmitVATReturnDialog>([&](SubmitVATReturnDialog* r) {
      EXPECT_EQ(LPullDownGetCount(r, VatIds::kPeriod), 2);
      EXPECT_EQ(r->Problem(), "The supplier \"Nobody Known\" of bill B9 cannot be found.");
      for (int box = 1; box <= 9; ++box) EXPECT_EQ(VatReturnDialogsText(r, LVatBoxInput(box)), "") << box;
      LCheckBoxSetState(r, VatIds::kDeclaration, true);
      Press(r, kLCmdOK);
      EXPECT_TRUE(r->IsOpen());
      EXPECT_EQ(r->BubbleTipText(), "Missing required parameter. Box 1 is empty.");
    });
    Press(w, VatIds::kSubmit);
  });
  std::vector<LVatPeriodEntry> periods;
  Put("VATObligations", "K1", {{"StartDate", "2024-04-01"}, {"EndDate", "2024-06-30"}, {"Status", "O"}});
  Put("VATObligations", "K2", {{"StartDate", "2024-04-01"}, {"EndDate", "2024-06-30"}, {"Status", "O"}});
  LListVatPeriods(Data(), LVatPeriodFilter::kNotFulfilled, periods);
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_EQ(periods[0].key, periods[1].key);
  LClearVatObligations(Data());
}

// Waits as the blocking handler does, in short slices, and cancels (as the progress window's
// Cancel does) once the peer has received a submitted return.
class CancelOnceSubmitted : public LBlockingWaitHandler {
 public:
  bool Idle() override { return Submitted(); }
  int WaitForDescriptor(int fd, int timeoutMs) override {
    for (int waited = 0; timeoutMs < 0 || waited < timeoutMs; waited += 50) {
      if (Submitted()) return 1;
      const int rc = LBlockingWaitHandler::WaitForDescriptor(fd, 50);
      if (rc != 2) return rc;
    }
    return 2;
  }
  static bool Submitted() { return g_peer->RequestLog().find("\"POST\", \"path\": \"/organisations/vat/") != std::string::npos; }
};

TEST_F(VatReturnDialogsTest, ASubmissionAnsweredLateIsToldAsFailedAndNeverSentAgain) {
  RunMain([&](MTDForVATDialog* w) {
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kAuthorize);
    g_peer->SetMode(std::string(R"({"hold_returns": 30, "obligations_body": )") + Quoted(kObligations) + "}");
    ScriptModal<SubmitVATReturnDialog>([&](SubmitVATReturnDialog* r) {
      LCheckBoxSetState(r, VatIds::kDeclaration, true);
      Press(r, kLCmdOK);
    });
    CancelOnceSubmitted cancelling;
    LSetVatRequestWaitHandler(&cancelling);
    m_backend->ScriptAlertAnswer(0);
    Press(w, VatIds::kSubmit);
    LSetVatRequestWaitHandler(&m_wait);
    EXPECT_EQ(AlertTexts().back(), "Failed Submission|VAT Returns Submission Failed");
  });
  int posts = 0;
  for (const auto& request : Requests()) {
    if (Member(*request, "method") == "POST" && Member(*request, "path") != "/oauth/token") ++posts;
  }
  EXPECT_EQ(posts, 1);
}

TEST(VatReturnReadingTest, BoxesFiveToNineAreWholeUnitsAndTheTotalsFollowTheSigns) {
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  std::string texts[9] = {"120.00", "0.00", "120.00", "150.00", "30.00", "1234.99", "-7.50", "0", "12"};
  VATReturnData data;
  int box = 0;
  std::string message;
  ASSERT_TRUE(LReadVatReturnBoxes(profile, texts, &data, &box, &message)) << message;
  EXPECT_DOUBLE_EQ(data.vatDueSales, 120.0);
  EXPECT_DOUBLE_EQ(data.netVatDue, 30.0);
  EXPECT_EQ(data.totalValueSalesExVAT, 1234);
  EXPECT_EQ(data.totalValuePurchasesExVAT, -7);
  // Box 1 of 120.00 and box 4 of 150.00: box 3 120.00 and box 5 30.00.
  LVatReturnSums sums;
  sums.box1 = 12000;
  sums.box4 = -15000;
  std::string shown[9];
  LFormatVatReturnBoxes(profile, sums, shown);
  EXPECT_EQ(shown[2], "$120.00");
  EXPECT_EQ(shown[4], "$30.00");
  // A return of 7.60 shows 7.60, not 7.59.
  VATReturnData seven;
  seven.netVatDue = 7.6;
  VATReturnReport report(&profile, seven, "2024-01-01 to 2024-03-31");
  report.Generate(nullptr);
  EXPECT_STREQ(report.RowAt(8)->CellText(1), "$7.60");
}

}  // namespace
