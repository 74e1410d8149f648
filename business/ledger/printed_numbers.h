#pragma once
// Printed numbers and dates: amounts in English words for cheques, dates in the printed style,
// order and separator of a business, decimal numbers with a business's symbols (written and read
// back), and the checks of typed amounts, decimals and percentages.
//
// Every function is pure over its arguments (the regional settings, or the business context that
// holds them) and may be called from any thread. Decimal texts depend on the calling thread's
// current locale only through the C library's decimal point, which is replaced.

#include <cstdint>

#include "foundation/text/string.h"

class LDataRecord;
class LProfile;
class LRegionalSettings;

// Values whose magnitude reaches this have no words of their own (the largest scale word is
// "Billion"); FormatNumberInWords refuses them.
inline constexpr int64_t kLNumberInWordsLimit = 1000000000000;

// Printed-date styles: full month name, short month name, numbers with a four-digit year; any
// other value prints numbers with a two-digit year.
enum LPrintedDateStyle : int {
  kPrintedDateFullMonth = 0,
  kPrintedDateShortMonth = 1,
  kPrintedDateNumbers = 2,
  kPrintedDateShortYear = 3,
};

// Writes the whole number in English words, each word followed by one blank ("Zero" alone has
// none): 1234 gives "One Thousand Two Hundred Thirty Four ". A negative value starts with "-".
// Cheque layouts add the cents themselves. Returns false, with out empty, for values whose
// magnitude is kLNumberInWordsLimit or more, which have no words.
[[nodiscard]] bool FormatNumberInWords(int64_t value, LLongString& out);

// Writes a stored date text ("YYYY-MM-DD") in a printed style, an order (LDateOrder: 0 month day
// year, 1 day month year, 2 year month day; other values as 0) and a separator byte between the
// three parts. An empty or unreadable date gives "INVALID DATE".
void FormatDateInStyle(int style, int order, char separator, const char* dateText, LShortString& out);

// The pattern of dates printed in a style and order for date controls: "dd", "MMMM"/"MMM"/"MM"
// and "yyyy" ("yy" and "MM" for the two-digit style) joined in order by the separator.
void FormatDatePatternInStyle(int style, int order, char separator, LShortString& out);

// The default separator of a style: a blank for the month-name styles, '/' for the others.
char DefaultPrintedDateSeparator(int style);

// The value with up to ten decimals (trailing zeros cut) and the first character of the decimal
// symbol as its point; whole parts of 1000 or more are grouped by threes with the whole thousands
// symbol when the settings have one (negative numbers are never grouped): 1234567.5 gives
// 1,234,567.5, 12.0 gives 12.
void FormatDecimalNumber(const LRegionalSettings& settings, LShortString& out, double value);
// The same without thousands symbols: a whole value as "%.0f".
void FormatPlainDecimal(const LRegionalSettings& settings, LShortString& out, double value);
// Reads a decimal number typed with the settings' symbols: thousands symbols are taken out, the
// rest is read with the decimal symbol (LParseLocaleNumber). Unreadable text gives 0.0.
double ParseDecimalNumber(const LRegionalSettings& settings, const char* text);

// True when text is a well-formed typed amount: one optional sign ('-', or '+' when no '-'),
// before which only blanks and the currency symbol may stand; after it no further sign; then,
// once the currency symbol and the decimal symbol are taken out once and the thousands symbols
// everywhere, nothing but digits and blanks. An empty text is not valid. So "1,234.50" and
// "-$1,234.50" are valid, "1-2-3", "12-3", "1.2.3" and "12a" are not.
bool IsValidAmountText(const LRegionalSettings& settings, const char* text);
// True when every thousands symbol in text stands in the whole part between groups of digits:
// one to three digits before the first, exactly three after each. "1,234.5" and "12,345,678"
// are grouped, "1,2,3", "12,34", ",123" and "1.5,000" are not; a text without thousands symbols
// is grouped whatever else it holds.
bool HasThousandsInGroups(const LRegionalSettings& settings, const char* text);
// True when only digits remain after the first decimal symbol is taken out (empty text is valid).
bool IsUnsignedDecimalText(const LRegionalSettings& settings, const char* text);
// IsUnsignedDecimalText after the first '%' is taken out: "12.5%" is valid, "12.5%%" and "-12" not.
bool IsPercentageText(const LRegionalSettings& settings, const char* text);
// The number before the first '%' (the whole text without one), read with the decimal symbol.
double ParsePercentageText(const LRegionalSettings& settings, const char* text);

// When pattern occurs in the text at *cursor, copies the part before it (at most 259 bytes) and
// moves *cursor past the pattern; otherwise copies the rest and moves *cursor to the end.
void TakeTextUntil(const char** cursor, const char* pattern, LShortString& out);

// ---- The same over a business ----------------------------------------------------------------------
// Printed-date settings of an Options record (missing or damaged fields read as their defaults):
// PrintedDateFormat (default 2), PrintedDateOrder (the system date order when missing or -1) and
// the first character of PrintedDateSeparator (the style's default when empty or not ASCII).
int GetPrintedDateStyle(const LDataRecord& options);
int GetPrintedDateOrder(const LDataRecord& options);
char GetPrintedDateSeparator(const LDataRecord& options);
// A stored date text printed in the style, order and separator of an Options record.
void FormatPrintedDate(const LDataRecord& options, const char* dateText, LShortString& out);
// The same with the business's own Options record (defaults when the business has none).
void FormatPrintedDateForProfile(const LProfile& profile, const char* dateText, LShortString& out);
// The pattern of the business's printed dates, for date controls.
void GetPrintedDatePattern(const LProfile& profile, LShortString& out);

void FormatDecimalNumber(const LProfile& profile, LShortString& out, double value);
void FormatPlainDecimal(const LProfile& profile, LShortString& out, double value);
double ParseDecimalNumber(const LProfile& profile, const char* text);
bool IsValidAmountText(const LProfile& profile, const char* text);
bool HasThousandsInGroups(const LProfile& profile, const char* text);
bool IsUnsignedDecimalText(const LProfile& profile, const char* text);
bool IsPercentageText(const LProfile& profile, const char* text);
double ParsePercentageText(const LProfile& profile, const char* text);
