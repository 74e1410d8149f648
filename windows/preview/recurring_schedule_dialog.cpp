// The recurring schedule dialogs, placed from their table of controls (points from the content's
// top left at any backing scale), and the edit of a stored template through them.

#include "windows/preview/recurring_schedule_dialog.h"

#include <algorithm>
#include <ctime>

#include "business/context/profile.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/recurring/recurring_step.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/window/message_box.h"

namespace {

// Layout creates the controls under these ids, and OnCreate and OnOK reach them by the same ids,
// so a control added to one needs its counterpart in the others.
enum : int {
  kStartPicker = 102,
  kStartLabel = 103,
  kIntervalList = 104,
  kIntervalLabel = 105,
  kActionList = 106,
  kActionLabel = 107,
  kReplaceBox = 108,
  kPricesBox = 110,
};

// The position in this list is the value stored as the interval: "Weekly" is 0 and "2 Years" is 7.
// Reordering or inserting entries would change the meaning of templates already on file, and a
// longer list also needs the 0 to 7 limits in WriteCommonFields and LReadRecurringScheduleForm
// moved. The null ends the list.
const char* const kIntervals[] = {"Weekly",    "Fortnightly", "Monthly",  "Bimonthly",
                                  "Quarterly", "6 Monthly",   "Annually", "2 Years",  nullptr};
// Stored by position as well, from 0 to 3, with the same limits to keep in step.
const char* const kActions[] = {"Just record", "Print", "Send by e-mail", "Fax", nullptr};

// Scales points to pixels, rounding to the nearest by adding 0.5 before the cast cuts the fraction
// off. At a scale of 1.5 the start label's 18, 16, 267, 21 becomes 27, 24, 401, 32.
LPixelRect RecurringScheduleDialogPx(LWindow* w, int x, int y, int width, int height) {
  const double s = w->GetBackingScaleFactor();
  return {int(x * s + 0.5), int(y * s + 0.5), int(width * s + 0.5), int(height * s + 0.5)};
}

// The part that invoices and orders share. Without a restart RecurLast is left untouched, so the
// schedule carries on from its last run.
void WriteCommonFields(const LRecurringScheduleForm& form, LDataRecord& schedule) {
  schedule.SetString(kRecurStart, form.start.c_str());
  // The clamp keeps the stored value a valid list position whatever the caller put in the form: 9
  // would be written as 7.
  schedule.SetInt(kRecurInterval, std::clamp(form.interval, 0, 7));
  schedule.SetInt(kRecurAction, std::clamp(form.action, 0, 3));
  schedule.SetString(kRecurReplaceText, form.replaceText ? "1" : "0");
  schedule.SetString(kRecurUpdatePrices, form.updatePrices ? "1" : "0");
  if (form.restart) schedule.SetString(kRecurLast, "");
}

// Works in two phases: the template is read and edited without a lock, so an open dialog does not
// hold up a run, then it is locked, read afresh and written. Only the form's fields are carried
// over from the first read.
template <typename Record>
bool EditStored(LProfile& profile, const LTableHandle* table, LDocumentKind kind, const char* number,
                LWindow* owner, const char* startDate) {
  const char* folder = table ? table->Folder() : nullptr;
  if (!folder || !number || !*number || !LRecordExists(folder, number)) return false;
  LRecurringScheduleForm form;
  {
    // This copy lives just long enough to fill the form; the block ends before the dialog opens,
    // so stale data cannot be committed later.
    Record stored;
    if (!stored.Load(folder, number)) return false;
    LReadRecurringScheduleForm(stored, startDate, form);
  }
  LRecurringScheduleDialog dialog(kind, &form);
  if (!dialog.Run(owner)) return false;
  // An edit never crosses a run that is making a document of the template; the template is read
  // again under the lock, so a run made meanwhile stays counted.
  LRecurringTemplateLock lock;
  // Declared after the lock, so it is destroyed before the lock is.
  Record stored;
  if (!lock.Acquire(folder, number, LGetRecordLockTimeout())) {
    LShowInfoMessage(owner, kScheduleBeingRun, "Recurring");
    return false;
  }
  if (!stored.Load(folder, number)) return false;
  LWriteRecurringScheduleForm(profile, form, stored);
  if (!stored.Commit()) {
    stored.AttachStorage(nullptr);
    LShowInfoMessage(owner, kScheduleNotSaved, "Recurring");
    return false;
  }
  return true;
}

}  // namespace

// Resets the form first, so restart is false and nothing survives from an earlier use. storedStart
// keeps the date on file even when the caller offers another, because OnOK compares against it.
void LReadRecurringScheduleForm(const LDataRecord& stored, const char* startDate, LRecurringScheduleForm& form) {
  form = LRecurringScheduleForm();
  stored.GetString(kRecurStart, "", form.storedStart);
  if (startDate && *startDate) {
    form.start = startDate;
  } else {
    form.start = form.storedStart;
  }
  form.interval = stored.GetInt(kRecurInterval, kRecurMonthly);
  // An out-of-range value falls back to the default here, unlike the clamp on writing: a stored 9
  // is shown as kRecurMonthly, not as the last entry.
  if (form.interval < 0 || form.interval > 7) form.interval = kRecurMonthly;
  form.action = stored.GetInt(kRecurAction, kRecurJustRecord);
  if (form.action < 0 || form.action > 3) form.action = kRecurJustRecord;
  form.replaceText = stored.GetInt(kRecurReplaceText, 0) != 0;
  form.updatePrices = stored.GetInt(kRecurUpdatePrices, 0) != 0;
}

void LWriteRecurringScheduleForm(const LProfile& profile, const LRecurringScheduleForm& form,
                                 LInvoiceRecord& schedule) {
  // The fields go in first: the price update is given the record but not the form, so it can see
  // the user's choice only once the flag is written. Its result is dropped, and the caller goes on
  // to save either way.
  WriteCommonFields(form, schedule);
  (void)UpdateRecurringPrices(profile, schedule);
}

void LWriteRecurringScheduleForm(const LProfile& profile, const LRecurringScheduleForm& form, LOrderRecord& schedule) {
  WriteCommonFields(form, schedule);
  (void)UpdateRecurringPrices(profile, schedule);
}

// Labels start at 18 and fields at 286; a field 200 wide ends at 486, which leaves the same margin
// of 18 in the 504 wide content set by Run. Labels sit 2 points below the top of their field.
void LRecurringScheduleDialog::Layout(LWindow* w, int, int, bool) {
  LCreateStaticText(w, kStartLabel, "Start date:", RecurringScheduleDialogPx(w, 18, 16, 267, 21));
  LCreateDatePicker(w, kStartPicker, int(286 * w->GetBackingScaleFactor() + 0.5),
                    int(14 * w->GetBackingScaleFactor() + 0.5), int(200 * w->GetBackingScaleFactor() + 0.5), 0);
  LCreateStaticText(w, kIntervalLabel, "Interval:", RecurringScheduleDialogPx(w, 18, 48, 267, 21));
  LCreatePullDown(w, kIntervalList, RecurringScheduleDialogPx(w, 286, 46, 200, 21));
  LCreateStaticText(w, kActionLabel, "Action:", RecurringScheduleDialogPx(w, 18, 78, 267, 21));
  LCreatePullDown(w, kActionList, RecurringScheduleDialogPx(w, 286, 76, 200, 21));
  LCreateCheckBox(w, kReplaceBox, "Replace the string %period% in any description with dates", RecurringScheduleDialogPx(w, 18, 106, 468, 21));
  LCreateCheckBox(w, kPricesBox, "Update the prices of any items that have been changed", RecurringScheduleDialogPx(w, 18, 132, 468, 21));
  LCreateSeparator(w, kLSeparatorId, RecurringScheduleDialogPx(w, 18, 158, 468, 2));
  LCreateHelpButton(w, 18, 174);
  LCreateCancelButton(w, 272, 174, 100);
  LCreateOKButton(w, 386, 174, 100);
}

void LRecurringScheduleDialog::OnCreate() {
  LSetButtonText(this, kLCmdOK, "Save");
  LDatePickerRestrictToDate(this, kStartPicker);
  // Zero marks "no date": an empty start skips the parsing, and a text that leaves start at zero
  // ends up the same way, so the picker opens on the current time.
  LTime start = 0;
  if (!m_form->start.IsEmpty()) LParseDateTime(&start, m_form->start.c_str(), "00:00:00");
  if (start == 0) start = time(nullptr);
  LDatePickerSetTime(this, kStartPicker, start);
  LPullDownAddItems(this, kIntervalList, kIntervals);
  // The form's interval and action are used directly as list positions, which relies on
  // LReadRecurringScheduleForm having brought them into range.
  LPullDownSelect(this, kIntervalList, m_form->interval);
  LPullDownAddItems(this, kActionList, kActions);
  LPullDownSelect(this, kActionList, m_form->action);
  LCheckBoxSetState(this, kReplaceBox, m_form->replaceText);
  LCheckBoxSetState(this, kPricesBox, m_form->updatePrices);
}

// Copies the controls into the form, but not before the question about a new start is answered, so
// a refusal leaves the form as it was.
bool LRecurringScheduleDialog::OnOK() {
  LShortString start;
  // The picked date is turned into text because the form and the comparison with storedStart both
  // work on text. A start offered by the caller that differs from the stored one therefore raises
  // the question even if the user never touched the picker.
  LFormatDate(LDatePickerGetTime(this, kStartPicker), start);
  bool restart = false;
  // Only an invoice schedule starts again from a moved start; an order's keeps its last run.
  if (m_kind == LDocumentKind::kInvoice && !m_form->storedStart.IsEmpty() && m_form->storedStart != start) {
    if (!ConfirmWithTwoButtons(m_view,
                               "You have entered a new start date.  This will reset the automatic invoicing process "
                               "beginning on the new start date.",
                               "Recurring", "Continue", "Cancel")) {
      return false;
    }
    restart = true;
  }
  m_form->start = start;
  m_form->restart = restart;
  // A negative selection, meaning none, becomes 0, the first entry.
  m_form->interval = std::max(0, LPullDownGetSelection(this, kIntervalList));
  m_form->action = std::max(0, LPullDownGetSelection(this, kActionList));
  m_form->replaceText = LCheckBoxGetState(this, kReplaceBox);
  m_form->updatePrices = LCheckBoxGetState(this, kPricesBox);
  return true;
}

// The dialog edits the caller's form in place through m_form, so the form must outlive this call.
bool LRecurringScheduleDialog::Run(LWindow* owner) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t,
                       m_kind == LDocumentKind::kInvoice ? "Recurring Invoice Schedule"
                                                                   : "Recurring Order Schedule",
                       504, 211, &LRecurringScheduleDialog::Layout, false);
  return DoModal(owner ? owner->m_view : nullptr, t);
}

bool EditRecurringSchedule(LProfile& profile, LDocumentKind kind, const char* number, LWindow* owner,
                           const char* startDate) {
  // Any kind other than kOrder is handled as an invoice. A table that is not there is passed on as
  // null, and EditStored answers that with false.
  if (kind == LDocumentKind::kOrder)
    return EditStored<LOrderRecord>(profile, profile.m_recurringOrders.get(), kind, number, owner, startDate);
  return EditStored<LInvoiceRecord>(profile, profile.m_recurringInvoices.get(), kind, number, owner, startDate);
}
