#pragma once
// The conversions of the sales lists: "quoteco" (a quote into a sales order), "quoteci" (a quote
// into an invoice) and "orderci" (a sales order into an invoice), each with "id" the source's
// number and "type" the list it came from. They are data changes (POST with the session's form
// token, never a viewer): the document is made at once by the business layer's conversion, which
// claims the source first, so a repeated request is told the source was already converted and
// makes nothing. The browser is then sent to the list of the new document, so reloading what it
// shows never converts again. A question of the conversion (the stock warning, an old date) is
// asked on a page whose answer buttons post the request again; a refusal is shown on a message
// page whose OK returns to the source's list.
//
// Thread safety: handlers run on the connection thread of their request.

#include "business/records/document_kinds.h"

class LWebRequest;

// The conversion of a document of kind from (kQuote, kOrder) into one of kind to (kOrder,
// kInvoice).
void LHandleConversion(LWebRequest& request, LDocumentKind from, LDocumentKind to);

// The page of one conversion, as the page tables register it.
template <LDocumentKind kFrom, LDocumentKind kTo>
void LHandleConversionOf(LWebRequest& request) {
  LHandleConversion(request, kFrom, kTo);
}
