// The text rules of a request: method numbers, the request line, target and path, probe paths,
// header lines, cookies and byte ranges.
#include "web/server/request_text.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/string_map.h"
#include "tests/support/cpu_time.h"
#include "tests/support/peak_memory.h"
#include "web/server/web_request.h"

namespace {

TEST(RequestText, MethodsAreExactAndCaseSensitive) {
  const std::pair<const char*, int> cases[] = {
      {"GET", kLHttpGet},   {"POST", kLHttpPost},         {"OPTIONS", kLHttpOptions}, {"HEAD", kLHttpHead},
      {"PROPFIND", kLHttpPropfind}, {"get", kLHttpOther}, {"GETX", kLHttpOther},      {"", kLHttpOther},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(LParseHttpMethod(text), number) << text;
}

TEST(RequestText, RequestLineWords) {
  struct Case {
    const char* line;
    bool ok;
    const char* method;
    const char* target;
    int version;
  };
  const Case cases[] = {
      {"GET /s.css HTTP/1.1", true, "GET", "/s.css", 11},
      {"POST /invoiceprop?x=1 HTTP/1.0", true, "POST", "/invoiceprop?x=1", 10},
      {"GET /", true, "GET", "/", 0},
      {"GET  /a   HTTP/2", true, "GET", "/a", 20},
      {"GET / HTTP/x", true, "GET", "/", 0},
      {"GET", false, "", "", 0},
      {"", false, "", "", 0},
  };
  for (const auto& c : cases) {
    LRequestLine line;
    EXPECT_EQ(LSplitRequestLine(c.line, &line), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_STREQ(line.method.c_str(), c.method);
    EXPECT_STREQ(line.target.c_str(), c.target);
    EXPECT_EQ(line.versionTenths, c.version) << c.line;
  }
}

TEST(RequestText, TargetIsDecodedAndQueryParsed) {
  LShortString path;
  LStringMap params;
  ASSERT_TRUE(LSplitRequestTarget("/a%20b+c?x=1&y=%21&x=2&=skip&flag", &path, &params));
  EXPECT_STREQ(path.c_str(), "/a b c");
  EXPECT_STREQ(params.FindValue("y"), "!");
  EXPECT_STREQ(params.FindValue("flag"), "");
  EXPECT_EQ(params.Count(), 4u);  // both values of x are kept, the empty name is dropped

  // A path that does not fit is refused, never cut into another name.
  std::string longTarget = "/" + std::string(300, 'a');
  EXPECT_FALSE(LSplitRequestTarget(longTarget.c_str(), &path, &params));
  EXPECT_TRUE(path.IsEmpty());
}

TEST(RequestText, ProbesAndPageNames) {
  EXPECT_TRUE(LIsProbePath("/wp-admin"));
  EXPECT_TRUE(LIsProbePath("/stager64"));
  EXPECT_TRUE(LIsProbePath("/x/index.PHP"));
  EXPECT_TRUE(LIsProbePath("/a.php"));
  EXPECT_FALSE(LIsProbePath("/wp-admin/"));      // compared exactly
  EXPECT_FALSE(LIsProbePath("/WP-ADMIN"));       // and case-sensitively
  EXPECT_FALSE(LIsProbePath("/a.php/readme"));   // the extension is the last component's
  EXPECT_FALSE(LIsProbePath("/s.css"));

  EXPECT_TRUE(LIsAcceptablePageName("invoicelist"));
  EXPECT_TRUE(LIsAcceptablePageName("img/a.b.gif"));
  EXPECT_FALSE(LIsAcceptablePageName("../etc/passwd"));
  EXPECT_FALSE(LIsAcceptablePageName("a\\b"));
  EXPECT_FALSE(LIsAcceptablePageName("a\x01"));
}

TEST(RequestText, HeaderLines) {
  struct Case {
    const char* line;
    bool ok;
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"Host: example", true, "Host", "example"},
      {"content-length:12", true, "content-length", "12"},
      {"X-A: \t spaced value \t", true, "X-A", "spaced value"},
      {"Empty:", true, "Empty", ""},
      {"Colon: a:b", true, "Colon", "a:b"},
      {"No colon", false, "", ""},
      {": value", false, "", ""},
      {"Bad Name: x", false, "", ""},
      {"Bad\x01: x", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string_view name, value;
    EXPECT_EQ(LSplitHeaderLine(c.line, &name, &value), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(value, c.value);
  }
}

// A body gives form fields only when its type says it holds them.
TEST(RequestText, BodiesAreReadByTheirContentType) {
  const struct {
    const char* type;
    bool read;
  } cases[] = {
      {"application/x-www-form-urlencoded", true},
      {"Application/X-WWW-Form-Urlencoded; charset=UTF-8", true},
      {" application/x-www-form-urlencoded", true},
      {nullptr, false},
      {"", false},
      {"text/plain", false},
      {"multipart/form-data; boundary=x", false},
      {"application/x-www-form-urlencodedx", false},
      {"application/json", false},
  };
  for (const auto& c : cases) {
    LStringMap params;
    EXPECT_EQ(LParseFormBody(&params, c.type, "a=1&b=Main%20Street%0D%0AKinsale"), c.read) << (c.type ? c.type : "none");
    EXPECT_STREQ(LGetMapValue(params, "b", ""), c.read ? "Main Street\r\nKinsale" : "") << (c.type ? c.type : "none");
  }
}

// Crafted bodies, queries and cookie headers of about 256 KB cost less than 40 times what one field
// of plain text of the same size does (under 10 times under the sanitizers: each pair made and
// placed): many distinct fields, one field repeated, escapes throughout, empty pairs. A cookie's
// value is kept to 259 bytes, so the plain cookie costs next to nothing, and the crafted ones may
// cost 400 times as much. A reader that walked the earlier fields for each new one would take
// thousands of times as long. Each pair is a node of the map with its name and value: a text of
// pairs of four or five bytes holds up to 25 times its size, which the server's bounds on a body
// (3 MB) and on a header keep in hand. (Cookie values that kept the 260 bytes decoding gives a
// text held 41 times.)
TEST(RequestText, CraftedFieldsCostAboutWhatAPlainFieldOfTheSameSizeDoes) {
  const size_t size = 256u << 10;
  auto repeated = [&](const std::string& piece) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
      const size_t hash = piece.find('#');
      text += hash == std::string::npos ? piece : piece.substr(0, hash) + std::to_string(i) + piece.substr(hash + 1);
    }
    return text.substr(0, size);
  };
  const std::string plain = "a=" + std::string(size - 2, 'x');
  const std::string kinds[] = {"body", "query", "cookie"};
  for (const std::string& kind : kinds) {
    const char sep = kind == "cookie" ? ';' : '&';
    auto read = [&](const std::string& text) {
      LStringMap params;
      if (kind == "body") {
        EXPECT_TRUE(LParseFormBody(&params, "application/x-www-form-urlencoded", text.c_str()));
      } else if (kind == "query") {
        LShortString path;
        EXPECT_TRUE(LSplitRequestTarget(("/p?" + text).c_str(), &path, &params));
      } else {
        LParseCookieHeader(&params, text.c_str());
      }
      return params.Count();
    };
    EXPECT_EQ(read(plain), 1u) << kind;
    const double plainSeconds = LTestLeastCpuSeconds([&] { read(plain); });
    for (const std::string& crafted : {repeated(std::string("f#=v") + sep), repeated(std::string("a=1") + sep),
                                       repeated("%41%42%43"), repeated(std::string(1, sep))}) {
      const double seconds = LTestLeastCpuSeconds([&] { read(crafted); });
      const size_t held = LTestPeakHeapBytes([&] { read(crafted); });
      EXPECT_LT(held, 30 * crafted.size()) << kind << " of " << crafted.substr(0, 12);
      EXPECT_LT(seconds, (kind == "cookie" ? 400 : 40) * plainSeconds) << kind << " of " << crafted.substr(0, 12) << ": " << seconds << " s against "
                                            << plainSeconds << " s";
    }
  }
}

TEST(RequestText, Cookies) {
  LStringMap cookies;
  LParseCookieHeader(&cookies, "a=1; quillmere_sess=%61bc;\tb=x+y; =skip; a=2;flag; long=");
  EXPECT_STREQ(cookies.FindValue("quillmere_sess"), "abc");
  EXPECT_STREQ(cookies.FindValue("b"), "x y");
  EXPECT_STREQ(cookies.FindValue("a"), "2");  // a repeated name keeps the last value
  EXPECT_STREQ(cookies.FindValue("flag"), "");
  EXPECT_STREQ(cookies.FindValue("long"), "");
  EXPECT_EQ(cookies.FindValue(""), nullptr);
  EXPECT_EQ(cookies.FindValue("A"), nullptr);  // names are case-sensitive
  LParseCookieHeader(&cookies, nullptr);
}

TEST(RequestText, ByteRanges) {
  struct Case {
    const char* header;
    uint64_t size;
    LByteRange result;
    uint64_t first, last;
  };
  const Case cases[] = {
      {"bytes=0-99", 1000, LByteRange::kPart, 0, 99},
      {"bytes=-100", 1000, LByteRange::kPart, 900, 999},
      {"bytes=950-2000", 1000, LByteRange::kPart, 950, 999},
      {"bytes=1000-", 1000, LByteRange::kUnsatisfiable, 0, 0},
      {"bytes=5-", 1000, LByteRange::kPart, 5, 999},
      {"bytes=-5000", 1000, LByteRange::kPart, 0, 999},
      {"bytes=0-0,5-9", 1000, LByteRange::kPart, 0, 0},
      {"bytes=500-100", 1000, LByteRange::kUnsatisfiable, 0, 0},
      {"bytes=0-", 0, LByteRange::kUnsatisfiable, 0, 0},
      {"bytes=-0", 1000, LByteRange::kUnsatisfiable, 0, 0},
      {"items=0-5", 1000, LByteRange::kWhole, 0, 0},
      {"bytes=abc", 1000, LByteRange::kWhole, 0, 0},
      {"bytes=-", 1000, LByteRange::kWhole, 0, 0},
      {"bytes=99999999999999999999999-", 1000, LByteRange::kWhole, 0, 0},
  };
  for (const auto& c : cases) {
    uint64_t first = 0, last = 0;
    EXPECT_EQ(LParseByteRange(c.header, c.size, &first, &last), c.result) << c.header;
    if (c.result != LByteRange::kPart) continue;
    EXPECT_EQ(first, c.first) << c.header;
    EXPECT_EQ(last, c.last) << c.header;
  }
  uint64_t first, last;
  EXPECT_EQ(LParseByteRange(nullptr, 10, &first, &last), LByteRange::kWhole);
}

}  // namespace
