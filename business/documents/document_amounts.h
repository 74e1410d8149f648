#pragma once
// What is still owed on an invoice, reading the payments of the business where the invoice does
// not hold its AmountPaid (the rest of what is paid and refunded is LInvoiceRecord's own:
// GetAmountPaid, GetAmountRefunded, GetPaymentStatus).
//
// Thread safety: reentrant; records belong to the calling thread.
#include <cstdint>

class LInvoiceRecord;
class LProfile;

// Total less LInvoiceRecord::GetAmountPaid (negative when overpaid; a draft owes its Total),
// kept within 64 bits.
int64_t InvoiceAmountDue(LProfile& profile, LInvoiceRecord& invoice);
