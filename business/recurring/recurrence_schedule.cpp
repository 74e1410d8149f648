// Next run dates of recurring templates, the schedule check and the due tests.
#include "business/recurring/recurrence_schedule.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>

#include "business/context/profile.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_record.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"

namespace {

// Month lengths of the schedule rule: February has 28 days in every year.
constexpr int kScheduleMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool BreakLocalTime(LTime time, struct tm* fields) {
  time_t t = static_cast<time_t>(time);
  return localtime_r(&t, fields) != nullptr;
}

// RecurInterval as stored: true with the code when missing, empty or a whole decimal number.
bool ReadIntervalCode(const LDataRecord& schedule, long* code) {
  LShortString text;
  schedule.GetString(kRecurInterval, "", text);
  if (text.IsEmpty()) {
    *code = kRecurMonthly;
    return true;
  }
  // strtol sets errno on overflow but does not clear it, so an older error would make a good
  // number look bad.
  errno = 0;
  char* end = nullptr;
  long value = strtol(text.c_str(), &end, 10);
  // Refuses an overflow, a text without digits and trailing characters such as "2x", leaving code
  // as it was. "-1" passes here and is refused by the range test in LCheckRecurrenceSchedule.
  if (errno != 0 || end == text.c_str() || *end != 0) return false;
  *code = value;
  return true;
}

bool IsDateFieldReadable(const LDataRecord& schedule, const char* name) {
  LShortString text, canonical;
  schedule.GetString(name, "", text);
  // An empty field counts as readable, so LCheckRecurrenceSchedule tests for emptiness separately.
  return text.IsEmpty() || LCanonicalLedgerDate(text.c_str(), canonical);
}

// Months added for the interval codes 2 to 7.
int MonthsOfInterval(long code) {
  switch (code) {
    case kRecurMonthly:
      return 1;
    case kRecurBimonthly:
      return 2;
    case kRecurQuarterly:
      return 3;
    case kRecurSixMonthly:
      return 6;
    case kRecurAnnually:
      return 12;
    case kRecurTwoYears:
      return 24;
    default:
      // The weekly and fortnightly codes also end here; LNextRecurrenceDate steps those in seconds
      // and returns before it asks for months.
      return 0;
  }
}

}  // namespace

bool LCheckRecurrenceSchedule(const LDataRecord& schedule, LShortString& reason) {
  reason.Clear();
  LShortString last, start;
  schedule.GetString(kRecurLast, "", last);
  schedule.GetString(kRecurStart, "", start);
  long code = 0;
  if (!ReadIntervalCode(schedule, &code)) {
    reason = "RecurInterval is not a number";
  } else if (code < kRecurWeekly || code > kRecurTwoYears) {
    reason = "RecurInterval is not an interval code from 0 to 7";
  } else if (!last.IsEmpty()) {
    // Once RecurLast is filled in, RecurStart is not looked at, so a malformed start date does not
    // stop a template that has a last date.
    if (!IsDateFieldReadable(schedule, kRecurLast)) reason = "RecurLast is not a date";
  } else if (start.IsEmpty()) {
    reason = "RecurStart is missing";
  } else if (!IsDateFieldReadable(schedule, kRecurStart)) {
    reason = "RecurStart is not a date";
  }
  return reason.IsEmpty();
}

LTime LNextRecurrenceDate(const LDataRecord& schedule) {
  LShortString reason;
  // This check also guarantees a code from 0 to 7, which is why the result of the second
  // ReadIntervalCode can be ignored.
  if (!LCheckRecurrenceSchedule(schedule, reason)) return kRecurNever;
  long code = kRecurMonthly;
  (void)ReadIntervalCode(schedule, &code);

  LShortString last;
  schedule.GetString(kRecurLast, "", last);
  if (last.IsEmpty()) {
    LShortString start;
    schedule.GetString(kRecurStart, "", start);
    LTime first = 0;
    LParseDateTime(&first, start.c_str(), "00:00:00");
    // The first run falls on the start date itself, with no interval added.
    return first != 0 ? first : kRecurNever;
  }

  LTime latest = 0;
  LParseDate(&latest, last.c_str());  // 12:00:00 local time
  struct tm fields;
  if (latest == 0 || !BreakLocalTime(latest, &fields)) return kRecurNever;

  if (code == kRecurWeekly || code == kRecurFortnightly) {
    // 7 or 14 days in seconds. Counted from noon, a clock change of one hour moves the result to
    // 11:00 or 13:00, still on the intended day; counted from midnight it could slip to the day
    // before.
    LTime reached = latest + (code == kRecurWeekly ? 604800 : 1209600);
    struct tm day;
    if (!BreakLocalTime(reached, &day)) return kRecurNever;
    return reached - (day.tm_hour * 3600 + day.tm_min * 60 + day.tm_sec);
  }

  int months = MonthsOfInterval(code);
  int year = fields.tm_year + 1900;
  int month = fields.tm_mon + 1 + months;  // 1-based, may pass December
  int dayOfMonth = fields.tm_mday;
  // Shifting to a 0-based month keeps December in its own year: November 2023 plus 3 months is
  // month 14, so the year gains 13 / 12 = 1 and the month becomes 13 % 12 + 1 = 2, February 2024.
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  // 31 August plus 3 months is day 31 of November, which becomes 1 December. The fixed table
  // applies in leap years too: 29 January 2024 plus one month gives 1 March, although 29 February
  // exists.
  if (dayOfMonth > kScheduleMonthDays[month - 1]) {
    dayOfMonth -= kScheduleMonthDays[month - 1];
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  LTime next = 0;
  if (LMakeTime(&next, year, month, dayOfMonth, 0, 0, 0) == -1) return kRecurNever;
  return next;
}

void LFormatRecurrenceDate(LTime date, LShortString& out) {
  out.Clear();
  if (date != kRecurNever) LFormatDate(date, out);
}

bool IsParentOrderOnNextRun(const LProfile& profile, const LOrderRecord& recurringOrder) {
  LTime next = LNextRecurrenceDate(recurringOrder);
  LShortString parent;
  recurringOrder.GetString(kRecurParentOrder, "", parent);
  if (next == kRecurNever || parent.IsEmpty() || !profile.m_orders) return false;
  LDataRecord order;
  // A parent order that cannot be loaded does not hold the template back: the answer is false and
  // IsRecurringDue still counts it.
  if (!order.Load(profile.m_orders->Folder(), parent.c_str())) return false;
  LShortString dateText;
  order.GetString("Date", "", dateText);
  LTime orderDate = 0;
  LParseDate(&orderDate, dateText.c_str());
  struct tm day;
  if (orderDate == 0 || !BreakLocalTime(next, &day)) return false;
  LTime runDay = 0;
  // The next run date stands at midnight while LParseDate puts the order's date at noon, so the
  // run day is rebuilt at noon for the two to compare equal.
  LMakeTime(&runDay, day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, 12, 0, 0);
  return orderDate == runDay;
}

namespace {

// True at the first template of table that is due at the current time (taken once) and that
// alsoDue accepts.
template <typename Record, typename Predicate>
bool IsAnyTemplateDue(const LTableHandle* table, Predicate alsoDue) {
  if (!table) return false;
  const LTime now = time(nullptr);
  Record recurring;
  LDataRecordIterator scan(table->Folder(), &recurring);
  for (; recurring.IsBound(); scan.Next(&recurring)) {
    // kRecurNever is the largest LTime, so a template with an unreadable schedule fails this
    // comparison without a test of its own. alsoDue runs only for templates whose date has come,
    // which spares loading the parent orders of the others.
    if (LNextRecurrenceDate(recurring) <= now && alsoDue(recurring)) return true;
  }
  return false;
}

}  // namespace

bool IsRecurringDue(const LProfile& profile, LDocumentKind kind) {
  if (kind == LDocumentKind::kOrder)
    return IsAnyTemplateDue<LOrderRecord>(profile.m_recurringOrders.get(), [&profile](const LOrderRecord& recurring) {
      return !IsParentOrderOnNextRun(profile, recurring);
    });
  // Every kind other than kOrder is answered from the recurring invoices, where the date alone
  // decides.
  return IsAnyTemplateDue<LInvoiceRecord>(profile.m_recurringInvoices.get(),
                                          [](const LInvoiceRecord&) { return true; });
}
