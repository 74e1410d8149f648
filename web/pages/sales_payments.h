#pragma once
// The customer payment pages: the list ("paymentlist", payments without refunds, with the period
// and customer filter that the business remembers), its period form ("paymentlistperiod") and the
// payment form ("paymentprop"), which records a new payment or records one again through
// RecordPayment: the payment applied to the invoices named (each taking at most what it still
// owes, the rest left unapplied) or, with none named, spread over the customer's open invoices
// oldest due first, posted as a receipt, and the customer's Balance moved, all in that one
// operation, so the browser then goes straight back to the list it came from.
//
// Thread safety: every handler runs on the connection thread of its request.

class LWebRequest;

void HandlePaymentList(LWebRequest& request);
void HandlePaymentProp(LWebRequest& request);
