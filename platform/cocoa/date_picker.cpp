/*
 * Holds one date and time as separate fields and lets the user change it part by part. The element
 * mask and the locale's order decide which parts are shown; stepping and typing act on the
 * selected part, while whole-text entry fills all the shown parts at once. These three build a
 * changed copy of the fields and hand it to Apply, which fits the day to the month and calls the
 * handler. SetSeconds writes the fields directly and calls no handler.
 */
#include "platform/cocoa/date_picker.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/formats/date_time.h"
#include "foundation/os/locale.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (era arithmetic of 400 years).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end. For 1970-01-01 this gives year 1969, era 4, day 306 of the year and
  // day 135080 of the era; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  // Division truncates toward zero, so negative day numbers are shifted first to round down to
  // their era.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0: 10 means January, which moves the year on by one. The month
  // must therefore be stored before the year is worked out.
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (*m <= 2));
}

// Points into the caller's struct, so callers pass a copy when the model must not change yet.
int* FieldOf(LDatePickerFields& f, LDateElement e) {
  switch (e) {
    case LDateElement::kYear: return &f.year;
    case LDateElement::kMonth: return &f.month;
    case LDateElement::kDay: return &f.day;
    case LDateElement::kHour: return &f.hour;
    case LDateElement::kMinute: return &f.minute;
    case LDateElement::kSecond: return &f.second;
  }
  return &f.year;
}

int Lowest(LDateElement e) { return e == LDateElement::kYear || e == LDateElement::kMonth || e == LDateElement::kDay ? 1 : 0; }

// The day's limit depends on the year and month in f; the other limits are fixed.
int Highest(const LDatePickerFields& f, LDateElement e) {
  switch (e) {
    case LDateElement::kYear: return 9999;
    case LDateElement::kMonth: return 12;
    case LDateElement::kDay: return LGetDaysInMonth(f.year, f.month);
    case LDateElement::kHour: return 23;
    default: return 59;
  }
}

int Width(LDateElement e) { return e == LDateElement::kYear ? 4 : 2; }

bool FieldsValid(const LDatePickerFields& f) {
  return f.year >= 1 && f.year <= 9999 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
         f.day <= LGetDaysInMonth(f.year, f.month) && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 &&
         f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

}  // namespace

uint32_t LDatePickerElementsFromOptions(uint32_t options, uint32_t current) {
  uint32_t elements = current;
  // The current elements survive only if 8 is set and both 2 and 4 are clear; otherwise the date
  // parts replace them before time is added.
  if ((options & (2 | 4 | 8)) != 8) elements = kLDateElementsYearMonthDay;
  if (options & kLDatePickerOptionTime) elements |= kLDateElementsHourMinuteSecond;
  return elements;
}

LDatePickerModel::LDatePickerModel(int order, char separator) : m_order(order), m_separator(separator) {
  SetElements(kLDateElementsYearMonthDay);
}

LDatePickerModel LDatePickerModel::ForSystemLocale() {
  char format[64];
  LOsGetShortDateFormat(format, sizeof format);
  // The separator is the first character between two conversions of the format.
  char separator = '/';
  for (const char* p = format; *p; ++p) {
    // A conversion is skipped as a pair, so its letter is not examined; "%d.%m.%Y" yields '.'. The
    // p[1] test keeps the skip from passing the terminator.
    if (*p == '%' && p[1]) {
      ++p;
      continue;
    }
    if (!isalnum(static_cast<unsigned char>(*p)) && *p != ' ') {
      separator = *p;
      break;
    }
  }
  return LDatePickerModel(LDateOrderFromFormat(format), separator);
}

void LDatePickerModel::SetElements(uint32_t elements) {
  m_elements = elements;
  m_count = 0;
  // One bit of the group is enough to show all three of its parts.
  if (elements & kLDateElementsYearMonthDay) {
    static const LDateElement kOrders[3][3] = {
        {LDateElement::kMonth, LDateElement::kDay, LDateElement::kYear},
        {LDateElement::kDay, LDateElement::kMonth, LDateElement::kYear},
        {LDateElement::kYear, LDateElement::kMonth, LDateElement::kDay},
    };
    const int order = m_order >= 0 && m_order <= 2 ? m_order : 0;
    for (LDateElement e : kOrders[order]) m_shown[m_count++] = e;
  }
  if (elements & kLDateElementsHourMinuteSecond)
    for (LDateElement e : {LDateElement::kHour, LDateElement::kMinute, LDateElement::kSecond}) m_shown[m_count++] = e;
  // With no parts shown this changes nothing, which is why editing methods test m_count before
  // they read m_shown.
  Select(0);
}

void LDatePickerModel::Select(int index) {
  // An index out of range keeps both the selection and the digits typed so far.
  if (index < 0 || index >= m_count) return;
  m_selected = index;
  m_typed = m_typedDigits = 0;
}

int64_t LDatePickerModel::Seconds() const {
  const LDatePickerFields& f = m_fields;
  return DaysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)) * 86400 +
         f.hour * 3600 + f.minute * 60 + f.second;
}

bool LDatePickerModel::SetSeconds(int64_t seconds) {
  if (seconds < kMinSeconds || seconds > kMaxSeconds) return false;
  int64_t days = seconds / 86400, rest = seconds % 86400;
  // A time before 1970 leaves a negative remainder; borrowing a day fixes it: -1 becomes day -1
  // with 86399 seconds, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CivilFromDays(days, &m_fields.year, &m_fields.month, &m_fields.day);
  m_fields.hour = static_cast<int>(rest / 3600);
  m_fields.minute = static_cast<int>(rest / 60 % 60);
  m_fields.second = static_cast<int>(rest % 60);
  m_typed = m_typedDigits = 0;
  return true;
}

std::string LDatePickerModel::Text() const {
  std::string text;
  char part[16];
  bool time = false;
  for (int i = 0; i < m_count; ++i) {
    const LDateElement e = m_shown[i];
    LDatePickerFields copy = m_fields;
    const int value = *FieldOf(copy, e);
    const bool isTime = e == LDateElement::kHour || e == LDateElement::kMinute || e == LDateElement::kSecond;
    // The first time part follows a blank and later ones a colon, as in "3/7/2024 09:05:00".
    if (i > 0) text += isTime ? (time ? ':' : ' ') : m_separator;
    time = isTime;
    snprintf(part, sizeof part, isTime ? "%02d" : e == LDateElement::kYear ? "%04d" : "%d", value);
    text += part;
  }
  return text;
}

void LDatePickerModel::Report() const {
  if (m_handler) m_handler(m_context);
}

void LDatePickerModel::Apply(LDatePickerFields fields) {
  // Changing the month or year can leave the day too high: 31 January stepped to February 2024
  // becomes the 29th.
  const int days = LGetDaysInMonth(fields.year, fields.month);
  if (fields.day > days) fields.day = days;
  if (memcmp(&fields, &m_fields, sizeof fields) == 0) return;
  // The handler runs twice per change, first while the model still holds the old fields and then
  // with the new ones; an unchanged date causes no call.
  Report();
  m_fields = fields;
  Report();
}

void LDatePickerModel::Step(int direction) {
  if (m_count == 0 || direction == 0) return;
  const LDateElement e = m_shown[m_selected];
  LDatePickerFields next = m_fields;
  int* field = FieldOf(next, e);
  const int lo = Lowest(e), hi = Highest(next, e);
  int value = *field + (direction > 0 ? 1 : -1);
  // The year stops at 1 and 9999. Other parts wrap without a carry: minute 59 stepped up gives 0
  // and leaves the hour alone.
  if (e == LDateElement::kYear)
    value = value < lo ? lo : value > hi ? hi : value;
  else if (value > hi)
    value = lo;
  else if (value < lo)
    value = hi;
  *field = value;
  m_typed = m_typedDigits = 0;
  Apply(next);
}

bool LDatePickerModel::TypeCharacter(char c) {
  if (m_count == 0) return false;
  if (c == m_separator || c == ' ' || c == ':') {
    // On the last part the selection stays, but selecting it again drops the typed digits, so the
    // next digit starts a new number.
    Select(m_selected + 1 < m_count ? m_selected + 1 : m_selected);
    return true;
  }
  if (c < '0' || c > '9') return false;
  const LDateElement e = m_shown[m_selected];
  const int digit = c - '0';
  LDatePickerFields next = m_fields;
  // Digits build up until the part's width is full, then a new number starts.
  int candidate = m_typedDigits < Width(e) ? m_typed * 10 + digit : digit;
  int digits = m_typedDigits < Width(e) ? m_typedDigits + 1 : 1;
  // The day may be typed up to 31 in any month; it is cut to the month when applied.
  const int hi = e == LDateElement::kDay ? 31 : Highest(next, e);
  // A number too large restarts from its last digit: 1 then 3 in the month gives 13, so the month
  // becomes 3.
  if (candidate > hi) {
    candidate = digit;
    digits = 1;
  }
  m_typed = candidate;
  m_typedDigits = digits;
  // For example, 0 then 7 in the month leaves the fields untouched at first, then sets 7.
  if (candidate < Lowest(e)) return true;  // a leading 0, waiting for the next digit
  *FieldOf(next, e) = candidate;
  Apply(next);
  return true;
}

bool LDatePickerModel::EnterText(const char* text) {
  if (!text || m_count == 0) return false;
  int values[6];
  int count = 0;
  for (const char* p = text; *p;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (isdigit(c)) {
      long value = 0;
      int digits = 0;
      while (isdigit(static_cast<unsigned char>(*p))) {
        // Checking the count here also keeps values within its six entries, as at most six parts
        // are shown.
        if (++digits > 4 || count >= m_count) return false;
        value = value * 10 + (*p++ - '0');
      }
      values[count++] = static_cast<int>(value);
    } else if (c == ' ' || c == '/' || c == '.' || c == '-' || c == ':' || c == static_cast<unsigned char>(m_separator)) {
      ++p;
    } else {
      return false;
    }
  }
  // Each shown part needs its number, in display order; hidden parts keep their present values.
  if (count != m_count) return false;
  LDatePickerFields next = m_fields;
  for (int i = 0; i < m_count; ++i) *FieldOf(next, m_shown[i]) = values[i];
  // Unlike typed digits, an impossible day such as 31 February is refused rather than cut, and the
  // model stays unchanged.
  if (!FieldsValid(next)) return false;
  m_typed = m_typedDigits = 0;
  Apply(next);
  return true;
}
