// The invoice list driven headless over the receipts business: what each filter lists and keeps
// for the next opening, the footer, amounts sorted as amounts and dates as dates, Find and Find
// Next, delete with its questions (a paid invoice asks once more) and the books afterwards, and
// the select mode of the pickers.
#include "windows/sales/invoice_list_window.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/settings/settings_store.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/sales/receipts_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/window/text_prompts.h"
#include "windows/sales/customer_choice_dialogs.h"

namespace {

namespace InvoiceListIds = LInvoiceListIds;

class InvoiceListWindowTest : public LReceiptsWindowTest {
 protected:
  void SetUp() override {
    LReceiptsWindowTest::SetUp();
    AddCustomer("Bolt Ltd");
    (void)LSetCurrentUserSetting("Settings", "DeleteInvoiceShowAgain", "0");
  }
  // Runs the list while step works it, then closes it.
  void During(const std::function<void(LInvoiceListWindow*)>& step) {
    ScriptModal<LInvoiceListWindow>(step);
    ShowInvoiceList(nullptr, m_profile);
  }
  // An invoice of one line, dated days from today.
  std::string Invoice(const char* customer, const char* amount, int days, const char* description = "Work") {
    return RecordInvoiceOf(customer, amount, days + 30, description);
  }
  static std::vector<std::string> Column(LWindow* w, int column) { return LTestListColumn(w, InvoiceListIds::kList, column); }
  static void Pick(LWindow* w, int id, int command, int index) {
    LPullDownSelect(w, id, index);
    w->SendCommandNow(command, 0);
  }
  static void Keyword(LWindow* w, const char* text) {
    LSetControlText(w, InvoiceListIds::kKeyword, text);
    w->SendCommandNow(InvoiceListIds::kCmdKeyword, 0);
  }
  static void SelectNumber(LWindow* w, const std::string& number) {
    LListViewSelectRow(w, InvoiceListIds::kList, LListViewFindRow(w, InvoiceListIds::kList, InvoiceListIds::kColNumber, number.c_str(), 0));
  }
};

TEST_F(InvoiceListWindowTest, FiltersListWhatTheyTakeAndAreKeptForTheNextOpening) {
  const std::string old = Invoice("Acme", "100.00", -40, "Garden hose");
  const std::string today = Invoice("Bolt Ltd", "20.00", 0);
  Save("InvoicesDrafts", "DFT0001", "Customer=Acme&Date=" + m_today + "&Total=0&IsDraft=1");
  During([&](LInvoiceListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Invoices");
    // Newest first; a recorded invoice owes its total until paid.
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), (std::vector<std::string>{today, old}));
    EXPECT_EQ(Column(w, InvoiceListIds::kColAmount), (std::vector<std::string>{"$20.00 ", "$100.00 "}));
    EXPECT_EQ(Column(w, InvoiceListIds::kColDue), (std::vector<std::string>{"$20.00 ", "$100.00 "}));
    EXPECT_EQ(Column(w, InvoiceListIds::kColStatus), (std::vector<std::string>{"Not Paid", "Not Paid"}));
    EXPECT_EQ(w->Footer(), "2 Invoices. Total $120.00");
    // Drafts alone: a draft of no total is closed and owes nothing.
    Pick(w, InvoiceListIds::kType, InvoiceListIds::kCmdType, 1);
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), std::vector<std::string>{"DFT0001"});
    EXPECT_EQ(Column(w, InvoiceListIds::kColDue), std::vector<std::string>{""});
    EXPECT_EQ(Column(w, InvoiceListIds::kColStatus), std::vector<std::string>{"Closed"});
    Pick(w, InvoiceListIds::kType, InvoiceListIds::kCmdType, 2);
    EXPECT_EQ(LListViewGetRowCount(w, InvoiceListIds::kList), 3);
    // The customer in another case matches; a line's description only as typed.
    Keyword(w, "ACME");
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), (std::vector<std::string>{"DFT0001", old}));
    Keyword(w, "hose");
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), std::vector<std::string>{old});
    Keyword(w, "HOSE");
    EXPECT_EQ(LListViewGetRowCount(w, InvoiceListIds::kList), 0);
    EXPECT_EQ(w->Footer(), "0 Invoices. Total $0.00");
    Keyword(w, "");
    // Today takes today's documents only; a custom period includes both its end days.
    Pick(w, InvoiceListIds::kPeriod, InvoiceListIds::kCmdPeriod, 2);
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), (std::vector<std::string>{today, "DFT0001"}));
    LDatePickerSetTime(w, InvoiceListIds::kStart, time(nullptr) - 40 * 86400);
    w->SendCommandNow(InvoiceListIds::kCmdStartDate, 0);
    EXPECT_EQ(LPullDownGetSelection(w, InvoiceListIds::kPeriod), 1);
    EXPECT_EQ(LListViewGetRowCount(w, InvoiceListIds::kList), 3);
    // One customer.
    Pick(w, InvoiceListIds::kCustomer, InvoiceListIds::kCmdCustomer, LPullDownFindItem(w, InvoiceListIds::kCustomer, "Bolt Ltd"));
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), std::vector<std::string>{today});
  });
  // The web list reads the same remembered filter.
  EXPECT_EQ(Text("Misc", "Options", "InvoiceListFilterPeriod"), "1");
  EXPECT_EQ(Text("Misc", "Options", "InvoiceListFilterCustomer"), "Bolt Ltd");
  EXPECT_EQ(Text("Misc", "Options", "InvoiceListFilterType"), "All");
  EXPECT_EQ(Text("Misc", "Options", "InvoiceListFilterDateStart"), DateAfter(-40));
  During([&](LInvoiceListWindow* w) {
    EXPECT_EQ(LPullDownGetSelection(w, InvoiceListIds::kType), 2);
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), std::vector<std::string>{today});
  });
}

TEST_F(InvoiceListWindowTest, AmountsSortAsAmountsDatesAsDatesAndFindWalksTheRows) {
  const std::string nine = Invoice("Acme", "9.00", -400);
  const std::string hundred = Invoice("Acme", "100.00", -3);
  const std::string twenty = Invoice("Bolt Ltd", "20.00", -20);
  // A payment leaves part of one invoice due.
  Record(Pay("Bolt Ltd", "5.00"));
  During([&](LInvoiceListWindow* w) {
    // The dates a year apart still come newest first.
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), (std::vector<std::string>{hundred, twenty, nine}));
    EXPECT_EQ(Column(w, InvoiceListIds::kColStatus)[1], "Partially Paid");
    EXPECT_EQ(Column(w, InvoiceListIds::kColDue)[1], "$15.00 ");
    LListViewSortByColumn(w, InvoiceListIds::kList, InvoiceListIds::kColAmount, true);
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), (std::vector<std::string>{nine, twenty, hundred}));
    LListViewSortByColumn(w, InvoiceListIds::kList, InvoiceListIds::kColDue, false);
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), (std::vector<std::string>{hundred, twenty, nine}));
    LListViewSortByColumn(w, InvoiceListIds::kList, InvoiceListIds::kColDate, true);
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), (std::vector<std::string>{nine, twenty, hundred}));
    // Two selected: the footer sums them.
    LListViewSelectRow(w, InvoiceListIds::kList, 0);
    LListViewSetRowSelected(w, InvoiceListIds::kList, 2, true);
    w->SendCommandNow(InvoiceListIds::kCmdSelection, 0);
    EXPECT_EQ(w->Footer(), "Selected 2 Invoices. Total $109.00");

    ScriptModal<LWindow>([&](LWindow* prompt) {
      LSetControlText(prompt, LTextPromptDialog::kInputId, " acme ");
      EXPECT_TRUE(LHeadlessDriver::ClickControl(prompt, kLCmdOK));
      LHeadlessDriver::Settle();
    });
    w->SendCommandNow(InvoiceListIds::kCmdFind, 0);
    EXPECT_EQ(w->SelectedNumbers(), std::vector<std::string>{nine});
    w->SendCommandNow(InvoiceListIds::kCmdFindNext, 0);
    EXPECT_EQ(w->SelectedNumbers(), std::vector<std::string>{hundred});
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(InvoiceListIds::kCmdFindNext, 0);
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Search Complete");
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "No more invoices matching 'acme' could be found.");
  });
}

TEST_F(InvoiceListWindowTest, DeletingAPaidInvoiceAsksTwiceAndTakesItOutOfTheBooks) {
  const std::string first = Invoice("Acme", "60.00", -10);
  const std::string second = Invoice("Acme", "40.00", 0);
  const std::string paid = Record(Pay("Acme", "70.00"));
  ASSERT_EQ(Paid(first), 6000);
  ASSERT_EQ(Paid(second), 1000);
  const std::string reference = Text("Invoices", first.c_str(), "JournalTxnRef");
  During([&](LInvoiceListWindow* w) {
    // Cancel at the payment question keeps the invoice.
    SelectNumber(w, first);
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    m_backend->ScriptAlertAnswer(1);  // "Cancel"
    w->SendCommandNow(InvoiceListIds::kCmdDelete, 0);
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText,
              "A payment has been made against this invoice. Are you sure you want to delete it?");
    EXPECT_EQ(LListViewGetRowCount(w, InvoiceListIds::kList), 2);
    // Ticking "Don't show this again" leaves only the payment question next time.
    m_backend->ScriptAlertAnswer(0, true);
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(InvoiceListIds::kCmdDelete, 0);
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), std::vector<std::string>{second});
  });
  LShortString setting;
  (void)LGetSetting("Settings", "DeleteInvoiceShowAgain", "", &setting);
  EXPECT_EQ(std::string(setting.c_str()), "1");
  EXPECT_EQ(Snapshot("Invoices").count(first), 0u);
  EXPECT_TRUE(Posted(reference).empty());
  // The payment's 70.00 went to the invoice that is left, the rest waits unapplied.
  EXPECT_EQ(Paid(second), 4000);
  EXPECT_EQ(Balance("Acme"), 4000 - 7000);
  ExpectFiguresAgree();
  ExpectBooksAgree();
  (void)paid;
}

TEST_F(InvoiceListWindowTest, DeletingSeveralAsksThePaymentQuestionOnce) {
  const std::string a = Invoice("Acme", "10.00", -3);
  const std::string b = Invoice("Acme", "20.00", -2);
  const std::string c = Invoice("Bolt Ltd", "30.00", -1);
  Record(Pay("Acme", "10.00"));
  Record(Pay("Bolt Ltd", "30.00"));
  During([&](LInvoiceListWindow* w) {
    for (int row = 0; row < 3; ++row) LListViewSetRowSelected(w, InvoiceListIds::kList, row, true);
    m_backend->ScriptAlertAnswer(0);
    m_backend->ScriptAlertAnswer(0);
    const size_t before = m_backend->ShownAlerts().size();
    w->SendCommandNow(InvoiceListIds::kCmdDelete, 0);
    ASSERT_EQ(m_backend->ShownAlerts().size(), before + 2);
    EXPECT_EQ(m_backend->ShownAlerts()[before].informativeText, "Are you sure you want to delete the selected 3 invoices?");
    EXPECT_EQ(m_backend->ShownAlerts()[before].messageText, "Delete Invoices");
    EXPECT_EQ(m_backend->ShownAlerts()[before + 1].informativeText,
              "A payment has been made against a selected invoice. Are you sure you want to delete these invoices?");
    EXPECT_EQ(LListViewGetRowCount(w, InvoiceListIds::kList), 0);
    EXPECT_EQ(w->Footer(), "0 Invoices. Total $0.00");
  });
  EXPECT_TRUE(Snapshot("Invoices").empty());
  EXPECT_EQ(Balance("Acme"), -1000);
  EXPECT_EQ(Balance("Bolt Ltd"), -3000);
  ExpectFiguresAgree();
  ExpectBooksAgree();
  (void)a, (void)b, (void)c;
}

TEST_F(InvoiceListWindowTest, SelectModeReturnsTheChosenInvoiceAndRefusesNone) {
  const std::string recorded = Invoice("Acme", "10.00", 0);
  Save("InvoicesDrafts", "DFT0001", "Customer=Acme&Date=" + m_today + "&Total=500&IsDraft=1");
  Save("InvoicesDrafts", "DFT0002", "Customer=Acme&Date=" + m_today + "&Total=700&IsDraft=1");
  LInvoiceListMode drafts;
  drafts.displayType = 1;
  drafts.typeFixed = true;
  drafts.excluded = "DFT0002";
  ScriptModal<LInvoiceListWindow>([&](LInvoiceListWindow* w) {
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), std::vector<std::string>{"DFT0001"});
    EXPECT_FALSE(LIsControlEnabled(w, InvoiceListIds::kType));
    w->SendCommandNow(kLCmdOK, 0);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->BubbleTipText(), "Please select an invoice");
    // A double click chooses and closes.
    LListViewSelectRow(w, InvoiceListIds::kList, 0);
    w->SendCommandNow(InvoiceListIds::kCmdDoubleClick, 0);
    EXPECT_FALSE(w->IsOpen());
  });
  EXPECT_EQ(SelectInvoiceFromList(nullptr, m_profile, drafts), "DFT0001");
  // Closed without a choice: nothing chosen.
  ScriptModal<LInvoiceListWindow>([&](LInvoiceListWindow* w) {
    EXPECT_EQ(Column(w, InvoiceListIds::kColNumber), std::vector<std::string>{recorded});
  });
  EXPECT_EQ(SelectInvoiceFromList(nullptr, m_profile, LInvoiceListMode{}), "");
  // A fixed type is not kept as the list's filter.
  EXPECT_EQ(Text("Misc", "Options", "InvoiceListFilterType"), "");
}

}  // namespace

namespace {

// A second process recording invoices on the same business while the list is refilled again and
// again: no refill lists an invoice twice, and once the recorder is done every invoice is there.
TEST_F(InvoiceListWindowTest, AListRefilledWhileAnotherProcessRecordsShowsEachInvoiceOnce) {
  const std::string before = Invoice("Bolt Ltd", "5.00", -1);
  const std::string recorder = LTestHelperPath("invoice_values_recorder");
  std::vector<std::string> args = {recorder, m_business, "Acme", "", "1", "20"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  LTestWriteFile(m_business + "/go", "");
  int status = -1;
  During([&](LInvoiceListWindow* w) {
    int refills = 0;
    for (bool done = false; !done; ++refills) {
      done = waitpid(child, &status, WNOHANG) == child;
      w->Refill();
      const std::vector<std::string> numbers = Column(w, InvoiceListIds::kColNumber);
      const std::set<std::string> unique(numbers.begin(), numbers.end());
      ASSERT_EQ(unique.size(), numbers.size()) << "refill " << refills;
      ASSERT_TRUE(unique.count(before));
    }
    EXPECT_EQ(LListViewGetRowCount(w, InvoiceListIds::kList), 21);
    EXPECT_EQ(w->Footer().rfind("21 Invoices. Total $", 0), 0u) << w->Footer();
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

class InvoiceListOutputTest : public InvoiceListWindowTest {
 protected:
  void SetUp() override {
    InvoiceListWindowTest::SetUp();
    LRegisterDocumentComposers();
    Write("Misc", "Company", "Name=Harbour%20Lane");
    m_out = m_business + "/out";
    ASSERT_EQ(0, mkdir(m_out.c_str(), 0700));
  }
  void TearDown() override {
    for (const char* key : {"UseSMTPHost", "MailSMTPHost", "UseSSL", "ReplyToEmail", "DefaultsSet"})
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    // The folder a save remembers is this test's own, gone after it: a later test of the process
    // would be offered it.
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Invoice", "SaveFolder");
    LSetDocumentComposers(nullptr);
    InvoiceListWindowTest::TearDown();
  }
  static void SelectAll(LWindow* w) {
    for (int row = 0; row < LListViewGetRowCount(w, InvoiceListIds::kList); ++row) LListViewSetRowSelected(w, InvoiceListIds::kList, row, true);
  }
  std::string m_out;
};

// The menu's Logo and Templates open the options sheet the program registered, at the Business
// and the Page Styles page; without one they stay off.
unsigned g_optionsPage = 99;

TEST_F(InvoiceListWindowTest, LogoAndTemplatesOpenTheRegisteredOptionsAtTheirPages) {
  During([&](LInvoiceListWindow* w) { EXPECT_FALSE(w->IsCommandEnabled(InvoiceListIds::kCmdLogo)); });
  LSetInvoiceListOptionsOpener([](LProfile&, LWindow*, unsigned page) { g_optionsPage = page; });
  for (const auto& [command, page] : {std::pair<int, unsigned>{InvoiceListIds::kCmdLogo, 0},
                                      {InvoiceListIds::kCmdTemplates, 6}}) {
    g_optionsPage = 99;
    During([&](LInvoiceListWindow* w) {
      ASSERT_TRUE(w->IsCommandEnabled(command));
      w->SendCommandNow(command, 0);
    });
    EXPECT_EQ(g_optionsPage, page) << command;
  }
  LSetInvoiceListOptionsOpener(nullptr);
}

// Two invoices e-mailed at once to one address through a real SMTP server on loopback: each goes
// as its own message with its PDF attached, and its log says so.
TEST_F(InvoiceListOutputTest, EmailToManySendsEachInvoiceWithItsPdf) {
  const std::string a = Invoice("Acme", "12.00", -1);
  const std::string b = Invoice("Bolt Ltd", "30.00", 0);
  LTestSmtpServer server;
  const std::string spool = m_business + "/smtp";
  ASSERT_EQ(0, mkdir(spool.c_str(), 0700));
  ASSERT_TRUE(server.Start(spool, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : std::vector<std::pair<const char*, std::string>>{
           {"DefaultsSet", "1"}, {"UseSMTPHost", "1"}, {"MailSMTPHost", host}, {"UseSSL", "0"},
           {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value.c_str()));
  During([&](LInvoiceListWindow* w) {
    SelectAll(w);
    ScriptModal<LEmailToManyDialog>([](LEmailToManyDialog* d) {
      LSetControlText(d, LEmailToManyDialog::kAddress, "books@client.example");
      d->SendCommandNow(kLCmdOK, 0);
    });
    w->SendCommandNow(InvoiceListIds::kCmdEmail, 0);
  });
  ASSERT_TRUE(server.WaitForMessages(2, 20000));
  std::set<std::string> attachments;
  for (int n = 1; n <= 2; ++n) {
    std::string parsed;
    ASSERT_EQ(LParseMessageStrict(server.MessagePath(n), &parsed), 0) << parsed;
    EXPECT_NE(parsed.find("to: books@client.example"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("part: application/pdf"), std::string::npos) << parsed;
    const size_t at = parsed.find("attachment: ");
    ASSERT_NE(at, std::string::npos) << parsed;
    attachments.insert(parsed.substr(at + 12, parsed.find(".pdf", at) + 4 - at - 12));
  }
  EXPECT_EQ(attachments, (std::set<std::string>{"Harbour Lane-Invoice-" + a + ".pdf", "Harbour Lane-Invoice-" + b + ".pdf"}));
  EXPECT_NE(Text("Invoices", a.c_str(), "InvLog").find("books@client.example"), std::string::npos);
}

// Three invoices saved into a folder where two of them are already: the one question, answered
// Cancel, leaves those two and writes the third.
TEST_F(InvoiceListOutputTest, SavingIntoAFolderAsksOnceAboutFilesThere) {
  const std::string numbers[] = {Invoice("Acme", "1.00", -2), Invoice("Acme", "2.00", -1), Invoice("Acme", "3.00", 0)};
  auto path = [&](const std::string& number) { return m_out + "/Harbour Lane Invoice " + number + ".pdf"; };
  LTestWriteFile(path(numbers[0]), "kept");
  LTestWriteFile(path(numbers[2]), "kept");
  During([&](LInvoiceListWindow* w) {
    SelectAll(w);
    m_backend->ScriptFilePanel(true, m_out);
    m_backend->ScriptAlertAnswer(1);  // "Cancel"
    const size_t before = m_backend->ShownAlerts().size();
    w->SendCommandNow(InvoiceListIds::kCmdSavePdf, 0);
    ASSERT_EQ(m_backend->ShownAlerts().size(), before + 1);
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Overwrite Invoice");
  });
  EXPECT_EQ(LTestReadFile(path(numbers[0])), "kept");
  EXPECT_EQ(LTestReadFile(path(numbers[2])), "kept");
  EXPECT_EQ(LTestReadFile(path(numbers[1])).rfind("%PDF-", 0), 0u);
  LShortString folder;
  (void)LGetSetting("Invoice", "SaveFolder", "", &folder);
  EXPECT_EQ(std::string(folder.c_str()), m_out);
}

}  // namespace

namespace {

// The selected invoice exported to EDI from the list: the file the save panel names is an X12
// invoice that node-x12 reads in strict mode, carrying the invoice's number.
TEST_F(InvoiceListOutputTest, ExportToEdiWritesAnInvoiceTheX12ReaderAccepts) {
  const std::string number = Invoice("Acme", "42.00", 0, "Oak board");
  const std::string path = m_out + "/invoice.txt";
  During([&](LInvoiceListWindow* w) {
    LListViewSelectRow(w, InvoiceListIds::kList, 0);
    m_backend->ScriptFilePanel(true, path);
    m_backend->ScriptModalStep([this] {
      // The details dialog: the topmost modal window shown.
      LWindow* details = nullptr;
      const auto& windows = m_backend->Windows();
      for (auto it = windows.rbegin(); it != windows.rend() && !details; ++it)
        if ((*it)->Visible() && (*it)->Modal())
          if (auto* window = static_cast<LCocoaWindow*>((*it)->Client())) details = LWindowOfView(window->ContentView());
      ASSERT_NE(details, nullptr);
      const int ids[] = {104, 106, 110, 112, 115, 117};
      const char* values[] = {"ZZ", "HARBOURLANE", "01", "123456789", "HLS", "BUYER"};
      for (int i = 0; i < 6; ++i) LSetControlText(details, ids[i], values[i]);
      details->OnCommand(kLCmdOK, 0);
    });
    w->SendCommandNow(InvoiceListIds::kCmdExportEdi, 0);
  });
  std::string parsed;
  ASSERT_EQ(LTestRun({"/usr/bin/node", std::string(QM_SOURCE_DIR) + "/tests/output/x12/parse_x12.js", path}, &parsed),
            0)
      << parsed;
  EXPECT_EQ(parsed.find("ERROR"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("ST\x1f" "810"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("\x1f" + number), std::string::npos) << parsed;
}

}  // namespace
