#pragma once
// The deletes of the purchase lists and the cheque list, and the journal recording action:
//
//   porderdelete       "id" the purchase order, "type" its list; through DeletePurchaseOrder.
//   billdelete         "id" the bill, "type" its list; the bill everywhere, its payments applied
//                      again to the supplier's other bills, its purchase orders open again.
//   billpaymentdelete  "id" the bill payment's key; through DeleteBillPayment.
//   checkdelete        "id" the cheque's CheckNumber: a void cheque is said to be void without a
//                      question; any other is voided (VoidCheck) after the question.
//   rectranj           records a journal transaction whose lines come as numbered parameters,
//                      or replaces a stored one ("txnref", "txndate"), through the journal entry
//                      operation, and goes to the home page.
//
// Each delete asks on a page whose "Yes" posts the answer with the session's form token (the
// registry admits it only as a data change of a user who is not a viewer) and goes back to its
// list with a redirect, so that reloading the list repeats nothing. rectranj is a data change.
//
// Thread safety: handlers run on the connection thread of their request.

class LWebRequest;

void HandlePurchaseOrderDelete(LWebRequest& request);
void HandleBillDelete(LWebRequest& request);
void HandleBillPaymentDelete(LWebRequest& request);
void HandleCheckDelete(LWebRequest& request);
// "date", "newtxnref", "journal" (or "cursel" 0 to 4 for one of the five journals), "descr",
// "count" lines of "acc<i>", "am<i>" and "crdr<i>" (the amount's sign, 1 or -1), and "txnref"
// with "txndate" of a stored transaction to replace. Refused with the journal entry page's texts
// when the lines do not balance, the date, reference or description is wrong, the transaction is
// reconciled, or "count" is more than the grid holds; a non-zero "amm" records nothing. Every
// answer is a page: the home page after a recording, else the message and a link to it.
void HandleRecordJournalTransaction(LWebRequest& request);
