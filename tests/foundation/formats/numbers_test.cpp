/*
 * Checks that numbers become text and text becomes numbers in the same way whatever locale the
 * process is in. The stored form has a point and six decimals, and is compared with snprintf in
 * the "C" locale; the other reader gets its decimal symbol as an argument. Loops switch the locale
 * through a scoped object that is destroyed at the end of each turn, before the next locale is
 * set.
 */
#include "foundation/formats/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Switches the whole process to a locale for one scope, as the program does at start-up.
class ProcessLocale {
 public:
  // For an unknown locale setlocale returns null and changes nothing. The tests assert ok() first,
  // as they would otherwise run under the old locale and prove nothing.
  explicit ProcessLocale(const char* name) { m_ok = setlocale(LC_ALL, name) != nullptr; }
  // This goes back to "C" and not to the locale found before, so scopes must not be nested: the
  // inner one would end the outer one's locale too.
  ~ProcessLocale() { setlocale(LC_ALL, "C"); }
  bool ok() const { return m_ok; }

 private:
  bool m_ok = false;
};

const char* const kLocales[] = {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "fr_CA.UTF-8",
                                "en_IN.UTF-8", "en_US.UTF-8", "en_GB.UTF-8"};

}  // namespace

TEST(Numbers, StoredRealNumbersUseAPointUnderEveryLocale) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.100000"},          {17.5, "17.500000"}, {-2.25, "-2.250000"}, {0, "0.000000"},
      {1234567.0, "1234567.000000"}, {1e-7, "0.000000"}, {0.0000006, "0.000001"},
  };
  for (const char* locale : kLocales) {
    ProcessLocale scoped(locale);
    ASSERT_TRUE(scoped.ok()) << locale;
    for (const Case& c : cases) {
      LShortString out;
      size_t length = LFormatDouble(out, c.value);
      EXPECT_STREQ(out, c.text) << locale;
      EXPECT_EQ(length, out.Length());
    }
    // Written and read back, every value keeps its six decimals.
    for (double value = -1000.0; value < 1000.0; value += 3.0517578125 * 1.1) {
      LShortString out;
      LFormatDouble(out, value);
      // Six decimals round by at most 0.0000005; the slightly wider tolerance leaves room for
      // binary representation.
      EXPECT_NEAR(LParseStoredDouble(out), value, 0.0000006) << locale << " " << out.c_str();
    }
  }
}

// The stored form is exactly what the C library's "%.6f" writes in the C locale, cut to 259 bytes.
TEST(Numbers, StoredRealNumbersAreTheCLibrarysFixedForm) {
  ProcessLocale scoped("C");
  ASSERT_TRUE(scoped.ok());
  // The first values lie near a tie at the sixth decimal, where rounding a decimal approximation
  // could go the wrong way. 1e300 has 301 digits before the point and so tests the cut; infinities
  // and NaN have to match the library's words.
  std::vector<double> values = {0.0000005, 0.0000015, 2.5e-7, -0.0, 1e15 + 0.5, 123456789.1234565, 9007199254740993.0,
                                -1e-300, 1e22, 1e300, -1.7976931348623157e308, HUGE_VAL, -HUGE_VAL, NAN};
  uint64_t state = 88172645463325252ull;  // a fixed sweep of doubles of every size
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double value = 0;
    // The mask keeps the sign and the 52 fraction bits and clears the exponent. The new exponent
    // runs from 1023 - 40 to 1023 + 39, so sizes go from 2 to the power -40 up to 39, and no
    // infinity or NaN can arise.
    const uint64_t bits = (state & 0x800FFFFFFFFFFFFFull) | (uint64_t(1023 - 40 + state % 80) << 52);
    memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  for (double value : values) {
    char expected[400];
    snprintf(expected, sizeof expected, "%.6f", value);
    // In a text shorter than the limit this byte lies behind the terminator and changes nothing.
    expected[LShortString::kMaxLength] = 0;
    LShortString out;
    LFormatDouble(out, value);
    ASSERT_STREQ(out.c_str(), expected);
  }
}

TEST(Numbers, ParseStoredDoubleTable) {
  // The stored reader skips characters it does not know, so "1,5" is 15 and "1.2.3" is 1.23, but a
  // blank after the number ends it. Decimals after the sixth are cut, a minus counts even behind
  // the digits, and too many digits stop at the largest int64_t.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"0.100000", 0.1},   {"17.500000", 17.5}, {"-2.250000", -2.25}, {"1,5", 15},
      {"  \t12.3456789", 12.345678}, {"12.5 99", 12.5}, {"", 0},   {"abc", 0},
      {"5-", -5},          {"000000000000000000000000000001.5", 1.5},
      {"99999999999999999999999", 9223372036854775807.0}, {"1.2.3", 1.23}, {"\xc3\xa9" "7", 7},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(LParseStoredDouble(c.text), c.value) << c.text;
  }
  EXPECT_EQ(LParseStoredDouble(nullptr), 0.0);
}

TEST(Numbers, ParseLocaleNumberDoesNotDependOnTheLocale) {
  // A plain point is also read when the symbol is a comma. Thousands separators are not
  // understood: "1.234,5" with a comma gives 1, so callers must pass text without grouping.
  struct Case {
    const char* symbol;
    const char* text;
    double value;
  } cases[] = {
      {",", "1,5", 1.5},       {".", "1.5", 1.5},        {",", "1.5", 1.5},     {",", "1.234,5", 1},
      {".", "1,234.5", 1},     {",", " -2,75", -2.75},   {",", "+3,5", 3.5},    {"\xd9\xab", "1\xd9\xab" "5", 1.5},
      {",", "abc", 0},         {",", "", 0},             {"", "2.5", 2.5},      {",", "7", 7},
      {",", "1,5,6", 1.5},     {".", "1.5.6", 1.5},
  };
  for (const char* locale : kLocales) {
    ProcessLocale scoped(locale);
    ASSERT_TRUE(scoped.ok()) << locale;
    for (const Case& c : cases) {
      EXPECT_DOUBLE_EQ(LParseLocaleNumber(c.symbol, c.text), c.value) << locale << " " << c.text;
    }
  }
  EXPECT_EQ(LParseLocaleNumber(",", nullptr), 0.0);
  // Without a symbol the point still works as the decimal mark.
  EXPECT_DOUBLE_EQ(LParseLocaleNumber(nullptr, "4.5"), 4.5);
}

TEST(Numbers, HasDigit) {
  EXPECT_TRUE(LHasDigit(nullptr, "abc1"));
  EXPECT_TRUE(LHasDigit(nullptr, "0"));
  EXPECT_FALSE(LHasDigit(nullptr, "abc"));
  EXPECT_FALSE(LHasDigit(nullptr, ""));
  EXPECT_FALSE(LHasDigit(nullptr, nullptr));
}
