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
//                      operation, and answers with the home page.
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
