#pragma once
// "invoiceitemssave", "creditnoteitemssave", "orderitemssave" and "quoteitemssave": after a
// document was saved with item codes the business does not know, asks whether to add them to the
// Items list and, once the user said yes, adds them through the items layer's own creation of line
// items (SaveLineItems), then goes on to "onok".
//
// Parameters: "id" the document, "type" its list (default "recorded"), "onok" (default the list).
// Thread safety: the handler runs on the connection thread of its request.

#include "business/records/document_kinds.h"

class LWebRequest;

// For the invoice, credit note, sales order and quote (the kinds whose rows name their page). The
// credit note's lines coded "Discount" are never made items (SaveLineItems skips them); the sales
// order ("orderlist") and the quote ("quotelist") are found in any of their tables.
void LHandleItemsSave(LWebRequest& request, LDocumentKind kind);

// The page of one kind, as the page tables register it.
template <LDocumentKind kKind>
void LHandleItemsSaveOf(LWebRequest& request) {
  LHandleItemsSave(request, kKind);
}
