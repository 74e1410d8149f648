// Base64 against the examples of the stored form and against the system's base64 program.
#include "foundation/settings/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

std::string Encode(const std::string& bytes, unsigned flags) {
  LStringLongTemplate<char> out;
  EXPECT_TRUE(LBase64EncodeToText(bytes.data(), bytes.size(), out, flags));
  return std::string(out.View());
}

std::string Decode(const std::string& text) {
  std::string out(LBase64DecodedCapacity(text.size()), '\0');
  size_t n = LBase64Decode(text.data(), text.size(), reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(n);
  return out;
}

std::string RandomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

}  // namespace

TEST(Base64, SmallGroupsAndFlags) {
  struct Case {
    const char* in;
    unsigned flags;
    const char* out;
  } cases[] = {
      {"abc", 0, "YWJj"}, {"ab", 0, "YWI="}, {"ab", kLBase64NoPadding, "YWI"},
      {"a", 0, "YQ=="},   {"a", kLBase64NoPadding, "YQ"}, {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.in, c.flags), c.out) << c.in << " flags " << c.flags;
  LStringLongTemplate<char> out("stale");
  EXPECT_TRUE(LBase64EncodeToText(nullptr, 3, out, 0));
  EXPECT_TRUE(out.IsEmpty());
}

TEST(Base64, LineBreakAfterEveryCompleteLineEvenAtTheEnd) {
  std::string bytes(57, 'x');  // exactly 19 groups: one full line
  std::string text = Encode(bytes, 0);
  ASSERT_EQ(text.size(), 78u);
  EXPECT_EQ(text.substr(76), "\r\n");
  std::string longer = Encode(bytes + "y", 0);
  EXPECT_EQ(longer.substr(76, 2), "\r\n");
  EXPECT_EQ(longer.substr(78), "eQ==");
  EXPECT_EQ(Encode(bytes, kLBase64NoLineBreaks).size(), 76u);
}

TEST(Base64, DecoderSkipsBreaksBlanksAndMissingPadding) {
  EXPECT_EQ(Decode("YWJj"), "abc");
  EXPECT_EQ(Decode("YW\r\nJ j"), "abc");
  EXPECT_EQ(Decode("YWI"), "ab");
  EXPECT_EQ(Decode("YWI="), "ab");
  EXPECT_EQ(Decode("Y"), "");
  EXPECT_EQ(Decode("*Y#Q=!="), "a");
  // Decoding stops at a zero byte inside the length.
  std::string withZero("YWJj\0YWJj", 9);
  EXPECT_EQ(Decode(withZero), "abc");
  // Output beyond the capacity is dropped, not written.
  uint8_t two[2] = {0, 0};
  EXPECT_EQ(LBase64Decode("YWJjZGVm", 8, two, 2), 2u);
  EXPECT_EQ(two[0], 'a');
}

TEST(Base64, FixedBufferKeeps259Characters) {
  std::string bytes(300, 'z');
  LStringShortTemplate<char> out;
  LBase64EncodeToBuffer(bytes.data(), bytes.size(), out, kLBase64NoLineBreaks);
  EXPECT_EQ(out.Length(), 259u);
  EXPECT_EQ(std::string(out.c_str()), Encode(bytes, kLBase64NoLineBreaks).substr(0, 259));
}

// The system's base64 program is the peer: same text for the same bytes, both ways.
TEST(Base64, AgreesWithBase64Program) {
  std::mt19937 rng(7);
  for (size_t n : {1u, 2u, 3u, 56u, 57u, 58u, 113u, 114u, 1000u, 4099u}) {
    std::string bytes = RandomBytes(rng, n);
    std::string peer;
    ASSERT_EQ(LTestRun({"base64", "-w", "0"}, &peer, bytes), 0);
    EXPECT_EQ(Encode(bytes, kLBase64NoLineBreaks), peer) << n;

    // With line breaks: the peer writes LF after every 76 characters and one at the end.
    std::string wrapped;
    ASSERT_EQ(LTestRun({"base64", "-w", "76"}, &wrapped, bytes), 0);
    std::string expected;
    for (char c : wrapped) {
      if (c == '\n') expected += "\r\n";
      else expected += c;
    }
    std::string ours = Encode(bytes, 0);
    if (ours.size() < 2 || ours.substr(ours.size() - 2) != "\r\n") ours += "\r\n";
    EXPECT_EQ(ours, expected) << n;

    std::string decoded;
    ASSERT_EQ(LTestRun({"base64", "-d", "-i"}, &decoded, Encode(bytes, 0)), 0);
    EXPECT_EQ(decoded, bytes) << n;
    EXPECT_EQ(Decode(wrapped), bytes) << n;
  }
}
