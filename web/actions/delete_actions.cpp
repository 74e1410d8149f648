// The invoice, credit note, customer payment, item and customer deletes.
#include "web/actions/delete_actions.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/document_deletion.h"
#include "business/documents/order_recording.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/recurring/recurring_step.h"
#include "contacts/credit_notes.h"
#include "contacts/customer_payments.h"
#include "foundation/files/csv.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"

namespace {

// The list a delete returns to, and the extra fields its confirmation carries.
struct Back {
  std::string list;
  std::string extra;
};

Back ListBack(const LWebRequest& request, const char* list) {
  LLongString type;
  type.AppendFormat("%U", *request.Param("type") ? request.Param("type") : "recorded");
  return {std::string(list) + "?type=" + type.c_str(), std::string("type=") + type.c_str()};
}

void BusinessError(LWebRequest& request, const char* back) {
  LWriteMessagePage(request, back, "The business cannot be opened.");
}

// True when a line of some recurring invoice names the code exactly.
bool UsedByRecurringInvoice(LProfile& profile, const char* code) {
  LDataTableScan scan(profile.m_recurringInvoices->Folder());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    const int count = scan.Record().GetInt("ItemCount", 0);
    for (int i = 1; i <= count; ++i) {
      char name[32];
      LShortString value;
      snprintf(name, sizeof name, "Item%dCode", i);
      scan.Record().GetString(name, "", value);
      if (value == code) return true;
    }
  }
  return false;
}

}  // namespace

void HandleInvoiceDelete(LWebRequest& request) {
  const Back back = ListBack(request, "invoicelist");
  if (LConfirmDelete(request, "invoicedelete", back.list.c_str(), back.extra.c_str())) return;
  const std::string number = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, back.list.c_str());
  LInvoiceRecord invoice;
  if (FindInvoiceByNumber(&profile, &invoice, number.c_str()) && invoice.GetAmountPaid(&profile) >= 1) {
    invoice.Reset();
    const std::string extra = "confirmed=yes&" + back.extra;
    if (LConfirmDeletePaidInvoice(request, "invoicedelete", back.list.c_str(), extra.c_str())) return;
  }
  invoice.Reset();
  LStringList numbers;
  numbers.Add(number.c_str());
  LBlockingWaitHandler waiter;
  (void)DeleteSelectedInvoicesFromList(waiter, &profile, numbers);
  request.SendRedirect(back.list.c_str());
}

void HandleItemDelete(LWebRequest& request) {
  if (LConfirmDelete(request, "itemdelete", "itemlist", "")) return;
  const std::string code = request.Param("id");
  LProfile profile;
  LShortString items;
  if (!LOpenSessionBusiness(request, profile) || !profile.m_dataStore->OpenTable(items, "Items"))
    return BusinessError(request, "itemlist");
  if (UsedByRecurringInvoice(profile, code.c_str())) {
    LLongString message;
    message.AppendFormat("You can not delete Item %s because it may be referenced by Recurring Invoices.", code.c_str());
    LWriteMessagePage(request, "itemlist", message.c_str());
    return;
  }
  if (LRecordExists(items.c_str(), code.c_str()) && !LDeleteRecord(items.c_str(), code.c_str())) {
    LWriteMessagePage(request, "itemlist", "The item could not be deleted.");
    return;
  }
  request.SendRedirect("itemlist");
}

void HandleCustomerDelete(LWebRequest& request) {
  const std::string name = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, "customerlist");
  const char* folder = profile.m_customers->Folder();
  int64_t balance = 0;
  {
    LDataRecord customer;
    if (customer.Load(folder, name.c_str())) balance = customer.GetInt64("Balance", 0);
  }
  if (balance > 0) {
    LLongString question;
    question.AppendFormat("%s has an outstanding balance.  Are you sure you want to delete this customer?",
                          name.c_str());
    if (LConfirmAction(request, "customerdelete", "customerlist", question.c_str(), "")) return;
  } else if (LConfirmDelete(request, "customerdelete", "customerlist", "")) {
    return;
  }
  if (LRecordExists(folder, name.c_str()) && !LDeleteRecord(folder, name.c_str())) {
    LWriteMessagePage(request, "customerlist", "The customer could not be deleted.");
    return;
  }
  request.SendRedirect("customerlist");
}

void HandleCreditNoteDelete(LWebRequest& request) {
  const Back back = ListBack(request, "creditnotelist");
  const std::string& list = back.list;
  if (LConfirmDelete(request, "creditnotedelete", list.c_str(), back.extra.c_str())) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, list.c_str());
  const LOperationOutcome outcome = DeleteCreditNote(profile, request.Param("id"));
  // A credit note that is already gone is no error: the list shows what is left.
  if (outcome.kind == LOutcomeKind::kFailed) {
    LWriteMessagePage(request, list.c_str(), outcome.message.c_str());
    return;
  }
  request.SendRedirect(list.c_str());
}

void HandlePaymentDelete(LWebRequest& request) {
  if (LConfirmDelete(request, "paymentdelete", "paymentlist", "")) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, "paymentlist");
  const LOperationOutcome outcome = ReverseAndDeletePayment(profile, request.Param("id"), false);
  if (outcome.kind == LOutcomeKind::kFailed) {
    LWriteMessagePage(request, "paymentlist", outcome.message.c_str());
    return;
  }
  request.SendRedirect("paymentlist");
}

void HandleInvoicePaymentsDelete(LWebRequest& request) {
  const Back back = ListBack(request, "invoicelist");
  if (LConfirmDeleteWith(request, "paymentdeletefi", back.list.c_str(),
                         "There are payments associated with this invoice. Would you like to remove them also ?",
                         back.extra.c_str()))
    return;
  LProfile profile;
  LShortString payments;
  if (!LOpenSessionBusiness(request, profile) || !profile.m_dataStore ||
      !profile.m_dataStore->OpenTable(payments, "Payments"))
    return BusinessError(request, back.list.c_str());
  // Every key must name a customer payment before the first is deleted.
  std::vector<std::string> keys;
  for (LCsvFieldTokenizer t(request.Param("id")); !t.AtEnd(); t.Next()) {
    std::string key = t.Field();
    key.erase(0, key.find_first_not_of(' '));
    key.erase(key.find_last_not_of(' ') + 1);
    if (key.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    LDataRecord payment;
    if (!payment.Load(payments.c_str(), key.c_str()) || payment.GetBool("IsRefund", false)) {
      LLongString message;
      message.AppendFormat("The payment %s does not exist. No payment was deleted.", key.c_str());
      LWriteMessagePage(request, back.list.c_str(), message.c_str());
      return;
    }
    keys.push_back(key);
  }
  for (const std::string& key : keys) {
    const LOperationOutcome outcome = ReverseAndDeletePayment(profile, key.c_str(), false);
    if (outcome.kind == LOutcomeKind::kFailed) {
      LWriteMessagePage(request, back.list.c_str(), outcome.message.c_str());
      return;
    }
  }
  request.SendRedirect(back.list.c_str());
}

void HandleOrderDelete(LWebRequest& request) {
  const Back back = ListBack(request, "orderlist");
  if (LConfirmDelete(request, "orderdelete", back.list.c_str(), back.extra.c_str())) return;
  const std::string number = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, back.list.c_str());
  DeleteSalesOrder(profile, number.c_str());
  request.SendRedirect(back.list.c_str());
}

void HandleQuoteDelete(LWebRequest& request) {
  const Back back = ListBack(request, "quotelist");
  if (LConfirmDelete(request, "quotedelete", back.list.c_str(), back.extra.c_str())) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return BusinessError(request, back.list.c_str());
  DeleteQuote(profile, request.Param("id"));
  request.SendRedirect(back.list.c_str());
}
