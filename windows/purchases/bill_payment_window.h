#pragma once
// Pay Bills: the window "Enter Payments of Accounts Payable" in which a payment to a supplier is
// entered or changed. It shows the supplier's bills with what the payment would apply to each
// (PreviewBillPayment, business/documents/bill_payment_entry.h: oldest first, amounts typed for
// single bills keeping priority), takes an amount typed for one bill, and records through
// SaveBillPayment, the operation the web page "billpaymentprop" calls, which applies no bill
// beyond what it still owes and moves the supplier's balance. After recording the window stays
// open for the next payment of the same supplier.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "business/documents/bill_payment_entry.h"
#include "foundation/text/string.h"
#include "ui/window/window.h"

class LProfile;

// The Edit payment allocation dialog that "Apply Payment to the Bill" opens (the desktop sets it:
// the dialog lives with the ledger windows): cells are the bill's number, date, due date, total
// and amount due as the list shows them; applied in, the bill's allocation; out, the amount saved.
// False when cancelled. Without one the amount is asked in a text prompt.
using LBillAllocationEditor =
    std::function<bool(LWindow* owner, const LProfile& profile, const std::vector<std::string>& cells, int64_t& applied)>;
void LSetBillAllocationEditor(LBillAllocationEditor editor);

// Control IDs and commands.
namespace LBillPaymentIds {
enum : int {
  kPaymentGroup = 102, kDate = 103, kDateLabel = 104, kSupplier = 106, kSupplierLabel = 107, kSupplierList = 108,
  kEditSupplier = 109, kAccount = 111, kAccountLabel = 112, kMethod = 113, kMethodLabel = 114, kAmount = 115,
  kAmountLabel = 116, kReference = 117, kReferenceLabel = 118, kChequeLabel = 119, kCheque = 120, kMemo = 121,
  kMemoLabel = 122, kBillsGroup = 123, kUnappliedLabel = 126, kUnapplied = 127, kBills = 128, kApply = 129,
  kCmdRecordMenu = 1000, kCmdAmountEdited = 1001, kCmdAmountEntered = 1002, kCmdSupplierChanged = 1004,
  kCmdAccountChanged = 1005, kCmdRecord = 2000, kCmdRecordAndPrint = 2001, kCmdSelection = 2021,
};
// The bill list's columns.
enum : int { kColBill = 0, kColDate, kColDueDate, kColTotal, kColDue, kColApplied };
}  // namespace LBillPaymentIds

class LBillPaymentDlg : public LDialogBase {
 public:
  // key: the stored payment to change (empty: a new one; the key of each payment recorded after);
  // supplier and bills (a comma list) preset a new payment.
  LBillPaymentDlg(LProfile& profile, LShortString& key, const char* supplier, const char* bills);

  bool Run(LWindow* owner);
  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void UpdateCommandStates() override;

  // The values the window shows now, as the operation takes them.
  void GatherValues(LBillPaymentValues& values);
  // An amount typed for the bill of a list row (the window's "Apply Payment to the Bill"). False,
  // with the message box shown and the shares as they were, when it cannot be applied.
  bool ApplyToBill(int row, const char* text);
  // The amount text when it changed since it was last shown: written back formatted and spread
  // again.
  void OnAmountEdited();
  // The bill number of a list row ("" for none).
  std::string RowBill(int row);

 private:
  void FillSuppliers();
  void OnSupplierChanged();
  void RefreshBills();
  void SetAmount(int64_t amount);
  void PickSupplier();
  void EditSupplier();
  void ApplyToSelectedBill();
  void ShowRecordMenu();
  void SetRecordAction(int action);
  void ShowNextCheque();
  bool IsCheque();
  void ShowRefusal(const LOperationOutcome& outcome);

  LProfile& m_profile;
  LShortString& m_key;
  LShortString m_presetSupplier;
  LShortString m_presetBills;
  int m_action = 0;
  std::string m_amountOnFocus;
  std::vector<LBillPaymentShare> m_shares;
  LBillPaymentPreview m_preview;
  bool m_recorded = false;

  friend bool RunBillPaymentDlg(LWindow*, LProfile&, LShortString&, const char*, const char*);
};

// Runs the window over owner for the payment of key (empty: a new payment), the supplier and the
// comma list of bills to pay (both may be empty). The window stays open after each recording;
// true when a payment was recorded before it was closed.
bool RunBillPaymentDlg(LWindow* owner, LProfile& profile, LShortString& key, const char* supplier, const char* bills);
