#pragma once
// The purchase lists and the period forms that open them:
//
//   porderlist             purchase orders ("type" recorded, draft or all) with tabs for the three
//   billlist               recorded bills with what is still due and their payment status
//   billpaymentlist        bill payments ("supplier" restricts the rows to one supplier, any case)
//   porderlistperiod, billlistperiod, billpaymentlistperiod   the period forms
//
// Each list shows the filter of its address, else the one the business remembers in Misc
// "Options" (POrderList..., BillList..., BillPaymentList... with FilterPeriod, FilterDateStart,
// FilterDateEnd and FilterSupplier, the fields the desktop lists read), through the filter bar
// of list_filters.h. The bill and bill payment lists read the figures their tables' look-up
// tables keep, not the records, and keep them for the process until the table changes: a list of
// one month in a business of many bills reads no bill file.
//
// Thread safety: every handler runs on the connection thread of its request.

class LWebRequest;

void HandlePurchaseOrderList(LWebRequest& request);
void HandleBillList(LWebRequest& request);
void HandleBillPaymentList(LWebRequest& request);
