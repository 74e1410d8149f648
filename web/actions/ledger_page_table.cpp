// The purchase list and ledger entry page table.
#include "web/actions/ledger_page_table.h"

#include "web/actions/ledger_actions.h"
#include "web/actions/page_table.h"
#include "web/pages/accounts_payable.h"
#include "web/pages/cash_transactions.h"
#include "web/pages/journal_entry.h"
#include "web/pages/journal_view.h"
#include "web/pages/list_filters.h"
#include "web/pages/purchase_lists.h"
#include "web/server/page_registry.h"

namespace {

// In the order of registration.
constexpr LSalesPageEntry kLedgerPages[] = {
    {"porderlist", HandlePurchaseOrderList, kLSalesPage},
    {"billlist", HandleBillList, kLSalesPage},
    {"billpaymentlist", HandleBillPaymentList, kLSalesPage},
    {"porderlistperiod", LHandleListPeriod<kLPurchaseOrderListPeriod>, kLSalesPage},
    {"billlistperiod", LHandleListPeriod<kLBillListPeriod>, kLSalesPage},
    {"billpaymentlistperiod", LHandleListPeriod<kLBillPaymentListPeriod>, kLSalesPage},
    {"porderdelete", HandlePurchaseOrderDelete, kLSalesAsksFirst},
    {"billdelete", HandleBillDelete, kLSalesAsksFirst},
    {"billpaymentdelete", HandleBillPaymentDelete, kLSalesAsksFirst},
    {"checkdelete", HandleCheckDelete, kLSalesAsksFirst},
    {"accpayable", HandleAccountsPayable, kLSalesForm},
    {"cashtxn", HandleCashTransaction, kLSalesForm},
    {"checklist", HandleCheckList, kLSalesPage},
    {"journalentry", HandleJournalEntry, kLSalesForm},
    {"rectranj", HandleRecordJournalTransaction, kLSalesChange},
    {"viewjournal", HandleJournalView, kLSalesPage},
    {"journalperiod", HandleJournalPeriod, kLSalesForm},
    {"jvexprt", HandleJournalExport, kLSalesPage},
    {"jvrprt", HandleJournalReport, kLSalesPage},
    {"journaldelete", HandleJournalDelete, kLSalesAsksFirst},
};

}  // namespace

// The names in the table are a contract with the handlers. A delete passes its own page name to
// the question, as HandleBillDelete passes "billdelete", so renaming a row means changing that
// string too. The flag in each row matters as much: the deletes carry kLSalesAsksFirst because the
// first request only shows the question, while rectranj changes data at once and carries
// kLSalesChange.
void LRegisterLedgerWebPages(LWebPageRegistry& registry) {
  // The row count is computed from the array, so a new page needs only its row.
  LRegisterSalesPageTable(registry, kLedgerPages, sizeof kLedgerPages / sizeof kLedgerPages[0]);
}
