// The supplier and account deletes and the follow-up of a bill payment.
#include "web/actions/purchase_actions.h"

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/item_lines.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/store/data_record.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/web_page.h"
#include "web/server/web_request.h"

// Deletes suppliers and accounts, refreshes a supplier's oldest due date after a bill payment, and
// adds the lines of a purchase order to the items. The handlers share no state: each that needs
// the business opens it into its own LProfile, and each ends in a redirect or a message page. The
// deletes report a business that does not open, while the two follow-up actions skip their work
// and redirect anyway. The supplier delete asks first and learns of a refusal from DeleteSupplier;
// the account delete looks for a reason before it asks.
void HandleSupplierDelete(LWebRequest& request) {
  if (LConfirmDelete(request, "supplierdelete", "supplierlist", "")) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) {
    LWriteMessagePage(request, "supplierlist", "The business cannot be opened.");
    return;
  }
  const LOperationOutcome outcome = DeleteSupplier(profile, request.Param("id"));
  // A refusal is told by a page of its own with a fixed text, so outcome.message is shown only for
  // a failure.
  if (outcome.kind == LOutcomeKind::kRefused) {
    request.SendRedirect("suppliercantdelete");
  } else if (outcome.kind == LOutcomeKind::kFailed) {
    LWriteMessagePage(request, "supplierlist", LSaveFailureText(profile, outcome.message.c_str()).c_str());
  } else {
    request.SendRedirect("supplierlist");
  }
}

void HandleSupplierCantDelete(LWebRequest& request) {
  LWriteMessagePage(request, "supplierlist", "You cannot delete a supplier that has transactions associated with it.");
}

namespace {

// The reason the account cannot be deleted, or empty.
std::string AccountDeleteRefusal(LAccountDeletion result, const char* number) {
  // Stays empty for kDeleted, which both calls in HandleAccountDelete take as leave to go on.
  LLongString message;
  if (result == LAccountDeletion::kUsed)
    message.AppendFormat("Can't delete the account '%s'. This account has been used in a transaction.", number);
  else if (result == LAccountDeletion::kHasBalance)
    message.AppendFormat("Can't delete the account '%s'. This account still has an outstanding balance.", number);
  else if (result == LAccountDeletion::kFailed)
    message.Append("The account could not be deleted.");
  return message.c_str();
}

}  // namespace

void HandleAccountDelete(LWebRequest& request) {
  const std::string number = request.Param("id");
  LProfile profile;
  LShortString accounts;
  if (!LOpenSessionBusiness(request, profile) || !profile.m_dataStore->OpenTable(accounts, "Accounts")) {
    LWriteMessagePage(request, "acclist", "The business cannot be opened.");
    return;
  }
  // The reasons are given before the question; the delete checks them again when it acts.
  {
    // The enclosing block ends this record's life before the question is asked and before
    // DeleteAccount runs.
    LDataRecord account;
    // An account that does not load skips the early check and goes on to the question;
    // DeleteAccount then decides the result.
    if (account.Load(accounts.c_str(), number.c_str())) {
      LLedgerAccountRow shown;
      LReadLedgerAccountRow(account, shown);
      // Use is tested before balance: used = 1 with a balance of 500 gives kUsed, while used = 0
      // with 500 or -500 gives kHasBalance. kDeleted means only that nothing stands against the
      // delete; nothing has been deleted yet.
      const LAccountDeletion guard = shown.used != 0           ? LAccountDeletion::kUsed
                                     : shown.totalBalance != 0 ? LAccountDeletion::kHasBalance
                                                               : LAccountDeletion::kDeleted;
      const std::string refusal = AccountDeleteRefusal(guard, number.c_str());
      if (!refusal.empty()) {
        LWriteMessagePage(request, "acclist", refusal.c_str());
        return;
      }
    }
  }
  // Standing after the guard, this is reached only without a reason to refuse, on the first
  // request and on the posted answer alike.
  if (LConfirmDelete(request, "accdelete", "acclist", "")) return;
  // The outcome kFailed can come only from this call, since the guard above never yields it.
  const std::string refusal = AccountDeleteRefusal(DeleteAccount(profile, number.c_str()), number.c_str());
  if (!refusal.empty()) {
    LWriteMessagePage(request, "acclist", LSaveFailureText(profile, refusal.c_str()).c_str());
    return;
  }
  request.SendRedirect("acclist");
}

void HandleApplyBillPayment(LWebRequest& request) {
  LProfile profile;
  LShortString payments, supplier;
  LDataRecord payment;
  // An empty "cust" ends the test before the business is opened, and the request goes straight to
  // the redirect.
  if (*request.Param("cust") && LOpenSessionBusiness(request, profile) &&
      profile.m_dataStore->OpenTable(payments, "BillPayments") && payment.Load(payments.c_str(), request.Param("cust"))) {
    LPaymentListRow shown;
    LReadPaymentListRow(payment, shown);
    payment.Reset();
    UpdateSupplierOldestDue(profile, shown.supplier.c_str());
  }
  request.SendRedirect(LSafeReturnTarget(request, "billpaymentlist", "supplierlist"));
}

void HandlePurchaseOrderItemsSave(LWebRequest& request) {
  LLongString list;
  // Without a "type" the list address becomes "porderlist?type=recorded".
  list.AppendFormat("porderlist?type=%U", *request.Param("type") ? request.Param("type") : "recorded");
  // The list serves twice: as the target when "onok" is empty, and as the fallback of
  // LSafeReturnTarget.
  const std::string back =
      LSafeReturnTarget(request, *request.Param("onok") ? request.Param("onok") : list.c_str(), list.c_str());
  LProfile profile;
  LPurchaseOrderRecord order;
  if (LOpenSessionBusiness(request, profile) && FindPurchaseOrder(profile, order, request.Param("id"))) {
    // The lines are collected in a vector first because the order is reset before the items are
    // saved.
    const std::vector<LInvoiceLine> lines = LStoredItemLines(profile, order);
    order.Reset();
    const LOperationOutcome outcome = SaveLineItems(profile, lines, LLineItemsSave::kNewItems, LLineItemPrice::kCost);
    // On failure the message page gets the same target that a successful save redirects to. An
    // order that is not found never comes here and just redirects.
    if (!outcome.IsSaved()) {
      LWriteMessagePage(request, back.c_str(), LSaveFailureText(profile, outcome.message.c_str()).c_str());
      return;
    }
  }
  request.SendRedirect(back.c_str());
}
