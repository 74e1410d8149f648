// The customer list's statements and balances against real peers: "Email Statement" of the
// selected customer reaches an SMTP server on loopback (aiosmtpd) with the statement as an
// application/pdf attachment, read back by python's email package and pdftotext; and a balance
// recalculated from the list agrees with the books check.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "business/documents/invoice_recording.h"
#include "contacts/book_checks.h"
#include "foundation/settings/settings_store.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "sales/windows/customer_list_output.h"
#include "sales/windows/customer_list_window.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/net/mail/mail_peers.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/text_prompts.h"

namespace {

namespace L = LCustomerListIds;

// Works the customer list as a user would, through scripted modal steps, and judges the outcome
// from outside the window: by the message an SMTP server stored, or by the books check. Each test
// starts from the same state, a customer Acme with an e-mail address and one invoice of $25.00.
// WithAcme then opens the list, selects Acme, runs the test's step and closes the list again. The
// e-mail tests start their server and write the "Email" settings before opening the list, and
// TearDown removes those settings.
class CustomerListStatementsTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    // Paired with the reset to nullptr in TearDown.
    LRegisterDocumentComposers();
    AddAccount("4000", "General Sales", 4);
    LDataRecord acme;
    ASSERT_TRUE(acme.Load(m_profile.m_customers->Folder(), "Acme"));
    acme.SetString("Email", "accounts@acme.example");
    ASSERT_TRUE(acme.Commit());
    LInvoiceValues invoice;
    invoice.customer = "Acme";
    invoice.date = Today().c_str();
    invoice.useNextNumber = true;
    // 2 x 12.50 with tax "None" makes 25.00, the balance that the recalculation test expects.
    invoice.lines = {SalesLine("2", "WIDGET", "Widget", "12.50", "None")};
    LAnswers answers;
    // Both questions are answered no beforehand, so nothing is set against the invoice and its
    // full amount stays owed.
    answers.Set(LQuestion::kInvoiceApplyCredit, false);
    answers.Set(LQuestion::kInvoiceApplyPayments, false);
    LInvoiceResult recorded;
    const LOperationOutcome outcome = RecordInvoice(m_profile, invoice, answers, recorded);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  }
  void TearDown() override {
    // These are the keys the e-mail tests write, so a key added there belongs here too. The result
    // is dropped because a test may have written none of them.
    for (const char* key : {"DefaultsSet", "UseSMTPHost", "MailSMTPHost", "UseSSL", "ReplyToEmail"})
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    LSetDocumentComposers(nullptr);
    LSalesWindowTest::TearDown();
  }
  // Runs the list with Acme selected while step works it.
  void WithAcme(const std::function<void(LCustomerListWindow*)>& step) {
    // Both steps are scripted before the list is shown, since it runs modally: the first does the
    // work, the second cancels the dialog so that ShowCustomerList can return.
    ScriptModal<LCustomerListWindow>(
        [&](LCustomerListWindow* w) {
          char text[260];
          // Sets every row's selection, on or off, so a row selected when the list opened doesn't
          // stay selected beside Acme.
          for (int row = 0; row < LListViewGetRowCount(w, L::kList); ++row)
            LListViewSetRowSelected(w, L::kList, row,
                                    std::string(LListViewGetItemText(w, L::kList, row, 0, text)) == "Acme");
          step(w);
        },
        [](LCustomerListWindow* w) { w->EndDialog(kLCmdCancel); });
    ShowCustomerList(nullptr, m_profile);
  }
};

TEST_F(CustomerListStatementsTest, EmailStatementSendsTheStatementPdfToTheCustomersAddress) {
  const std::string folder = LTestHome() + "/smtp-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(folder, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  // The first pair spells out its type because the loop's element type can't be deduced from the
  // bare braces that follow.
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                                   {"MailSMTPHost", host.c_str()}, {"UseSSL", "0"},
                                   {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  WithAcme([&](LCustomerListWindow* w) {
    // Scripted before the command is chosen, because the command itself opens the period dialog.
    ScriptModal<LStatementPeriodDialog>([](LStatementPeriodDialog* period) {
      EXPECT_EQ(period->m_platformWindow->Title(), "Statement Period");
      EXPECT_TRUE(LRadioButtonGetState(period, LStatementPeriodIds::kAutomatic));
      period->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    LHeadlessDriver::ChooseCommand(w, L::kCmdEmailStatement);
  });
  ASSERT_TRUE(server.WaitForMessages(1, 20000)) << server.Commands();
  std::string read;
  const int status =
      LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                server.MessagePath(1), folder},
               &read);
  EXPECT_EQ(status, 0) << read;
  EXPECT_NE(read.find("to: accounts@acme.example"), std::string::npos) << read;
  EXPECT_NE(read.find("part: application/pdf"), std::string::npos) << read;
  // The search starts at "pdftext:", so a match in the headers doesn't count. Without that marker
  // the start is npos and nothing is found, which fails the check as well.
  EXPECT_NE(read.find("Acme", read.find("pdftext:")), std::string::npos) << read;
  LTestRemoveTree(folder);
}

// The printed list e-mailed from the list: the address dialog first, then the message carries the
// list's PDF.
TEST_F(CustomerListStatementsTest, ThePrintedListIsEmailedAsAPdf) {
  // The prefix differs from the other e-mail test's, so the two folders can't collide when both
  // tests run in one process and share its ID.
  const std::string folder = LTestHome() + "/smtp-report-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(folder, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                                   {"MailSMTPHost", host.c_str()}, {"UseSSL", "0"},
                                   {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  WithAcme([&](LCustomerListWindow* w) {
    // Scripted by the base window type, so the title check is what tells that the right dialog
    // came up.
    ScriptModal<LWindow>([](LWindow* ask) {
      EXPECT_EQ(ask->m_platformWindow->Title(), "Email Address");
      LSetControlText(ask, 103, "boss@harbour.example");
      ask->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    LHeadlessDriver::ChooseCommand(w, L::kCmdEmailReport);
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(m_backend->ShownAlerts().empty()) << m_backend->ShownAlerts().front().informativeText;
  });
  ASSERT_TRUE(server.WaitForMessages(1, 20000)) << server.Commands();
  std::string read;
  EXPECT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                      server.MessagePath(1), folder},
                     &read),
            0)
      << read;
  EXPECT_NE(read.find("part: application/pdf"), std::string::npos) << read;
  EXPECT_NE(read.find("to: boss@harbour.example"), std::string::npos) << read;
  // Bolt is looked for although Acme is the selected row: the report covers the list, not just the
  // selection.
  EXPECT_NE(read.find("Bolt", read.find("pdftext:")), std::string::npos) << read;
  LTestRemoveTree(folder);
}

TEST_F(CustomerListStatementsTest, ABalanceRecalculatedFromTheListAgreesWithTheBooksCheck) {
  LDataRecord acme;
  ASSERT_TRUE(acme.Load(m_profile.m_customers->Folder(), "Acme"));
  acme.SetString("Balance", "1");  // as a fault would leave it
  ASSERT_TRUE(acme.Commit());
  std::vector<LBookProblem> problems;
  // The check must object to the wrong balance first, or its agreement at the end would prove
  // nothing about the recalculation.
  EXPECT_FALSE(LCheckBooks(m_profile, problems));
  WithAcme([&](LCustomerListWindow* w) {
    // The answer is queued before the command that raises the alert.
    m_backend->ScriptAlertAnswer(0);  // "Recalculate"
    LHeadlessDriver::ChooseCommand(w, L::kCmdRecalculate);
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, L::kList); ++row)
      if (std::string(LListViewGetItemText(w, L::kList, row, 0, text)) == "Acme") {
        // The comparison is exact, including the space that ends the cell's text.
        EXPECT_STREQ(LListViewGetItemText(w, L::kList, row, L::kColBalance, text), "$25.00 ");
      }
  });
  // Drops the first check's findings, so a problem printed below comes from the second.
  problems.clear();
  EXPECT_TRUE(LCheckBooks(m_profile, problems)) << (problems.empty() ? "" : problems[0].text);
}

}  // namespace
