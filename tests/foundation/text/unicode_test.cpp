/*
 * Checks the converters between UTF-8, UTF-16 and UTF-32, mostly against iconv as an independent
 * judge. Valid texts go through the converters and back, while invalid ones must fail in both. The
 * capacity tests place a known value just behind the allowed space and look for it afterwards, so
 * a write past the end shows up. The rest covers replacement of bad values, cutting between
 * characters and the choice of encoding for display text.
 */
#include "foundation/text/unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Splits each unit by value, low byte first, so the result does not depend on the machine's byte
// order. The zero unit ends the text and is not written.
std::string Utf16ToBytesLE(const char16_t* units) {
  std::string bytes;
  for (const char16_t* p = units; *p; ++p) {
    bytes += static_cast<char>(*p & 0xFF);
    bytes += static_cast<char>(*p >> 8);
  }
  return bytes;
}

std::u16string BytesLEToUtf16(const std::string& bytes) {
  std::u16string units;
  // An odd last byte is ignored. The casts to unsigned char prevent sign extension: where char is
  // signed, 0xE9 would otherwise become 0xFFE9.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  return units;
}

// The input goes to iconv directly, without a file. A status other than 0 means that iconv refused
// it, which the test of invalid texts relies on.
std::string Iconv(const char* from, const char* to, const std::string& input, int* status) {
  std::string out;
  *status = LTestRun({"iconv", "-f", from, "-t", to}, &out, input);
  return out;
}

// Valid texts: every converter must agree with iconv both ways.
const char* const kValidTexts[] = {
    "plain ASCII",
    "caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC 5",
    "\xF0\x9F\x98\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
    "\xEF\xBF\xBD\xEE\x80\x80\xED\x9F\xBF\xEE\x80\x80",
    "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
    "\xE4\xB8\xAD\xE6\x96\x87 \xD0\xA0\xD1\x83\xD1\x81",
};

TEST(Unicode, ConversionsAgreeWithIconv) {
  for (const char* text : kValidTexts) {
    int status = 0;
    std::u16string expected16 = BytesLEToUtf16(Iconv("UTF-8", "UTF-16LE", text, &status));
    ASSERT_EQ(status, 0) << text;

    char16_t units[128];
    LUtf8ToUtf16(units, text, 128);
    EXPECT_EQ(std::u16string(units), expected16) << text;

    std::string back = Iconv("UTF-16LE", "UTF-8", Utf16ToBytesLE(units), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(back, text);

    char bytes[256];
    LUtf16ToUtf8(bytes, units, sizeof bytes);
    EXPECT_STREQ(bytes, text);

    char32_t codePoints[128];
    EXPECT_EQ(LUtf8ToUtf32(codePoints, text, 128), kLUtfDone);
    std::string utf32le = Iconv("UTF-8", "UTF-32LE", text, &status);
    ASSERT_EQ(utf32le.size() % 4, 0u);
    size_t count = 0;
    while (codePoints[count]) ++count;
    // The counts must match before the loop, or it could read past the end of iconv's output.
    ASSERT_EQ(count, utf32le.size() / 4) << text;
    for (size_t i = 0; i < count; ++i) {
      char32_t c;
      // The copy needs no aligned address. Comparing the value directly takes a little-endian
      // machine for granted, as the bytes are UTF-32LE.
      memcpy(&c, utf32le.data() + 4 * i, 4);
      EXPECT_EQ(codePoints[i], c);
    }
    EXPECT_EQ(LUtf32ToUtf8(bytes, codePoints, sizeof bytes), kLUtfDone);
    EXPECT_STREQ(bytes, text);
    // The length counts units, not characters, so an emoji adds two.
    EXPECT_EQ(LUtf16Length(units), expected16.size());
  }
}

TEST(Unicode, InvalidUtf8IsRejectedWhereIconvRejectsIt) {
  struct Case {
    const char* text;
    size_t validPrefix;  // code points decoded before the fault
  } invalid[] = {
      {"\xC0\xAF", 0},          // overlong
      {"\xE0\x80\xAF", 0},      // overlong
      {"\xF0\x80\x80\xAF", 0},  // overlong
      {"x\xED\xA0\x80", 1},     // surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},  // lead above F4
      {"a\x80z", 1},             // stray continuation byte
      {"ab\xC3", 2},             // cut by the end of the text
      {"\xC3\xA9\xE2\x82", 1},   // cut by the end of the text
      {"\xF8\x88\x80\x80\x80", 0},
      {"\xFF", 0},
  };
  for (const auto& c : invalid) {
    const char* text = c.text;
    int status = 0;
    Iconv("UTF-8", "UTF-16LE", text, &status);
    // Guards the table itself: a case that iconv accepts would prove nothing about our decoder.
    EXPECT_NE(status, 0) << "iconv accepted a case of the table";
    char32_t out[16];
    EXPECT_EQ(LUtf8ToUtf32(out, text, 16), kLUtfInvalid);
    size_t n = 0;
    while (out[n]) ++n;
    // What was decoded before the fault stays in the output and is terminated: "ab\xC3" leaves two
    // code points.
    EXPECT_EQ(n, c.validPrefix) << text;
    EXPECT_FALSE(LIsValidUtf8(text, strlen(text)));
  }
}

TEST(Unicode, ConvertersNeverPassTheirCapacity) {
  const char* text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, é, U+1F600, z
  char32_t cps[8];
  for (size_t cap = 1; cap < 6; ++cap) {
    // One element more than the converter is told about; its value must survive. Four code points
    // and the terminator need 5, so the smaller capacities report a full output.
    std::vector<char32_t> out(cap + 1, 0xAAAA);
    int result = LUtf8ToUtf32(out.data(), text, cap);
    EXPECT_EQ(result, cap < 5 ? kLUtfOutputFull : kLUtfDone);
    EXPECT_EQ(out[cap], 0xAAAAu) << cap;
  }
  ASSERT_EQ(LUtf8ToUtf32(cps, text, 8), kLUtfDone);

  // UTF-8 bytes: 1 + 2 + 4 + 1 and the terminator.
  struct Case {
    size_t capacity;
    const char* expected;
  } utf8Cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a\xC3\xA9"}, {7, "a\xC3\xA9"}, {8, "a\xC3\xA9\xF0\x9F\x98\x80"},
                   {9, text}};
  // Conversion stops at the first character that does not fit and does not try later ones. At
  // capacity 7, "a" and é take 3 bytes and the emoji would need 4 more plus the terminator; the z
  // would fit but is not written.
  for (const auto& c : utf8Cases) {
    char out[16];
    memset(out, '#', sizeof out);
    LUtf32ToUtf8(out, cps, c.capacity);
    EXPECT_STREQ(out, c.expected) << c.capacity;
    EXPECT_EQ(out[c.capacity], '#');
  }
  // UTF-16 units: a, é, a pair, z.
  struct Case16 {
    size_t capacity;
    size_t units;
  } utf16Cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {6, 5}};
  // A surrogate pair is written whole or not at all: at capacity 4 one unit stays unused, because
  // the pair and the terminator need 5 in all.
  for (const auto& c : utf16Cases) {
    char16_t out[8];
    for (auto& u : out) u = 0x2323;
    LUtf32ToUtf16(out, cps, c.capacity);
    EXPECT_EQ(LUtf16Length(out), c.units) << c.capacity;
    EXPECT_EQ(out[c.capacity], 0x2323);
  }
}

TEST(Unicode, OutOfRangeAndUnpairedValues) {
  const char32_t big[] = {0x41, 0x110000, 0x42, 0};
  char out[16];
  // A value above U+10FFFF is replaced by U+FFFD and the conversion goes on, but the result still
  // reports the fault.
  EXPECT_EQ(LUtf32ToUtf8(out, big, sizeof out), kLUtfInvalid);
  // The literal is split because B is a hex digit and would otherwise become part of the escape.
  EXPECT_STREQ(out, "A\xEF\xBF\xBD" "B");

  // An unpaired surrogate becomes U+FFFD and does not swallow the unit after it.
  const char16_t lonely[] = {0xD800, 0x41, 0xDC00, 0x42, 0xD83D, 0};
  char32_t cps[8];
  LUtf16ToUtf32(cps, lonely, 8);
  // The last unit is a high surrogate right before the terminator; it must not take that zero as
  // its partner, or the reading would run past the end.
  EXPECT_EQ(std::u32string(cps), (std::u32string{0xFFFD, 0x41, 0xFFFD, 0x42, 0xFFFD}));
  const char16_t pair[] = {0xD83D, 0xDE00, 0};
  LUtf16ToUtf32(cps, pair, 8);
  // 0x3D << 10 is 0xF400; adding 0x200 from the low half and 0x10000 gives 0x1F600.
  EXPECT_EQ(std::u32string(cps), std::u32string{0x1F600});
}

TEST(Unicode, CopyUtf8Truncated) {
  struct Case {
    const char* text;
    size_t size;
    const char* expected;
  } cases[] = {
      {"abc\xC3\xA9", 5, "abc"},
      {"abc\xC3\xA9", 6, "abc\xC3\xA9"},
      {"abc\xC3\xA9z", 6, "abc\xC3\xA9"},
      {"ab\xE2\x82\xAC", 5, "ab"},
      {"ab\xE2\x82\xAC", 6, "ab\xE2\x82\xAC"},
      {"a\x80\x80\x80z", 4, "a"},  // stray continuation bytes after ASCII are dropped
      {"\x80\x80\x80z", 3, ""},
      {"abc", 1, ""},
      {"abc", 4, "abc"},
  };
  for (const auto& c : cases) {
    char out[16];
    memset(out, '#', sizeof out);
    // The result is the full length of the source even after a cut, so a value not below the given
    // size means that text was lost.
    EXPECT_EQ(LCopyUtf8Truncated(out, c.text, c.size), strlen(c.text));
    EXPECT_STREQ(out, c.expected) << c.text << " / " << c.size;
    EXPECT_EQ(out[c.size], '#');
    EXPECT_EQ(LUtf8Truncated(c.text, c.size), c.expected) << c.text << " / " << c.size;
  }
  std::string ascii(300, 'a');
  char out[260];
  LCopyUtf8Truncated(out, ascii.c_str(), sizeof out);
  EXPECT_EQ(strlen(out), 259u);
  EXPECT_EQ(LUtf8Truncated(ascii, sizeof out), std::string(259, 'a'));
  char untouched = '#';
  // With size 0 there is no room even for the terminator, so nothing may be written.
  LCopyUtf8Truncated(&untouched, "abc", 0);
  EXPECT_EQ(untouched, '#');
  EXPECT_EQ(LUtf8Truncated("abc", 0), "");
  // The text ends at its first NUL, as a C string would.
  EXPECT_EQ(LUtf8Truncated(std::string("ab\0cd", 5), 16), "ab");
}

TEST(Unicode, DisplayTextFromAnyBytes) {
  struct Case {
    const char* bytes;
    const char* expected;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xC3\xA9 x\xC3", "caf\xC3\xA9 x"},                  // a cut last character is dropped
      {"caf\x8E au lait", "caf\xC3\xA9 au lait"},               // Mac OS Roman
      {"\xA5 price \xDB", "\xE2\x80\xA2 price \xE2\x82\xAC"},   // bullet and euro in Mac OS Roman
      {"", ""},
  };
  // One bad byte in the middle switches the whole text to Mac OS Roman, where 0x8E is é. A fault
  // that is just an unfinished last character keeps the UTF-8 reading.
  for (const auto& c : cases) EXPECT_EQ(LMakeNSStringFromUtf8(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(LMakeNSStringFromUtf8(nullptr), "");

  // The Mac OS Roman reading agrees with iconv for every byte but the private-use 0xF0.
  std::string all;
  for (int b = 0x80; b < 0x100; ++b)
    if (b != 0xF0) all += static_cast<char>(b);
  // The plain letter at the end keeps the last high byte from being the end of the text, where an
  // unfinished character would be dropped.
  all += "x";
  int status = 0;
  std::string expected = Iconv("MACINTOSH", "UTF-8", all, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(LMakeNSStringFromUtf8(all.c_str()), expected);
}

}  // namespace
