#pragma once
// The cash transaction dialog ("Payments and Purchases" / "Receipts and Deposits"): money paid
// from or deposited to a cash account without a sales or purchase document, spread over an
// allocation grid (account, amount, tax paid while the business tracks it, DR or CR). The grid's
// rules live in LAllocationGrid (ledger/allocation_grid.h); Record gathers the dialog into
// LCashTransactionValues and hands them to RecordCashTransaction
// (business/documents/cash_transactions.h), the operation the web page "cashtxn" calls, which
// checks them, numbers the reference, writes the payee, the cheque and the posting in one store
// step. A payment by cheque may be printed at once ("Record and print cheque"). Templates save
// and load the allocation (TemplatePayments, TemplateReceipts).
//
// Opened for a new transaction it stays open after each recording, ready for the next; opened
// with close-after-recording, or to edit a recorded cheque, the first recording ends it.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "business/documents/cash_transactions.h"
#include "business/ledger/transaction_templates.h"
#include "foundation/text/string.h"
#include "ledger/allocation_grid.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/account_lines_part.h"
#include "ui/window/window.h"

class LCheckOutput;
class LLedgerTransaction;
class LProfile;
class LWindow;

// Control IDs and commands.
namespace LCashEntryIds {
enum : int {
  kIntro = 102, kDateLabel = 105, kDate = 106, kAccountLabel = 107, kAccount = 108, kAmountLabel = 109,
  kAmount = 110, kReferenceLabel = 111, kReference = 112, kMemoLabel = 113, kMemo = 114, kAllocationLabel = 115,
  kGrid = 116, kTemplate = 119, kBalanceLabel = 120, kBalance = 121, kPayeeLabel = 124, kPayee = 125,
  kSupplierList = 126, kEditSupplier = 127, kTotals = 130, kMethodLabel = 131, kMethod = 132,
  kReferenceNumberLabel = 133, kReferenceNumber = 134, kChequeLabel = 135, kCheque = 136, kAdd = 141,
  kRemove = 142,
  kCmdRecordMenu = 1000, kCmdAmountChanged = 1001, kCmdGridMenu = 1002, kCmdSelection = 1003,
  kCmdAmountLeft = 1004, kCmdAmountEntered = 1005, kCmdDeleteRows = 1007, kCmdAccountChanged = 1008,
  kCmdPayeeChanged = 1009, kCmdRecord = 2001, kCmdRecordAndPrint = 2002,
};
// The grid's columns (shown in the order 1 to 4, then 0; the Tax column only for payments of a
// business that tracks the tax it pays).
enum : int { kColDelete = 0, kColAccount, kColAmount, kColTax, kColSide };
}  // namespace LCashEntryIds

// What opens the dialog with: empty texts and a zero amount preset nothing.
struct LCashEntryOpening {
  bool payment = true;
  LShortString date;         // YYYY-MM-DD
  LShortString reference;    // the transaction reference ("PMT[AUTO]" when empty)
  LShortString account;      // the cash account's description
  LLongString memo;
  int64_t amount = 0;
  bool closeAfterRecording = false;
  bool preselectCheque = false;
};

class LCashEntryDlg : public LAccountLinesDialog {
 public:
  LCashEntryDlg(LProfile& profile, const LCashEntryOpening& opening);
  // Edits the recorded cheque whose CheckNumber is checkNumber (a payment by cheque).
  LCashEntryDlg(LProfile& profile, const char* checkNumber);


  void OnCreate() override;
  void OnDestroy() override;
  bool OnOK() override;
  // Escape or Cancel over a new transaction that holds what the user entered (an amount other
  // than the one it opened with, an allocation) asks before it is discarded.
  bool CanClose() override;
  void OnCommand(int command, int extraDetail) override;
  void UpdateCommandStates() override;

  // The grid's cells: the choices of a drop-down, a choice taken, an amount typed, a click.
  void FillList(int listId, int column, int row) override;
  void OnItemChosen(int listId, int row, int column, int index, const char* title) override;
  void OnEndEdit(int listId, int row, int column, const char* text, LCocoaView* windowView) override;
  void OnCellClick(int row, int column) override;

  // The values the dialog shows now, as RecordCashTransaction takes them.
  void GatherValues(LCashTransactionValues& values);
  const LAllocationGrid& Grid() const { return m_grid; }
  int64_t Remaining() const { return m_remaining; }
  // The references recorded while the dialog was open, in order.
  const std::vector<std::string>& Recorded() const { return m_recorded; }
  // The date (YYYY-MM-DD) of each of Recorded, in its order.
  const std::vector<std::string>& RecordedDates() const { return m_recordedDates; }
  // Where "Record and print" sends the cheque (the printer by default); the caller keeps it.
  void SetCheckOutput(LCheckOutput* output) { m_output = output; }

 private:
  void LayOut(int width, int height) override;
  void FillAccounts();
  void FillPayees();
  void SelectLastAccount();
  void OnAccountChanged();
  void OnAmountLeft();
  void UpdateEditSupplierButton();
  void LoadCheque();
  void ShowGrid();
  void UpdateTotals();
  void UpdateTemplateButton();
  void OnTemplateButton();
  void SaveAsTemplate();
  void UseTemplate();
  void DeleteSelectedRows(bool ask);
  void ShowRecordMenu();
  void PickSupplier();
  void EditSupplier();
  bool OnRecord(bool print);
  bool ChequeMethod();
  std::string PayeeText();
  int64_t AmountShown();
  void ShowBalance(const char* description);
  LTemplateTable Templates() const;

  LProfile& m_profile;
  LCashEntryOpening m_opening;
  LShortString m_editedCheque;
  LCashTransactionValues m_edited;  // the cheque as it was opened (editing only)
  bool m_cheque;                    // the "Cheque" wording
  int m_print = 0;
  bool m_tracking = false;
  LAllocationGrid m_grid;
  int64_t m_remaining = 0;
  std::string m_amountOnFocus;
  bool m_amountFocus = false;
  int m_recordWidth = 0;
  std::vector<std::string> m_recorded;
  std::vector<std::string> m_recordedDates;
  LCheckOutput* m_output = nullptr;
  // Expires with the dialog, for the steps it leaves to a later turn of the loop.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Opens the dialog as the main window's payment and receipt commands, the cheque list's New, the
// transaction import and the reconciliation window do. True when a recording ended it (only with
// closeAfterRecording); recorded (when given) gets every reference recorded meanwhile, dates
// (when given) the date of each.
bool OpenCashTransactionDialog(LWindow* owner, LProfile& profile, const LCashEntryOpening& opening,
                               std::vector<std::string>* recorded = nullptr, std::vector<std::string>* dates = nullptr);
// The bank windows' runner of the dialog (LSetCashDialogRunner): the presets opened, closed after
// one recording, which is read back from the ledger into recorded.
bool RunCashDialogForBankWindow(LWindow* owner, LProfile& profile, const LCashTransactionValues& presets,
                                LLedgerTransaction& recorded);
// The cheque list's Edit: the recorded cheque in the dialog; true when it was recorded again.
bool EditChequeInCashDialog(LWindow* owner, LProfile& profile, const char* checkNumber);
// The desktop's offer of one transaction read by --importtransaction (ledger/
// transaction_import_command.h): the dialog with its date, reference, account, memo and amount,
// open until the user closes it; recorded gets what was recorded meanwhile.
void LOfferImportedTransaction(LProfile& profile, const LCashTransactionValues& preset,
                               std::vector<std::string>& recorded);
