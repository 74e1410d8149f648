// Date and time text. Map: field scanning shared by the readers; formatting; stored-date readers;
// the free-form reader of typed dates; checks and calendar arithmetic; system date order; build
// date.
#include "foundation/formats/date_time.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <mutex>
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
LTime MakeLocalByMktime(int year, int month, int day, int hour, int minute, int second) {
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

// ---- Local time from the zone's offsets ----
//
// mktime reads the time zone again at every call (with TZ unset, a status of the zone file under
// the library's zone lock), and a list of 20,000 payments asks for some 600 days in each of its
// threads. localtime_r keeps the zone it has read. So the UTC offsets of the zone are found once
// for stretches of 16 days, by localtime_r at probes 12 hours apart, each change of offset pinned
// to its second, and a local time that falls once within its stretch is worked out from them:
// exactly the time mktime finds, the one instant whose local fields are those asked for. A local
// time that falls twice (clocks put back) or never (clocks put forward) goes to mktime itself,
// whose answer there depends on the offset of its call before. The offsets are read again when
// TZ changes, and, with TZ unset, when the zone file changes (looked at once a second, as mktime
// would see it at its next call). An offset held for less than the 12 hours between two probes
// would be missed; zones keep an offset for weeks at the least.

constexpr LTime kZoneStretchSeconds = 16 * 86400;
constexpr LTime kZoneProbeSeconds = 12 * 3600;
// Every UTC offset lies within 26 hours, so two differ by less than this: a local time's instants
// lie within it of any guess made from another offset.
constexpr LTime kZoneReachSeconds = 52 * 3600;
constexpr int kZonePieceLimit = 8;

int64_t CoarseSecond() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t(now.tv_sec);
}

LTime FloorDivide(LTime value, LTime by) { return value / by - (value % by < 0 ? 1 : 0); }

// Days from 1970-01-01 to the first of month (1-12) of year, in the proleptic Gregorian calendar.
int64_t DaysToMonth(int64_t year, int month) {
  year -= month <= 2;
  const int64_t era = FloorDivide(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

// The local fields as seconds counted as if the zone were UTC.
LTime LocalFieldSeconds(int64_t year, int month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  return (DaysToMonth(year, month) + day - 1) * 86400 + hour * 3600 + minute * 60 + second;
}

// Local time minus UTC at instant t, as localtime_r shows it (leap seconds of a "right/" zone
// included).
bool LocalZoneOffset(LTime t, int64_t* offset) {
  const time_t instant = static_cast<time_t>(t);
  struct tm fields;
  if (!localtime_r(&instant, &fields)) return false;
  *offset = LocalFieldSeconds(int64_t(fields.tm_year) + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                              fields.tm_min, fields.tm_sec) - t;
  return *offset > -kZoneReachSeconds / 2 && *offset < kZoneReachSeconds / 2;
}

// The offsets of stretch index: [index * kZoneStretchSeconds, next index) with kZoneReachSeconds
// on either side, as pieces, each from its first second to the next one's.
struct LocalZoneStretch {
  int64_t index = INT64_MIN;
  bool usable = false;
  int count = 0;
  LTime starts[kZonePieceLimit] = {};
  int64_t offsets[kZonePieceLimit] = {};

  LTime First() const { return index * kZoneStretchSeconds - kZoneReachSeconds; }
  LTime Last() const { return (index + 1) * kZoneStretchSeconds + kZoneReachSeconds; }
};

void ReadLocalZoneStretch(int64_t index, LocalZoneStretch& stretch) {
  stretch = LocalZoneStretch();
  stretch.index = index;
  const LTime last = stretch.Last();
  int64_t before = 0;
  if (!LocalZoneOffset(stretch.First(), &before)) return;
  stretch.starts[0] = stretch.First();
  stretch.offsets[0] = before;
  stretch.count = 1;
  for (LTime probe = stretch.First(); probe < last;) {
    const LTime next = std::min(probe + kZoneProbeSeconds, last);
    int64_t after = 0;
    if (!LocalZoneOffset(next, &after)) return;
    if (after != before) {
      // The first second of the new offset, by halving; a second change between the probes
      // (an offset seen between them that is neither) leaves the stretch to mktime.
      LTime low = probe, high = next;
      int64_t changed = after;
      while (high - low > 1) {
        const LTime middle = low + (high - low) / 2;
        int64_t offset = 0;
        if (!LocalZoneOffset(middle, &offset)) return;
        if (offset == before) {
          low = middle;
        } else {
          high = middle;
          changed = offset;
        }
      }
      if (changed != after || stretch.count == kZonePieceLimit) return;
      stretch.starts[stretch.count] = high;
      stretch.offsets[stretch.count] = after;
      ++stretch.count;
      before = after;
    }
    probe = next;
  }
  stretch.usable = true;
}

// How many instants of the stretch have the local time local (seconds as if UTC), the last in *t.
int LocalInstantsIn(const LocalZoneStretch& stretch, LTime local, LTime* t) {
  int found = 0;
  for (int i = 0; i < stretch.count; ++i) {
    const LTime candidate = local - stretch.offsets[i];
    const LTime end = i + 1 < stretch.count ? stretch.starts[i + 1] : stretch.Last() + 1;
    if (candidate >= stretch.starts[i] && candidate < end) {
      ++found;
      *t = candidate;
    }
  }
  return found;
}

// The zone the stretches were read in, shared by the threads; each keeps a few stretches of its
// own and comes here when it lacks one or a second has passed.
struct LocalZoneKept {
  std::mutex mutex;
  bool read = false;
  bool zoneSet = false;
  std::string zone;          // TZ
  struct stat file {};       // the zone file, with TZ unset
  bool fileFound = false;
  int64_t second = -1;
  uint64_t generation = 0;
  static constexpr int kSlots = 64;
  LocalZoneStretch stretches[kSlots];
};

LocalZoneKept& KeptLocalZone() {
  static auto* kept = new LocalZoneKept;  // never destroyed: other threads may convert while the process exits
  return *kept;
}

bool SameZoneFile(bool found, const struct stat& file, const LocalZoneKept& kept) {
  return found == kept.fileFound && (!found || (file.st_dev == kept.file.st_dev && file.st_ino == kept.file.st_ino &&
                                                file.st_mtime == kept.file.st_mtime && file.st_size == kept.file.st_size));
}

// Under kept.mutex: the zone read again (tzset, as mktime would) when TZ or the zone file changed.
void RefreshLocalZone(LocalZoneKept& kept, const char* zone, int64_t now) {
  bool changed = !kept.read || (zone != nullptr) != kept.zoneSet || (zone && kept.zone != zone);
  if (!zone && (changed || kept.second != now)) {
    struct stat file {};
    const bool found = stat("/etc/localtime", &file) == 0;
    if (!SameZoneFile(found, file, kept)) changed = true;
    kept.file = file;
    kept.fileFound = found;
  }
  kept.second = now;
  if (!changed) return;
  kept.read = true;
  kept.zoneSet = zone != nullptr;
  kept.zone = zone ? zone : "";
  tzset();
  ++kept.generation;
  for (LocalZoneStretch& stretch : kept.stretches) stretch = LocalZoneStretch();
}

struct LocalZoneOfThread {
  bool zoneSet = false;
  std::string zone;
  int64_t second = -1;
  uint64_t generation = UINT64_MAX;
  int64_t lastOffset = 0;  // the offset of the last answer: the first guess of the next
  static constexpr int kSlots = 8;
  LocalZoneStretch stretches[kSlots];
};

// The stretch index of the current zone, from this thread's, else the shared, else read.
const LocalZoneStretch& LocalZoneStretchAt(LocalZoneOfThread& mine, int64_t index) {
  LocalZoneStretch& slot = mine.stretches[uint64_t(index) % LocalZoneOfThread::kSlots];
  if (slot.index == index) return slot;
  LocalZoneKept& kept = KeptLocalZone();
  {
    std::lock_guard<std::mutex> guard(kept.mutex);
    const LocalZoneStretch& shared = kept.stretches[uint64_t(index) % LocalZoneKept::kSlots];
    if (kept.generation == mine.generation && shared.index == index) {
      slot = shared;
      return slot;
    }
  }
  ReadLocalZoneStretch(index, slot);
  std::lock_guard<std::mutex> guard(kept.mutex);
  if (kept.generation == mine.generation) kept.stretches[uint64_t(index) % LocalZoneKept::kSlots] = slot;
  return slot;
}

// The instant of local fields (month 1-12, the year as given) when the zone has exactly one;
// false otherwise, or when the fields are outside what the stretches serve.
bool LocalInstantFromOffsets(int64_t year, int month, int day, int hour, int minute, int second, LTime* t) {
  if (year < 1900 || year > 9999 || second < 0 || second > 59) return false;
  const LTime local = LocalFieldSeconds(year, month, day, hour, minute, second);
  if (local < LocalFieldSeconds(1900, 1, 1, 0, 0, 0) || local >= LocalFieldSeconds(10000, 1, 1, 0, 0, 0)) return false;
  thread_local LocalZoneOfThread mine;
  const char* zone = getenv("TZ");
  const int64_t now = CoarseSecond();
  if (now != mine.second || (zone != nullptr) != mine.zoneSet || (zone && mine.zone != zone)) {
    LocalZoneKept& kept = KeptLocalZone();
    std::lock_guard<std::mutex> guard(kept.mutex);
    RefreshLocalZone(kept, zone, now);
    if (mine.generation != kept.generation) {
      for (LocalZoneStretch& stretch : mine.stretches) stretch = LocalZoneStretch();
      mine.generation = kept.generation;
    }
    mine.zoneSet = zone != nullptr;
    mine.zone = zone ? zone : "";
    mine.second = now;
  }
  LTime guess = local - mine.lastOffset;
  // The instants of local lie within kZoneReachSeconds of the guess: all in the guess's stretch.
  // An answer in another stretch is looked at again from that one, which holds all of its
  // neighbours.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int64_t index = FloorDivide(guess, kZoneStretchSeconds);
    const LocalZoneStretch& stretch = LocalZoneStretchAt(mine, index);
    LTime found = 0;
    if (!stretch.usable || LocalInstantsIn(stretch, local, &found) != 1) return false;
    if (FloorDivide(found, kZoneStretchSeconds) == index) {
      mine.lastOffset = local - found;
      *t = found;
      return true;
    }
    guess = found;
  }
  return false;
}

LTime MakeLocal(int year, int month, int day, int hour, int minute, int second) {
  // Months beyond 1-12 roll into the years, as mktime rolls them.
  const int64_t fullYear = int64_t(ApplyYearRule(year)) + FloorDivide(int64_t(month) - 1, 12);
  const int monthOfYear = static_cast<int>(int64_t(month) - 1 - FloorDivide(int64_t(month) - 1, 12) * 12) + 1;
  LTime t = 0;
  if (LocalInstantFromOffsets(fullYear, monthOfYear, day, hour, minute, second, &t)) return t;
  return MakeLocalByMktime(year, month, day, hour, minute, second);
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
