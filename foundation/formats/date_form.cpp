/*
 * Turns a strftime-style short date format into a field order and separator, and writes dates by
 * them. The system's form comes from the locale's format through the same reading as a given one.
 * Stored text is checked and split into numbers before it reaches the common formatter; nothing is
 * kept between calls.
 */
#include "foundation/formats/date_form.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/os/locale.h"
#include "foundation/text/string.h"

LDateForm LDateFormFromFormat(const char* format) {
  LDateForm form;
  form.order = LDateOrderFromFormat(format);
  // The separator is the first character between two conversions of the format.
  for (const char* p = format ? format : ""; *p; ++p) {
    // Skips the conversion's next character too; otherwise '%' itself would pass the test below.
    // "%d.%m.%Y" thus gives '.'.
    if (*p == '%' && p[1]) {
      ++p;
      continue;
    }
    if (!isalnum(static_cast<unsigned char>(*p)) && *p != ' ') {
      form.separator = *p;
      break;
    }
  }
  return form;
}

LDateForm LDetectSystemDateForm() {
  char format[LShortString::kSize];
  LOsGetShortDateFormat(format, sizeof format);
  return LDateFormFromFormat(format);
}

void LFormatDateInForm(int year, int month, int day, const LDateForm& form, std::string& text) {
  // Three ints of up to 11 characters, two separators and the terminator need 36 bytes at most.
  char buffer[48];
  const char s = form.separator;
  if (form.order == kDateOrderDayMonthYear)
    snprintf(buffer, sizeof buffer, "%02d%c%02d%c%04d", day, s, month, s, year);
  else if (form.order == kDateOrderYearMonthDay)
    snprintf(buffer, sizeof buffer, "%04d%c%02d%c%02d", year, s, month, s, day);
  else
    snprintf(buffer, sizeof buffer, "%02d%c%02d%c%04d", month, s, day, s, year);
  text = buffer;
}

void LFormatStoredDateInForm(const char* storedDate, const LDateForm& form, std::string& text) {
  const char* date = storedDate ? storedDate : "";
  int fields[3] = {0, 0, 0};
  // The length test comes first, so the fixed positions are within the text.
  bool stored = std::strlen(date) == 10 && date[4] == '-' && date[7] == '-';
  for (int i = 0; stored && i < 10; ++i) {
    if (i == 4 || i == 7) continue;
    if (date[i] < '0' || date[i] > '9') stored = false;
    else fields[i < 4 ? 0 : i < 7 ? 1 : 2] = fields[i < 4 ? 0 : i < 7 ? 1 : 2] * 10 + (date[i] - '0');
  }
  // The day's limit is 31 in every month, so "2024-02-30" is still rearranged.
  if (!stored || fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[2] > 31) {
    text = date;
    return;
  }
  LFormatDateInForm(fields[0], fields[1], fields[2], form, text);
}
