#pragma once
// "invoiceitemssave": after an invoice was saved with item codes the business does not know,
// asks whether to add them to the Items list and, once the user said yes, adds them through the
// items layer's own creation of line items (SaveLineItems), then goes on to "onok".
//
// Parameters: "id" the invoice, "type" its list (default "recorded"), "onok" (default the list).
// Thread safety: the handler runs on the connection thread of its request.

class LWebRequest;

void HandleInvoiceItemsSave(LWebRequest& request);
// The same for a credit note ("id"), its list "creditnotelist". Lines coded "Discount" are never
// made items (SaveLineItems skips them).
void HandleCreditNoteItemsSave(LWebRequest& request);
// The same for a sales order ("orderlist") and a quote ("quotelist"), found in any of their tables.
void HandleOrderItemsSave(LWebRequest& request);
void HandleQuoteItemsSave(LWebRequest& request);
