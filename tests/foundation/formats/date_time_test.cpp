#include "foundation/formats/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/scoped_locale.h"

namespace {

// Runs a test in one time zone (TZ set and tzset called), restoring the previous zone afterwards.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    const char* old = getenv("TZ");
    m_hadOld = old != nullptr;
    if (old) m_old = old;
    // A null zone is TZ unset: the system's zone file.
    if (zone)
      setenv("TZ", zone, 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ~ScopedZone() {
    if (m_hadOld) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool m_hadOld = false;
  std::string m_old;
};

// The local calendar fields of a time value as "YYYY-MM-DD HH:MM:SS".
std::string Local(LTime time) {
  time_t t = static_cast<time_t>(time);
  struct tm fields;
  if (!localtime_r(&t, &fields)) return "?";
  char text[64];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
  return text;
}

// A UTC instant as a time value.
LTime Utc(int year, int month, int day, int hour, int minute, int second) {
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return static_cast<LTime>(timegm(&fields));
}

const char* const kZones[] = {"Europe/London", "America/St_Johns", "Australia/Lord_Howe", "UTC"};

}  // namespace

TEST(DateTime, ZeroIsNoDate) {
  LShortString date("x"), time("y"), text("z");
  LFormatDateTime(0, date, time);
  EXPECT_STREQ(date, "");
  EXPECT_STREQ(time, "");
  LFormatDate(0, date);
  EXPECT_STREQ(date, "");
  LTime zero = 0;
  LFormatShortDate(&zero, text);
  EXPECT_STREQ(text, "");
  LFormatTimeDashed(0, text);
  EXPECT_STREQ(text, "");
  LTime value = 12345;
  LParseDate(&value, "");
  EXPECT_EQ(value, 0);
  value = 12345;
  LParseDateTimeText(&value, nullptr);
  EXPECT_EQ(value, 0);
  value = 12345;
  LParseFreeDate(&value, "");
  EXPECT_EQ(value, 0);
  LFormatShortDateText(nullptr, "", text);
  EXPECT_STREQ(text, "");
}

TEST(DateTime, StoredDatesReadTheSameInEveryZone) {
  struct Case {
    const char* text;
    const char* local;
  } cases[] = {
      {"2024-03-07", "2024-03-07 12:00:00"}, {"2024-3-7", "2024-03-07 12:00:00"},
      {"2024", "2024-01-01 12:00:00"},       {"2024-02-30", "2024-03-01 12:00:00"},
      {"2023-02-29", "2023-03-01 12:00:00"}, {"abc", "2000-01-01 12:00:00"},
      {"24-05-01", "2024-05-01 12:00:00"},   {"125-01-01", "2025-01-01 12:00:00"},
      {"99-12-31", "1999-12-31 12:00:00"},   {"2024-13-01", "2025-01-01 12:00:00"},
      {"2024-03-07xyz", "2024-03-07 12:00:00"}, {" 2024- 3- 7", "2024-03-07 12:00:00"},
      {"2024/03/07", "2024-01-01 12:00:00"},
  };
  for (const char* zone : kZones) {
    ScopedZone scoped(zone);
    for (const Case& c : cases) {
      LTime value = 0;
      LParseDate(&value, c.text);
      EXPECT_EQ(Local(value), c.local) << zone << " " << c.text;
    }
    LTime value = 0;
    LParseDateTime(&value, "2024-03-07", "23:59:59");
    EXPECT_EQ(Local(value), "2024-03-07 23:59:59") << zone;
    LParseDateTime(&value, "2024-03-07", "");
    EXPECT_EQ(Local(value), "2024-03-07 00:00:00") << zone;
    LParseDateTime(&value, "2024-03-07", "7:5");
    EXPECT_EQ(Local(value), "2024-03-07 07:05:00") << zone;
    LParseDateTimeText(&value, "2024-03-07 18:30:15");
    EXPECT_EQ(Local(value), "2024-03-07 18:30:15") << zone;
    LParseDateTimeText(&value, "2024-03-07");
    EXPECT_EQ(Local(value), "2024-03-07 12:00:00") << zone;
  }
}

TEST(DateTime, LocalTimeFollowsTheZoneOffset) {
  struct Case {
    const char* zone;
    const char* date;
    const char* time;
    LTime utc;
  } cases[] = {
      {"Europe/London", "2024-01-15", "12:00:00", Utc(2024, 1, 15, 12, 0, 0)},
      {"Europe/London", "2024-07-15", "12:00:00", Utc(2024, 7, 15, 11, 0, 0)},
      {"America/St_Johns", "2024-01-15", "12:00:00", Utc(2024, 1, 15, 15, 30, 0)},
      {"America/St_Johns", "2024-07-15", "12:00:00", Utc(2024, 7, 15, 14, 30, 0)},
      {"Australia/Lord_Howe", "2024-01-15", "12:00:00", Utc(2024, 1, 15, 1, 0, 0)},
      {"Australia/Lord_Howe", "2024-07-15", "12:00:00", Utc(2024, 7, 15, 1, 30, 0)},
  };
  for (const Case& c : cases) {
    ScopedZone scoped(c.zone);
    LTime value = 0;
    LParseDateTime(&value, c.date, c.time);
    EXPECT_EQ(value, c.utc) << c.zone << " " << c.date;
    LShortString date, time;
    LFormatDateTime(value, date, time);
    EXPECT_STREQ(date, c.date);
    EXPECT_STREQ(time, c.time);
  }
}

TEST(DateTime, DaysAroundDaylightSavingChanges) {
  // Length of the local day starting at 00:00:00, in seconds.
  struct Case {
    const char* zone;
    const char* day;
    const char* next;
    LTime length;
  } cases[] = {
      {"Europe/London", "2024-03-31", "2024-04-01", 23 * 3600},
      {"Europe/London", "2024-10-27", "2024-10-28", 25 * 3600},
      {"Europe/London", "2024-06-01", "2024-06-02", 24 * 3600},
      {"America/St_Johns", "2024-03-10", "2024-03-11", 23 * 3600},
      {"America/St_Johns", "2024-11-03", "2024-11-04", 25 * 3600},
      {"Australia/Lord_Howe", "2024-04-07", "2024-04-08", 24 * 3600 + 1800},
      {"Australia/Lord_Howe", "2024-10-06", "2024-10-07", 23 * 3600 + 1800},
  };
  for (const Case& c : cases) {
    ScopedZone scoped(c.zone);
    LTime start = 0, last = 0, next = 0, noon = 0;
    LParseDateTime(&start, c.day, "00:00:00");
    LParseDateTime(&last, c.day, "23:59:59");
    LParseDateTime(&next, c.next, "00:00:00");
    LParseDate(&noon, c.day);
    EXPECT_EQ(next - start, c.length) << c.zone << " " << c.day;
    EXPECT_EQ(last + 1, next) << c.zone << " " << c.day;
    EXPECT_EQ(Local(noon), std::string(c.day) + " 12:00:00") << c.zone;
    // Moving by whole months keeps the local time of day across the change.
    EXPECT_EQ(Local(LAddMonths(&noon, -1)).substr(11), "12:00:00") << c.zone << " " << c.day;
    EXPECT_EQ(Local(LAddMonths(&noon, 1)).substr(11), "12:00:00") << c.zone << " " << c.day;
    EXPECT_EQ(Local(LAddMonths(&noon, 12)).substr(8), std::string(c.day).substr(8) + " 12:00:00") << c.zone;
  }
}

TEST(DateTime, FormatThenParseRoundTripsEveryDay) {
  for (const char* zone : kZones) {
    ScopedZone scoped(zone);
    LTime day = 0;
    ASSERT_NE(LMakeTime(&day, 2023, 1, 1, 12, 0, 0), -1);
    for (int i = 0; i < 3 * 366; ++i) {
      LShortString date, time;
      LFormatDateTime(day, date, time);
      LTime back = 0;
      LParseDate(&back, date);
      ASSERT_EQ(back, day) << zone << " " << date.c_str();
      LParseDateTime(&back, date, time);
      ASSERT_EQ(back, day) << zone << " " << date.c_str();
      ASSERT_TRUE(LIsValidDateText(date)) << date.c_str();
      // The next day at noon, whatever the length of this one.
      LTime next = day + 36 * 3600;
      LShortString nextDate;
      LFormatDate(next, nextDate);
      LParseDate(&day, nextDate);
    }
  }
}

TEST(DateTime, ValidDateTexts) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},           {"2024-02-29", true}, {"2000-02-29", true},  {"2023-02-29", false},
      {"1900-02-29", false}, {"3000-01-01", false}, {"2999-12-31", true}, {"1969-12-31", false},
      {"1970-01-01", true}, {"24-05-01", false},  {"2024-04-31", false}, {"2024-00-10", false},
      {"2024-12-00", false}, {"2024-1-5", true},   {"2024-01-05 junk", true}, {"abc", false},
      {"2024", false},      {"2024-13-01", false}, {"99999999999-01-01", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LIsValidDateText(c.text), c.valid) << c.text;
  }
  EXPECT_TRUE(LIsValidDateText(nullptr));
}

TEST(DateTime, DaysInMonth) {
  struct Case {
    int year, month, days;
  } cases[] = {{2100, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 2, 28}, {2024, 4, 30},
               {2024, 1, 31}, {2024, 12, 31}, {2024, 13, 0}, {2024, 0, 0},  {2024, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(LGetDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
}

TEST(DateTime, MakeTimeUsesTheYearRuleAndRollsOver) {
  ScopedZone scoped("Europe/London");
  struct Case {
    int year, month, day, hour;
    const char* local;
  } cases[] = {
      {0, 1, 1, 0, "2000-01-01 00:00:00"},   {69, 6, 1, 0, "2069-06-01 00:00:00"},
      {70, 6, 1, 0, "1970-06-01 00:00:00"},  {99, 6, 1, 0, "1999-06-01 00:00:00"},
      {125, 6, 1, 0, "2025-06-01 00:00:00"}, {2024, 4, 31, 0, "2024-05-01 00:00:00"},
      {2024, 13, 1, 0, "2025-01-01 00:00:00"}, {2024, 1, 1, 25, "2024-01-02 01:00:00"},
      {-5, 1, 1, 0, "1995-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    LTime value = 0;
    LTime result = LMakeTime(&value, c.year, c.month, c.day, c.hour, 0, 0);
    EXPECT_EQ(result, value);
    EXPECT_EQ(Local(value), c.local) << c.year;
  }
  // Extreme fields neither overflow nor write a value that mktime did not make.
  LTime value = 77;
  LTime result = LMakeTime(&value, 2147483647, 2147483647, 2147483647, 2147483647, 0, 0);
  if (result == -1) {
    EXPECT_EQ(value, 77);
  }
}

namespace {

// Local time minus UTC at instant t, leap seconds included.
LTime ZoneOffsetAt(LTime t) {
  const time_t instant = static_cast<time_t>(t);
  struct tm fields;
  if (!localtime_r(&instant, &fields)) return 0;
  return static_cast<LTime>(timegm(&fields)) - t;
}

// mktime of local fields after a call of its own on the local time of primer: mktime's first guess
// is the offset its call before found, so that a local time the clocks skip or repeat may have
// another answer after a summer time than after a winter one.
LTime MktimeAfter(LTime primer, const struct tm& local) {
  const time_t instant = static_cast<time_t>(primer);
  struct tm fields;
  localtime_r(&instant, &fields);
  fields.tm_isdst = -1;
  (void)mktime(&fields);
  fields = local;
  fields.tm_isdst = -1;
  return static_cast<LTime>(mktime(&fields));
}

LTime MakeTimeAfter(LTime primer, const struct tm& local) {
  const time_t instant = static_cast<time_t>(primer);
  struct tm fields;
  localtime_r(&instant, &fields);
  fields.tm_isdst = -1;
  (void)mktime(&fields);
  return LMakeTime(nullptr, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec);
}

// The local fields of local seconds counted as if UTC.
struct tm LocalFields(LTime local) {
  const time_t asUtc = static_cast<time_t>(local);
  struct tm fields;
  gmtime_r(&asUtc, &fields);
  return fields;
}

}  // namespace

TEST(DateTime, LocalTimesAreWhatMktimeMakesInEveryZone) {
  // Zones with summer time of an hour, of half an hour, of two, and below standard time; with
  // changes at midnight, whole days skipped (Apia 2011, Kiritimati 1994) and leap seconds; POSIX
  // rules; the empty zone (UTC) and TZ unset (the system's zone file).
  const char* const zones[] = {"UTC", "Europe/London", "Europe/Dublin", "America/New_York", "America/Havana",
                               "America/Sao_Paulo", "Australia/Lord_Howe", "Antarctica/Troll", "Pacific/Apia",
                               "Pacific/Kiritimati", "Africa/Casablanca", "Asia/Kolkata", "right/Europe/Paris",
                               "EST5EDT,M3.2.0,M11.1.0", "<+0330>-3:30", "", nullptr};
  const LTime first = Utc(1900, 1, 1, 0, 0, 0), last = Utc(2040, 1, 1, 0, 0, 0);
  for (const char* zone : zones) {
    ScopedZone scoped(zone);
    const std::string name = zone ? zone : "(TZ unset)";
    // The local times tried: around every change of offset (found two days apart, pinned to the
    // second), from an hour before the earlier reading of the change to an hour after the later
    // one, every quarter of an hour, with the midnights and noons of the days around; and every
    // 41st day's midnight and noon.
    std::vector<LTime> locals;
    LTime before = ZoneOffsetAt(first);
    for (LTime probe = first; probe < last; probe += 2 * 86400) {
      const LTime next = probe + 2 * 86400, after = ZoneOffsetAt(next);
      if (after == before) continue;
      LTime low = probe, high = next;
      while (high - low > 1) {
        const LTime middle = low + (high - low) / 2;
        (ZoneOffsetAt(middle) == before ? low : high) = middle;
      }
      const LTime from = high + std::min(before, after) - 3600, to = high + std::max(before, after) + 3600;
      for (LTime local = from - from % 900; local <= to; local += 900) locals.push_back(local);
      const LTime midnight = (high + before) - ((high + before) % 86400 + 86400) % 86400;
      for (LTime day = midnight - 86400; day <= midnight + 86400; day += 86400) {
        locals.push_back(day);
        locals.push_back(day + 12 * 3600);
      }
      before = after;
    }
    for (LTime day = first; day < last; day += 41 * 86400) {
      locals.push_back(day);
      locals.push_back(day + 12 * 3600);
    }
    int wrong = 0;
    for (const LTime local : locals) {
      const struct tm fields = LocalFields(local);
      // After a winter time and after a summer time of the same year.
      for (const LTime primer : {Utc(fields.tm_year + 1900, 1, 15, 12, 0, 0), Utc(fields.tm_year + 1900, 7, 15, 12, 0, 0)}) {
        const LTime expected = MktimeAfter(primer, fields);
        const LTime made = MakeTimeAfter(primer, fields);
        if (made != expected && ++wrong <= 5) {
          char text[64];
          strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
          ADD_FAILURE() << name << " " << text << ": " << made << ", mktime " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << name << ": of " << locals.size() * 2;
    // Fields beyond their ranges roll over as mktime rolls them.
    const struct tm rolled[] = {LocalFields(Utc(2024, 3, 10, 2, 30, 0)), LocalFields(Utc(2024, 11, 3, 1, 30, 0))};
    for (const struct tm& base : rolled) {
      for (const int shift : {-400, -13, -1, 1, 13, 400}) {
        struct tm fields = base;
        fields.tm_mon += shift;
        fields.tm_mday += shift;
        fields.tm_hour += shift;
        fields.tm_min += shift;
        const LTime primer = Utc(2024, 1, 15, 12, 0, 0);
        EXPECT_EQ(MakeTimeAfter(primer, fields), MktimeAfter(primer, fields)) << name << " shift " << shift;
      }
    }
  }
}

TEST(DateTime, AChangeOfTheZoneIsSeenAtTheNextConversion) {
  ScopedZone scoped("Europe/London");
  LTime value = 0;
  LParseDateTime(&value, "2024-07-15", "12:00:00");
  EXPECT_EQ(value, Utc(2024, 7, 15, 11, 0, 0));
  // TZ changed without tzset: the conversion reads the new zone as mktime would.
  setenv("TZ", "Asia/Tokyo", 1);
  LParseDateTime(&value, "2024-07-15", "12:00:00");
  EXPECT_EQ(value, Utc(2024, 7, 15, 3, 0, 0));
  LShortString date, time;
  LFormatDateTime(value, date, time);
  EXPECT_STREQ(time, "12:00:00");
  setenv("TZ", "America/New_York", 1);
  LParseDateTime(&value, "2024-07-15", "12:00:00");
  EXPECT_EQ(value, Utc(2024, 7, 15, 16, 0, 0));
}

TEST(DateTime, AddMonths) {
  ScopedZone scoped("Australia/Lord_Howe");
  struct Case {
    const char* date;
    const char* time;
    int64_t months;
    const char* local;
  } cases[] = {
      {"2024-03-31", "10:15:00", -1, "2024-02-29 10:15:00"},
      {"2024-01-15", "12:00:00", -13, "2022-12-15 12:00:00"},
      {"2024-12-31", "12:00:00", 14, "2026-02-28 12:00:00"},
      {"2024-01-31", "00:00:00", 1, "2024-02-29 00:00:00"},
      {"2023-01-31", "00:00:00", 1, "2023-02-28 00:00:00"},
      {"2024-01-15", "12:00:00", -1, "2023-12-15 12:00:00"},
      {"2024-01-15", "12:00:00", -12, "2023-01-15 12:00:00"},
      {"2024-01-15", "12:00:00", -24, "2022-01-15 12:00:00"},
      {"2024-01-15", "12:00:00", 0, "2024-01-15 12:00:00"},
      {"2024-12-15", "12:00:00", 1, "2025-01-15 12:00:00"},
      {"2024-03-15", "23:30:00", 7, "2024-10-15 23:30:00"},
      {"2024-05-31", "08:00:00", 1200, "2124-05-31 08:00:00"},
  };
  for (const Case& c : cases) {
    LTime value = 0;
    LParseDateTime(&value, c.date, c.time);
    LTime original = value;
    LTime moved = LAddMonths(&value, c.months);
    EXPECT_EQ(value, original);
    EXPECT_EQ(Local(moved), c.local) << c.date << " " << c.months;
  }
  LTime value = 0;
  LParseDate(&value, "2024-01-15");
  EXPECT_EQ(LAddMonths(&value, INT64_MAX), -1);
  EXPECT_EQ(LAddMonths(&value, INT64_MIN), -1);
}

TEST(DateTime, SetTimeOfDay) {
  ScopedZone scoped("Europe/London");
  LTime value = 0;
  LParseDate(&value, "2024-07-10");
  LSetTimeOfDay(&value, 9 * 3600 + 5 * 60 + 7);
  EXPECT_EQ(Local(value), "2024-07-10 09:05:07");
  LSetTimeOfDay(&value, 86400 + 3600);
  EXPECT_EQ(Local(value), "2024-07-11 01:00:00");
  // On the day the clocks go forward, an hour that does not exist is moved by the system, and the
  // day stays the same.
  LParseDate(&value, "2024-03-31");
  LSetTimeOfDay(&value, 3600 + 1800);
  EXPECT_EQ(Local(value).substr(0, 10), "2024-03-31");
  LSetTimeOfDay(&value, 3 * 3600);
  EXPECT_EQ(Local(value), "2024-03-31 03:00:00");
  // Zero means now.
  value = 0;
  LSetTimeOfDay(&value, 0);
  EXPECT_NE(value, 0);
  EXPECT_EQ(Local(value).substr(11), "00:00:00");
  // A huge count of seconds leaves the value as it was.
  LTime kept = value;
  LSetTimeOfDay(&value, INT64_MAX);
  EXPECT_EQ(value, kept);
}

TEST(DateTime, FreeDatesInEachOrder) {
  struct Case {
    const char* text;
    int order;
    const char* local;  // nullptr: no date (0)
  } cases[] = {
      {"7/3/24", kDateOrderDayMonthYear, "2024-03-07 00:00:00"},
      {"7.3", kDateOrderDayMonthYear, "2000-03-07 00:00:00"},
      {"07.03.2024", kDateOrderDayMonthYear, "2024-03-07 00:00:00"},
      {"3/7/2024", kDateOrderMonthDayYear, "2024-03-07 00:00:00"},
      {"12", kDateOrderMonthDayYear, "2000-12-01 00:00:00"},
      {"24/3/7", kDateOrderYearMonthDay, "2024-03-07 00:00:00"},
      {" 3 / 7 / 24 ", kDateOrderMonthDayYear, "2024-03-07 00:00:00"},
      {"3\\7\\24", kDateOrderMonthDayYear, "2024-03-07 00:00:00"},
      {"abc", kDateOrderMonthDayYear, nullptr},
      {"   ", kDateOrderDayMonthYear, nullptr},
      // A date typed in the stored form is that date in every order.
      {"2024-03-07", kDateOrderYearMonthDay, "2024-03-07 00:00:00"},
      {"2024-03-07", kDateOrderDayMonthYear, "2024-03-07 00:00:00"},
      {"2024-03-07", kDateOrderMonthDayYear, "2024-03-07 00:00:00"},
      {" 2024-3-7", kDateOrderMonthDayYear, "2024-03-07 00:00:00"},
      {"2024-03-07 18:00", kDateOrderDayMonthYear, "2024-03-07 00:00:00"},
      {"2024-02-30", kDateOrderDayMonthYear, "2024-03-01 00:00:00"},
      // A time after the date does not run into the year.
      {"07/03/2024 10:30", kDateOrderDayMonthYear, "2024-03-07 00:00:00"},
      {"3/7/24 9:15:00", kDateOrderMonthDayYear, "2024-03-07 00:00:00"},
      {"7 / 3 / 24", kDateOrderDayMonthYear, "2024-03-07 00:00:00"},
      {"7/3/24abc", kDateOrderDayMonthYear, "2024-03-07 00:00:00"},
      // Other texts with '-' keep the regional reading: the part after '-' is not read.
      {"7/3-2024", kDateOrderDayMonthYear, "2000-03-07 00:00:00"},
      {"20240-03-07", kDateOrderYearMonthDay, "20239-12-01 00:00:00"},
  };
  for (const char* zone : {"Europe/London", "America/St_Johns"}) {
    ScopedZone scoped(zone);
    for (const Case& c : cases) {
      LTime value = 0;
      LParseFreeDateInOrder(&value, c.text, c.order);
      if (c.local) {
        EXPECT_EQ(Local(value), c.local) << zone << " " << c.text << " order " << c.order;
      } else {
        EXPECT_EQ(value, 0) << c.text;
      }
    }
  }
  // Long runs of digits are capped instead of overflowing.
  LTime value = 0;
  LParseFreeDateInOrder(&value, "99999999999999999999/99999999999999/1", kDateOrderDayMonthYear);
}

TEST(DateTime, NormalizeTypedDates) {
  ScopedZone scoped("America/St_Johns");
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {{"2024-03-07", "2024-03-07"}, {"3/7/24", "2024-03-07"}, {"", ""}, {"none", ""},
               {"12/31/1999", "1999-12-31"}};
  // The test programs run in the C locale, whose order is month, day, year.
  ASSERT_EQ(LGetSystemDateOrder(), kDateOrderMonthDayYear);
  for (const Case& c : cases) {
    LShortString stored("x");
    LNormalizeDateText(nullptr, c.typed, stored);
    EXPECT_STREQ(stored, c.stored) << c.typed;
  }
}

TEST(DateTime, ShortDatesAndDashedTimes) {
  ScopedZone scoped("Europe/London");
  LTime value = 0;
  LParseDateTime(&value, "2024-03-07", "08:04:09");
  LShortString text;
  LFormatShortDateInOrder(value, kDateOrderMonthDayYear, text);
  EXPECT_STREQ(text, "03/07/24");
  LFormatShortDateInOrder(value, kDateOrderDayMonthYear, text);
  EXPECT_STREQ(text, "07/03/24");
  LFormatShortDateInOrder(value, kDateOrderYearMonthDay, text);
  EXPECT_STREQ(text, "24/03/07");
  LFormatShortDate(&value, text);
  EXPECT_STREQ(text, "03/07/24");
  LFormatShortDateText(nullptr, "2000-01-02", text);
  EXPECT_STREQ(text, "01/02/00");
  LFormatTimeDashed(value, text);
  EXPECT_STREQ(text, "08-04-09");
}

TEST(DateTime, DateOrderOfFormats) {
  struct Case {
    const char* format;
    int order;
  } cases[] = {
      {"%d.%m.%Y", kDateOrderDayMonthYear}, {"%m/%d/%y", kDateOrderMonthDayYear},
      {"%Y-%m-%d", kDateOrderYearMonthDay}, {"%D", kDateOrderMonthDayYear},
      {"%d/%m/%D", kDateOrderMonthDayYear}, {"%e %b %Y", kDateOrderDayMonthYear},
      {"%B %e, %Y", kDateOrderMonthDayYear}, {"%h %d %y", kDateOrderMonthDayYear},
      {"%y/%b/%d", kDateOrderYearMonthDay}, {"", kDateOrderDayMonthYear},
      {"%m %Y", kDateOrderDayMonthYear},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LDateOrderFromFormat(c.format), c.order) << c.format;
  }
  struct LocaleCase {
    const char* name;
    int order;
  } locales[] = {
      {"C", kDateOrderMonthDayYear},         {"en_US.UTF-8", kDateOrderMonthDayYear},
      {"en_GB.UTF-8", kDateOrderDayMonthYear}, {"de_DE.UTF-8", kDateOrderDayMonthYear},
      {"fr_FR.UTF-8", kDateOrderDayMonthYear}, {"fr_CA.UTF-8", kDateOrderYearMonthDay},
  };
  for (const LocaleCase& c : locales) {
    ScopedLocale scoped(c.name);
    ASSERT_TRUE(scoped.ok()) << c.name;
    EXPECT_EQ(LDetectSystemDateOrder(), c.order) << c.name;
    int order = -1;
    LReadSystemDateOrder(&order);
    EXPECT_EQ(order, c.order) << c.name;
  }
}

TEST(DateTime, BuildDate) {
  ScopedZone scoped("Australia/Lord_Howe");
  EXPECT_EQ(Local(LMakeBuildDate("Mar", " 7", "2024")), "2024-03-07 00:00:00");
  EXPECT_EQ(Local(LMakeBuildDate("Dec", "31", "2025")), "2025-12-31 00:00:00");
  // An unknown month is month 0, which rolls back to December of the year before.
  EXPECT_EQ(Local(LMakeBuildDate("Xyz", "1", "2024")), "2023-12-01 00:00:00");
  LTime built = LGetBuildDate();
  EXPECT_GT(built, Utc(2020, 1, 1, 0, 0, 0));
  EXPECT_EQ(Local(built).substr(11), "00:00:00");
}
