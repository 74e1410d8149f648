/*
 * Checks money text in both directions, with amounts held as whole numbers of the currency's
 * smallest unit: 123456 is 1,234.56 with two digits and 123,456 with none. The settings object
 * decides the symbol, its place, the digits and the separators. Tables fix the exact text and the
 * accepted input, later tests cover the cap and extreme settings, and round trips through system
 * locales tie formatting to parsing. The last test formats doubles while the process locale
 * changes, and must put it back.
 */
#include "foundation/formats/money.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// The tables rely on the defaults being "$" in front, two digits, a point and a comma.
LRegionalSettings Dollars() { return LRegionalSettings(); }

// Order 0 puts the symbol in front, 1 behind and 2 leaves it out: -123456 gives "-1,234.56$" with
// 1 and "-1,234.56" with 2. The digits say how many of the amount's last decimal places stand
// after the decimal symbol; they do not scale the amount.
LRegionalSettings Make(const char* symbol, int order, int digits, const char* decimal, const char* thousands) {
  LRegionalSettings s;
  s.m_currencySymbol = symbol;
  s.m_currencyOrder = order;
  s.m_currencyDigits = digits;
  s.m_decimalSymbol = decimal;
  s.m_thousandsSymbol = thousands;
  return s;
}

std::string Money(const LRegionalSettings& s, int64_t amount, const char* suffix = "", bool parentheses = false) {
  // Formatting has to replace what the buffer holds, so it starts out filled.
  LShortString out("junk");
  s.FormatMoney(amount, out, suffix, parentheses);
  return out.c_str();
}

// These locales must be installed on the machine that runs the tests, as the round trip asserts
// that each one loads.
const char* const kRealLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "fr_CA.UTF-8",
                                    "en_IN.UTF-8", "en_US.UTF-8", "en_GB.UTF-8"};

}  // namespace

TEST(Money, FormatTable) {
  const LRegionalSettings dollars = Dollars();
  const LRegionalSettings after = Make("$", 1, 2, ".", ",");
  const LRegionalSettings none = Make("$", 2, 2, ".", ",");
  const LRegionalSettings whole = Make("$", 0, 0, ".", ",");
  const LRegionalSettings ungrouped = Make("$", 0, 2, ".", "");
  const LRegionalSettings three = Make("BD", 0, 3, ".", ",");
  const LRegionalSettings euro = Make("\xe2\x82\xac", 1, 2, ",", ".");
  // Small amounts are padded, so -5 gives "-$0.05", and 99900 and 100000 lie on either side of the
  // first thousands separator. INT64_MIN has no positive counterpart in int64_t, so negating it as
  // a signed number would overflow. Parentheses replace the minus sign and leave positive amounts
  // alone; the suffix follows the closing one, as in "($1.50) ".
  struct Case {
    const LRegionalSettings* settings;
    int64_t amount;
    bool parentheses;
    const char* suffix;
    const char* text;
  } cases[] = {
      {&dollars, 123456789, false, "", "$1,234,567.89"},
      {&dollars, -5, false, "", "-$0.05"},
      {&dollars, -5, true, "", "($0.05)"},
      {&dollars, 5, true, "", "$0.05"},
      {&dollars, 0, false, "", "$0.00"},
      {&dollars, 99900, false, "", "$999.00"},
      {&dollars, 100000, false, "", "$1,000.00"},
      {&dollars, 99999900, false, "", "$999,999.00"},
      {&dollars, 100000000, false, "", "$1,000,000.00"},
      {&dollars, 123456789000, false, "", "$1,234,567,890.00"},
      {&dollars, 150, false, " ", "$1.50 "},
      {&dollars, -150, true, " ", "($1.50) "},
      {&dollars, INT64_MIN, false, "", "-$92,233,720,368,547,758.08"},
      {&dollars, INT64_MAX, false, "", "$92,233,720,368,547,758.07"},
      {&after, -123456, false, "", "-1,234.56$"},
      {&none, -123456, false, "", "-1,234.56"},
      {&whole, 1235, false, "", "$1,235"},
      {&whole, -7, true, "", "($7)"},
      {&ungrouped, 123456700, false, "", "$1234567.00"},
      {&three, 1234567, false, "", "BD1,234.567"},
      {&three, 5, false, "", "BD0.005"},
      {&euro, 123456, false, "", "1.234,56\xe2\x82\xac"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Money(*c.settings, c.amount, c.suffix, c.parentheses), c.text) << c.amount;
  }
  LShortString out;
  // FormatAmount leaves out the currency symbol wherever the settings would put it, but keeps the
  // grouping, the suffix and the parentheses.
  dollars.FormatAmount(-123456, out, "", true);
  EXPECT_STREQ(out, "(1,234.56)");
  after.FormatAmount(5, out);
  EXPECT_STREQ(out, "0.05");
}

TEST(Money, ParseTable) {
  const LRegionalSettings dollars = Dollars();
  const LRegionalSettings whole = Make("$", 0, 0, ".", ",");
  // This symbol contains the decimal symbol, so it has to be recognised before the number is read:
  // "kr.5" is 500, whereas ".5" alone is 50.
  const LRegionalSettings krona = Make("kr.", 0, 2, ".", ",");
  const LRegionalSettings euro = Make("\xe2\x82\xac", 1, 2, ",", ".");
  const LRegionalSettings three = Make("", 0, 3, ".", ",");
  // Surplus decimals are cut, not rounded, so "1.999" is 199, and missing ones are filled up, so
  // "1.5" is 1500 with three digits. A minus may stand before or after a leading symbol but not
  // behind the number. Parentheses must come as one pair around the whole amount. Thousands
  // separators may stand at unusual places, as in "1,23,45,678.00". Blank text is a valid zero,
  // while a symbol without digits is invalid.
  struct Case {
    const LRegionalSettings* settings;
    const char* text;
    bool valid;
    int64_t amount;
  } cases[] = {
      {&dollars, "$1,234.56", true, 123456},
      {&dollars, "1.5", true, 150},
      {&dollars, "-3", true, -300},
      {&dollars, "1.999", true, 199},
      {&dollars, "(5.00)", true, -500},
      {&dollars, "($1,234.56) ", true, -123456},
      {&dollars, " -$5", true, -500},
      {&dollars, "$-5", true, -500},
      {&dollars, "$0.05", true, 5},
      {&dollars, ".5", true, 50},
      {&dollars, "", true, 0},
      {&dollars, "   ", true, 0},
      {&dollars, "abc", false, 0},
      {&dollars, "$", false, 0},
      {&dollars, "12-3", false, 0},
      {&dollars, "5.00-", false, 0},
      {&dollars, "1.2.3", false, 0},
      {&dollars, "(5", false, 0},
      {&dollars, "5)", false, 0},
      {&dollars, "(5)6", false, 0},
      {&dollars, "((5))", false, 0},
      {&dollars, "5(6)", false, 0},
      {&dollars, "0000000000000000000012.34", true, 1234},
      {&dollars, "99999999999.99", true, 9999999999999},
      {&dollars, "100000000000.00", true, LRegionalSettings::kMoneyCap},
      {&dollars, "1 234.56", true, 123456},
      {&dollars, "1,23,45,678.00", true, 1234567800},
      {&whole, "5.7", true, 5},
      {&whole, "1,234", true, 1234},
      {&whole, "-$12", true, -12},
      {&krona, "kr.5", true, 500},
      {&krona, "kr.5.25", true, 525},
      {&krona, "k5", true, 500},
      {&euro, "1.234,56\xe2\x82\xac", true, 123456},
      {&euro, "-0,5 \xe2\x82\xac", true, -50},
      {&euro, "1,5", true, 150},
      {&three, "1.5", true, 1500},
      {&three, "2.0005", true, 2000},
  };
  for (const Case& c : cases) {
    // No row expects 77, so this shows that the amount is written in each case, with 0 when the
    // text is refused.
    int64_t amount = 77;
    EXPECT_EQ(c.settings->ParseMoneyChecked(c.text, &amount), c.valid) << c.text;
    EXPECT_EQ(amount, c.amount) << c.text;
    // The unchecked reading also gives 0 for invalid text, so its result cannot tell "abc" from a
    // real zero.
    EXPECT_EQ(c.settings->ParseMoney(c.text), c.amount) << c.text;
  }
  int64_t amount = 1;
  EXPECT_TRUE(dollars.ParseMoneyChecked(nullptr, &amount));
  EXPECT_EQ(amount, 0);
}

// Amounts beyond the cap are refused by the checked reading, never taken as a smaller amount; the
// unchecked reading gives the cap with its sign.
TEST(Money, AmountsBeyondTheCapAreRefused) {
  const LRegionalSettings dollars = Make("$", 0, 2, ".", ",");
  const LRegionalSettings whole = Make("$", 0, 0, ".", ",");
  struct Case {
    const LRegionalSettings* settings;
    const char* text;
    int64_t unchecked;
  };
  // The cap is 10,000,000,000,000 smallest units, which is 100,000,000,000.00 with two digits.
  // "100000000000.01" is one unit above it. "900000000000000" becomes 90,000,000,000,000,000
  // units, which int64_t can still hold, while the 30-digit row is too large even for that type,
  // so the limit has to work in both ranges.
  const Case cases[] = {
      {&dollars, "900000000000000", LRegionalSettings::kMoneyCap},
      {&dollars, "100000000000.01", LRegionalSettings::kMoneyCap},
      {&dollars, "12345678901234", LRegionalSettings::kMoneyCap},
      {&dollars, "-123456789012345678901234567890", -LRegionalSettings::kMoneyCap},
      {&dollars, "($100,000,000,000.01)", -LRegionalSettings::kMoneyCap},
      {&whole, "10000000000001", LRegionalSettings::kMoneyCap},
  };
  for (const Case& c : cases) {
    int64_t amount = 77;
    EXPECT_FALSE(c.settings->ParseMoneyChecked(c.text, &amount)) << c.text;
    EXPECT_EQ(amount, 0) << c.text;
    EXPECT_EQ(c.settings->ParseMoney(c.text), c.unchecked) << c.text;
  }
  int64_t amount = 0;
  // The cap itself is still accepted; refusal starts one unit above it.
  EXPECT_TRUE(whole.ParseMoneyChecked("10,000,000,000,000", &amount));
  EXPECT_EQ(amount, LRegionalSettings::kMoneyCap);
}

// Every amount within the cap is written with all of its thousands groups and reads back.
TEST(Money, LargeAmountsKeepEveryGroup) {
  const LRegionalSettings dollars = Make("$", 0, 2, ".", ",");
  const LRegionalSettings whole = Make("", 0, 0, ".", " ");
  struct Case {
    const LRegionalSettings* settings;
    int64_t amount;
    const char* text;
  };
  const Case cases[] = {
      {&dollars, 99999999999, "$999,999,999.99"},
      {&dollars, 100000000000, "$1,000,000,000.00"},
      {&dollars, LRegionalSettings::kMoneyCap, "$100,000,000,000.00"},
      {&dollars, -LRegionalSettings::kMoneyCap, "-$100,000,000,000.00"},
      {&whole, 1234567890123, "1 234 567 890 123"},
      {&whole, 123, "123"},
      {&whole, 0, "0"},
  };
  for (const Case& c : cases) {
    LShortString out;
    c.settings->FormatMoney(c.amount, out);
    EXPECT_STREQ(out, c.text) << c.amount;
    int64_t back = 0;
    // Formatting takes the whole int64_t range but parsing stops at the cap, so reading back is
    // asked just of amounts within it.
    if (c.amount >= -LRegionalSettings::kMoneyCap && c.amount <= LRegionalSettings::kMoneyCap) {
      EXPECT_TRUE(c.settings->ParseMoneyChecked(c.text, &back)) << c.text;
      EXPECT_EQ(back, c.amount) << c.text;
    }
  }
}

TEST(Money, ExtremeCurrencyDigitsStayDefined) {
  // 40 digits act as 18, the largest count whose power of ten fits in int64_t. INT64_MAX has 19
  // digits, so one stays before the point.
  LRegionalSettings many = Make("", 0, 40, ".", ",");
  LShortString out;
  many.FormatMoney(INT64_MAX, out);
  EXPECT_STREQ(out, "9.223372036854775807");
  // Scaling this by 10 to the power 18 would overflow int64_t; the reading must give the cap and
  // not a wrapped number.
  EXPECT_EQ(many.ParseMoney("123456789"), LRegionalSettings::kMoneyCap);
  EXPECT_EQ(many.ParseMoney("0.000000000000000001"), 1);
  // A negative count acts as no decimals: 1234 is written whole, and the ".9" in the text read
  // back is dropped.
  LRegionalSettings negative = Make("$", 0, -3, ".", ",");
  negative.FormatMoney(1234, out);
  EXPECT_STREQ(out, "$1,234");
  EXPECT_EQ(negative.ParseMoney("1,234.9"), 1234);
}

TEST(Money, LongSymbolsAreCutWithoutSplittingCharacters) {
  // A euro sign takes three bytes in UTF-8, so these four take 12, and the cut has to fall between
  // characters.
  LRegionalSettings s = Make("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 0, 2, ".", ",");
  s.CutSymbols();
  EXPECT_STREQ(s.m_currencySymbol, "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac");  // 9 of 12 bytes
  // A long suffix fills the buffer without leaving half a character.
  std::string suffix;
  // 300 bytes of suffix are more than the buffer can hold, which forces a cut inside the suffix.
  for (int i = 0; i < 100; ++i) suffix += "\xe2\x82\xac";
  LShortString out;
  s.FormatMoney(1, out, suffix.c_str());
  EXPECT_LE(out.Length(), LShortString::kMaxLength);
  // The symbol and "0.01" take 13 bytes, and the rest must be a multiple of three, or the last
  // euro sign was split. The literal is in two parts because a hex escape would take the digits
  // after it as its own.
  EXPECT_EQ((out.Length() - std::string("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac" "0.01").size()) % 3, 0u);
}

TEST(Money, RealLocalesRoundTrip) {
  // The two French locales group with a narrow no-break space, three bytes long, so the separator
  // cannot be treated as a single char.
  struct Expected {
    const char* locale;
    const char* text;  // 1,234.56 in the locale's settings
  } expected[] = {
      {"de_DE.UTF-8", "1.234,56\xe2\x82\xac"},
      {"fr_FR.UTF-8", "1\xe2\x80\xaf" "234,56\xe2\x82\xac"},
      {"fr_CA.UTF-8", "1\xe2\x80\xaf" "234,56$"},
      {"en_IN.UTF-8", "\xe2\x82\xb9" "1,234.56"},
      {"en_US.UTF-8", "$1,234.56"},
      {"en_GB.UTF-8", "\xc2\xa3" "1,234.56"},
  };
  for (const Expected& e : expected) {
    LRegionalSettings s;
    ASSERT_TRUE(LRegionalSettingsFromLocale(e.locale, &s)) << e.locale;
    EXPECT_EQ(Money(s, 123456), e.text) << e.locale;
  }
  // The list takes in both signs, the steps from 99 to 100, values of 2 to the power 32 that a
  // 32-bit integer would lose, and the cap on both sides, which must still read back.
  const int64_t amounts[] = {0,          1,           -1,          5,           -5,       99,
                             100,        -100,        12345,       -123456789,  1000000,  999999999999,
                             4294967296, -4294967296, 9999999999999, -9999999999999, LRegionalSettings::kMoneyCap,
                             -LRegionalSettings::kMoneyCap};
  for (const char* locale : kRealLocales) {
    LRegionalSettings s;
    ASSERT_TRUE(LRegionalSettingsFromLocale(locale, &s)) << locale;
    for (int64_t amount : amounts) {
      for (bool parentheses : {false, true}) {
        for (const char* suffix : {"", " "}) {
          // The text is used twice, with the symbol and then without it. Both forms must parse to
          // the same amount, even with a trailing blank or parentheses.
          LShortString text;
          s.FormatMoney(amount, text, suffix, parentheses);
          int64_t back = 0;
          ASSERT_TRUE(s.ParseMoneyChecked(text, &back)) << locale << " " << text.c_str();
          EXPECT_EQ(back, amount) << locale << " " << text.c_str();
          s.FormatAmount(amount, text, suffix, parentheses);
          ASSERT_TRUE(s.ParseMoneyChecked(text, &back)) << locale << " " << text.c_str();
          EXPECT_EQ(back, amount) << locale << " " << text.c_str();
        }
      }
    }
  }
  // These odd values would be overwritten by a load that failed halfway; an unknown locale must
  // leave the settings as they were.
  LRegionalSettings untouched = Make("X", 5, 7, "d", "t");
  EXPECT_FALSE(LRegionalSettingsFromLocale("xx_NOWHERE.UTF-8", &untouched));
  EXPECT_STREQ(untouched.m_currencySymbol, "X");
}

TEST(Money, PlainNumbersUnderRealLocales) {
  const LRegionalSettings comma = Make("", 0, 2, ",", ".");
  const LRegionalSettings point = Make("", 0, 2, ".", ",");
  const LRegionalSettings arabic = Make("", 0, 2, "\xd9\xab", "");
  // Whole values are written without decimals, as "3", and others with two, as "1,50". Unlike the
  // money functions this one rounds, 1234567.126 to "1234567,13", and it writes no thousands
  // separators even if the settings have one. Negative zero keeps its sign.
  struct Case {
    const LRegionalSettings* settings;
    double value;
    const char* text;
  } cases[] = {
      {&comma, 1.5, "1,50"},   {&point, 1.5, "1.50"},       {&comma, 3, "3"},
      {&point, -2.25, "-2.25"}, {&comma, 1234567.126, "1234567,13"}, {&arabic, 0.5, "0\xd9\xab" "50"},
      {&point, -0.0, "-0"},    {&comma, 1e15, "1000000000000000"},
  };
  // The decimal symbol must come from the settings and not from the process locale: "1,50" is also
  // expected under "C", and "1.50" under the German locale.
  for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "en_IN.UTF-8", "fr_CA.UTF-8"}) {
    ASSERT_NE(setlocale(LC_ALL, locale), nullptr) << locale;
    for (const Case& c : cases) {
      LShortString out;
      c.settings->FormatNumber(out, c.value);
      EXPECT_STREQ(out, c.text) << locale << " " << c.value;
    }
  }
  // The locale belongs to the whole process, so without this it would carry over into later tests.
  setlocale(LC_ALL, "C");
}
