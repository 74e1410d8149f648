// The bank statement import window driven headless: OFX and QFX files written from the format's
// documented examples (bank and credit-card sets, the SGML and XML forms, odd character sets)
// imported through the window, each transaction posted once with the file's amounts and dates and
// the journal tool agreeing; the same file imported again adding nothing; broken and hostile files
// refused with nothing posted; a CSV statement through the wizard; the browse dialog's refusal;
// and the window's refusals (a zero amount, an unknown allocation).
#include "windows/ledger/bank_import_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ledger/reconciliation.h"
#include "tests/windows/ledger/bank_windows_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/wizard.h"
#include "windows/imports/csv_import_wizard_window.h"

namespace {

namespace BankImportIds = LBankImportIds;

// The bank statement response of the format's documentation (a cheque and a cash withdrawal, the
// ledger balance), in the XML form of version 2.
const char kBankStatementXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
    "<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
    "<DTSERVER>20051029101003</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS></SIGNONMSGSRSV1>\n"
    "<BANKMSGSRSV1>\n<STMTTRNRS>\n<TRNUID>1001</TRNUID>\n<STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n"
    "<STMTRS>\n<CURDEF>USD</CURDEF>\n<BANKACCTFROM><BANKID>121099999</BANKID><ACCTID>999988</ACCTID>"
    "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n"
    "<BANKTRANLIST>\n<DTSTART>20051001</DTSTART><DTEND>20051028</DTEND>\n"
    "<STMTTRN><TRNTYPE>CHECK</TRNTYPE><DTPOSTED>20051004</DTPOSTED><TRNAMT>-200.00</TRNAMT><FITID>00002</FITID>"
    "<CHECKNUM>1000</CHECKNUM><NAME>Cheque 1000</NAME></STMTTRN>\n"
    "<STMTTRN><TRNTYPE>ATM</TRNTYPE><DTPOSTED>20051020</DTPOSTED><DTUSER>20051020</DTUSER><TRNAMT>-300.00</TRNAMT>"
    "<FITID>00003</FITID><MEMO>ATM withdrawal</MEMO></STMTTRN>\n"
    "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>200.29</BALAMT><DTASOF>200510291120</DTASOF></LEDGERBAL>\n"
    "<AVAILBAL><BALAMT>200.29</BALAMT><DTASOF>200510291120</DTASOF></AVAILBAL>\n"
    "</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";

// The same kind of statement as a bank's web site hands out a QFX file: the SGML form of version
// 1.02 with the financial institution's sign-on extension and Windows-1252 bytes.
std::string SavingsQfx() {
  return std::string(kSgmlHeader) +
         "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
         "<DTSERVER>20240315120000.000[-5:EST]\r\n<LANGUAGE>ENG\r\n<INTU.BID>10898\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
         "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>0\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
         "<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>5566\r\n<ACCTTYPE>SAVINGS\r\n"
         "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>20240301\r\n<DTEND>20240315\r\n"
         "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20240304120000.000\r\n<TRNAMT>-12.29\r\n<FITID>Q1\r\n"
         "<NAME>Caf\xe9 Cr\xe8me\r\n<MEMO>card 4411\r\n</STMTTRN>\r\n"
         "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20240305\r\n<TRNAMT>2500\r\n<FITID>Q2\r\n"
         "<NAME>PAYROLL &amp; CO\r\n</STMTTRN>\r\n"
         "<STMTTRN>\r\n<TRNTYPE>INT\r\n<DTPOSTED>20240306\r\n<TRNAMT>0.07\r\n<FITID>Q3\r\n<MEMO>Interest\r\n"
         "</STMTTRN>\r\n</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>2487.78\r\n<DTASOF>20240315\r\n</LEDGERBAL>\r\n"
         "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
}

// The credit-card statement of the format's documentation, in the XML form, in ISO-8859-1.
std::string CardStatementXml() {
  return Xml({{"20240310", "-310.00", "C1", "AIRLINE", "Seat 12A"},
              {"20240311", "12.00", "C2", "REFUND &amp; CREDIT", ""},
              {"20240312", "-4.50", "C3", "Gar\xe7on caf\xe9", ""}},
             "CREDITCARDMSGSRSV1", "ISO-8859-1");
}

struct Expected {
  std::string date, description;
  int64_t amount;
};

class BankImportWindowTest : public LBankWindowTest {
 protected:
  // Runs the import window over the file while step works it (after it loaded the statement).
  bool During(const std::string& path, const std::function<void(LImportTransactionWindow*)>& step) {
    ScriptModal<LImportTransactionWindow>(step);
    return OpenImportTransactionWindow(nullptr, m_profile, path.c_str());
  }
  // Presses Import, answering the old-date question with Record, and expects the window closed
  // with its word of how many lines reached which account.
  void Import(LImportTransactionWindow* w) {
    m_backend->ScriptAlertAnswer(0);  // the old date
    m_backend->ScriptAlertAnswer(0);  // what was posted
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText() << " " << LastAlert();
    char account[260] = {};
    LPullDownGetSelectedText(w, BankImportIds::kAccount, account);
    const size_t posted = w->Result().posted.size();
    const std::string word = posted == 1 ? "1 transaction was posted to " + std::string(account) + "."
                                         : std::to_string(posted) + " transactions were posted to " + account + ".";
    EXPECT_EQ(LastAlert().rfind("Import Transactions|" + word, 0), 0u) << LastAlert();
    EXPECT_EQ(m_backend->ScriptedAlertsLeft(), 0u);
  }
  // The lines of account 1110 in the ledger: date, description and amount.
  std::vector<Expected> BankLines(const char* account = "Bank") {
    LReconcileModel model(m_profile);
    EXPECT_TRUE(model.Load(account, "2099-12-31", true, true));
    std::vector<Expected> out;
    for (const LReconcileLedgerRow& row : model.LedgerRows())
      out.push_back({row.date.c_str(), row.description.c_str(), row.amount});
    std::sort(out.begin(), out.end(), [](const Expected& a, const Expected& b) {
      return std::tie(a.date, a.description, a.amount) < std::tie(b.date, b.description, b.amount);
    });
    return out;
  }
};

bool operator==(const Expected& a, const Expected& b) {
  return a.date == b.date && a.description == b.description && a.amount == b.amount;
}
std::ostream& operator<<(std::ostream& out, const Expected& e) {
  return out << e.date << " " << e.description << " " << e.amount;
}

TEST_F(BankImportWindowTest, OfxAndQfxFilesPostEachTransactionOnceWithTheFilesAmountsAndDates) {
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    const char* account;
    std::vector<Expected> lines;  // in the file's order
  } cases[] = {
      {"bank statement, XML form", "checking.ofx", kBankStatementXml, "Bank",
       {{"2005-10-04", "Cheque 1000", -20000}, {"2005-10-20", "ATM withdrawal", -30000}}},
      {"bank statement, SGML form with Windows-1252, as QFX", "statement.QFX", SavingsQfx(), "Savings",
       {{"2024-03-04", "Caf\xc3\xa9 Cr\xc3\xa8me; card 4411", -1229},
        {"2024-03-05", "PAYROLL & CO", 250000},
        {"2024-03-06", "Interest", 7}}},
      {"credit-card statement, XML form in ISO-8859-1", "card.ofx", CardStatementXml(), "Bank",
       {{"2024-03-10", "AIRLINE; Seat 12A", -31000},
        {"2024-03-11", "REFUND & CREDIT", 1200},
        {"2024-03-12", "Gar\xc3\xa7on caf\xc3\xa9", -450}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = PathOf(c.name);
    LTestWriteFile(path, c.bytes);
    const std::vector<Expected> before = BankLines(c.account);
    ASSERT_TRUE(During(path, [&](LImportTransactionWindow* w) {
      EXPECT_EQ(w->m_platformWindow->Title(), "Import Transactions");
      // The statement's lines, last of the file first, every one ticked.
      const auto dates = LTestListColumn(w, BankImportIds::kList, BankImportIds::kColDate);
      const auto memos = LTestListColumn(w, BankImportIds::kList, BankImportIds::kColMemo);
      ASSERT_EQ(dates.size(), c.lines.size());
      for (size_t i = 0; i < c.lines.size(); ++i) {
        const Expected& e = c.lines[c.lines.size() - 1 - i];
        EXPECT_EQ(dates[i], e.date);
        EXPECT_EQ(memos[i], e.description);
        EXPECT_TRUE(LListViewIsRowChecked(w, BankImportIds::kList, static_cast<int>(i)));
        LShortString money;
        m_profile.FormatMoney(e.amount < 0 ? -e.amount : e.amount, money);
        EXPECT_EQ(LTestListColumn(w, BankImportIds::kList, e.amount < 0 ? BankImportIds::kColPayments : BankImportIds::kColDeposits)[i], money.c_str());
      }
      EXPECT_TRUE(LIsControlEnabled(w, kLCmdOK));
      LPullDownSelectText(w, BankImportIds::kAccount, c.account);
      Import(w);
    }));
    std::vector<Expected> want = before;
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    std::sort(want.begin(), want.end(), [](const Expected& a, const Expected& b) {
      return std::tie(a.date, a.description, a.amount) < std::tie(b.date, b.description, b.amount);
    });
    EXPECT_EQ(BankLines(c.account), want);

    // The same file again: every line is on the books, shown unticked beside its entry, and
    // ticked by hand it is still not posted twice: Import says which lines it left.
    const std::string ledger = LedgerText();
    ASSERT_TRUE(During(path, [&](LImportTransactionWindow* w) {
      LPullDownSelectText(w, BankImportIds::kAccount, c.account);
      LHeadlessDriver::ChooseCommand(w, BankImportIds::kCmdAccountChosen);
      const auto refs = LTestListColumn(w, BankImportIds::kList, BankImportIds::kColLedgerRef);
      ASSERT_EQ(refs.size(), c.lines.size());
      for (size_t i = 0; i < refs.size(); ++i) {
        EXPECT_FALSE(LListViewIsRowChecked(w, BankImportIds::kList, static_cast<int>(i)));
        EXPECT_FALSE(refs[i].empty()) << i;
        LListViewSetRowChecked(w, BankImportIds::kList, static_cast<int>(i), true);
      }
      LHeadlessDriver::ChooseCommand(w, BankImportIds::kCmdTicked);
      m_backend->ScriptAlertAnswer(0);  // the old date
      m_backend->ScriptAlertAnswer(0);  // the lines left
      LHeadlessDriver::ChooseCommand(w, kLCmdOK);
      EXPECT_FALSE(w->IsOpen());
      EXPECT_EQ(w->Result().skipped.size(), c.lines.size());
      EXPECT_TRUE(w->Result().posted.empty());
    }));
    EXPECT_NE(LastAlert().find("were imported into this account before"), std::string::npos) << LastAlert();
    EXPECT_EQ(LedgerText(), ledger);
  }
  ExpectBooksAgree();
}

// Bad input: each file is refused in the "Transaction Import Error" box as it loads, the window
// closes and nothing is posted.
TEST_F(BankImportWindowTest, BrokenAndHostileFilesAreRefusedWithNothingPosted) {
  const std::string good = SavingsQfx();
  std::string deep = std::string(kSgmlHeader) + "<OFX>";
  for (int i = 0; i < 10000; ++i) deep += "<BANKMSGSRSV1>";
  const std::string huge = PathOf("huge.ofx");
  {
    // 100 MB: the statement's header and a transaction whose name runs on to the end of the file.
    std::string head = good.substr(0, good.find("<NAME>") + 6);
    int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    const std::string block(1 << 20, 'N');
    for (int i = 0; i < 100; ++i) ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    close(fd);
  }
  struct Case {
    const char* what;
    std::string bytes;  // empty: the file is already there
    std::string path;
    const char* message;
  } cases[] = {
      {"cut off", good.substr(0, good.find("<STMTTRN>", good.find("Q2"))), PathOf("cut.ofx"), "The statement is cut off"},
      {"an unknown character set", Sgml({{"20240302", "-1", "A1", "X", ""}}, "1", "0", "OFXHEADER:100\nENCODING:EBCDIC\n\n"),
       PathOf("ebcdic.ofx"), "The OFX file is written in the character set EBCDIC"},
      {"nested 10,000 deep", deep, PathOf("deep.ofx"), "Ln "},
      {"100 MB cut off in a name", "", huge, "The statement is cut off"},
      {"a bare ampersand", Sgml({{"20240302", "-1", "A1", "A & B", ""}}), PathOf("amp.ofx"), "Ln 34, Col 10: Strings"},
      {"no file", "", PathOf("missing.ofx"), "The file is empty or it is wrong OFX file"},
      {"no path", "", "", "Unable to open the OFX file."},
  };
  const std::string ledger = LedgerText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.bytes.empty()) LTestWriteFile(c.path, c.bytes);
    m_backend->ScriptAlertAnswer(0);
    EXPECT_FALSE(OpenImportTransactionWindow(nullptr, m_profile, c.path.c_str()));
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Transaction Import Error");
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText.rfind(c.message, 0), 0u)
        << m_backend->ShownAlerts().back().informativeText;
    EXPECT_EQ(LedgerText(), ledger);
  }
}

// A CSV statement goes through the wizard under the import window's name; the window then lists
// and posts its rows like an OFX statement's.
TEST_F(BankImportWindowTest, ACsvStatementIsReadThroughTheWizard) {
  const std::string path = PathOf("March.Csv");
  LTestWriteFile(path, "Date,Memo,Deposit,Payment\n2024-03-02,  CARD PURCHASE  ,,20.00\n2024-03-04,Refund,50.00,\n");
  // The window reads the file as it loads, through the wizard.
  m_backend->ScriptModalStep([&] {
    auto* wizard = dynamic_cast<LWizard*>(LTestModal());
    ASSERT_TRUE(wizard);
    LHeadlessDriver::Settle();
    EXPECT_EQ(LTestText(wizard->PageAt(0), LCsvWizardIds::kPath), path) << "the file is preselected";
    wizard->OnNext();
    LHeadlessDriver::Settle();
    LCocoaListViewManager* manager = LFindListManager(wizard->PageAt(1), LCsvWizardIds::kFields);
    ASSERT_TRUE(manager);
    // Date, Memo, Deposit, Payment of the file to the fields 0, 1, 3, 4.
    const int fields[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(manager->OpenPullDownCell(fields[i], LCsvWizardIds::kColHeader));
      manager->ChoosePullDownItem(i + 1);
    }
    wizard->OnNext();
    LHeadlessDriver::Settle();
    ASSERT_EQ(wizard->CurrentIndex(), 2);
    // The window lists the statement once the wizard is done.
    ScriptModal<LImportTransactionWindow>([&](LImportTransactionWindow* w) {
      EXPECT_EQ(LTestListColumn(w, BankImportIds::kList, BankImportIds::kColMemo), (std::vector<std::string>{"Refund", "CARD PURCHASE"}));
      EXPECT_EQ(LTestListColumn(w, BankImportIds::kList, BankImportIds::kColDeposits), (std::vector<std::string>{"$50.00", ""}));
      EXPECT_EQ(LTestListColumn(w, BankImportIds::kList, BankImportIds::kColPayments), (std::vector<std::string>{"", "$20.00"}));
      LPullDownSelectText(w, BankImportIds::kAccount, "Bank");
      Import(w);
    });
    wizard->OnFinish();
  });
  ASSERT_TRUE(OpenImportTransactionWindow(nullptr, m_profile, path.c_str()));
  EXPECT_EQ(BankLines(), (std::vector<Expected>{{"2024-03-02", "CARD PURCHASE", -2000}, {"2024-03-04", "Refund", 5000}}));
  ExpectBooksAgree();
}

// The window's own answers: Import is disabled with nothing ticked, an unknown allocation typed
// for a line is refused naming the line with nothing posted, and a line changed to bank fees posts
// there.
TEST_F(BankImportWindowTest, TicksAndAllocationsAreTheUsersAndRefusalsPostNothing) {
  const std::string path = PathOf("checking.ofx");
  LTestWriteFile(path, kBankStatementXml);
  const std::string ledger = LedgerText();
  ASSERT_TRUE(During(path, [&](LImportTransactionWindow* w) {
    EXPECT_EQ(LTestListColumn(w, BankImportIds::kList, BankImportIds::kColAllocation), (std::vector<std::string>{"6110", "6110"}));
    LPullDownSelectText(w, BankImportIds::kAccount, "Bank");
    for (int row = 0; row < 2; ++row) LListViewSetRowChecked(w, BankImportIds::kList, row, false);
    LHeadlessDriver::ChooseCommand(w, BankImportIds::kCmdTicked);
    EXPECT_FALSE(LIsControlEnabled(w, kLCmdOK));
    LListViewSetRowChecked(w, BankImportIds::kList, 1, true);
    LHeadlessDriver::ChooseCommand(w, BankImportIds::kCmdTicked);
    EXPECT_TRUE(LIsControlEnabled(w, kLCmdOK));
    w->SetRowAllocation(1, "9999");
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->BubbleTipText().rfind("The line \"Cheque 1000\" cannot be posted", 0), 0u) << w->BubbleTipText();
    EXPECT_EQ(LedgerText(), ledger);
    w->SetRowAllocation(1, "6200");
    Import(w);
  }));
  EXPECT_EQ(BankLines(), (std::vector<Expected>{{"2005-10-04", "Cheque 1000", -20000}}));
  EXPECT_EQ(Field("6200", "TotalBalance"), 20000);
  ExpectBooksAgree();
}

// A receipt the books hold already (recorded before the statement came) is matched as the
// reconciliation matches it: its line is offered unticked beside the entry, and Import posts the
// bank's fee alone, to the expense account the user gave it.
TEST_F(BankImportWindowTest, ALineTheBooksHoldIsOfferedUntickedBesideItsEntry) {
  LJournalEntryValues receipt = Entry("REC77", {{"1110", 10000}, {"4910", -10000}});
  receipt.journal = "Receipts";
  receipt.date = "2024-03-02";
  LJournalEntryResult recorded;
  ASSERT_TRUE(Record(receipt, recorded).IsSaved());
  const std::string path = PathOf("march.ofx");
  LTestWriteFile(path, Sgml({{"20240302", "100.00", "R1", "ACME PAYMENT", ""}, {"20240303", "-4.00", "R2", "BANK FEE", ""}}));
  ASSERT_TRUE(During(path, [&](LImportTransactionWindow* w) {
    // The statement's last line first: the fee, then the receipt.
    EXPECT_EQ(LTestListColumn(w, BankImportIds::kList, BankImportIds::kColLedgerRef),
              (std::vector<std::string>{"", "REC77"}));
    EXPECT_TRUE(LListViewIsRowChecked(w, BankImportIds::kList, 0));
    EXPECT_FALSE(LListViewIsRowChecked(w, BankImportIds::kList, 1));
    w->SetRowAllocation(0, "6200");
    Import(w);
  }));
  EXPECT_EQ(Field("1110", "TotalBalance"), 10000 - 400);
  EXPECT_EQ(Field("6200", "TotalBalance"), 400);
  EXPECT_EQ(Field("4910", "TotalBalance"), -10000);
  ExpectBooksAgree();
}

TEST_F(BankImportWindowTest, TheBrowseDialogRefusesAFileThatIsNotThere) {
  ScriptModal<LBrowseTransactionFileDlg>([&](LBrowseTransactionFileDlg* d) {
    EXPECT_EQ(d->m_platformWindow->Title(), "Browse transaction file");
    LSetControlText(d, BankImportIds::kBrowsePath, PathOf("nowhere.ofx").c_str());
    LHeadlessDriver::ChooseCommand(d, kLCmdOK);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(d->BubbleTipText(),
              "The bank statement's transaction file does not exist. Please click on the Browse button and locate the "
              "file.");
    // The browse button's panel fills the path.
    LTestWriteFile(PathOf("found.ofx"), kBankStatementXml);
    m_backend->ScriptFilePanel(true, PathOf("found.ofx"));
    LHeadlessDriver::ChooseCommand(d, BankImportIds::kBrowseButton);
    EXPECT_EQ(LTestText(d, BankImportIds::kBrowsePath), PathOf("found.ofx"));
    LHeadlessDriver::ChooseCommand(d, kLCmdOK);
    EXPECT_FALSE(d->IsOpen());
    // The import window follows with the file.
    ScriptModal<LImportTransactionWindow>(
        [&](LImportTransactionWindow* w) { EXPECT_EQ(LListViewGetRowCount(w, BankImportIds::kList), 2); });
  });
  RunBrowseTransactionFile(nullptr, m_profile);
  ASSERT_FALSE(m_backend->ShownFilePanels().empty());
  EXPECT_EQ(m_backend->ShownFilePanels().back().title, "Locate bank statement file");
}

}  // namespace
