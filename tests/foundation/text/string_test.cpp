#include "foundation/text/string.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringShort, CutsAt259BytesWithoutSplittingCharacters) {
  std::string ascii(300, 'a');
  LStringShortTemplate<char> s(ascii.c_str());
  EXPECT_EQ(s.Length(), 259u);

  // 129 two-byte characters are 258 bytes; one more would straddle the cut at 259.
  std::string wide;
  for (int i = 0; i < 140; ++i) wide += "\xC3\xA9";
  s = wide.c_str();
  EXPECT_EQ(s.Length(), 258u);
  EXPECT_EQ(static_cast<unsigned char>(s.c_str()[257]), 0xA9);

  s = "abc";
  s.Append(std::string(400, 'x'));
  EXPECT_EQ(s.Length(), 259u);
  s.Assign(static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(StringLong, GrowthAssignmentAndUnsetTexts) {
  LStringLongTemplate<char> unset;
  EXPECT_STREQ(unset.c_str(), "");
  EXPECT_EQ(unset.Capacity(), 0u);
  LStringLongTemplate<char> copyOfUnset(unset);
  EXPECT_FALSE(copyOfUnset.IsSet());

  LStringLongTemplate<char> t("abc");
  EXPECT_EQ(t.Capacity(), 4u);
  t.Append("d");
  EXPECT_EQ(t.Capacity(), 260u);  // at least 260 on growth
  EXPECT_STREQ(t.c_str(), "abcd");
  t.AppendChar('e');
  EXPECT_STREQ(t.c_str(), "abcde");
  EXPECT_TRUE(t.Reserve(10));
  EXPECT_EQ(t.Capacity(), 260u);  // never shrinks

  LStringLongTemplate<char> other;
  other.Assign(t);
  EXPECT_STREQ(other.c_str(), "abcde");
  EXPECT_EQ(other.Capacity(), 6u);
}

TEST(StringLong, ReplaceAllNeverRescansReplacedText) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"aaaa", "aa", "a", "aa"},
      {"abcabc", "b", "bb", "abbcabbc"},
      {"abc", "", "x", "abc"},
      {"abc", "c", "", "ab"},
      {"xxx", "x", "xx", "xxxxxx"},
  };
  for (const auto& c : cases) {
    LStringLongTemplate<char> t(c.text);
    t.ReplaceAll(c.pattern, c.replacement);
    EXPECT_STREQ(t.c_str(), c.expected) << c.text << " / " << c.pattern;
    EXPECT_EQ(t.Capacity(), t.Length() + 1);
  }
}

TEST(StringList, AddGrowIndexAndRemove) {
  LStringListTemplate<char> list;
  EXPECT_EQ(list.IndexOf("a"), -1);
  for (int i = 0; i < 600; ++i) list.Add(std::to_string(i).c_str());
  EXPECT_EQ(list.Count(), 600u);
  EXPECT_EQ(list.IndexOf("599"), 599);
  EXPECT_EQ(list.Items()[600], nullptr);
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Items()[0], nullptr);
}
