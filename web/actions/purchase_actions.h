#pragma once
// The actions of the supplier, bill payment and chart of accounts pages:
//
//   supplierdelete      asks, and on the posted answer deletes the supplier "id" (DeleteSupplier);
//                       a supplier that a bill, bill payment or purchase order names is kept and
//                       the browser goes to suppliercantdelete.
//   suppliercantdelete  the message that such a supplier cannot be deleted.
//   accdelete           refuses, with the reason, an account "id" that was used in a transaction
//                       or has a balance; asks about any other and on the posted answer deletes it
//                       (DeleteAccount: marked Deleted, or removed for good when it was already).
//   applybillpayment    a posted data change after a bill payment "cust" was recorded: its
//                       supplier's OldestDue brought up to date, then the bill payment list. The
//                       recording has already moved the supplier's Balance, so repeating the
//                       request changes nothing more.
//   porderitemssave     a posted data change: every item code of the purchase order "id" that
//                       the Items list lacks becomes an item (SaveLineItems, the line's unit cost as
//                       its Cost), at once without a question, then "onok" (default the order list
//                       of "type"). A purchase order that is not found adds nothing.
//
// Thread safety: handlers run on the connection thread of their request.

class LWebRequest;

void HandleSupplierDelete(LWebRequest& request);
void HandleSupplierCantDelete(LWebRequest& request);
void HandleAccountDelete(LWebRequest& request);
void HandleApplyBillPayment(LWebRequest& request);
void HandlePurchaseOrderItemsSave(LWebRequest& request);
