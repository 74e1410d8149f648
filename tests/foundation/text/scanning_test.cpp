/*
 * Pins down how the scanning functions read numbers, words, addresses and whole files. The text
 * tests feed literal tables and compare values, returned byte counts and the text left in the
 * output, so a wrong count fails even when the copied text is right. Several of them pass one
 * buffer from call to call, which makes the order of their steps matter. The file tests write
 * their input into a temporary folder first, with iconv or python3 producing the encoded bytes, so
 * both programs must be installed.
 */
#include "foundation/text/scanning.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// The range is symmetric: the lowest result is -INT64_MAX, so "-9223372036854775808" and
// "-9223372036854775807" give the same value and a result can be negated without overflow.
TEST(Scanning, ParseInt64SaturatesAndStopsAtOtherBytes) {
  struct Case {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"99999999999999999999999", INT64_MAX},
      {"-9223372036854775808", -INT64_MAX},
      {"-9223372036854775807", -INT64_MAX},
      {"922337203685477580", 922337203685477580},
      {" \t\n-12abc", -12},
      {"+", 0},
      {"-", 0},
      {"", 0},
      {"   ", 0},
      {"abc12", 0},
      {"+42", 42},
      {"0007", 7},
      {"12 34", 12},
      {"- 5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LParseInt64(c.text), c.expected) << c.text;
  EXPECT_EQ(LParseInt64(nullptr), 0);
}

// Bytes that are not digits are skipped instead of ending the number, so the decimal point
// vanishes too: "-1,234.50" gives -123450, a hundred times the written amount.
TEST(Scanning, ParseDigitsInTextTakesEveryDigit) {
  struct Case {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"-1,234.50", -123450}, {"1,234", 1234}, {"12a3", 123}, {"  +7", 7}, {"", 0}, {"\t5", 5},
      {"99999999999999999999", INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(LParseDigitsInText(c.text), c.expected) << c.text;
  EXPECT_EQ(LParseDigitsInText(nullptr), 0);

  // Twelve bytes just hold the longest results here: "-2147483648" and "37777777777" are 11
  // characters each, plus the terminator.
  char buffer[12];
  EXPECT_STREQ(LIntToText(255, buffer, 16), "ff");
  EXPECT_STREQ(LIntToText(8, buffer, 8), "10");
  EXPECT_STREQ(LIntToText(-2147483647 - 1, buffer, 10), "-2147483648");
  // Base 8 shows no minus sign but the unsigned 32-bit pattern: -1 is 0xFFFFFFFF, which is
  // 37777777777 in octal.
  EXPECT_STREQ(LIntToText(-1, buffer, 8), "37777777777");
}

TEST(Scanning, TrimCopyAndSearch) {
  char text[64];
  strcpy(text, " \t a b \t\n");
  EXPECT_STREQ(LTrim(text), "a b");
  strcpy(text, " \t \n ");
  EXPECT_STREQ(LTrim(text), "");
  // LTrimSpaces takes off spaces and stops at a tab, where LTrim above removes tabs and newlines
  // as well.
  strcpy(text, "  \ta\t  ");
  EXPECT_STREQ(LTrimSpaces(text), "\ta\t");
  LStringLongTemplate<char> grown("\r\n value \r\n");
  LTrim(grown);
  EXPECT_STREQ(grown.c_str(), "value");
  EXPECT_EQ(grown.Length(), 5u);

  LStringShortTemplate<char> word;
  std::string longText(300, 'x');
  // The result counts the source bytes before the stop, not the bytes stored: 300 were passed over
  // although the word keeps 259. A caller can therefore step on through the source even after a
  // cut.
  EXPECT_EQ(LCopyUntilAny(longText.c_str(), ",;", word), 300u);
  EXPECT_EQ(word.Length(), 259u);
  EXPECT_EQ(LCopyUntilAny("key;rest", ",;", word), 3u);
  EXPECT_STREQ(word.c_str(), "key");
  // A trimmed copy is trimmed before it is cut, and never cut inside a character.
  LTrimmedCopy(("  " + longText).c_str(), word);
  // Cutting first would have spent two of the 259 bytes on the leading spaces and left 257.
  EXPECT_EQ(word.Length(), 259u);
  // 258 letters and a two-byte character make 260 bytes, one too many, so the whole character goes
  // and 258 remain.
  LTrimmedCopy((" " + std::string(258, 'x') + "\xc3\xa9 \t").c_str(), word);
  EXPECT_EQ(word.Length(), 258u);
  LTrimmedCopy(nullptr, word);
  EXPECT_STREQ(word.c_str(), "");
  LStringLongTemplate<char> out;
  EXPECT_EQ(LCopyUntilAnyGrowable(longText.c_str(), ",", out), 300u);
  EXPECT_EQ(out.Length(), 300u);
  // The returned 5 leaves out the line ending, so the caller still stands before "\r\n".
  EXPECT_EQ(LCopyLine("first\r\nsecond", out), 5u);
  EXPECT_STREQ(out.c_str(), "first");
  EXPECT_GE(out.Capacity(), 260u);

  const char* cursor = "a=1; b=2";
  EXPECT_TRUE(LSkipPastText(&cursor, "; "));
  EXPECT_STREQ(cursor, "b=2");
  // A miss moves the cursor to the end of the text. Callers that need the old position must keep
  // it themselves.
  EXPECT_FALSE(LSkipPastText(&cursor, "zzz"));
  EXPECT_STREQ(cursor, "");

  char between[8];
  EXPECT_TRUE(LTextBetween("<a>inner</a>", "<a>", "</a>", between, sizeof between));
  EXPECT_STREQ(between, "inner");
  // A missing end marker still counts as found; a missing start marker returns false and empties
  // the buffer.
  EXPECT_TRUE(LTextBetween("<a>no end marker here", "<a>", "</a>", between, sizeof between));
  EXPECT_STREQ(between, "no end ");  // the rest of the text, cut to the buffer
  EXPECT_FALSE(LTextBetween("nothing", "<a>", "</a>", between, sizeof between));
  EXPECT_STREQ(between, "");

  const char* hay = "Content-Type: TEXT/html";
  // The result points into the searched text itself: "Content-Type: " is 14 bytes long.
  EXPECT_EQ(LFindTextNoCase(hay, "text/HTML"), hay + 14);
  EXPECT_EQ(LFindTextNoCase("ab", "abc"), nullptr);
  EXPECT_EQ(LFindTextNoCase("abc", "x"), nullptr);
}

TEST(Scanning, WordTokenizerAndArguments) {
  const char* text = "one \"two three\" four";
  LWordTokenizer words(text);
  std::vector<std::string> got;
  while (words.Next()) got.push_back(words.Word());
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two three", "four"}));
  // The first word is the command and is not counted, so three words give 2.
  EXPECT_EQ(LCountArguments(text), 2);

  struct Case {
    const char* text;
    int arguments;
  } cases[] = {{"", 0}, {"   ", 0}, {"cmd", 0}, {"cmd a\\ b c", 2}, {"cmd\ta", 0}, {"a \"\" b", 1}};
  // A tab does not separate words here, so "cmd\ta" is one word with no arguments. The empty pair
  // of quotes in the last case does not raise the count: it gives 1, not 2.
  for (const auto& c : cases) EXPECT_EQ(LCountArguments(c.text), c.arguments) << c.text;

  // A backslash joins a following space to the word and disappears; before another letter, as in
  // c\d, it stays.
  LWordTokenizer escaped("a\\ b c\\d");
  ASSERT_TRUE(escaped.Next());
  EXPECT_STREQ(escaped.Word(), "a b");
  ASSERT_TRUE(escaped.Next());
  EXPECT_STREQ(escaped.Word(), "c\\d");
  EXPECT_FALSE(escaped.Next());
}

TEST(Scanning, LetterCaseChangesAsciiOnly) {
  char text[32];
  strcpy(text, "caf\xC3\xA9 Ab");
  // These calls change the same buffer one after another. The last one finds the 'a' of "ab"
  // because LToLower has run; in the first spelling, "Ab", it would have been a capital.
  EXPECT_STREQ(LToUpper(text), "CAF\xC3\xA9 AB");
  EXPECT_STREQ(LToLower(text), "caf\xC3\xA9 ab");
  EXPECT_STREQ(LReplaceChar(text, 'a', '_'), "c_f\xC3\xA9 _b");
}

TEST(Scanning, EmailLists) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"a@example.com", true},
      {"a@example.com, b@example.org", true},
      {"a@example.com ,b@example.org", true},
      {"a@example.com\t,\tb@example.org", true},
      {"a@example.com;b@example.org", false},
      {" a@example.com", false},
      {"a@example.com ", false},
      {"a@example.com,", false},
      {"a@example.com,,b@example.org", false},
      {"a@example.com b@example.org", false},
      {"", false},
  };
  // Blanks are accepted around a comma but not at either end of the list, and an empty entry makes
  // the whole list invalid.
  for (const auto& c : cases) EXPECT_EQ(LIsValidEmailList(c.text), c.valid) << c.text;
  EXPECT_FALSE(LIsValidEmailList(nullptr));
}

TEST(Scanning, RandomValues) {
  char letters[65];
  ASSERT_TRUE(LRandomLowercase(letters, 64));
  EXPECT_EQ(strlen(letters), 64u);
  for (char c : std::string(letters)) EXPECT_TRUE(c >= 'a' && c <= 'z');
  // With 26^16 possible names, a repeat among twenty means the generator repeats itself, not bad
  // luck.
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    char name[17];
    ASSERT_TRUE(LRandomLowercase(name, 16));
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 20u);

  // Every letter turns up in a large draw: the draw covers the alphabet.
  std::string many(2600, 0);
  // 2599 letters and the terminator fill the 2600 bytes, so the set below leaves out the last one.
  // With an even draw, the chance of a letter missing is far below one in 10^40.
  ASSERT_TRUE(LRandomLowercase(many.data(), 2599));
  EXPECT_EQ(std::set<char>(many.begin(), many.end() - 1).size(), 26u);

  for (int i = 0; i < 100; ++i) EXPECT_GE(LRandomNumber(), 0);
  // The value depends on the machine, so what can be checked is that two calls agree.
  EXPECT_EQ(LHostNameHash(), LHostNameHash());
}

class ScanningFiles : public LTempFolderTest {};

TEST_F(ScanningFiles, WholeFilesAndTheirEncodings) {
  // The text mixes two-byte and four-byte characters with a CR LF: the emoji needs a surrogate
  // pair in UTF-16, and the line ending must come back unchanged.
  const std::string text = "caf\xC3\xA9 \xF0\x9F\x98\x80 line\r\nsecond";
  std::string path8 = PathOf("plain.txt");
  LTestWriteFile(path8, text);
  // The UTF-16 forms are made by iconv, with their byte-order marks put in front.
  for (const char* encoding : {"UTF-16LE", "UTF-16BE"}) {
    std::string converted;
    ASSERT_EQ(LTestRun({"iconv", "-f", "UTF-8", "-t", encoding, path8}, &converted), 0);
    // With the byte order named in the encoding, iconv writes no mark of its own, so the file has
    // exactly one. The expected text has none: the reader must drop it.
    std::string bom = std::string(encoding) == "UTF-16LE" ? "\xFF\xFE" : "\xFE\xFF";
    std::string path = PathOf(std::string(encoding) + ".txt");
    LTestWriteFile(path, bom + converted);
    LStringLongTemplate<char> read;
    ASSERT_TRUE(LReadTextFile(path.c_str(), read)) << encoding;
    EXPECT_EQ(read.View(), text) << encoding;
  }
  LTestWriteFile(PathOf("bom8.txt"), "\xEF\xBB\xBF" + text);
  LStringLongTemplate<char> read;
  ASSERT_TRUE(LReadTextFile(PathOf("bom8.txt").c_str(), read));
  EXPECT_EQ(read.View(), text);

  // The raw read keeps every byte, embedded zero bytes included.
  std::string binary("a\0b\xFF", 4);
  LTestWriteFile(PathOf("binary"), binary);
  ASSERT_TRUE(LReadWholeFile(PathOf("binary").c_str(), read));
  EXPECT_EQ(read.View(), binary);
  // Even a raw read puts a zero byte after the last one, at index 4 for these four bytes.
  EXPECT_EQ(read.c_str()[4], '\0');

  LTestWriteFile(PathOf("empty"), "");
  // An empty file is a success with length 0, which sets it apart from the failures below.
  ASSERT_TRUE(LReadTextFile(PathOf("empty").c_str(), read));
  EXPECT_EQ(read.Length(), 0u);

  // Filled beforehand to show that a failed read leaves the caller's text as it was.
  LStringLongTemplate<char> kept("kept");
  EXPECT_FALSE(LReadWholeFile(PathOf("missing").c_str(), kept));
  EXPECT_FALSE(LReadTextFile(Folder().c_str(), kept));  // a folder cannot be read
  EXPECT_STREQ(kept.c_str(), "kept");
  // Only regular files are read: a FIFO with no writer is refused at once instead of blocking the
  // open, and a device is not read on and on.
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(LReadWholeFile(PathOf("fifo").c_str(), kept));
  EXPECT_FALSE(LReadWholeFile("/dev/zero", kept));
  EXPECT_STREQ(kept.c_str(), "kept");

  // A U+0000 in UTF-16 stays a zero byte, with the text after it kept.
  std::string withZero;
  ASSERT_EQ(LTestRun({"python3", "-c", "import sys; sys.stdout.buffer.write('\\ufeffa\\0b\\u20ac'.encode('utf-16-le'))"},
                     &withZero),
            0);
  LTestWriteFile(PathOf("zero16.txt"), withZero);
  ASSERT_TRUE(LReadTextFile(PathOf("zero16.txt").c_str(), read));
  // The length is given because the view would otherwise end at the embedded zero: a, zero, b and
  // the three bytes of the euro sign make 6.
  EXPECT_EQ(read.View(), std::string_view("a\0b\xE2\x82\xAC", 6));

  std::string big(1 << 20, 'b');
  LTestWriteFile(PathOf("big"), big);
  ASSERT_TRUE(LReadWholeTextFile(PathOf("big").c_str(), read));
  EXPECT_EQ(read.Length(), big.size());
}

// The 8-bit encodings, as iconv writes them, read back as the UTF-8 text they came from.
TEST_F(ScanningFiles, Latin1AndWindows1252) {
  const std::string text = "Zo\xC3\xAB Caf\xC3\xA9 \xC2\xBD \xC3\xBF";  // Zoë Café ½ ÿ
  const std::string euro = text + " \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xB8";  // € “q” Ÿ
  LTestWriteFile(PathOf("latin.txt"), text);
  LTestWriteFile(PathOf("euro.txt"), euro);
  std::string latin1, cp1252;
  ASSERT_EQ(LTestRun({"iconv", "-f", "UTF-8", "-t", "ISO-8859-1", PathOf("latin.txt")}, &latin1), 0);
  ASSERT_EQ(LTestRun({"iconv", "-f", "UTF-8", "-t", "WINDOWS-1252", PathOf("euro.txt")}, &cp1252), 0);
  LStringLongTemplate<char> out;
  // The last argument chooses how 0x80 to 0x9F are read: true takes them as Windows-1252. Both
  // encodings agree from 0xA0 up, which is why latin1 reads the same either way.
  LAssignLatin1(out, latin1, false);
  EXPECT_EQ(out.View(), text);
  LAssignLatin1(out, latin1, true);  // the same bytes in both
  EXPECT_EQ(out.View(), text);
  LAssignLatin1(out, cp1252, true);
  EXPECT_EQ(out.View(), euro);
  LAssignLatin1(out, "\x80\x81", false);  // ISO-8859-1 has C1 controls there
  EXPECT_EQ(out.View(), "\xC2\x80\xC2\x81");
  LAssignLatin1(out, "\x80\x81", true);  // 0x81 is undefined in Windows-1252
  EXPECT_EQ(out.View(), "\xE2\x82\xAC\xC2\x81");
}

TEST(Scanning, AssignUtf16) {
  LStringLongTemplate<char> out("old");
  LAssignUtf16(out, u"a\u00E9\U0001F600");
  EXPECT_STREQ(out.c_str(), "a\xC3\xA9\xF0\x9F\x98\x80");
  LAssignUtf16(out, u"");
  EXPECT_STREQ(out.c_str(), "");
  // An unset text must give an empty string, not null. The temporary lives until the comparison
  // has finished, so the pointer is still valid there.
  EXPECT_STREQ(LGrowableTextOrEmpty(LStringLongTemplate<char>()), "");
}

}  // namespace
