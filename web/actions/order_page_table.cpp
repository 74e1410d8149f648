// The order and quote page table.
#include "web/actions/order_page_table.h"

#include "web/actions/conversion_actions.h"
#include "web/actions/delete_actions.h"
#include "web/pages/sales_invoice_list.h"
#include "web/pages/sales_order_edit.h"
#include "web/server/page_registry.h"

void LRegisterOrderQuoteWebPages(LWebPageRegistry& registry) {
  constexpr unsigned kPage = kLPageNeedsSession;
  constexpr unsigned kChange = kLPageNeedsSession | kLPageChangesData;
  constexpr unsigned kAsksFirst = kLPageNeedsSession | kLPageChangesOnAnswer | kLPageRefusesViewers;
  registry.Register("orderlist", HandleOrderList, kPage);
  registry.Register("quotelist", HandleQuoteList, kPage);
  registry.Register("orderlistperiod", HandleOrderListPeriod, kPage);
  registry.Register("quotelistperiod", HandleQuoteListPeriod, kPage);
  registry.Register("orderdelete", HandleOrderDelete, kAsksFirst);
  registry.Register("quotedelete", HandleQuoteDelete, kAsksFirst);
  registry.Register("quoteco", HandleQuoteToOrder, kChange);
  registry.Register("quoteci", HandleQuoteToInvoice, kChange);
  registry.Register("orderci", HandleOrderToInvoice, kChange);
  LRegisterSalesOrderEditPages(registry);
}
