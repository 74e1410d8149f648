// The invoice, credit note, customer payment, item and customer deletes.
#include "web/actions/delete_actions.h"

#include <string>

#include "business/context/profile.h"
#include "business/documents/credit_notes.h"
#include "business/documents/customer_payments.h"
#include "business/documents/document_deletion.h"
#include "business/documents/order_recording.h"
#include "contacts/customers.h"
#include "contacts/items.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"

// Builds both strings from one type, so the list and the confirmation cannot disagree. For
// "invoicelist" and a missing or empty type, list is "invoicelist?type=recorded" and extra is
// "type=recorded". The result owns its text, so handlers can pass its c_str() for as long as they
// hold it.
LDeleteBack LDeleteListBack(const LWebRequest& request, const char* list) {
  LLongString type;
  type.AppendFormat("%U", *request.Param("type") ? request.Param("type") : "recorded");
  return {std::string(list) + "?type=" + type.c_str(), std::string("type=") + type.c_str()};
}

namespace {

// Returns void, which lets the handlers leave with "return BusinessError(...)" in one statement.
void BusinessError(LWebRequest& request, const char* back) {
  LWriteMessagePage(request, back, "The business cannot be opened.");
}

// Shows the outcome of a delete that was not done, or goes back to the list.
void FinishDelete(LWebRequest& request, const char* back, const LOperationOutcome& outcome) {
  // Only kSaved redirects. Any other kind, a cancelled one included, is shown with its message.
  if (outcome.kind == LOutcomeKind::kSaved) {
    request.SendRedirect(back);
    return;
  }
  LWriteMessagePage(request, back, outcome.message.c_str());
}

}  // namespace

void HandleInvoiceDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "invoicelist");
  if (LConfirmDelete(request, "invoicedelete", back.list.c_str(), back.extra.c_str())) return;
  const std::string number = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, back.list.c_str());
  // Can be known only with the business open, so this second question comes after the first was
  // answered. It is checked again on the request that brings the second answer.
  if (IsInvoicePaidInPart(profile, number.c_str())) {
    // Carries the first answer along with the type, as in "confirmed=yes&type=recorded". Without
    // it the post of the second answer would meet the first question again and never get past it.
    const std::string extra = "confirmed=yes&" + back.extra;
    if (LConfirmDeletePaidInvoice(request, "invoicedelete", back.list.c_str(), extra.c_str())) return;
  }
  FinishDelete(request, back.list.c_str(), DeleteOneInvoice(profile, number.c_str()));
}

void HandleItemDelete(LWebRequest& request) {
  if (LConfirmDelete(request, "itemdelete", "itemlist", "")) return;
  const std::string code = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, "itemlist");
  // A refusal, such as a code still used by a recurring invoice, arrives as an outcome and is
  // shown by FinishDelete; nothing is checked here beforehand.
  FinishDelete(request, "itemlist", DeleteItem(profile, code.c_str()));
}

void HandleCustomerDelete(LWebRequest& request) {
  const std::string name = request.Param("id");
  LProfile profile;
  // The business is opened before anything is asked, unlike in the other deletes, because the
  // wording depends on the customer's balance. The balance is read again when the answer arrives.
  // Both questions post to "customerdelete", so either answer comes back through this handler.
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, "customerlist");
  if (HasOutstandingBalance(profile, name.c_str())) {
    LLongString question;
    question.AppendFormat("%s has an outstanding balance.  Are you sure you want to delete this customer?",
                          name.c_str());
    if (LConfirmAction(request, "customerdelete", "customerlist", question.c_str(), "")) return;
  } else if (LConfirmDelete(request, "customerdelete", "customerlist", "")) {
    return;
  }
  FinishDelete(request, "customerlist", DeleteCustomer(profile, name.c_str()));
}

void HandleCreditNoteDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "creditnotelist");
  // A reference into back, which must stay alive until the last use of list.
  const std::string& list = back.list;
  if (LConfirmDelete(request, "creditnotedelete", list.c_str(), back.extra.c_str())) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, list.c_str());
  LOperationOutcome outcome = DeleteCreditNote(profile, request.Param("id"));
  // A credit note that is already gone is no error: the list shows what is left.
  if (outcome.kind != LOutcomeKind::kFailed) outcome = LOperationOutcome::Saved();
  FinishDelete(request, list.c_str(), outcome);
}

void HandlePaymentDelete(LWebRequest& request) {
  // The payment list takes no type, so its bare name is the way back and the extra field is empty.
  if (LConfirmDelete(request, "paymentdelete", "paymentlist", "")) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, "paymentlist");
  LOperationOutcome outcome = ReverseAndDeletePayment(profile, request.Param("id"), false);
  if (outcome.kind != LOutcomeKind::kFailed) outcome = LOperationOutcome::Saved();
  FinishDelete(request, "paymentlist", outcome);
}

void HandleInvoicePaymentsDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "invoicelist");
  // The page name differs from "paymentdelete" because this delete starts from an invoice and
  // returns to the invoice list, with its type kept.
  if (LConfirmDeleteWith(request, "paymentdeletefi", back.list.c_str(),
                         "There are payments associated with this invoice. Would you like to remove them also ?",
                         back.extra.c_str()))
    return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, back.list.c_str());
  // The whole comma-separated "id" is handed over in one call, so a bad key can be refused before
  // the first payment is touched. The outcome is passed on unchanged, and such a refusal reaches
  // the user.
  FinishDelete(request, back.list.c_str(), DeleteInvoicePayments(profile, request.Param("id")));
}

void HandleOrderDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "orderlist");
  if (LConfirmDelete(request, "orderdelete", back.list.c_str(), back.extra.c_str())) return;
  const std::string number = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, back.list.c_str());
  // The outcome goes through as it is, so an order that was not deleted shows its message, and OK
  // leads back to the list of the same type.
  FinishDelete(request, back.list.c_str(), DeleteSalesOrder(profile, number.c_str()));
}

void HandleQuoteDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "quotelist");
  if (LConfirmDelete(request, "quotedelete", back.list.c_str(), back.extra.c_str())) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, back.list.c_str());
  // Same path as the order delete; the "id" is read straight from the request, which outlives the
  // call.
  FinishDelete(request, back.list.c_str(), DeleteQuote(profile, request.Param("id")));
}
