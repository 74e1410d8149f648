// Status lines, header lines, chunk sizes and URL splitting.
#include "net/http_parse.h"

#include <gtest/gtest.h>

// LParseHttpStatus reports a line it cannot read as 0, while LParseHttpStatusLine returns false
// and hands the code out separately.
TEST(HttpParse, StatusCodes) {
  EXPECT_EQ(LParseHttpStatus("HTTP/1.1 204 No Content"), 204);
  EXPECT_EQ(LParseHttpStatus("HTTP/1.0 404 Not Found"), 404);
  EXPECT_EQ(LParseHttpStatus("200 OK"), 0);
  EXPECT_EQ(LParseHttpStatus("HTTP/1."), 0);
  int code = 0;
  EXPECT_TRUE(LParseHttpStatusLine("HTTP/1.1 301 Moved", &code));
  EXPECT_EQ(code, 301);
  // The reason phrase may be missing, but the code must have exactly three digits and may not
  // start with 0, as the refused 20, 2000 and 099 below show.
  EXPECT_TRUE(LParseHttpStatusLine("HTTP/1.0 200", &code));
  for (const char* bad : {"", "HTTP/1.1", "HTTP/1.1 20", "HTTP/1.1 2000 x", "HTTPS/1.1 200 OK", "garbage", "HTTP/1.1 099 x"})
    EXPECT_FALSE(LParseHttpStatusLine(bad, &code)) << bad;
}

TEST(HttpParse, HeaderLines) {
  // The lines of a case go into one LHttpHeaderInfo in order, as in a real head. A length of -1
  // means that none was given. Equal repeated lengths are accepted, different ones make the head
  // invalid. Chunked counts only as the last coding: "gzip, Chunked" sets it, "chunked, gzip" does
  // not.
  struct Case {
    std::vector<const char*> lines;
    int64_t length;
    bool chunked;
    bool invalid;
  } cases[] = {
      {{"Content-Length: 42"}, 42, false, false},
      {{"content-length:7  "}, 7, false, false},
      {{"Transfer-Encoding: chunked"}, -1, true, false},
      {{"transfer-encoding: gzip, Chunked"}, -1, true, false},
      {{"Transfer-Encoding: chunked, gzip"}, -1, false, false},
      {{"Content-Length: 12abc"}, -1, false, true},
      {{"Content-Length: -1"}, -1, false, true},
      {{"Content-Length: 1234567890123456789"}, -1, false, true},  // 19 digits
      {{"Content-Length: 5", "Content-Length: 6"}, 6, false, true},
      {{"Content-Length: 5", "Content-Length: 5"}, 5, false, false},
      {{"X-Content-Length: 9", "Server: x"}, -1, false, false},
  };
  for (const Case& c : cases) {
    LHttpHeaderInfo info;
    for (const char* line : c.lines) LParseHttpHeaderLine(line, &info);
    EXPECT_EQ(info.invalid, c.invalid) << c.lines[0];
    // The length is not compared for an invalid head, so the 6 in the case with two different
    // lengths is never checked.
    if (!c.invalid) {
      EXPECT_EQ(info.contentLength, c.length) << c.lines[0];
    }
    EXPECT_EQ(info.chunked, c.chunked) << c.lines[0];
  }
}

TEST(HttpParse, ChunkSizes) {
  uint64_t size = 0;
  EXPECT_TRUE(LParseChunkSizeLine("4", &size));
  EXPECT_EQ(size, 4u);
  // Digits of either case are accepted and the extension after the semicolon is ignored: 1aF is 1
  // * 256 + 10 * 16 + 15 = 431.
  EXPECT_TRUE(LParseChunkSizeLine("1aF;name=value", &size));
  EXPECT_EQ(size, 431u);
  EXPECT_TRUE(LParseChunkSizeLine("0 ", &size));
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(LParseChunkSizeLine("fffffffffffffff", &size));  // 15 digits: bounded by the caller's body limit
  // Sixteen digits would still fit into uint64_t but are refused: the limit is the number of
  // digits, so the value cannot overflow.
  for (const char* bad : {"", "x", "-1", "ffffffffffffffff", "12 34", "0x10"}) EXPECT_FALSE(LParseChunkSizeLine(bad, &size)) << bad;
  // LParseHex has no way to report an error. Bad or empty text gives 0, just like a real zero.
  EXPECT_EQ(LParseHex("1aF"), 431);
  EXPECT_EQ(LParseHex("x1"), 0);
  EXPECT_EQ(LParseHex(""), 0);
}

// Here a port stays part of the host, the scheme is optional and a missing path stays empty. With
// two double slashes, as in //a//b/c, the host starts after the second one.
TEST(HttpParse, SplitUrl) {
  struct Case {
    const char* url;
    const char* host;
    const char* path;
  } cases[] = {
      {"http://example.org/a/b?c=d", "example.org", "/a/b?c=d"},
      {"https://example.org:8443/x", "example.org:8443", "/x"},
      {"example.org/x", "example.org", "/x"},
      {"http://example.org", "example.org", ""},
      {"//a//b/c", "b", "/c"},
  };
  for (const Case& c : cases) {
    LShortString host;
    char path[16];
    LSplitUrl(c.url, &host, path, sizeof path);
    EXPECT_STREQ(host.c_str(), c.host) << c.url;
    EXPECT_STREQ(path, c.path) << c.url;
  }
  LShortString host;
  char small[4];
  // The path is cut to the buffer: four bytes hold "/ab" and the terminating zero.
  LSplitUrl("http://h/abcdef", &host, small, sizeof small);
  EXPECT_STREQ(small, "/ab");
}

// In contrast to LSplitUrl the port is split off, with 443 or 80 as default, and the path is never
// empty. A query directly after the host gets a slash in front. Without "://" the host stays
// empty, although LSplitUrl finds one in the same text.
TEST(HttpParse, RequestUrls) {
  struct Case {
    const char* url;
    bool tls;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"https://example.org:8443/p?q", true, "example.org", 8443, "/p?q"},
      {"HTTPS://example.org", true, "example.org", 443, "/"},
      {"http://example.org", false, "example.org", 80, "/"},
      {"ftp://example.org/x", false, "example.org", 80, "/x"},
      {"http://example.org?x=1", false, "example.org", 80, "/?x=1"},
      {"example.org/x", false, "", 80, "/"},
  };
  for (const Case& c : cases) {
    LHttpUrl u;
    LParseHttpUrl(c.url, &u);
    EXPECT_EQ(u.tls, c.tls) << c.url;
    EXPECT_STREQ(u.host.c_str(), c.host) << c.url;
    EXPECT_EQ(u.port, c.port) << c.url;
    EXPECT_STREQ(u.path.c_str(), c.path) << c.url;
  }
}
