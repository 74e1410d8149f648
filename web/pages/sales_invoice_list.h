#pragma once
// The invoice list ("invoicelist": the invoices of one kind in a sortable table with the filter
// bar whose choices the business remembers) and the period form that leads to it
// ("invoicelistperiod", with its date request "prdselchange").
//
// A list of one period reads only the invoices of the months the period touches (the look-up
// tables of business/documents/document_index.h); a customer alone reads that customer's invoices.
//
// Thread safety: every handler runs on the connection thread of its request.

class LWebRequest;

void HandleInvoiceList(LWebRequest& request);
void HandleInvoiceListPeriod(LWebRequest& request);
// " datestart=...&dateend=..." for the period index "rps": both empty for 1, the period's range
// for 2 to 7, today's date for both otherwise.
void HandlePeriodSelectionChange(LWebRequest& request);
