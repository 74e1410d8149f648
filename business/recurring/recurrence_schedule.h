#pragma once
// The schedule of a recurring template (an invoice in InvoicesRecurring or a sales order in
// OrdersRecurring under an "RCR" number): its fields, the next run date by the one rule shared by
// invoices and orders, the check that tells a run whether the schedule can be read at all, and the
// tests of whether anything is due.
//
// Months are added with a fixed table in which February always has 28 days; a day past the end of
// the target month carries into the following month (31 January plus one month is 3 March). This
// is deliberately not LAddMonths, which keeps the day inside the target month.
//
// Thread safety: reentrant; records belong to the calling thread.

#include <cstdint>
#include <limits>

#include "business/records/document_kinds.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;
class LOrderRecord;

// Schedule fields of a template (and of every document made from one).
inline constexpr const char* kRecurStart = "RecurStart";
inline constexpr const char* kRecurInterval = "RecurInterval";
inline constexpr const char* kRecurLast = "RecurLast";
inline constexpr const char* kRecurAction = "RecurAction";
inline constexpr const char* kRecurReplaceText = "RecurReplaceText";
inline constexpr const char* kRecurUpdatePrices = "RecurUpdatePrices";
inline constexpr const char* kRecurCharge = "RecurCharge";
inline constexpr const char* kRecurParentOrder = "RecurParentOrder";

// Interval codes of RecurInterval (default kRecurMonthly).
enum LRecurInterval : int {
  kRecurWeekly = 0,
  kRecurFortnightly = 1,
  kRecurMonthly = 2,
  kRecurBimonthly = 3,
  kRecurQuarterly = 4,
  kRecurSixMonthly = 5,
  kRecurAnnually = 6,
  kRecurTwoYears = 7,
};

// Post-record action codes of RecurAction; any other value acts as kRecurJustRecord.
enum LRecurAction : int {
  kRecurJustRecord = 0,
  kRecurPrint = 1,
  kRecurEmail = 2,
  kRecurFax = 3,
};

// The next run date of a template that is never due.
inline constexpr LTime kRecurNever = std::numeric_limits<LTime>::max();

// The next run date of the template's schedule, at local midnight: RecurStart when RecurLast is
// empty, else RecurLast stepped by RecurInterval. kRecurNever when both dates are empty, when the
// interval code is not 0 to 7, and when a field is malformed (see LCheckRecurrenceSchedule).
LTime LNextRecurrenceDate(const LDataRecord& schedule);

// True when the schedule gives a next run date: RecurInterval missing, empty or an interval code
// from 0 to 7, and the date the next run is counted from (RecurLast, or RecurStart while RecurLast
// is empty) present and a real date in the stored form. On false reason names the field and what
// is wrong with it, for the log.
bool LCheckRecurrenceSchedule(const LDataRecord& schedule, LShortString& reason);

// The date text of a next run date ("YYYY-MM-DD"), empty for kRecurNever.
void LFormatRecurrenceDate(LTime date, LShortString& out);

// True when a template of kind's recurring table is due at the current time (taken once):
// InvoicesRecurring for LDocumentKind::kInvoice; OrdersRecurring for kOrder, counting only
// templates for which IsParentOrderOnNextRun is false.
bool IsRecurringDue(const LProfile& profile, LDocumentKind kind);
// True when the template names a recorded sales order (RecurParentOrder) dated on the template's
// next run date: that order was the one the template was made from, and must not be made again.
bool IsParentOrderOnNextRun(const LProfile& profile, const LOrderRecord& recurringOrder);
