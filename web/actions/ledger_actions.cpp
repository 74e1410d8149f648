// The purchase and cheque deletes, then the journal recording action.
#include "web/actions/ledger_actions.h"

#include <ctime>
#include <string>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/documents/document_deletion.h"
#include "business/documents/purchase_records.h"
#include "business/ledger/cheque_records.h"
#include "contacts/bill_payment_entry.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "ledger/cheque_operations.h"
#include "web/actions/delete_actions.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"

namespace {

// The outcome of a delete: back to the list, or the reason it was not done.
void Finish(LWebRequest& request, LProfile& profile, const char* back, const LOperationOutcome& outcome) {
  if (outcome.kind != LOutcomeKind::kFailed) {
    request.SendRedirect(back);
    return;
  }
  LWriteMessagePage(request, back, LSaveFailureText(profile, outcome.message.c_str()).c_str());
}

}  // namespace

void HandlePurchaseOrderDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "porderlist");
  if (LConfirmDelete(request, "porderdelete", back.list.c_str(), back.extra.c_str())) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, back.list.c_str(), "The business cannot be opened.");
  Finish(request, profile, back.list.c_str(), DeletePurchaseOrder(profile, request.Param("id")));
}

void HandleBillDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "billlist");
  if (LConfirmDelete(request, "billdelete", back.list.c_str(), back.extra.c_str())) return;
  const std::string number = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile) || !profile.m_bills)
    return LWriteMessagePage(request, back.list.c_str(), "The business cannot be opened.");
  const LOperationOutcome outcome = LInOneStoreStep("The bill could not be deleted on disk.", [&] {
    DeleteBillAndReapplyPayments(number.c_str(), &profile);
    // A bill whose transaction could not be taken out of the ledger is kept whole.
    if (!number.empty() && LRecordExists(profile.m_bills->Folder(), number.c_str())) {
      LLongString text;
      text.AppendFormat("Bill %s could not be deleted: its transaction could not be taken out of the ledger.",
                        number.c_str());
      return LOperationOutcome::Failed(text.c_str());
    }
    return LOperationOutcome::Saved();
  });
  Finish(request, profile, back.list.c_str(), outcome);
}

void HandleBillPaymentDelete(LWebRequest& request) {
  if (LConfirmDelete(request, "billpaymentdelete", "billpaymentlist", "")) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "billpaymentlist", "The business cannot be opened.");
  // A payment that is gone already (kRefused) leaves the list to show what is left.
  Finish(request, profile, "billpaymentlist", DeleteBillPayment(profile, request.Param("id")));
}

void HandleCheckDelete(LWebRequest& request) {
  const std::string number = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "checklist", "The business cannot be opened.");
  LDataRecord cheque;
  // An unknown cheque: nothing to void, the list shows what there is.
  if (!FindCheckByNumber(profile, number.c_str(), cheque)) return request.SendRedirect("checklist");
  const bool isVoid = cheque.GetInt("Status", 0) == kCheckVoid;
  cheque.Reset();
  if (isVoid) return LWriteMessagePage(request, "checklist", "The selected check has previously been voided.");
  if (LConfirmAction(request, "checkdelete", "checklist", "Are you sure you want to void the selected check ?", ""))
    return;
  LShortString today;
  LFormatDate(time(nullptr), today);
  Finish(request, profile, "checklist",
         VoidCheck(profile, number.c_str(), today.c_str(), request.Session().GetValue("user")));
}
