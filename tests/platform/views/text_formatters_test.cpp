// The formatters of text fields, asked directly: whole numbers, decimal mode, length limits in
// UTF-16 units, and the filter formatter.
#include "platform/views/text_formatters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextFormattersTest, WholeNumberModeAcceptsSignedDigitsAndRefusesTheRestWithItsMessage) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      {"", true},        {"-", true},      {"42", true},     {"-42", true},   {"+42", true},
      {"  42", true},    {"42  ", true},   {"007", true},    {"+", false},    {"4.2", false},
      {"4,200", false},  {"12a", false},   {"a", false},     {"- 4", false},  {"4 2", false},
      {"--4", false},    {"\xEF\xBC\x94", false},  // a full-width digit is no digit
  };
  // A fresh formatter for each case keeps a text accepted earlier from showing up in the
  // HasPartialString check below.
  for (const Case& c : cases) {
    LNumberValueFormatter formatter;
    // Starts non-empty so that the check below proves an accepted text clears the message, not
    // merely leaves it alone.
    std::string error = "stale";
    EXPECT_EQ(formatter.IsPartialStringValid(c.text, &error), c.accepted) << "'" << c.text << "'";
    EXPECT_EQ(error, c.accepted ? "" : kLNumberOnlyMessage) << "'" << c.text << "'";
    // An accepted text is kept as typed, except the empty one.
    EXPECT_EQ(formatter.HasPartialString(), c.accepted && *c.text) << c.text;
  }
}

TEST(TextFormattersTest, DecimalModeTakesAnyKeystrokeWithinItsLimit) {
  LNumberValueFormatter formatter;
  formatter.SetDecimalFormat(true);
  std::string error;
  // One formatter takes the whole list, so each accepted text replaces the one kept before it and
  // only "1.2.3" is left at the end.
  for (const char* text : {"1,5", "1.5", "abc", "-", "+", "1.2.3"})
    EXPECT_TRUE(formatter.IsPartialStringValid(text, &error)) << text;
  EXPECT_EQ(formatter.PartialString(), "1.2.3");
  formatter.ClearPartialString();
  EXPECT_FALSE(formatter.HasPartialString());

  // Set only after the loop, as "1.2.3" has five units and would be refused under this limit.
  formatter.SetMaximumTextLength(3);
  EXPECT_TRUE(formatter.IsPartialStringValid("1,5", &error));
  EXPECT_FALSE(formatter.IsPartialStringValid("1,55", &error));
  EXPECT_EQ(error, "");  // a length refusal is silent
}

TEST(TextFormattersTest, LengthLimitsCountUtf16UnitsAsTheFieldDoes) {
  EXPECT_EQ(LUtf16LengthOfUtf8("abc"), 3u);
  EXPECT_EQ(LUtf16LengthOfUtf8("caf\xC3\xA9"), 4u);           // e acute: one unit
  EXPECT_EQ(LUtf16LengthOfUtf8("\xE2\x82\xAC"), 1u);          // euro sign: one unit
  EXPECT_EQ(LUtf16LengthOfUtf8("\xF0\x9F\x98\x80"), 2u);      // an emoji: a surrogate pair

  LCocoaTextFieldFormatter formatter;
  std::string error;
  EXPECT_TRUE(formatter.IsPartialStringValid(std::string(10000, 'x').c_str(), &error));  // 0: none
  formatter.SetMaximumTextLength(4);
  // Five bytes but four units, so a limit counted in bytes would refuse it.
  EXPECT_TRUE(formatter.IsPartialStringValid("caf\xC3\xA9", &error));
  EXPECT_TRUE(formatter.IsPartialStringValid("ab\xF0\x9F\x98\x80", &error));
  // Three letters plus a surrogate pair make five units. It is only four characters, so a limit
  // counted in code points would let it through.
  EXPECT_FALSE(formatter.IsPartialStringValid("abc\xF0\x9F\x98\x80", &error));
  EXPECT_EQ(error, "");
}

TEST(TextFormattersTest, TheFilterFormatterAsksItsFilterAndRefusesAllWithoutOne) {
  LEditControlFormatter formatter;
  std::string error;
  EXPECT_FALSE(formatter.IsPartialStringValid("x", &error));
  // The unary plus turns the captureless lambda into a plain function pointer. The filter ignores
  // its window argument, as none is set up here.
  formatter.SetFilterFunction(+[](LViewWindow*, const char* text) { return text[0] != 'x'; });
  EXPECT_TRUE(formatter.IsPartialStringValid("abc", &error));
  EXPECT_FALSE(formatter.IsPartialStringValid("xyz", &error));
}

TEST(TextFormattersTest, ScanningWholeNumbersSaturatesInsteadOfWrapping) {
  int64_t v = 0;
  EXPECT_TRUE(LScanWholeNumber(" -17 ", &v));
  EXPECT_EQ(v, -17);
  // The digits exceed what int64_t holds (about 9.2e18), yet the scan succeeds and yields its cap
  // of 10^18.
  EXPECT_TRUE(LScanWholeNumber("99999999999999999999999", &v));
  EXPECT_EQ(v, INT64_C(1000000000000000000));
  // Whole number mode accepts "" and "-" as texts still being typed, but neither scans as a
  // number.
  EXPECT_FALSE(LScanWholeNumber("", &v));
  EXPECT_FALSE(LScanWholeNumber("-", &v));
}

}  // namespace
