#pragma once
// Conversions between UTF-8, UTF-16 and code points, UTF-8-safe cutting, and display text from any
// bytes. Every converter takes its output capacity in output units, always terminates its output
// (when the capacity is above 0) and never writes more than the capacity, terminator included.
// All functions are pure and may run on any thread.

#include <cstddef>
#include <string>
#include <string_view>

// Copies text into out (size bytes) like strlcpy; when the text does not fit, the copy ends before
// any incomplete character. Returns the length of text, as strlcpy does (a result of size or more
// means the copy was cut). A size of 0 writes nothing; a null text copies "".
size_t LCopyUtf8Truncated(char* out, const char* text, size_t size);
// The text as LCopyUtf8Truncated copies it into size bytes, without the terminator: the text up to
// its first NUL, cut to size - 1 bytes before any incomplete character.
[[nodiscard]] std::string LUtf8Truncated(std::string_view text, size_t size);

// Text for the display layer from any bytes, never failing: valid UTF-8 as it is; otherwise the
// first 259 bytes without the run of bytes of 0x80 and above at their end (a character cut by a
// byte limit) when that is valid UTF-8; otherwise the whole text read as Mac OS Roman. A null text
// gives "". The result is always valid UTF-8.
std::string LMakeNSStringFromUtf8(const char* text);

// The length of the well-formed character at the start of the terminated text (1 to 4 bytes),
// with its code point in *codePoint; 0 when the bytes there form none (broken, overlong, a
// surrogate, cut by the end).
int LDecodeUtf8Char(const char* text, char32_t* codePoint);

// True when the bytes are valid UTF-8 as RFC 3629 allows (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool LIsValidUtf8(const char* text, size_t length);
// True when the bytes are valid UTF-8 and hold no control byte (0x00 to 0x1F, 0x7F): the text of
// a one-line field as a form may store it.
bool LIsCleanLineText(const char* text, size_t length);

// Appends the code point as UTF-8; surrogates and code points of 0x110000 or more as U+FFFD.
void LAppendUtf8(std::string* out, char32_t codePoint);

// Result codes of the UTF-8 converters.
enum : int { kLUtfDone = 0, kLUtfOutputFull = 1, kLUtfInvalid = 2 };

// UTF-8 to code points: kLUtfDone, kLUtfOutputFull (text cut) or kLUtfInvalid (the output ends
// before the first invalid sequence; a character cut by the end of the text is invalid).
int LUtf8ToUtf32(char32_t* out, const char* text, size_t capacity);
// Code points to UTF-8. A code point of 0x110000 or more is written as U+FFFD and gives
// kLUtfInvalid, else kLUtfDone. Writing stops before a character that does not fit with the
// terminator.
int LUtf32ToUtf8(char* out, const char32_t* text, size_t capacity);
// Code points to UTF-16: above 0xFFFF as surrogate pairs; writing stops before a unit or pair that
// does not fit with the terminator. Code points of 0x110000 or more become U+FFFD.
void LUtf32ToUtf16(char16_t* out, const char32_t* text, size_t capacity);
// UTF-16 to code points. A high surrogate followed by a low one is one code point; an unpaired
// surrogate becomes U+FFFD and the unit after it is read on its own.
void LUtf16ToUtf32(char32_t* out, const char16_t* text, size_t capacity);
// Through a temporary code-point buffer of the same capacity.
void LUtf8ToUtf16(char16_t* out, const char* text, size_t capacity);
void LUtf16ToUtf8(char* out, const char16_t* text, size_t capacity);
// Units before the terminator.
size_t LUtf16Length(const char16_t* text);
