#pragma once
// Pure parsing of what an HTTP peer sends and of the URLs the client is given: status lines,
// header lines, chunk-size lines and URL splitting. Nothing here touches a socket; the reply
// reader of http_client.cpp feeds these functions one line at a time.
// Every function is reentrant and may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text/string.h"

// Bounds on what a peer may send. A reply that exceeds one of them fails; none of them is
// ever reached by a well-behaved server.
constexpr size_t kHttpMaxHeaderLine = 16384;        // one status or header line, line end excluded
constexpr size_t kHttpMaxHeaderBytes = 65536;       // the whole header section
constexpr size_t kHttpMaxHeaderLines = 256;         // header lines after the status line
constexpr uint64_t kHttpMaxTextBody = 0x1FFFFFFF;   // a body kept in memory (growable text limit)
constexpr uint64_t kHttpMaxFileBody = 1ull << 44;   // a body written to a file (16 TiB)

// The status code of a status line: the number after "HTTP/1.x "; 0 when the line does not
// hold "HTTP/1." or no number follows.
int LParseHttpStatus(const char* line);

// Strict status-line check used by the reply reader: "HTTP/<digit>.<digit> <3 digits>" and then
// the end of the line or a blank. Stores the code and returns true; false for anything else.
bool LParseHttpStatusLine(std::string_view line, int* code);

// What the header lines of a reply say about its body.
struct LHttpHeaderInfo {
  int64_t contentLength = -1;  // -1 when no Content-Length was given
  bool chunked = false;        // Transfer-Encoding names chunked
  bool invalid = false;        // a Content-Length that is not a plain number, or two that differ
};

// Reads one header line (without its line end) into info. Content-Length must be a decimal
// number of at most 18 digits (blanks around it allowed); anything else, or a second
// Content-Length with another value, marks the info invalid. Names are compared ignoring case.
void LParseHttpHeaderLine(std::string_view line, LHttpHeaderInfo* info);

// Parses a chunk-size line: hexadecimal digits (at most 15) optionally followed by blanks and
// ";" extensions. Stores the size and returns true; false for a line that is not one.
bool LParseChunkSizeLine(std::string_view line, uint64_t* size);

// Hexadecimal digits 0-9, a-f, A-F from the start of text, stopping at the first other byte;
// an empty text gives 0. Values that do not fit wrap (callers give short texts).
int LParseHex(const char* text);

// ASCII letters compared without regard to case; other bytes as they are.
bool LEqualsIgnoringCase(std::string_view a, std::string_view b);

// Splits a URL the simple way: the host is the text after the last "//" met before the first
// single '/', at most 259 bytes (a colon and port stay in it); the path is everything from that
// '/' to the end, cut to fit pathSize - 1 bytes. A URL without a path gives an empty path.
void LSplitUrl(const char* url, LShortString* host, char* path, size_t pathSize);

// A URL parsed for the request functions: "HTTPS" in any case as the scheme means TLS and
// port 443, anything else plain and port 80. The host ends at the first '/', ':' or '?'
// (at most 259 bytes); a ':' brings a decimal port; the path starts at '/' or '?'.
// A URL without "://" has an empty host.
struct LHttpUrl {
  bool tls = false;
  LShortString host;
  uint16_t port = 80;
  LLongString path;
};
void LParseHttpUrl(const char* url, LHttpUrl* out);
