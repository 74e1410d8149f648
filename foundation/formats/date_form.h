#pragma once
// The shown date: the one form a date takes in date fields and in lists, the regional short date
// with the day and month in two digits and the year in four. Any thread.

#include <string>

#include "foundation/formats/date_time.h"

// The form of a regional short date: its LDateOrder and the character between its fields.
struct LDateForm {
  int order = kDateOrderMonthDayYear;
  char separator = '/';
};
// The form a strftime-style short date format stands for; '/' when it names no separator.
LDateForm LDateFormFromFormat(const char* format);
// The form of the current locale's short date format, worked out afresh.
LDateForm LDetectSystemDateForm();
// The year, month and day in the form: day and month in two digits, the year in four.
void LFormatDateInForm(int year, int month, int day, const LDateForm& form, std::string& text);
// The same for a stored date text ("YYYY-MM-DD"); any other text is copied as it stands.
void LFormatStoredDateInForm(const char* storedDate, const LDateForm& form, std::string& text);
