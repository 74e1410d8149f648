// Printed numbers and dates. Map: number words; printed dates and their patterns; decimal
// numbers; typed-text checks; splitting.
#include "business/ledger/printed_numbers.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/money.h"
#include "foundation/formats/numbers.h"
#include "foundation/text/format.h"
#include "foundation/os/locale.h"

namespace {

// The words carry their own trailing space, so they are joined without separators and a result
// such as "Twenty One " ends in a space. "Zero" has none because it is only used alone.
constexpr const char* kOnes[] = {"Zero", "One ", "Two ", "Three ", "Four ", "Five ", "Six ", "Seven ", "Eight ", "Nine "};
constexpr const char* kTeens[] = {"Ten ",     "Eleven ",  "Twelve ",    "Thirteen ", "Fourteen ",
                                  "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen "};
// Starts at twenty, so the index is the tens digit less 2.
constexpr const char* kTens[] = {"Twenty ", "Thirty ", "Forty ", "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};
// Runs in step with kScaleWords: the entry at one index is the divisor for the word at the same
// index, so both must change together.
constexpr int64_t kGroupDivisors[] = {1000000000, 1000000, 1000, 1};
constexpr const char* kScaleWords[] = {"Billion ", "Million ", "Thousand ", ""};

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Length in bytes of the UTF-8 character that text starts with (1 for a stray byte, 0 for "").
size_t FirstCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  // Counts the lead byte and then the continuation bytes (10xxxxxx) after it: "€" gives 3, ","
  // gives 1.
  size_t n = 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Removes the first occurrence of what (when not empty) from text.
void EraseFirst(std::string& text, std::string_view what) {
  if (what.empty()) return;
  size_t at = text.find(what);
  if (at != std::string::npos) text.erase(at, what.size());
}

// Removes every occurrence of what (when not empty) from text.
void EraseAll(std::string& text, std::string_view what) {
  // An empty pattern is found at any position and erasing it removes nothing, so the loop below
  // would never end.
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

// Cuts trailing zeros of the fraction (and a point left alone) and puts the first character of
// the decimal symbol in place of the C library's point.
void FinishFraction(std::string& text, const char* point, const LRegionalSettings& settings) {
  // "2.5000000000" becomes "2.5" and "3.0000000000" becomes "3". A text without the point, such as
  // "inf", is left as it is.
  size_t at = text.find(point);
  if (at == std::string::npos) return;
  size_t end = text.size();
  while (end > at + strlen(point) && text[end - 1] == '0') --end;
  // Only the point is left after the zeros, so it is cut too.
  if (end == at + strlen(point)) end = at;
  text.resize(end);
  if (end == at) return;
  std::string_view symbol = settings.m_decimalSymbol.View();
  std::string_view first = symbol.substr(0, FirstCharacterLength(symbol));
  // With an empty decimal symbol the C library's point stays, so the fraction never runs into the
  // whole part.
  if (!first.empty() && first != point) text.replace(at, strlen(point), first);
}

// Ten places hide the usual binary noise: 0.1 + 0.2 prints as "0.3000000000", which FinishFraction
// cuts to "0.3".
std::string FormatTenDecimals(double value) {
  char buffer[LShortString::kSize];
  LFormatToBuffer(buffer, sizeof buffer, "%.10f", value);
  return buffer;
}

void StoreText(const std::string& text, LShortString& out) { out = std::string_view(text); }

// The day, month and year texts in the date order (day-month-year, year-month-day, else
// month-day-year) with the separator between them.
void JoinDateParts(int order, char separator, const char* day, const char* month, const char* year, LShortString& out) {
  const char* parts[3];
  if (order == kDateOrderDayMonthYear) {
    parts[0] = day, parts[1] = month, parts[2] = year;
  } else if (order == kDateOrderYearMonthDay) {
    parts[0] = year, parts[1] = month, parts[2] = day;
  } else {
    parts[0] = month, parts[1] = day, parts[2] = year;
  }
  // The separator is written as a single byte, which is why GetPrintedDateSeparator accepts ASCII
  // only.
  LFormatToBuffer(out.Buffer(), LShortString::kSize, "%s%c%s%c%s", parts[0], separator, parts[1], separator, parts[2]);
}

}  // namespace

// ---- Number words --------------------------------------------------------------------------------

bool FormatNumberInWords(int64_t value, LLongString& out) {
  out.Clear();
  // Both limits are exclusive. The test must come before the negation below, which could overflow
  // for the smallest int64_t.
  if (value <= -kLNumberInWordsLimit || value >= kLNumberInWordsLimit) return false;
  if (value < 0) {
    out.Append("-");
    value = -value;
  }
  if (value == 0) {
    out.Append(kOnes[0]);
    return true;
  }
  for (size_t i = 0; i < sizeof kGroupDivisors / sizeof kGroupDivisors[0]; ++i) {
    // Isolates three digits: 1234005 gives 1 for millions, 234 for thousands and 5 for the last
    // group, read as "One Million Two Hundred Thirty Four Thousand Five ".
    int64_t group = value / kGroupDivisors[i] % 1000;
    // An empty group must not leave its scale word behind: 1000005 is "One Million Five ", with no
    // "Thousand ".
    if (group == 0) continue;
    if (group >= 100) {
      out.Append(kOnes[group / 100]);
      out.Append("Hundred ");
    }
    int64_t rest = group % 100;
    if (rest >= 20) {
      out.Append(kTens[rest / 10 - 2]);
      // A zero unit is skipped, otherwise 40 would read "Forty Zero".
      if (rest % 10 != 0) out.Append(kOnes[rest % 10]);
    } else if (rest >= 10) {
      out.Append(kTeens[rest - 10]);
    } else if (rest >= 1) {
      out.Append(kOnes[rest]);
    }
    out.Append(kScaleWords[i]);
    // Nothing is left below this group, so the remaining ones need no look.
    if (value % kGroupDivisors[i] == 0) break;
  }
  return true;
}

// ---- Printed dates -------------------------------------------------------------------------------

char DefaultPrintedDateSeparator(int style) {
  return style == kPrintedDateFullMonth || style == kPrintedDateShortMonth ? ' ' : '/';
}

void FormatDateInStyle(int style, int order, char separator, const char* dateText, LShortString& out) {
  // A text that is no stored date would otherwise read as some other day.
  LTime time = 0;
  // A null or invalid text leaves time at 0, which the test below turns into "INVALID DATE". For
  // the same reason a date whose time is 0 or less is not printed.
  if (dateText && LIsValidDateText(dateText)) LParseDate(&time, dateText);
  struct tm fields;
  time_t t = static_cast<time_t>(time);
  if (time <= 0 || !localtime_r(&t, &fields)) {
    out = "INVALID DATE";
    return;
  }
  // Keeps the index inside the twelve month names.
  int month = fields.tm_mon >= 0 && fields.tm_mon <= 11 ? fields.tm_mon : 0;
  int year = fields.tm_year + 1900;
  char day[16];
  char monthText[16];
  char yearText[16];
  switch (style) {
    case kPrintedDateFullMonth:
    case kPrintedDateShortMonth:
      // Next to a month name the day is not padded ("5 March 2024"), while the number styles print
      // "05".
      LFormatToBuffer(day, sizeof day, "%d", fields.tm_mday);
      LFormatToBuffer(monthText, sizeof monthText, "%s",
                      style == kPrintedDateFullMonth ? kMonthNames[month] : kShortMonthNames[month]);
      LFormatToBuffer(yearText, sizeof yearText, "%04d", year);
      break;
    case kPrintedDateNumbers:
      LFormatToBuffer(day, sizeof day, "%02d", fields.tm_mday);
      LFormatToBuffer(monthText, sizeof monthText, "%02d", month + 1);
      LFormatToBuffer(yearText, sizeof yearText, "%04d", year);
      break;
    // Any other style value, including an unknown one from the settings, gets a two-digit year:
    // 2007 prints as "07".
    default:
      LFormatToBuffer(day, sizeof day, "%02d", fields.tm_mday);
      LFormatToBuffer(monthText, sizeof monthText, "%02d", month + 1);
      LFormatToBuffer(yearText, sizeof yearText, "%02d", year % 100);
      break;
  }
  JoinDateParts(order, separator, day, monthText, yearText, out);
}

void FormatDatePatternInStyle(int style, int order, char separator, LShortString& out) {
  const char* day = "dd";
  const char* month = "MM";
  const char* year = "yy";
  // The month and year forms must follow the switch in FormatDateInStyle, or the pattern would
  // promise a different width from the printed date. Other styles keep the two-digit year set
  // above.
  if (style == kPrintedDateFullMonth || style == kPrintedDateShortMonth || style == kPrintedDateNumbers) {
    year = "yyyy";
    month = style == kPrintedDateFullMonth ? "MMMM" : style == kPrintedDateShortMonth ? "MMM" : "MM";
  }
  JoinDateParts(order, separator, day, month, year, out);
}

// ---- Decimal numbers -----------------------------------------------------------------------------

void FormatDecimalNumber(const LRegionalSettings& settings, LShortString& out, double value) {
  char point[16];
  // The formatted text carries the C locale's point, which need not be ".", so it is looked up
  // rather than assumed.
  LOsGetDecimalPoint(point, sizeof point);
  std::string text = FormatTenDecimals(value);
  size_t at = text.find(point);
  std::string whole = text.substr(0, at);
  std::string fraction = at == std::string::npos ? std::string() : text.substr(at);

  std::string result;
  // A minus sign, "inf" or "nan" fails this test, so such values are printed without grouping.
  bool allDigits = !whole.empty() && whole.find_first_not_of("0123456789") == std::string::npos;
  if (!settings.m_thousandsSymbol.IsEmpty() && allDigits && whole.size() >= 4) {
    // The first group takes what is left over from threes: "1234567" has 7 digits, so it starts
    // with "1" and goes on with "234" and "567". A length divisible by 3 starts with a full group.
    size_t first = whole.size() % 3 == 0 ? 3 : whole.size() % 3;
    result = whole.substr(0, first);
    for (size_t i = first; i < whole.size(); i += 3) {
      result.append(settings.m_thousandsSymbol.View());
      result.append(whole, i, 3);
    }
  } else {
    result = whole;
  }
  if (!fraction.empty()) {
    // The fraction is finished apart from the grouped whole part. A thousands symbol equal to the
    // C library's point would otherwise be taken for the decimal point. The "0" only serves as a
    // whole part and is dropped when the tail is appended, so 1234.5 with "." and "," gives
    // "1.234" and ",5".
    std::string tail = std::string("0") + fraction;
    FinishFraction(tail, point, settings);
    result.append(tail, 1, std::string::npos);
  }
  StoreText(result, out);
}

void FormatPlainDecimal(const LRegionalSettings& settings, LShortString& out, double value) {
  // Whole values need no point or fraction at all. Unlike FormatDecimalNumber, this function never
  // inserts the thousands symbol.
  if (std::isfinite(value) && value - std::trunc(value) == 0) {
    LFormatToBuffer(out.Buffer(), LShortString::kSize, "%.0f", value);
    return;
  }
  char point[16];
  LOsGetDecimalPoint(point, sizeof point);
  std::string text = FormatTenDecimals(value);
  // A value too small for ten places, such as 0.00000000001, is reduced to "0" here.
  FinishFraction(text, point, settings);
  StoreText(text, out);
}

double ParseDecimalNumber(const LRegionalSettings& settings, const char* text) {
  std::string rest(text ? text : "");
  // The grouping has to go before parsing, so "1,234.5" is read as "1234.5". A null text is
  // treated as empty.
  EraseAll(rest, settings.m_thousandsSymbol.View());
  return LParseLocaleNumber(settings.m_decimalSymbol.c_str(), rest.c_str());
}

// ---- Typed-text checks ---------------------------------------------------------------------------

bool IsValidAmountText(const LRegionalSettings& settings, const char* text) {
  if (!text || !*text) return false;
  std::string_view all(text, strnlen(text, LShortString::kMaxLength));
  size_t sign = all.find('-');
  if (sign == std::string_view::npos) sign = all.find('+');
  std::string examined(sign == std::string_view::npos ? all : all.substr(sign + 1));
  // Refuses a second sign after the first one found. In "+5-3" the minus is found first, and the
  // "+5" before it fails the prefix check below.
  if (examined.find_first_of("-+") != std::string::npos) return false;
  if (sign != std::string_view::npos) {
    // Before a sign only blanks and the currency symbol may stand ("$-5" is money as written,
    // "12-3" is no amount).
    std::string prefix(all.substr(0, sign));
    EraseFirst(prefix, settings.m_currencySymbol.View());
    for (char c : prefix) {
      if (static_cast<unsigned char>(c) > 32) return false;
    }
  }
  // The currency symbol goes first because it may contain the decimal symbol: with "kr." and ".",
  // erasing the point first would leave a "kr" that no longer matches. Only one decimal symbol is
  // removed, so a second one is refused below unless it is also the thousands symbol.
  EraseFirst(examined, settings.m_currencySymbol.View());
  EraseFirst(examined, settings.m_decimalSymbol.View());
  // Thousands symbols are accepted at any place here; HasThousandsInGroups checks their positions.
  EraseAll(examined, settings.m_thousandsSymbol.View());
  for (char c : examined) {
    if (!(c >= '0' && c <= '9') && static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

bool HasThousandsInGroups(const LRegionalSettings& settings, const char* text) {
  const std::string_view thousands = settings.m_thousandsSymbol.View();
  const std::string_view decimal = settings.m_decimalSymbol.View();
  // True here means only that no grouping is wrong, not that the text is a number.
  if (!text || thousands.empty() || thousands == decimal) return true;
  std::string_view all(text, strnlen(text, LShortString::kMaxLength));
  size_t at = all.find(thousands);
  if (at == std::string_view::npos) return true;
  const size_t point = decimal.empty() ? std::string_view::npos : all.find(decimal);
  // No grouping may follow the decimal symbol: with "," for thousands, "1.234,5" is refused.
  if (point != std::string_view::npos && all.find(thousands, point) != std::string_view::npos) return false;
  // A position past the end counts as no digit, so the group test below can look ahead freely.
  auto isDigit = [&](size_t i) { return i < all.size() && all[i] >= '0' && all[i] <= '9'; };
  size_t lead = 0;
  while (lead < at && isDigit(at - 1 - lead)) ++lead;
  // One to three digits must stand before the first symbol: ",123" and "1234,567" are both
  // refused.
  if (lead == 0 || lead > 3) return false;
  while (at != std::string_view::npos) {
    const size_t group = at + thousands.size();
    // Exactly three digits must follow, so both "1,23" and "1,2345" fail.
    if (!isDigit(group) || !isDigit(group + 1) || !isDigit(group + 2) || isDigit(group + 3)) return false;
    at = all.find(thousands, group);
    // A further symbol must stand right after the three digits. In "1,234,567" the first group
    // starts at 2 and the next symbol is at 5, as required.
    if (at != std::string_view::npos && at != group + 3) return false;
  }
  return true;
}

bool IsUnsignedDecimalText(const LRegionalSettings& settings, const char* text) {
  std::string rest(text ? text : "");
  EraseFirst(rest, settings.m_decimalSymbol.View());
  // Signs, blanks and thousands symbols are refused, but a null or empty text passes, since it
  // holds no other character.
  return rest.find_first_not_of("0123456789") == std::string::npos;
}

bool IsPercentageText(const LRegionalSettings& settings, const char* text) {
  std::string rest(text ? text : "");
  // Only one "%" is removed, wherever it stands; a second one fails the digit check.
  EraseFirst(rest, "%");
  return IsUnsignedDecimalText(settings, rest.c_str());
}

double ParsePercentageText(const LRegionalSettings& settings, const char* text) {
  std::string number(text ? text : "");
  size_t at = number.find('%');
  // Everything from the "%" on is ignored. Thousands symbols are not removed first, unlike in
  // ParseDecimalNumber.
  if (at != std::string::npos) number.resize(at);
  return LParseLocaleNumber(settings.m_decimalSymbol.c_str(), number.c_str());
}

// ---- Splitting -----------------------------------------------------------------------------------

void TakeTextUntil(const char** cursor, const char* pattern, LShortString& out) {
  const char* text = *cursor ? *cursor : "";
  // An empty pattern counts as not found. strstr would match it at the start, and the cursor would
  // never move.
  const char* found = pattern && *pattern ? strstr(text, pattern) : nullptr;
  // With ", " as the pattern, "a, b" gives "a" and then "b". After that the cursor rests on the
  // terminating null and further calls give an empty text.
  if (found) {
    out = std::string_view(text, static_cast<size_t>(found - text));
    *cursor = found + strlen(pattern);
  } else {
    out = text;
    *cursor = text + strlen(text);
  }
}

// ---- Over a business -----------------------------------------------------------------------------

int GetPrintedDateStyle(const LDataRecord& options) {
  // The whole int range is let through, so an unknown style reaches the default case of
  // FormatDateInStyle instead of being replaced here.
  return static_cast<int>(LGetMiscInt(options, kMiscOptions, "PrintedDateFormat", kPrintedDateNumbers, INT32_MIN, INT32_MAX));
}

int GetPrintedDateOrder(const LDataRecord& options) {
  int order = static_cast<int>(LGetMiscInt(options, kMiscOptions, "PrintedDateOrder", -1, INT32_MIN, INT32_MAX));
  // A missing field and a stored -1 both mean the system's order.
  return order == -1 ? LGetSystemDateOrder() : order;
}

char GetPrintedDateSeparator(const LDataRecord& options) {
  LShortString separator;
  options.GetString("PrintedDateSeparator", "", separator);
  unsigned char first = static_cast<unsigned char>(separator.c_str()[0]);
  // One byte of a longer UTF-8 character would print as a broken character.
  if (first == 0 || first >= 0x80) return DefaultPrintedDateSeparator(GetPrintedDateStyle(options));
  return static_cast<char>(first);
}

void FormatPrintedDate(const LDataRecord& options, const char* dateText, LShortString& out) {
  FormatDateInStyle(GetPrintedDateStyle(options), GetPrintedDateOrder(options), GetPrintedDateSeparator(options),
                    dateText, out);
}

namespace {
// The business's Options record, read without binding and without creating anything.
void ReadOptions(const LProfile& profile, LDataRecord& options) {
  // A closed profile leaves the record empty, and the getters above then supply their defaults.
  if (profile.IsOpen()) (void)LReadMiscRecord(profile, kMiscOptions, options);
}
}  // namespace

void FormatPrintedDateForProfile(const LProfile& profile, const char* dateText, LShortString& out) {
  // The record is read again at each call; FormatPrintedDate takes one that has already been read.
  LDataRecord options;
  ReadOptions(profile, options);
  FormatPrintedDate(options, dateText, out);
}

void GetPrintedDatePattern(const LProfile& profile, LShortString& out) {
  LDataRecord options;
  ReadOptions(profile, options);
  // Uses the same three getters as FormatPrintedDate, so the pattern and the printed dates follow
  // the same settings.
  FormatDatePatternInStyle(GetPrintedDateStyle(options), GetPrintedDateOrder(options),
                           GetPrintedDateSeparator(options), out);
}

void FormatDecimalNumber(const LProfile& profile, LShortString& out, double value) {
  // The profile overloads from here on only pass m_regional along and, unlike the date functions
  // above, do not depend on the profile being open.
  FormatDecimalNumber(profile.m_regional, out, value);
}
void FormatPlainDecimal(const LProfile& profile, LShortString& out, double value) {
  FormatPlainDecimal(profile.m_regional, out, value);
}
double ParseDecimalNumber(const LProfile& profile, const char* text) {
  return ParseDecimalNumber(profile.m_regional, text);
}
bool IsValidAmountText(const LProfile& profile, const char* text) { return IsValidAmountText(profile.m_regional, text); }
bool HasThousandsInGroups(const LProfile& profile, const char* text) {
  return HasThousandsInGroups(profile.m_regional, text);
}
bool IsUnsignedDecimalText(const LProfile& profile, const char* text) {
  return IsUnsignedDecimalText(profile.m_regional, text);
}
bool IsPercentageText(const LProfile& profile, const char* text) { return IsPercentageText(profile.m_regional, text); }
double ParsePercentageText(const LProfile& profile, const char* text) {
  return ParsePercentageText(profile.m_regional, text);
}
