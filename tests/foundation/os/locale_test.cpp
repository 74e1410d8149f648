/*
 * Checks locale-dependent formats against real system locales. The date format, decimal point and
 * thousands separator are read from the calling thread's locale, which ScopedLocale switches for
 * the length of a block, while the monetary conventions are asked for by locale name and need no
 * switch. The named locales must be installed, or the assertions on them fail.
 */
#include "foundation/os/locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "tests/support/scoped_locale.h"

TEST(OsLocale, ShortDateFormatAndDecimalPointFollowTheThreadLocale) {
  char format[64];
  char point[16];
  LOsGetShortDateFormat(format, sizeof format);
  LOsGetDecimalPoint(point, sizeof point);
  EXPECT_STREQ(format, "%m/%d/%y");
  EXPECT_STREQ(point, ".");
  {
    // Only the number and time categories change, and they change back at the end of the block, as
    // the second look at the decimal point confirms.
    ScopedLocale german("de_DE.UTF-8", LC_NUMERIC_MASK | LC_TIME_MASK);
    ASSERT_TRUE(german.ok());
    LOsGetShortDateFormat(format, sizeof format);
    LOsGetDecimalPoint(point, sizeof point);
    EXPECT_STREQ(format, "%d.%m.%Y");
    EXPECT_STREQ(point, ",");
  }
  LOsGetDecimalPoint(point, sizeof point);
  EXPECT_STREQ(point, ".");
  // A small buffer gets a cut, terminated text.
  char small[3];
  // Three bytes hold two characters and the terminator, so "%m/%d/%y" is cut to "%m".
  LOsGetShortDateFormat(small, sizeof small);
  EXPECT_STREQ(small, "%m");
}

TEST(OsLocale, MonetaryConventionsOfRealLocales) {
  struct Case {
    const char* name;
    const char* point;
    const char* separator;
    const char* symbol;
    int precedes;
    int digits;
  } cases[] = {
      {"en_US.UTF-8", ".", ",", "$", 1, 2},
      {"en_GB.UTF-8", ".", ",", "\xc2\xa3", 1, 2},
      {"de_DE.UTF-8", ",", ".", "\xe2\x82\xac", 0, 2},
      {"fr_FR.UTF-8", ",", "\xe2\x80\xaf", "\xe2\x82\xac", 0, 2},
      {"en_IN.UTF-8", ".", ",", "\xe2\x82\xb9", 1, 2},
  };
  for (const Case& c : cases) {
    LOsMonetaryConventions conventions;
    ASSERT_TRUE(LOsGetMonetaryConventions(c.name, &conventions)) << c.name;
    EXPECT_STREQ(conventions.m_decimalPoint, c.point) << c.name;
    EXPECT_STREQ(conventions.m_thousandsSeparator, c.separator) << c.name;
    EXPECT_STREQ(conventions.m_currencySymbol, c.symbol) << c.name;
    EXPECT_EQ(conventions.m_symbolPrecedes, c.precedes) << c.name;
    EXPECT_EQ(conventions.m_fractionDigits, c.digits) << c.name;
  }
  LOsMonetaryConventions plain;
  ASSERT_TRUE(LOsGetMonetaryConventions("C", &plain));
  EXPECT_STREQ(plain.m_currencySymbol, "");
  // The C locale does not specify a number of fraction digits. That is reported as -1, which stays
  // distinct from a currency with 0 digits.
  EXPECT_EQ(plain.m_fractionDigits, -1);
  LOsMonetaryConventions untouched;
  // The 42 is a marker: an unknown locale must fail without writing to the caller's structure.
  untouched.m_fractionDigits = 42;
  EXPECT_FALSE(LOsGetMonetaryConventions("xx_NOWHERE.UTF-8", &untouched));
  EXPECT_EQ(untouched.m_fractionDigits, 42);
}

TEST(OsLocale, TheThousandsSeparatorIsTheLocalesOrAComma) {
  struct Case {
    const char* locale;
    const char* separator;
  } const cases[] = {
      {"C.UTF-8", ","},         // no grouping separator: the comma stays
      {"en_US.UTF-8", ","},
      {"de_DE.UTF-8", "."},
      {"fr_FR.UTF-8", "\u202f"},  // a narrow no-break space, three bytes of UTF-8
  };
  for (const Case& c : cases) {
    ScopedLocale locale(c.locale, LC_NUMERIC_MASK);
    ASSERT_TRUE(locale.ok()) << c.locale;
    // The longest separator here takes three bytes and a terminator, so six bytes are enough.
    char separator[6];
    GetLocaleThousandsSeparator(separator);
    EXPECT_STREQ(separator, c.separator) << c.locale;
  }
}
