// The order and quote page table.
#include "web/actions/order_page_table.h"

#include "web/actions/conversion_actions.h"
#include "web/actions/delete_actions.h"
#include "web/actions/item_row_actions.h"
#include "web/actions/page_table.h"
#include "web/pages/list_filters.h"
#include "web/pages/sales_invoice_list.h"
#include "web/pages/sales_order_edit.h"
#include "web/server/page_registry.h"

namespace {

// In the order of registration.
constexpr LSalesPageEntry kOrderQuotePages[] = {
    {"orderlist", HandleOrderList, kLSalesPage},
    {"quotelist", HandleQuoteList, kLSalesPage},
    {"orderlistperiod", LHandleListPeriod<kLOrderListPeriod>, kLSalesPage},
    {"quotelistperiod", LHandleListPeriod<kLQuoteListPeriod>, kLSalesPage},
    {"orderdelete", HandleOrderDelete, kLSalesAsksFirst},
    {"quotedelete", HandleQuoteDelete, kLSalesAsksFirst},
    {"quoteco", LHandleConversionOf<LDocumentKind::kQuote, LDocumentKind::kOrder>, kLSalesChange},
    {"quoteci", LHandleConversionOf<LDocumentKind::kQuote, LDocumentKind::kInvoice>, kLSalesChange},
    {"orderci", LHandleConversionOf<LDocumentKind::kOrder, LDocumentKind::kInvoice>, kLSalesChange},
    {"orderitemssave", LHandleItemsSaveOf<LDocumentKind::kOrder>, kLSalesAsksFirst},
    {"quoteitemssave", LHandleItemsSaveOf<LDocumentKind::kQuote>, kLSalesAsksFirst},
};

}  // namespace

// Runs as one step of LRegisterSalesWebPages. A row's flags must fit its handler: the deletes and
// item saves ask first, while a conversion such as "quoteco", from quote to order, is a plain data
// change.
void LRegisterOrderQuoteWebPages(LWebPageRegistry& registry) {
  // The division gives the row count, 11 for the present table, and follows the table when a row
  // is added. It works only on the array itself; on a pointer to the rows, sizeof would yield the
  // pointer's size.
  LRegisterSalesPageTable(registry, kOrderQuotePages, sizeof kOrderQuotePages / sizeof kOrderQuotePages[0]);
  // The table has no row for an edit form; the edit pages register themselves through this call.
  LRegisterSalesOrderEditPages(registry);
}
