#pragma once
// Real numbers as text: the one stored form ("%.6lf" with '.' as decimal point whatever the
// locale) that record fields and tax rates use, and plain numbers typed with a business's decimal
// symbol. Pure functions over their arguments; any thread may call them. The current locale's
// decimal point is read at each call.

#include <cstddef>

#include "foundation/text/string.h"

class LProfile;

// Writes value as "%.6lf" with '.' as the decimal point under every locale (six fraction
// digits, a leading '-' for negatives, no grouping), for example 17.500000. Returns the length
// of the text written.
size_t LFormatDouble(LShortString& out, double value);

// Reads a stored real number: leading bytes 1-32 are skipped, reading ends at the next byte 0-32;
// digits before '.' form the integer part, at most six digits after it the fraction; a '-'
// anywhere makes the value negative; other bytes are skipped (so "1,5" reads 15). No digits
// give 0.0.
double LParseStoredDouble(const char* text);

// Reads a plain number typed with the given decimal symbol (callers pass the business's
// DecimalSymbol); when the symbol does not occur, a '.' serves as the point. Reading stops at the
// first byte that cannot belong to a number, such as a thousands symbol. The result does not
// depend on the current locale. Unreadable text gives 0.0.
double LParseLocaleNumber(const char* decimalSymbol, const char* text);

// True when text holds a byte '0'-'9'. The business context is not used.
bool LHasDigit(const LProfile* profile, const char* text);
