/*
 * Checks the fixed-size string, the growable string, the string list and two functions that split
 * text into them. The tests look at lengths and capacities as well as contents, since a capacity
 * includes the terminator and follows its own rules for growing, copying and replacing. Another
 * theme is input that lies inside the string being changed, where moving or overwriting the buffer
 * too early would destroy the source.
 */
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
  // Byte 257 is the second half of the 129th character, which shows that the last one kept is
  // whole.
  EXPECT_EQ(static_cast<unsigned char>(s.c_str()[257]), 0xA9);

  s = "abc";
  s.Append(std::string(400, 'x'));
  EXPECT_EQ(s.Length(), 259u);
  // Null empties the string; the cast picks the overload for pointers.
  s.Assign(static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(StringLong, GrowthAssignmentAndUnsetTexts) {
  LStringLongTemplate<char> unset;
  EXPECT_STREQ(unset.c_str(), "");
  EXPECT_EQ(unset.Capacity(), 0u);
  LStringLongTemplate<char> copyOfUnset(unset);
  // Unset differs from empty, and a copy keeps that difference.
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
  // Assign sizes the copy to the text, 5 bytes and the terminator, and does not take over the
  // source's 260.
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
  // Matching goes on after the inserted text: "aaaa" becomes "aa" and is not reduced again, and
  // "x" to "xx" comes to an end. An empty pattern changes nothing.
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
  // A null pointer follows the last item, so the array can be walked without the count; it must
  // still be there after growth and after RemoveAll.
  EXPECT_EQ(list.Items()[600], nullptr);
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Items()[0], nullptr);
}

TEST(StringLong, AppendingItselfSurvivesTheMove) {
  LStringLongTemplate<char> t("abc");
  t.AppendString(t);  // the buffer moves while the source still points into it
  EXPECT_STREQ(t.c_str(), "abcabc");
  t.Append(t.c_str() + 3);
  EXPECT_STREQ(t.c_str(), "abcabcabc");
  // The pattern must stay readable until the matching is over, so the result cannot be written
  // over the old buffer before then.
  t.ReplaceAll(t.c_str(), "x");  // the pattern is the text itself
  EXPECT_STREQ(t.c_str(), "x");
}

TEST(StringText, SplitFirstWordAndCopyUntilChar) {
  struct Case {
    const char* text;
    const char* word;
    size_t next;
  } cases[] = {
      {"one two", "one", 4},       {"one \t\r\n two", "one", 8}, {"one", "one", 3},
      {"one   ", "one", 6},        {"  lead", "", 2},             {"", "", 0},
      {"caf\xC3\xA9 x", "caf\xC3\xA9", 6},
  };
  for (const auto& c : cases) {
    // The old content shows that the word is overwritten even when the text starts with a blank
    // and the word comes out empty.
    LStringShortTemplate<char> word("junk");
    EXPECT_EQ(LSplitFirstWord(c.text, word), c.next) << c.text;
    EXPECT_STREQ(word.c_str(), c.word);
  }
  std::string longWord(300, 'w');
  LStringShortTemplate<char> word;
  // The position passes the whole 300-byte word and the space, so the part that was cut off is not
  // taken for the next word.
  EXPECT_EQ(LSplitFirstWord((longWord + " x").c_str(), word), 301u);
  EXPECT_EQ(word.Length(), 259u);

  LStringLongTemplate<char> out("old");
  EXPECT_EQ(LCopyUntilChar("key=value", '=', out), 3u);
  EXPECT_STREQ(out.c_str(), "key");
  EXPECT_GE(out.Capacity(), 260u);
  // Without the stop character the whole text is copied and its length returned; the source byte
  // at that index tells the two outcomes apart.
  EXPECT_EQ(LCopyUntilChar("no stop", '=', out), 7u);
  EXPECT_STREQ(out.c_str(), "no stop");
  EXPECT_EQ(LCopyUntilChar("", '=', out), 0u);
  EXPECT_STREQ(out.c_str(), "");
}
