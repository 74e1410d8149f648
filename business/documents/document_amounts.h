#pragma once
// What is still owed on an invoice, reading the payments of the business where the invoice does
// not hold its AmountPaid (the rest of what is paid and refunded is LInvoiceRecord's own:
// GetAmountPaid, GetAmountRefunded, GetPaymentStatus).
//
// Thread safety: reentrant; records belong to the calling thread.
#include <cstddef>
#include <cstdint>

class LInvoiceRecord;
class LProfile;

// Total less LInvoiceRecord::GetAmountPaid (negative when overpaid; a draft owes its Total),
// kept within 64 bits.
int64_t InvoiceAmountDue(LProfile& profile, LInvoiceRecord& invoice);

// Gives every recorded invoice of the business that lacks AmountPaid or AmountRefunded the sums
// of the payments that name it (GetAmountPaid's sums; a field present is kept), once per business:
// the Misc record Options then holds InvoiceAmountsKept=1 and later calls return at once. Each
// invoice is changed under its lock, in store steps of at most kInvoiceAmountsPerStep invoices
// with the mark in the last one; a step cut short is completed or undone by the store, and what
// is still missing is done at the next call, so the mark is never set over an invoice left out.
// False when a change could not be saved (the mark is not set; nothing is lost).
//
// Called at every opening of a business (business/setup); cheap once the mark is set.
inline constexpr size_t kInvoiceAmountsPerStep = 1000;
bool KeepInvoicePaymentAmounts(LProfile& profile);
