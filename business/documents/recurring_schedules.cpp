// The schedule edit of a stored recurring template.
#include "business/documents/recurring_schedules.h"

#include <algorithm>

#include "business/context/profile.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/recurring/recurring_step.h"
#include "foundation/store/record_file.h"

void ReadRecurringSchedule(const LDataRecord& stored, LRecurringScheduleValues& out) {
  stored.GetString(kRecurStart, "", out.start);
  if (out.start.IsEmpty()) stored.GetString("Date", "", out.start);
  out.interval = stored.GetInt(kRecurInterval, kRecurMonthly);
  // Each flag is on only when the stored value reads as 1, the text EditRecurringSchedule writes
  // for it; a missing field is off.
  out.replaceText = stored.GetInt(kRecurReplaceText, 0) == 1;
  out.updatePrices = stored.GetInt(kRecurUpdatePrices, 0) == 1;
}

LOperationOutcome EditRecurringSchedule(LProfile& profile, LDocumentKind kind, const char* number,
                                        const LRecurringScheduleValues& schedule, int lockTimeoutMs) {
  const bool invoices = kind == LDocumentKind::kInvoice;
  const LTableHandle* table = invoices ? static_cast<const LTableHandle*>(profile.m_recurringInvoices.get())
                                       : profile.m_recurringOrders.get();
  const char* folder = table ? table->Folder() : nullptr;
  // Tested before the lock is requested, so an unknown template returns at once instead of waiting
  // up to lockTimeoutMs.
  if (!folder || !number || !LRecordExists(folder, number)) return LOperationOutcome::Saved();
  LRecurringTemplateLock lock;
  if (!lock.Acquire(folder, number, lockTimeoutMs)) return LOperationOutcome::Failed(kScheduleBeingRun);
  LInvoiceRecord invoice;
  LOrderRecord order;
  // Only the record of the asked kind is loaded. Both are declared with their own types because
  // UpdateRecurringPrices is handed the invoice or the order itself, not the shared base.
  LDocumentRecord& stored = invoices ? static_cast<LDocumentRecord&>(invoice) : order;
  // Loaded only once the lock is held: a copy read earlier could miss the RecurLast of a run that
  // had just finished, and the Commit below would write the old one back.
  if (!stored.Load(folder, number)) return LOperationOutcome::Saved();
  // Out-of-range intervals are pulled to the nearest end: 9 is stored as 7, -1 as 0.
  stored.SetInt(kRecurInterval, std::clamp(schedule.interval, 0, 7));
  stored.SetString(kRecurReplaceText, schedule.replaceText ? "1" : "0");
  stored.SetString(kRecurUpdatePrices, schedule.updatePrices ? "1" : "0");
  LShortString start;
  stored.GetString(kRecurStart, "", start);
  if (invoices) {
    // A template without RecurStart compares as empty here, so the Date that ReadRecurringSchedule
    // shows in its place counts as a new start and clears RecurLast.
    if (start != schedule.start) {
      stored.SetString(kRecurLast, "");
      stored.SetString(kRecurStart, schedule.start.c_str());
      (void)UpdateRecurringPrices(profile, invoice);
    }
  } else {
    stored.SetString(kRecurStart, schedule.start.c_str());
    (void)UpdateRecurringPrices(profile, order);
  }
  return stored.Commit() ? LOperationOutcome::Saved() : LOperationOutcome::Failed(kScheduleNotSaved);
}
