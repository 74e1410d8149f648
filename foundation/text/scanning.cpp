// Text scanning helpers, in the order of the header: numbers, cutting and scanning, letter case,
// whole-file reads and encodings, e-mail lists, random values.
#include "foundation/text/scanning.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "foundation/files/file_lock.h"
#include "foundation/formats/email_address.h"
#include "foundation/os/secrets.h"
#include "foundation/text/format.h"
#include "foundation/text/unicode.h"

namespace {

// Both readers saturate here and use its negation for negative numbers, so INT64_MIN is never
// returned and negating a result cannot overflow.
constexpr int64_t kInt64Max = INT64_MAX;

bool IsControlOrBlank(unsigned char c) { return LIsBlank(c, LBlanks::kControlsAndSpaces); }

char ScanningAsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// ---- Numbers in text ------------------------------------------------------------------------------

int64_t LParseInt64(const char* text) {
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (IsControlOrBlank(*p)) ++p;
  bool negative = false;
  // The sign is consumed whichever it is, but only '-' sets the flag. A second sign is not a
  // digit, so "+-5" gives 0.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    int digit = *p - '0';
    // The test comes before the multiplication because signed overflow is undefined. The limit is
    // 9223372036854775807, so with value at 922337203685477580 a next digit of 7 still fits, while
    // 8 returns the limit at once.
    if (value > kInt64Max / 10 || (value == kInt64Max / 10 && digit > 7)) return negative ? -kInt64Max : kInt64Max;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

int64_t LParseDigitsInText(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  // A sign counts only directly after the leading spaces. In "$-5" the '-' comes later, is skipped
  // like any other non-digit, and the result is 5.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') continue;
    int digit = *p - '0';
    // Rearranged from value * 10 + digit > kInt64Max so that the test itself cannot overflow. For
    // digit 8 the bound is 922337203685477579, for digit 7 it is 922337203685477580.
    if (value > (kInt64Max - digit) / 10) {
      value = kInt64Max;  // saturate instead of overflowing
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// The 12 bytes fit the longest results, which have 11 characters and a terminator: "-2147483648",
// or "37777777777" for -1 in base 8. Octal and hexadecimal show the two's complement bits, so -1
// in base 16 is "ffffffff".
char* LIntToText(int32_t value, char* buffer, int base) {
  if (base == 8) LFormatToBuffer(buffer, 12, "%o", value);
  else if (base == 16) LFormatToBuffer(buffer, 12, "%x", value);
  else LFormatToBuffer(buffer, 12, "%d", value);
  return buffer;
}

// ---- Cutting and scanning -------------------------------------------------------------------------

namespace {

char* TrimInPlace(char* text, LBlanks blanks) {
  if (!text) return text;
  std::string_view kept = LTrimmedView(std::string_view(text), blanks);
  // The kept part lies inside the same buffer and may overlap its destination, hence memmove. For
  // "  ab " two bytes move from offset 2 to 0, and the terminator then goes to offset 2.
  memmove(text, kept.data(), kept.size());
  text[kept.size()] = 0;
  return text;
}

void TrimGrowable(LStringLongTemplate<char>& text, LBlanks blanks) {
  if (!text.IsSet()) return;
  std::string_view kept = LTrimmedView(text.View(), blanks);
  memmove(text.Data(), kept.data(), kept.size());
  text.SetLength(kept.size());
}

}  // namespace

char* LTrim(char* text) { return TrimInPlace(text, LBlanks::kControlsAndSpaces); }
char* LTrimSpaces(char* text) { return TrimInPlace(text, LBlanks::kSpaces); }
void LTrim(LStringLongTemplate<char>& text) { TrimGrowable(text, LBlanks::kControlsAndSpaces); }
void LTrimSpaces(LStringLongTemplate<char>& text) { TrimGrowable(text, LBlanks::kSpaces); }

std::string LTrimmed(std::string_view text) { return std::string(LTrimmedView(text, LBlanks::kControlsAndSpaces)); }

void LTrimmedCopy(const char* text, LStringShortTemplate<char>& out) {
  // Trimming a full-length copy before the cut keeps leading blanks from using up the 259 bytes:
  // 300 blanks followed by "ab" still give "ab".
  LStringLongTemplate<char> copy(text ? text : "");
  LTrim(copy);
  out = copy.View();
}

size_t LCopyUntilAny(const char* text, const char* delimiters, LStringShortTemplate<char>& out) {
  if (!text) {
    out.Clear();
    return 0;
  }
  size_t n = strcspn(text, delimiters ? delimiters : "");
  out.Assign(std::string_view(text, n));
  // This is the offset in the source, not the length kept. A 300-byte word returns 300 although
  // out holds at most 259 bytes, which is how LIsValidEmailList notices a cut address.
  return n;
}

size_t LCopyUntilAnyGrowable(const char* text, const char* delimiters, LStringLongTemplate<char>& out) {
  // Emptying comes before text is read, so text must not point into out.
  out.Clear();
  if (!text) return 0;
  size_t n = strcspn(text, delimiters ? delimiters : "");
  out.Append(std::string_view(text, n));
  return n;
}

size_t LCopyLine(const char* text, LStringLongTemplate<char>& out) {
  out.Reserve(260);
  out.SetLength(0);
  if (!text) return 0;
  // The offset is that of the CR or LF itself: "ab\r\ncd" returns 2, and the caller steps over the
  // line end.
  size_t n = strcspn(text, "\r\n");
  out.Append(std::string_view(text, n));
  return n;
}

bool LSkipPastText(const char** cursor, const char* pattern) {
  if (!cursor || !*cursor) return false;
  // A null or empty pattern matches at the cursor, so the call returns true without moving it. A
  // loop that waits for false needs a non-empty pattern.
  const char* hit = strstr(*cursor, pattern ? pattern : "");
  if (!hit) {
    *cursor += strlen(*cursor);
    return false;
  }
  *cursor = hit + strlen(pattern ? pattern : "");
  return true;
}

bool LTextBetween(const char* text, const char* start, const char* end, char* buffer, size_t size) {
  if (buffer && size > 0) buffer[0] = 0;
  if (!text || !start) return false;
  const char* from = strstr(text, start);
  if (!from) return false;
  from += strlen(start);
  // A missing end text is not a failure: the rest of the text is taken, as it is for a null or
  // empty end.
  const char* to = (end && *end) ? strstr(from, end) : nullptr;
  size_t n = to ? static_cast<size_t>(to - from) : strlen(from);
  // Without a buffer the call only answers whether start occurs.
  if (!buffer || size == 0) return true;
  // The cut counts bytes, so it can fall inside a UTF-8 character. With size 2, the text between
  // "a=" and ";" in "a=12;b" comes out as "1".
  if (n > size - 1) n = size - 1;
  memcpy(buffer, from, n);
  buffer[n] = 0;
  return true;
}

const char* LFindTextNoCase(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  size_t textLength = strlen(text);
  size_t patternLength = strlen(pattern);
  if (patternLength > textLength) return nullptr;
  // The bound is written as a sum because these lengths are unsigned. An empty pattern matches at
  // once and returns text itself.
  for (size_t i = 0; i + patternLength <= textLength; ++i) {
    size_t k = 0;
    while (k < patternLength && ScanningAsciiLower(text[i + k]) == ScanningAsciiLower(pattern[k])) ++k;
    if (k == patternLength) return text + i;
  }
  return nullptr;
}

bool LWordTokenizer::Next() {
  m_word.AssignText("");
  const unsigned char* p = reinterpret_cast<const unsigned char*>(m_position);
  while (IsControlOrBlank(*p)) ++p;
  bool quoted = false;
  while (*p) {
    unsigned char c = *p;
    if (c == '"') {
      ++p;
      // Nothing after the closing quote is consumed, so text directly behind it starts the next
      // word: "a b"c gives the words a b and c.
      if (quoted) break;  // the second quote ends the word
      quoted = true;
      continue;
    }
    // Only a space ends a word. Tabs and other control bytes are skipped in front of a word but
    // kept inside it.
    if (c == ' ' && !quoted) {
      ++p;
      break;
    }
    // This holds inside quotes too. Reading p[1] stays within the text, because *p is not the
    // terminator.
    if (c == '\\' && p[1] == ' ') {
      m_word.AppendChar(' ');
      p += 2;
      continue;
    }
    m_word.AppendChar(static_cast<char>(c));
    ++p;
  }
  m_position = reinterpret_cast<const char*>(p);
  // An empty quoted word returns false although the position has moved on, so false does not mean
  // the end of the text; Position() at the terminator does.
  return !m_word.IsEmpty();
}

int LCountArguments(const char* text) {
  LWordTokenizer words(text);
  int count = 0;
  // The loop tests the position rather than the result of Next, which moves at least one byte
  // while text remains. For cmd "" x the empty word is not counted, two words are, and the result
  // is 1.
  while (*words.Position()) {
    if (words.Next()) ++count;
  }
  return count > 0 ? count - 1 : 0;
}

// ---- Letter case and bytes ------------------------------------------------------------------------

char* LToUpper(char* text) {
  for (char* p = text; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return text;
}

char* LToLower(char* text) {
  for (char* p = text; p && *p; ++p) *p = ScanningAsciiLower(*p);
  return text;
}

char* LReplaceChar(char* text, char from, char to) {
  // The loop steps past a byte before testing the next one, so a zero as the new byte does not
  // stop it: replacing ',' in "a,b,c" by zero leaves three terminated pieces in one buffer.
  for (char* p = text; p && *p; ++p)
    if (*p == from) *p = to;
  return text;
}

// ---- Files and encodings --------------------------------------------------------------------------

namespace {

// A ceiling that maxBytes can lower but not raise.
constexpr uint64_t kMaxWholeFile = 3000000000ull;
constexpr int kReadLockTimeoutMs = 5000;

}  // namespace

bool LReadWholeFile(const char* path, LStringLongTemplate<char>& out, uint64_t maxBytes) {
  if (!path || !*path) return false;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  // The order matters: the size is tested for a negative value before the cast to unsigned, and
  // the lock comes last, so a file that is refused anyway never costs the wait.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<uint64_t>(info.st_size) > std::min(maxBytes, kMaxWholeFile) || LLockFile(fd, LOCK_SH | LOCK_NB, kReadLockTimeoutMs) != 0) {
    close(fd);
    return false;
  }
  // Reading goes into a local text that replaces out only after the last check, which is what
  // leaves out unchanged on failure.
  LStringLongTemplate<char> text;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (!text.TryReserve(size + 1)) {
    close(fd);
    return false;
  }
  // Read up to the reported size; a file that shrank meanwhile ends early.
  uint64_t length = 0;
  bool failed = false;
  while (length < size) {
    ssize_t got = read(fd, text.Data() + length, size - length);
    // A signal that interrupts the read is not an error; the same range is asked for again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failed = true;
      break;
    }
    if (got == 0) break;
    length += static_cast<uint64_t>(got);
  }
  close(fd);
  if (failed) return false;
  text.SetLength(length);
  out = static_cast<LStringLongTemplate<char>&&>(text);
  return true;
}

bool LReadWholeTextFile(const char* path, LStringLongTemplate<char>& out) { return LReadWholeFile(path, out); }

void LAssignUtf16(LStringLongTemplate<char>& out, const char16_t* text) {
  size_t units = LUtf16Length(text);
  // One UTF-16 unit needs at most 3 bytes in UTF-8 and a surrogate pair 4 for its two units, so
  // this size cannot be too small.
  LStringLongTemplate<char> converted(units * 6 + 1);
  LUtf16ToUtf8(converted.Data(), text, units * 6 + 1);
  converted.SetLength(strlen(converted.Data()));
  out = static_cast<LStringLongTemplate<char>&&>(converted);
}

LTextMark LDecodeTextBytes(LStringLongTemplate<char>& bytes, LStringLongTemplate<char>& out) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.c_str());
  uint64_t n = bytes.Length();
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    bool bigEndian = b[0] == 0xFE;
    // An odd last byte is dropped: 7 bytes hold the mark and 2 units.
    uint64_t units = (n - 2) / 2;
    // The additional zero unit terminates the last run, so LUtf16Length stops inside the vector.
    std::vector<char16_t> text(units + 1, 0);
    for (uint64_t i = 0; i < units; ++i) {
      unsigned first = b[2 + 2 * i], second = b[3 + 2 * i];
      text[i] = static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    // Each run between zero units is converted on its own; the zeros stay as zero bytes.
    LStringLongTemplate<char> converted, run;
    converted.AssignText("");
    for (uint64_t i = 0; i < units;) {
      LAssignUtf16(run, text.data() + i);
      converted.AppendString(run);
      i += LUtf16Length(text.data() + i);
      // Below units, the run stopped at a zero of the text itself, not at the added one. Stepping
      // over it is also what moves the loop on when a run is empty.
      if (i < units) {
        converted.AppendChar(0);
        ++i;
      }
    }
    out = static_cast<LStringLongTemplate<char>&&>(converted);
    return LTextMark::kUtf16;
  }
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    out.AssignText(bytes.View().substr(3));
    return LTextMark::kUtf8;
  }
  out = static_cast<LStringLongTemplate<char>&&>(bytes);
  return LTextMark::kNone;
}

bool LReadTextFile(const char* path, LStringLongTemplate<char>& out) {
  LStringLongTemplate<char> bytes;
  if (!LReadWholeFile(path, bytes)) return false;
  (void)LDecodeTextBytes(bytes, out);
  return true;
}

void LAssignLatin1(LStringLongTemplate<char>& out, std::string_view bytes, bool windows1252) {
  // Windows-1252's characters for 0x80-0x9F; 0 where it defines none.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // No byte grows beyond 3: in Windows-1252, 0x80 becomes U+20AC, which is E2 82 AC.
  LStringLongTemplate<char> converted(bytes.size() * 3 + 1);
  converted.AssignText("");
  for (unsigned char c : bytes) {
    char32_t code = c;
    if (windows1252 && c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0) code = kHigh[c - 0x80];
    if (code < 0x80) {
      converted.AppendChar(static_cast<char>(code));
    } else if (code < 0x800) {
      // The two-byte form covers U+0080 to U+07FF: 0xE9 gives C3 A9.
      converted.AppendChar(static_cast<char>(0xC0 | (code >> 6)));
      converted.AppendChar(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      converted.AppendChar(static_cast<char>(0xE0 | (code >> 12)));
      converted.AppendChar(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      converted.AppendChar(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  out = static_cast<LStringLongTemplate<char>&&>(converted);
}

const char* LGrowableTextOrEmpty(const LStringLongTemplate<char>& text) { return text.c_str(); }

bool LIsValidEmailList(const char* text) {
  if (!text) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (;;) {
    LStringShortTemplate<char> address;
    size_t n = LCopyUntilAny(reinterpret_cast<const char*>(p), " \t,", address);
    // An address longer than the 259 bytes kept would be checked only in part.
    if (n > LStringShortTemplate<char>::kMaxLength || !LIsValidEmailAddress(address.c_str())) return false;
    p += n;
    // The end is accepted only directly behind an address. After a trailing blank the comma test
    // below meets the terminator and fails.
    if (*p == 0) return true;
    while (IsControlOrBlank(*p)) ++p;
    if (*p != ',') return false;
    ++p;
    while (IsControlOrBlank(*p)) ++p;
  }
}

// ---- Random values --------------------------------------------------------------------------------

namespace {

std::atomic<bool> g_randomSeeded{false};

}  // namespace

void LSeedRandom() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  uint32_t seed = static_cast<uint32_t>(getpid()) ^ static_cast<uint32_t>(time(nullptr)) ^
                  static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_usec / 1000);
  srand(seed);
  // Set after srand, so a thread that sees the flag finds the generator seeded.
  g_randomSeeded.store(true);
}

bool LRandomLowercase(char* buffer, size_t count) {
  if (!buffer) return false;
  size_t filled = 0;
  unsigned char pool[64];
  while (filled < count) {
    if (!LRandomBytes(pool, sizeof pool)) {
      buffer[0] = 0;
      return false;
    }
    for (size_t i = 0; i < sizeof pool && filled < count; ++i) {
      // 234 = 9 * 26: bytes from 234 up are thrown away so that every letter is equally likely.
      if (pool[i] >= 234) continue;
      // The accepted bytes 0 to 233 give each letter nine times; 0 is 'a' and 233 is 'z'.
      buffer[filled++] = static_cast<char>('a' + pool[i] % 26);
    }
  }
  buffer[count] = 0;
  return true;
}

uint32_t LHostNameHash() {
  char name[261] = "";
  if (gethostname(name, 260) != 0) name[0] = 0;
  // gethostname need not terminate a name it had to cut, so the last byte is set here. A failed
  // call leaves an empty name and a hash of 0.
  name[260] = 0;
  uint32_t hash = 0;
  unsigned shift = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    hash ^= static_cast<uint32_t>(*p) << shift;
    // The shifts run 0, 6, 12, 18, 24, 5, 11 and never exceed 24, so a whole byte always fits into
    // the 32 bits. "ab" gives 0x61 ^ 0x1880 = 0x18E1.
    shift = (shift + 6) % 25;
  }
  return hash;
}

int32_t LRandomNumber() {
  if (!g_randomSeeded.load()) LSeedRandom();
  struct timeval now;
  gettimeofday(&now, nullptr);
  uint32_t t = static_cast<uint32_t>(time(nullptr));
  // Unsigned arithmetic, so the products wrap without harm. The clock part changes with each
  // millisecond, and rand() below varies calls within the same one.
  uint32_t mixed = t + (t >> 5) + static_cast<uint32_t>(now.tv_usec / 1000) * 513u +
                   static_cast<uint32_t>(now.tv_sec) * 513000u;
  mixed ^= LHostNameHash();
  mixed ^= static_cast<uint32_t>(rand());
  return static_cast<int32_t>(mixed & 0x7FFFFFFFu);
}
