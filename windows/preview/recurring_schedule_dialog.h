#pragma once
// The schedule dialogs of recurring invoices and sales orders: the start date, the interval, the
// action after each run and the two options of a recurring template, edited on a form that the
// caller stores (a template on file, or a copy not yet written). "Recurring Invoice Schedule"
// asks before it moves the start of a schedule that has one; "Recurring Order Schedule" never
// asks and never restarts.
//
// Main thread only.

#include <cstdint>

#include "business/documents/recurring_schedules.h"
#include "business/records/document_kinds.h"
#include "foundation/text/string.h"
#include "ui/window/window.h"

class LDataRecord;
class LInvoiceRecord;
class LOrderRecord;
class LProfile;

// What the dialog edits. restart is set when the user moved an invoice schedule's start and
// confirmed it: the schedule then runs again from the new start (RecurLast emptied).
struct LRecurringScheduleForm {
  LShortString start;         // stored date text; empty: today
  LShortString storedStart;   // the RecurStart the template holds now, for the invoice question
  int32_t interval = 2;       // 0 weekly ... 7 every two years
  int32_t action = 0;         // 0 just record, 1 print, 2 e-mail, 3 fax
  bool replaceText = false;
  bool updatePrices = false;
  bool restart = false;
};

// The form of a stored template or copy: RecurStart (else its Date when startDate is empty),
// RecurInterval (monthly), RecurAction (just record) and the two flags; startDate (may be null or
// empty) is the start the caller offers.
void LReadRecurringScheduleForm(const LDataRecord& stored, const char* startDate, LRecurringScheduleForm& form);
// Writes the form into a template record, as a saved dialog stores it: the start, interval,
// action and flags, RecurLast emptied on a restart; the prices refreshed from the items when the
// form asks for it.
void LWriteRecurringScheduleForm(const LProfile& profile, const LRecurringScheduleForm& form, LInvoiceRecord& schedule);
void LWriteRecurringScheduleForm(const LProfile& profile, const LRecurringScheduleForm& form, LOrderRecord& schedule);

class LRecurringScheduleDialog : public LDialogBase {
 public:
  LRecurringScheduleDialog(LDocumentKind kind, LRecurringScheduleForm* form) : m_kind(kind), m_form(form) {}
  static void Layout(LWindow* w, int x, int y, bool withStandardButtons);
  void OnCreate() override;
  bool OnOK() override;
  void OnHelp() override {}
  // Runs the dialog over owner (may be null); true when it was closed with Save.
  bool Run(LWindow* owner);

 private:
  LDocumentKind m_kind;
  LRecurringScheduleForm* m_form;
};

// The dialog over the stored template number of kind's recurring table (InvoicesRecurring for
// LDocumentKind::kInvoice, OrdersRecurring for kOrder), with startDate (may be null) as the start
// offered; on Save the template is written under its run lock. False when cancelled, when number
// names no template, or when the template could not be saved (told in a message box).
bool EditRecurringSchedule(LProfile& profile, LDocumentKind kind, const char* number, LWindow* owner,
                           const char* startDate);
