#pragma once
// The two sides of what an invoice has received: customer payments and refunds name the invoices
// they pay in their parallel lists InvoiceNumber and InvoiceAmounts, credit notes in
// InvoiceNumbers and InvoiceAmounts; each invoice keeps the sums in AmountPaid and AmountRefunded.
// Here payments and credit notes are applied to invoices and taken off them again, overpayments
// trimmed, and a deleted invoice detached from everything that names it, with its sales order and
// quote released. Also the status of listed orders and quotes, and the conversion of older credit
// notes that named one invoice in their Invoice field.
//
// Stored formats: list entries are appended as bare comma-list items ("%lld" for amounts); a list
// rebuilt without an invoice keeps the other numbers as comma-list items and writes the amounts as
// quoted CSV fields. Numbers are matched exactly when entries are read or removed, and without
// regard to ASCII case when a deleted invoice's payments and credit notes are looked for.
//
// Concurrency: AmountPaid and AmountRefunded change only by a locked read-modify-write of the
// invoice's record file, so two processes applying payments to one invoice lose no amount. Before
// a payment's or credit note's lists change, an invoice without those fields gets them computed
// and saved, so the sums never count a change twice.
//
// Thread safety: the caller's thread, with the caller's business context and records.

#include <cstdint>
#include <functional>

#include "business/records/document_kinds.h"
#include "foundation/text/string.h"

class LProfile;
class LDataRecord;
class LInvoiceRecord;
class LCreditNoteRecord;
class LInvoicePaymentList;

// The amount of the first entry of the payment's lists whose number is invoiceNumber and whose
// amount is not 0; 0 when there is none.
int64_t GetPaymentAmountForInvoice(LDataRecord& payment, const char* invoiceNumber, LProfile& profile);

// Takes every entry of the invoice out of the payment's lists and commits the payment; the amount
// of the last entry taken out is then taken off the invoice's AmountRefunded (isRefund) or
// AmountPaid. Returns that amount; 0 when the payment did not name the invoice or could not be
// saved (the invoice is then untouched).
int64_t RemovePaymentFromInvoice(LDataRecord& payment, LInvoiceRecord& invoice, LProfile& profile, bool isRefund);

// Applies amount of the payment (a refund when refund is set) to the invoice: an earlier entry of
// the invoice is taken out first, then the invoice and amount are appended to the payment's lists,
// the payment is committed, the amount is added to the invoice's AmountPaid (AmountRefunded) and an
// overpayment is trimmed. Returns amount; 0 when the payment could not be saved.
int64_t ApplyPaymentToInvoice(LDataRecord& payment, LInvoiceRecord& invoice, int64_t amount, LProfile& profile,
                              bool refund);

// Spreads what the payment has not yet applied (Amount less its InvoiceAmounts) over the list's
// invoices in list order, each taking at most what it still owes (for a refund: its Total less
// what is refunded), applying each share with ApplyPaymentToInvoice; stops when nothing is left.
void ApplyPaymentToInvoiceList(LDataRecord& payment, LProfile& profile, const LInvoicePaymentList& list);

// After a payment was applied: when AmountPaid exceeds Total, the payments of the business that
// apply to the invoice are reduced or taken off it, in table order, until it no longer does.
// Refunds are left alone. True when something changed (the invoice is then saved).
bool TrimInvoiceOverpayment(LProfile* profile, LInvoiceRecord& invoice);

// Applies amount of the credit note to the invoice: an earlier application to it is taken out
// first; the invoice and amount are appended to InvoiceNumbers and InvoiceAmounts and the credit
// note is committed; the amount is added to the invoice's AmountPaid (AmountRefunded when the
// invoice has refunds). While the invoice is then paid more than its Total, the credit notes
// applied to it are reduced or taken out in table order. Returns amount; 0 when the credit note
// could not be saved.
int64_t ApplyCreditNoteToInvoice(LCreditNoteRecord& creditNote, LInvoiceRecord& invoice, int64_t amount,
                                 LProfile& profile);

// Takes the invoice out of the credit note's lists and commits it; a positive amount taken out
// lowers the invoice's AmountPaid, any other its AmountRefunded. Returns the amount (of the last
// entry taken out); 0 when the credit note did not name the invoice or could not be saved.
int64_t RemoveCreditNoteFromInvoice(LCreditNoteRecord& creditNote, LInvoiceRecord& invoice, LProfile& profile);

// For a deleted invoice: takes it out of the payments (not refunds) that name it, in table order,
// until what was taken back reaches its Total; returns the sum taken back. The refund twin is
// bounded by the invoice's AmountRefunded, the credit-note twin by its Total.
int64_t DetachInvoiceFromPayments(LProfile& profile, LInvoiceRecord& invoice);
int64_t DetachInvoiceFromRefunds(LProfile& profile, LInvoiceRecord& invoice);
int64_t DetachInvoiceFromCreditNotes(LProfile& profile, LInvoiceRecord& invoice);

// For a deleted invoice: with restoreStock its quantities go back into stock; its sales order
// (OrderNumber) is reopened (Status 0, and with restoreStock its quantities taken out of stock
// again); its quote (QuoteNumber) gets Status 1 when the invoice came through an order, else 0.
// A missing order or quote is skipped.
void ReleaseInvoiceOrderAndQuote(LProfile& profile, LInvoiceRecord& invoice, bool restoreStock);

// Sets Status of every document of kind of the comma list that exists and commits it: a sales
// order or quote (kOrder, kQuote) recorded or a draft, a purchase order (kPurchaseOrder) recorded
// (others are skipped). False when one of them could not be saved, and for any other kind.
bool SetDocumentsStatus(LProfile& profile, LDocumentKind kind, const char* numbers, int status);

// Converts every credit note that still has an Invoice field: when that names a recorded invoice,
// the credit note is applied to it for its whole Total and the customer's Balance is lowered by
// it; the field is removed in every case.
void MigrateCreditNoteInvoiceLinks(LProfile& profile);

// The sum of a list of amounts (CSV fields of decimal minor units).
int64_t SumAmountList(const char* list);
// The amount of the first entry of number in the parallel lists whose amount is not 0; 0 when
// none.
int64_t AmountInLists(const LLongString& numbers, const LLongString& amounts, const char* number);

// Amount minus the amounts the payment applies to its invoices.
int64_t GetPaymentUnappliedAmount(LDataRecord& payment, LProfile& profile);

// Add to *total the unapplied amounts of the customer's payments that are not refunds, and of its
// credit notes (Total minus what they apply), Customer compared exactly.
void SumCustomerUnappliedPayments(LProfile& profile, const char* customer, int64_t* total);
void SumCustomerUnappliedCredits(LProfile& profile, const char* customer, int64_t* total);

// Visits the customer's payments and refunds (Customer equal exactly) in key order, through the
// Payments look-up table: only the customer's records are read.
void ForEachCustomerPayment(LProfile& profile, const char* customer, const std::function<void(LDataRecord&)>& visit);
// Visits the customer's recorded credit notes (Customer equal exactly) in key order, through the
// CreditNotes look-up table.
void ForEachCustomerCreditNote(LProfile& profile, const char* customer,
                               const std::function<void(LCreditNoteRecord&)>& visit);
