// Method numbers, request line and target, probe paths, header lines, cookies and byte ranges.
#include "web/server/request_text.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "foundation/store/url_codec.h"
#include "foundation/text/string_map.h"

namespace {

// Paths that only scanners ask for; answered with 404 before any header is read.
const char* const kGreyList[] = {
    "/.env",
    "/.git",
    "/_asterisk/",
    "/_ignition/execute-solution",
    "/actuator/health",
    "/api/jsonws/invoke",
    "/Autodiscover/Autodiscover.xml",
    "/ecp/Current/exporttool/microsoft.exchange.ediscovery.exporttool.application",
    "/GponForm/diag_Form",
    "/manager/html",
    "/mifs/.;/services/LogService",
    "/mgmt/tm/util/bash",
    "/owa/auth/logon.aspx",
    "/owa/auth/x.js",
    "/solr/",
    "/solr/admin/info/system",
    "/webadmin/Index.action",
    "/webfig/",
    "/wp-admin",
    "/wp-content/plugins/wp-file-manager/readme.txt",
    "/stager",
    "/stager64",
};

bool IsTokenByte(unsigned char c) {
  if (isalnum(c)) return true;
  // strchr also finds the terminating zero of its text, so a zero byte has to be ruled out first.
  return c && strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Reads a run of decimal digits at text[*i]; false when there is none or it overflows 2^63.
bool ReadNumber(const char* text, size_t* i, uint64_t* value) {
  size_t start = *i;
  uint64_t v = 0;
  while (text[*i] >= '0' && text[*i] <= '9') {
    // Tested before multiplying: up to this bound v * 10 + 9 still fits below 2^63. On refusal *i
    // stays on a digit and *value is unchanged, so LParseByteRange then meets a digit where it
    // wants '-', ',' or the end, and ignores the header instead of taking the number as absent.
    if (v > (UINT64_MAX / 2 - 9) / 10) return false;
    v = v * 10 + static_cast<uint64_t>(text[*i] - '0');
    ++*i;
  }
  *value = v;
  return *i > start;
}

}  // namespace

int LParseHttpMethod(std::string_view method) {
  if (method == "GET") return kLHttpGet;
  if (method == "POST") return kLHttpPost;
  if (method == "OPTIONS") return kLHttpOptions;
  if (method == "HEAD") return kLHttpHead;
  if (method == "PROPFIND") return kLHttpPropfind;
  return kLHttpOther;
}

bool LSplitRequestLine(std::string_view line, LRequestLine* out) {
  out->method.Clear();
  out->target.Clear();
  out->versionTenths = 0;
  size_t i = 0;
  // Only blanks are skipped before a word, but any control byte ends one. In "GET\t/x" the second
  // word therefore starts at the tab and is empty, and the line is refused.
  auto word = [&](std::string_view* w) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && static_cast<unsigned char>(line[i]) > ' ') ++i;
    *w = line.substr(start, i - start);
  };
  std::string_view method, target, version;
  word(&method);
  word(&target);
  word(&version);
  if (method.empty() || target.empty()) return false;
  out->method.Assign(method);
  out->target.AssignText(target);
  size_t slash = version.find('/');
  if (slash != std::string_view::npos) {
    std::string_view number = version.substr(slash + 1);
    int major = 0, minor = 0;
    size_t j = 0;
    while (j < number.size() && isdigit(static_cast<unsigned char>(number[j])) && major < 100) major = major * 10 + (number[j++] - '0');
    if (j > 0) {
      // One digit after the dot is read: "1.1" gives 1 * 10 + 1 = 11, "1.15" gives 11 as well, and
      // "2" gives 20.
      if (j < number.size() && number[j] == '.' && j + 1 < number.size() &&
          isdigit(static_cast<unsigned char>(number[j + 1])))
        minor = number[j + 1] - '0';
      out->versionTenths = major * 10 + minor;
    }
  }
  return true;
}

bool LSplitRequestTarget(const char* target, LShortString* path, LStringMap* params) {
  path->Clear();
  // The split comes before decoding, so an encoded question mark stays in the path: "/a%3Fb?c=1"
  // has the path "/a?b" and the pair c=1.
  const char* query = strchr(target, '?');
  size_t pathBytes = query ? static_cast<size_t>(query - target) : strlen(target);
  // The decoded path is never longer than its encoded form; decode into a growable text so a long
  // path is refused instead of cut into another name.
  LLongString raw;
  raw.AssignText(std::string_view(target, pathBytes));
  LLongString decoded;
  LUrlDecodeAppend(decoded, raw.c_str());
  if (decoded.Length() > LShortString::kMaxLength) return false;
  path->Assign(std::string_view(decoded.c_str(), decoded.Length()));
  if (query) params->ParseUrlEncoded(query + 1);
  return true;
}

bool LIsProbePath(const char* path) {
  for (const char* entry : kGreyList) {
    // The list is matched whole and by letter case: "/.env" is a probe, "/.env.bak" is not.
    if (strcmp(path, entry) == 0) return true;
  }
  const char* slash = strrchr(path, '/');
  // The search starts at the last slash, so a dot in a folder name is no extension: "/x.PHP" is a
  // probe, "/a.php/b" is not.
  const char* dot = strrchr(slash ? slash : path, '.');
  return dot && strcasecmp(dot, ".php") == 0;
}

bool LIsAcceptablePageName(const char* name) {
  if (strstr(name, "..")) return false;
  for (const char* p = name; *p; ++p) {
    // Unsigned, so that bytes from 128 up, as in UTF-8 names, are not negative and do not count as
    // control bytes.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127 || c == '\\') return false;
  }
  return true;
}

// Both results are views into line and live no longer than its bytes; on false they are left as
// they were.
bool LSplitHeaderLine(std::string_view line, std::string_view* name, std::string_view* value) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    // A blank is not a token byte, so "Host : x" is refused.
    if (!IsTokenByte(static_cast<unsigned char>(line[i]))) return false;
  }
  *name = line.substr(0, colon);
  size_t start = colon + 1;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  // For a value of blanks alone start has already reached the end, and the value is empty.
  size_t end = line.size();
  while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  *value = line.substr(start, end - start);
  return true;
}

void LParseCookieHeader(LStringMap* cookies, const char* header) {
  if (!header) return;
  const char* p = header;
  while (*p) {
    while (*p && static_cast<unsigned char>(*p) <= ' ') ++p;
    const char* nameStart = p;
    while (*p && *p != '=' && *p != ';') ++p;
    std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
    // Name and value are cut while still encoded, so the limit counts the bytes as received.
    if (name.size() > LShortString::kMaxLength) name = name.substr(0, LShortString::kMaxLength);
    std::string_view rawValue;
    if (*p == '=') {
      const char* valueStart = ++p;
      while (*p && *p != ';') ++p;
      rawValue = std::string_view(valueStart, static_cast<size_t>(p - valueStart));
      if (rawValue.size() > LShortString::kMaxLength) rawValue = rawValue.substr(0, LShortString::kMaxLength);
    }
    if (*p == ';') ++p;
    // Skipped only after the ';' has been passed, so empty pairs as in "a=1;;b=2" or "=x" still
    // move the loop forward.
    if (name.empty()) continue;
    LLongString nameText, encoded, decoded;
    nameText.AssignText(name);
    encoded.AssignText(rawValue);
    LUrlDecodeAppend(decoded, encoded.c_str());
    // The value keeps just its length (decoding grows its text by hundreds of bytes at a time).
    auto* value = new LStringLongTemplate<char>();
    value->AssignText(decoded.View());
    // The map is handed the pointer itself; nothing here deletes it.
    cookies->Set(nameText.c_str(), value);
  }
}

// Faults of form are judged first and give kWhole; only a well-formed range is then held against
// the size. *first and *last are written for kPart alone.
LByteRange LParseByteRange(const char* header, uint64_t size, uint64_t* first, uint64_t* last) {
  if (!header) return LByteRange::kWhole;
  size_t i = 0;
  while (header[i] == ' ') ++i;
  if (strncasecmp(header + i, "bytes", 5) != 0) return LByteRange::kWhole;
  i += 5;
  while (header[i] == ' ') ++i;
  if (header[i] != '=') return LByteRange::kWhole;
  ++i;
  while (header[i] == ' ') ++i;
  uint64_t a = 0, b = 0;
  bool hasFirst = ReadNumber(header, &i, &a);
  while (header[i] == ' ') ++i;
  if (header[i] != '-') return LByteRange::kWhole;
  ++i;
  while (header[i] == ' ') ++i;
  bool hasLast = ReadNumber(header, &i, &b);
  while (header[i] == ' ') ++i;
  // A comma ends the first range, and the rest of the list is not looked at.
  if (header[i] != 0 && header[i] != ',') return LByteRange::kWhole;
  if (!hasFirst && !hasLast) return LByteRange::kWhole;
  // The test for an empty file must come before the uses of size - 1 below, which would wrap
  // around at 0.
  if (size == 0 || (hasFirst && hasLast && b < a)) return LByteRange::kUnsatisfiable;
  // With a size of 1000, "900-2000" gives 900 to 999, "-200" the last 200 bytes, 800 to 999, and
  // "-5000" the whole file as a part, 0 to 999.
  if (hasFirst) {
    if (a >= size) return LByteRange::kUnsatisfiable;
    *first = a;
    *last = hasLast && b < size - 1 ? b : size - 1;
  } else {
    // "-0" asks for no bytes, which first and last, both inclusive, cannot express.
    if (b == 0) return LByteRange::kUnsatisfiable;
    *first = b >= size ? 0 : size - b;
    *last = size - 1;
  }
  return LByteRange::kPart;
}

bool LParseFormBody(LStringMap* params, const char* contentType, const char* body) {
  static constexpr char kForm[] = "application/x-www-form-urlencoded";
  if (!params || !contentType || !body) return false;
  while (*contentType == ' ' || *contentType == '\t') ++contentType;
  const size_t n = sizeof kForm - 1;
  if (strncasecmp(contentType, kForm, n) != 0) return false;
  // The comparison above covers only the first n bytes, so the next one must end the type: ";
  // charset=utf-8" may follow, further letters make it another type. The byte is there to read,
  // since n bytes matched.
  const char after = contentType[n];
  if (after != 0 && after != ';' && after != ' ' && after != '\t') return false;
  params->ParseUrlEncoded(body);
  return true;
}
