#pragma once
// The ledger side of a customer payment (a receipt): the "Receipts" transaction that credits the
// receivable and debits the account the money went into.
//
// Thread safety: reentrant; records belong to the calling thread.

#include "foundation/text/string.h"

class LProfile;
class LDataRecord;
class LInvoiceRecord;

// The description of the account a payment of the invoice goes into: the invoice's DepositAccount
// when an account of that description exists, else the description of the business's default
// deposit account.
void GetPaymentDepositAccount(const LProfile& profile, const LInvoiceRecord& invoice, LShortString& description);

// Posts the payment as a "Receipts" transaction dated at its Date under its JournalTxnRef (a new
// reference of the journal when it has none): the receivable account credited with Amount, the
// account of its DepositAccount (LRecordDepositAccount when it has none) debited, both lines described
// "Receipt; <Customer>" with the user name and the payment's key as source. Stores the reference
// in JournalTxnRef (the caller commits the payment). A refund (IsRefund) posts the same lines with
// their signs reversed: the receivable debited, the deposit account credited. False, with a message in error and nothing
// posted, when an account cannot be found or the posting is refused.
[[nodiscard]] bool PostReceiptToLedger(const LProfile& profile, LDataRecord& payment, const char* userName,
                                       LShortString& error);
