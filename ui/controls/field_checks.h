#pragma once
// Checks of typed values when a dialog is confirmed: whole numbers, decimal numbers (with the
// decimal point of the current locale), money (with a business's symbols) and dates (in a day,
// month and year order). A wrong value is refused with its message in the window's bubble tip at
// the field, and the field takes the focus; a value out of range is refused the same way, never
// clamped. The value is written only when the check passes.
//
// The text forms (LRead...) do the reading without a window, for the checks and for callers that
// read stored text.
//
// Main thread only for the field checks; the text forms may run on any thread.

#include <cstdint>

#include "foundation/formats/date_time.h"

class LWindow;
class LRegionalSettings;

constexpr const char* kLRangeMessageFormat = "Please only enter number from %s to %s.";
constexpr const char* kLMoneyMessage = "Enter a proper currency value.";
constexpr const char* kLMoneyRangeFormat = "Value out of range. The value must be between %s and %s";
constexpr const char* kLDateMessage = "Please enter a valid date.";

// A decimal number: blanks, an optional sign, digits with at most one decimal point (the given
// text, "." or "," or a multi-byte point), blanks; at least one digit. No grouping.
bool LReadDecimalText(const char* text, const char* decimalPoint, double* value);
// A date typed in the order (LDateOrder), or in the stored form "YYYY-MM-DD" whatever the order:
// three numbers (two for a date in the current year) between separators, a month from 1 to 12 and
// a day that exists in it. Years below 70 are 2000 plus the year, 70 to 1899 count from 1900.
bool LReadDateText(const char* text, int order, int* year, int* month, int* day);

// The checks; each returns true and writes *value when the field holds a value in the range.
bool LCheckWholeNumberField(LWindow* window, int id, int minimum, int maximum, int* value);
bool LCheckDecimalField(LWindow* window, int id, double minimum, double maximum, double* value);
bool LCheckMoneyField(LWindow* window, int id, const LRegionalSettings& settings, int64_t minimum,
                      int64_t maximum, int64_t* amount);
// The day at 00:00:00 local time.
bool LCheckDateField(LWindow* window, int id, int order, LTime* value);

// Makes the text input an amount field: while typing it refuses any text that cannot become an
// amount in the settings' money format (a letter, a second decimal symbol, a sign after a digit),
// as the money check at confirmation would, and shows kLMoneyMessage in the window's bubble tip.
// An empty text, a sign or the currency symbol alone are taken as the start of an amount. The
// settings are copied; a length limit the input had is kept.
void LSetAmountInput(LWindow* window, int id, const LRegionalSettings& settings);
