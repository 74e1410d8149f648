// Status lines, header lines, chunk sizes and URL splitting, in that order.
#include "net/http_parse.h"

#include <cstring>

#include "foundation/text/scanning.h"

namespace {

// Turns the text parts of HTTP into numbers and flags without touching the network. The strict
// parsers report malformed text through a false result or the info's invalid flag, while the
// lenient ones stop at the first byte that does not fit and return what they have. Digit counts or
// values are limited before a number can overflow, and letters are compared as ASCII, independent
// of the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool LEqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Lenient: "HTTP/1." may stand anywhere in the text. In "HTTP/1.1 200 OK" the 7 bytes are passed,
// then "1" and the blank, and 200 is read. The result is 0 when no number follows.
int LParseHttpStatus(const char* line) {
  if (!line) return 0;
  const char* at = strstr(line, "HTTP/1.");
  if (!at) return 0;
  at += 7;
  // Skip the minor version and the blank after it (stopping at the end of the text).
  for (int i = 0; i < 2 && *at; ++i) ++at;
  int code = 0;
  for (int i = 0; i < 259 && IsDigit(*at); ++i, ++at) {
    code = code * 10 + (*at - '0');
    if (code > 99999) return 0;
  }
  return code;
}

bool LParseHttpStatusLine(std::string_view line, int* code) {
  *code = 0;
  // The length is tested first, so the fixed positions up to 11 exist. "HTTP/1.1 200" is just long
  // enough.
  if (line.size() < 12 || line.substr(0, 5) != "HTTP/" || !IsDigit(line[5]) || line[6] != '.' ||
      !IsDigit(line[7]) || line[8] != ' ' || !IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11]))
    return false;
  // Refuses a fourth digit: "HTTP/1.1 2000" is not read as 200.
  if (line.size() > 12 && line[12] != ' ') return false;
  *code = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  return *code >= 100;
}

// Called line by line with the same info, which gathers the findings. A line without a colon
// changes nothing.
void LParseHttpHeaderLine(std::string_view line, LHttpHeaderInfo* info) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  std::string_view name = line.substr(0, colon);
  std::string_view value = LTrimmedView(line.substr(colon + 1), LBlanks::kSpacesAndTabs);
  if (LEqualsIgnoringCase(name, "Content-Length")) {
    // 18 digits always fit in an int64_t, so the sum below cannot overflow.
    if (value.empty() || value.size() > 18) {
      info->invalid = true;
      return;
    }
    int64_t n = 0;
    for (char c : value) {
      if (!IsDigit(c)) {
        info->invalid = true;
        return;
      }
      n = n * 10 + (c - '0');
    }
    // A repeated length is accepted when equal; two different ones leave the body's end undecided,
    // so the reply is marked invalid.
    if (info->contentLength >= 0 && info->contentLength != n) info->invalid = true;
    info->contentLength = n;
  } else if (LEqualsIgnoringCase(name, "Transfer-Encoding")) {
    // The last coding decides; "gzip, chunked" is chunked, "chunked, gzip" is not.
    size_t comma = value.rfind(',');
    std::string_view last =
        LTrimmedView(comma == std::string_view::npos ? value : value.substr(comma + 1), LBlanks::kSpacesAndTabs);
    info->chunked = LEqualsIgnoringCase(last, "chunked");
  }
}

bool LParseChunkSizeLine(std::string_view line, uint64_t* size) {
  *size = 0;
  size_t i = 0;
  uint64_t n = 0;
  while (i < line.size() && LHexDigitValue(line[i]) >= 0) {
    // 15 hex digits are 60 bits, which fit; a sixteenth is refused, even after leading zeros.
    if (i >= 15) return false;
    n = n * 16 + static_cast<uint64_t>(LHexDigitValue(line[i]));
    ++i;
  }
  if (i == 0) return false;
  while (i < line.size() && LIsBlank(line[i], LBlanks::kSpacesAndTabs)) ++i;
  // Only an extension may follow the size: "1A;x" gives 26, "1A x" is refused.
  if (i < line.size() && line[i] != ';') return false;
  *size = n;
  return true;
}

int LParseHex(const char* text) {
  unsigned value = 0;
  for (; text && LHexDigitValue(*text) >= 0; ++text) value = value * 16 + static_cast<unsigned>(LHexDigitValue(*text));
  return static_cast<int>(value);
}

// Scans to the first single slash; a double slash before it restarts the host behind it.
// "host:8443/a" gives host "host:8443" and path "/a". The path is cut to pathSize - 1 bytes and is
// empty when no slash follows the host.
void LSplitUrl(const char* url, LShortString* host, char* path, size_t pathSize) {
  host->Clear();
  if (path && pathSize > 0) path[0] = 0;
  if (!url) return;
  size_t hostStart = 0;
  size_t i = 0;
  while (url[i]) {
    if (url[i] == '/') {
      if (url[i + 1] == '/') {
        hostStart = i + 2;
        i += 2;
        continue;
      }
      break;
    }
    ++i;
  }
  host->Assign(std::string_view(url + hostStart, i - hostStart));
  if (path && pathSize > 0) {
    size_t n = strlen(url + i);
    if (n > pathSize - 1) n = pathSize - 1;
    memcpy(path, url + i, n);
    path[n] = 0;
  }
}

// Sets defaults first, so null or a text without "://" leaves an empty host, port 80 and path "/".
void LParseHttpUrl(const char* url, LHttpUrl* out) {
  out->tls = false;
  out->host.Clear();
  out->port = 80;
  out->path.AssignText("/");
  if (!url) return;
  std::string_view u(url);
  size_t sep = u.find("://");
  if (sep == std::string_view::npos) return;
  out->tls = LEqualsIgnoringCase(u.substr(0, sep), "https");
  out->port = out->tls ? 443 : 80;
  std::string_view rest = u.substr(sep + 3);
  size_t hostEnd = 0;
  while (hostEnd < rest.size() && rest[hostEnd] != '/' && rest[hostEnd] != ':' && rest[hostEnd] != '?') ++hostEnd;
  out->host.Assign(rest.substr(0, hostEnd));
  rest.remove_prefix(hostEnd);
  if (!rest.empty() && rest.front() == ':') {
    rest.remove_prefix(1);
    unsigned port = 0;
    // Setting digits to 259 stops the number while the rest is still skipped: "80x1" gives port
    // 80.
    size_t digits = 0;
    while (!rest.empty() && rest.front() != '/' && rest.front() != '?') {
      if (digits < 259 && IsDigit(rest.front())) port = (port * 10 + static_cast<unsigned>(rest.front() - '0')) & 0xFFFFF;
      else digits = 259;  // like atoi: the number ends at the first other byte
      ++digits;
      rest.remove_prefix(1);
    }
    out->port = static_cast<uint16_t>(port);
  }
  if (!rest.empty()) {
    // A query directly after the host needs the slash put in front: "?q=1" becomes "/?q=1".
    if (rest.front() == '?') {
      out->path.AssignText("/");
      out->path.Append(rest);
    } else {
      out->path.AssignText(rest);
    }
  }
}
