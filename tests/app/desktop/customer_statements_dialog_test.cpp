// The "Customer Statements" dialog headless: every control of the layout at its rectangle, the
// buttons only when asked for; Check All and the row check boxes, the period and sort choices and
// the refusals of OK; statements saved as PDF through the dialog and e-mailed to a real SMTP server
// on loopback, read back with python's email package and pdftotext.
#include "app/desktop/customer_statements_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "layout/document_composers.h"
#include "net/tls_session.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/headless/headless_list_peer.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "tests/layout/layout_fixture.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/headless_window_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "windows/output/document_output.h"

namespace {

// Finds the LWindow of the dialog now running modally, or null if there is none. It is meant for
// use inside a scripted step, while DoModal has not yet returned.
LWindow* CustomerStatementsModalDialog() {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  return modal ? LWindowOfView(modal->ContentView()) : nullptr;
}

using CustomerStatementsLayoutTest = HeadlessWindowTest;

// Lays the dialog's controls straight into the fixture's window, without running a modal dialog,
// and compares each with a table of ids, texts and rectangles.
TEST_F(CustomerStatementsLayoutTest, EveryControlSitsAtItsRectangleAndTheButtonsComeOnlyWhenAsked) {
  // A nonzero origin with different x and y shows up a control that ignores the offset or swaps
  // the two. Control 102, for example, is given as 18, 14 and must land at 25, 19.
  const int x0 = 7, y0 = 5;
  LayOutCustomerStatementsDialog(&window, x0, y0, false);
  struct Case {
    int id;
    const char* text;
    LPointRect frame;  // relative to x0, y0
  } const cases[] = {
      {102, "Customer Filter", {18, 14, 444, 270}},
      {103, "Check All", {30, 40, 418, 21}},
      {104, nullptr, {30, 66, 418, 204}},
      {105, "Sort by Date", {18, 294, 444, 21}},
      {108, "Descending", {42, 320, 420, 21}},
      {109, "Ascending", {42, 346, 420, 21}},
      {110, "Select Period", {18, 382, 444, 156}},
      {112, "Automatically use month or oldest due", {30, 408, 418, 21}},
      {113, "Enter statement period", {30, 434, 418, 21}},
      {116, "Start date:", {54, 472, 209, 21}},
      {115, nullptr, {264, 470, 184, 0}},
      {118, "End date:", {54, 504, 209, 21}},
      {117, nullptr, {264, 502, 184, 0}},
      {120, "Print", {18, 548, 136, 21}},
      {121, "Print Preview", {162, 548, 136, 21}},
      {122, "Email", {306, 548, 156, 21}},
      {123, "Fax", {18, 574, 136, 21}},
      {124, "Save as PDF", {162, 574, 300, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LCocoaView* view = LFindControl(window.m_view, c.id);
    ASSERT_NE(view, nullptr);
    const LPointRect& f = view->Frame();
    EXPECT_EQ(f.x, x0 + c.frame.x);
    EXPECT_EQ(f.y, y0 + c.frame.y);
    EXPECT_EQ(f.width, c.frame.width);
    // A height of 0 in the table means the height is not checked, as for the date pickers 115 and
    // 117. Their position and width still are.
    if (c.frame.height > 0) {
      EXPECT_EQ(f.height, c.frame.height);
    }
    // Rows with null text, the list 104 and the two pickers, have no caption to compare.
    if (c.text) {
      char text[260];
      EXPECT_STREQ(LGetControlText(&window, c.id, text, sizeof text), c.text);
    }
  }
  // The loop only proved that some view has id 104; this proves that it is a list view.
  EXPECT_NE(LFindListView(&window, 104), nullptr);
  // The three radio groups are apart: choosing one of a group leaves the others' choice.
  LRadioButtonSetState(&window, 109, true);
  // Control 109 was chosen just before, in the sort group. If the groups were joined, this choice
  // or the next one would clear it.
  LRadioButtonSetState(&window, 112, true);
  LRadioButtonSetState(&window, 124, true);
  EXPECT_TRUE(LRadioButtonGetState(&window, 109));
  EXPECT_TRUE(LRadioButtonGetState(&window, 112));
  EXPECT_FALSE(LRadioButtonGetState(&window, 108));
  for (int id : {kLCmdOK, kLCmdCancel, kLCmdHelp}) EXPECT_EQ(LFindControl(window.m_view, id), nullptr) << id;
}

// The push buttons take their bezel around the given rectangle: 2 points left and right.
TEST_F(CustomerStatementsLayoutTest, TheButtonRowSitsBelowTheOutputChoices) {
  LayOutCustomerStatementsDialog(&window, 0, 0, true);
  struct Case {
    int id;
    double x, width;
  } const cases[] = {{kLCmdCancel, 248, 100}, {kLCmdOK, 362, 100}, {kLCmdHelp, 18, -1}};
  // Cancel is given as x 248 and width 100, so its frame must start at 246 and be 104 wide. Help
  // has width -1, which leaves its width unchecked.
  for (const Case& c : cases) {
    LCocoaView* view = LFindControl(window.m_view, c.id);
    ASSERT_NE(view, nullptr) << c.id;
    EXPECT_EQ(view->Frame().x, c.x - 2) << c.id;
    EXPECT_EQ(view->Frame().y, 610) << c.id;
    if (c.width > 0) {
      EXPECT_EQ(view->Frame().width, c.width + 4) << c.id;
    }
  }
}

// A business with two customers, an invoice and a payment of the first, and the composers.
class CustomerStatementsTest : public LLayoutTest {
 protected:
  // The later tests lean on these records: the invoice total 5000 appears in the PDF as $50.00,
  // Ann Baker has an e-mail address, and Cole Dent has none, which makes him the customer who
  // cannot be mailed.
  void SetUp() override {
    LLayoutTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    m_backend->SetUnscriptedModalHandler(
        [](LWindowPeer*) { ADD_FAILURE() << "a modal window ran with no scripted step"; });
    LRegisterDocumentComposers();
    const LTestFields sale = {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "5000"}};
    WriteInvoice("INV-1", sale, {{"Oak board", 2, 2500, "OAK-2"}});
    SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Address", "3 Mill Road"}, {"Email", "ann@example.com"}});
    SetRecord(m_profile.m_customers->Folder(), "Cole Dent", {{"Address", "9 Quay Street"}});
  }
  // Settling comes first, while the backend is still installed. The backend is then uninstalled
  // before it is deleted, so nothing can reach it through a stale pointer.
  void TearDown() override {
    LSetDocumentComposers(nullptr);
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LLayoutTest::TearDown();
  }
  LHeadlessBackend* Backend() { return m_backend; }
  // Gives the headless peer of the customer list, through which a test can click the check box of
  // one row; ClickControl takes only a control id. The cast holds because this fixture installs
  // the headless backend.
  LHeadlessListPeer* ListPeer(LWindow* dialog) {
    return static_cast<LHeadlessListPeer*>(LFindListView(dialog, kCsCustomerList)->ListPeer());
  }
  LHeadlessBackend* m_backend = nullptr;
};

// One modal session carries three presses of OK. The first two are refused and leave the dialog
// open, so the same step goes on to correct the input, and the third ends it and fills the choice.
TEST_F(CustomerStatementsTest, TheChecksThePeriodAndTheSortDecideWhatOkHandsOn) {
  LCustomerStatementsChoice choice;
  LCustomerStatementsDialog dialog(m_profile, choice);
  Backend()->ScriptModalStep([&] {
    LWindow* w = CustomerStatementsModalDialog();
    ASSERT_NE(w, nullptr);
    // Sorted by name, all checked, the defaults chosen.
    ASSERT_EQ(LListViewGetRowCount(w, kCsCustomerList), 2);
    char name[260];
    EXPECT_STREQ(LListViewGetItemText(w, kCsCustomerList, 0, 0, name), "Ann Baker");
    EXPECT_TRUE(LListViewIsRowChecked(w, kCsCustomerList, 1));
    EXPECT_TRUE(LCheckBoxGetState(w, kCsCheckAll));
    EXPECT_TRUE(LRadioButtonGetState(w, kCsPrintPreview));
    EXPECT_TRUE(LRadioButtonGetState(w, kCsAscending));
    EXPECT_FALSE(LIsControlEnabled(w, kCsStartPicker));

    // Unchecking a row clears Check All only; Check All again checks every row.
    ListPeer(w)->ClickCheckBox(0);
    // Clicks are settled before their effects on other controls are read.
    LHeadlessDriver::Settle();
    EXPECT_FALSE(LCheckBoxGetState(w, kCsCheckAll));
    EXPECT_TRUE(LListViewIsRowChecked(w, kCsCustomerList, 1));
    LHeadlessDriver::ClickControl(w, kCsCheckAll);
    LHeadlessDriver::Settle();
    EXPECT_TRUE(LListViewIsRowChecked(w, kCsCustomerList, 0));
    // Check All is on again at this point, so this click turns it off and clears both rows. That
    // leaves no customer for the OK that follows.
    LHeadlessDriver::ClickControl(w, kCsCheckAll);
    LHeadlessDriver::Settle();
    EXPECT_FALSE(LListViewIsRowChecked(w, kCsCustomerList, 0));
    EXPECT_FALSE(LListViewIsRowChecked(w, kCsCustomerList, 1));
    LHeadlessDriver::ClickControl(w, kLCmdOK);
    LHeadlessDriver::Settle();
    // A refusal shows as a bubble tip on the control at fault, so both the target and the text are
    // checked.
    EXPECT_EQ(w->BubbleTipTarget(), kCsCustomerList);
    EXPECT_EQ(w->BubbleTipText(), "Please select a customer");

    // An end before the start is refused even with the automatic period.
    ListPeer(w)->ClickCheckBox(1);
    // The start picker is still disabled here, since the automatic period is chosen, but its time
    // can be set from code. OK compares the two dates all the same.
    LDatePickerSetTime(w, kCsStartPicker, 1772668800);  // 2026-03-05
    LDatePickerSetTime(w, kCsEndPicker, 1772409600);    // 2026-03-02
    LHeadlessDriver::ClickControl(w, kLCmdOK);
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->BubbleTipTarget(), kCsEndPicker);
    EXPECT_EQ(w->BubbleTipText(), "End date needs to be after start date.");

    // Choosing the entered period is what enables the pickers, as checked below.
    LHeadlessDriver::ClickControl(w, kCsEnteredPeriod);
    LHeadlessDriver::ClickControl(w, kCsSortByDate);
    // The click before this one switched sorting off, so this one must have no effect; the choice
    // still says ascending at the end.
    LHeadlessDriver::ClickControl(w, kCsDescending);  // disabled while not sorting
    LHeadlessDriver::ClickControl(w, kCsFax);
    LHeadlessDriver::Settle();
    EXPECT_TRUE(LIsControlEnabled(w, kCsStartPicker));
    EXPECT_FALSE(LIsControlEnabled(w, kCsDescending));
    // The end now lies after the start of 5 March, so the third OK is accepted.
    LDatePickerSetTime(w, kCsEndPicker, 1775001599);  // 2026-03-31 23:59:59
    LHeadlessDriver::ClickControl(w, kLCmdOK);
  });
  ASSERT_TRUE(dialog.DoModal(nullptr, LCustomerStatementsDialog::Template()));
  ASSERT_EQ(choice.customers.size(), 1u);
  EXPECT_EQ(choice.customers[0], "Cole Dent");
  // The output method is handed on as a number: fax gives 3 here, and the e-mail test passes 2.
  EXPECT_EQ(choice.method, 3);
  EXPECT_EQ(choice.periodMode, 1);
  // The start time entered before the refusal was kept, and both times arrive to the second, with
  // no rounding to whole days.
  EXPECT_EQ(choice.periodStart, 1772668800);
  EXPECT_EQ(choice.periodEnd, 1775001599);
  EXPECT_FALSE(choice.sortByDate);
  EXPECT_TRUE(choice.ascending);
}

// Takes the whole road from the dialog to a file, then reads the PDF back as text.
TEST_F(CustomerStatementsTest, OkWithSaveAsPdfWritesTheCheckedCustomersStatement) {
  const std::string pdf = PathOf("Ann Baker statement.pdf");
  Backend()->ScriptModalStep([&] {
    LWindow* w = CustomerStatementsModalDialog();
    ASSERT_NE(w, nullptr);
    // Every row starts checked, so one click on the second row unchecks it.
    ListPeer(w)->ClickCheckBox(1);  // Cole Dent is left out
    LHeadlessDriver::ClickControl(w, kCsSaveAsPdf);
    LHeadlessDriver::ClickControl(w, kLCmdOK);
  });
  // The save panel opens after the dialog is accepted, but its answer has to be queued before the
  // call that shows both.
  Backend()->ScriptFilePanel(true, pdf);
  // One customer stayed checked, and the result is 1.
  EXPECT_EQ(ShowCustomerStatementsDialog(m_profile, nullptr), 1);
  std::string text;
  ASSERT_EQ(LTestRun({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &text), 0);
  EXPECT_NE(text.find("Ann Baker"), std::string::npos) << text;
  // The automatic period is this month: the March invoice is the starting balance.
  EXPECT_NE(text.find("Starting Balance: $50.00"), std::string::npos) << text;
  EXPECT_EQ(text.find("Cole Dent"), std::string::npos) << text;
  struct stat st = {};
  ASSERT_EQ(stat(pdf.c_str(), &st), 0);
  // A statement holds a customer's details, so the file must carry no permission bits for group or
  // others.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

// Calls the sending function directly with a hand-made choice, so no dialog runs. The message is
// then taken from the test server and decoded.
TEST_F(CustomerStatementsTest, EmailSendsEachCheckedCustomerTheirStatementAsAPdf) {
  const std::string certs = PathOf("certs"), srv = PathOf("srv");
  ASSERT_EQ(mkdir(certs.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(srv.c_str(), 0700), 0);
  ASSERT_TRUE(LTestMakeCertificates(certs));
  // The server's certificate comes from the test's own authority, so that authority must be
  // trusted before the STARTTLS connection can be verified. The certificates therefore have to be
  // made first.
  ASSERT_TRUE(LTlsSetExtraTrustFile((certs + "/ca.pem").c_str()));
  LTestSmtpServer server;
  // The server expects the login office:pw, which the user name and password stored below must
  // match.
  ASSERT_TRUE(server.Start(srv, {"--starttls", certs + "/good.pem", certs + "/good.key", "--auth", "office:pw"}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  const std::pair<const char*, const char*> settings[] = {
      {"DefaultsSet", "1"}, {"UseSMTPHost", "1"},       {"MailSMTPHost", host.c_str()},
      {"UseSSL", "1"},      {"SMTPUserName", "office"}, {"ReplyToEmail", "office@harbour.example"}};
  for (const auto& s : settings) ASSERT_TRUE(LSetCurrentUserSetting("Email", s.first, s.second));
  // The password goes through the enciphered setting and not the plain loop above, which is also
  // why it is removed by a separate call at the end.
  ASSERT_TRUE(LSetEncipheredSetting("Email", "SMTPPassword", "pw"));

  LCustomerStatementsChoice choice;
  choice.customers = {"Ann Baker"};
  choice.method = 2;
  EXPECT_EQ(LSendCustomerStatements(m_profile, nullptr, choice), 1);
  // The file of message 1 is read only after the server has reported it, with a time limit so that
  // a lost message fails the test instead of hanging it.
  ASSERT_TRUE(server.WaitForMessages(1, 10000));
  std::string read;
  ASSERT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                      server.MessagePath(1), srv},
                     &read),
            0)
      << read;
  EXPECT_NE(read.find("to: ann@example.com"), std::string::npos) << read;
  // The search starts at "pdftext:", so a name in the headers or the body before it does not
  // count. If that marker is absent, the inner find gives npos and the outer one finds nothing, so
  // the check fails.
  EXPECT_NE(read.find("Ann Baker", read.find("pdftext:")), std::string::npos) << read;
  // Without an owner there is nobody to ask for a missing address: nothing is sent.
  choice.customers = {"Cole Dent"};
  EXPECT_EQ(LSendCustomerStatements(m_profile, nullptr, choice), 0);
  // The count is still the one message sent to Ann Baker.
  EXPECT_EQ(server.MessageCount(), 1);
  // These are the current user's settings, not part of the profile, so they are removed here to
  // keep them from later tests.
  for (const auto& s : settings) (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", s.first);
  (void)LDeleteSettingAndShadow("Email", "SMTPPassword");
}

// Registering the commands must make this one available. The command itself is not run, so no
// modal step is scripted.
TEST_F(CustomerStatementsTest, TheMainWindowCommandOpensTheDialog) {
  LRegisterMainDialogCommands();
  EXPECT_TRUE(LIsMainCommandAvailable(kCustomerStatementsCommand));
}

}  // namespace
