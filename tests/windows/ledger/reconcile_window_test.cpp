// The reconciliation window driven headless: ticks and totals worked by hand, Reconcile with the
// report question, Postpone, Cancel and Continue of an unbalanced one, Rollback; a real second
// process that reconciled the account while the window was open, refused with the entries listed
// again; a bank statement loaded and matched (the rows, links, colours and counts), unlinked and
// linked by the drop-down; and a transaction recorded from a fee line, remembered, offered for
// the next statement and recorded once only when the user says so.
#include "windows/ledger/reconcile_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/documents/cash_transactions.h"
#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/formats/date_time.h"
#include "tests/windows/ledger/bank_windows_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/bank_import_window.h"

namespace {

namespace ReconcileIds = LReconcileIds;

std::string Today() {
  LShortString date;
  LFormatDate(time(nullptr), date);
  return date.c_str();
}

class ReconcileWindowTest : public LBankWindowTest {
 protected:
  void SetUp() override {
    LBankWindowTest::SetUp();
    SetAccountField("1110", "OpeningBalance", "100000");
    SetAccountField("1110", "TotalBalance", "100000");
  }
  void TearDown() override {
    LSetCashDialogRunner(nullptr);
    LBankWindowTest::TearDown();
  }
  // Runs the window for the Bank account while step works it; its answer.
  bool During(const std::function<void(LReconcileWindow*)>& step) {
    ScriptModal<LReconcileWindow>(step);
    return OpenReconcileWindow(nullptr, m_profile, "Bank");
  }
  // The user ticks or unticks a row of a list.
  static void Tick(LReconcileWindow* w, int list, int row, bool ticked) {
    LListViewSetRowChecked(w, list, row, ticked);
    LHeadlessDriver::ChooseCommand(w, list == ReconcileIds::kLedger ? ReconcileIds::kCmdLedgerTicked : ReconcileIds::kCmdStatementTicked);
  }
  static void TypeBalance(LReconcileWindow* w, const char* text) {
    LSetControlText(w, ReconcileIds::kNewBalance, text);
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdBalanceTyped);
  }
  static void SetStatementDate(LReconcileWindow* w, const char* date) {
    LDatePickerSetTime(w, ReconcileIds::kStatementDate, Noon(date));
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdDateChanged);
  }
  static std::vector<bool> Ticks(LReconcileWindow* w, int list) {
    std::vector<bool> out;
    for (int row = 0; row < LListViewGetRowCount(w, list); ++row) out.push_back(LListViewIsRowChecked(w, list, row));
    return out;
  }
  // The row's text colour as the list shows it, as 0 to 255 per component.
  static std::vector<int> Colour(LReconcileWindow* w, int list, int row) {
    double rgb[3] = {0, 0, 0};
    (void)LFindListView(w, list)->PeerRowTextColor(row, rgb);
    const auto byte = [](double c) { return static_cast<int>(c * 255 + 0.5); };
    return {byte(rgb[0]), byte(rgb[1]), byte(rgb[2])};
  }
  std::string Reconcile(const char* suffix = "") { return LTestReadFile(m_business + "/Reconcile/1110.csv" + suffix); }
  std::string AccountText(const char* field) {
    LShortString out;
    const std::string accounts = m_business + "/Accounts";
    LDataRecord record;
    if (record.Load(accounts.c_str(), "1110")) record.GetString(field, "", out);
    return out.c_str();
  }
  // The index of a button of the last message box, by its caption.
  int ButtonOf(const char* caption) {
    const auto& buttons = m_backend->ShownAlerts().back().buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == caption) return static_cast<int>(i);
    ADD_FAILURE() << "no button " << caption;
    return -1;
  }
  // Records the payment the cash dialog would, from its presets: the amount to bank fees.
  void UseCashDialog() {
    LSetCashDialogRunner([this](LWindow*, LProfile& profile, const LCashTransactionValues& presets,
                                LLedgerTransaction& recorded) {
      LCashTransactionValues values = presets;
      if (values.date.IsEmpty()) values.date = "2024-03-10";
      if (values.amount.IsEmpty()) values.amount = "$12.50";
      if (values.memo.IsEmpty()) values.memo.AssignText("Bank charges");
      values.method = "Cash";
      values.payee = "Bank";
      values.rows = {{"6200", profile.ParseMoney(values.amount.c_str()), "None"}};
      values.userName = "ann";
      LAnswers answers;
      answers.Set(LQuestion::kRecordOldDate, true);
      LCashTransactionResult result;
      const LOperationOutcome outcome = RecordCashTransaction(profile, values, answers, result);
      EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
      ++m_cashDialogs;
      return outcome.IsSaved() && ReadLedgerTransaction(profile, recorded, values.date.c_str(), result.reference.c_str());
    });
  }
  std::string WriteStatement(const char* name, const std::vector<OfxTxn>& lines, const char* balance) {
    const std::string path = PathOf(name);
    LTestWriteFile(path, Sgml(lines, "123456789", balance));
    return path;
  }

  int m_cashDialogs = 0;
};

TEST_F(ReconcileWindowTest, TicksGiveTheTotalsReconcileAsksForTheReportAndRollbackUndoesIt) {
  Post("2024-03-01", "GJ1", "1110", "4110", 25000);
  Post("2024-03-02", "GJ2", "6110", "1110", 5000);
  Post("2024-03-03", "GJ3", "6110", "1110", 10000);
  ASSERT_TRUE(During([&](LReconcileWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Reconcile Account");
    EXPECT_EQ(LTestText(w, ReconcileIds::kLastDate), "");
    EXPECT_FALSE(LIsControlEnabled(w, ReconcileIds::kRollback)) << "never reconciled";
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerReference), (std::vector<std::string>{"GJ1", "GJ2", "GJ3"}));
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerDeposits), (std::vector<std::string>{"$250.00", "", ""}));
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerPayments), (std::vector<std::string>{"", "$50.00", "$100.00"}));
    EXPECT_EQ(LTestText(w, ReconcileIds::kNewBalance), "$1,100.00") << "the ledger balance";
    EXPECT_EQ(LTestText(w, ReconcileIds::kCalculated), "$1,000.00") << "the opening balance";
    Tick(w, ReconcileIds::kLedger, 0, true);
    Tick(w, ReconcileIds::kLedger, 1, true);
    EXPECT_EQ(Colour(w, ReconcileIds::kLedger, 0), (std::vector<int>{190, 190, 190}));
    EXPECT_EQ(LTestText(w, ReconcileIds::kCalculated), "$1,200.00");
    TypeBalance(w, "1200");
    EXPECT_EQ(LTestText(w, ReconcileIds::kOutOfBalance), "$0.00");
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdBalanceLeft);
    EXPECT_EQ(LTestText(w, ReconcileIds::kNewBalance), "$1,200.00");
    m_backend->ScriptAlertAnswer(1);  // no report
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Reconciliation Report");
  EXPECT_EQ(Reconcile(), "\"2024-03-01\",\"GJ1\",\"+250.00\"\r\n\"2024-03-02\",\"GJ2\",\"-50.00\"\r\n");
  EXPECT_EQ(AccountText("LastReconciledDate"), Today());

  // Open again: the one entry left; Rollback puts the two back.
  EXPECT_FALSE(During([&](LReconcileWindow* w) {
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerReference), (std::vector<std::string>{"GJ3"}));
    EXPECT_EQ(LTestText(w, ReconcileIds::kLastDate), Today());
    EXPECT_EQ(LTestText(w, ReconcileIds::kCalculated), "$1,200.00");
    // A double click opens the entry's reference in the general-ledger view; the list is read
    // again when it closes.
    std::string viewed;
    m_backend->ScriptModalStep([&] {
      LWindow* view = LTestModal();
      ASSERT_TRUE(view);
      viewed = view->m_platformWindow->Title();
      view->SendCommandNow(kLCmdCancel, 0);
    });
    LListViewSelectRow(w, ReconcileIds::kLedger, 0);
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdOpenEntry);
    EXPECT_NE(viewed.find("General Ledger"), std::string::npos) << viewed;
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerReference), (std::vector<std::string>{"GJ3"}));
    ASSERT_TRUE(LIsControlEnabled(w, ReconcileIds::kRollback));
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kRollback);
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerReference), (std::vector<std::string>{"GJ1", "GJ2", "GJ3"}));
    EXPECT_EQ(LTestText(w, ReconcileIds::kLastDate), "");
    EXPECT_FALSE(LIsControlEnabled(w, ReconcileIds::kRollback));
  }));
  EXPECT_EQ(Reconcile(), "");
  EXPECT_EQ(AccountText("LastReconciledDate"), "");
}

TEST_F(ReconcileWindowTest, AnUnbalancedReconciliationIsCancelledPostponedOrContinued) {
  Post("2024-03-02", "GJ2", "6110", "1110", 5000);
  Post("2024-03-03", "GJ3", "6110", "1110", 10000);
  ASSERT_TRUE(During([&](LReconcileWindow* w) {
    Tick(w, ReconcileIds::kLedger, 0, true);
    TypeBalance(w, "0");
    EXPECT_EQ(LTestText(w, ReconcileIds::kOutOfBalance), "$950.00");
    m_backend->ScriptAlertAnswer(-1);  // the box closed: cancel
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Unbalanced");
    EXPECT_EQ(Reconcile(), "");
    m_backend->ScriptAlertAnswer(ButtonOf("Postpone"));
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen());
  }));
  // Postponed: the row is kept, the dates are not moved, no report is offered.
  EXPECT_EQ(Reconcile(), "\"2024-03-02\",\"GJ2\",\"-50.00\"\r\n");
  EXPECT_EQ(AccountText("LastReconciledDate"), "");
  EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Unbalanced");

  UseCashDialog();
  ASSERT_TRUE(During([&](LReconcileWindow* w) {
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerReference), (std::vector<std::string>{"GJ3"}));
    // A payment added from the window joins the list ticked and grey; Check All and Uncheck All.
    ASSERT_TRUE(LIsControlEnabled(w, ReconcileIds::kAddPayment));
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kAddPayment);
    EXPECT_EQ(m_cashDialogs, 1);
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerPayments), (std::vector<std::string>{"$100.00", "$12.50"}));
    EXPECT_EQ(Ticks(w, ReconcileIds::kLedger), (std::vector<bool>{false, true}));
    EXPECT_EQ(Colour(w, ReconcileIds::kLedger, 1), (std::vector<int>{190, 190, 190}));
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdCheckAll);
    EXPECT_EQ(Ticks(w, ReconcileIds::kLedger), (std::vector<bool>{true, true}));
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdUncheckAll);
    EXPECT_EQ(Ticks(w, ReconcileIds::kLedger), (std::vector<bool>{false, false}));
    Tick(w, ReconcileIds::kLedger, 0, true);
    TypeBalance(w, "0");
    m_backend->ScriptAlertAnswer(-1);
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    m_backend->ScriptAlertAnswer(ButtonOf("Continue"));
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen());
  }));
  EXPECT_EQ(AccountText("LastReconciledDate"), Today());
  EXPECT_NE(Reconcile().find("GJ3"), std::string::npos);
  EXPECT_EQ(Reconcile().find("PMT"), std::string::npos) << "the payment was left unticked";
  ExpectBooksAgree();
}

// A second reconciler: another process finishes the account while the window is open; the
// window's Reconcile is refused with nothing written and the entries listed as they now are.
TEST_F(ReconcileWindowTest, AnotherProcessThatReconciledFirstIsToldOfAndNothingIsWritten) {
  Post("2024-03-01", "GJ1", "1110", "4110", 25000);
  Post("2024-03-02", "GJ2", "6110", "1110", 5000);
  ASSERT_FALSE(During([&](LReconcileWindow* w) {
    Tick(w, ReconcileIds::kLedger, 0, true);
    TypeBalance(w, "1250");
    std::string out;
    ASSERT_EQ(LTestRun({LTestHelperPath("account_reconciler"), m_business, "Bank", "2024-03-01"}, &out), 0) << out;
    const std::string theirs = Reconcile();
    ASSERT_EQ(theirs, "\"2024-03-01\",\"GJ1\",\"+250.00\"\r\n");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->BubbleTipText().rfind("This account was reconciled elsewhere since its entries were listed.", 0), 0u)
        << w->BubbleTipText();
    EXPECT_EQ(Reconcile(), theirs);
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerReference), (std::vector<std::string>{"GJ2"}));
    EXPECT_EQ(LTestText(w, ReconcileIds::kLastDate), "2024-03-01");
  }));
  EXPECT_EQ(AccountText("LastReconciledDate"), "2024-03-01");
}

TEST_F(ReconcileWindowTest, AStatementIsMatchedAndItsRowsLinkedByHand) {
  Post("2024-03-01", "PAY1", "6110", "1110", 4500);
  Post("2024-03-04", "PAY2", "6110", "1110", 4500);
  Post("2024-03-05", "DEP1", "1110", "4110", 125000);
  const std::string path = WriteStatement("March.ofx",
                                          {{"20240302", "-45.00", "A1", "HARDWARE", ""},
                                           {"20240305", "1250.00", "A2", "TRANSFER IN", ""},
                                           {"20240306", "-12.50", "A3", "MONTHLY FEE", ""}},
                                          "2205.50");
  ASSERT_FALSE(During([&](LReconcileWindow* w) {
    SetStatementDate(w, "2024-03-15");
    Tick(w, ReconcileIds::kLedger, 1, true);  // ticked by hand before the statement: the load unticks it
    ASSERT_TRUE(w->LoadStatementFile(path.c_str()));
    EXPECT_EQ(LTestText(w, ReconcileIds::kStatementCount), "Number of Transactions: 3");
    EXPECT_EQ(LTestText(w, ReconcileIds::kMatchedCount), "Number of Matched Transactions: 2");
    EXPECT_EQ(LTestText(w, ReconcileIds::kNewBalance), "$2,205.50");
    // Last of the file first; a payment matches the entry a day before it, not two days after.
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kStatement, ReconcileIds::kStatementMemo),
              (std::vector<std::string>{"MONTHLY FEE", "TRANSFER IN", "HARDWARE"}));
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kStatement, ReconcileIds::kStatementLedgerRef), (std::vector<std::string>{"", "DEP1", "PAY1"}));
    EXPECT_EQ(Ticks(w, ReconcileIds::kStatement), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Colour(w, ReconcileIds::kStatement, 0), (std::vector<int>{150, 0, 0})) << "a fee without a partner";
    EXPECT_EQ(Colour(w, ReconcileIds::kStatement, 1), (std::vector<int>{0, 190, 0}));
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerBankMemo),
              (std::vector<std::string>{"HARDWARE", "", "TRANSFER IN"}));
    EXPECT_EQ(Ticks(w, ReconcileIds::kLedger), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Colour(w, ReconcileIds::kLedger, 2), (std::vector<int>{0, 190, 0}));

    // A statement row cannot be ticked by hand; unticking a matched one unlinks both rows.
    Tick(w, ReconcileIds::kStatement, 0, true);
    EXPECT_EQ(Ticks(w, ReconcileIds::kStatement), (std::vector<bool>{false, true, true}));
    Tick(w, ReconcileIds::kStatement, 2, false);
    EXPECT_EQ(Ticks(w, ReconcileIds::kLedger), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerBankMemo), (std::vector<std::string>{"", "", "TRANSFER IN"}));
    EXPECT_EQ(Colour(w, ReconcileIds::kLedger, 0), (std::vector<int>{0, 0, 0}));

    // HARDWARE linked by hand with PAY2 through its drop-down, which offers the entries.
    EXPECT_EQ(w->LinkChoices(false), (std::vector<std::string>{"PAY1", "PAY2", "DEP1"}));
    LCocoaListViewManager* manager = LFindListManager(w, ReconcileIds::kStatement);
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->OpenPullDownCell(2, ReconcileIds::kStatementLedgerRef));
    manager->ChoosePullDownItem(1);
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kStatement, ReconcileIds::kStatementLedgerRef), (std::vector<std::string>{"", "DEP1", "PAY2"}));
    EXPECT_EQ(Colour(w, ReconcileIds::kStatement, 2), (std::vector<int>{0, 0, 150}));
    EXPECT_EQ(Ticks(w, ReconcileIds::kLedger), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerBankMemo), (std::vector<std::string>{"", "HARDWARE", "TRANSFER IN"}));
    // The calculated balance counts the ticked entries: 1000.00 - 45.00 + 1250.00.
    EXPECT_EQ(LTestText(w, ReconcileIds::kCalculated), "$2,205.00");

    // A statement that cannot be read changes nothing.
    const std::string broken = PathOf("broken.ofx");
    LTestWriteFile(broken, Sgml({{"20240302", "-1", "A1", "A & B", ""}}));
    m_backend->ScriptAlertAnswer(0);
    EXPECT_FALSE(w->LoadStatementFile(broken.c_str()));
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Transaction Import Error");
    EXPECT_EQ(LListViewGetRowCount(w, ReconcileIds::kStatement), 3);
  }));
}

// Remembered fee postings: a fee line recorded through the cash dialog leaves its postings for
// the next statement, which offers them for its fee line and records them once when told to;
// nothing is recorded on loading.
TEST_F(ReconcileWindowTest, AFeeRecordedFromTheStatementIsRememberedAndOfferedNeverReplayedSilently) {
  UseCashDialog();
  const std::string march = WriteStatement("March.ofx", {{"20240306", "-12.50", "A3", "MONTHLY FEE", ""}}, "987.50");
  ASSERT_FALSE(During([&](LReconcileWindow* w) {
    SetStatementDate(w, "2024-03-31");
    ASSERT_TRUE(w->LoadStatementFile(march.c_str()));
    EXPECT_FALSE(LIsControlEnabled(w, ReconcileIds::kAddFromStatement));
    LListViewSelectRow(w, ReconcileIds::kStatement, 0);
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kAddFromStatement);
    EXPECT_EQ(m_cashDialogs, 1);
    EXPECT_EQ(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerPayments), (std::vector<std::string>{"$12.50"}));
    EXPECT_EQ(Ticks(w, ReconcileIds::kLedger), (std::vector<bool>{true}));
    EXPECT_EQ(Ticks(w, ReconcileIds::kStatement), (std::vector<bool>{true}));
    // Recorded once: the line is not recorded again.
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kAddFromStatement);
    EXPECT_EQ(m_cashDialogs, 1);
    EXPECT_EQ(w->BubbleTipText(), "This statement line was recorded before, here or elsewhere. Nothing was recorded.");
  }));
  LShortString remembered;
  {
    LReconcileModel model(m_profile);
    ASSERT_TRUE(model.Load("Bank", "2024-03-31", true, true));
    ASSERT_TRUE(model.RememberedFeePath("MONTHLY FEE", remembered));
  }
  ASSERT_TRUE(LTestExists(remembered.c_str()));
  EXPECT_EQ(Field("6200", "TotalBalance"), 1250);

  const std::string april = WriteStatement("April.ofx", {{"20240406", "-12.50", "B3", "MONTHLY FEE", ""}}, "975.00");
  const std::string before = LedgerText();
  ASSERT_FALSE(During([&](LReconcileWindow* w) {
    SetStatementDate(w, "2024-04-30");
    ASSERT_TRUE(w->LoadStatementFile(april.c_str()));
    EXPECT_EQ(LedgerText(), before) << "nothing is recorded on loading";
    EXPECT_EQ(Ticks(w, ReconcileIds::kStatement), (std::vector<bool>{false}));
    LListViewSelectRow(w, ReconcileIds::kStatement, 0);
    m_backend->ScriptAlertAnswer(0);  // Record Remembered
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kAddFromStatement);
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Remembered Transaction");
    EXPECT_EQ(m_cashDialogs, 1) << "the remembered postings need no dialog";
    EXPECT_EQ(Ticks(w, ReconcileIds::kStatement), (std::vector<bool>{true}));
    EXPECT_NE(LTestListColumn(w, ReconcileIds::kLedger, ReconcileIds::kLedgerReference).back(), "");
    // Offered again, it is refused: the line was recorded.
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kCmdRecordRemembered);
    LHeadlessDriver::ChooseCommand(w, ReconcileIds::kAddFromStatement);
    EXPECT_EQ(w->BubbleTipText(), "This statement line was recorded before, here or elsewhere. Nothing was recorded.");
  }));
  EXPECT_EQ(Field("6200", "TotalBalance"), 2500) << "the fee recorded twice in all: March's and April's";
  ExpectBooksAgree();
}

}  // namespace
