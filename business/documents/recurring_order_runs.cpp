// Runs of recurring sales orders: recording one order, one desktop run with its post-record
// action, the batch over OrdersRecurring and the service's run of one template.
#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_recording.h"
#include "business/documents/item_stock.h"
#include "business/documents/recurring_runs.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/recurring/recurring_output.h"
#include "business/recurring/recurring_step.h"
#include "business/tax/document_totals.h"
#include "business/tax/tax_engine.h"
#include "foundation/log/program_log.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Builds the recorded order for one due date of a template. Unlike the invoice maker it moves no
// customer balance and posts nothing to the ledger. It holds references, so the profile, the
// template and the number string must outlive it.
class LOrderMaker : public LRecurringMaker {
 public:
  LOrderMaker(LProfile& profile, LOrderRecord& recurring, bool parentCheck, LShortString& newNumber)
      : m_profile(profile), m_recurring(recurring), m_parentCheck(parentCheck), m_newNumber(newNumber) {}

  LRecurringMade Make(LDocumentRecord&, const char* runDate) override {
    m_newNumber.Clear();
    // Tested before anything is built or numbered, so a skipped run uses up no order number,
    // records nothing and leaves the number empty.
    if (m_parentCheck && IsParentOrderOnNextRun(m_profile, m_recurring)) return LRecurringMade::kSkipped;
    LOrderRecord order;
    LStartRecurringDocument(order, m_recurring, runDate);
    ApplyRecurringOptions(m_profile, order);
    // Totalled before numbering, so a template whose totals fail leaves no order behind.
    if (LTaxError e = CalculateOrderTotals(m_profile, order); e != kTaxOk) {
      LLogErrorFormat("Recurring order %s: the totals could not be computed (%d)", m_recurring.Key(),
                      static_cast<int>(e));
      return LRecurringMade::kFailed;
    }
    // Nothing is saved after this call, so every field of the order has to be final before it.
    if (!AssignRecordedNumber(&m_profile, LDocumentKind::kOrder, &order, nullptr)) {
      LLogErrorFormat("Recurring order %s: no order number could be had", m_recurring.Key());
      return LRecurringMade::kFailed;
    }
    m_newNumber = order.Key();
    AdjustOrderStock(m_profile, order, -1);
    return LRecurringMade::kMade;
  }

 private:
  LProfile& m_profile;
  LOrderRecord& m_recurring;
  // True for RunRecurringOrderStep, false for CreateOrderFromRecurringOrder, which records the
  // order without asking about the parent order.
  bool m_parentCheck;
  LShortString& m_newNumber;
};

class LOrderBatch final : public LRecurringBatchOf<LOrderRecord> {
 public:
  using LRecurringBatchOf::LRecurringBatchOf;
  // Folds the outcome of the post-record action into the batch's result. A created order whose
  // action answers 2 is returned as kAdvanced and the batch goes on; with 1 it is also kAdvanced,
  // but the batch is told to stop.
  LRecurringRun RunOnce(LWaitHandler& task, LTime runDate, bool* stop) override {
    RecurringJob job;
    job.profile = &m_profile;
    job.order = &m_recurring;
    int sendResult = 0;
    LRecurringRun run = RunRecurringOrderStep(task, job, runDate, true, &sendResult);
    // Without a new order, or with an action that answered 0, the step's own result is passed on
    // unchanged.
    if (!LRecurringRunMadeDocument(run) || sendResult == 0) return run;
    if (sendResult == 1) *stop = true;
    // A failed print or send leaves the order recorded but is not counted.
    return run == LRecurringRun::kCreated ? LRecurringRun::kAdvanced : LRecurringRun::kFailed;
  }
};

}  // namespace

// Records the order only, with no post-record action. Any result but kCreated gives false.
bool CreateOrderFromRecurringOrder(LProfile& profile, LOrderRecord& recurringOrder, LShortString& newNumber) {
  if (!profile.m_recurringOrders) return false;
  LOrderMaker maker(profile, recurringOrder, false, newNumber);
  return LRunDueStep(profile.m_recurringOrders->Folder(), recurringOrder, 0, maker) == LRecurringRun::kCreated;
}

// Pairs each kind with its own template table and creator; the record type, table and creator in a
// branch must match. Kinds other than invoice and order are refused.
bool RecordRecurringTemplateRun(LDocumentKind kind, LProfile& profile, LShortString& number) {
  if (kind == LDocumentKind::kInvoice)
    return LRecordRecurringNumber<LInvoiceRecord>(profile, profile.m_recurringInvoices.get(), number,
                                                  CreateInvoiceFromRecurring);
  if (kind == LDocumentKind::kOrder)
    return LRecordRecurringNumber<LOrderRecord>(profile, profile.m_recurringOrders.get(), number,
                                                CreateOrderFromRecurringOrder);
  return false;
}

// The invoice recorder goes first and the order recorder second. Both lambdas have the same
// signature, so swapping them would still compile and record the wrong kind.
void LInstallRecurringRunRecorders() {
  SetRecurringRunRecorders(
      [](LProfile& profile, LShortString& number) {
        return RecordRecurringTemplateRun(LDocumentKind::kInvoice, profile, number);
      },
      [](LProfile& profile, LShortString& number) {
        return RecordRecurringTemplateRun(LDocumentKind::kOrder, profile, number);
      });
}

// sendResult may be null. It is set to 0 at once, so it stays 0 when no order is made or actions
// are off, and a caller has to look at the returned run as well.
LRecurringRun RunRecurringOrderStep(LWaitHandler& task, RecurringJob& job, LTime expectedRunDate, bool withActions,
                                    int* sendResult) {
  if (sendResult) *sendResult = 0;
  job.newNumber.Clear();
  if (!job.profile || !job.order || !job.profile->m_recurringOrders) return LRecurringRun::kFailed;
  LOrderMaker maker(*job.profile, *job.order, true, job.newNumber);
  LRecurringRun run = LRunDueStep(job.profile->m_recurringOrders->Folder(), *job.order, expectedRunDate, maker);
  if (LRecurringRunMadeDocument(run) && withActions) {
    // The order's action answers what its print, e-mail or fax did.
    int result = LRunRecurringAction(LDocumentKind::kOrder, task, *job.profile, *job.order, job.newNumber.c_str()).result;
    if (sendResult) *sendResult = result;
  }
  return run;
}

// Answers 2 when no order was made, otherwise the action's own result, so 0 means that the order
// was recorded and its action reported no failure.
int RunRecurringOrderOnce(LWaitHandler& task, RecurringJob& job) {
  int sendResult = 0;
  LRecurringRun run = RunRecurringOrderStep(task, job, 0, true, &sendResult);
  return LRecurringRunMadeDocument(run) ? sendResult : 2;
}

int RunRecurringOrders(LWaitHandler& task, LProfile& profile) {
  if (!profile.m_recurringOrders) return 2;
  LOrderBatch batch(profile);
  return LRunRecurringBatch(task, profile.m_recurringOrders->Folder(), batch, "Run Recurring Order(s)",
                            "Generated %d recurring Order(s) successfully.");
}

// Every kind except invoice is run as an order here, so callers must pass only these two.
// Post-record actions are off for both.
LRecurringRun RunRecurringByNumber(LDocumentKind kind, LProfile& profile, const char* number,
                                   const char* expectedRunDate, LShortString& newNumber) {
  if (kind == LDocumentKind::kInvoice) {
    return LRunTemplateOnRequest<LInvoiceRecord>(
        profile, profile.m_recurringInvoices.get(), number, expectedRunDate, newNumber,
        [](LWaitHandler& waiter, RecurringJob& job, LInvoiceRecord& recurring, LTime expected) {
          // Only the record is set here; job.profile must already be filled, since the step fails
          // without it. Turning actions off does not turn off the card charge, which
          // RunRecurringInvoiceStep makes either way.
          job.invoice = &recurring;
          return RunRecurringInvoiceStep(waiter, job, expected, false);
        });
  }
  return LRunTemplateOnRequest<LOrderRecord>(
      profile, profile.m_recurringOrders.get(), number, expectedRunDate, newNumber,
      [](LWaitHandler& waiter, RecurringJob& job, LOrderRecord& recurring, LTime expected) {
        // With actions off there is no send result to report, hence the null pointer below. The
        // parent order check still applies, so a requested run can be skipped.
        job.order = &recurring;
        return RunRecurringOrderStep(waiter, job, expected, false, nullptr);
      });
}
