#pragma once
// Cash payments and receipts without a window: the cash transaction dialog's values as plain
// data, the figures of its allocation grid (sales tax paid per rate, the amount not yet allocated),
// its checks in their order with their texts, and the recording: one balanced transaction in the
// journal "Payments" or "Receipts" and, for a payment by cheque, its Checks record; an edited
// cheque has its transaction replaced.
//
// Outcomes name the dialog's controls: 106 date, 108 account, 110 amount, 112 transaction
// reference, 114 memo, 116 the grid, 125 payee, 136 cheque number. A date more than a year ago
// asks kRecordOldDate.
//
// What the operation refuses itself, whatever its caller showed: an allocation that does not
// balance (it computes the tax and the remaining amount), unknown, deleted or header accounts,
// amounts beyond the ledger's limit, references with control bytes, a cheque number that is not a
// number, and a typed reference already recorded on the date.
//
// Concurrency: the reference counter, the payee, the cheque record, RefNumberCheck, the posting
// and the balances are written in one store step, and nothing of them is saved when the posting
// is refused; the cheque number is claimed by exclusive creation at the step's commit, so of two
// processes recording one number the second fails and writes nothing but its reference number.
// An edited cheque's transaction is replaced in one rewrite of the ledger (ledger_entries.h).
// Reentrant; a business belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

inline constexpr int32_t kCashDateControl = 106;
inline constexpr int32_t kCashAccountControl = 108;
inline constexpr int32_t kCashAmountControl = 110;
inline constexpr int32_t kCashReferenceControl = 112;
inline constexpr int32_t kCashMemoControl = 114;
inline constexpr int32_t kCashGridControl = 116;
inline constexpr int32_t kCashPayeeControl = 125;
inline constexpr int32_t kCashChequeControl = 136;

// One allocation row: account number, signed net amount (DR positive) and, in payment mode, the
// tax choice ("Default", "None" or a tax name).
struct LCashRow {
  LShortString account;
  int64_t amount = 0;
  LShortString tax;
};

// The grid's figures: the tax of every rate (index 1..rateCount, index 0 unused) and the amount not
// yet allocated (zero when the transaction balances).
struct LCashTotals {
  int rateCount = 0;
  std::vector<int64_t> taxes;
  int64_t remaining = 0;
};

// True when payments of the business track the sales tax they pay (TrackTaxPaid of Options,
// default: the system locale's country is neither US nor HK).
bool LTracksTaxPaid(const LProfile& profile);

// The accounts the payment and receipt forms last used, as Options keeps them for the next form:
// the paid-from and deposit accounts (LastAccountPayment, LastAccountReceipt; "Checking Account"
// when missing; a name the chart's cash accounts lack stands for its main bank account) and the accounts of their last allocation rows (LastAccountPaymentApplied "6110",
// LastAccountReceiptApplied "4110" when missing).
struct LLastCashAccounts {
  LShortString payment;
  LShortString receipt;
  LShortString paymentApplied;
  LShortString receiptApplied;
};
void LReadLastCashAccounts(const LProfile& profile, LLastCashAccounts& out);
// The tax rate a row's tax choice names: DefaultRate for "Default", rate k for the name of rate
// k, 0 for "None", an empty or unknown text (no tax).
int LCashRowTaxRate(const LDataRecord& tax, const char* choice);
// The grid's totals for a total amount and its rows: in payment mode with tax-paid tracking every
// taxed row's gross joins its rate's taxable sum, whose tax (taken out of the sums, combined rates
// split as DisplayCombinedTaxSeparately of Misc Invoice says) the payment also covers. False when
// a tax rate could not be read or the sums overflow.
[[nodiscard]] bool ComputeCashTotals(const LProfile& profile, bool payment, int64_t total,
                                     const std::vector<LCashRow>& rows, LCashTotals& out);

struct LCashTransactionValues {
  bool payment = true;           // "Payments and Purchases"; false: "Receipts and Deposits"
  LShortString editedCheque;     // CheckNumber of the cheque being edited (empty: new)
  LShortString date;             // YYYY-MM-DD
  LShortString account;          // Description of the cash account
  LShortString method;           // payment method (payments)
  LShortString amount;           // the total, as typed
  LShortString referenceNumber;  // the optional reference number
  LShortString reference;        // the transaction reference, as typed ("PMT[AUTO]")
  LShortString chequeNumber;     // as typed (payments by cheque)
  LShortString payee;            // payments
  LLongString memo;
  std::vector<LCashRow> rows;
  LShortString userName;         // the person recording (the web user on the web)
  // What the form showed of an edited cheque when it opened it (LoadChequeForEdit fills it; a web
  // page carries LFormBase::Text). With it, the recording writes the fields its user changed over
  // the cheque as it is then, and refuses, naming them, fields another save changed meanwhile.
  LFormBase opened;
};

// The fields of the cash transaction form, named as a refusal names them, each with the dialog's
// control and the page's field that show it; the allocation rows are one field. An edited cheque's
// recording merges by it.
const std::vector<LFormField<LCashTransactionValues>>& CashTransactionFormFields();
// The table's layout against LCashTransactionValues: the form does not show the mode, the cheque
// it edits and its key, the payment method, the user and the form base.
LFormTableLayout CashTransactionFormLayout();

struct LCashTransactionResult {
  LShortString reference;  // the reference recorded under
  LShortString cheque;     // the Checks key written, empty when none
  bool payeeCreated = false;
};

// The Record of the cash transaction dialog.
LOperationOutcome RecordCashTransaction(LProfile& profile, const LCashTransactionValues& values,
                                        const LAnswers& answers, LCashTransactionResult& result);

// Fills values from the cheque whose CheckNumber is checkNumber, as the dialog opens it to edit
// (payment mode; the reference is the CheckNumber), and values.opened with what it shows. False
// when there is no such cheque.
[[nodiscard]] bool LoadChequeForEdit(const LProfile& profile, const char* checkNumber,
                                     LCashTransactionValues& values);
