// Date and time text. Map: field scanning shared by the readers; formatting; stored-date readers;
// the free-form reader of typed dates; checks and calendar arithmetic; system date order; build
// date.
#include "foundation/formats/date_time.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/text/scanning.h"
#include "foundation/text/format.h"
#include "foundation/os/locale.h"

namespace {

// Calendar fields are kept within this magnitude, so that the year rule, the zero-based month and
// every sum below stay far from the limits of int.
constexpr int64_t kFieldLimit = 1000000000;

int ClampField(int64_t value) {
  if (value > kFieldLimit) return static_cast<int>(kFieldLimit);
  if (value < -kFieldLimit) return static_cast<int>(-kFieldLimit);
  return static_cast<int>(value);
}

// Reads one "%d" conversion at *cursor the way the C scanner does: blanks and control bytes are
// skipped, then an optional sign and at least one digit. On a match stores the value (kept within
// kFieldLimit) and moves the cursor past the digits; otherwise returns false and leaves both.
bool ScanInt(const char** cursor, int* value) {
  const char* p = *cursor;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  const char* number = p;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  *value = ClampField(LParseInt64(number));
  *cursor = p;
  return true;
}

// Reads up to count integers separated by the literal bytes of separators (separators[i] stands
// between value i and i + 1; a blank there matches any run of white space, also an empty one).
// Reading stops at the first part that does not match; the values read so far are stored.
void ScanFields(const char* text, const char* separators, int* const* values, int count) {
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      char separator = separators[i - 1];
      if (separator == ' ') {
        while (isspace(static_cast<unsigned char>(*p))) ++p;
      } else if (*p == separator) {
        ++p;
      } else {
        return;
      }
    }
    if (!ScanInt(&p, values[i])) return;
  }
}

int ApplyYearRule(int year) {
  if (year < 70) return year + 2000;
  if (year < 1900) return year + 1900;
  return year;
}

// mktime of local fields with the month 1-12 and the year by the year rule; -1 on failure.
// mktime reads the time zone again at every call (at least the zone file's status), and the
// documents of one list or one payment share a few dates: each thread keeps its last results, for
// the same TZ value and for at most a second, so that a change of the zone is seen within that.
struct MadeTime {
  int fields[6] = {0, 0, 0, 0, 0, 0};
  std::string zone;
  int64_t second = -1;
  LTime result = 0;
};

int64_t CoarseSecond() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t(now.tv_sec);
}

LTime MakeLocalUncached(int year, int month, int day, int hour, int minute, int second);

LTime MakeLocal(int year, int month, int day, int hour, int minute, int second) {
  thread_local MadeTime kept[64];
  const int fields[6] = {year, month, day, hour, minute, second};
  const char* zone = getenv("TZ");
  const unsigned slot = (unsigned(year) * 372u + unsigned(month) * 31u + unsigned(day) + unsigned(hour) * 7u +
                         unsigned(minute) * 13u + unsigned(second) * 17u) % 64u;
  MadeTime& entry = kept[slot];
  const int64_t now = CoarseSecond();
  if (entry.second == now && memcmp(entry.fields, fields, sizeof fields) == 0 && entry.zone == (zone ? zone : "\x01"))
    return entry.result;
  entry.result = MakeLocalUncached(year, month, day, hour, minute, second);
  memcpy(entry.fields, fields, sizeof fields);
  entry.zone = zone ? zone : "\x01";
  entry.second = now;
  return entry.result;
}

LTime MakeLocalUncached(int year, int month, int day, int hour, int minute, int second) {
  struct tm fields;
  memset(&fields, 0, sizeof fields);
  fields.tm_year = ApplyYearRule(year) - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return static_cast<LTime>(mktime(&fields));
}

bool BreakLocal(LTime time, struct tm* fields) {
  time_t t = static_cast<time_t>(time);
  return localtime_r(&t, fields) != nullptr;
}

// Reads a stored date text with the given starting hour; the time text, when given, is read
// after it. Leaves *time alone when mktime fails.
void ReadStoredDate(LTime* time, const char* dateText, const char* timeText, int startHour, bool withTime) {
  if (!dateText || !*dateText) {
    *time = 0;
    return;
  }
  int year = 0, month = 1, day = 1, hour = startHour, minute = 0, second = 0;
  if (withTime) {
    int* values[] = {&year, &month, &day, &hour, &minute, &second};
    ScanFields(dateText, "-- ::", values, 6);
  } else {
    int* values[] = {&year, &month, &day};
    ScanFields(dateText, "--", values, 3);
  }
  if (timeText) {
    int* values[] = {&hour, &minute, &second};
    ScanFields(timeText, "::", values, 3);
  }
  LTime result = MakeLocal(year, month, day, hour, minute, second);
  if (result != -1) *time = result;
}

// A text that starts (after blanks) with a stored date: four digits, '-', one or two digits,
// '-', one or two digits, and then no further digit.
bool StartsWithStoredDate(const char* text, int* year, int* month, int* day) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  auto digits = [&p](int least, int most) {
    int n = 0;
    while (n < most && p[n] >= '0' && p[n] <= '9') ++n;
    if (n < least || (p[n] >= '0' && p[n] <= '9')) return false;
    p += n;
    return true;
  };
  const char* start = p;
  if (!digits(4, 4) || *p++ != '-') return false;
  const char* monthStart = p;
  if (!digits(1, 2) || *p++ != '-') return false;
  const char* dayStart = p;
  if (!digits(1, 2)) return false;
  *year = static_cast<int>(LParseInt64(start));
  *month = static_cast<int>(LParseInt64(monthStart));
  *day = static_cast<int>(LParseInt64(dayStart));
  return true;
}

std::atomic<int> g_systemDateOrder{-1};

// Position of the first of the given markers in format, or -1 when none occurs.
long FindMarker(const char* format, const char* a, const char* b = nullptr) {
  const char* hit = strstr(format, a);
  if (b) {
    const char* other = strstr(format, b);
    if (other && (!hit || other < hit)) hit = other;
  }
  return hit ? hit - format : -1;
}

}  // namespace

// ---- Formatting ----------------------------------------------------------------------------------

void LFormatDateTime(LTime time, LShortString& date, LShortString& timeText) {
  date.Clear();
  timeText.Clear();
  struct tm fields;
  if (time == 0 || !BreakLocal(time, &fields)) return;
  LFormatToBuffer(date.Buffer(), LShortString::kSize, "%.4d-%.2d-%.2d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday);
  LFormatToBuffer(timeText.Buffer(), LShortString::kSize, "%.2d:%.2d:%.2d", fields.tm_hour, fields.tm_min,
                  fields.tm_sec);
}

void LFormatDate(LTime time, LShortString& date) {
  date.Clear();
  struct tm fields;
  if (time == 0 || !BreakLocal(time, &fields)) return;
  LFormatToBuffer(date.Buffer(), LShortString::kSize, "%.4d-%.2d-%.2d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday);
}

void LFormatShortDateInOrder(LTime time, int order, LShortString& text) {
  text.Clear();
  struct tm fields;
  if (time == 0 || !BreakLocal(time, &fields)) return;
  int year = (fields.tm_year + 1900) % 100;
  int month = fields.tm_mon + 1;
  int day = fields.tm_mday;
  const char* format = "%.2d/%.2d/%.2d";
  if (order == kDateOrderDayMonthYear) {
    LFormatToBuffer(text.Buffer(), LShortString::kSize, format, day, month, year);
  } else if (order == kDateOrderYearMonthDay) {
    LFormatToBuffer(text.Buffer(), LShortString::kSize, format, year, month, day);
  } else {
    LFormatToBuffer(text.Buffer(), LShortString::kSize, format, month, day, year);
  }
}

void LFormatShortDate(const LTime* time, LShortString& text) {
  LFormatShortDateInOrder(time ? *time : 0, LGetSystemDateOrder(), text);
}

void LFormatShortDateText(const LProfile*, const char* storedDate, LShortString& text) {
  LTime time = 0;
  LParseDate(&time, storedDate);
  LFormatShortDate(&time, text);
}

void LFormatTimeDashed(LTime time, LShortString& text) {
  text.Clear();
  struct tm fields;
  if (time == 0 || !BreakLocal(time, &fields)) return;
  LFormatToBuffer(text.Buffer(), LShortString::kSize, "%.2d-%.2d-%.2d", fields.tm_hour, fields.tm_min, fields.tm_sec);
}

// ---- Stored dates --------------------------------------------------------------------------------

void LParseDateTime(LTime* time, const char* dateText, const char* timeText) {
  ReadStoredDate(time, dateText, timeText ? timeText : "", 0, false);
}

void LParseDate(LTime* time, const char* dateText) { ReadStoredDate(time, dateText, nullptr, 12, false); }

void LParseDateTimeText(LTime* time, const char* text) { ReadStoredDate(time, text, nullptr, 12, true); }

// ---- Typed dates ---------------------------------------------------------------------------------

void LParseFreeDateInOrder(LTime* time, const char* text, int order) {
  if (!text || !*text) {
    *time = 0;
    return;
  }
  int year = 0, month = 0, day = 1;
  // A date typed in the stored form is that date, whatever the regional order.
  if (StartsWithStoredDate(text, &year, &month, &day)) {
    LTime result = MakeLocal(year, month, day, 0, 0, 0);
    if (result != -1) *time = result;
    return;
  }
  int* byField[3];
  if (order == kDateOrderDayMonthYear) {
    byField[0] = &day, byField[1] = &month, byField[2] = &year;
  } else if (order == kDateOrderYearMonthDay) {
    byField[0] = &year, byField[1] = &month, byField[2] = &day;
  } else {
    byField[0] = &month, byField[1] = &day, byField[2] = &year;
  }
  int field = 0;
  bool digitInField = false;
  // Set when a skipped byte follows the digits of a field: digits after it belong to something
  // else (the time in "07/03/2024 10:30") and are not appended to the field.
  bool fieldClosed = false;
  bool anything = false;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    if (c == '-') {
      field = 3;
      anything = true;
    } else if (c == '.' || c == '/' || c == ':' || c == '\\') {
      field = field % 4 + 1;
      digitInField = false;
      fieldClosed = false;
      anything = true;
    } else if (c >= '0' && c <= '9') {
      anything = true;
      if (field > 2 || fieldClosed) continue;
      int digit = c - '0';
      int* value = byField[field];
      // A long run of digits stops growing at the field limit instead of overflowing.
      *value = digitInField ? ClampField(static_cast<int64_t>(*value) * 10 + digit) : digit;
      digitInField = true;
    } else if (digitInField) {
      fieldClosed = true;
    }
  }
  if (!anything) {
    *time = 0;
    return;
  }
  LTime result = MakeLocal(year, month, day, 0, 0, 0);
  if (result != -1) *time = result;
}

void LParseFreeDate(LTime* time, const char* text) { LParseFreeDateInOrder(time, text, LGetSystemDateOrder()); }

void LNormalizeDateText(const LProfile*, const char* typed, LShortString& stored) {
  LTime time = 0;
  LParseFreeDate(&time, typed);
  LFormatDate(time, stored);
}

// ---- Checks and arithmetic -----------------------------------------------------------------------

bool LIsValidDateText(const char* storedDate) {
  if (!storedDate || !*storedDate) return true;
  int year = 0, month = 0, day = 0;
  int* values[] = {&year, &month, &day};
  ScanFields(storedDate, "--", values, 3);
  return year >= 1970 && year < 3000 && month >= 1 && month <= 12 && day >= 1 && day <= LGetDaysInMonth(year, month);
}

int LGetDaysInMonth(int year, int month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    default:
      return 0;
  }
}

LTime LMakeTime(LTime* time, int year, int month, int day, int hour, int minute, int second) {
  LTime result = MakeLocal(ClampField(year), ClampField(month), ClampField(day), ClampField(hour), ClampField(minute),
                           ClampField(second));
  if (result != -1 && time) *time = result;
  return result;
}

LTime LAddMonths(const LTime* time, int64_t months) {
  struct tm fields;
  if (!time || !BreakLocal(*time, &fields)) return -1;
  int64_t year = static_cast<int64_t>(fields.tm_year) + 1900;
  // Months far beyond any calendar would overflow the year; they cannot be made.
  if (months > 12 * kFieldLimit || months < -12 * kFieldLimit) return -1;
  int64_t month = fields.tm_mon + 1 + months;
  if (month >= 13) {
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
  } else if (month <= 0) {
    year -= 1 + (-(month / 12));
    month = 12 - (-(month % 12));
  }
  if (year > kFieldLimit || year < -kFieldLimit) return -1;
  int days = LGetDaysInMonth(static_cast<int>(year), static_cast<int>(month));
  int day = fields.tm_mday < days ? fields.tm_mday : days;
  return LMakeTime(nullptr, static_cast<int>(year), static_cast<int>(month), day, fields.tm_hour, fields.tm_min,
                   fields.tm_sec);
}

void LSetTimeOfDay(LTime* time, int64_t seconds) {
  if (*time == 0) *time = static_cast<LTime>(::time(nullptr));
  struct tm fields;
  if (!BreakLocal(*time, &fields)) return;
  int64_t hours = seconds / 3600;
  if (hours > kFieldLimit || hours < -kFieldLimit) return;
  fields.tm_hour = static_cast<int>(hours);
  fields.tm_min = static_cast<int>(seconds / 60 - hours * 60);
  fields.tm_sec = static_cast<int>(seconds % 60);
  fields.tm_isdst = -1;
  time_t result = mktime(&fields);
  if (result != -1) *time = static_cast<LTime>(result);
}

// ---- System date order ---------------------------------------------------------------------------

int LDateOrderFromFormat(const char* format) {
  if (!format) format = "";
  if (strstr(format, "%D")) return kDateOrderMonthDayYear;
  long month = FindMarker(format, "%m");
  if (month < 0) month = FindMarker(format, "%b", "%B");
  if (month < 0) month = FindMarker(format, "%h");
  long day = FindMarker(format, "%d");
  if (day < 0) day = FindMarker(format, "%e");
  long year = FindMarker(format, "%y", "%Y");
  if (year < month && year < day) return kDateOrderYearMonthDay;
  if (!(month < day)) return kDateOrderDayMonthYear;
  return kDateOrderMonthDayYear;
}

int LDetectSystemDateOrder() {
  char format[LShortString::kSize];
  LOsGetShortDateFormat(format, sizeof format);
  return LDateOrderFromFormat(format);
}

int LGetSystemDateOrder() {
  int order = g_systemDateOrder.load(std::memory_order_relaxed);
  if (order < 0) {
    order = LDetectSystemDateOrder();
    g_systemDateOrder.store(order, std::memory_order_relaxed);
  }
  return order;
}

void LReadSystemDateOrder(int* order) { *order = LDetectSystemDateOrder(); }

// ---- Build date ----------------------------------------------------------------------------------

LTime LMakeBuildDate(const char* month, const char* day, const char* year) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int monthNumber = 0;
  for (int i = 0; i < 12; ++i) {
    if (month && strcmp(month, kMonths[i]) == 0) monthNumber = i + 1;
  }
  return LMakeTime(nullptr, ClampField(LParseInt64(year)), monthNumber, ClampField(LParseInt64(day)), 0, 0, 0);
}

LTime LGetBuildDate() {
  // __DATE__ is "Mmm dd yyyy", the day padded with a blank.
  static const char kBuilt[] = __DATE__;
  char month[4] = {kBuilt[0], kBuilt[1], kBuilt[2], 0};
  char day[3] = {kBuilt[4], kBuilt[5], 0};
  return LMakeBuildDate(month, day, kBuilt + 7);
}
