// The overpayment application, the balance follow-up of a payment, and the registration of the
// credit note and payment pages.
#include "web/actions/payment_actions.h"

#include <string>

#include "business/context/profile.h"
#include "business/documents/document_deletion.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "foundation/store/data_record.h"
#include "web/actions/delete_actions.h"
#include "web/actions/item_row_actions.h"
#include "web/actions/page_table.h"
#include "web/pages/list_filters.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/sales_credit_notes.h"
#include "web/pages/sales_payments.h"
#include "web/pages/web_page.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"

// Does the follow-up work of customer payments and registers the credit note and payment pages.
// One handler asks first and then applies unapplied payments to an invoice; the other finds the
// customer of a payment and refreshes that customer's oldest due date. Each opens the session's
// business itself, and if the business or the record does not load, it skips the work and still
// redirects. The table further down ties both handlers to their page names and flags.
void HandleInvoiceApplyPayment(LWebRequest& request) {
  constexpr const char* kBack = "invoicelist?type=recorded";
  // A true result means the request is already answered, for instance with the question itself, so
  // the handler must stop; only a confirmed answer reaches the code below.
  if (LConfirmAction(request, "invoiceapplypayment", kBack,
                     "Customer has an overpayment on their balance. Do you want to apply it to this invoice?", ""))
    return;
  LProfile profile;
  if (LOpenSessionBusiness(request, profile)) {
    LInvoiceRecord invoice;
    if (invoice.Load(profile.m_invoices->Folder(), request.Param("id"))) {
      // The return value of ApplyPaymentsToInvoice is discarded, so this flag is the only sign of
      // failure. It must start as true.
      bool ok = true;
      (void)ApplyPaymentsToInvoice(profile, invoice, &ok);
      if (!ok) {
        LWriteMessagePage(request, kBack, "The payments could not all be applied.");
        return;
      }
    }
  }
  request.SendRedirect(kBack);
}

void HandleApplyPayment(LWebRequest& request) {
  LProfile profile;
  LShortString payments, customer;
  LDataRecord payment;
  // The order of the tests matters: OpenTable fills in the table name that Load then uses. Despite
  // its name, "cust" is the key of a record in Payments, not of a customer.
  if (LOpenSessionBusiness(request, profile) && profile.m_dataStore->OpenTable(payments, "Payments") &&
      payment.Load(payments.c_str(), request.Param("cust"))) {
    LPaymentListRow shown;
    LReadPaymentListRow(payment, shown);
    // Only the row in shown is needed from here on, so the record is let go before the customer is
    // updated.
    payment.Reset();
    UpdateCustomerOldestDue(&profile, shown.customer.c_str());
  }
  // The session's value is never used as the target directly; LSafeReturnTarget decides, with
  // "paymentlist" as the fallback.
  request.SendRedirect(LSafeReturnTarget(request, request.Session().GetValue("returnurl"), "paymentlist"));
}

namespace {

// The flags follow the handlers: HandleInvoiceApplyPayment calls LConfirmAction and so asks first,
// while HandleApplyPayment has no question and is a plain data change.
constexpr LSalesPageEntry kPages[] = {
    {"creditnotelist", HandleCreditNoteList, kLSalesPage},
    {"creditnotelistperiod", LHandleListPeriod<kLCreditNoteListPeriod>, kLSalesPage},
    {"creditnoteprop", HandleCreditNoteProp, kLSalesDocumentForm},
    {"creditnotedelete", HandleCreditNoteDelete, kLSalesAsksFirst},
    {"creditnoteitemssave", LHandleItemsSaveOf<LDocumentKind::kCreditNote>, kLSalesAsksFirst},
    {"paymentlist", HandlePaymentList, kLSalesPage},
    {"paymentlistperiod", LHandleListPeriod<kLPaymentListPeriod>, kLSalesPage},
    {"paymentprop", HandlePaymentProp, kLSalesForm},
    {"paymentdelete", HandlePaymentDelete, kLSalesAsksFirst},
    {"paymentdeletefi", HandleInvoicePaymentsDelete, kLSalesAsksFirst},
    {"invoiceapplypayment", HandleInvoiceApplyPayment, kLSalesAsksFirst},
    {"applypayment", HandleApplyPayment, kLSalesChange},
};

}  // namespace

void LRegisterCreditNoteAndPaymentPages(LWebPageRegistry& registry) {
  LRegisterSalesPageTable(registry, kPages, sizeof kPages / sizeof kPages[0]);
}
