#pragma once
// Date and time text: the stored forms of dates ("%.4d-%.2d-%.2d", local time) and times
// ("%.2d:%.2d:%.2d"), the short date of the system's regional order, dates typed by users,
// validity checks and the calendar arithmetic of schedules and periods.
//
// A time value is a signed 64-bit count of seconds since 1970-01-01 00:00:00 UTC; 0 means no
// date. Every conversion goes through the local time zone (localtime_r and mktime, daylight
// saving left to the system). All functions may be called from any thread: they keep no state
// except the system date-order cache, which every thread computes to the same value.
//
// Year rule of every function that turns a year number into a time value: below 70 is 2000 plus
// the year, 70 to 1899 counts from 1900, 1900 and later is the full year.

#include <cstdint>

#include "foundation/text/string.h"

using LTime = int64_t;

// Order of day, month and year in the system's short date format.
enum LDateOrder : int {
  kDateOrderMonthDayYear = 0,
  kDateOrderDayMonthYear = 1,
  kDateOrderYearMonthDay = 2,
};

class LProfile;

// --- Formatting: the buffer is always written; time value 0 gives empty text. ---

// The stored date text and the stored time text of the local time.
void LFormatDateTime(LTime time, LShortString& date, LShortString& timeText);
// The stored date text "YYYY-MM-DD", the form written into records.
void LFormatDate(LTime time, LShortString& date);
// "%.2d/%.2d/%.2d" of day, month and two-digit year in the system date order.
void LFormatShortDate(const LTime* time, LShortString& text);
// The same in a given order (the system order is LGetSystemDateOrder()).
void LFormatShortDateInOrder(LTime time, int order, LShortString& text);
// The short date of a stored date text; empty text gives empty text. The business context is
// not used.
void LFormatShortDateText(const LProfile* profile, const char* storedDate, LShortString& text);
// "%.2d-%.2d-%.2d" of the local hour, minute and second, for file names.
void LFormatTimeDashed(LTime time, LShortString& text);

// --- Reading. Empty text gives 0; a time that mktime cannot make leaves *time unchanged. ---

// Stored date text ("%d-%d-%d") with a time text ("%d:%d:%d", missing parts 0).
void LParseDateTime(LTime* time, const char* dateText, const char* timeText);
// Stored date text at 12:00:00.
void LParseDate(LTime* time, const char* dateText);
// One text "%d-%d-%d %d:%d:%d" (may be null); 12:00:00 when the text has no time part.
void LParseDateTimeText(LTime* time, const char* text);
// A date typed by a user, read in the system date order at 00:00:00. A text that holds no digit
// and no separator gives 0. A text that starts with a date in the stored form (four-digit year,
// '-', month, '-', day) reads as that date whatever the system order. Digits that follow a field's
// digits after a blank or a letter (a time after the date) do not join that field.
void LParseFreeDate(LTime* time, const char* text);
// The same in a given order.
void LParseFreeDateInOrder(LTime* time, const char* text, int order);
// A typed date written back as the stored date text, or empty text when nothing could be read.
void LNormalizeDateText(const LProfile* profile, const char* typed, LShortString& stored);

// --- Checks and arithmetic. ---

// True for empty text, else only for years 1970-2999 as written, months 1-12 and days within
// the month.
bool LIsValidDateText(const char* storedDate);
// 28 to 31 days of a month of a full year; 0 for a month outside 1-12.
int LGetDaysInMonth(int year, int month);
// The time value of local calendar fields (month 1-12, year by the year rule; out-of-range
// fields roll over). -1 when mktime fails, and *time is then not written.
LTime LMakeTime(LTime* time, int year, int month, int day, int hour, int minute, int second);
// The time value n months away, same time of day, the day cut to the target month's length.
// -1 when the result cannot be made.
LTime LAddMonths(const LTime* time, int64_t months);
// Sets the time of day of *time (the current time when it is 0) to seconds after midnight;
// seconds of a day or more roll into following days.
void LSetTimeOfDay(LTime* time, int64_t seconds);

// --- System date order. ---

// The cached order of the system's short date format, worked out on first use.
int LGetSystemDateOrder();
// The order worked out afresh from the current locale.
int LDetectSystemDateOrder();
// Stores LDetectSystemDateOrder() into *order.
void LReadSystemDateOrder(int* order);
// The order that a strftime-style short date format stands for.
int LDateOrderFromFormat(const char* format);

// The program's build date at 00:00:00 local time.
LTime LGetBuildDate();
// The same for a build date given as month abbreviation ("Jan"-"Dec"), day and year texts.
LTime LMakeBuildDate(const char* month, const char* day, const char* year);
