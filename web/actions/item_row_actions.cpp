// The item-row save of invoices, credit notes, sales orders and quotes: one handler body, a table
// entry per document kind.
#include "web/actions/item_row_actions.h"

#include <cstdio>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/document_lookup.h"
#include "business/documents/document_record.h"
#include "contacts/items.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/web_page.h"
#include "web/server/web_request.h"

namespace {

// The item-row save of one document kind: its list, its question, and how its document is found.
struct DocumentKind {
  const char* page;
  const char* list;
  const char* question;
  bool (*find)(LProfile*, LDocumentRecord*, const char*);
};

bool FindInvoice(LProfile* profile, LDocumentRecord* record, const char* number) {
  return FindInvoiceByNumber(profile, static_cast<LInvoiceRecord*>(record), number);
}

bool FindCreditNote(LProfile* profile, LDocumentRecord* record, const char* number) {
  return FindCreditNoteByNumber(profile, static_cast<LCreditNoteRecord*>(record), number);
}

bool FindOrder(LProfile* profile, LDocumentRecord* record, const char* number) {
  return FindOrderByNumber(profile, static_cast<LOrderRecord*>(record), number);
}

bool FindQuote(LProfile* profile, LDocumentRecord* record, const char* number) {
  return FindQuoteByNumber(profile, static_cast<LQuoteRecord*>(record), number);
}

void SaveDocumentItems(LWebRequest& request, const DocumentKind& kind, LDocumentRecord& document) {
  LLongString list;
  list.AppendFormat("%s?type=%U", kind.list, *request.Param("type") ? request.Param("type") : "recorded");
  const std::string back = LSafeReturnTarget(*request.Param("onok") ? request.Param("onok") : list.c_str(), list.c_str());
  LLongString extra;
  extra.AppendFormat("type=%U&onok=%U", request.Param("type"), back.c_str());
  if (LConfirmAction(request, kind.page, back.c_str(), kind.question, extra.c_str())) return;
  LProfile profile;
  if (LOpenSessionBusiness(request, profile) && kind.find(&profile, &document, request.Param("id"))) {
    std::vector<LItemLineValues> lines;
    const int count = document.GetInt("ItemCount", 0);
    for (int i = 1; i <= count; ++i) {
      char name[32];
      LItemLineValues line;
      snprintf(name, sizeof name, "Item%dCode", i);
      document.GetString(name, "", line.code);
      snprintf(name, sizeof name, "Item%dDescription", i);
      document.GetLongString(name, "", line.description);
      snprintf(name, sizeof name, "Item%dUnitValue", i);
      profile.FormatMoney(document.GetInt64(name, 0), line.price);
      lines.push_back(std::move(line));
    }
    document.Reset();
    LOperationOutcome outcome = SaveNewLineItems(profile, lines, false);
    if (!outcome.IsSaved()) {
      LWriteMessagePage(request, back.c_str(), outcome.message.c_str());
      return;
    }
  }
  request.SendRedirect(back.c_str());
}

}  // namespace

void HandleInvoiceItemsSave(LWebRequest& request) {
  static const DocumentKind kInvoice = {
      "invoiceitemssave", "invoicelist",
      "Some Items in this invoice are not in your Items list.  Do you want to create and save these items?",
      FindInvoice};
  LInvoiceRecord invoice;
  SaveDocumentItems(request, kInvoice, invoice);
}

void HandleCreditNoteItemsSave(LWebRequest& request) {
  static const DocumentKind kCreditNote = {
      "creditnoteitemssave", "creditnotelist",
      "Some Items in this credit note are not in your Items list.  Do you want to create and save these items?",
      FindCreditNote};
  LCreditNoteRecord note;
  SaveDocumentItems(request, kCreditNote, note);
}

void HandleOrderItemsSave(LWebRequest& request) {
  static const DocumentKind kOrder = {
      "orderitemssave", "orderlist",
      "Some Items in this order are not in your Items list.  Do you want to create and save these items?", FindOrder};
  LOrderRecord order;
  SaveDocumentItems(request, kOrder, order);
}

void HandleQuoteItemsSave(LWebRequest& request) {
  static const DocumentKind kQuote = {
      "quoteitemssave", "quotelist",
      "Some Items in this quote are not in your Items list.  Do you want to create and save these items?", FindQuote};
  LQuoteRecord quote;
  SaveDocumentItems(request, kQuote, quote);
}
