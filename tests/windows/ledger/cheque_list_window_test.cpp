// The cheque list driven headless: its rows and status bar, voiding (the void's posting and the
// cheque's own summing to zero on every account, tax included, and a void cheque left as it is),
// the filters kept, and saving several cheques as PDF files into a folder with one overwrite
// question; the independent journal tool agreeing with the books.
#include "windows/ledger/cheque_list_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "business/documents/cash_transactions.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/ledger_entries.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/ipp_printer.h"
#include "tests/support/journal_oracle.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/print_panel.h"
#include "windows/ledger/cash_entry_dialog.h"
#include "windows/preview/document_preview.h"
#include "windows/sales/customer_choice_dialogs.h"

namespace {

namespace CheckListIds = LCheckListIds;

// The fixture sets up a business with one bank account, one tax account and one expense account,
// all starting from zero, so that expected postings can be written as exact numbers. A test
// records cheques with RecordCheque and works the window in a step given to List. It then reads
// the stored records, the ledger or the written files once List has returned.
class ChequeListWindowTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    AddAccount("1111", "Checking Account", 1, 0, true);
    AddAccount("1320", "GST Paid", 1);
    AddAccount("6120", "Repairs", 5);
    // The tax setup names its account by title and not by number: "GST Paid" has to match the
    // title given to 1320 above, or the tax on a cheque would not post there. The rate of 10 is
    // what turns a net of 100.00 into a gross of 110.00.
    WriteMisc(m_business, "Tax",
              "TaxSystem=1&DefaultRate=1&TaxName1=GST&TaxRate1=10.000000%2F0.000000%2F0&TaxAccountPaid1=GST%20Paid");
    // Cheque numbers count up from 500, which is why the tests expect 500 and 501 in the number
    // column and look a cheque up under "500".
    WriteMisc(m_business, "Options", "TrackTaxPaid=1&RefNumberCheck=500");
    WriteMisc(m_business, "Company", "Name=Acme%20Ltd");
  }

  // A cheque paid to payee for gross, allocated to Repairs with GST: its reference.
  std::string RecordCheque(const char* payee, const char* amount, int64_t net) {
    // The two amounts have different units: amount is text in dollars including tax, net is in
    // cents without it. They must agree at the 10 percent rate, as "110" does with 10000 (100.00
    // plus 10.00 tax) and "55" with 5000.
    LCashTransactionValues values;
    values.payment = true;
    values.date = Today().c_str();
    values.account = "Checking Account";
    values.method = "Check";
    values.amount = amount;
    // The placeholder is replaced by a real number when the transaction is recorded, so callers
    // must use the returned reference to find the posting or to build a file name.
    values.reference = "PMT[AUTO]";
    values.chequeNumber = LNextChequeNumber(m_profile, 0).c_str();
    values.payee = payee;
    values.memo.AssignText("Repairs");
    values.rows.push_back({"6120", net, "Default"});
    values.userName = "ann";
    LCashTransactionResult result;
    const LOperationOutcome outcome = RecordCashTransaction(m_profile, values, LAnswers(), result);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string. After a failure the caller still gets whatever reference the
    // result holds.
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.reference.c_str();
  }

  // The step has to be scripted before the window is shown, because it runs while ShowChequeList
  // is showing the list. An ASSERT that fails inside a step leaves only that step, not the whole
  // test.
  void List(const std::function<void(LCheckListWindow*)>& step) {
    ScriptModal<LCheckListWindow>(step);
    ShowChequeList(nullptr, m_profile);
  }
  static void Press(LWindow* w, int command) {
    w->SendCommandNow(command, 0);
    LHeadlessDriver::Settle();
  }
  static void SelectRows(LWindow* w, std::initializer_list<int> rows) {
    // Every row is cleared first, so the given rows become the whole selection and nothing is left
    // over from an earlier call. The selection command is then sent once, after the last change,
    // so that the checks that follow see the commands and the status bar for the final selection.
    for (int row = 0; row < LListViewGetRowCount(w, CheckListIds::kList); ++row) LListViewSetRowSelected(w, CheckListIds::kList, row, false);
    for (int row : rows) LListViewSetRowSelected(w, CheckListIds::kList, row, true);
    w->SendCommandNow(CheckListIds::kCmdSelection, 0);
    LHeadlessDriver::Settle();
  }

  // Amounts are added per account, so two lines of 6000 and 4000 on one account come out as a
  // single 10000. Debits are positive and credits negative, in cents. A transaction that cannot be
  // read gives an empty map, so callers that go through the result must check for that first.
  std::map<std::string, int64_t> Posting(const char* date, const char* reference) {
    LLedgerTransaction txn;
    std::map<std::string, int64_t> out;
    if (!ReadLedgerTransaction(Data(), txn, date, reference)) return out;
    for (const LLedgerLine* line = txn.m_lines.First(); line; line = line->next) out[line->account.c_str()] += line->amount;
    return out;
  }
};

TEST_F(ChequeListWindowTest, VoidingPostsTheExactNegationOfTheChequeAndLeavesAVoidChequeAlone) {
  const std::string first = RecordCheque("Lumber Yard", "110", 10000);
  const std::string second = RecordCheque("Paint Shop", "55", 5000);
  List([&](LCheckListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Check List");
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColNumber), (std::vector<std::string>{"500", "501"}));
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColTransaction), (std::vector<std::string>{first, second}));
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColStatus), (std::vector<std::string>{"Unprinted", "Unprinted"}));
    EXPECT_EQ(w->StatusText(), "2 Checks. Total $165.00");
    // Nothing is selected yet, so there is nothing to void; selecting one row is enough to enable
    // the command.
    EXPECT_FALSE(w->IsCommandEnabled(CheckListIds::kCmdVoid));
    SelectRows(w, {0});
    EXPECT_TRUE(w->IsCommandEnabled(CheckListIds::kCmdVoid));
    // The answer is queued before the command, since the question is asked while the command runs.
    // The number is the index of the button.
    m_backend->ScriptAlertAnswer(0);  // "Void"
    Press(w, CheckListIds::kCmdVoid);
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "Are you sure you want to Void the selected Check?");
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColStatus), (std::vector<std::string>{"Void", "Unprinted"}));
    // Both selected, one void: the question counts both, only the other is voided.
    SelectRows(w, {0, 1});
    // A void cheque still counts as a selected one but adds nothing to the sum: 0.00 for the first
    // and 55.00 for the second.
    EXPECT_EQ(w->StatusText(), "Selected 2 Checks. Total $55.00");
    m_backend->ScriptAlertAnswer(0);
    Press(w, CheckListIds::kCmdVoid);
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText,
              "Are you sure you want to Void the selected 2 Checks?");
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColStatus), (std::vector<std::string>{"Void", "Void"}));
    EXPECT_EQ(w->StatusText(), "2 Checks. Total $0.00");
  });
  const std::string today = Today();
  const std::map<std::string, int64_t> original = Posting(today.c_str(), first.c_str());
  // The cheque's own posting is still there after the void: 110.00 out of the bank, split into
  // 100.00 for repairs and 10.00 of tax.
  EXPECT_EQ(original, (std::map<std::string, int64_t>{{"1111", -11000}, {"6120", 10000}, {"1320", 1000}}));
  // The voids are the journal's next General entries; with the cheques they sum to zero per account.
  for (const char* voided : {"GJ10000", "GJ10001"}) {
    const std::map<std::string, int64_t> reversal = Posting(today.c_str(), voided);
    // The second void is matched with the second cheque. Had the cheque that was already void been
    // reversed again ahead of it, GJ10001 would hold the wrong amounts and fail here.
    const std::map<std::string, int64_t> cheque =
        Posting(today.c_str(), std::string(voided) == "GJ10000" ? first.c_str() : second.c_str());
    // An empty map means that the void was not found under this reference.
    ASSERT_FALSE(reversal.empty()) << voided;
    // The reversal must hold each account of the cheque, since at() throws for a missing one. For
    // the first cheque the bank line gives -11000 + 11000 = 0. The size check below rules out
    // additional accounts.
    for (const auto& [account, amount] : cheque) EXPECT_EQ(amount + reversal.at(account), 0) << voided << account;
    EXPECT_EQ(reversal.size(), cheque.size());
  }
  // The cheque's record stays under its number, with its status changed and its total set to zero.
  EXPECT_EQ(Field("Checks", "500", "Status"), "2");
  EXPECT_EQ(Field("Checks", "500", "Total"), "0");
  for (const char* account : {"1111", "6120", "1320"}) EXPECT_EQ(Field("Accounts", account, "TotalBalance"), "0") << account;
  ExpectLedgerInvariants();
  // The skip ends the test at this point, so it comes after everything that can be checked without
  // the tool.
  if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "the journal tool is not installed";
  std::map<std::string, int64_t> oracle;
  ASSERT_TRUE(OracleBalances(oracle));
  // An account that the tool does not list is read as 0 here, because indexing the map creates the
  // missing entry.
  for (const char* account : {"1111", "6120", "1320"}) EXPECT_EQ(oracle[account], 0) << account;
}

TEST_F(ChequeListWindowTest, FiltersAreKeptForTheBusinessAndShownWhenTheListOpensAgain) {
  (void)RecordCheque("Lumber Yard", "110", 10000);
  (void)RecordCheque("Paint Shop", "55", 5000);
  List([](LCheckListWindow* w) {
    // Choosing the text does not stand for the user's change by itself; the filter command sent
    // next makes the list apply it.
    LPullDownSelectText(w, CheckListIds::kSupplier, "Paint Shop");
    Press(w, CheckListIds::kCmdSupplierFilter);
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColSupplier), (std::vector<std::string>{"Paint Shop"}));
    LPullDownSelectText(w, CheckListIds::kDisplay, "Void");
    Press(w, CheckListIds::kCmdDisplayFilter);
    // The two filters work together: Paint Shop leaves one cheque, and as that one is not void, no
    // row remains.
    EXPECT_EQ(LListViewGetRowCount(w, CheckListIds::kList), 0);
  });
  EXPECT_EQ(Field("Misc", "Options", "CheckListFilterSupplier"), "Paint Shop");
  EXPECT_EQ(Field("Misc", "Options", "CheckListFilterType"), "Void");
  // A second window is opened, so what its controls show can only come from what was stored and
  // not from the first window's state.
  List([](LCheckListWindow* w) {
    char text[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, CheckListIds::kDisplay, text), "Void");
    EXPECT_STREQ(LPullDownGetSelectedText(w, CheckListIds::kSupplier, text), "Paint Shop");
  });
}

TEST_F(ChequeListWindowTest, SavingSeveralAsPdfAsksOnceAndCancelSkipsEveryExistingFile) {
  std::vector<std::string> references;
  for (const char* payee : {"Lumber Yard", "Paint Shop", "Tool Hire"}) references.push_back(RecordCheque(payee, "110", 10000));
  const std::string folder = PathOf("pdfs");
  mkdir(folder.c_str(), 0700);
  // The name is built from the company name in SetUp, the word Check and the cheque's reference.
  // It must equal the name the command makes, or there would be no clash and no question.
  const std::string second = folder + "/Acme Ltd Check " + references[1] + ".pdf";
  LTestWriteFile(second, "kept");
  List([&](LCheckListWindow* w) {
    SelectRows(w, {0, 1, 2});
    m_backend->ScriptFilePanel(true, folder);
    m_backend->ScriptAlertAnswer(1);  // "Cancel": the file there is kept
    Press(w, CheckListIds::kCmdSavePdf);
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText,
              "One of the selected checks already exists in that folder. Do you wish to overwrite it?");
    // Only the cheque whose file was skipped stays unprinted; the status follows what was really
    // written.
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColStatus),
              (std::vector<std::string>{"Printed", "Unprinted", "Printed"}));
  });
  EXPECT_EQ(LTestReadFile(folder + "/Acme Ltd Check " + references[0] + ".pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(LTestReadFile(second), "kept");
  EXPECT_EQ(LTestReadFile(folder + "/Acme Ltd Check " + references[2] + ".pdf").substr(0, 5), "%PDF-");
}

// Two cheques e-mailed at once to one address through a real SMTP server on loopback: each goes as
// its own message with its PDF attached, and each is marked printed.
TEST_F(ChequeListWindowTest, EmailToManySendsEachChequeWithItsPdfAndMarksItPrinted) {
  const std::string first = RecordCheque("Lumber Yard", "110", 10000);
  const std::string second = RecordCheque("Paint Shop", "55", 5000);
  LTestSmtpServer server;
  const std::string spool = m_business + "/smtp";
  ASSERT_EQ(0, mkdir(spool.c_str(), 0700));
  ASSERT_TRUE(server.Start(spool, {}));
  // The port can be asked for only after the server has started.
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : std::vector<std::pair<const char*, std::string>>{
           {"DefaultsSet", "1"}, {"UseSMTPHost", "1"}, {"MailSMTPHost", host}, {"UseSSL", "0"},
           {"ReplyToEmail", "office@acme.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value.c_str()));
  List([this](LCheckListWindow* w) {
    SelectRows(w, {0, 1});
    // The address dialog opens while the e-mail command runs, so its script must be in place
    // before the command is pressed.
    ScriptModal<LEmailToManyDialog>([](LEmailToManyDialog* d) {
      LSetControlText(d, LEmailToManyDialog::kAddress, "payables@supplier.example");
      d->SendCommandNow(kLCmdOK, 0);
    });
    Press(w, CheckListIds::kCmdEmail);
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColStatus), (std::vector<std::string>{"Printed", "Printed"}));
  });
  // These settings belong to the current user and not to the test's business, so they are taken
  // out again to keep them from later tests.
  for (const char* key : {"UseSMTPHost", "MailSMTPHost", "UseSSL", "ReplyToEmail", "DefaultsSet"})
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
  ASSERT_TRUE(server.WaitForMessages(2, 20000));
  // A set is compared because the order in which the two messages arrive does not matter.
  std::set<std::string> attachments;
  for (int n = 1; n <= 2; ++n) {
    std::string parsed;
    ASSERT_EQ(LParseMessageStrict(server.MessagePath(n), &parsed), 0) << parsed;
    EXPECT_NE(parsed.find("to: payables@supplier.example"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("part: application/pdf"), std::string::npos) << parsed;
    const size_t at = parsed.find("attachment: ");
    ASSERT_NE(at, std::string::npos) << parsed;
    // The name starts 12 characters after the match, the length of "attachment: ", and runs
    // through ".pdf". With the match at 100 and ".pdf" at 140, it takes 140 + 4 - 100 - 12 = 32
    // characters from 112.
    attachments.insert(parsed.substr(at + 12, parsed.find(".pdf", at) + 4 - at - 12));
  }
  EXPECT_EQ(attachments, (std::set<std::string>{"Acme Ltd-Check-" + first + ".pdf", "Acme Ltd-Check-" + second + ".pdf"}));
}

// Print sends the selected cheque through the print panel to a real IPP printer on loopback and
// marks it printed; a cancelled panel marks nothing.
TEST_F(ChequeListWindowTest, PrintSendsTheChequeToThePrinterAndMarksItPrinted) {
  if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
  LTestIppPrinter printer;
  mkdir(PathOf("printer").c_str(), 0700);
  ASSERT_TRUE(printer.Start(PathOf("printer")));
  LInstallPrintPanel();
  (void)RecordCheque("Lumber Yard", "110", 10000);
  List([&](LCheckListWindow* w) {
    SelectRows(w, {0});
    // The cancelled panel comes first, while the cheque is still unprinted; after a successful
    // print, a wrong marking could not be seen.
    m_backend->ScriptPrintPanel(false);
    Press(w, CheckListIds::kCmdPrint);
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColStatus), (std::vector<std::string>{"Unprinted"}));
    LPrintPanelAnswer answer;
    answer.destination = printer.Uri();
    answer.paperName = "na_letter_8.5x11in";
    m_backend->ScriptPrintPanel(true, answer);
    Press(w, CheckListIds::kCmdPrint);
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColStatus), (std::vector<std::string>{"Printed"}));
  });
  EXPECT_EQ(m_backend->ShownPrintPanels().size(), 2u);
  const auto jobs = printer.KeptDocuments();
  // Two panels were shown but one document arrived, so the cancelled one sent nothing.
  ASSERT_EQ(jobs.size(), 1u);
  std::string text;
  ASSERT_EQ(LTestRun({"pdftotext", jobs[0], "-"}, &text), 0);
  EXPECT_NE(text.find("Lumber Yard"), std::string::npos) << text;
}

// A cheque another process records while the list is open joins it at the next look, the
// selection kept.
TEST_F(ChequeListWindowTest, AChequeAnotherProcessRecordsJoinsTheOpenListKeepingTheSelection) {
  (void)RecordCheque("Lumber Yard", "110", 10000);
  (void)RecordCheque("Paint Shop", "55", 5000);
  LTestWriteFile(m_business + "/go", "");
  List([this](LCheckListWindow* w) {
    SelectRows(w, {1});
    ASSERT_EQ(LTestRun({LTestHelperPath("ledger_entry_writer"), "record", m_business, "1"}), 0);
    // The backend's clock is moved on by one refresh interval, so the list takes its next look
    // without a real wait.
    m_backend->AdvanceMs(LListRefresh::kIntervalMs);
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColSupplier),
              (std::vector<std::string>{"Lumber Yard", "Paint Shop", "Lumber Yard"}));
    // The selection is checked by supplier, so it must still be on the same cheque and not merely
    // on some row.
    EXPECT_EQ(LListViewSelectedColumnTexts(w, CheckListIds::kList, CheckListIds::kColSupplier), (std::vector<std::string>{"Paint Shop"}));
    // The total is 110.00 + 55.00 plus 12.00 for the cheque from the other process.
    EXPECT_EQ(w->StatusText(), "3 Checks. Total $177.00");
  });
}

// Print Preview shows the one selected cheque's page; closed without printing it marks nothing.
TEST_F(ChequeListWindowTest, PrintPreviewShowsTheSelectedChequeAndMarksNothingWhenClosed) {
  (void)RecordCheque("Lumber Yard", "110", 10000);
  (void)RecordCheque("Paint Shop", "55", 5000);
  List([this](LCheckListWindow* w) {
    SelectRows(w, {0, 1});
    EXPECT_FALSE(w->IsCommandEnabled(CheckListIds::kCmdPreview));
    SelectRows(w, {1});
    // The count starts at 0, so the later check for one page also fails if the preview never
    // opened.
    int pages = 0;
    ScriptModal<LDocumentPreviewWindow>([&pages](LDocumentPreviewWindow* p) {
      pages = p->PageCount();
      p->SendCommandNow(kLCmdCancel, 0);
    });
    Press(w, CheckListIds::kCmdPreview);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(LTestListColumn(w, CheckListIds::kList, CheckListIds::kColStatus), (std::vector<std::string>{"Unprinted", "Unprinted"}));
  });
}

// In a locale of a cheque country the list and the dialog it opens say "Cheque", and New starts
// the dialog on the cheque method.
TEST_F(ChequeListWindowTest, AChequeCountrySaysChequeAndNewStartsOnTheChequeMethod) {
  const char* before = getenv("LC_ALL");
  // The value is copied because setenv may invalidate the text getenv returned. Afterwards the old
  // pointer only tells whether the variable was set, so that an unset one is unset again and not
  // left empty.
  const std::string kept = before ? before : "";
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  // This replaces the company settings, so the name is given again. The encoded list decodes to
  // "Cash,Cheque", which puts the method in its local spelling among the dialog's choices.
  WriteMisc(m_business, "Company", "Name=Acme%20Ltd&PaymentMethodsList=Cash%2CCheque");
  (void)RecordCheque("Lumber Yard", "110", 10000);
  List([this](LCheckListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Cheque List");
    EXPECT_EQ(w->StatusText(), "1 Cheques. Total $110.00");
    ScriptModal<LCashEntryDlg>([](LCashEntryDlg* d) {
      char text[260] = {};
      EXPECT_STREQ(LPullDownGetSelectedText(d, LCashEntryIds::kMethod, text), "Cheque");
      EXPECT_EQ(LTestText(d, LCashEntryIds::kChequeLabel), "Cheque no.:");
      EXPECT_TRUE(LIsControlEnabled(d, LCashEntryIds::kCheque));
    });
    Press(w, CheckListIds::kCmdNew);
  });
  if (before)
    setenv("LC_ALL", kept.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

}  // namespace
