#pragma once
// Period bounds: named periods (today, this week, last month, this quarter, this fiscal year...)
// turned into a start and an end time in local time. A period runs from the first second of its
// first day to the last second of its last day, both inclusive. Weeks run from Sunday to Saturday.
//
// Two families: the list-filter periods, chosen by a period code and computed from the current
// time (or a given "now"), and the report periods, computed from a given time. Days are counted
// on the calendar, never as 86,400-second steps, so the bounds stay on midnight across daylight
// saving changes. Every function may be called from any thread (localtime_r and mktime only).
//
// Failure: a time that the system cannot turn into a local date, or bounds that it cannot build,
// give false with both bounds 0 (no date).

#include <ctime>
#include <string>

#include "foundation/formats/date_time.h"

class LProfile;

// List-filter period codes, stored by list windows and web pages. Codes outside
// kFilterPeriodToday..kFilterPeriodLastMonth (a custom range, say) are no periods of this file.
enum LFilterPeriod : int {
  kFilterPeriodToday = 2,
  kFilterPeriodYesterday = 3,
  kFilterPeriodThisWeek = 4,
  kFilterPeriodLastWeek = 5,
  kFilterPeriodThisMonth = 6,
  kFilterPeriodLastMonth = 7,
};

struct LPeriod {
  LTime m_start = 0;
  LTime m_end = 0;
};

// Fiscal-year settings: the month (1-12) and day on which the fiscal year ends.
struct LFiscalYearEnd {
  int m_month = 12;
  int m_day = 30;
};

// The current time.
LTime LCurrentTime();

// The list-filter period of a code at now. For a code outside 2-7 both bounds are now and the
// result is false (not a period); false with both bounds 0 when now has no local date.
[[nodiscard]] bool GetFilterPeriodRange(int code, LTime* start, LTime* end, LTime now = LCurrentTime());
// The same bounds as stored date texts (LFormatDate): a code outside 2-7 gives now's date twice.
[[nodiscard]] bool GetFilterPeriodDates(int code, LShortString& start, LShortString& end, LTime now = LCurrentTime());

// The list-filter members, from now.
[[nodiscard]] bool GetTodayRange(LTime* start, LTime* end, LTime now = LCurrentTime());
[[nodiscard]] bool GetYesterdayRange(LTime* start, LTime* end, LTime now = LCurrentTime());
[[nodiscard]] bool GetThisWeekRange(LTime* start, LTime* end, LTime now = LCurrentTime());
[[nodiscard]] bool GetLastWeekRange(LTime* start, LTime* end, LTime now = LCurrentTime());
// This month and last month, to the month's last calendar day (29 February in leap years only).
[[nodiscard]] bool GetThisMonthRange(LTime* start, LTime* end, LTime now = LCurrentTime());
[[nodiscard]] bool GetLastMonthRange(LTime* start, LTime* end, LTime now = LCurrentTime());

// The report members, each the period of (or the period before that of) a given time.
[[nodiscard]] bool GetDayRange(LPeriod* period, LTime time);
[[nodiscard]] bool GetPreviousDayRange(LPeriod* period, LTime time);
[[nodiscard]] bool GetWeekRange(LPeriod* period, LTime time);
[[nodiscard]] bool GetPreviousWeekRange(LPeriod* period, LTime time);
[[nodiscard]] bool GetMonthRange(LPeriod* period, LTime time);
[[nodiscard]] bool GetPreviousMonthRange(LPeriod* period, LTime time);
[[nodiscard]] bool GetYearRange(LPeriod* period, LTime time);
[[nodiscard]] bool GetPreviousYearRange(LPeriod* period, LTime time);
// Calendar quarters start in January, April, July and October.
[[nodiscard]] bool GetQuarterRange(LPeriod* period, LTime time);
[[nodiscard]] bool GetPreviousQuarterRange(LPeriod* period, LTime time);

// The fiscal year of a time: it ends on the fiscal day of the fiscal month of the time's year
// when the time's month is the fiscal month or earlier (whatever the day), else of the next
// year, at 23:59:59; it starts the day after the same day one year earlier (days beyond a month's
// end roll into the next month). A month outside 1-12 counts as 12, a day outside 1-31 as 30.
[[nodiscard]] bool GetFiscalYearRange(LPeriod* period, LTime time, LFiscalYearEnd fiscal);
// The fiscal year before the one of the time.
[[nodiscard]] bool GetPreviousFiscalYearRange(LPeriod* period, LTime time, LFiscalYearEnd fiscal);

// The fiscal-year settings of a business (FiscalYearEnd and FiscalYearEndDay of its Company
// record); a missing record or a damaged or out-of-range field reads as 12 and 30. Writes nothing.
LFiscalYearEnd ReadFiscalYearEnd(const LProfile& profile);
[[nodiscard]] bool GetFiscalYearRange(LPeriod* period, LTime time, const LProfile& profile);
[[nodiscard]] bool GetPreviousFiscalYearRange(LPeriod* period, LTime time, const LProfile& profile);

// The first and last day ("YYYY-MM-DD") of a journal period from the local day of now: 1 Today,
// 2 Yesterday, 3 This Week and 4 Last Week (Sunday to Saturday), 5 This Month (to its last day),
// 6 Last Month. Code 0 (a custom period) and unknown codes leave both empty.
void LJournalPeriodDates(int code, time_t now, std::string& start, std::string& end);
