#pragma once
// The requests of the document lists' filter bars: each stores the chosen period, dates or party
// in the business's Misc record "Options", in the fields of its list, where the web lists and the
// desktop list windows read them. The period request answers with the period's dates.
//
// Thread safety: handlers run on the connection thread of their request.

#include "business/records/document_kinds.h"

class LWebPageRegistry;
class LWebRequest;

// "rps" (the period code); for code 0 also "filterdatestart" and "filterdateend". Stores the
// code and the dates worked out; answers " filterdatestart=...&filterdateend=...".
void StoreListFilterPeriod(LWebRequest& request, LDocumentKind kind);
// "start" and "end": period 1 and those two texts as they are; an empty answer.
void StoreListFilterDates(LWebRequest& request, LDocumentKind kind);
// "customer" ("supplier" for the purchase lists), as it is; an empty answer.
void StoreListFilterParty(LWebRequest& request, LDocumentKind kind);

// Registers the three requests of every kind whose list keeps a filter ("invoicelistperiodchange"
// ... "billpaymentlistsupplierchange") as data changes of a logged-on session.
void LRegisterListFilterActions(LWebPageRegistry& registry);
