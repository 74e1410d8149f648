#pragma once
// The "Reconcile Account" window: a cash account's unreconciled ledger entries up to the
// statement date on the left, ticked off against the bank's statement, with the calculated
// balance and how far it is from the statement's; a bank statement file loaded on the right and
// matched against the entries. Everything it decides is the reconciliation model's
// (ledger/reconciliation.h), the one the web reconciliation pages use: the window shows the
// model's rows and hands it the user's ticks, links and commands.
//
// Finishing is refused, with nothing written and the entries listed again, when another window,
// page or process reconciled or rolled back the account since its entries were listed. Postings
// remembered for a fee are offered for a statement line and recorded only when the user says so;
// a statement line is recorded once, whoever records it.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/reconciliation.h"
#include "ui/controls/list_view.h"
#include "ui/window/window.h"

struct LBankStatement;
class LProfile;
class LReconcileWindow;

namespace LReconcileIds {
enum : int {
  kIntro = 100, kAccount = 101, kAccountLabel = 102, kNewBalance = 103, kNewBalanceLabel = 104, kLastDate = 105,
  kLastDateLabel = 106, kStatementDate = 107, kStatementDateLabel = 108, kCalculated = 109, kCalculatedLabel = 110,
  kOutOfBalance = 111, kOutOfBalanceLabel = 112, kLedger = 113, kAddPayment = 114, kAddReceipt = 115,
  kStatementCount = 116, kMatchedCount = 117, kStatement = 118, kLoadStatement = 119, kAddFromStatement = 120,
  kLedgerGroup = 121, kStatementGroup = 122, kIntroMore = 123, kRollback = 130,
  kCmdBalanceTyped = 1001, kCmdLedgerMenu = 1004, kCmdCheckAll = 1005, kCmdUncheckAll = 1006,
  kCmdStatementMenu = 1007, kCmdAccountChosen = 1008, kCmdBalanceLeft = 1009, kCmdDateChanged = 1011,
  kCmdOpenEntry = 1012, kCmdLedgerTicked = 1013, kCmdStatementTicked = 1014, kCmdRecordRemembered = 1015,
  kCmdStatementSelected = 1016,
};
// The ledger list's columns (after its check-box column).
enum : int { kLedgerDate, kLedgerReference, kLedgerMemo, kLedgerDeposits, kLedgerPayments, kLedgerBankMemo };
// The statement list's columns.
enum : int { kStatementDateCol, kStatementMemo, kStatementDeposits, kStatementPayments, kStatementLedgerRef };
}  // namespace LReconcileIds

// The cell handler of one of the two lists: the link column's drop-down offers the keys of the
// other list, a choice links the rows.
class LReconcileListHandler : public LListViewExtColumnHandler {
 public:
  LReconcileListHandler(LReconcileWindow& window, bool ledger) : m_window(window), m_ledger(ledger) {}
  void FillList(int listId, int column, int row) override;
  void OnItemChosen(int listId, int row, int column, int index, const char* title) override;

 private:
  LReconcileWindow& m_window;
  bool m_ledger;
};

class LReconcileWindow : public LResizableDialog {
 public:
  LReconcileWindow(LProfile& profile, const char* accountDescription);

  bool Run(LWindow* owner);
  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void RelayoutForClientSize(int widthPixels, int heightPixels) override;

  LReconcileModel& Model() { return m_model; }
  // RefreshReconcileLedgerList: loads the chosen account as of the statement date.
  void Refresh(bool force, bool clearStatement);
  // LoadBankStatementForReconcile after the file panel: reads and matches the file. False when
  // nothing was loaded.
  bool LoadStatementFile(const char* path);
  // The same for a statement already read.
  bool LoadStatement(const LBankStatement& statement);
  // A choice in a link column: the model row of the list's row (ledger or statement) takes key.
  void LinkRow(bool ledger, int listRow, const char* key);
  // The keys the link column of the list offers.
  std::vector<std::string> LinkChoices(bool ledger);
  // The model row of a list row, or -1.
  int ModelRow(bool ledger, int listRow);
  // The list row that shows a model row, or -1.
  int ListRow(bool ledger, size_t modelRow);
  // The last reconciliation finished or postponed by this window.
  const LReconciliation& Finished() const { return m_done; }

 private:
  // Places the controls for a client area of width x height pixels.
  void LayOut(int width, int height);
  void FillLedgerList();
  void FillStatementList();
  // Empties the statement list and its counts, as the model's statement was cleared.
  void ClearStatementList();
  // Shows what the model reloaded (after a reconciliation or a rollback, here or elsewhere).
  void ShowReloaded();
  // Brings the lists' ticks, colours and link cells to the model's rows.
  void SyncLists();
  void ReadTicks(bool ledger);
  int PartnerOf(bool ledger, size_t modelRow);
  void UpdateTotals();
  void ShowFigures();
  void AddCashTransaction(bool payment);
  void AddFromStatementLine();
  void RecordRemembered(size_t row);
  void Rollback();
  // The general-ledger view of the selected entry's reference; the ledger rows are read again.
  void OpenSelectedEntry();
  void ShowOutcome(const LOperationOutcome& outcome, int control);
  std::string StatementDate();

  LProfile& m_profile;
  LShortString m_opening;
  LReconcileModel m_model;
  LReconcileListHandler m_ledgerHandler;
  LReconcileListHandler m_statementHandler;
  LReconciliation m_done;
  bool m_updating = false;
  // What the lists show of each model row, to change only what differs.
  struct Shown {
    bool ticked = false;
    LReconcileColour colour = LReconcileColour::kBlack;
    std::string link;
  };
  std::vector<Shown> m_ledgerShown, m_statementShown;
};

// Opens the window over owner for the cash account of that Description (empty: the first) under
// the placement "ReconcileWindow". True when it closed after a reconciliation was recorded.
bool OpenReconcileWindow(LWindow* owner, LProfile& profile, const char* accountDescription);
