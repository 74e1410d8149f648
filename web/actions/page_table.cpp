// The sales page table.
#include "web/actions/page_table.h"

#include "web/actions/delete_actions.h"
#include "web/actions/item_row_actions.h"
#include "web/actions/list_filter_actions.h"
#include "web/actions/order_page_table.h"
#include "web/pages/sales_customers.h"
#include "web/pages/sales_invoice_list.h"
#include "web/pages/sales_invoice_pay.h"
#include "web/pages/sales_items.h"
#include "web/server/page_registry.h"

namespace {

struct PageEntry {
  const char* name;
  void (*handler)(LWebRequest&);
  unsigned flags;
};

constexpr unsigned kPage = kLPageNeedsSession;
constexpr unsigned kForm = kLPageNeedsSession | kLPageChangesOnAnswer;
constexpr unsigned kAsksFirst = kLPageNeedsSession | kLPageChangesOnAnswer | kLPageRefusesViewers;

// In the order of registration.
constexpr PageEntry kSalesPages[] = {
    {"invoicelist", HandleInvoiceList, kPage},
    {"invoicedelete", HandleInvoiceDelete, kAsksFirst},
    {"invoiceitemssave", HandleInvoiceItemsSave, kAsksFirst},
    {"itemlist", HandleItemList, kPage},
    {"itemprop", HandleItemProp, kForm},
    {"itemdelete", HandleItemDelete, kAsksFirst},
    {"customerlist", HandleCustomerList, kPage},
    {"customerprop", HandleCustomerProp, kForm},
    {"customerdelete", HandleCustomerDelete, kAsksFirst},
    {"invoicelistperiod", HandleInvoiceListPeriod, kPage},
    {"prdselchange", HandlePeriodSelectionChange, kPage},
    {"invoicepay", HandleInvoicePay, kForm},
};

}  // namespace

void LRegisterSalesWebPages(LWebPageRegistry& registry) {
  for (const PageEntry& entry : kSalesPages) registry.Register(entry.name, entry.handler, entry.flags);
  LRegisterListFilterActions(registry);
  LRegisterOrderQuoteWebPages(registry);
}
