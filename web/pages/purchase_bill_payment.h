#pragma once
// The bill payment page "billpaymentprop": a payment to a supplier from a browser, spread over the
// supplier's open bills (oldest due first) or applied to the bills named, recorded through
// SaveBillPayment with the web user as the postings' user. Recording moves the bills' AmountPaid,
// the supplier's Balance and OldestDue and posts the payment; the reply then posts the payment's
// key to "applybillpayment", which returns to the bill payment list. Named bills must be the
// supplier's, and a payment of named bills may not be more than they still owe. A recorded payment
// is shown but not changed here.
//
// Thread safety: the handler runs on the connection thread of its request.

class LWebRequest;

void HandleBillPaymentProp(LWebRequest& request);
