// The purchase and cheque deletes, then the journal recording action.
#include "web/actions/ledger_actions.h"

#include <ctime>
#include <string>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/documents/bill_payment_entry.h"
#include "business/documents/document_deletion.h"
#include "business/documents/purchase_records.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/journal_entries.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "ledger/cheque_list.h"
#include "ledger/cheque_operations.h"
#include "web/actions/delete_actions.h"
#include "web/pages/allocation_rows.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"

namespace {

// The outcome of a delete: back to the list, or the reason it was not done.
void FinishLedgerActions(LWebRequest& request, LProfile& profile, const char* back, const LOperationOutcome& outcome) {
  // Only kFailed stops at a message. Any other outcome, a refusal included, goes to the list,
  // which shows the state as it now is.
  if (outcome.kind != LOutcomeKind::kFailed) {
    request.SendRedirect(back);
    return;
  }
  LWriteMessagePage(request, back, LSaveFailureText(profile, outcome.message.c_str()).c_str());
}

}  // namespace

void HandlePurchaseOrderDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "porderlist");
  // True means that the question page was sent. The business is opened only after the "Yes", so
  // asking costs no store access.
  if (LConfirmDelete(request, "porderdelete", back.list.c_str(), back.extra.c_str())) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, back.list.c_str(), "The business cannot be opened.");
  FinishLedgerActions(request, profile, back.list.c_str(), DeletePurchaseOrder(profile, request.Param("id")));
}

void HandleBillDelete(LWebRequest& request) {
  const LDeleteBack back = LDeleteListBack(request, "billlist");
  if (LConfirmDelete(request, "billdelete", back.list.c_str(), back.extra.c_str())) return;
  const std::string number = request.Param("id");
  LProfile profile;
  // m_bills is required as well, because the check after the delete reads its folder.
  if (!LOpenSessionBusiness(request, profile) || !profile.m_bills)
    return LWriteMessagePage(request, back.list.c_str(), "The business cannot be opened.");
  // The delete and the check of its effect run as one store step. The text given here is the
  // message for a step that cannot be completed on disk, apart from the reason the lambda itself
  // returns.
  const LOperationOutcome outcome = LInOneStoreStep("The bill could not be deleted on disk.", [&] {
    // No result is taken from this call. Whether it worked is judged by the bill's record: if it
    // is still in its folder, the delete did not go through.
    DeleteDocumentAndReapplyPayments(LDocumentKind::kBill, number.c_str(), &profile);
    // A bill whose transaction could not be taken out of the ledger is kept whole.
    if (!number.empty() && LRecordExists(profile.m_bills->Folder(), number.c_str())) {
      LLongString text;
      text.AppendFormat("Bill %s could not be deleted: its transaction could not be taken out of the ledger.",
                        number.c_str());
      return LOperationOutcome::Failed(text.c_str());
    }
    return LOperationOutcome::Saved();
  });
  FinishLedgerActions(request, profile, back.list.c_str(), outcome);
}

void HandleBillPaymentDelete(LWebRequest& request) {
  if (LConfirmDelete(request, "billpaymentdelete", "billpaymentlist", "")) return;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "billpaymentlist", "The business cannot be opened.");
  // A payment that is gone already (kRefused) leaves the list to show what is left.
  FinishLedgerActions(request, profile, "billpaymentlist", DeleteBillPayment(profile, request.Param("id")));
}

// Serves both requests of one void: the first ends in the question, the second carries the "Yes".
// The cheque is looked up again each time, so one that was voided while the question stood open is
// reported as void and not voided twice.
void HandleCheckDelete(LWebRequest& request) {
  const std::string number = request.Param("id");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "checklist", "The business cannot be opened.");
  LDataRecord cheque;
  // An unknown cheque: nothing to void, the list shows what there is.
  if (!FindCheckByNumber(profile, number.c_str(), cheque)) return request.SendRedirect("checklist");
  LCheckListRow shown;
  LReadCheckListRow(cheque, shown);
  const bool isVoid = shown.statusCode == kCheckVoid;
  // The status was copied into isVoid first, since the record is released here and VoidCheck finds
  // the cheque again by its number.
  cheque.Reset();
  if (isVoid) return LWriteMessagePage(request, "checklist", "The selected check has previously been voided.");
  if (LConfirmAction(request, "checkdelete", "checklist", "Are you sure you want to void the selected check ?", ""))
    return;
  // The void is dated by the server's day at the time of the "Yes", not by the cheque's own date.
  LShortString today;
  LFormatDate(time(nullptr), today);
  FinishLedgerActions(request, profile, "checklist",
         VoidCheck(profile, number.c_str(), today.c_str(), request.Session().GetValue("user")));
}

// Gathers the whole entry into values, refuses what it can judge itself, and leaves the one write
// to RecordJournalEntry near the end. A return before that call therefore leaves the ledger as it
// was.
void HandleRecordJournalTransaction(LWebRequest& request) {
  // A request that asks to stop records nothing; it is still answered.
  if (request.ParamInt64("amm", 0) != 0) return request.SendRedirect("main");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "main", "The business cannot be opened.");
  static const char* const kJournals[] = {"Payments", "Receipts", "Sales", "Purchases", "General"};
  const int64_t count = request.ParamInt64("count", 0);
  // The limit holds before the loop starts, so the request cannot set the number of rounds freely;
  // a negative count gets the same answer.
  if (count < 0 || count > kLAllocationMaxRows)
    return LWriteMessagePage(request, "main", "The transaction has more lines than can be recorded.");
  LJournalEntryValues values;
  values.date = request.Param("date");
  values.reference = request.Param("newtxnref");
  values.journal = request.Param("journal");
  const int64_t type = request.ParamInt64("cursel", -1);
  // The index is used only when no journal was named, and the range test keeps it inside the five
  // names: cursel 2 gives "Sales". The default of -1 leaves the journal empty.
  if (values.journal.IsEmpty() && type >= 0 && type <= 4) values.journal = kJournals[type];
  values.memo.AssignText(request.Param("descr"));
  values.userName = request.Session().GetValue("user");
  values.storedReference = request.Param("txnref");
  values.storedDate = request.Param("txndate");
  int64_t sum = 0;
  for (int64_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    LJournalEntryLine line;
    line.account = request.Param(("acc" + n).c_str(), "0");
    int64_t amount = 0;
    const int64_t sign = request.ParamInt64(("crdr" + n).c_str(), 0);
    // The tests run left to right and each needs the one before: the amount is used only once
    // parsed, and the line's signed amount is added only when the product fitted. The builtins
    // answer true on overflow and otherwise store the result. Parsed amounts of 250 and 250 with
    // signs 1 and -1 store 250 and -250, and sum goes from 250 to 0.
    if (!profile.ParseMoneyChecked(request.Param(("am" + n).c_str(), "0"), &amount) || sign < -1 || sign > 1 ||
        __builtin_mul_overflow(amount, sign, &line.amount) || __builtin_add_overflow(sum, line.amount, &sum))
      return LWriteMessagePage(request, "main", "Please enter a valid amount in every line.");
    values.lines.push_back(line);
  }
  // An edit replaces the transaction as it stands now: its current lines are the ones opened.
  if (!values.storedReference.IsEmpty()) {
    LJournalEntryValues stored;
    // When the stored transaction cannot be loaded, opened is left unset and RecordJournalEntry
    // decides on the edit.
    if (LoadJournalEntry(profile, values.storedDate.c_str(), values.storedReference.c_str(), stored))
      values.opened = stored.lines;
  }
  if (sum != 0)
    return LWriteMessagePage(request, "main",
                             "You can only record a balanced transaction. Please add an account to apply the amount to.");
  // An entry without lines also sums to 0 and passes the balance check above, so it needs this
  // test of its own.
  if (values.lines.empty())
    return LWriteMessagePage(request, "main",
                             "No accounts have been applied. Please click Add to add the account to apply an amount to.");
  LJournalEntryResult result;
  // The empty LAnswers gives no consent in advance, so whatever needs a "yes" comes back as a
  // question. This action has no page to ask it on and treats a question as a refusal.
  const LOperationOutcome outcome = RecordJournalEntry(profile, values, LAnswers(), result);
  // Must come before the general question test, which would otherwise show the operation's own
  // message for a reconciled transaction.
  if (outcome.IsQuestion() && outcome.question == LQuestion::kRecordReconciled)
    return LWriteMessagePage(request, "main",
                             "You can't record this transaction, because it has been already reconciled.");
  if (outcome.IsQuestion())
    return LWriteMessagePage(request, "main", outcome.message.c_str());
  if (!outcome.IsSaved())
    return LWriteMessagePage(request, "main", LSaveFailureText(profile, outcome.message.c_str()).c_str());
  // A redirect, so that reloading the home page does not record the transaction a second time.
  request.SendRedirect("main");
}
