// Set as Recurring from the document preview: the previewed invoice or sales order becomes a
// recurring template through its schedule dialog. The copy is held in memory while the dialog is
// open, so a cancelled dialog leaves the business exactly as it was (no template, no counter or
// journal reference taken, no order reopened). A saved one takes the template's number, then
// writes the template, reopens the orders of a draft source and removes the draft in one store
// step, so another process sees all of it or none.

#include <cstring>
#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_recording.h"
#include "business/documents/payment_links.h"
#include "business/documents/recurring_tasks.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/tax/tax_engine.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "ui/window/message_box.h"
#include "windows/preview/document_preview.h"
#include "windows/preview/recurring_schedule_dialog.h"

namespace {

bool PreviewRecurringIs(const char* kind, const char* name) { return strcmp(kind, name) == 0; }

void Tell(LWindow* window, const char* text) { LShowErrorBox(window, text, "Recurring"); }

// A document deleted by another process since the preview opened makes no template of nothing.
constexpr const char* kGone = "The document no longer exists: it was deleted since the preview opened.";

// Takes the next "RCR" number of the kind's templates (Misc record Invoice or Order).
bool TakeTemplateNumber(LProfile& profile, const char* miscRecord, const char* folder, LShortString& key) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  const LNumberCounter counter{misc.c_str(), miscRecord, "RecurringNumber", 1, LNumberPrefix::kFixed, "RCR"};
  return LTakeDocumentNumber(counter, folder, key);
}

bool DeleteDraftSource(const char* drafts, const char* number) {
  return !LRecordExists(drafts, number) || LDeleteRecord(drafts, number);
}

// Ends a template's save inside its store step: the draft it came from goes with it, and a failed
// save drops the step, so that no half of it is left.
bool FinishTemplateSave(bool saved, LDataRecord& stored, bool draft, const char* drafts, const char* previewed,
                        LRecordStoreStep& step) {
  if (saved && draft) saved = DeleteDraftSource(drafts, previewed);
  if (!saved) {
    stored.AttachStorage(nullptr);
    step.Abandon();
    return false;
  }
  return step.Commit();
}

// The same calendar day, compared at noon so that a change of daylight saving does not count.
bool SameDay(const char* storedDate, LTime day) {
  LTime source = 0;
  LParseDateTime(&source, storedDate, "12:00:00");
  struct tm local = {};
  const time_t t = static_cast<time_t>(day);
  if (!localtime_r(&t, &local)) return false;
  LTime noon = 0;
  (void)LMakeTime(&noon, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 12, 0, 0);
  return source != 0 && source == noon;
}

}  // namespace

void LDocumentPreviewWindow::SetAsRecurring() {
  const char* kind = m_kind.c_str();
  if (PreviewRecurringIs(kind, "Invoice") || PreviewRecurringIs(kind, "Recurring Invoice")) {
    SetInvoiceAsRecurring();
  } else if (PreviewRecurringIs(kind, "Order") || PreviewRecurringIs(kind, "Recurring Order")) {
    SetOrderAsRecurring();
  }
}

void LDocumentPreviewWindow::SetInvoiceAsRecurring() {
  LProfile* profile = m_document.business;
  const char* previewed = m_document.number;
  if (!profile || !previewed || !*previewed || !profile->m_recurringInvoices || !profile->m_draftInvoices ||
      !profile->m_invoices) {
    return;
  }
  const char* recurring = profile->m_recurringInvoices->Folder();
  const char* drafts = profile->m_draftInvoices->Folder();
  const bool recorded = LRecordExists(profile->m_invoices->Folder(), previewed);
  LShortString templateNumber;
  if (LRecordExists(recurring, previewed)) {
    // Already recurring: its own schedule is edited.
    LInvoiceRecord stored;
    LShortString date;
    if (FindInvoiceByNumber(profile, &stored, previewed)) stored.GetString("Date", "", date);
    stored.Reset();
    if (!EditRecurringSchedule(*profile, LDocumentKind::kInvoice, previewed, this, date.c_str())) return;
    templateNumber = previewed;
  } else {
    LInvoiceRecord source;
    if (!FindInvoiceByNumber(profile, &source, previewed)) {
      Tell(this, kGone);
      return;
    }
    const bool draft = LRecordExists(drafts, previewed);
    LInvoiceRecord copy;
    copy.CopyFields(source);
    copy.SetInt64("AmountPaid", 0);
    LShortString date, reference, orders;
    source.GetString("Date", "", date);
    source.GetString("JournalTxnRef", "", reference);
    source.Reset();
    // A recorded source stands for the run of its own date.
    if (!draft) copy.SetString(kRecurLast, date.c_str());
    copy.GetString("OrderNumber", "", orders);
    if (!orders.IsEmpty()) copy.SetString("OrderNumber", "");
    LRecurringScheduleForm form;
    LReadRecurringScheduleForm(copy, date.c_str(), form);
    LRecurringScheduleDialog dialog(LDocumentKind::kInvoice, &form);
    if (!dialog.Run(this)) return;

    // The number and the journal reference are counters of their own, taken before the step.
    if (!TakeTemplateNumber(*profile, "Invoice", recurring, templateNumber) ||
        (reference.IsEmpty() && !NewLedgerReference(profile->DataFolder(), LLedgerJournal::kSales, reference))) {
      Tell(this, "The recurring invoice could not be saved.");
      return;
    }
    bool saved = true;
    {
      LRecordStoreStep step;
      LInvoiceRecord stored;
      stored.Bind(recurring, templateNumber.c_str());
      stored.CopyFields(copy);
      stored.SetString("JournalTxnRef", reference.c_str());
      ApplyRecurringOptions(*profile, stored);
      LWriteRecurringScheduleForm(*profile, form, stored);
      stored.SetDraft(false);
      bool totalled = true;
      saved = CalculateInvoiceTotals(*profile, stored, &totalled) == kTaxOk && totalled && stored.Commit();
      // The orders an unrecorded invoice came from are open again: no recorded invoice covers them.
      if (saved && !orders.IsEmpty() && !recorded) saved = SetDocumentsStatus(*profile, LDocumentKind::kOrder, orders.c_str(), 0);
      saved = FinishTemplateSave(saved, stored, draft, drafts, previewed, step);
    }
    if (!saved) {
      Tell(this, "The recurring invoice could not be saved.");
      return;
    }
  }
  m_toolBar.EnableCommand(kLCmdPreviewSetRecurring, false);
  EnableMenuCommand(kLCmdPreviewSetRecurring, false);

  // The first invoice of a schedule that is due now is recorded at once, unless the recorded
  // source itself is the invoice of that day.
  LInvoiceRecord schedule;
  if (!schedule.Load(recurring, templateNumber.c_str())) return;
  const LTime next = LNextRecurrenceDate(schedule);
  if (next == kRecurNever || next > static_cast<LTime>(time(nullptr))) return;
  if (recorded) {
    LInvoiceRecord source;
    LShortString date;
    if (source.Load(profile->m_invoices->Folder(), previewed)) source.GetString("Date", "", date);
    if (SameDay(date.c_str(), next)) return;
  }
  RecurringJob job;
  job.profile = profile;
  job.invoice = &schedule;
  LRecurringInvoiceRunTask task("Running Invoice", &job);
  task.result = 2;
  (void)LProgressTask::Run(&task, m_view);
}

void LDocumentPreviewWindow::SetOrderAsRecurring() {
  LProfile* profile = m_document.business;
  const char* previewed = m_document.number;
  if (!profile || !previewed || !*previewed || !profile->m_recurringOrders || !profile->m_draftOrders) return;
  const char* recurring = profile->m_recurringOrders->Folder();
  const char* drafts = profile->m_draftOrders->Folder();
  if (LRecordExists(recurring, previewed)) {
    LOrderRecord stored;
    LShortString date;
    if (FindOrderByNumber(profile, &stored, previewed)) stored.GetString("Date", "", date);
    stored.Reset();
    if (!EditRecurringSchedule(*profile, LDocumentKind::kOrder, previewed, this, date.c_str())) return;
  } else {
    LOrderRecord source;
    if (!FindOrderByNumber(profile, &source, previewed)) {
      Tell(this, kGone);
      return;
    }
    const bool draft = LRecordExists(drafts, previewed);
    LOrderRecord copy;
    copy.CopyFields(source);
    LShortString date;
    source.GetString("Date", "", date);
    source.Reset();
    if (!draft) {
      copy.SetString(kRecurParentOrder, previewed);
      copy.SetString(kRecurLast, date.c_str());
    }
    LRecurringScheduleForm form;
    LReadRecurringScheduleForm(copy, date.c_str(), form);
    LRecurringScheduleDialog dialog(LDocumentKind::kOrder, &form);
    if (!dialog.Run(this)) return;
    LShortString templateNumber;
    if (!TakeTemplateNumber(*profile, "Order", recurring, templateNumber)) {
      Tell(this, "The recurring order could not be saved.");
      return;
    }
    bool saved = true;
    {
      LRecordStoreStep step;
      LOrderRecord stored;
      stored.Bind(recurring, templateNumber.c_str());
      stored.CopyFields(copy);
      LWriteRecurringScheduleForm(*profile, form, stored);
      // A template is no draft, whatever the draft it came from said.
      if (stored.HasField("IsDraft")) stored.SetDraft(false);
      saved = stored.Commit();
      saved = FinishTemplateSave(saved, stored, draft, drafts, previewed, step);
    }
    if (!saved) {
      Tell(this, "The recurring order could not be saved.");
      return;
    }
  }
  // The schedule's orders are made by the recurring order runs.
  m_toolBar.EnableCommand(kLCmdPreviewSetRecurring, false);
  EnableMenuCommand(kLCmdPreviewSetRecurring, false);
}
