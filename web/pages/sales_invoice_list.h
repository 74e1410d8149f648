#pragma once
// The invoice, sales order and quote lists ("invoicelist": the invoices of one kind in a sortable table with the filter
// bar whose choices the business remembers) and the period form that leads to it
// ("invoicelistperiod", with its date request "prdselchange").
//
// A list of one period reads only the invoices of the months the period touches (the look-up
// tables of business/context/document_index.h); a customer alone reads that customer's invoices.
//
// Thread safety: every handler runs on the connection thread of its request.

class LWebRequest;

void HandleInvoiceList(LWebRequest& request);
// The sales order list ("orderlist", with a recurring view) and the quote list ("quotelist"): the
// same page as the invoice list with their own tables, remembered filters, columns and actions.
// Their conversions ("orderci", "quoteco", "quoteci") are POST buttons carrying the form token.
void HandleOrderList(LWebRequest& request);
void HandleQuoteList(LWebRequest& request);
// " datestart=...&dateend=..." for the period index "rps": both empty for 1, the period's range
// for 2 to 7, today's date for both otherwise.
void HandlePeriodSelectionChange(LWebRequest& request);
