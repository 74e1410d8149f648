// The purchase and ledger page table.
#include "web/actions/purchase_page_table.h"

#include "web/actions/page_table.h"
#include "web/actions/purchase_actions.h"
#include "web/pages/ledger_accounts.h"
#include "web/pages/purchase_bill_payment.h"
#include "web/pages/purchase_documents.h"
#include "web/pages/purchase_suppliers.h"
#include "web/server/page_registry.h"

namespace {

// In the order of registration.
constexpr LSalesPageEntry kPurchasePages[] = {
    {"supplierlist", HandleSupplierList, kLSalesPage},
    {"supplierprop", HandleSupplierProp, kLSalesForm},
    {"supplierinfo", HandleSupplierInfo, kLSalesForm},
    {"supplierdelete", HandleSupplierDelete, kLSalesAsksFirst},
    {"suppliercantdelete", HandleSupplierCantDelete, kLSalesPage},
    {"porderprop", HandlePurchaseOrderProp, kLSalesDocumentForm},
    {"porderitemssave", HandlePurchaseOrderItemsSave, kLSalesChange},
    {"billprop", HandleBillProp, kLSalesDocumentForm},
    {"billpaymentprop", HandleBillPaymentProp, kLSalesForm},
    {"applybillpayment", HandleApplyBillPayment, kLSalesChange},
    {"acclist", HandleAccountList, kLSalesPage},
    {"accedit", HandleAccountEdit, kLSalesForm},
    {"newacc", HandleNewAccount, kLSalesForm},
    {"accdelete", HandleAccountDelete, kLSalesAsksFirst},
};

}  // namespace

// Runs after the order and quote pages and before the ledger pages. "supplierdelete" and
// "accdelete" ask first, as their handlers call LConfirmDelete; "porderitemssave" and
// "applybillpayment" act at once and are plain data changes. "suppliercantdelete" has to stay in
// the table, because HandleSupplierDelete redirects to it by name.
void LRegisterPurchaseWebPages(LWebPageRegistry& registry) {
  // The row count, 14 at present, is taken from the array, so a new row needs no change here.
  LRegisterSalesPageTable(registry, kPurchasePages, sizeof kPurchasePages / sizeof kPurchasePages[0]);
}
