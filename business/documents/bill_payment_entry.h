#pragma once
// Recording a bill payment without a window: the bill payment dialog's values as plain data, its
// checks in their order with their texts, how the amount is spread over the supplier's bills (in
// payment order, amounts typed for single bills keeping priority), and what recording writes:
// the BillPayments record with its bill lists, the bills' AmountPaid, the supplier's Balance and
// OldestDue, the Payments transaction and, for a payment by cheque, its Checks record.
//
// Outcomes name the dialog's controls: 106 supplier, 115 amount, 103 date, 120 cheque number, 111
// account, 128 the bills list. A date more than a year ago asks kRecordOldDate.
//
// Concurrency: every AmountPaid and Balance moves under its record's lock, and a bill grants a
// payment at most what it still owes at that moment, so two processes paying one supplier's bills
// at once leave the Balance exact and no bill paid beyond its Total; what a bill could no longer
// take is spread over the supplier's other open bills.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;

// An amount typed for one bill (the dialog's "Apply Payment to the Bill").
struct LBillPaymentShare {
  LShortString bill;
  LShortString amount;
};

struct LBillPaymentValues {
  LShortString number;  // in/out: empty for a new payment, else the payment to change; its key after
  LShortString supplier;
  LShortString date;     // YYYY-MM-DD
  LShortString account;  // Description of the account paid from
  LShortString method;   // one of the business's payment methods
  LShortString amount;   // as typed
  LShortString reference;
  LShortString chequeNumber;
  LLongString memo;
  LShortString presetBills;              // comma list: a new payment of these bills only
  std::vector<LBillPaymentShare> shares;  // typed for single bills, in the order typed
  LShortString userName;                  // the person recording; carried by the postings
};

// The fields of the bill payment form, each with the dialog's control and the page's field that
// show it (the page: the bills it pays as one text).
const std::vector<LFormField<LBillPaymentValues>>& BillPaymentFormFields();
// The table's layout against LBillPaymentValues: the form does not show the payment's key and the
// user.
LFormTableLayout BillPaymentFormLayout();

// The amounts the payment would apply, bill by bill in payment order, as the dialog shows them
// (checks of the shares included). Filled only when the outcome is kSaved.
struct LBillPaymentPreview {
  struct Row {
    LShortString bill;
    int64_t total = 0;
    int64_t due = 0;
    int64_t applied = 0;
  };
  std::vector<Row> rows;
  int64_t unapplied = 0;
};
LOperationOutcome PreviewBillPayment(LProfile& profile, const LBillPaymentValues& values, LBillPaymentPreview& out);

// The OK of the bill payment dialog: checks, then records (SavePayment). values.number holds the
// payment's key on kSaved and Options LastAccountReceipt the account paid from. A stored payment
// whose supplier changes first gives its amounts back to the old supplier's bills and Balance.
LOperationOutcome SaveBillPayment(LProfile& profile, LBillPaymentValues& values, const LAnswers& answers);

// Deletes the bill payment: its transaction leaves the ledger (kFailed, the payment kept whole,
// when it cannot), the bills it paid get their AmountPaid back, the supplier's Balance and
// OldestDue follow, then its record goes. kRefused when number names no bill payment.
LOperationOutcome DeleteBillPayment(LProfile& profile, const char* number);
