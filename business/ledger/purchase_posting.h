#pragma once
// A bill and a bill payment in the general ledger. A recorded bill posts a "Purchases"
// transaction: the accounts payable account credited with its Total, each line's account with its
// signed amount, and the tax-paid account of every rate with the tax paid at it. A bill payment
// posts a "Payments" transaction of two lines: accounts payable debited with its Amount, the
// account paid from credited.
//
// Posting goes through PostLedgerTransaction, which refuses lines without an account or with an
// account that has no record, and lines that do not balance. Every line carries the user name the
// caller gives (the person who recorded: the desktop user, or the web user when the service
// records). A document keeps its JournalTxnRef only when its transaction is in the ledger.
//
// Thread safety: the caller's thread, with the caller's business context and records.

#include "foundation/text/string.h"

class LBillRecord;
class LDataRecord;
class LProfile;

// Posts the bill's transaction dated at its Date under its JournalTxnRef, or, for a bill without
// one, under its number (a bill entered directly is numbered by its purchase reference). Lines are
// described by the bill's Notes; their source is the reference. True when the transaction is in
// the ledger; JournalTxnRef then holds the reference (in memory: the caller saves the bill).
// False with error set, and JournalTxnRef as it was, when an account is missing or the posting was
// refused or failed.
[[nodiscard]] bool PostBill(const LProfile& profile, LBillRecord& bill, const char* userName, LShortString& error);

// Builds the bill's transaction as PostBill would and checks it without writing anything: every
// line has an account with a record in Accounts and the lines balance. False with error set
// otherwise. A change of a bill calls it before it takes the stored transaction out.
[[nodiscard]] bool CheckBillPosting(const LProfile& profile, const LBillRecord& bill, LShortString& error);

// Removes the bill's transaction (JournalTxnRef on Date). True when lines were removed; a bill
// without a reference has nothing to remove (false).
bool UnpostBill(const LProfile& profile, const LBillRecord& bill);

// Posts the bill payment's transaction under its JournalTxnRef, or a new "Payments" reference
// (RefPrefixPayment and RefNumberPayment) when it has none. An empty Notes becomes
// "Payments; <Supplier>" on the payment too. The payment's key is each line's source. True when
// posted; the payment then holds the reference (in memory). False with error set otherwise.
[[nodiscard]] bool PostBillPaymentTransaction(const LProfile& profile, LDataRecord& payment, const char* userName,
                                              LShortString& error);

// Removes the payment's transaction (JournalTxnRef on Date); false when there was none.
bool RemoveBillPaymentTransaction(const LProfile& profile, const LDataRecord& payment);
