#pragma once
// The requests of the document lists' filter bars: each stores the chosen period, dates or party
// in the business's Misc record "Options", in the fields of its list, where the web lists and the
// desktop list windows read them. The period request answers with the period's dates.
//
// Thread safety: handlers run on the connection thread of their request.

class LWebPageRegistry;

// The eight lists, in the order of their field names.
enum class LListKind : int {
  kInvoices,
  kQuotes,
  kOrders,
  kPayments,
  kPurchaseOrders,
  kCreditNotes,
  kBills,
  kBillPayments,
};

class LWebRequest;

// "rps" (the period code); for code 0 also "filterdatestart" and "filterdateend". Stores the
// code and the dates worked out; answers " filterdatestart=...&filterdateend=...".
void StoreListFilterPeriod(LWebRequest& request, LListKind kind);
// "start" and "end": period 1 and those two texts as they are; an empty answer.
void StoreListFilterDates(LWebRequest& request, LListKind kind);
// "customer" ("supplier" for the purchase lists), as it is; an empty answer.
void StoreListFilterParty(LWebRequest& request, LListKind kind);

// Registers the 24 requests ("invoicelistperiodchange" ... "billpaymentlistsupplierchange") as
// data changes of a logged-on session.
void LRegisterListFilterActions(LWebPageRegistry& registry);
