#pragma once
// The actions of customer payments and credit notes beside their pages, and the registration of
// those pages:
//
//   invoiceapplypayment  asks "Customer has an overpayment ..." and, on the posted answer, applies
//                        the customer's unapplied payments (refunds never) to the invoice "id" up to
//                        what it still owes (ApplyPaymentsToInvoice), then goes to the recorded
//                        invoice list. Asking again after that finds nothing left to apply.
//   applypayment         a posted data change: the customer of the payment "cust" gets its OldestDue
//                        brought up to date, then the browser goes to the session's "returnurl"
//                        ("paymentlist" without one). The payment's amount has already moved the
//                        Balance when it was recorded, so repeating the request changes nothing more.
//
// Thread safety: handlers run on the connection thread of their request.

class LWebPageRegistry;
class LWebRequest;

void HandleInvoiceApplyPayment(LWebRequest& request);
void HandleApplyPayment(LWebRequest& request);

// Registers the credit note and customer payment pages and their actions.
void LRegisterCreditNoteAndPaymentPages(LWebPageRegistry& registry);
