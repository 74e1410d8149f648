// Period bounds on a table of periods around year ends, leap years, daylight saving changes and
// fiscal years, each case in its own time zone.
#include "business/ledger/period_bounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ for one test and restores the previous value afterwards.
class PeriodBoundsTest : public ::testing::Test {
 protected:
  // Keeps whether TZ was set apart from its text, because an unset TZ and an empty one mean
  // different things to the C library and TearDown has to bring back the right one.
  void SetUp() override {
    const char* old = getenv("TZ");
    m_hadTz = old != nullptr;
    // The text is copied at once: a later setenv or unsetenv may overwrite the storage that getenv
    // points to.
    if (old) m_oldTz = old;
  }
  void TearDown() override {
    if (m_hadTz) {
      setenv("TZ", m_oldTz.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library keeps the zone it last read, so changing the variable alone could leave the
    // test's zone in force for the tests that follow.
    tzset();
  }
  // May be called repeatedly within one test, since SetUp has already saved the original value.
  // The final 1 makes setenv replace a zone set by an earlier call. Call it before At and Show,
  // which convert through whichever zone is current.
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool m_hadTz = false;
  std::string m_oldTz;
};

// "YYYY-MM-DD HH:MM:SS" in local time.
LTime At(const char* text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // All six numbers must be read. EXPECT is used here because the ASSERT macros return without a
  // value and so can't be used in a function that returns one.
  EXPECT_EQ(sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << text;
  LTime time = 0;
  // Year and month go in as written, without the offsets that struct tm needs. The conversion uses
  // the zone in force now, so the same text gives different times after different UseZone calls.
  EXPECT_NE(LMakeTime(&time, y, mo, d, h, mi, s), -1) << text;
  return time;
}

// Turns a time back into the form that At reads. Comparing text lets the tables state bounds as
// local dates instead of seconds worked out for each zone, and a failed check then prints a
// readable date.
std::string Show(LTime time) {
  LShortString date, clock;
  LFormatDateTime(time, date, clock);
  return std::string(date.c_str()) + " " + clock.c_str();
}

// Names the functions under test in two families: the first six write a separate start and end,
// the others fill an LPeriod. The enum is unscoped, so a kind can be streamed into a failure
// message as its number.
enum Kind {
  kToday, kYesterday, kThisWeek, kLastWeek, kThisMonth, kLastMonth,
  kDay, kPreviousDay, kWeek, kPreviousWeek, kMonth, kPreviousMonth, kYear, kPreviousYear, kQuarter,
  kPreviousQuarter, kFiscal, kPreviousFiscal,
};

// Gives functions of different signatures one form so that a table row can pick any of them. The
// start and end family is handed the two fields of p, which lets the caller read both families'
// results in the same way. The fiscal argument matters for the last two kinds only.
bool Compute(Kind kind, LTime time, LFiscalYearEnd fiscal, LPeriod* p) {
  switch (kind) {
    case kToday: return GetTodayRange(&p->m_start, &p->m_end, time);
    case kYesterday: return GetYesterdayRange(&p->m_start, &p->m_end, time);
    case kThisWeek: return GetThisWeekRange(&p->m_start, &p->m_end, time);
    case kLastWeek: return GetLastWeekRange(&p->m_start, &p->m_end, time);
    case kThisMonth: return GetThisMonthRange(&p->m_start, &p->m_end, time);
    case kLastMonth: return GetLastMonthRange(&p->m_start, &p->m_end, time);
    case kDay: return GetDayRange(p, time);
    case kPreviousDay: return GetPreviousDayRange(p, time);
    case kWeek: return GetWeekRange(p, time);
    case kPreviousWeek: return GetPreviousWeekRange(p, time);
    case kMonth: return GetMonthRange(p, time);
    case kPreviousMonth: return GetPreviousMonthRange(p, time);
    case kYear: return GetYearRange(p, time);
    case kPreviousYear: return GetPreviousYearRange(p, time);
    case kQuarter: return GetQuarterRange(p, time);
    case kPreviousQuarter: return GetPreviousQuarterRange(p, time);
    case kFiscal: return GetFiscalYearRange(p, time, fiscal);
    case kPreviousFiscal: return GetPreviousFiscalYearRange(p, time, fiscal);
  }
  // Reached only by a value that is no enumerator; false then fails the caller's check.
  return false;
}

// One row: the function to call, the moment to call it with and the bounds it must give. The three
// texts are local times in the row's zone. The end is inclusive, the last second of the period and
// not the midnight after it.
struct PeriodCase {
  const char* zone;
  Kind kind;
  const char* time;
  // Month and day on which the fiscal year ends, so {6, 30} means a year from 1 July to 30 June.
  LFiscalYearEnd fiscal;
  const char* start;
  const char* end;
};

// Rows with this value expect a year that ends on 30 December, and so one that starts on 31
// December.
constexpr LFiscalYearEnd kDefaultFiscal{};
constexpr const char* kNy = "America/New_York";
constexpr const char* kSydney = "Australia/Sydney";
constexpr const char* kUtc = "UTC";

// Clock changes catch arithmetic in fixed days: 24 hours before 2024-03-11 00:30 in New York is
// 2024-03-09 23:30, because 10 March has 23 hours, so stepping back that way would miss the
// Sunday. A fiscal year starts the day after the previous one ended: with {2, 28} that is
// 2024-02-29 in a leap year but 2099-03-01 in a common one. For the same setting, 2000-01-15 lies
// in the year ending 2000-02-28, so the previous one ends on 1999-02-28.
const PeriodCase kCases[] = {
    // Weeks run Sunday to Saturday; 2024-03-10 is the day New York moves its clocks forward.
    {kNy, kThisWeek, "2024-03-13 10:00:00", kDefaultFiscal, "2024-03-10 00:00:00", "2024-03-16 23:59:59"},
    {kNy, kLastWeek, "2024-03-13 10:00:00", kDefaultFiscal, "2024-03-03 00:00:00", "2024-03-09 23:59:59"},
    {kNy, kThisWeek, "2024-03-17 00:30:00", kDefaultFiscal, "2024-03-17 00:00:00", "2024-03-23 23:59:59"},
    {kNy, kThisWeek, "2024-03-16 23:59:59", kDefaultFiscal, "2024-03-10 00:00:00", "2024-03-16 23:59:59"},
    {kNy, kLastWeek, "2024-03-11 00:30:00", kDefaultFiscal, "2024-03-03 00:00:00", "2024-03-09 23:59:59"},
    {kNy, kWeek, "2024-03-11 00:30:00", kDefaultFiscal, "2024-03-10 00:00:00", "2024-03-16 23:59:59"},
    {kNy, kPreviousWeek, "2024-11-04 00:30:00", kDefaultFiscal, "2024-10-27 00:00:00", "2024-11-02 23:59:59"},
    // The day after a 23-hour day and a 25-hour day itself.
    {kNy, kYesterday, "2024-03-11 09:00:00", kDefaultFiscal, "2024-03-10 00:00:00", "2024-03-10 23:59:59"},
    {kNy, kToday, "2024-11-03 12:00:00", kDefaultFiscal, "2024-11-03 00:00:00", "2024-11-03 23:59:59"},
    {kSydney, kPreviousDay, "2024-10-07 08:00:00", kDefaultFiscal, "2024-10-06 00:00:00", "2024-10-06 23:59:59"},
    // Year ends.
    {kNy, kToday, "2024-12-31 23:59:59", kDefaultFiscal, "2024-12-31 00:00:00", "2024-12-31 23:59:59"},
    {kNy, kYesterday, "2025-01-01 00:00:00", kDefaultFiscal, "2024-12-31 00:00:00", "2024-12-31 23:59:59"},
    {kNy, kThisWeek, "2025-01-01 12:00:00", kDefaultFiscal, "2024-12-29 00:00:00", "2025-01-04 23:59:59"},
    {kNy, kLastMonth, "2024-01-15 12:00:00", kDefaultFiscal, "2023-12-01 00:00:00", "2023-12-31 23:59:59"},
    {kNy, kPreviousMonth, "2024-01-15 12:00:00", kDefaultFiscal, "2023-12-01 00:00:00", "2023-12-31 23:59:59"},
    {kNy, kMonth, "2024-12-31 23:00:00", kDefaultFiscal, "2024-12-01 00:00:00", "2024-12-31 23:59:59"},
    {kNy, kYear, "2024-12-31 23:59:59", kDefaultFiscal, "2024-01-01 00:00:00", "2024-12-31 23:59:59"},
    {kNy, kPreviousYear, "2025-01-01 00:00:00", kDefaultFiscal, "2024-01-01 00:00:00", "2024-12-31 23:59:59"},
    {kNy, kQuarter, "2024-11-30 12:00:00", kDefaultFiscal, "2024-10-01 00:00:00", "2024-12-31 23:59:59"},
    {kNy, kPreviousQuarter, "2024-02-10 12:00:00", kDefaultFiscal, "2023-10-01 00:00:00", "2023-12-31 23:59:59"},
    {kNy, kQuarter, "2024-02-10 12:00:00", kDefaultFiscal, "2024-01-01 00:00:00", "2024-03-31 23:59:59"},
    // Leap years: 2000 and 2024 are, 2100 is not, in both families.
    {kUtc, kThisMonth, "2024-02-10 12:00:00", kDefaultFiscal, "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
    {kUtc, kThisMonth, "2000-02-10 12:00:00", kDefaultFiscal, "2000-02-01 00:00:00", "2000-02-29 23:59:59"},
    {kUtc, kThisMonth, "2100-02-10 12:00:00", kDefaultFiscal, "2100-02-01 00:00:00", "2100-02-28 23:59:59"},
    {kUtc, kLastMonth, "2100-03-10 12:00:00", kDefaultFiscal, "2100-02-01 00:00:00", "2100-02-28 23:59:59"},
    {kUtc, kMonth, "2100-02-28 12:00:00", kDefaultFiscal, "2100-02-01 00:00:00", "2100-02-28 23:59:59"},
    {kUtc, kMonth, "2000-02-01 00:00:00", kDefaultFiscal, "2000-02-01 00:00:00", "2000-02-29 23:59:59"},
    {kUtc, kPreviousMonth, "2024-03-01 00:00:00", kDefaultFiscal, "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
    {kUtc, kYear, "2000-02-29 12:00:00", kDefaultFiscal, "2000-01-01 00:00:00", "2000-12-31 23:59:59"},
    // Fiscal years.
    {kNy, kFiscal, "2024-06-15 12:00:00", {6, 30}, "2023-07-01 00:00:00", "2024-06-30 23:59:59"},
    {kNy, kFiscal, "2024-07-01 00:00:00", {6, 30}, "2024-07-01 00:00:00", "2025-06-30 23:59:59"},
    {kNy, kFiscal, "2024-05-01 12:00:00", kDefaultFiscal, "2023-12-31 00:00:00", "2024-12-30 23:59:59"},
    {kNy, kFiscal, "2024-10-15 12:00:00", {9, 30}, "2024-10-01 00:00:00", "2025-09-30 23:59:59"},
    {kNy, kPreviousFiscal, "2024-10-15 12:00:00", {9, 30}, "2023-10-01 00:00:00", "2024-09-30 23:59:59"},
    {kUtc, kFiscal, "2024-03-05 12:00:00", {2, 28}, "2024-02-29 00:00:00", "2025-02-28 23:59:59"},
    {kUtc, kFiscal, "2100-01-15 12:00:00", {2, 28}, "2099-03-01 00:00:00", "2100-02-28 23:59:59"},
    {kUtc, kPreviousFiscal, "2000-01-15 12:00:00", {2, 28}, "1998-03-01 00:00:00", "1999-02-28 23:59:59"},
    {kSydney, kFiscal, "2024-07-01 00:00:00", {6, 30}, "2024-07-01 00:00:00", "2025-06-30 23:59:59"},
    // Only the month decides: a time after the fiscal day of the fiscal month still counts in the
    // year that ends on that day.
    {kUtc, kFiscal, "2024-12-31 12:00:00", kDefaultFiscal, "2023-12-31 00:00:00", "2024-12-30 23:59:59"},
    // Damaged settings read as the defaults.
    {kUtc, kFiscal, "2024-05-01 12:00:00", {13, 0}, "2023-12-31 00:00:00", "2024-12-30 23:59:59"},
    {kUtc, kFiscal, "2024-05-01 12:00:00", {-1, 99}, "2023-12-31 00:00:00", "2024-12-30 23:59:59"},
};

TEST_F(PeriodBoundsTest, TableOfPeriods) {
  for (const PeriodCase& c : kCases) {
    // Has to come before At and Show, which both depend on the zone; otherwise a row would be read
    // in the zone of the row before it.
    UseZone(c.zone);
    LPeriod period;
    // EXPECT lets the remaining rows run after a failure, and the message carries zone, kind and
    // time because the loop gives no other hint of which row failed.
    EXPECT_TRUE(Compute(c.kind, At(c.time), c.fiscal, &period)) << c.zone << " " << c.kind << " " << c.time;
    EXPECT_EQ(Show(period.m_start), c.start) << c.zone << " kind " << c.kind << " at " << c.time;
    EXPECT_EQ(Show(period.m_end), c.end) << c.zone << " kind " << c.kind << " at " << c.time;
  }
}

// An unknown code returns false yet still fills both outputs with the given moment, so a caller
// that ignores the result gets an empty span at now and not leftover values.
TEST_F(PeriodBoundsTest, FilterCodesOutsideThePeriodsGiveNowTwice) {
  UseZone(kNy);
  LTime now = At("2024-03-13 10:00:00");
  for (int code : {0, 1, 8, -5, 1000}) {
    // Starts from 1 so that the checks can tell a written value from an untouched one.
    LTime start = 1, end = 1;
    EXPECT_FALSE(GetFilterPeriodRange(code, &start, &end, now)) << code;
    EXPECT_EQ(start, now);
    EXPECT_EQ(end, now);
    // The variant that gives dates follows the same rule: false, with the date of now in both
    // texts.
    LShortString first, last;
    EXPECT_FALSE(GetFilterPeriodDates(code, first, last, now));
    EXPECT_STREQ(first.c_str(), "2024-03-13");
    EXPECT_STREQ(last.c_str(), "2024-03-13");
  }
  // 2024-03-13 is a Wednesday, so last week runs from Sunday the 3rd to Saturday the 9th.
  LShortString first, last;
  EXPECT_TRUE(GetFilterPeriodDates(kFilterPeriodLastWeek, first, last, now));
  EXPECT_STREQ(first.c_str(), "2024-03-03");
  EXPECT_STREQ(last.c_str(), "2024-03-09");
  LTime start = 0, end = 0;
  EXPECT_TRUE(GetFilterPeriodRange(kFilterPeriodThisMonth, &start, &end, now));
  EXPECT_EQ(Show(end), "2024-03-31 23:59:59");
}

// A time that can't be turned into a date clears both bounds to 0. This differs from an unknown
// filter code, which returns false as well but leaves now in both. The first value falls in about
// the year 14645.
TEST_F(PeriodBoundsTest, TimesWithoutALocalDateGiveNoPeriod) {
  UseZone(kUtc);
  // Beyond year 9999, and beyond what the system can break into a date at all.
  for (LTime time : {static_cast<LTime>(400000000000), INT64_MAX, INT64_MIN}) {
    // Non-zero bounds to begin with, so the zeros below prove that the failing call wrote them.
    LPeriod period{5, 5};
    EXPECT_FALSE(GetMonthRange(&period, time)) << time;
    EXPECT_EQ(period.m_start, 0);
    EXPECT_EQ(period.m_end, 0);
    EXPECT_FALSE(GetFiscalYearRange(&period, time, kDefaultFiscal));
    EXPECT_EQ(period.m_end, 0);
    // The code is a known one here; the time alone makes the call fail, and the outputs become 0,
    // not the time passed in.
    LTime start = 5, end = 5;
    EXPECT_FALSE(GetFilterPeriodRange(kFilterPeriodToday, &start, &end, time));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
  }
}

// The journal periods from a day at noon: months end by the Gregorian rule (2100 is no leap
// year), weeks run Sunday to Saturday across a month's end.
TEST(JournalPeriodDatesTest, PeriodsFollowTheCalendar) {
  // By the rows, code 2 is the day before, 3 and 4 are this week and last week, 5 and 6 are this
  // month and last month, and 0 and 7 give two empty texts. 2024-03-01 is a Friday, so its week
  // runs from Sunday 25 February to Saturday 2 March.
  struct Case {
    int year, month, day, code;
    const char* start;
    const char* end;
  } const cases[] = {
      {2100, 3, 10, 6, "2100-02-01", "2100-02-28"}, {2024, 3, 10, 6, "2024-02-01", "2024-02-29"},
      {2000, 2, 10, 5, "2000-02-01", "2000-02-29"}, {2025, 1, 15, 6, "2024-12-01", "2024-12-31"},
      {2024, 3, 1, 2, "2024-02-29", "2024-02-29"},  {2024, 3, 1, 3, "2024-02-25", "2024-03-02"},
      {2024, 3, 1, 4, "2024-02-18", "2024-02-24"},  {2024, 3, 1, 0, "", ""},
      {2024, 3, 1, 7, "", ""},
  };
  for (const Case& c : cases) {
    struct tm day = {};
    // struct tm counts years from 1900 and months from 0.
    day.tm_year = c.year - 1900;
    day.tm_mon = c.month - 1;
    day.tm_mday = c.day;
    // Noon keeps the date the same even if the clock is shifted by an hour.
    day.tm_hour = 12;
    // A negative value lets mktime find out whether daylight saving applies; the 0 left by the
    // initialiser would claim standard time.
    day.tm_isdst = -1;
    std::string start, end;
    LJournalPeriodDates(c.code, mktime(&day), start, end);
    EXPECT_EQ(start, c.start) << c.year << "-" << c.month << "-" << c.day << " code " << c.code;
    EXPECT_EQ(end, c.end) << c.year << "-" << c.month << "-" << c.day << " code " << c.code;
  }
}

}  // namespace

#include "business/context/profile.h"
#include "tests/business/context/business_fixture.h"

namespace {

// Takes its business folder from LBusinessTest and not the TZ handling of PeriodBoundsTest, so the
// test sets the zone itself. At and Show are shared with the tests above.
class FiscalSettingsTest : public LBusinessTest {};

// Follows the fiscal year end from the stored Company record to the computed bounds. The profile
// stays open while the record is rewritten, so each read has to pick up the new text.
TEST_F(FiscalSettingsTest, CompanyRecordDecidesAndDamageReadsAsDefaults) {
  setenv("TZ", "UTC", 1);
  tzset();
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  LTime time = At("2024-06-15 12:00:00");
  LPeriod period;
  // No Company record: 12 and 30, and reading creates no table folder.
  ASSERT_TRUE(GetFiscalYearRange(&period, time, profile));
  EXPECT_EQ(Show(period.m_start), "2023-12-31 00:00:00");
  EXPECT_EQ(Show(period.m_end), "2024-12-30 23:59:59");
  EXPECT_FALSE(LTestExists(m_business + "/Misc"));

  // With a year end of 30 June, 15 June 2024 is still in the year that began on 1 July 2023, and
  // the previous year lies exactly one year earlier.
  WriteMisc(m_business, "Company", "FiscalYearEnd=6&FiscalYearEndDay=30");
  ASSERT_TRUE(GetFiscalYearRange(&period, time, profile));
  EXPECT_EQ(Show(period.m_start), "2023-07-01 00:00:00");
  EXPECT_EQ(Show(period.m_end), "2024-06-30 23:59:59");
  ASSERT_TRUE(GetPreviousFiscalYearRange(&period, time, profile));
  EXPECT_EQ(Show(period.m_start), "2022-07-01 00:00:00");
  EXPECT_EQ(Show(period.m_end), "2023-06-30 23:59:59");

  // Three kinds of damage: numbers out of range, text that is no number, and a broken percent
  // escape with the day missing altogether.
  for (const char* damaged : {"FiscalYearEnd=13&FiscalYearEndDay=0", "FiscalYearEnd=six&FiscalYearEndDay=3x",
                              "FiscalYearEnd=%G1"}) {
    WriteMisc(m_business, "Company", damaged);
    // Read directly, so that month and day are each checked and a default in one can't hide a
    // wrong value in the other.
    LFiscalYearEnd fiscal = ReadFiscalYearEnd(profile);
    EXPECT_EQ(fiscal.m_month, 12) << damaged;
    EXPECT_EQ(fiscal.m_day, 30) << damaged;
  }
  profile.CloseTables();
  unsetenv("TZ");
  tzset();
}

}  // namespace
