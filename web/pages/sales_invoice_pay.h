#pragma once
// "invoicepay": takes a payment for one recorded invoice in cash or by cheque, in one step, through
// RecordInvoicePayment (a new payment dated with the invoice, applied to it, posted as a receipt
// and taken off the customer's balance). The amount is the one the user entered, offered as what
// is still due.
//
// Each display of the form carries a one-time key that the session keeps for that invoice; a
// submission whose key the session no longer holds (sent twice, or from an older copy of the
// form) records nothing, so a repeated request never charges twice.
//
// Thread safety: the handler runs on the connection thread of its request.

class LWebRequest;

void HandleInvoicePay(LWebRequest& request);
