// The sales page table.
#include "web/actions/page_table.h"

#include "web/actions/budget_page_table.h"
#include "web/actions/delete_actions.h"
#include "web/actions/item_row_actions.h"
#include "web/actions/ledger_page_table.h"
#include "web/actions/list_filter_actions.h"
#include "web/actions/order_page_table.h"
#include "web/actions/payment_actions.h"
#include "web/actions/purchase_page_table.h"
#include "web/pages/document_pages.h"
#include "web/pages/list_filters.h"
#include "web/pages/report_pages.h"
#include "web/actions/reconciliation_actions.h"
#include "web/pages/sales_customers.h"
#include "web/pages/sales_invoice_list.h"
#include "web/pages/sales_invoice_pay.h"
#include "web/pages/sales_items.h"
#include "web/server/page_registry.h"

namespace {

// Fills the web server's page registry from tables that pair a page name with its handler and
// access flags. LRegisterSalesWebPages is the entry point: it registers the table below, then
// calls the registration function of each other area with the same registry. The order, payment,
// purchase and reconciliation areas come back to LRegisterSalesPageTable with tables of their own.
// Nothing is kept here between calls; the registry holds the result.
constexpr unsigned kPage = kLSalesPage;
constexpr unsigned kForm = kLSalesForm;
// Differs from kForm only by kLPageRefusesViewers, so a delete entered as kForm would lose that
// refusal.
constexpr unsigned kAsksFirst = kLSalesAsksFirst;

// In the order of registration.
constexpr LSalesPageEntry kSalesPages[] = {
    {"invoicelist", HandleInvoiceList, kPage},
    {"invoicedelete", HandleInvoiceDelete, kAsksFirst},
    {"invoiceitemssave", LHandleItemsSaveOf<LDocumentKind::kInvoice>, kAsksFirst},
    {"itemlist", HandleItemList, kPage},
    {"itemprop", HandleItemProp, kForm},
    {"itemdelete", HandleItemDelete, kAsksFirst},
    {"customerlist", HandleCustomerList, kPage},
    {"customerprop", HandleCustomerProp, kForm},
    {"customerdelete", HandleCustomerDelete, kAsksFirst},
    {"invoicelistperiod", LHandleListPeriod<kLInvoiceListPeriod>, kPage},
    {"prdselchange", HandlePeriodSelectionChange, kPage},
    {"invoicepay", HandleInvoicePay, kForm},
};

}  // namespace

void LRegisterSalesPageTable(LWebPageRegistry& registry, const LSalesPageEntry* entries, size_t count) {
  // A count of 0 registers nothing. The name is handed on as a pointer, which stays valid because
  // the tables are constants of static lifetime.
  for (size_t i = 0; i < count; ++i) registry.Register(entries[i].name, entries[i].handler, entries[i].flags);
}

void LRegisterSalesWebPages(LWebPageRegistry& registry) {
  LRegisterSalesPageTable(registry, kSalesPages, sizeof kSalesPages / sizeof kSalesPages[0]);
  // Covers the filter requests of the purchase lists too, which is why the purchase table has no
  // rows for them.
  LRegisterListFilterActions(registry);
  LRegisterCreditNoteAndPaymentPages(registry);
  LRegisterOrderQuoteWebPages(registry);
  LRegisterPurchaseWebPages(registry);
  LRegisterLedgerWebPages(registry);
  LRegisterBudgetAndMileageWebPages(registry);
  LRegisterReportPages(registry);
  LRegisterDocumentPages(registry);
  LRegisterReconciliationWebPages(registry);
}
