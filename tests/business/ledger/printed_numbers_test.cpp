// Cheque amounts in words, printed dates, and decimal numbers and typed-text checks in the
// conventions of real locales.
#include "business/ledger/printed_numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "foundation/formats/date_time.h"
#include "foundation/formats/money.h"

namespace {

// Loads the conventions of a named system locale. A machine without that locale fails the test
// instead of skipping it, so these tests need their locales installed.
LRegionalSettings PrintedNumbersLocale(const char* name) {
  LRegionalSettings settings;
  EXPECT_TRUE(LRegionalSettingsFromLocale(name, &settings)) << name << " is not installed";
  return settings;
}

// The amount is in cents, as money is stored, while the function under test takes whole units; the
// loop divides by 100.
struct ChequeCase {
  int64_t cents;
  const char* words;  // nullptr: refused
};

// The cheque layouts write the whole currency units in words and add the cents themselves.
TEST(NumberInWords, TableOfChequeAmounts) {
  // Each word is followed by a blank, the last one included, except that zero is plain "Zero".
  // Negative amounts get a leading minus sign with no blank after it. For example, 123456 cents
  // become 1234 units: One Thousand, Two Hundred, Thirty, Four.
  const ChequeCase cases[] = {
      {0, "Zero"},
      {45, "Zero"},  // cents only
      {1500, "Fifteen "},
      {2000, "Twenty "},
      {-700, "-Seven "},
      {123456, "One Thousand Two Hundred Thirty Four "},
      {10000000, "One Hundred Thousand "},
      {100000100, "One Million One "},
      {200001000, "Two Million Ten "},
      {1100000000000, "Eleven Billion "},
      {300000000000, "Three Billion "},
      {LRegionalSettings::kMoneyCap, "One Hundred Billion "},
      // The largest amount that has words: 999,999,999,999.99.
      {99999999999999,
       "Nine Hundred Ninety Nine Billion Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand "
       "Nine Hundred Ninety Nine "},
      {-99999999999999,
       "-Nine Hundred Ninety Nine Billion Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine Thousand "
       "Nine Hundred Ninety Nine "},
      // A thousand billion and more have no words.
      {100000000000000, nullptr},
      {-100000000000000, nullptr},
      {INT64_MAX, nullptr},
      {INT64_MIN, nullptr},
  };
  for (const ChequeCase& c : cases) {
    // The old text shows that a result replaces what the string held and that a refused amount
    // empties it.
    LLongString words("stale");
    // Integer division drops the cents toward zero, so 45 gives 0 and "Zero", and -700 gives -7.
    bool ok = FormatNumberInWords(c.cents / 100, words);
    if (c.words) {
      EXPECT_TRUE(ok) << c.cents;
      EXPECT_STREQ(words.c_str(), c.words) << c.cents;
    } else {
      EXPECT_FALSE(ok) << c.cents;
      EXPECT_STREQ(words.c_str(), "") << c.cents;
    }
  }
  LLongString words;
  // Division by 100 keeps the table's values away from the integer limits. This call passes the
  // limit itself, whose magnitude doesn't fit in int64_t, so code that simply negates it would
  // overflow.
  EXPECT_FALSE(FormatNumberInWords(INT64_MIN, words));
  EXPECT_TRUE(words.IsEmpty());
}

// Style 0 writes the month's full name, 1 its short name, 2 numbers with a four-digit year and 3
// numbers with a two-digit year. Order 0 is month day year, 1 day month year and 2 year month day.
struct DateCase {
  int style;
  int order;
  char separator;
  const char* date;
  const char* printed;
};

// Days are padded to two digits in the numeric styles but not next to a month name: 7 March is
// "March 7 2024" in style 0 and "07/03/2024" in style 2. The separator is used as given, even
// between words.
TEST(PrintedDate, TableOfStylesOrdersAndDates) {
  const DateCase cases[] = {
      {0, 0, ' ', "2024-03-07", "March 7 2024"},
      {1, 1, ' ', "2024-12-31", "31 Dec 2024"},
      {2, 1, '/', "2024-03-07", "07/03/2024"},
      {3, 2, '-', "2024-03-07", "24-03-07"},
      {2, 0, '/', "2000-02-29", "02/29/2000"},
      {3, 0, '.', "2100-01-05", "01.05.00"},
      {1, 2, ' ', "2024-01-01", "2024 Jan 1"},
      {0, 7, ',', "2023-11-20", "November,20,2023"},  // unknown order: month day year
      {9, 1, '/', "2024-03-07", "07/03/24"},          // unknown style: two-digit year
      {2, 0, '/', "", "INVALID DATE"},
      {2, 0, '/', "not a date", "INVALID DATE"},
  };
  for (const DateCase& c : cases) {
    // Old text in the output makes sure that INVALID DATE replaces it and isn't added to it.
    LShortString out("stale");
    FormatDateInStyle(c.style, c.order, c.separator, c.date, out);
    EXPECT_STREQ(out.c_str(), c.printed) << c.style << " " << c.order << " " << c.date;
  }
  LShortString out;
  // A null date is treated like an empty one.
  FormatDateInStyle(2, 0, '/', nullptr, out);
  EXPECT_STREQ(out.c_str(), "INVALID DATE");
}

// The pattern must match the printed form's order and month style. The default separator is a
// blank for the two styles with month names and a slash for style 2.
TEST(PrintedDate, PatternsAndDefaultSeparators) {
  LShortString out;
  FormatDatePatternInStyle(1, 1, DefaultPrintedDateSeparator(1), out);
  EXPECT_STREQ(out.c_str(), "dd MMM yyyy");
  FormatDatePatternInStyle(0, 0, DefaultPrintedDateSeparator(0), out);
  EXPECT_STREQ(out.c_str(), "MMMM dd yyyy");
  FormatDatePatternInStyle(2, 2, DefaultPrintedDateSeparator(2), out);
  EXPECT_STREQ(out.c_str(), "yyyy/MM/dd");
  FormatDatePatternInStyle(3, 2, '-', out);
  EXPECT_STREQ(out.c_str(), "yy-MM-dd");
}

// Each locale's own date order, printed in the numeric style.
TEST(PrintedDate, SystemOrderOfRealLocales) {
  struct {
    const char* locale;
    const char* printed;
  } cases[] = {{"en_US.UTF-8", "03/07/2024"},
               {"en_GB.UTF-8", "07/03/2024"},
               {"de_DE.UTF-8", "07/03/2024"},
               {"fr_CA.UTF-8", "2024/03/07"},
               {"en_IN.UTF-8", "07/03/2024"}};
  for (const auto& c : cases) {
    // setlocale returns null for a locale that isn't installed, and the row would then test
    // whichever locale was current before.
    ASSERT_NE(setlocale(LC_ALL, c.locale), nullptr) << c.locale;
    // Must run while the row's locale is set, because the order is taken from it.
    int order = LDetectSystemDateOrder();
    // Back to the C locale before printing, so that only the detected order carries over from the
    // row's locale.
    setlocale(LC_ALL, "C");
    LShortString out;
    // Style and separator are fixed, which is why the German row shows slashes: the test is about
    // order alone.
    FormatDateInStyle(2, order, '/', "2024-03-07", out);
    EXPECT_STREQ(out.c_str(), c.printed) << c.locale;
  }
}

// For one value, grouped is what FormatDecimalNumber writes and plain is what FormatPlainDecimal
// writes without thousands symbols.
struct DecimalCase {
  const char* locale;
  double value;
  const char* grouped;
  const char* plain;
};

// The fractions are sums of powers of two, such as 0.0625 = 1/16, so a double holds them exactly
// and reading back loses nothing. Whole numbers get no decimal point, and the negative value is
// written without grouping in both forms. The French Canadian thousands symbol is a narrow
// no-break space, three bytes in UTF-8, so a symbol can't be treated as a single char.
TEST(DecimalNumbers, RealLocalesWriteAndReadBack) {
  const DecimalCase cases[] = {
      {"en_US.UTF-8", 1234567.5, "1,234,567.5", "1234567.5"},
      {"en_US.UTF-8", 12.0, "12", "12"},
      {"en_US.UTF-8", 999.75, "999.75", "999.75"},
      {"en_US.UTF-8", 1000, "1,000", "1000"},
      {"en_US.UTF-8", -1234.25, "-1234.25", "-1234.25"},
      {"en_GB.UTF-8", 1234567.125, "1,234,567.125", "1234567.125"},
      {"de_DE.UTF-8", 1234567.5, "1.234.567,5", "1234567,5"},
      {"de_DE.UTF-8", 0.0625, "0,0625", "0,0625"},
      {"fr_CA.UTF-8", 1234567.5, "1\u202f234\u202f567,5", "1234567,5"},
      // Groups of three, as every business writes them.
      {"en_IN.UTF-8", 12345678.25, "12,345,678.25", "12345678.25"},
  };
  for (const DecimalCase& c : cases) {
    LRegionalSettings settings = PrintedNumbersLocale(c.locale);
    LShortString out;
    FormatDecimalNumber(settings, out, c.value);
    EXPECT_STREQ(out.c_str(), c.grouped) << c.locale << " " << c.value;
    // The parser has to accept the grouped form as well as the plain one.
    EXPECT_DOUBLE_EQ(ParseDecimalNumber(settings, out.c_str()), c.value) << c.locale << " " << out.c_str();
    FormatPlainDecimal(settings, out, c.value);
    EXPECT_STREQ(out.c_str(), c.plain) << c.locale << " " << c.value;
    EXPECT_DOUBLE_EQ(ParseDecimalNumber(settings, out.c_str()), c.value) << c.locale << " " << out.c_str();
  }
}

// The business's symbols win over the point of the thread's own locale.
TEST(DecimalNumbers, IndependentOfTheCurrentLocale) {
  LRegionalSettings us = PrintedNumbersLocale("en_US.UTF-8");
  // German writes a decimal comma, so printf would give "1234,5" here and strtod would stop at the
  // point. Formatting and reading both happen while this locale is set.
  ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  LShortString grouped, plain;
  FormatDecimalNumber(us, grouped, 1234.5);
  FormatPlainDecimal(us, plain, 12.25);
  double read = ParseDecimalNumber(us, "1,234.5");
  // Restored before the checks, so the comparisons and later tests don't run with the German
  // setting.
  setlocale(LC_NUMERIC, "C");
  EXPECT_STREQ(grouped.c_str(), "1,234.5");
  EXPECT_STREQ(plain.c_str(), "12.25");
  EXPECT_DOUBLE_EQ(read, 1234.5);
}

TEST(TypedText, AmountChecks) {
  LRegionalSettings us = PrintedNumbersLocale("en_US.UTF-8");
  // A sign may stand before or after the currency symbol, and blanks around the number are
  // accepted.
  for (const char* text : {"1,234.50", "-$1,234.50", "$-5", " 12 ", "+7", "0.05"}) {
    EXPECT_TRUE(IsValidAmountText(us, text)) << text;
  }
  // Refused are empty text, a sign inside or after the number, two signs, a second decimal point
  // and letters.
  for (const char* text : {"", "1-2-3", "12-3", "1.2.3", "12a", "--5", "+-5", "5+", "x-5"}) {
    EXPECT_FALSE(IsValidAmountText(us, text)) << text;
  }
  LRegionalSettings de = PrintedNumbersLocale("de_DE.UTF-8");
  EXPECT_TRUE(IsValidAmountText(de, "-1.234,50 \u20ac"));
  // The comma is the decimal symbol in German, so this text has two of them.
  EXPECT_FALSE(IsValidAmountText(de, "1,234,50"));
  LRegionalSettings fr = PrintedNumbersLocale("fr_CA.UTF-8");
  EXPECT_TRUE(IsValidAmountText(fr, "1\u202f234,50 $"));
}

// Checks only where the thousands symbols stand: one to three digits come before the first, and
// exactly three follow each. A number without such symbols passes, whatever its length.
TEST(TypedText, ThousandsSymbolsStandBetweenGroupsOfThreeInTheWholePart) {
  LRegionalSettings us = PrintedNumbersLocale("en_US.UTF-8");
  for (const char* text : {"1,234.5", "12,345,678", "-1,234", "$999,000.25 ", "1234.5", "7"})
    EXPECT_TRUE(HasThousandsInGroups(us, text)) << text;
  // The failures cover groups that are too short or too long, a symbol with no digits before or
  // after it, a first group of four digits, and a symbol behind the decimal point.
  for (const char* text : {"1,2,3", "12,34", ",123", "1,2345", "1234,567", "1,234,56", "1.5,000", "1,,234", "1,234,"})
    EXPECT_FALSE(HasThousandsInGroups(us, text)) << text;
  LRegionalSettings de = PrintedNumbersLocale("de_DE.UTF-8");
  EXPECT_TRUE(HasThousandsInGroups(de, "1.234,5"));
  EXPECT_FALSE(HasThousandsInGroups(de, "1.2.3"));
  LRegionalSettings fr = PrintedNumbersLocale("fr_CA.UTF-8");
  EXPECT_TRUE(HasThousandsInGroups(fr, "1\u202f234,5"));
  // Two digits after the symbol are too few, even though the symbol itself takes three bytes.
  EXPECT_FALSE(HasThousandsInGroups(fr, "1\u202f23"));
}

TEST(TypedText, DecimalsAndPercentages) {
  LRegionalSettings us = PrintedNumbersLocale("en_US.UTF-8");
  LRegionalSettings de = PrintedNumbersLocale("de_DE.UTF-8");
  // Empty text passes here, unlike in IsValidAmountText.
  EXPECT_TRUE(IsUnsignedDecimalText(us, ""));
  EXPECT_TRUE(IsUnsignedDecimalText(us, "12.5"));
  EXPECT_FALSE(IsUnsignedDecimalText(us, "12.5.1"));
  EXPECT_FALSE(IsUnsignedDecimalText(us, "-1"));
  EXPECT_TRUE(IsUnsignedDecimalText(de, "12,5"));
  // The point is the German thousands symbol, which this check doesn't accept.
  EXPECT_FALSE(IsUnsignedDecimalText(de, "12.5"));
  EXPECT_TRUE(IsPercentageText(us, "12.5%"));
  EXPECT_FALSE(IsPercentageText(us, "12.5%%"));
  EXPECT_FALSE(IsPercentageText(us, "-12"));
  EXPECT_DOUBLE_EQ(ParsePercentageText(us, "12.5%"), 12.5);
  // A blank before the percent sign is ignored, and the result is the number as typed, 17.5 and
  // not 0.175.
  EXPECT_DOUBLE_EQ(ParsePercentageText(de, "17,5 %"), 17.5);
  EXPECT_DOUBLE_EQ(ParsePercentageText(us, "8"), 8.0);
}

// Each call copies the text up to the separator and moves the cursor past it. The last part has no
// separator and leaves the cursor on the terminating zero, where a further call gives an empty
// part and doesn't run on.
TEST(TypedText, TakeTextUntilSplitsAndEnds) {
  const char* cursor = "alpha, beta, gamma";
  LShortString part;
  TakeTextUntil(&cursor, ", ", part);
  EXPECT_STREQ(part.c_str(), "alpha");
  TakeTextUntil(&cursor, ", ", part);
  EXPECT_STREQ(part.c_str(), "beta");
  TakeTextUntil(&cursor, ", ", part);
  EXPECT_STREQ(part.c_str(), "gamma");
  EXPECT_EQ(*cursor, 0);
  TakeTextUntil(&cursor, ", ", part);
  EXPECT_STREQ(part.c_str(), "");
  std::string longText(400, 'x');
  cursor = longText.c_str();
  TakeTextUntil(&cursor, ";", part);
  // A part that is too long is cut to 259 characters, but the cursor still passes the whole of it,
  // so the rest doesn't turn up as the next part.
  EXPECT_EQ(part.Length(), 259u);
  EXPECT_EQ(*cursor, 0);
}

}  // namespace

#include "business/context/profile.h"
#include "tests/business/context/business_fixture.h"

namespace {

class PrintedSettingsTest : public LBusinessTest {};

// Rewrites one Options record under an open profile and checks that the printed date and the
// pattern both follow it.
TEST_F(PrintedSettingsTest, OptionsRecordDecidesStyleOrderAndSeparator) {
  LProfile profile;
  ASSERT_TRUE(profile.Open(m_business.c_str()));
  // A missing separator becomes the style's default. Of "-x" the first character counts, while a
  // two-byte UTF-8 character doesn't fit in a char and gives way to the slash.
  struct {
    const char* options;
    const char* printed;
    const char* pattern;
  } cases[] = {
      {"PrintedDateFormat=0&PrintedDateOrder=0", "March 7 2024", "MMMM dd yyyy"},
      {"PrintedDateFormat=1&PrintedDateOrder=1", "7 Mar 2024", "dd MMM yyyy"},
      {"PrintedDateFormat=3&PrintedDateOrder=2&PrintedDateSeparator=-x", "24-03-07", "yy-MM-dd"},
      {"PrintedDateFormat=2&PrintedDateOrder=1&PrintedDateSeparator=.", "07.03.2024", "dd.MM.yyyy"},
      // Damaged values read as defaults: numbers with a four-digit year, '/'.
      {"PrintedDateFormat=two&PrintedDateOrder=1", "07/03/2024", "dd/MM/yyyy"},
      {"PrintedDateFormat=2&PrintedDateOrder=0&PrintedDateSeparator=\xc2\xb7", "03/07/2024", "MM/dd/yyyy"},
  };
  for (const auto& c : cases) {
    WriteMisc(m_business, "Options", c.options);
    LShortString out;
    FormatPrintedDateForProfile(profile, "2024-03-07", out);
    EXPECT_STREQ(out.c_str(), c.printed) << c.options;
    GetPrintedDatePattern(profile, out);
    EXPECT_STREQ(out.c_str(), c.pattern) << c.options;
  }
  // A missing order follows the system date order (the C locale's is month day year).
  WriteMisc(m_business, "Options", "PrintedDateFormat=2&PrintedDateOrder=-1");
  LShortString out;
  FormatPrintedDateForProfile(profile, "2024-03-07", out);
  LShortString expected;
  // The expected text is built from the system's own order, so the check doesn't assume a
  // particular one.
  FormatDateInStyle(2, LGetSystemDateOrder(), '/', "2024-03-07", expected);
  EXPECT_STREQ(out.c_str(), expected.c_str());
  profile.CloseTables();
}

}  // namespace
