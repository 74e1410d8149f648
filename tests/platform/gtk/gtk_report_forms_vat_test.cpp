// The report windows of the main window's commands as real GTK windows under Xvfb, each opened
// through the main window's command table and worked with keys only: the Custom Reports window
// (a first form created, a field added through the field dialog), "Choose Businesses and Report"
// (a second statement chosen and shown over the ticked business), and "Making Tax Digital for
// VAT" against the test's own loopback HTTPS peer (signed in, a return submitted from the return
// dialog with its declaration ticked). Screenshots kept in QM_SCREENSHOT_DIR (GDK_SCALE 1 and 2).
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/formats/date_time.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "net/oauth/oauth_signin.h"
#include "net/oauth/oauth_support.h"
#include "reports/forms/template_report.h"
#include "reports/report_table.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "tests/support/oauth_browser.h"
#include "tests/support/oauth_vat_peer.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/progress_window.h"
#include "windows/reports/consolidated_reports_dialog.h"
#include "windows/reports/custom_reports_window.h"
#include "windows/reports/report_field_dialogs.h"
#include "windows/reports/vat_return_dialogs.h"

namespace {

// Runs commands from the main window's table and works the windows they open by keys. The steps
// for a window are handed to WhenShown before the action that opens it, and they nest where one
// dialog opens another; the command returns after its window has closed, and the results are
// checked then. Message boxes are answered by m_boxes, which keeps their titles, while this
// presenter takes the place of the report display and keeps the title of each report it is given.
// Presenters, the browser opener and the peer belong to a single test, which has to take them out
// again before it ends.
struct RecordingPresenter : LReportPresenter {
  void ShowReport(LWindow*, LReport& report) override { titles.push_back(report.Title.c_str()); }
  // Leaves an entry too, so a statement without figures ends the wait for a title and then fails
  // on the title's text rather than by running out of time.
  void ShowNoInformation(LWindow*) override { titles.push_back("(no information)"); }
  std::vector<std::string> titles;
};

class GtkReportFormsVatTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    // A skip or a fatal failure in the base SetUp ends only that function, so both are checked
    // before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    // The company's Number comes back in the VAT test as part of the request path,
    // /organisations/vat/123456789/returns, so the two have to be changed together.
    OpenBusiness("gtk-report-windows", {{"Accounts/1110.dat", "Description=Bank&Type=1"},
                                        {"Accounts/4110.dat", "Description=Sales&Type=4"},
                                        {"Misc/Company.dat", "Name=Harbour%20Cafe&Number=123456789"}});
    LInstallProgressWindow();
    LRegisterMainDialogCommands();
    // The main window has a business object of its own, opened on the same folder, and the
    // commands work on that one.
    ASSERT_TRUE(m_main.Business().Open(m_folder.c_str()));
  }
  void TearDown() override {
    // Set here as well for a test that ended before it reached its own line.
    m_boxes.stopped = true;
    // m_main is destroyed only after TearDown, so its tables are closed by hand before the base
    // class does its part.
    m_main.Business().CloseTables();
    LSetProgressTaskRunner(nullptr);
    GtkWindowTest::TearDown();
  }
  // Runs the main window's command, as its menu item, button or key does.
  void Command(int command) { EXPECT_TRUE(LDispatchMainCommand(m_main, command)); }
  void Shot(LWindow* w, const char* name) {
    Settle();
    ScreenshotOf(XidOf(w->m_platformWindow), name);
  }
  void Close(LWindow* w) {
    KeyTo(w, "Escape");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); }));
    // Ends the window when Escape did not, so that the command that opened it can return and the
    // failure is reported.
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  }

  MainDialog m_main;
  LReturnOnMessageBoxes m_boxes;
};

TEST_F(GtkReportFormsVatTest, CustomReportsCreatesAFormAndAddsAFieldWithKeys) {
  bool added = false;
  WhenShown("Custom Reports", [&](LWindow* w) {
    // The question about a first form was answered with Return ("Create").
    char text[260];
    ASSERT_TRUE(WaitFor([&] { return std::string(LPullDownGetSelectedText(w, LCustomReportIds::kForm, text)) == "Form1"; }));
    Shot(w, "gtk-custom-reports");
    WhenShown("Add New Field", [&](LWindow* d) {
      FocusForTyping(d, LFieldDialogIds::kName);
      Type("Takings");
      // The account value dialog builds the value: the last account listed, over the form's period.
      std::string account;
      // Registered before space is pressed on the button that opens the dialog. The account is
      // kept outside these steps because the value is compared with it after the dialog has gone.
      WhenShown("Edit Account Value", [&](LWindow* a) {
        FocusForTyping(a, LFieldDialogIds::kAccount);
        Key("End");
        char chosen[260];
        account = LPullDownGetSelectedText(a, LFieldDialogIds::kAccount, chosen);
        // Keeps the number in front of the first space: "4110 Sales" becomes "4110". A text
        // without a space is kept whole.
        account = account.substr(0, account.find(' '));
        Shot(a, "gtk-custom-reports-account-value");
        Key("Return");
        EXPECT_TRUE(WaitFor([&] { return !a->IsOpen(); }));
        if (a->IsOpen()) a->EndDialog(kLCmdCancel);
      });
      FocusForTyping(d, LFieldDialogIds::kEditValue);
      Key("space");
      // The dialog writes the account and the form's period as one value, for example
      // "4110:PERIODSTART:PERIODEND".
      EXPECT_TRUE(WaitFor([&] {
        char value[260];
        return std::string(LGetControlText(d, LFieldDialogIds::kValue, value, sizeof value)) ==
               account + ":PERIODSTART:PERIODEND";
      }));
      // Which account is listed last is left open, but an empty or unknown one fails here.
      EXPECT_TRUE(account == "1110" || account == "4110") << account;
      Shot(d, "gtk-custom-reports-field");
      KeyTo(d, "Return");
      EXPECT_TRUE(WaitFor([&] { return !d->IsOpen(); }));
      if (d->IsOpen()) d->EndDialog(kLCmdCancel);
    });
    FocusForTyping(w, LCustomReportIds::kAddField);
    Key("space");
    // Rows count from 0, so a hit in the first row is valid too. There is no wait here: the check
    // relies on the field dialog being finished when Key returns.
    added = LListViewFindRow(w, LCustomReportIds::kFields, 0, "Takings", 0) >= 0;
    Shot(w, "gtk-custom-reports-added");
    // Renamed in the form name dialog.
    WhenShown("Rename Report Form", [&](LWindow* d) {
      FocusForTyping(d, LFieldDialogIds::kFormName);
      // Selects the old name so that the typing replaces it and is not added to "Form1".
      Key("ctrl+a");
      Type("Harbour");
      Shot(d, "gtk-custom-reports-rename");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !d->IsOpen(); }));
      if (d->IsOpen()) d->EndDialog(kLCmdCancel);
    });
    FocusForTyping(w, LCustomReportIds::kRename);
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return std::string(LPullDownGetSelectedText(w, LCustomReportIds::kForm, text)) == "Harbour"; }));
    m_boxes.stopped = true;
    Close(w);
  });
  // Started before the command, since the question about a first form has to be answered before
  // the Custom Reports window's steps can go on.
  m_boxes.Start(this);
  Command(4053);
  EXPECT_TRUE(added);
  // The whole list is compared, so an unexpected second box fails the test as well as a missing
  // one.
  EXPECT_EQ(m_boxes.titles, std::vector<std::string>{"Create New Report Form"});
  // Loads the form anew under its new name, which shows that the rename was stored and not just
  // displayed.
  LTemplateReport form(m_main.Business());
  EXPECT_TRUE(form.Load("Harbour"));
}

TEST_F(GtkReportFormsVatTest, ConsolidatedReportsShowsTheChosenStatementWithKeys) {
  // A sale today: the statement of this month has figures.
  LShortString today;
  LFormatDate(static_cast<LTime>(time(nullptr)), today);
  LLedgerTransaction sale(today.c_str(), "C1", "General");
  // The two lines balance: 12500 on the bank account and -12500 on the sales account add up to 0.
  sale.AddLine("1110", "", 12500, "", "", "");
  sale.AddLine("4110", "", -12500, "", "", "");
  LShortString error;
  ASSERT_TRUE(PostLedgerTransaction(m_folder.c_str(), sale, error)) << error.c_str();
  sale.FreeLines();
  RecordingPresenter presenter;
  LReportPresenter* previous = LSetReportPresenter(&presenter);
  WhenShown("Choose Businesses and Report", [&](LWindow* w) {
    Shot(w, "gtk-consolidated-reports");
    FocusForTyping(w, LConsolidatedIds::kReports);
    // Home goes to row 0 whatever was selected before, and Down then gives row 1, the second
    // statement.
    Key("Home");
    Key("Down");
    EXPECT_TRUE(WaitFor([&] { return LListViewGetSelectedRow(w, LConsolidatedIds::kReports) == 1; }));
    // OK asks for the period in the report option dialog; its "View" takes this month.
    WhenShown("Select Period for the Report", [&](LWindow* period) {
      Shot(period, "gtk-consolidated-reports-period");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !period->IsOpen(); }));
      if (period->IsOpen()) period->EndDialog(kLCmdCancel);
    });
    FocusForTyping(w, kLCmdOK);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return presenter.titles.size() == 1; }));
    EXPECT_TRUE(w->IsOpen()) << "the dialog stays for the next statement";
    Shot(w, "gtk-consolidated-reports-shown");
    Close(w);
  });
  Command(4010);
  // Put back before the fatal check below, which would leave the test with the global presenter
  // pointing at a local object that is gone.
  LSetReportPresenter(previous);
  // Fatal, because the next line reads titles[0].
  ASSERT_EQ(presenter.titles.size(), 1u);
  EXPECT_NE(presenter.titles[0].find("Income"), std::string::npos) << presenter.titles[0];
}

TEST_F(GtkReportFormsVatTest, VatReturnsSignsInAndSubmitsAReturnWithKeys) {
  std::string certs;
  LTestOAuthVatPeer* peer = nullptr;
  ASSERT_TRUE(LTestStartOAuthVatPeer("gtkvat", &certs, &peer));
  // Removes what an earlier sign-in may have stored, so that the window starts without an
  // authorization.
  for (const char* key : {"AuthorizationCode", "AccessToken", "RefreshToken", "CodeVerifier"})
    LDeleteSettingAndShadow(kLMTDSection, key);
  // The peer's certificate is vouched for by the test's own ca.pem, so the program is given that
  // file here and the test browser gets the same one below.
  ASSERT_TRUE(LSetCurrentUserSetting(kLNetTrustSection, kLNetTrustFileKey, (certs + "/ca.pem").c_str()));
  ASSERT_TRUE(LSetCurrentUserSetting(kLMTDSection, "ApiBaseAddress", peer->Base().c_str()));
  ASSERT_TRUE(LSetCurrentUserSetting(kLMTDSection, "ClientId", "QzClient_0123456789abcdefghi"));
  ASSERT_TRUE(LSetEncipheredSetting(kLMTDSection, "ClientSecret", "8a3c1f6e-1d2b-4c5d-9e8f-0a1b2c3d4e5f"));
  LTestBrowser browser;
  browser.caFile = certs + "/ca.pem";
  browser.profileFolder = certs + "/profile";
  LSetOAuthBrowserOpener(LTestPythonOpener, &browser);
  RecordingPresenter presenter;
  LReportPresenter* previous = LSetReportPresenter(&presenter);
  // The reply body is JSON held as a string inside the JSON of the mode, hence the escaped quotes.
  // It offers one period, 18A2, with status O, still open for a return.
  peer->SetMode(
      R"({"obligations_body": "{\"obligations\":[{\"periodKey\":\"18A2\",\"start\":\"2024-04-01\",\"end\":\"2024-06-30\",\"due\":\"2024-08-07\",\"status\":\"O\"}]}"})");
  WhenShown("Making Tax Digital for VAT", [&](LWindow* w) {
    Shot(w, "gtk-vat-returns");
    FocusForTyping(w, LVatIds::kAuthorize);
    Key("space");
    WhenShown("Submit VAT Returns", [&](LWindow* r) {
      Shot(r, "gtk-vat-return");
      FocusForTyping(r, LVatIds::kDeclaration);
      Key("space");
      // The tick comes from a real key press, so it is awaited before Return submits the dialog.
      EXPECT_TRUE(WaitFor([&] { return LCheckBoxGetState(r, LVatIds::kDeclaration); }));
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !r->IsOpen(); }));
      if (r->IsOpen()) r->EndDialog(kLCmdCancel);
    });
    FocusForTyping(w, LVatIds::kSubmit);
    Key("space");
    // The authority now holds the period as fulfilled: its return is viewed as a report.
    peer->SetMode(
        R"({"obligations_body": "{\"obligations\":[{\"periodKey\":\"18A2\",\"start\":\"2024-04-01\",\"end\":\"2024-06-30\",\"due\":\"2024-08-07\",\"status\":\"F\",\"received\":\"2024-07-02\"}]}"})");
    WhenShown("Select Period for VAT Return", [&](LWindow* p) {
      Shot(p, "gtk-vat-period");
      Key("Return");
      EXPECT_TRUE(WaitFor([&] { return !p->IsOpen(); }));
      if (p->IsOpen()) p->EndDialog(kLCmdCancel);
    });
    FocusForTyping(w, LVatIds::kView);
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return !presenter.titles.empty(); }));
    m_boxes.stopped = true;
    Close(w);
  });
  m_boxes.Start(this);
  Command(1003);
  // Both boxes have to appear once and in this order: the sign-in comes before the submission.
  EXPECT_EQ(m_boxes.titles, (std::vector<std::string>{"Successful Authorization", "Successful Submission"}));
  const std::string log = peer->RequestLog();
  size_t posts = 0;
  // Each search starts one character after the last hit, so no hit is counted twice. One POST in
  // the log means that the return was sent a single time.
  for (size_t at = log.find("\"POST\", \"path\": \"/organisations/vat/123456789/returns\""); at != std::string::npos;
       at = log.find("\"POST\", \"path\": \"/organisations/vat/123456789/returns\"", at + 1))
    ++posts;
  EXPECT_EQ(posts, 1u) << log;
  EXPECT_NE(log.find("Gov-Client-Window-Size"), std::string::npos);
  LSetReportPresenter(previous);
  EXPECT_EQ(presenter.titles, std::vector<std::string>{"VAT Return"});
  // The opener holds the address of the local browser object, so it is taken out before that
  // object goes.
  LSetOAuthBrowserOpener(nullptr, nullptr);
  LTestStopOAuthVatPeer(&peer);
}

}  // namespace
