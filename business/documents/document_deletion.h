#pragma once
// Deleting a bill with everything that hangs on it (the supplier's Balance and OldestDue, its
// ledger transaction, the bill payments applied to it, its draft and recurring copies), and
// applying the bill payments that referred to it again to the supplier's other outstanding bills.
//
// A number that exists nowhere changes nothing; each step that finds nothing is skipped and the
// following steps still run. Runs on the caller's thread with the caller's open business.

class LDataRecord;
class LProfile;

// Deletes the bill number from BillsDrafts, BillsRecurring and Bills. A recorded bill first moves
// its supplier's Balance by minus its Total, has its ledger transaction (JournalTxnRef posted on
// Date) removed and is taken out of the bill payments applied to it; after its file is deleted
// the supplier's OldestDue is recomputed. True when a recorded bill was deleted.
bool DeleteBill(LProfile* business, const char* number);

// Applies the bill payment's unapplied amount to its supplier's outstanding bills (oldest due
// first, as the outstanding-bill list orders them).
void ReapplyBillPaymentToOpenBills(LDataRecord* payment, LProfile* business);

// Deletes the recorded bill number (nothing happens when it is not in Bills), then applies every
// bill payment that referred to it and still exists to the supplier's other bills, and reopens
// (Status 0) every purchase order of its LinkedPONumbers that still exists.
void DeleteBillAndReapplyPayments(const char* number, LProfile* business);
