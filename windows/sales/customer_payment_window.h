#pragma once
// The customer payment and refund window. It shows the customer's invoices with what the payment
// would apply to each (PreviewPayment, business/documents/customer_payments.h), takes amounts
// typed for single invoices, and records through RecordPayment, the operation the web payment page
// calls; a refund then offers the customer's credit notes (OfferCreditNotes). The window keeps
// only its own state: the remembered amount text, the shares typed in their order, the record
// action and the Payment settings it shows (ShowPaidInvoices, FirstTimeUse,
// PreferredRecordAction).
//
// Main thread only.

#include <string>
#include <vector>

#include "business/documents/customer_payments.h"
#include "foundation/text/string.h"
#include "ui/window/window.h"

class LProfile;

// Control IDs and commands.
namespace LCustomerPaymentIds {
enum : int {
  kGroup = 103, kDate = 104, kDateLabel = 105, kCustomer = 107, kCustomerLabel = 108, kCustomerList = 109,
  kEditCustomer = 110, kAmount = 112, kAmountLabel = 113, kMethod = 116, kMethodLabel = 117, kReference = 118,
  kReferenceLabel = 119, kDeposit = 121, kDepositLabel = 122, kInvoicesGroup = 124, kUnappliedLabel = 127,
  kUnapplied = 128, kInvoices = 129, kShowPaid = 131,
  kCmdRecordMenu = 1000, kCmdAmountEdited = 1001, kCmdCustomerChanged = 1004, kCmdDepositChanged = 1005,
  kCmdEditShare = 1006, kCmdRecordOnly = 2000, kCmdRecordAndPrint = 2001,
};
}  // namespace LCustomerPaymentIds

class LCustomerPaymentDlg : public LDialogBase {
 public:
  LCustomerPaymentDlg(LProfile& profile, LShortString& key, const char* customer, const char* invoices, bool refund);

  bool Run(LWindow* owner);
  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  void UpdateCommandStates() override;

  // A share typed in the list's share column for the row (the list's cell edit). False, with the
  // message box shown and the shares as they were, when the amount cannot be applied.
  bool OnShareEdited(int row, const char* text);
  // Reads the amount field when its text changed since it was last shown, writes it back formatted
  // and spreads it again.
  void OnAmountEdited();
  // 0 record only, 1 record and print.
  void SetRecordAction(int action);
  int RecordAction() const { return m_action; }
  // The values the window shows now, as the operation takes them.
  void GatherValues(LCustomerPaymentValues& values);
  // The invoice number of a list row ("" for none).
  std::string RowInvoice(int row);

 private:
  void FillCustomers();
  void FillDepositAccounts(const char* select);
  void OnCustomerChanged(bool setAmount);
  void RefreshInvoiceList();
  void SetAmount(int64_t amount);
  void PickCustomerFromList();
  void EditCustomer();
  void ShowRecordMenu();
  bool ChooseFirstRecordOption();
  bool Record(LCustomerPaymentValues& values);
  void OfferCredit(const char* customer);
  bool AskQuestion(const LOperationOutcome& outcome, LAnswers& answers);
  void WriteSetting(const char* field, const char* value);
  void ShowRefusal(const LOperationOutcome& outcome);

  LProfile& m_profile;
  LShortString& m_key;
  LShortString m_presetCustomer;
  LShortString m_presetInvoices;
  LShortString m_refundAccount;  // the account a refund pays from (it shows none)
  bool m_refund;
  int m_action = 0;
  bool m_firstTime = true;
  std::string m_rememberedAmount;
  std::vector<LCustomerPaymentShare> m_shares;
  LFormBase m_base;  // of the stored record the window edits
  LCustomerPaymentPreview m_preview;
  std::vector<int> m_rowEntries;  // list row -> index in m_preview.rows
};

// Runs the window over owner for the payment of key (empty: a new payment; with refund and a
// payment's key: a new refund prefilled from it), the customer and the comma list of invoices to
// preselect (both may be empty). True when it was closed by recording; key then names the record.
bool RunCustomerPaymentDlg(LWindow* owner, LProfile& profile, LShortString& key, const char* customer,
                           const char* invoices, bool refund);
