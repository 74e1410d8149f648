// The cash transaction dialog driven headless: a payment by cheque allocated with tax and recorded
// (the posting, the cheque, the dialog ready for the next), a receipt, the refusals at their
// controls with nothing posted (unbalanced rows, an account another process deleted meanwhile, a
// date before the closed-to-date), templates saved and loaded, the cheque printed after Record,
// and a recorded cheque edited; the independent journal tool agreeing with the books after each.
#include "windows/ledger/cash_entry_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "business/ledger/closed_to_date.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/transaction_templates.h"
#include "foundation/store/data_record.h"
#include "ledger/cheque_operations.h"
#include "ledger/cheque_output.h"
#include "platform/views/menu.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/journal_oracle.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/account_dialogs.h"
#include "windows/purchases/supplier_window.h"

namespace {

namespace CashEntryIds = LCashEntryIds;

// Each test scripts the cash dialog, lets it run to its end, then compares the store with what the
// screen showed. The fixture fixes the tax rate, the last used account and the next cheque number,
// so that references, rows and postings can be foretold. Most payments start from
// FillChequePayment, and Type and Press settle the pending messages before the next check. Posting
// reads the ledger back by day and reference, while ExpectJournalToolAgrees compares account
// balances with a separate program. Amounts are dollars on screen and signed minor units in the
// store, debits positive.
class CashEntryDialogTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    AddAccount("1111", "Checking Account", 1, 0, true);
    AddAccount("1320", "GST Paid", 1);
    AddAccount("6120", "Repairs", 5);
    // A default rate of 10 % whose paid tax goes to the account named GST Paid, which is 1320
    // above. The name here must match that account's name. Amounts typed in the dialog include the
    // tax: 110.00 becomes 100.00 plus 10.00.
    WriteMisc(m_business, "Tax",
              "TaxSystem=1&DefaultRate=1&TaxName1=GST&TaxRate1=10.000000%2F0.000000%2F0&TaxAccountPaid1=GST%20Paid");
    // 6120 is the account a new payment row starts with, and 500 the first cheque number offered.
    // The tests compare against both values.
    WriteMisc(m_business, "Options", "TrackTaxPaid=1&LastAccountPaymentApplied=6120&RefNumberCheck=500");
    // The tests pick Check and Credit Card by their text, so the spelling here has to stay the
    // same as in their LPullDownSelectText calls.
    WriteMisc(m_business, "Company", "Name=Acme%20Ltd&PaymentMethodsList=Cash%2CCheck%2CCredit%20Card");
  }

  // Runs the dialog while step works it; cancelled afterwards when still open.
  bool Dialog(const LCashEntryOpening& opening, const std::function<void(LCashEntryDlg*)>& step,
              std::vector<std::string>* recorded = nullptr) {
    // The step must be queued first, since the dialog runs inside the call below. When recorded is
    // given, it receives the references of what was recorded while the dialog was open.
    ScriptModal<LCashEntryDlg>(step);
    return OpenCashTransactionDialog(nullptr, m_profile, opening, recorded);
  }
  // A default opening is a payment; Receipt only has to switch that flag off.
  static LCashEntryOpening Payment() { return {}; }
  static LCashEntryOpening Receipt() {
    LCashEntryOpening opening;
    opening.payment = false;
    return opening;
  }
  // Sets the text directly and then sends the notification named by command, which the dialog
  // would get from a user leaving or changing the box. With 0 no command follows and the dialog
  // sees the text when it next reads the control.
  static void Type(LWindow* w, int id, const char* text, int command = 0) {
    LSetControlText(w, id, text);
    if (command) w->SendCommandNow(command, 0);
    LHeadlessDriver::Settle();
  }
  static std::string Payee(LWindow* w) {
    char text[260] = {};
    return LComboBoxGetText(w, CashEntryIds::kPayee, text);
  }
  static void Press(LWindow* w, int command) {
    w->SendCommandNow(command, 0);
    LHeadlessDriver::Settle();
  }
  // A payment of 110.00 to Lumber Yard by cheque, allocated to Repairs with GST taken out.
  void FillChequePayment(LCashEntryDlg* w) {
    // The order matters: the amount has to be in before kAdd, because a new row takes what is
    // still unallocated. 110.00 gives a row of 100.00 with 10.00 GST, which balances, so OK can
    // follow at once.
    LComboBoxSetText(w, CashEntryIds::kPayee, "Lumber Yard");
    Press(w, CashEntryIds::kCmdPayeeChanged);
    LPullDownSelectText(w, CashEntryIds::kMethod, "Check");
    Press(w, CashEntryIds::kCmdSelection);
    Type(w, CashEntryIds::kAmount, "110", CashEntryIds::kCmdAmountLeft);
    Press(w, CashEntryIds::kAdd);
  }

  // Every line posted on the day under the reference: account to amount.
  std::map<std::string, int64_t> Posting(const char* date, const char* reference) {
    LLedgerTransaction txn;
    std::map<std::string, int64_t> out;
    // A transaction that cannot be read gives an empty map, so a comparison with expected lines
    // fails instead of passing unnoticed.
    if (!ReadLedgerTransaction(Data(), txn, date, reference)) return out;
    // Several lines on one account are added up, so the map shows the net effect per account and
    // not how many lines were written.
    for (const LLedgerLine* line = txn.m_lines.First(); line; line = line->next) out[line->account.c_str()] += line->amount;
    return out;
  }

  // The independent journal tool's balance of every account equals what the account moved by.
  void ExpectJournalToolAgrees() {
    // GTEST_SKIP leaves only this helper and marks the whole test as skipped; the caller goes on.
    // The tests therefore call it last, and a failure noted earlier still counts as a failure.
    if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "the journal tool is not installed";
    std::map<std::string, int64_t> oracle;
    ASSERT_TRUE(OracleBalances(oracle));
    LShortString accounts;
    ASSERT_TRUE(LOpenTable(accounts, Data(), "Accounts", "ID"));
    LDataRecord record;
    // The constructor binds the first record, and the loop ends when Next leaves the record
    // unbound.
    for (LDataRecordIterator scan(accounts.c_str(), &record); record.IsBound(); scan.Next(&record)) {
      // The opening balance is taken off because the comparison is with movements only. An account
      // with an opening of 5000 and a total of 7000 must show 2000 in the tool.
      const int64_t moved = record.GetInt64("TotalBalance", 0) - record.GetInt64("OpeningBalance", 0);
      // An account the tool does not mention must not have moved. The count check comes first
      // because operator[] would otherwise insert an entry for it.
      EXPECT_EQ(moved, oracle.count(record.Key()) ? oracle[record.Key()] : 0) << record.Key();
    }
  }
};

TEST_F(CashEntryDialogTest, AChequePaymentWithTaxIsRecordedAndTheDialogWaitsForTheNext) {
  std::vector<std::string> recorded;
  // False although a payment was recorded: the dialog stays open after Record and is cancelled at
  // the end of the step. What was recorded is told by the vector, not by the return value.
  EXPECT_FALSE(Dialog(
      Payment(),
      [this](LCashEntryDlg* w) {
        EXPECT_EQ(w->m_platformWindow->Title(), "Payments and Purchases");
        EXPECT_EQ(LTestText(w, CashEntryIds::kReference), "PMT[AUTO]");
        EXPECT_EQ(LTestText(w, CashEntryIds::kCheque), "500");
        EXPECT_EQ(LTestLongText(w, CashEntryIds::kMemo), "Payment");
        char text[260] = {};
        EXPECT_STREQ(LPullDownGetSelectedText(w, CashEntryIds::kAccount, text), "Checking Account");
        // Without rows and without templates the template button is there but idle.
        EXPECT_EQ(LTestText(w, CashEntryIds::kTemplate), "Use Template...");
        EXPECT_FALSE(LIsControlEnabled(w, CashEntryIds::kTemplate));
        // The first departure from a changed amount formats it.
        Press(w, CashEntryIds::kCmdAmountEntered);
        Type(w, CashEntryIds::kAmount, "110", CashEntryIds::kCmdAmountLeft);
        EXPECT_EQ(LTestText(w, CashEntryIds::kAmount), "$110.00");
        // With no rows yet, the whole 110.00 is unallocated.
        EXPECT_EQ(LTestText(w, CashEntryIds::kTotals), "Out of Balance: $110.00");
        FillChequePayment(w);
        // A new row takes the last account and what is left, GST taken out of it.
        EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAccount), (std::vector<std::string>{"6120 - Repairs"}));
        // The tax is taken out of the gross amount, not added to it: 110.00 / 1.10 = 100.00,
        // leaving 10.00 for GST.
        EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAmount), (std::vector<std::string>{"$100.00"}));
        EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColTax), (std::vector<std::string>{"Default"}));
        EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColSide), (std::vector<std::string>{"DR"}));
        EXPECT_EQ(LTestText(w, CashEntryIds::kTotals), "GST:  $10.00");
        // The one button has two uses: with rows in the grid it saves a template, with an empty
        // grid it loads one.
        EXPECT_EQ(LTestText(w, CashEntryIds::kTemplate), "Save As Template...");
        EXPECT_TRUE(LIsControlEnabled(w, CashEntryIds::kTemplate));
        EXPECT_TRUE(LIsControlEnabled(w, CashEntryIds::kRemove));
        // "None" keeps the row's amount with its tax.
        w->OnItemChosen(CashEntryIds::kGrid, 0, CashEntryIds::kColTax, 1, "None");
        EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAmount), (std::vector<std::string>{"$110.00"}));
        // Back to the default rate so that the posting below carries tax; the row returns to
        // 100.00 and 110.00 - 100.00 - 10.00 leaves nothing remaining.
        w->OnItemChosen(CashEntryIds::kGrid, 0, CashEntryIds::kColTax, 0, "Default");
        EXPECT_EQ(w->Remaining(), 0);
        m_backend->ScriptAlertAnswer(0);  // "Transaction was successfully recorded."
        Press(w, kLCmdOK);
        // Recording clears the dialog and keeps it open. The checks that follow tell what is reset
        // (rows, amount, reference) and what moves on (the cheque number from 500 to 501, the
        // account's balance).
        ASSERT_TRUE(w->IsOpen());
        EXPECT_EQ(LListViewGetRowCount(w, CashEntryIds::kGrid), 0);
        EXPECT_EQ(LTestText(w, CashEntryIds::kAmount), "$0.00");
        EXPECT_EQ(LTestText(w, CashEntryIds::kReference), "PMT[AUTO]");
        EXPECT_EQ(LTestText(w, CashEntryIds::kCheque), "501");
        EXPECT_EQ(LTestText(w, CashEntryIds::kBalance), "-$110.00");
        ASSERT_FALSE(m_backend->ShownAlerts().empty());
        EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "Transaction was successfully recorded.");
      },
      &recorded));
  // PMT[AUTO] is only a placeholder on screen; the number is given when the payment is recorded.
  ASSERT_EQ(recorded, (std::vector<std::string>{"PMT10000"}));
  const std::string today = Today();
  // The lines add up to zero: -11000 + 10000 + 1000.
  EXPECT_EQ(Posting(today.c_str(), "PMT10000"),
            (std::map<std::string, int64_t>{{"1111", -11000}, {"6120", 10000}, {"1320", 1000}}));
  // The cheque record is keyed by the cheque number, and its CheckNumber field holds the posting's
  // reference, not the number. This link leads from a cheque to its ledger transaction.
  EXPECT_EQ(Field("Checks", "500", "CheckNumber"), "PMT10000");
  EXPECT_EQ(Field("Checks", "500", "Customer"), "Lumber Yard");
  EXPECT_EQ(Field("Checks", "500", "AccountAlloc1Tax"), "Default");
  ExpectLedgerInvariants();
  ExpectJournalToolAgrees();
}

TEST_F(CashEntryDialogTest, AReceiptHasNoPayeeNoChequeAndNoTax) {
  EXPECT_FALSE(Dialog(Receipt(), [this](LCashEntryDlg* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Receipts and Deposits");
    EXPECT_EQ(LTestText(w, CashEntryIds::kReference), "REC[AUTO]");
    EXPECT_FALSE(LIsControlEnabled(w, CashEntryIds::kCheque));
    Type(w, CashEntryIds::kAmount, "50", CashEntryIds::kCmdAmountChanged);
    Press(w, CashEntryIds::kAdd);
    // A receipt does not start with 6120, the last account of payments, but with the sales
    // account.
    EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAccount), (std::vector<std::string>{"4110 - Sales"}));
    EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColSide), (std::vector<std::string>{"CR"}));
    m_backend->ScriptAlertAnswer(0);
    Press(w, kLCmdOK);
  }));
  // The signs are the reverse of a payment's: cash is debited with 5000 and sales credited. The
  // full 50.00 goes to one row, as no tax is taken out.
  EXPECT_EQ(Posting(Today().c_str(), "REC10000"), (std::map<std::string, int64_t>{{"1111", 5000}, {"4110", -5000}}));
  ExpectJournalToolAgrees();
}

// The bank windows' runner: the reconciliation's presets opened, one receipt recorded, and the
// transaction read back from the ledger for the window's list.
TEST_F(CashEntryDialogTest, TheBankWindowsRunnerRecordsOnceAndReadsTheTransactionBack) {
  LCashTransactionValues presets;
  presets.payment = false;
  presets.account = "Checking Account";
  // The placeholder is handed in as the preset reference, and the runner must still come back with
  // a real number.
  presets.reference = "REC[AUTO]";
  ScriptModal<LCashEntryDlg>([this](LCashEntryDlg* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Receipts and Deposits");
    Type(w, CashEntryIds::kAmount, "50", CashEntryIds::kCmdAmountChanged);
    Press(w, CashEntryIds::kAdd);
    m_backend->ScriptAlertAnswer(0);
    Press(w, kLCmdOK);
  });
  LLedgerTransaction recorded;
  // The runner opens the dialog itself, so it is scripted directly and not through Dialog. It
  // reports true when something was recorded and fills the transaction for the caller.
  ASSERT_TRUE(RunCashDialogForBankWindow(nullptr, m_profile, presets, recorded));
  EXPECT_STREQ(recorded.m_reference.c_str(), "REC10000");
  std::map<std::string, int64_t> lines;
  // Added up as in Posting, but from the transaction the runner returned, so this checks what a
  // bank window would get to list.
  for (const LLedgerLine* line = recorded.m_lines.First(); line; line = line->next) lines[line->account.c_str()] += line->amount;
  EXPECT_EQ(lines, (std::map<std::string, int64_t>{{"1111", 5000}, {"4110", -5000}}));
}

// Each refusal shows at its control in the operation's words, and nothing is posted or numbered.
TEST_F(CashEntryDialogTest, RefusalsShowAtTheirControlsAndPostNothing) {
  // Each case starts from a payment that could be recorded and spoils one thing, so the refusal
  // can have only that cause. The control is where the bubble must point; a null tip means that
  // only the place is checked, not the wording.
  struct Case {
    const char* name;
    std::function<void(LCashEntryDlg*)> spoil;
    int control;
    const char* tip;
  } cases[] = {
      {"rows that do not balance",
       [](LCashEntryDlg* w) { w->OnEndEdit(CashEntryIds::kGrid, 0, CashEntryIds::kColAmount, "90", nullptr); },
       CashEntryIds::kGrid, "You can only record a balanced transaction. Please add an account to apply the amount to."},
      {"no rows", [](LCashEntryDlg* w) { w->OnCellClick(0, CashEntryIds::kColDelete); }, CashEntryIds::kGrid,
       "You can only record a balanced transaction. Please add an account to apply the amount to."},
      {"an account another process deleted meanwhile",
       [this](LCashEntryDlg*) {
         LTestWriteFile(m_business + "/go", "");
         // Another process changes the account after the row was made, so the dialog still shows
         // 6120 when OK is pressed and the refusal has to come from the stored state. The end of
         // the loop sets Deleted back to 1.
         ASSERT_EQ(LTestRun({LTestHelperPath("record_store_peer"), "set", m_business + "/Accounts", "6120",
                             "Deleted", "2"}),
                   0);
       },
       CashEntryIds::kGrid, nullptr},
      {"a date before the closed-to-date",
       [this](LCashEntryDlg* w) {
         // The books are closed up to 31 January while the dialog is already open, then the
         // payment is dated 15 January, which falls inside the closed period.
         ASSERT_TRUE(SetClosedToDate(m_profile, true, "2026-01-31", time(nullptr)).IsSaved());
         LTime day = 0;
         LParseDateTime(&day, "2026-01-15", "12:00:00");
         LDatePickerSetTime(w, CashEntryIds::kDate, day);
       },
       CashEntryIds::kDate, nullptr},
      {"no payee", [](LCashEntryDlg* w) { LComboBoxSetText(w, CashEntryIds::kPayee, ""); }, CashEntryIds::kPayee,
       "Select a supplier."},
      {"a cheque number already used",
       [this](LCashEntryDlg* w) {
         // The cheque file is named after its number, so writing 77.dat makes 77 a used number
         // without recording anything.
         LTestWriteFile(m_business + "/Checks/77.dat", "CheckNumber=PMT1");
         LSetControlText(w, CashEntryIds::kCheque, "77");
       },
       CashEntryIds::kCheque, "A check with this number already exists. Please enter a different number."},
  };
  // All cases share one business, so whatever a case changes outside its dialog can reach the next
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)Dialog(Payment(), [&](LCashEntryDlg* w) {
      FillChequePayment(w);
      c.spoil(w);
      // Lets the dialog take in the spoiled value before OK checks it.
      LHeadlessDriver::Settle();
      Press(w, kLCmdOK);
      EXPECT_TRUE(w->IsOpen());
      // The bubble's text is printed on a mismatch, which shows the refusal that came up in place
      // of the expected one.
      EXPECT_EQ(w->BubbleTipTarget(), c.control) << w->BubbleTipText();
      if (c.tip) {
        EXPECT_EQ(w->BubbleTipText(), c.tip);
      }
      EXPECT_TRUE(w->Recorded().empty());
    });
    EXPECT_EQ(ExpectLedgerInvariants(), 0u);
    // The counter was not even written, so a refused payment uses up no reference; cheque 500
    // likewise stays free for the next case.
    EXPECT_EQ(Field("Misc", "Options", "RefNumberPayment"), "<absent>");
    EXPECT_FALSE(LTestExists(m_business + "/Checks/500.dat"));
    (void)SetClosedToDate(m_profile, false, "2026-01-31", time(nullptr));
    // The closed-to-date was lifted just above and the account is restored here. Without this, the
    // case with the early date would be refused at the grid for account 6120 and not at its date
    // control.
    LTestWriteFile(m_business + "/go", "");
    ASSERT_EQ(LTestRun({LTestHelperPath("record_store_peer"), "set", m_business + "/Accounts", "6120", "Deleted", "1"}),
              0);
  }
}

TEST_F(CashEntryDialogTest, ATemplateSavedInPaymentsIsLoadedThereAndNeverOfferedToReceipts) {
  (void)Dialog(Payment(), [this](LCashEntryDlg* w) {
    FillChequePayment(w);
    LSetControlTextLong(w, CashEntryIds::kMemo, LLongString("Monthly repairs"));
    // Queued before the template button is pressed, since the name dialog runs inside that press.
    ScriptModal<LDialogBase>([](LDialogBase* name) {
      EXPECT_EQ(name->m_platformWindow->Title(), "Name Template");
      LSetControlText(name, 102, "Repairs");
      name->SendCommandNow(kLCmdOK, 0);
    });
    Press(w, CashEntryIds::kTemplate);
  });
  LTransactionTemplate stored;
  ASSERT_TRUE(LoadTransactionTemplate(m_profile, LTemplateTable::kPayments, "Repairs", stored));
  EXPECT_EQ(stored.baseAccount, "1111");
  // The template keeps the gross amount at the top, while the row keeps its net amount and the
  // choice of tax, not the tax itself: 11000 against 10000 and Default.
  EXPECT_EQ(stored.baseAmount, 11000);
  ASSERT_EQ(stored.rows.size(), 1u);
  EXPECT_EQ(stored.rows[0].account, "6120");
  EXPECT_EQ(stored.rows[0].amount, 10000);
  EXPECT_EQ(stored.rows[0].tax, "Default");

  (void)Dialog(Payment(), [this](LCashEntryDlg* w) {
    // A freshly opened dialog has no rows, so the button now loads; it is enabled because a
    // payment template exists.
    ASSERT_TRUE(LIsControlEnabled(w, CashEntryIds::kTemplate));
    ScriptModal<LDialogBase>([](LDialogBase* select) {
      EXPECT_EQ(select->m_platformWindow->Title(), "Select Template");
      EXPECT_EQ(LTestListColumn(select, 103, 0), (std::vector<std::string>{"Repairs"}));
      LListViewSelectRow(select, 103, 0);
      select->SendCommandNow(kLCmdOK, 0);
    });
    Press(w, CashEntryIds::kTemplate);
    EXPECT_EQ(LTestText(w, CashEntryIds::kAmount), "$110.00");
    EXPECT_EQ(LTestLongText(w, CashEntryIds::kMemo), "Monthly repairs");
    EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAccount), (std::vector<std::string>{"6120 - Repairs"}));
    EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAmount), (std::vector<std::string>{"$100.00"}));
    // The tax is worked out again from the row's choice on loading: 100.00 plus 10.00 covers the
    // 110.00.
    EXPECT_EQ(w->Remaining(), 0);
    // The payee and the cheque number are not part of a template.
    EXPECT_EQ(Payee(w), "");
    // Still 500, because the first dialog saved a template and recorded nothing.
    EXPECT_EQ(LTestText(w, CashEntryIds::kCheque), "500");
  });
  (void)Dialog(Receipt(), [](LCashEntryDlg* w) { EXPECT_FALSE(LIsControlEnabled(w, CashEntryIds::kTemplate)); });
}

// A PDF-writing output in place of the printer: the cheque of the recording, found by its
// reference and drawn, then marked printed by the dialog's print step.
class PdfCheckOutput : public LCheckOutput {
 public:
  explicit PdfCheckOutput(std::string path) : m_path(std::move(path)) {}
  bool Print(const LProfile& profile, const char* checkNumber) override {
    // Noted before the drawing is tried, so m_printed counts attempts, also one that fails. The
    // checkNumber that arrives here is the posting's reference, such as PMT10000, not the cheque's
    // own number.
    m_printed.push_back(checkNumber);
    return m_pdf.SavePdf(profile, checkNumber, m_path.c_str());
  }
  // The other ways out report failure, so a dialog that took one of them instead of Print would
  // not be told it had succeeded.
  bool SavePdf(const LProfile&, const char*, const char*) override { return false; }
  bool Email(const LProfile&, const char*, const char*, const char*, const char*, const char*) override { return false; }
  bool Fax(const LProfile&, const char*, const char*) override { return false; }
  // Public so that the test can read it after the dialog has closed.
  std::vector<std::string> m_printed;

 private:
  std::string m_path;
  LCheckPdfOutput m_pdf;
};

TEST_F(CashEntryDialogTest, RecordAndPrintPrintsTheRecordedChequeAndMarksItPrinted) {
  // Declared outside the step because the dialog is given only a pointer to it; it has to live
  // until Dialog returns.
  PdfCheckOutput output(PathOf("cheque.pdf"));
  (void)Dialog(Payment(), [&](LCashEntryDlg* w) {
    w->SetCheckOutput(&output);
    FillChequePayment(w);
    // The answer and the menu choice are both queued before the press, which opens the menu,
    // records and prints.
    m_backend->ScriptAlertAnswer(0);
    // The Record button's menu: "Record and print check" records at once and prints.
    m_backend->ScriptModalStep(
        [] { LHeadlessDriver::ChooseCommand(LCocoaMenuImpl::CurrentPopupMenuWindow(), CashEntryIds::kCmdRecordAndPrint); });
    Press(w, CashEntryIds::kCmdRecordMenu);
    ASSERT_EQ(m_backend->PoppedUpMenus().size(), 1u);
    // The button takes on the text of the chosen action.
    EXPECT_EQ(LTestText(w, kLCmdOK), "Record and print check");
  });
  // A single entry shows that the cheque was printed once and that it was handed over by
  // reference.
  EXPECT_EQ(output.m_printed, (std::vector<std::string>{"PMT10000"}));
  // A PDF file begins with these five characters, so the check proves a document was written
  // without going into its contents.
  EXPECT_EQ(LTestReadFile(PathOf("cheque.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(Field("Checks", "500", "Status"), "1");
}

TEST_F(CashEntryDialogTest, AnEditedChequeReplacesItsPostingAndAnUnchangedOneWritesNothing) {
  (void)Dialog(Payment(), [this](LCashEntryDlg* w) {
    FillChequePayment(w);
    m_backend->ScriptAlertAnswer(0);
    Press(w, kLCmdOK);
  });
  const std::string today = Today();
  // The ledger keeps one file per day, and its path is needed to see whether the file was touched.
  const std::string day = m_business + "/Ledger/" + today + ".csv";
  struct stat before = {}, after = {};
  ASSERT_EQ(stat(day.c_str(), &before), 0);
  // Recorded again unchanged: the day file is not rewritten.
  ScriptModal<LCashEntryDlg>([](LCashEntryDlg* w) {
    // The cheque's number is shown but fixed while it is edited, as the stored record is keyed by
    // it.
    EXPECT_EQ(LTestText(w, CashEntryIds::kCheque), "500");
    EXPECT_FALSE(LIsControlEnabled(w, CashEntryIds::kCheque));
    Press(w, kLCmdOK);
    // When editing, OK closes the dialog, unlike a new payment, where it stays open for the next
    // entry.
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  });
  // True also when nothing was changed and nothing written.
  EXPECT_TRUE(EditChequeInCashDialog(nullptr, m_profile, "PMT10000"));
  ASSERT_EQ(stat(day.c_str(), &after), 0);
  // Inode and size together stand for an untouched file: replacing it by a new file would change
  // the first, adding lines to it the second.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  // Changed: 220.00, the posting replaced under its reference.
  ScriptModal<LCashEntryDlg>([](LCashEntryDlg* w) {
    // Amount and row have to change together: 200.00 plus 20.00 GST covers 220.00. With the row
    // left at 100.00, half the amount would be unallocated and OK would refuse.
    Type(w, CashEntryIds::kAmount, "220", CashEntryIds::kCmdAmountChanged);
    w->OnEndEdit(CashEntryIds::kGrid, 0, CashEntryIds::kColAmount, "200", nullptr);
    Press(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  });
  EXPECT_TRUE(EditChequeInCashDialog(nullptr, m_profile, "PMT10000"));
  // -22000 and not -33000: the old lines are gone from the reference, not added to.
  EXPECT_EQ(Posting(today.c_str(), "PMT10000"),
            (std::map<std::string, int64_t>{{"1111", -22000}, {"6120", 20000}, {"1320", 2000}}));
  EXPECT_EQ(Field("Checks", "500", "Total"), "22000");
  ExpectLedgerInvariants();
  ExpectJournalToolAgrees();
}

// The payee's supplier record edited from the dialog: renamed and made tax exempt, the payee
// follows the new name and new rows carry no tax.
TEST_F(CashEntryDialogTest, ThePayeesSupplierIsEditedFromTheDialogAndItsTaxExemptionFollows) {
  LDataRecord supplier;
  // The supplier is stored before the dialog opens, so that the typed payee has a record to match.
  supplier.CreateIn(m_profile.m_suppliers->Folder());
  supplier.SetString("Name", "Lumber Yard");
  ASSERT_TRUE(supplier.Commit());
  (void)Dialog(Payment(), [this](LCashEntryDlg* w) {
    EXPECT_FALSE(LIsControlEnabled(w, CashEntryIds::kEditSupplier));
    // Typed in lower case on purpose: the match with the stored name ignores case, and the edit
    // button becomes enabled only once a supplier is found.
    LComboBoxSetText(w, CashEntryIds::kPayee, "lumber yard");
    Press(w, CashEntryIds::kCmdPayeeChanged);
    EXPECT_TRUE(LIsControlEnabled(w, CashEntryIds::kEditSupplier));
    ScriptModal<LPropertySheet>([](LPropertySheet* sheet) {
      const LTestSheet s{sheet};
      LSetControlText(s.Page(0), LSupplierWindowIds::kName, "Lumber Yard Ltd");
      // Set in the same visit as the new name, so one OK has to bring both back to the dialog.
      LCheckBoxSetState(s.Page(0), LSupplierWindowIds::kTaxExempt, true);
      s.OK();
      EXPECT_FALSE(sheet->IsOpen()) << s.Tip();
    });
    Press(w, CashEntryIds::kEditSupplier);
    // The payee box showed the lower-case text; it now takes the name just saved.
    EXPECT_EQ(Payee(w), "Lumber Yard Ltd");
    // The amount and the row come after the edit, because the exemption is checked on a row added
    // afterwards.
    Type(w, CashEntryIds::kAmount, "110", CashEntryIds::kCmdAmountChanged);
    Press(w, CashEntryIds::kAdd);
    EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColTax), (std::vector<std::string>{"None"}));
    // With no tax the row takes the full 110.00, where the default rate would have left 100.00.
    EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAmount), (std::vector<std::string>{"$110.00"}));
    m_backend->ScriptAlertAnswer(0);
    Press(w, kLCmdOK);
    EXPECT_EQ(w->Recorded(), (std::vector<std::string>{"PMT10000"}));
  });
  // No line for 1320: the whole amount goes to the expense account.
  EXPECT_EQ(Posting(Today().c_str(), "PMT10000"), (std::map<std::string, int64_t>{{"1111", -11000}, {"6120", 11000}}));
  // Looked up under the key from before the edit, which shows that the record was renamed in place
  // and not stored as a second supplier.
  EXPECT_EQ(Field("Suppliers", supplier.Key(), "Name"), "Lumber Yard Ltd");
}

// A payment by credit card writes no cheque: the cheque number box is idle and the cheque counter
// stays; a typed reference is recorded as typed.
TEST_F(CashEntryDialogTest, ACreditCardPaymentWritesNoChequeAndATypedReferenceIsKept) {
  (void)Dialog(Payment(), [this](LCashEntryDlg* w) {
    // Filled as a cheque payment first and switched afterwards, so the change of method has to
    // disable the cheque box again while the taxed row stays.
    FillChequePayment(w);
    LPullDownSelectText(w, CashEntryIds::kMethod, "Credit Card");
    Press(w, CashEntryIds::kCmdSelection);
    EXPECT_FALSE(LIsControlEnabled(w, CashEntryIds::kCheque));
    // No command is sent here: the dialog picks the reference up from the box when it records.
    Type(w, CashEntryIds::kReference, "VISA-77");
    m_backend->ScriptAlertAnswer(0);
    Press(w, kLCmdOK);
    EXPECT_EQ(w->Recorded(), (std::vector<std::string>{"VISA-77"}));
    // A typed reference stays in the box after recording, whereas an automatic one goes back to
    // PMT[AUTO].
    EXPECT_EQ(LTestText(w, CashEntryIds::kReference), "VISA-77");
  });
  EXPECT_EQ(Posting(Today().c_str(), "VISA-77"),
            (std::map<std::string, int64_t>{{"1111", -11000}, {"6120", 10000}, {"1320", 1000}}));
  EXPECT_FALSE(LTestExists(m_business + "/Checks/500.dat"));
  // Neither counter moved: no cheque was written, and the typed reference took no automatic
  // number.
  EXPECT_EQ(Field("Misc", "Options", "RefNumberCheck"), "500");
  EXPECT_EQ(Field("Misc", "Options", "RefNumberPayment"), "<absent>");
}

// "-- Create a new account --" in the account pull-down runs the new-account dialog and the cash
// account made there is chosen, with its balance; in a row's cell it runs the dialog and the row
// keeps its account.
TEST_F(CashEntryDialogTest, CreatingANewAccountFromThePullDownChoosesItAndFromARowKeepsTheRow) {
  namespace N = LNewAccountIds;
  (void)Dialog(Payment(), [this](LCashEntryDlg* w) {
    // Queued before the account change is sent, as the new-account dialog runs inside that
    // command.
    ScriptModal<LDialogBase>([this](LDialogBase* d) {
      EXPECT_EQ(d->m_platformWindow->Title(), "New Account Dialog");
      LSetControlText(d, N::kName, "Petty Cash Box");
      LCheckBoxSetState(d, N::kAsset, true);
      // The box is checked directly, so its command is sent by hand to let the dialog react before
      // a type is chosen; the same goes for kCmdSubType below.
      d->SendCommandNow(N::kAsset, 0);
      LPullDownSelect(d, N::kAssetType, 1);  // Bank Account
      d->SendCommandNow(N::kCmdSubType, 0);
      LSetControlText(d, N::kNumber, "1195");
      LSetControlText(d, N::kOpening, "50.00");
      m_backend->ScriptAlertAnswer(0);  // "New account successfully created!"
      d->SendCommandNow(N::kAdd, 0);
    });
    // Entry 0 of the pull-down is the choice to create an account; picking it must not leave it
    // selected.
    LPullDownSelect(w, CashEntryIds::kAccount, 0);
    Press(w, CashEntryIds::kCmdAccountChanged);
    char text[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, CashEntryIds::kAccount, text), "Petty Cash Box");
    // The balance shown is the opening amount given to the new account.
    EXPECT_EQ(LTestText(w, CashEntryIds::kBalance), "$50.00");
    // In a row's account cell the choice keeps the row's account and opens the dialog too.
    Press(w, CashEntryIds::kAdd);
    // Set inside the step, so it stays false when no dialog comes up. The step leaves the dialog
    // as it is, and no account is made in it.
    bool opened = false;
    ScriptModal<LDialogBase>([&opened](LDialogBase* d) {
      opened = d->m_platformWindow->Title() == "New Account Dialog";
    });
    // Sent as the grid would send it: row 0, the account column and the first choice with its
    // text. That text is an action and must not end up in the cell.
    w->OnItemChosen(CashEntryIds::kGrid, 0, CashEntryIds::kColAccount, 0, kCreateAccountChoice);
    LHeadlessDriver::Settle();
    EXPECT_TRUE(opened);
    EXPECT_EQ(LTestListColumn(w, CashEntryIds::kGrid, CashEntryIds::kColAccount), (std::vector<std::string>{"6120 - Repairs"}));
  });
  // The Bank Account type makes it a cash account, which is why the pull-down could offer it.
  EXPECT_EQ(Field("Accounts", "1195", "Cash"), "1");
}

}  // namespace
