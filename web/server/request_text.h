#pragma once
// The pure text rules of an HTTP request as the web server reads it: the method number, the split
// of the request line, the target's path and query, the probe paths that are answered at once, a
// header line's name and value, the Cookie header and the Range header. Nothing here touches a
// socket, so the fuzz targets and the tests call these directly. Every function is reentrant.

#include <cstdint>
#include <string_view>

#include "foundation/text/string.h"

class LStringMap;

// Method numbers: "GET" 0, "POST" 1, "OPTIONS" 2, "HEAD" 3, "PROPFIND" 4, anything else 5 (exact,
// case-sensitive). Only GET and POST are served.
enum : int { kLHttpGet = 0, kLHttpPost = 1, kLHttpOptions = 2, kLHttpHead = 3, kLHttpPropfind = 4, kLHttpOther = 5 };
int LParseHttpMethod(std::string_view method);

// The three words of a request line. The method is the bytes above blank up to the first blank or
// control byte (at most 259 kept); the target is the next word; the version is read from the text
// after the first '/' of the third word as tenths ("HTTP/1.1" gives 11, "HTTP/1.0" 10, a missing
// or unreadable version 0).
struct LRequestLine {
  LShortString method;
  LLongString target;
  int versionTenths = 0;
};
// Fills *out from the line; false when the line has no method or no target.
bool LSplitRequestLine(std::string_view line, LRequestLine* out);

// Splits a target into the decoded path (the part before '?', '+' and %XX decoded) and the query's
// form-urlencoded pairs, which are added to params. False, with an empty path, when the decoded
// path would not fit in 259 bytes; params are then untouched.
bool LSplitRequestTarget(const char* target, LShortString* path, LStringMap* params);

// True for a probe: a path equal to an entry of the grey list, or whose extension (from the last
// '.' after the last '/') is ".php" in any letter case.
bool LIsProbePath(const char* path);

// A page name the server may look up or serve from the web root: no "..", no backslash and no
// control byte anywhere in it.
bool LIsAcceptablePageName(const char* name);

// Splits "Name: value" at the first ':'. The name is the bytes before it and must be a token
// (letters, digits and !#$%&'*+-.^_`|~, at least one); the value starts after the blanks that
// follow the colon and ends at the line's end, trailing blanks removed. False for a line without
// a colon or with a name that is not a token.
bool LSplitHeaderLine(std::string_view line, std::string_view* name, std::string_view* value);

// Adds the form fields of a request body to params by its Content-Type: an
// "application/x-www-form-urlencoded" body (letter case and parameters of the type aside) is
// decoded as a query is; a body of any other type, or of none, adds nothing (an upload's fields
// are read by its page). True when the body was taken as form fields.
bool LParseFormBody(LStringMap* params, const char* contentType, const char* body);

// Adds the pairs of a Cookie header to cookies: pairs separated by ';', the name up to '=' or ';'
// (at most 259 bytes), the value up to the next ';' (at most 259 bytes, '+' and %XX decoded);
// blanks and control bytes after each ';' are skipped; pairs with an empty name are skipped; a
// repeated name keeps its last value. Names are case-sensitive.
void LParseCookieHeader(LStringMap* cookies, const char* header);

// The outcome of a Range header against a file of a given size.
enum class LByteRange { kWhole, kPart, kUnsatisfiable };
// Reads "bytes=first-last", "bytes=first-" or "bytes=-count" (only the first range of a list is
// used). kPart sets *first and *last (inclusive, last limited to size - 1); a range that starts
// past the end or ends before it starts, or any range of an empty file, is kUnsatisfiable; a header that is not a byte
// range at all (another unit, no digits, garbage) is ignored: kWhole.
LByteRange LParseByteRange(const char* header, uint64_t size, uint64_t* first, uint64_t* last);
