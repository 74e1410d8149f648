// The item-row save of invoices.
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

void HandleInvoiceItemsSave(LWebRequest& request) {
  LLongString list;
  list.AppendFormat("invoicelist?type=%U", *request.Param("type") ? request.Param("type") : "recorded");
  const std::string back = LSafeReturnTarget(*request.Param("onok") ? request.Param("onok") : list.c_str(), list.c_str());
  LLongString extra;
  extra.AppendFormat("type=%U&onok=%U", request.Param("type"), back.c_str());
  if (LConfirmAction(request, "invoiceitemssave", back.c_str(),
                     "Some Items in this invoice are not in your Items list.  Do you want to create and save these "
                     "items?",
                     extra.c_str()))
    return;
  LProfile profile;
  LInvoiceRecord invoice;
  if (LOpenSessionBusiness(request, profile) && FindInvoiceByNumber(&profile, &invoice, request.Param("id"))) {
    std::vector<LItemLineValues> lines;
    const int count = invoice.GetInt("ItemCount", 0);
    for (int i = 1; i <= count; ++i) {
      char name[32];
      LItemLineValues line;
      snprintf(name, sizeof name, "Item%dCode", i);
      invoice.GetString(name, "", line.code);
      snprintf(name, sizeof name, "Item%dDescription", i);
      invoice.GetLongString(name, "", line.description);
      snprintf(name, sizeof name, "Item%dUnitValue", i);
      profile.FormatMoney(invoice.GetInt64(name, 0), line.price);
      lines.push_back(std::move(line));
    }
    invoice.Reset();
    LOperationOutcome outcome = SaveNewLineItems(profile, lines, false);
    if (!outcome.IsSaved()) {
      LWriteMessagePage(request, back.c_str(), outcome.message.c_str());
      return;
    }
  }
  request.SendRedirect(back.c_str());
}
