// The form decoders: the decoding rules, stop bytes, bounded decoding and the well-formedness test.
#include "foundation/store/url_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string DecodeAll(const char* text) {
  LLongString out;
  LUrlDecodeAppend(out, text);
  return std::string(out.View());
}

TEST(UrlCodec, DecodingRules) {
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"1+2", "1 2"},          {"%41%4a", "AJ"},  {"%41%", "A"},     {"%4", ""},          {"a%4", "a"},
      {"%00b", "b"},           {"%zz", ""},       {"%z1x", "\x01x"}, {"%26%3D%25", "&=%"}, {"%%41", "\x04" "1"},
      {"\xC3\xA9%C3%A9", "\xC3\xA9\xC3\xA9"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.text), c.decoded) << c.text;
}

TEST(UrlCodec, StopBytesAreNotConsumedAndEscapesHideThem) {
  LLongString out;
  EXPECT_EQ(LUrlDecodeUntilAnyOf(out, "na%3Dme=value", "=&"), 7u);
  EXPECT_EQ(out.View(), "na=me");
  LLongString value;
  EXPECT_EQ(LUrlDecodeUntilChar(value, "x=y%26z&next", '&'), 7u);
  EXPECT_EQ(value.View(), "x=y&z");
  // A cut escape at the end consumes what is left.
  LLongString cut;
  EXPECT_EQ(LUrlDecodeUntilChar(cut, "ab%4", '&'), 4u);
  EXPECT_EQ(cut.View(), "ab");
}

TEST(UrlCodec, BoundedDecodingDropsTheRestAndNeverSplitsACharacter) {
  char buffer[8];
  uint64_t length = 0;
  // "abcde" then é (2 bytes) then ü: the é fits at 5..6, the ü does not fit.
  EXPECT_EQ(LUrlDecodeToBuffer(buffer, &length, 8, "abcde%C3%A9%C3%BCzz"), 19u);
  EXPECT_EQ(std::string(buffer, length), "abcde\xC3\xA9");
  length = 0;
  // é would start at byte 6 and need byte 7 and 8: only its lead byte would fit, so it goes.
  LUrlDecodeToBuffer(buffer, &length, 7, "abcdef%C3%A9");
  EXPECT_EQ(std::string(buffer, length), "abcdef");
  length = 2;
  buffer[0] = 'x';
  buffer[1] = 'y';
  LUrlDecodeToBuffer(buffer, &length, 8, "a+b");
  EXPECT_EQ(std::string(buffer, length), "xya b");
}

TEST(UrlCodec, WellFormedMeansCompleteHexEscapesAndNoNul) {
  EXPECT_TRUE(LIsWellFormedUrlEncoding(""));
  EXPECT_TRUE(LIsWellFormedUrlEncoding("a=%41%4a&b=1+2"));
  EXPECT_FALSE(LIsWellFormedUrlEncoding("a=%41%"));
  EXPECT_FALSE(LIsWellFormedUrlEncoding("a=%4"));
  EXPECT_FALSE(LIsWellFormedUrlEncoding("a=%zz"));
  EXPECT_FALSE(LIsWellFormedUrlEncoding(std::string_view("a=1\0&b=2", 8)));
}

}  // namespace
