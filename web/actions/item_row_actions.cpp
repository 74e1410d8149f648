// The item-row save of invoices, credit notes, sales orders and quotes: one handler body, given the
// document kind.
#include "web/actions/item_row_actions.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/item_lines.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/web_page.h"
#include "web/server/web_request.h"

namespace {

// The item-row save of one document kind: its page, its list, the noun of its question, and how
// its document is found.
struct DocumentKind {
  // The page's own name, to which the "Yes" of the question comes back; it must be the name this
  // handler is registered under.
  const char* page;
  const char* list;
  const char* noun;
  // Takes the base record so that finders of all four kinds fit one pointer type; FindAs supplies
  // the function.
  bool (*find)(LProfile*, LDocumentRecord*, const char*);
};

// The finder is a template argument and not a captured value, so each instance is a plain function
// that fits DocumentKind::find.
template <typename Record, bool (*kFind)(LProfile*, Record*, const char*)>
bool FindAs(LProfile* profile, LDocumentRecord* record, const char* number) {
  // The downcast is valid only when record really is a Record. ServeKind ensures this by creating
  // the document and choosing the finder from the same type.
  return kFind(profile, static_cast<Record*>(record), number);
}

void SaveDocumentItems(LWebRequest& request, const DocumentKind& kind, LDocumentRecord& document) {
  LLongString list;
  // Without "type" the default return is the recorded list, such as "invoicelist?type=recorded".
  list.AppendFormat("%s?type=%U", kind.list, *request.Param("type") ? request.Param("type") : "recorded");
  // "onok" comes from the request, so it passes through LSafeReturnTarget, with the list as the
  // page to use instead.
  const std::string back = LSafeReturnTarget(request, *request.Param("onok") ? request.Param("onok") : list.c_str(), list.c_str());
  LLongString extra, question;
  extra.AppendFormat("type=%U&onok=%U", request.Param("type"), back.c_str());
  question.AppendFormat("Some Items in this %s are not in your Items list.  Do you want to create and save these items?",
                        kind.noun);
  // True means that the question has been written as the answer. Nothing has been opened or
  // changed by then; the work below runs in the later request that carries the "Yes".
  if (LConfirmAction(request, kind.page, back.c_str(), question.c_str(), extra.c_str())) return;
  LProfile profile;
  if (LOpenSessionBusiness(request, profile) && kind.find(&profile, &document, request.Param("id"))) {
    const std::vector<LInvoiceLine> lines = LStoredItemLines(profile, document);
    // The lines were taken into their own vector first, because the record is let go before the
    // save starts.
    document.Reset();
    LOperationOutcome outcome = SaveLineItems(profile, lines, LLineItemsSave::kNewItems);
    if (!outcome.IsSaved()) {
      LWriteMessagePage(request, back.c_str(), outcome.message.c_str());
      return;
    }
  }
  // Also reached when the business does not open or the document is not found; no items are saved
  // then.
  request.SendRedirect(back.c_str());
}

template <typename Record, bool (*kFind)(LProfile*, Record*, const char*)>
void ServeKind(LWebRequest& request, const char* page, const char* list, const char* noun) {
  const DocumentKind kind = {page, list, noun, FindAs<Record, kFind>};
  Record document;
  SaveDocumentItems(request, kind, document);
}

}  // namespace

// Page names come from the kind's row, but the record type and its finder must be known at compile
// time, hence one case for each kind.
void LHandleItemsSave(LWebRequest& request, LDocumentKind kind) {
  const LDocumentKindRow& row = LDocumentKindOf(kind);
  switch (kind) {
    case LDocumentKind::kInvoice:
      return ServeKind<LInvoiceRecord, FindInvoiceByNumber>(request, row.itemsSavePage, row.listPage, "invoice");
    case LDocumentKind::kCreditNote:
      return ServeKind<LCreditNoteRecord, FindCreditNoteByNumber>(request, row.itemsSavePage, row.listPage,
                                                                  "credit note");
    case LDocumentKind::kOrder:
      return ServeKind<LOrderRecord, FindOrderByNumber>(request, row.itemsSavePage, row.listPage, "order");
    case LDocumentKind::kQuote:
      return ServeKind<LQuoteRecord, FindQuoteByNumber>(request, row.itemsSavePage, row.listPage, "quote");
    default: return;  // the purchase order's page is its own (HandlePurchaseOrderItemsSave)
  }
}
