#pragma once
// The supplier pages: "supplierlist" (every supplier with what the business owes it), "supplierprop"
// (a new supplier or an existing one's details) and "supplierinfo" (an existing supplier's opening
// balance beside its balance due, oldest due date and last order). Both forms save through the
// suppliers layer (SaveSupplierSheet, SaveSupplier): the details form merges with what another
// save changed since it was opened; the information form also puts right a balance that drifted
// from the bills and moves the payables account's opening balance by the change.
//
// The session value "id" follows the supplier being edited: the list clears it, the details form
// sets it when it opens a supplier and after a save, and a form opened without "id" takes it, so
// that a new supplier's form submitted twice edits the supplier the first submission made.
//
// Thread safety: the handlers run on the connection thread of their request.

class LWebRequest;

void HandleSupplierList(LWebRequest& request);
void HandleSupplierProp(LWebRequest& request);
void HandleSupplierInfo(LWebRequest& request);
