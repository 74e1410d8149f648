#pragma once
// Small text operations used everywhere: the one signed integer reader, trimming, copies up to a
// delimiter or a line end, word tokenising, case-insensitive search, letter case, whole-file reads
// with their text encoding, e-mail lists, and random values.
// Everything here works on the caller's buffers and may run on any thread; the only shared state
// is the seeded flag of the C random generator.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/text/blanks.h"
#include "foundation/text/string.h"

// ---- Numbers in text ------------------------------------------------------------------------------

// Reads a signed decimal integer: leading bytes 1 to 32 skipped, an optional sign, digits up to the
// first other byte. Saturates at +(2^63 - 1) and, with '-', at -(2^63 - 1). A text without digits
// (empty, blank, a sign alone, or starting with another byte) and a null text give 0.
int64_t LParseInt64(const char* text);

// Every decimal digit of the text in turn, other bytes skipped ("-1,234.50" gives -123450): blanks
// skipped first, then one optional sign. Saturates at +/-(2^63 - 1). A null text gives 0.
int64_t LParseDigitsInText(const char* text);

// Writes value as "%o" for base 8, "%x" for base 16 and "%d" for any other base into buffer, which
// holds at least 12 bytes; returns buffer.
char* LIntToText(int32_t value, char* buffer, int base);

// The value of a hexadecimal digit (either case), or -1 for any other byte.
inline int LHexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- Cutting and scanning -------------------------------------------------------------------------

// The blanks and LTrimmedView: foundation/text/blanks.h.

// Remove bytes 1 to 32 (LTrim) or spaces only (LTrimSpaces) at both ends, in place; return text.
char* LTrim(char* text);
char* LTrimSpaces(char* text);
void LTrim(LStringLongTemplate<char>& text);
void LTrimSpaces(LStringLongTemplate<char>& text);
// A copy of text without bytes 1 to 32 at both ends.
std::string LTrimmed(std::string_view text);
// The same into out, cut to 259 bytes (never half a UTF-8 character); a null text gives "".
void LTrimmedCopy(const char* text, LStringShortTemplate<char>& out);

// Copies text up to the first byte of delimiters or the end into out, keeping at most 259 bytes
// (never half a UTF-8 character); returns the offset of the delimiter or of the end.
size_t LCopyUntilAny(const char* text, const char* delimiters, LStringShortTemplate<char>& out);
// Empties out, then copies text up to the first byte of delimiters or the end; returns the number
// of bytes copied.
size_t LCopyUntilAnyGrowable(const char* text, const char* delimiters, LStringLongTemplate<char>& out);
// Copies text up to the first CR, LF or the end into out (capacity made at least 260 first);
// returns the offset of the line end.
size_t LCopyLine(const char* text, LStringLongTemplate<char>& out);

// When pattern occurs at or after *cursor, moves *cursor just past its first occurrence and returns
// true; otherwise moves *cursor to the end of the text and returns false.
bool LSkipPastText(const char** cursor, const char* pattern);

// Copies the bytes after the first occurrence of start up to the next occurrence of end (or to the
// end of the text) into buffer, at most size - 1 bytes, terminated; true. False with an empty
// buffer when start does not occur.
bool LTextBetween(const char* text, const char* start, const char* end, char* buffer, size_t size);

// The first occurrence of pattern in text with ASCII letters compared without regard to case, or
// null (also when the pattern is longer than the text).
const char* LFindTextNoCase(const char* text, const char* pattern);

// Blank-separated words with double quotes: a blank (' ') ends a word unless a double quote opened
// its quoted part; the second double quote ends the word; quotes are not part of the word; a
// backslash before a blank gives a blank; any other backslash is kept.
class LWordTokenizer {
 public:
  explicit LWordTokenizer(const char* text) : m_position(text ? text : "") {}
  // Reads the next word; true when it is not empty.
  bool Next();
  const char* Word() const { return m_word.c_str(); }
  const char* Position() const { return m_position; }

 private:
  const char* m_position;
  LStringLongTemplate<char> m_word;
};

// Number of words after the first (0 for no or one word).
int LCountArguments(const char* text);

// ---- Letter case and bytes (in place; the text is returned) --------------------------------------

char* LToUpper(char* text);
char* LToLower(char* text);
char* LReplaceChar(char* text, char from, char to);

// ---- Files and encodings --------------------------------------------------------------------------

// Opens the file read-only (close-on-exec, non-blocking, so a FIFO cannot hold the open), checks
// that it is a regular file, takes a shared lock (waiting at most 5000 ms) and reads the whole file
// into out, terminated: at most the size the file reported when it was opened, so neither a
// device nor a file that keeps growing can make the read go on. False, out unchanged, when the
// file cannot be opened, is not a regular file, cannot be locked or read, is larger than
// maxBytes (3,000,000,000 unless the caller gives less), or the memory cannot be had. The text may
// hold zero bytes: its Length() counts every byte read.
[[nodiscard]] bool LReadWholeFile(const char* path, LStringLongTemplate<char>& out, uint64_t maxBytes = 3000000000u);
[[nodiscard]] bool LReadWholeTextFile(const char* path, LStringLongTemplate<char>& out);

// The byte-order mark LDecodeTextBytes found.
enum class LTextMark { kNone, kUtf8, kUtf16 };
// The bytes of a whole file as UTF-8: a UTF-16 text (mark FF FE or FE FF) is converted, a UTF-8
// mark (EF BB BF) is dropped, anything else is kept as it is. A U+0000 of a UTF-16 text becomes a
// zero byte, so out's Length() still covers the whole file. bytes may be emptied.
LTextMark LDecodeTextBytes(LStringLongTemplate<char>& bytes, LStringLongTemplate<char>& out);
// LReadWholeFile, then LDecodeTextBytes.
[[nodiscard]] bool LReadTextFile(const char* path, LStringLongTemplate<char>& out);
// Replaces out by the UTF-8 form of bytes read as ISO-8859-1, or as Windows-1252 (0x80-0x9F are
// then its printable characters; the five bytes it leaves undefined keep their ISO-8859-1 code
// points, the C1 controls). bytes may be out's own text.
void LAssignLatin1(LStringLongTemplate<char>& out, std::string_view bytes, bool windows1252);
// Replaces out by the UTF-8 form of the terminated UTF-16 text.
void LAssignUtf16(LStringLongTemplate<char>& out, const char16_t* text);
// The text, or "" when it holds none.
const char* LGrowableTextOrEmpty(const LStringLongTemplate<char>& text);

// True when the text is one or more e-mail addresses (LIsValidEmailAddress) separated by commas,
// with bytes 1 to 32 allowed around each comma but not before the first or after the last address.
bool LIsValidEmailList(const char* text);

// ---- Random values --------------------------------------------------------------------------------

// Seeds the C generator from the process id and the time; repeating it is harmless.
void LSeedRandom();
// Fills buffer with count letters a-z drawn uniformly from the system's secure random source and
// terminates it (buffer holds count + 1 bytes). False, with an empty buffer, when the source fails.
[[nodiscard]] bool LRandomLowercase(char* buffer, size_t count);
// A 32-bit hash of the host name.
uint32_t LHostNameHash();
// A non-negative 31-bit number from the time, the host name hash and the C generator. Not secure:
// for names and spreading only.
int32_t LRandomNumber();
