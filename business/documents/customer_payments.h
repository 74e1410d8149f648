#pragma once
// Customer payments and refunds without a window: the payment window's values as plain data, its
// checks in their order with their texts, how the amount is spread over the customer's invoices
// (open invoices oldest due first; amounts typed for single invoices keep priority), and what
// recording writes: the Payments record with its invoice lists, the invoices' AmountPaid or
// AmountRefunded, the customer's Balance and OldestDue and the Receipts transaction. Then the
// credit-note offer after a refund, and reversing and deleting a payment.
//
// Outcomes name the window's controls: 107 customer, 112 amount, 104 date, 121 deposit account,
// 129 the invoice list. A date more than a year ago asks kRecordOldDate.
//
// All or nothing: the receipt is posted before anything else is written, so a payment the ledger
// refuses leaves nothing behind; a later step that fails takes back the steps before it.
//
// Concurrency: an invoice grants a payment at most what it still owes (a refund at most what was
// paid and not yet refunded) at the moment of the change, under the invoice's lock, so two
// processes paying one invoice at once never take AmountPaid past its Total; what an invoice could
// no longer take is spread over the customer's other open invoices or stays unapplied. Balances
// move under the customer's lock.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

// An amount typed for one invoice in the list ("Applied", or "Refund Amt" of a refund).
struct LCustomerPaymentShare {
  LShortString invoice;
  LShortString amount;
};

struct LCustomerPaymentValues {
  LShortString number;   // in/out: empty for a new record; the payment or refund to record again; its key after
  bool refund = false;
  LShortString customer;
  LShortString date;            // YYYY-MM-DD
  LShortString amount;          // as typed
  LShortString method;          // one of the business's payment methods
  LShortString reference;       // PayRefNumber
  LShortString depositAccount;  // Description of the account the money goes into (or comes from)
  LShortString presetInvoices;  // comma list: a new payment of these invoices (the invoice list's command)
  std::vector<LCustomerPaymentShare> shares;  // typed for single invoices, in the order typed
  LShortString userName;                      // the person recording; carried by the posting
  // The window that edits a stored record keeps what it showed of it (LRememberForm over
  // LoadPaymentValues): recording then writes only the fields its user changed and is refused,
  // naming them, when another process changed them since the window opened.
  LFormBase formBase;
};

// A stored payment (refund) as its form shows it: date, customer, amount in the business's money
// text, method, reference and deposit account; no invoices and no shares. False when number names
// no record of that kind.
bool LoadPaymentValues(const LProfile& profile, const char* number, bool refund, LCustomerPaymentValues& out);

// The fields of the payment form, each with the payment window's control and the page's field
// that show it (the page: the invoices it pays as one text).
const std::vector<LFormField<LCustomerPaymentValues>>& CustomerPaymentFormFields();
// The table's layout against LCustomerPaymentValues: the form does not show the payment's key,
// whether it is a refund (the window's mode), the user and its base.
LFormTableLayout CustomerPaymentFormLayout();

// The list the window shows for values: each invoice with its Total, what is still due (a refund:
// what was paid and not yet refunded) and what the payment would apply. Filled on kSaved only.
// A typed share that cannot be taken is refused at 129 with the title of its message box ("Invalid
// Amount" or "Payment Amount Too Large").
struct LCustomerPaymentPreview {
  struct Row {
    LShortString invoice;
    int64_t total = 0;
    int64_t due = 0;
    int64_t applied = 0;
    LTime date = 0;     // the invoice's Date at 00:00:00
    LTime dueDate = 0;
  };
  std::vector<Row> rows;
  int64_t unapplied = 0;
};
LOperationOutcome PreviewPayment(LProfile& profile, const LCustomerPaymentValues& values,
                                 LCustomerPaymentPreview& out);

// The OK of the payment window: checks, then records. values.number holds the key on kSaved.
// Recording a stored record again with another customer or amount first takes it off its
// invoices and its old customer's Balance. With a form base for values.number the fields the form
// did not change take what is stored now (LSaveFormEdits); a field both changed is refused
// (LFormConflictOutcome, "payment" or "refund") and nothing is written.
LOperationOutcome RecordPayment(LProfile& profile, LCustomerPaymentValues& values, const LAnswers& answers);

// After a refund: the customer's credit notes with credit left are applied to its invoices in
// payment order. When the customer also has unapplied payment money, kInvoiceApplyCredit is asked
// first ("Payment Credit"); no answer of no applies nothing. *applied (may be null) receives the
// credit applied.
LOperationOutcome OfferCreditNotes(LProfile& profile, const char* customer, const LAnswers& answers,
                                   int64_t* applied = nullptr);

// Removes the payment's Receipts transaction (JournalTxnRef on its Date). JournalTxnRef stays.
// True when lines were removed; false when the payment has no reference or nothing was found.
bool RemovePaymentTransaction(const LProfile& profile, const LDataRecord& payment);

// Takes the payment (refund) off every invoice it applies to and empties its lists; commits it.
// False when the payment could not be saved (the invoices are then as they were).
bool UnapplyPaymentFromInvoices(LDataRecord& payment, LProfile& profile, bool refund);

// Reverse and delete: the customer's Balance gets the payment back (a refund is taken back), its
// transaction leaves the ledger, it leaves its invoices and its file is deleted; the customer's
// other unapplied payments are then applied to those invoices again. A refund also takes the
// customer's credit notes off the invoices it named. kRefused when number names no record of
// that kind (nothing changes); kFailed when the transaction could not be taken out of the ledger
// (the payment then stays whole).
LOperationOutcome ReverseAndDeletePayment(LProfile& profile, const char* number, bool refund);

// Deletes the customer payments of the comma list keys (each as ReverseAndDeletePayment; blanks
// around a key and repeated keys are passed over), after checking that every key names a customer
// payment (not a refund): otherwise nothing is deleted and the outcome is refused with the text
// naming the key. Stops at the first payment that cannot be deleted (failed, with its message).
LOperationOutcome DeleteInvoicePayments(LProfile& profile, const char* keys);
