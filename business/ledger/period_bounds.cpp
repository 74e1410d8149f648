// Period bounds. Map: local-date helpers; list-filter periods; report periods; fiscal years; the
// journal periods as day texts.
#include "business/ledger/period_bounds.h"

#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"

namespace {

// Years outside this range are refused: the year rule of LMakeTime would read smaller years
// as years of another century.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

// The fields are already shifted from struct tm's bases (full year, month from 1), so they can go
// straight to Make.
struct LocalDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;
  int weekday = 0;  // 0 Sunday
};

bool ReadLocal(LTime time, LocalDate* date) {
  time_t t = static_cast<time_t>(time);
  // The round trip catches a time that does not fit in time_t. Without it a cut value would
  // convert to some other, plausible date.
  if (static_cast<LTime>(t) != time) return false;
  struct tm fields;
  if (!localtime_r(&t, &fields)) return false;
  int year = fields.tm_year + 1900;
  if (year < kFirstYear || year > kLastYear) return false;
  date->year = year;
  date->month = fields.tm_mon + 1;
  date->day = fields.tm_mday;
  date->weekday = fields.tm_wday;
  return true;
}

// The time of local calendar fields (out-of-range months and days roll over).
bool Make(int year, int month, int day, int hour, int minute, int second, LTime* out) {
  if (year < kFirstYear || year > kLastYear) return false;
  LTime time = 0;
  // The time is built in a local, so *out keeps its old value when this fails.
  if (LMakeTime(&time, year, month, day, hour, minute, second) == -1) return false;
  *out = time;
  return true;
}

// A period from the first second of one calendar day to the last second of another.
bool MakeDays(int year, int month, int firstDay, int lastDay, LTime* start, LTime* end) {
  // The start may already be written when the end fails, so callers pass the result through
  // Finish. The end is built from clock fields, not by adding seconds, so a day of 23 or 25 hours
  // still ends at its last second.
  return Make(year, month, firstDay, 0, 0, 0, start) && Make(year, month, lastDay, 23, 59, 59, end);
}

bool Fail(LTime* start, LTime* end) {
  *start = 0;
  *end = 0;
  return false;
}

// Clears a half-written period, so that no caller sees one valid bound beside a stale one.
bool Finish(bool ok, LTime* start, LTime* end) { return ok ? true : Fail(start, end); }

bool Finish(bool ok, LPeriod* period) { return ok ? true : Fail(&period->m_start, &period->m_end); }

// The offset is added to the day number and left to roll over: yesterday of 1 March is day 0 of
// March, which becomes 28 or 29 February.
bool DayRange(LTime time, int dayOffset, LTime* start, LTime* end) {
  LocalDate date;
  bool ok = ReadLocal(time, &date) &&
            MakeDays(date.year, date.month, date.day + dayOffset, date.day + dayOffset, start, end);
  return Finish(ok, start, end);
}

bool WeekRange(LTime time, int weekOffset, LTime* start, LTime* end) {
  LocalDate date;
  bool ok = ReadLocal(time, &date);
  if (ok) {
    // May be zero or negative and then rolls into the month before. On Wednesday the 3rd (weekday
    // 3) this week runs from day 0, the last day of the previous month, to day 6.
    int sunday = date.day - date.weekday + 7 * weekOffset;
    ok = MakeDays(date.year, date.month, sunday, sunday + 6, start, end);
  }
  return Finish(ok, start, end);
}

// The list filter's month, monthOffset months from the time's, to its last calendar day.
bool CalendarMonthRange(LTime time, int monthOffset, LTime* start, LTime* end) {
  LocalDate date;
  bool ok = ReadLocal(time, &date);
  if (ok) {
    // Counts months from year 0, so that an offset can cross a year. January 2024 with offset -1
    // gives 2024 * 12 + 0 - 1 = 24287, which splits into year 2023 and month 12.
    int index = date.year * 12 + (date.month - 1) + monthOffset;
    int year = index / 12;
    int month = index % 12 + 1;
    // The year and month are normalised by now, unlike in MonthSpan, because the length asked for
    // must be that of a real month.
    ok = MakeDays(year, month, 1, LGetDaysInMonth(year, month), start, end);
  }
  return Finish(ok, start, end);
}

// From the 1st of the month firstMonth (relative to the time's, rolling over years) to one second
// before the 1st of the month months later.
bool MonthSpan(LTime time, int firstMonthOffset, int months, bool quarterAligned, LPeriod* period) {
  LocalDate date;
  bool ok = ReadLocal(time, &date);
  if (ok) {
    // Integer division drops to the quarter's first month: August gives 7 / 3 * 3 + 1 = 7, May
    // gives 4 / 3 * 3 + 1 = 4.
    int first = quarterAligned ? (date.month - 1) / 3 * 3 + 1 : date.month;
    // May fall below 1 while the year stays the time's own. The previous quarter from February
    // starts at 1 - 3 = -2, which rolls back to October of the year before.
    first += firstMonthOffset;
    LTime next = 0;
    ok = Make(date.year, first, 1, 0, 0, 0, &period->m_start) && Make(date.year, first + months, 1, 0, 0, 0, &next);
    // Taking the end from the next period's start needs no month lengths and leaves no gap between
    // neighbouring periods.
    if (ok) period->m_end = next - 1;
  }
  return Finish(ok, period);
}

// Each field is repaired on its own: month 0 with day 15 becomes 15 December.
LFiscalYearEnd CheckedFiscal(LFiscalYearEnd fiscal) {
  if (fiscal.m_month < 1 || fiscal.m_month > 12) fiscal.m_month = 12;
  if (fiscal.m_day < 1 || fiscal.m_day > 31) fiscal.m_day = 30;
  return fiscal;
}

bool FiscalRange(LPeriod* period, LTime time, LFiscalYearEnd fiscal, int yearOffset) {
  fiscal = CheckedFiscal(fiscal);
  LocalDate date;
  bool ok = ReadLocal(time, &date);
  if (ok) {
    // With a year end of 30 June, 10 June 2024 belongs to the year ending in 2024 and 10 July 2024
    // to the one ending in 2025.
    int endYear = (date.month <= fiscal.m_month ? date.year : date.year + 1) + yearOffset;
    // The start is the day after the previous year's end, so fiscal years meet without a gap or an
    // overlap. For 30 June, day 31 of June rolls to 1 July.
    ok = Make(endYear, fiscal.m_month, fiscal.m_day, 23, 59, 59, &period->m_end) &&
         Make(endYear - 1, fiscal.m_month, fiscal.m_day + 1, 0, 0, 0, &period->m_start);
  }
  return Finish(ok, period);
}

}  // namespace

LTime LCurrentTime() { return static_cast<LTime>(time(nullptr)); }

// ---- List-filter periods -------------------------------------------------------------------------

bool GetTodayRange(LTime* start, LTime* end, LTime now) { return DayRange(now, 0, start, end); }
bool GetYesterdayRange(LTime* start, LTime* end, LTime now) { return DayRange(now, -1, start, end); }
bool GetThisWeekRange(LTime* start, LTime* end, LTime now) { return WeekRange(now, 0, start, end); }
bool GetLastWeekRange(LTime* start, LTime* end, LTime now) { return WeekRange(now, -1, start, end); }
bool GetThisMonthRange(LTime* start, LTime* end, LTime now) { return CalendarMonthRange(now, 0, start, end); }
bool GetLastMonthRange(LTime* start, LTime* end, LTime now) { return CalendarMonthRange(now, -1, start, end); }

bool GetFilterPeriodRange(int code, LTime* start, LTime* end, LTime now) {
  switch (code) {
    case kFilterPeriodToday: return GetTodayRange(start, end, now);
    case kFilterPeriodYesterday: return GetYesterdayRange(start, end, now);
    case kFilterPeriodThisWeek: return GetThisWeekRange(start, end, now);
    case kFilterPeriodLastWeek: return GetLastWeekRange(start, end, now);
    case kFilterPeriodThisMonth: return GetThisMonthRange(start, end, now);
    case kFilterPeriodLastMonth: return GetLastMonthRange(start, end, now);
    // Here the bounds are now, not the 0 that Finish leaves, so GetFilterPeriodDates still has a
    // real time to format.
    default:
      *start = now;
      *end = now;
      return false;
  }
}

bool GetFilterPeriodDates(int code, LShortString& start, LShortString& end, LTime now) {
  LTime first = 0;
  LTime last = 0;
  // Both texts are written whatever the result, so only the returned value tells a real period
  // from the fallback.
  bool ok = GetFilterPeriodRange(code, &first, &last, now);
  LFormatDate(first, start);
  LFormatDate(last, end);
  return ok;
}

// ---- Report periods ------------------------------------------------------------------------------

bool GetDayRange(LPeriod* period, LTime time) { return DayRange(time, 0, &period->m_start, &period->m_end); }
bool GetPreviousDayRange(LPeriod* period, LTime time) { return DayRange(time, -1, &period->m_start, &period->m_end); }
bool GetWeekRange(LPeriod* period, LTime time) { return WeekRange(time, 0, &period->m_start, &period->m_end); }
bool GetPreviousWeekRange(LPeriod* period, LTime time) {
  return WeekRange(time, -1, &period->m_start, &period->m_end);
}
bool GetMonthRange(LPeriod* period, LTime time) { return MonthSpan(time, 0, 1, false, period); }
bool GetPreviousMonthRange(LPeriod* period, LTime time) { return MonthSpan(time, -1, 1, false, period); }
bool GetQuarterRange(LPeriod* period, LTime time) { return MonthSpan(time, 0, 3, true, period); }
// The offset counts months from the start of the current quarter, so one quarter back is -3.
bool GetPreviousQuarterRange(LPeriod* period, LTime time) { return MonthSpan(time, -3, 3, true, period); }

bool GetYearRange(LPeriod* period, LTime time) {
  LocalDate date;
  bool ok = ReadLocal(time, &date) && Make(date.year, 1, 1, 0, 0, 0, &period->m_start) &&
            Make(date.year, 12, 31, 23, 59, 59, &period->m_end);
  return Finish(ok, period);
}

bool GetPreviousYearRange(LPeriod* period, LTime time) {
  LocalDate date;
  // For a time in 1900 the year before lies below kFirstYear, so Make refuses it and both bounds
  // become 0.
  bool ok = ReadLocal(time, &date) && Make(date.year - 1, 1, 1, 0, 0, 0, &period->m_start) &&
            Make(date.year - 1, 12, 31, 23, 59, 59, &period->m_end);
  return Finish(ok, period);
}

// ---- Fiscal years --------------------------------------------------------------------------------

bool GetFiscalYearRange(LPeriod* period, LTime time, LFiscalYearEnd fiscal) {
  return FiscalRange(period, time, fiscal, 0);
}

bool GetPreviousFiscalYearRange(LPeriod* period, LTime time, LFiscalYearEnd fiscal) {
  return FiscalRange(period, time, fiscal, -1);
}

LFiscalYearEnd ReadFiscalYearEnd(const LProfile& profile) {
  LDataRecord company;
  // The result is dropped because a closed profile or a failed read just leaves the defaults below
  // to apply.
  if (profile.IsOpen()) (void)LReadMiscRecord(profile, kMiscCompany, company);
  LFiscalYearEnd fiscal;
  fiscal.m_month = static_cast<int>(LGetMiscInt(company, kMiscCompany, "FiscalYearEnd", 12, 1, 12));
  fiscal.m_day = static_cast<int>(LGetMiscInt(company, kMiscCompany, "FiscalYearEndDay", 30, 1, 31));
  return fiscal;
}

bool GetFiscalYearRange(LPeriod* period, LTime time, const LProfile& profile) {
  return GetFiscalYearRange(period, time, ReadFiscalYearEnd(profile));
}

bool GetPreviousFiscalYearRange(LPeriod* period, LTime time, const LProfile& profile) {
  return GetPreviousFiscalYearRange(period, time, ReadFiscalYearEnd(profile));
}

namespace {

// Takes the fields by value, since mktime rewrites them while rolling day 0 or month 12 into a
// real date. The daylight saving flag was copied from today and may be wrong for the new day, so
// -1 lets mktime find it. Noon keeps an hour's shift from changing the date.
std::string StoredDate(struct tm day) {
  day.tm_hour = 12;
  day.tm_isdst = -1;
  const time_t at = mktime(&day);
  LShortString text;
  LFormatDate(at, text);
  return text.c_str();
}

}  // namespace

// mktime's normalising gives month lengths with the calendar's own leap years.
void LJournalPeriodDates(int code, time_t now, std::string& start, std::string& end) {
  // Cleared first, so that the default case can simply return with both texts empty.
  start.clear();
  end.clear();
  struct tm today {};
  localtime_r(&now, &today);
  today.tm_hour = 12;
  struct tm first = today, last = today;
  // These codes are one lower than the LFilterPeriod values for the same periods (Today is 1 here
  // and 2 there), so the two sets cannot be exchanged.
  switch (code) {
    case 1:
      break;
    case 2:
      first.tm_mday -= 1;
      last.tm_mday -= 1;
      break;
    case 3:
      first.tm_mday -= today.tm_wday;
      last.tm_mday += 6 - today.tm_wday;
      break;
    case 4:
      // On Wednesday the 10th (weekday 3) this gives day 0, the last day of the previous month, to
      // day 6.
      first.tm_mday -= today.tm_wday + 7;
      last.tm_mday -= today.tm_wday + 1;
      break;
    case 5:
      first.tm_mday = 1;
      // Day 0 of the next month is the last day of this one. In December the month becomes 12,
      // which mktime rolls to January before stepping back to 31 December.
      last.tm_mon += 1;
      last.tm_mday = 0;
      break;
    case 6:
      first.tm_mon -= 1;
      // The day must be set to 1 before normalising: on 31 March the month step alone would give
      // 31 February, which rolls back into March.
      first.tm_mday = 1;
      last.tm_mday = 0;
      break;
    default:
      return;
  }
  start = StoredDate(first);
  end = StoredDate(last);
}
