#pragma once
// The deletes of the sales lists: "invoicedelete", "orderdelete", "quotedelete", "creditnotedelete",
// "paymentdelete", "paymentdeletefi", "itemdelete" and "customerdelete". Each asks on a confirmation page whose "Yes"
// button posts the answer with the session's form token (the registry admits an answer only as a
// data change of a user who is not a viewer), acts through the business operations, and sends the
// browser to its list with a redirect, so that reloading the list never repeats the delete. A
// delete that could not be done is never shown as done: its message page leads back to the list.
//
// Thread safety: handlers run on the connection thread of their request.

#include <string>

class LWebRequest;

// The list a delete returns to ("list?type=..." with the request's type, default "recorded") and
// the confirmation's extra field that carries the type through the answer.
struct LDeleteBack {
  std::string list;
  std::string extra;
};
LDeleteBack LDeleteListBack(const LWebRequest& request, const char* list);

// "id" the invoice number, "type" the list (default "recorded"). An invoice with payments asks a
// second time ("confirmeddelpaid"). Deletes through DeleteSelectedInvoicesFromList (stock queue
// of a stock client, the invoice everywhere, its payments applied again).
void HandleInvoiceDelete(LWebRequest& request);
// "id" the credit note, "type" the list (default "recorded"). Through DeleteCreditNote: a draft's
// file, or a recorded one's Total given back to its customer, its transaction and its applications
// taken off the invoices.
void HandleCreditNoteDelete(LWebRequest& request);
// "id" the payment's key. Through ReverseAndDeletePayment: the customer's Balance gets the amount
// back, the receipt leaves the ledger, the invoices their shares; refunds are not deleted here.
void HandlePaymentDelete(LWebRequest& request);
// "id" the payments of an invoice, a comma-separated list of customer payment keys; "type" the
// invoice list to return to. Asks "There are payments associated with this invoice ...", then
// reverses and deletes each payment (ReverseAndDeletePayment). A key that names no customer
// payment (refunds included) is refused before anything is deleted.
void HandleInvoicePaymentsDelete(LWebRequest& request);
// "id" the order number, "type" the list; through DeleteSalesOrder (a stock client's open recorded
// order queued back in SyncItems, and everything else the order did undone).
void HandleOrderDelete(LWebRequest& request);
// "id" the quote number, "type" the list; through DeleteQuote.
void HandleQuoteDelete(LWebRequest& request);
// "id" the item code. Refused with a message when a recurring invoice has a line with the code.
void HandleItemDelete(LWebRequest& request);
// "id" the customer. A customer with a balance above 0 is asked about with its balance.
void HandleCustomerDelete(LWebRequest& request);
