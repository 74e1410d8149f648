// The customer list's statements and balances against real peers: "Email Statement" of the
// selected customer reaches an SMTP server on loopback (aiosmtpd) with the statement as an
// application/pdf attachment, read back by python's email package and pdftotext; and a balance
// recalculated from the list agrees with the books check.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "business/documents/invoice_recording.h"
#include "contacts/book_checks.h"
#include "foundation/settings/settings_store.h"
#include "graphics/print.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/accepting_print_panel.h"
#include "tests/support/ipp_printer.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/text_prompts.h"
#include "windows/output/document_sending.h"
#include "windows/output/email_to_many_dialog.h"
#include "windows/sales/customer_list_output.h"
#include "windows/sales/customer_list_window.h"

namespace {

namespace CustomerListIds = LCustomerListIds;

// SetUp leaves the books with one recorded invoice, so Acme has something to state and a balance
// to recalculate. Most tests start a local server or printer, point the user's settings or the
// print panel at it, choose a command in the customer list, and then read back what arrived.
// Dialogs a command opens are queued before the command is chosen, since it does not return until
// they are answered. User settings, document composers and the print panel live outside the
// profile, so each is put back when a test is done with it.
class CustomerListStatementsTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    // The composers lay out the documents the commands send and print. They are set for the whole
    // process, and TearDown removes them.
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
    // Two widgets at 12.50 without tax make 25.00, the balance the recalculation test expects in
    // the end.
    invoice.lines = {SalesLine("2", "WIDGET", "Widget", "12.50", "None")};
    LAnswers answers;
    // Answered in advance with no, so neither a credit nor a payment is set against the invoice
    // and the full 25.00 stays owed.
    answers.Set(LQuestion::kInvoiceApplyCredit, false);
    answers.Set(LQuestion::kInvoiceApplyPayments, false);
    LInvoiceResult recorded;
    const LOperationOutcome outcome = RecordInvoice(m_profile, invoice, answers, recorded);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  }
  void TearDown() override {
    // These are the keys the e-mail tests write for the current user. A key added there must be
    // added here, or it stays set for later tests.
    for (const char* key : {"DefaultsSet", "UseSMTPHost", "MailSMTPHost", "UseSSL", "ReplyToEmail"})
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    LSetDocumentComposers(nullptr);
    LSalesWindowTest::TearDown();
  }
  // Runs the list with Acme selected while step works it.
  void WithAcme(const std::function<void(LCustomerListWindow*)>& step) {
    ScriptModal<LCustomerListWindow>(
        [&](LCustomerListWindow* w) {
          char text[260];
          // Each row's selection is set either way, so a row selected when the list opened does
          // not stay in.
          for (int row = 0; row < LListViewGetRowCount(w, CustomerListIds::kList); ++row)
            LListViewSetRowSelected(w, CustomerListIds::kList, row,
                                    std::string(LListViewGetItemText(w, CustomerListIds::kList, row, 0, text)) == "Acme");
          step(w);
        },
        [](LCustomerListWindow* w) { w->EndDialog(kLCmdCancel); });
    ShowCustomerList(nullptr, m_profile);
  }
};

TEST_F(CustomerListStatementsTest, EmailStatementSendsTheStatementPdfToTheCustomersAddress) {
  // The process id keeps runs apart; mkdir fails on a folder that already exists, so no old
  // message can be counted.
  const std::string folder = LTestHome() + "/smtp-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(folder, {}));
  // The port is known only after Start, and the setting takes host and port in one string.
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                                   {"MailSMTPHost", host.c_str()}, {"UseSSL", "0"},
                                   {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  WithAcme([&](LCustomerListWindow* w) {
    // The period dialog opens over the list, so its step is queued inside the list's step.
    // Automatic is already chosen and OK accepts it.
    ScriptModal<LStatementPeriodDialog>([](LStatementPeriodDialog* period) {
      EXPECT_EQ(period->m_platformWindow->Title(), "Statement Period");
      EXPECT_TRUE(LRadioButtonGetState(period, LStatementPeriodIds::kAutomatic));
      period->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdEmailStatement);
  });
  // Waits until the server has the message instead of reading at once; on failure the SMTP
  // commands it received are printed.
  ASSERT_TRUE(server.WaitForMessages(1, 20000)) << server.Commands();
  std::string read;
  const int status =
      LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                server.MessagePath(1), folder},
               &read);
  EXPECT_EQ(status, 0) << read;
  EXPECT_NE(read.find("to: accounts@acme.example"), std::string::npos) << read;
  EXPECT_NE(read.find("part: application/pdf"), std::string::npos) << read;
  // The search starts at the PDF's text, so a name in the headers does not count. If that marker
  // is missing, the inner find gives npos, the outer one finds nothing from there, and the check
  // fails.
  EXPECT_NE(read.find("Acme", read.find("pdftext:")), std::string::npos) << read;
  LTestRemoveTree(folder);
}

// The printed list e-mailed from the list: the address dialog first, then the message carries the
// list's PDF.
TEST_F(CustomerListStatementsTest, ThePrintedListIsEmailedAsAPdf) {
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
    ScriptModal<LWindow>([](LWindow* ask) {
      EXPECT_EQ(ask->m_platformWindow->Title(), "Email Address");
      LSetControlText(ask, 103, "boss@harbour.example");
      ask->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdEmailReport);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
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
  // Acme alone is selected, so finding Bolt shows that the report covers more than the selection.
  EXPECT_NE(read.find("Bolt", read.find("pdftext:")), std::string::npos) << read;
  LTestRemoveTree(folder);
}

// Shipping labels e-mailed to several customers, each to its own address: one message each with
// that customer's label, instructions and all, as its PDF; an unknown customer sends nothing.
TEST_F(CustomerListStatementsTest, ShippingLabelsGoToSeveralCustomersEachAtItsOwnAddress) {
  const std::string folder = LTestHome() + "/smtp-labels-" + std::to_string(getpid());
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(folder, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"DefaultsSet", "1"}, {"UseSMTPHost", "1"},
                                   {"MailSMTPHost", host.c_str()}, {"UseSSL", "0"},
                                   {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  // SetUp gives only Acme an address, and each customer's own is used below, so Bolt needs one
  // too.
  LDataRecord bolt;
  ASSERT_TRUE(bolt.Load(m_profile.m_customers->Folder(), "Bolt"));
  bolt.SetString("Email", "orders@bolt.example");
  ASSERT_TRUE(bolt.Commit());
  // Both customers selected in the list, "Email Shipping Label": the instructions typed into the
  // prompt, then "Email to Many" answered with each customer's own address.
  ScriptModal<LCustomerListWindow>(
      [&](LCustomerListWindow* w) {
        // Every row is taken, so the count of two messages below holds only while Acme and Bolt
        // are the sole customers.
        for (int row = 0; row < LListViewGetRowCount(w, CustomerListIds::kList); ++row) LListViewSetRowSelected(w, CustomerListIds::kList, row, true);
        ScriptModal<LTextPromptDialog>([](LTextPromptDialog* prompt) {
          EXPECT_EQ(prompt->m_platformWindow->Title(), "Shipping Label");
          LSetControlText(prompt, LTextPromptDialog::kInputId, "Keep dry");
          prompt->SendCommandNow(kLCmdOK, 0);
          LHeadlessDriver::Settle();
        });
        ScriptModal<LEmailToManyDialog>([](LEmailToManyDialog* many) {
          EXPECT_EQ(many->m_platformWindow->Title(), "Email to Many");
          LHeadlessDriver::ClickControl(many, LEmailToManyDialog::kCustomerAddress);
          many->SendCommandNow(kLCmdOK, 0);
          LHeadlessDriver::Settle();
        });
        LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdLabelEmail);
        EXPECT_TRUE(m_backend->ShownAlerts().empty()) << m_backend->ShownAlerts().front().informativeText;
      },
      [](LCustomerListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowCustomerList(nullptr, m_profile);
  LEmailRecipient nobody;
  LShortString error;
  // Called directly, because the list has no row to select for an unknown customer.
  EXPECT_FALSE(EmailCustomerShippingLabel(m_profile, "Nobody", "Keep dry", nobody, nullptr, error));
  ASSERT_TRUE(server.WaitForMessages(2, 20000)) << server.Commands();
  // The messages can arrive in either order, so the customers are gathered in a set. Two messages
  // to one customer would leave a single entry and fail the comparison.
  std::set<std::string> to;
  for (int n = 1; n <= 2; ++n) {
    std::string read;
    ASSERT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                        server.MessagePath(n), folder},
                       &read),
              0)
        << read;
    EXPECT_NE(read.find("part: application/pdf"), std::string::npos) << read;
    const size_t pdf = read.find("pdftext:");
    ASSERT_NE(pdf, std::string::npos) << read;
    EXPECT_NE(read.find("Keep dry", pdf), std::string::npos) << read;
    const bool acme = read.find("to: accounts@acme.example") != std::string::npos;
    // The label has to belong to the address: a message to Acme must carry Acme's label, and the
    // other one Bolt's.
    EXPECT_NE(read.find(acme ? "Acme" : "Bolt", pdf), std::string::npos) << read;
    // A message to neither address puts the reader's whole output in the set, so the failed
    // comparison shows it.
    to.insert(acme ? "Acme" : read.find("to: orders@bolt.example") != std::string::npos ? "Bolt" : read);
  }
  EXPECT_EQ(to, (std::set<std::string>{"Acme", "Bolt"}));
  LTestRemoveTree(folder);
}

// "Print Envelope" of two selected customers: a print panel and a one-page job each, on the
// business's paper, at a real IPP printer on loopback.
TEST_F(CustomerListStatementsTest, PrintEnvelopePrintsOneEnvelopePerSelectedCustomer) {
  if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
  const std::string folder = LTestHome() + "/ipp-envelopes";
  // StartForSuite hands over a plain pointer, null on failure; the unique_ptr owns it until the
  // test ends, including an early return.
  std::unique_ptr<LTestIppPrinter> printer(LTestIppPrinter::StartForSuite(folder));
  ASSERT_NE(printer, nullptr) << "the IPP printer did not start; see " << folder;
  LTestAcceptingPrintPanel panel;
  panel.m_destination = printer->Uri();
  LSetPrintPanel(&panel);
  ScriptModal<LCustomerListWindow>(
      [&](LCustomerListWindow* w) {
        char text[260];
        for (int row = 0; row < LListViewGetRowCount(w, CustomerListIds::kList); ++row) {
          const std::string name = LListViewGetItemText(w, CustomerListIds::kList, row, 0, text);
          LListViewSetRowSelected(w, CustomerListIds::kList, row, name == "Acme" || name == "Bolt");
        }
        EXPECT_TRUE(w->IsCommandEnabled(CustomerListIds::kCmdPrintEnvelope));
        LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdPrintEnvelope);
      },
      [](LCustomerListWindow* w) { w->EndDialog(kLCmdCancel); });
  ShowCustomerList(nullptr, m_profile);
  // The panel is a local set by address; it is unset before the ASSERT below, which could return
  // early and leave the pointer dangling.
  LSetPrintPanel(nullptr);
  EXPECT_EQ(2, panel.m_shown) << testing::PrintToString(panel.m_failures);
  const std::vector<std::string> jobs = printer->KeptDocuments();
  ASSERT_EQ(2u, jobs.size());
  std::string texts;
  for (const std::string& job : jobs) {
    std::string info;
    LTestRun({"/usr/bin/pdfinfo", job}, &info);
    // The run of blanks is pdfinfo's column padding and has to match exactly.
    EXPECT_NE(std::string::npos, info.find("Pages:           1")) << info;
    std::string text;
    LTestRun({"/usr/bin/pdftotext", job, "-"}, &text);
    texts += text;
  }
  EXPECT_NE(std::string::npos, texts.find("Acme")) << texts;
  EXPECT_NE(std::string::npos, texts.find("Bolt")) << texts;
}

TEST_F(CustomerListStatementsTest, ABalanceRecalculatedFromTheListAgreesWithTheBooksCheck) {
  LDataRecord acme;
  ASSERT_TRUE(acme.Load(m_profile.m_customers->Folder(), "Acme"));
  acme.SetString("Balance", "1");  // as a fault would leave it
  ASSERT_TRUE(acme.Commit());
  std::vector<LBookProblem> problems;
  // The check has to notice the wrong balance first; otherwise passing at the end would show
  // nothing about the recalculation.
  EXPECT_FALSE(LCheckBooks(m_profile, problems));
  WithAcme([&](LCustomerListWindow* w) {
    // Queued first, because the alert opens while the command runs; 0 picks its first button.
    m_backend->ScriptAlertAnswer(0);  // "Recalculate"
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdRecalculate);
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, CustomerListIds::kList); ++row)
      if (std::string(LListViewGetItemText(w, CustomerListIds::kList, row, 0, text)) == "Acme") {
        // Read while the list is still open, so the row itself must have been refreshed. The blank
        // after the amount is part of the cell's text.
        EXPECT_STREQ(LListViewGetItemText(w, CustomerListIds::kList, row, CustomerListIds::kColBalance, text), "$25.00 ");
      }
  });
  // Emptied so that the message below can only quote a problem from the second check.
  problems.clear();
  EXPECT_TRUE(LCheckBooks(m_profile, problems)) << (problems.empty() ? "" : problems[0].text);
}

}  // namespace
