#pragma once
// What is paid, refunded and still owed on an invoice and its payment state, reading the payments
// of the business where the invoice does not hold its AmountPaid and AmountRefunded; and the
// amounts a credit note applies to its invoices.
//
// Thread safety: reentrant; records belong to the calling thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/text/string.h"

class LCreditNoteRecord;
class LInvoiceRecord;
class LProfile;

// What is paid: 0 without a key or for a draft; AmountPaid when present; otherwise recomputed
// from the customer's payments and stored in the record (FillMissingPaymentAmounts).
int64_t InvoiceAmountPaid(LProfile* profile, LInvoiceRecord& invoice);
// What is refunded: 0 without a key or for a draft; AmountRefunded when present; otherwise
// recomputed from the refunds and stored in the record (FillMissingPaymentAmounts).
int64_t InvoiceAmountRefunded(LProfile* profile, LInvoiceRecord& invoice);
// Total less InvoiceAmountPaid (negative when overpaid; a draft owes its Total), kept within
// 64 bits.
int64_t InvoiceAmountDue(LProfile& profile, LInvoiceRecord& invoice);
// 0 unpaid, 1 paid in full, 2 partly paid, 3 nothing to pay (Total 0).
int InvoicePaymentStatus(LProfile* profile, LInvoiceRecord& invoice);

// Stores whichever of AmountPaid and AmountRefunded is missing, both sums taken in one reading of
// the payments that name the invoice; a present field is kept as it is. In memory only, like the
// recalculations below.
void FillMissingPaymentAmounts(LProfile* profile, LInvoiceRecord& invoice);
// The same for many invoices of customer (their Customer), from one reading of the customer's
// payments rather than one look-up of each invoice's payments: the same sums. Drafts and records
// without a key are left alone.
void FillMissingPaymentAmounts(LProfile* profile, const char* customer, const std::vector<LInvoiceRecord*>& invoices);

// Recompute AmountPaid (the customer's payments that name the invoice, refunds left out) or
// AmountRefunded (its refunds) from the payments on file and save it in the invoice record. The
// payments are summed and the sum stored while no store step of the business commits, so a
// payment recorded meanwhile is neither lost nor counted twice. RecalculateAmountPaid then trims
// an overpayment (TrimInvoiceOverpayment) and answers the Total when it trimmed, else the sum;
// RecalculateAmountRefunded answers the sum. Credit notes applied to the invoice are not counted,
// as in FillMissingPaymentAmounts. A draft or an invoice without a key answers 0 and is left alone.
int64_t RecalculateAmountPaid(LInvoiceRecord& invoice, LProfile& profile);
int64_t RecalculateAmountRefunded(LInvoiceRecord& invoice, LProfile& profile);

// The amounts the credit note applies per invoice (InvoiceAmounts). An older credit note without
// that field is first converted (SplitCreditNoteOverInvoices) and the amounts it produced are given.
void CreditNoteInvoiceAmounts(LProfile* profile, LCreditNoteRecord& creditNote, LLongString& out);

// Converts an older credit note without InvoiceAmounts: its Total is spread over the invoices of
// InvoiceNumbers in order, each taking at most its own Total (an invoice that no longer exists
// takes 0); InvoiceAmounts and InvoiceNumbers are stored and the credit note is committed. Both
// lists are output. False when the commit failed (the lists are still output).
bool SplitCreditNoteOverInvoices(LCreditNoteRecord* creditNote, LLongString& numbers, LLongString& amounts,
                                 LProfile* profile);


// Gives every recorded invoice of the business that lacks AmountPaid or AmountRefunded the sums
// of the payments that name it (InvoiceAmountPaid's sums; a field present is kept), once per business:
// the Misc record Options then holds InvoiceAmountsKept=1 and later calls return at once. Each
// invoice is changed under its lock, in store steps of at most kInvoiceAmountsPerStep invoices
// with the mark in the last one; a step cut short is completed or undone by the store, and what
// is still missing is done at the next call, so the mark is never set over an invoice left out.
// False when a change could not be saved (the mark is not set; nothing is lost).
//
// Called at every opening of a business (business/setup); cheap once the mark is set.
inline constexpr size_t kInvoiceAmountsPerStep = 1000;
bool KeepInvoicePaymentAmounts(LProfile& profile);
