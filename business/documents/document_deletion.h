#pragma once
// Deleting an invoice or a bill with everything that hangs on it (the customer's or supplier's
// Balance, OldestDue and LastInvoice, stock, the ledger transaction, the payments and credit notes
// applied to it, its sales order and quote, its draft, recurring and in-memory copies), and
// applying the payments that referred to it again to the other outstanding documents of the same
// customer or supplier. Then the job that deletes the invoices selected in the invoice list.
//
// A number that exists nowhere changes nothing; each step that finds nothing is skipped and the
// following steps still run. Runs on the caller's thread with the caller's open business.

#include "business/context/operation_outcome.h"
#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;
class LWaitHandler;

// Deletes the invoice number from InvoicesDrafts (its order and quote released, stock untouched),
// InvoicesRecurring, Invoices and the in-memory invoice store. A recorded invoice first moves its
// customer's Balance by minus its Total, gives its quantities back to stock and releases its order
// and quote, has its Sales transaction removed from the ledger and is taken out of the credit notes,
// payments and refunds applied to it; after its file is deleted the customer's OldestDue and
// LastInvoice are recomputed. True when a recorded invoice was deleted. As for bills, a recorded
// invoice whose transaction cannot be taken out of the ledger is left whole (false).
bool DeleteInvoice(LProfile* profile, const char* number);

// Spreads the payment's unapplied amount over its customer's invoices that are not paid in full,
// in payment order (oldest due first).
void ReapplyPaymentToOpenInvoices(LDataRecord* payment, LProfile* profile);

// Deletes the document of kind and number, then applies the payments that referred to it again;
// any other kind than these two does nothing.
// - kInvoice: the invoice number wherever it is (nothing happens when FindInvoiceByNumber does not
//   find it), then every payment that referred to it and still exists goes to the customer's other
//   outstanding invoices; no payment is moved when the recorded invoice had to be kept.
// - kBill: the recorded bill number (nothing happens when it is not in Bills), then every bill
//   payment that referred to it and still exists goes to the supplier's other bills, and every
//   purchase order of its LinkedPONumbers that still exists is reopened (Status 0). Nothing of
//   that when the bill had to be kept (see DeleteBill).
void DeleteDocumentAndReapplyPayments(LDocumentKind kind, const char* number, LProfile* profile);

// The job of the invoice list: deletes each invoice of numbers (the selected rows, in selection
// order) with DeleteDocumentAndReapplyPayments. When the business is a stock client (ClientEnabled
// in Options), a recorded invoice that did not come from an existing sales order first queues
// its quantities back into SyncItems. Asks the waiter before each invoice and stops when it
// cancels. Returns true when anything was queued: the list window then sends its items' changes
// (the command it is sent in that case).
bool DeleteSelectedInvoicesFromList(LWaitHandler& waiter, LProfile* profile, const LStringList& numbers);

// The customer's OldestDue: the earliest due date of its invoices (Customer equal ignoring ASCII
// case) that are unpaid or partly paid, as a stored date; empty when there is none. Written under
// the customer's lock; nothing for a name without a customer record.
void UpdateCustomerOldestDue(LProfile* profile, const char* customer);
// The same figure without storing it: the stored date text, or empty.
void CalculateCustomerOldestDue(LProfile* profile, const char* customer, LShortString& out);
// The customer's LastInvoice: the number of its invoice with the latest Date (at equal dates the
// greater number, byte by byte); empty when it has none.
void UpdateCustomerLastInvoice(LProfile* profile, const char* customer);
// The same number without storing it; empty when the customer has no invoice.
void FindCustomerLastInvoice(LProfile* profile, const char* customer, LShortString& out);

// After a removal of a document's transaction reported nothing removed: true when the ledger surely
// holds no line of reference on date, false when it does or its day file could not be read (the
// removal then failed for a lock or a write, and the document must stay).
bool LedgerHoldsNoLineOf(const LProfile& profile, const char* date, const char* reference);

// Deletes the bill number from BillsDrafts, BillsRecurring and Bills. A recorded bill first moves
// its supplier's Balance by minus its Total, has its ledger transaction (JournalTxnRef posted on
// Date) removed and is taken out of the bill payments applied to it; after its file is deleted
// the supplier's OldestDue is recomputed. True when a recorded bill was deleted. When its
// transaction cannot be taken out of the ledger (the day file cannot be locked or rewritten), the
// recorded bill is left whole and the result is false: its lines never stay in the books without it.
bool DeleteBill(LProfile* profile, const char* number);

// Applies the bill payment's unapplied amount to its supplier's outstanding bills (oldest due
// first, as the outstanding-bill list orders them).
void ReapplyBillPaymentToOpenBills(LDataRecord* payment, LProfile* profile);


// True when the invoice of number (any table FindInvoiceByNumber looks in) has received a payment:
// deleting it is asked about first.
bool IsInvoicePaidInPart(LProfile& profile, const char* number);

// The delete of one invoice that a page or a window asks for: DeleteSelectedInvoicesFromList of
// number alone (stockQueued tells whether its stock was queued for the stock server). Failed,
// naming the invoice, when it is still on file afterwards (a recorded invoice whose ledger
// transaction could not be taken out is kept whole); a number found nowhere is no error.
LOperationOutcome DeleteOneInvoice(LProfile& profile, const char* number);
