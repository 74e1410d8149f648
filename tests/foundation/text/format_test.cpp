/*
 * Compares formatted output with fixed texts, with snprintf and with what Python's HTML and JSON
 * readers make of it. Fmt formats into a growable text, Bounded into a buffer of a given size. One
 * table of hostile texts feeds both the escape test and the HTML round trip. The later tests pin
 * down which argument a refused conversion uses up, how storage grows and where bounded output is
 * cut.
 */
#include "foundation/text/format.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

template <typename... Args>
std::string Fmt(const char* format, const Args&... args) {
  LStringLongTemplate<char> out;
  LAppendFormat(out, format, args...);
  return std::string(out.View());
}

// The formatter gets size bytes, terminator included, so at most size - 1 bytes of text come back
// and n is the index of the terminator. Size must be at least 1: with 0 nothing is written, and
// buffer[0] would still be '#'.
template <typename... Args>
std::string Bounded(size_t size, const char* format, const Args&... args) {
  std::string buffer(size + 8, '#');
  size_t n = LFormatToBuffer(buffer.data(), size, format, args...);
  EXPECT_EQ(buffer[n], '\0');
  EXPECT_EQ(buffer[size + 1], '#') << "wrote past the buffer";
  return std::string(buffer.data(), n);
}

struct EscapeCase {
  const char* input;
  const char* html;
  const char* json;
  const char* url;
  const char* backslash;
};

// Hostile texts: quotes, markup that would close a script, control bytes, line breaks, invalid UTF-8.
const EscapeCase kEscapes[] = {
    {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;", "a\\u003Cb \\u0026 \\\"c\\\"", "a%3Cb%20%26%20%22c%22",
     "a\\u003Cb & \\\"c\\\""},
    {"it's", "it&#39;s", "it's", "it%27s", "it\\'s"},
    {"</script><script>alert(1)</script>", "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
     "\\u003C/script\\u003E\\u003Cscript\\u003Ealert(1)\\u003C/script\\u003E",
     "%3C%2Fscript%3E%3Cscript%3Ealert%281%29%3C%2Fscript%3E",
     "\\u003C/script\\u003E\\u003Cscript\\u003Ealert(1)\\u003C/script\\u003E"},
    {"\t\"\x1B", "\t&quot;\x1B", "\\t\\\"\\u001B", "%09%22%1B", "\t\\\"\x1B"},
    {"\b\f\x01\x1F\x7F", "\b\f\x01\x1F\x7F", "\\b\\f\\u0001\\u001F\x7F", "%08%0C%01%1F%7F", "\b\f\x01\x1F\x7F"},
    {"back\\slash", "back\\slash", "back\\\\slash", "back%5Cslash", "back\\\\slash"},
    {"one\r\ntwo\n\nthree\n", "one<br>two<p>three<br>", "one\\r\\ntwo\\n\\nthree\\n",
     "one%0D%0Atwo%0A%0Athree%0A", "one\\r\\ntwo\\n\\nthree\\n"},
    {"a\n\n\nb", "a<br><p>b", "a\\n\\n\\nb", "a%0A%0A%0Ab", "a\\n\\n\\nb"},
    {"\xC3\xA9\xFF\xC3", "\xC3\xA9\xFF\xC3", "\xC3\xA9\xFF\xC3", "%C3%A9%FF%C3", "\xC3\xA9\xFF\xC3"},
    {"a b/c", "a b/c", "a b/c", "a%20b%2Fc", "a b/c"},
    {"x\xE2\x80\xA8y\xE2\x80\xA9", "x\xE2\x80\xA8y\xE2\x80\xA9", "x\\u2028y\\u2029", "x%E2%80%A8y%E2%80%A9",
     "x\\u2028y\\u2029"},
    {"!-._~AZaz09", "!-._~AZaz09", "!-._~AZaz09", "!-._~AZaz09", "!-._~AZaz09"},
};

// Attribute values and text boxes: the entities of %H, but line breaks stay, as character
// references of LF (HTML carries no CR: CR LF and a lone CR are one line end each).
TEST(Format, AttributeEscapeKeepsLineBreaksAsCharacters) {
  // In "\r\r\n" the first CR is a line end of its own and the second belongs to the LF, so two
  // references come out, not three.
  const std::pair<const char*, const char*> cases[] = {
      {"a<b & \"c\" it's", "a&lt;b &amp; &quot;c&quot; it&#39;s"},
      {"one\r\ntwo\n\nthree\n", "one&#10;two&#10;&#10;three&#10;"},
      {"Main Street\rKinsale\r\r\n", "Main Street&#10;Kinsale&#10;&#10;"},
      {"\t\xC3\xA9 x\xE2\x80\xA8", "\t\xC3\xA9 x\xE2\x80\xA8"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(Fmt("%A", input), expected) << input;
    LStringLongTemplate<char> out;
    LHtmlAttributeEscape(out, input);
    EXPECT_STREQ(out.c_str(), expected) << input;
  }
}

TEST(Format, EscapesOfHostileTexts) {
  for (const auto& c : kEscapes) {
    EXPECT_EQ(Fmt("%H", c.input), c.html) << c.input;
    EXPECT_EQ(Fmt("%J", c.input), c.json) << c.input;
    EXPECT_EQ(Fmt("%U", c.input), c.url) << c.input;
    EXPECT_EQ(Fmt("%V", c.input), c.backslash) << c.input;
    EXPECT_EQ(Fmt("%s", c.input), c.input);

    // The writers called directly give the same bytes, and so do their bounded forms.
    LStringLongTemplate<char> html, json, backslash;
    LHtmlEscapeParagraphs(html, c.input);
    LAppendJsonEscaped(json, c.input);
    LBackslashEscape(backslash, c.input);
    EXPECT_STREQ(html.c_str(), c.html);
    EXPECT_STREQ(json.c_str(), c.json);
    EXPECT_STREQ(backslash.c_str(), c.backslash);
    char buffer[512];
    // The writer keeps its position in used, and setting that back to 0 reuses the buffer. The
    // result is read by this length, not as a terminated string.
    LBoundedWriter writer{buffer, 0, sizeof buffer};
    LHtmlEscapeToBuffer(writer, c.input);
    EXPECT_EQ(std::string(buffer, writer.used), c.html);
    writer.used = 0;
    LJsonEscapeToBuffer(writer, c.input);
    EXPECT_EQ(std::string(buffer, writer.used), c.json);
    writer.used = 0;
    LBackslashEscapeToBuffer(writer, c.input);
    EXPECT_EQ(std::string(buffer, writer.used), c.backslash);
  }
}

// Every hostile text (and a few more: both quotes at once, CR alone, scripts of several widths)
// in an element's text (%H) and in attribute values in either quotes (%A), read back by python3's
// HTML parser: an attribute value comes back byte for byte, and the text comes back with its line
// breaks as <br> or <p> elements and no other markup.
TEST(Format, TextAndAttributeEscapesReadBackByAnHtmlParser) {
  std::vector<std::string> inputs;
  for (const auto& c : kEscapes) inputs.push_back(c.input);
  for (const char* more : {"\"it's\" <a href='x'>&amp;</a>", "a\rb\r\rc", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\x88 \xD0\xAF",
                           "\x01\x02\x0B\x7F<\x1B>", "<br>", "&#10;&lt;", "", "\n"})
    inputs.push_back(more);
  std::string doc;
  for (size_t i = 0; i < inputs.size(); ++i)
    doc += Fmt("<div id=t%d>%H</div><input id=a%d value='%A'><input id=q%d value=\"%A\">\n", static_cast<int>(i),
               inputs[i].c_str(), static_cast<int>(i), inputs[i].c_str(), static_cast<int>(i), inputs[i].c_str());
  // Prints one line per element: its id, a blank and the bytes in hex, so line breaks in a value
  // cannot disturb the line format. The surrogateescape handler carries invalid UTF-8 such as 0xFF
  // through unchanged. A start tag inside a div is put between two zero bytes, which cannot be
  // mistaken for text because the inputs are C strings.
  static const char kReader[] =
      "import sys, html.parser\n"
      "class P(html.parser.HTMLParser):\n"
      "  def __init__(s):\n"
      "    super().__init__(convert_charrefs=True); s.cur = None; s.text = ''\n"
      "  def handle_starttag(s, tag, attrs):\n"
      "    d = dict(attrs)\n"
      "    if tag == 'input': print(d['id'], d['value'].encode('utf-8', 'surrogateescape').hex())\n"
      "    elif tag == 'div': s.cur = d['id']; s.text = ''\n"
      "    elif s.cur: s.text += '\\0' + tag + '\\0'\n"
      "  def handle_endtag(s, tag):\n"
      "    if tag == 'div': print(s.cur, s.text.encode('utf-8', 'surrogateescape').hex()); s.cur = None\n"
      "  def handle_data(s, data):\n"
      "    if s.cur: s.text += data\n"
      "p = P(); p.feed(sys.stdin.buffer.read().decode('utf-8', 'surrogateescape')); p.close()\n";
  std::string out;
  ASSERT_EQ(LTestRun({"python3", "-c", kReader}, &out, doc), 0) << out;
  auto unhex = [](const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
  };
  std::map<std::string, std::string> read;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    const size_t blank = line.find(' ');
    read[line.substr(0, blank)] = blank == std::string::npos ? "" : unhex(line.substr(blank + 1));
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    const std::string n = std::to_string(i);
    // An attribute gives every line end back as LF: HTML carries no CR.
    std::string lines;
    // A CR directly before an LF is dropped, since the LF is copied next, and any other CR becomes
    // an LF. So "a\rb\r\rc" expects one LF after a and two after b.
    for (size_t at = 0; at < input.size(); ++at) {
      if (input[at] != '\r') lines += input[at];
      else if (at + 1 == input.size() || input[at + 1] != '\n') lines += '\n';
    }
    EXPECT_EQ(read["a" + n], lines) << "single quotes: " << input;
    EXPECT_EQ(read["q" + n], lines) << "double quotes: " << input;
    // The text without its line breaks; the elements in it are only breaks, one run of them for
    // each run of line breaks.
    std::string text = read["t" + n], plain, unbroken;
    int elements = 0;
    // The position advances in the body, because a tag takes several bytes at once: one zero byte
    // opens it, the next closes it, and reading goes on behind that.
    for (size_t at = 0; at < text.size();) {
      if (text[at] != '\0') {
        plain += text[at++];
        continue;
      }
      const size_t close = text.find('\0', at + 1);
      ASSERT_NE(close, std::string::npos) << input;
      const std::string tag = text.substr(at + 1, close - at - 1);
      EXPECT_TRUE(tag == "br" || tag == "p") << tag << " in " << input;
      ++elements;
      at = close + 1;
    }
    for (char c : input)
      if (c != '\r' && c != '\n') unbroken += c;
    EXPECT_EQ(plain, unbroken) << input;
    // Elements must appear exactly when the input has a line break, so the input that spells out a
    // br tag has to come back as plain text.
    EXPECT_EQ(elements > 0, input.find_first_of("\r\n") != std::string::npos) << input;
  }
}

TEST(Format, JsonEscapeDecodesBackWithPython) {
  // A real JSON reader must read every escaped text back to the original bytes.
  const char* inputs[] = {"a<b & \"c\"", "</script>", "\t\x1B\x01\n\r\\", "x\xE2\x80\xA8y"};
  for (const char* input : inputs) {
    // %J writes only the inside of a JSON string, so the quotes are added here.
    std::string literal = "\"" + Fmt("%J", input) + "\"";
    std::string decoded;
    EXPECT_EQ(LTestRun({"python3", "-c",
                        "import json,sys; sys.stdout.buffer.write(json.loads(sys.argv[1]).encode('utf-8','surrogateescape'))",
                        literal},
                       &decoded),
              0)
        << literal;
    EXPECT_EQ(decoded, input);
  }
}

TEST(Format, ConversionsAndModifiers) {
  struct Case {
    // Holds the finished text, produced while the table is built, because the calls take arguments
    // of different types.
    std::string got;
    const char* expected;
  } cases[] = {
      {Fmt("%05d", 42), "00042"},
      {Fmt("%5s|", "ab"), "ab|"},  // no padding for texts
      {Fmt("%d %i", -7, 8), "-7 8"},
      {Fmt("%lld", INT64_MIN), "-9223372036854775808"},
      {Fmt("%llu", UINT64_MAX), "18446744073709551615"},
      {Fmt("%u", -1), "4294967295"},  // an int read as unsigned, as C does
      {Fmt("%d", 0xFFFFFFFFu), "-1"},
      {Fmt("%x %X %o", 255, 255u, 8), "ff FF 10"},
      {Fmt("%.2d", 5), "05"},
      {Fmt("%zu", sizeof(int64_t)), "8"},
      {Fmt("%c%c", 'o', 'k'), "ok"},
      {Fmt("%.2f", 3.14159), "3.14"},
      {Fmt("%.6lf", 2.5), "2.500000"},
      {Fmt("%Lf", 1.5L), "1.500000"},
      {Fmt("%e", 12345.0), "1.234500e+04"},
      {Fmt("%g", 0.5f), "0.5"},
      {Fmt("%.4d-%.2d-%.2d", 2026, 3, 9), "2026-03-09"},
      {Fmt("100%%"), "100%"},
      {Fmt("%d%%", 5), "5%"},
      {Fmt("%s", std::string_view("abcdef").substr(1, 3)), "bcd"},
      {Fmt("%s", LStringShortTemplate<char>("short")), "short"},
      {Fmt("%s", LStringLongTemplate<char>("long")), "long"},
      {Fmt("%d", true), "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  int x = 0;
  char expected[64];
  snprintf(expected, sizeof expected, "%p", static_cast<void*>(&x));
  EXPECT_EQ(Fmt("%p", &x), expected);
}

TEST(Format, WholeNumbersAreWrittenAsCWritesThem) {
  const char* const formats32[] = {"%d",  "%i",   "%5d", "%05d", "%012d", "%0d",  "%1d", "%u",
                                   "%10u", "%010u", "%255d", "%x",  "%X",    "%9x", "%09X", "%0x",
                                   "%.2d", "%.4d", "%.0d", "%5.3d", "%05.3d", "%.255d", "%3.0d", "%.2u",
                                   "%8.4x", "%.3X", "%.0x"};
  // INT_MIN is included because its magnitude does not fit in an int. Two C rules matter for the
  // formats: %.0d writes nothing for 0, and a precision switches off zero padding, so %05.3d turns
  // 7 into two blanks and 007.
  const int values32[] = {0, 7, -7, 42, -42, 12345, INT_MAX, INT_MIN, -1};
  for (const char* format : formats32) {
    for (int value : values32) {
      char expected[300];
      // For u, x and X snprintf needs an unsigned argument, hence the cast. Fmt gets the plain int
      // and has to convert it by itself.
      if (strpbrk(format, "uxX"))
        snprintf(expected, sizeof expected, format, static_cast<unsigned>(value));
      else
        snprintf(expected, sizeof expected, format, value);
      EXPECT_EQ(Fmt(format, value), expected) << format << " " << value;
      EXPECT_EQ(Bounded(sizeof expected, format, value), expected) << format << " " << value;
    }
  }
  const char* const formats64[] = {"%lld", "%20lld", "%021lld", "%llu", "%25llu", "%llx", "%020llX", "%.8lld", "%.21llu"};
  // LLONG_MIN takes 20 characters, so %20lld adds nothing and %021lld puts one zero between sign
  // and digits.
  const long long values64[] = {0, -1, LLONG_MIN, LLONG_MAX, 1234567890123LL};
  for (const char* format : formats64) {
    for (long long value : values64) {
      char expected[64];
      if (strpbrk(format, "uxX"))
        snprintf(expected, sizeof expected, format, static_cast<unsigned long long>(value));
      else
        snprintf(expected, sizeof expected, format, value);
      EXPECT_EQ(Fmt(format, value), expected) << format << " " << value;
    }
  }
}

TEST(Format, RefusedConversionsWriteNothingAndKeepTheirArgument) {
  struct Case {
    // A refused conversion still uses up one argument, so later ones are not shifted: in the first
    // case %n takes the 1 and %d prints 2. A flag such as '-' counts as the conversion byte itself
    // and the rest is plain text, which is why "%-5d" leaves "5d". A width or precision above 255
    // refuses the conversion whole, with nothing left over.
    std::string got;
    const char* expected;
  } cases[] = {
      {Fmt("[%n]%d", 1, 2), "[]2"},
      {Fmt("[%*d]%d", 5, 1, 2), "[d]1"},  // '*' is taken as the conversion byte and eats the 5
      {Fmt("[%-5d]%s", 1, "x"), "[5d]x"},
      {Fmt("[%+d]", 1), "[d]"},
      {Fmt("[%#x]", 1), "[x]"},
      {Fmt("[%hd]", 1), "[d]"},
      {Fmt("[%E][%a][%q]%s", 1.0, 1.0, 1, "x"), "[][][]x"},
      {Fmt("[%300d]%d", 1, 2), "[]2"},
      {Fmt("[%.256f]%d", 1.0, 2), "[]2"},
      {Fmt("[%255d]", 1).size() == 257 ? std::string("ok") : std::string("bad"), "ok"},
      {Fmt("[%1.2.3d]%d", 1, 2), "[]2"},
      {Fmt("[%lz d]", 1), "[d]"},
      {Fmt("[%Ld]%d", 1, 2), "[]2"},
      {Fmt("[%lc]", 'a'), "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  std::string manyModifiers = "[%" + std::string(300, '0') + "5d]%d";
  EXPECT_EQ(Fmt(manyModifiers.c_str(), 1, 2), "[]2");
}

TEST(Format, WrongOrMissingArgumentsWriteNothing) {
  struct Case {
    // An argument of the wrong type is used up too, so in "[%f]%s" the text still reaches %s. A
    // conversion without an argument, or cut off by the end of the format, writes nothing.
    std::string got;
    const char* expected;
  } cases[] = {
      {Fmt("[%s][%d]", 5, "x"), "[][]"},
      {Fmt("[%f]%s", 3, "x"), "[]x"},
      {Fmt("[%d][%s][%f]"), "[][][]"},
      {Fmt("[%d][%d]", 1), "[1][]"},
      {Fmt("[%p]", 3), "[]"},
      {Fmt("[%s]", static_cast<const void*>("x")), "[]"},
      // A null text writes nothing and the following conversions keep their own arguments.
      {Fmt("[%s%H%J%U%V]%d", nullptr, static_cast<const char*>(nullptr), nullptr, nullptr, nullptr, 9), "[]9"},
      {Fmt("lone %"), "lone "},
      {Fmt("mods %05"), "mods "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
  LStringLongTemplate<char> t;
  EXPECT_EQ(LAppendFormat(t, nullptr), 0u);
}

TEST(Format, ConversionTextIsCutAt271Bytes) {
  // 1e300 has 301 digits before the point, so with the point and 255 decimals the full text would
  // be 557 bytes, of which 271 are kept. An integer of the greatest width, 255, stays below the
  // limit.
  EXPECT_EQ(Fmt("%.255f", 1e300).size(), 271u);
  EXPECT_EQ(Fmt("%255d|", 1).size(), 256u);
}

TEST(Format, AppendAndReplace) {
  LStringLongTemplate<char> t("abc");
  // The result is the length of the whole text, 5 for "abc-1", not the 2 bytes added.
  EXPECT_EQ(t.AppendFormat("-%d", 1), 5u);
  EXPECT_STREQ(t.c_str(), "abc-1");
  EXPECT_GE(t.Capacity(), 260u);
  EXPECT_EQ(t.Format("%s", "x"), 1u);
  EXPECT_STREQ(t.c_str(), "x");
  EXPECT_EQ(LSetFormattedText(t, "%d", 22), 2u);
  EXPECT_STREQ(t.c_str(), "22");

  // Growth past the first 260 bytes keeps every byte.
  std::string big(5000, 'q');
  LStringLongTemplate<char> grown;
  LAppendFormat(grown, "%s%H", big.c_str(), "<");
  EXPECT_EQ(grown.View(), big + "&lt;");
  EXPECT_LT(grown.Length(), grown.Capacity());
}

TEST(Format, ByteWritersGrowByFourAndTerminate) {
  LStringLongTemplate<char> t;
  LAppendText(t, "abc");
  EXPECT_STREQ(t.c_str(), "abc");
  // The first growth goes to 260. The 303 bytes and terminator needed next do not fit, so the
  // capacity becomes four times that, 1040.
  EXPECT_EQ(t.Capacity(), 260u);
  std::string big(300, 'z');
  LAppendText(t, big.c_str());
  EXPECT_EQ(t.Length(), 303u);
  EXPECT_EQ(t.Capacity(), 1040u);
  LAppendUrlEncodedChar(t, ' ');
  EXPECT_EQ(t.View().substr(303), "%20");
  EXPECT_EQ(t.c_str()[t.Length()], '\0');
}

TEST(BoundedFormat, DropsWhatDoesNotFit) {
  EXPECT_EQ(Bounded(8, "%s", "0123456789"), "0123456");
  // The cut is made by bytes, so an escape may be left half written: of "%20" only "%2" fits. Once
  // the buffer is full, later conversions are dropped as well.
  EXPECT_EQ(Bounded(3, "%U", " "), "%2");
  EXPECT_EQ(Bounded(8, "%s=%d", "0123456789", 5), "0123456");
  EXPECT_EQ(Bounded(1, "%s", "abc"), "");
  EXPECT_EQ(Bounded(6, "%H", "<<"), "&lt;&");
  EXPECT_EQ(Bounded(5, "%d", 1234567), "1234");
  EXPECT_EQ(Bounded(5, "%n%s", 1, "ab"), "ab");
  char one[1] = {'x'};
  // Size 0 leaves no room even for the terminator, so the buffer is untouched. With size 1 and a
  // null format, the terminator alone is written.
  EXPECT_EQ(LFormatToBuffer(one, 0, "abc"), 0u);
  EXPECT_EQ(one[0], 'x');
  EXPECT_EQ(LFormatToBuffer(one, 1, nullptr), 0u);
  EXPECT_EQ(one[0], '\0');
}

TEST(BoundedFormat, SameBytesAsTheGrowableFormatter) {
  const char* format = "%s|%H|%J|%U|%V|%05d|%x|%.3f|%c|%lld%%";
  // These arguments must match those in the loop below. There each size yields the first size - 1
  // bytes of this text, and the last size, its length plus 1, holds it whole.
  std::string grown = Fmt(format, "a\"b", "x<y\n\nz", "q\"\x01", "a b", "it's", 42, 255, 2.5, 'c', INT64_MAX);
  std::string bounded = Bounded(1000, format, "a\"b", "x<y\n\nz", "q\"\x01", "a b", "it's", 42, 255, 2.5, 'c', INT64_MAX);
  EXPECT_EQ(grown, bounded);
  // Every cut of it is a prefix of the full text.
  for (size_t size = 1; size < grown.size() + 2; ++size)
    EXPECT_EQ(Bounded(size, format, "a\"b", "x<y\n\nz", "q\"\x01", "a b", "it's", 42, 255, 2.5, 'c', INT64_MAX),
              grown.substr(0, size - 1));
}

TEST(BoundedFormat, WriterAndFixedText) {
  char buffer[16];
  // The writer may fill all 10 of its bytes and sets none aside for a terminator, so "ab" leaves
  // room for eight digits. The result is the total used, not what the call added.
  LBoundedWriter writer{buffer, 0, 10};
  LAppendFormatToWriter(writer, "ab");
  EXPECT_EQ(LAppendFormatToWriter(writer, "%d", 1234567890), 10u);
  EXPECT_EQ(std::string(buffer, writer.used), "ab12345678");

  LStringLongTemplate<char> text(8);
  LAppendText(text, "ab");
  EXPECT_EQ(LFormatIntoText(text, "%s", "0123456789"), 7u);  // keeps room for the terminator
  EXPECT_STREQ(text.c_str(), "ab01234");
  EXPECT_EQ(text.Capacity(), 8u);
  // A text without storage is not given any here, so nothing is written and it stays unset.
  LStringLongTemplate<char> unset;
  EXPECT_EQ(LFormatIntoText(unset, "%s", "x"), 0u);
  EXPECT_FALSE(unset.IsSet());
}

}  // namespace
