// UTF-8 cutting and validation, display text from any bytes (with the Mac OS Roman fallback
// table), then the UTF-8, UTF-16 and code-point converters.
#include "foundation/text/unicode.h"

#include <cstring>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the sequence that lead starts for the cutting rule: 1 for ASCII, 2 to 6 for the
// old lead-byte ranges, 0 for a byte that is not a lead (continuation bytes, 0xFE, 0xFF).
int CutSequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 0;
}

// Decodes one RFC 3629 sequence at s (terminated text). Returns its length and stores the code
// point, or returns 0 when the sequence is invalid.
int DecodeUtf8(const unsigned char* s, char32_t* codePoint) {
  unsigned char lead = s[0];
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  int length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead < 0xC2) return 0;              // continuation byte as a lead, or overlong C0/C1
  if (lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead < 0xF5) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    unsigned char c = s[i];
    unsigned char lo = i == 1 ? low : 0x80;
    unsigned char hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) return 0;  // also the terminating zero of a cut character
    value = (value << 6) | (c & 0x3F);
  }
  *codePoint = value;
  return length;
}

int UnicodeEncodedLength(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c >= 0x10000 && c <= 0x10FFFF) return 4;
  return 3;
}

void EncodeUtf8(char32_t c, char* out) {
  switch (UnicodeEncodedLength(c)) {
    case 1: out[0] = static_cast<char>(c); break;
    case 2:
      out[0] = static_cast<char>(0xC0 | (c >> 6));
      out[1] = static_cast<char>(0x80 | (c & 0x3F));
      break;
    case 3:
      out[0] = static_cast<char>(0xE0 | (c >> 12));
      out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (c & 0x3F));
      break;
    default:
      out[0] = static_cast<char>(0xF0 | (c >> 18));
      out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[3] = static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Mac OS Roman bytes 0x80 to 0xFF as code points (0xF0 is the private-use code point U+F8FF).
const char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x0394, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

std::string FromMacRoman(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    char32_t c = *p < 0x80 ? *p : kMacRoman[*p - 0x80];
    char bytes[4];
    EncodeUtf8(c, bytes);
    out.append(bytes, UnicodeEncodedLength(c));
  }
  return out;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// How many bytes of a text of size bytes or more fit in size bytes with the terminator, ending
// before any incomplete character.
size_t UnicodeKeptLength(const char* text, size_t size) {
  size_t kept = size - 1;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  // Walk back from the last kept byte over continuation bytes to the first byte that is not one.
  size_t j = kept;
  while (j > 0 && CutSequenceLength(s[j - 1]) == 0) --j;
  if (j == 0) return 0;
  size_t lead = j - 1;
  int need = CutSequenceLength(s[lead]);
  if (need == 1) return lead + 1;  // drop stray continuation bytes after an ASCII byte
  if (kept - lead != static_cast<size_t>(need)) return lead;  // incomplete character
  return kept;
}

}  // namespace

size_t LCopyUtf8Truncated(char* out, const char* text, size_t size) {
  if (!text) text = "";
  size_t length = strlen(text);
  if (size == 0) return length;
  size_t kept = length < size ? length : UnicodeKeptLength(text, size);
  memcpy(out, text, kept);
  out[kept] = 0;
  return length;
}

std::string LUtf8Truncated(std::string_view text, size_t size) {
  text = text.substr(0, text.find('\0'));
  if (size == 0) return std::string();
  return std::string(text.substr(0, text.size() < size ? text.size() : UnicodeKeptLength(text.data(), size)));
}

void LAppendUtf8(std::string* out, char32_t codePoint) {
  if (codePoint >= 0x110000 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
  char bytes[4];
  EncodeUtf8(codePoint, bytes);
  out->append(bytes, UnicodeEncodedLength(codePoint));
}

int LDecodeUtf8Char(const char* text, char32_t* codePoint) {
  if (!text || !*text) return 0;
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(text), codePoint);
}

bool LIsCleanLineText(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7f) return false;
  return LIsValidUtf8(text, length);
}

bool LIsValidUtf8(const char* text, size_t length) {
  // Decode from a terminated copy so that a cut sequence never reads past the bytes given.
  std::string copy(text ? text : "", text ? length : 0);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(copy.c_str());
  size_t i = 0;
  while (i < copy.size()) {
    char32_t c;
    int n = s[i] == 0 ? 1 : DecodeUtf8(s + i, &c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string LMakeNSStringFromUtf8(const char* text) {
  if (!text) return std::string();
  size_t length = strlen(text);
  if (LIsValidUtf8(text, length)) return std::string(text, length);
  // A fixed 260-byte copy without the trailing run of non-ASCII bytes.
  size_t shortened = length < 259 ? length : 259;
  while (shortened > 0 && static_cast<unsigned char>(text[shortened - 1]) >= 0x80) --shortened;
  if (shortened > 0 && LIsValidUtf8(text, shortened)) return std::string(text, shortened);
  return FromMacRoman(text);
}

int LUtf8ToUtf32(char32_t* out, const char* text, size_t capacity) {
  if (capacity == 0) return kLUtfOutputFull;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text ? text : "");
  size_t n = 0;
  while (*s) {
    if (n + 1 >= capacity) {
      out[n] = 0;
      return kLUtfOutputFull;
    }
    char32_t c;
    int length = DecodeUtf8(s, &c);
    if (length == 0) {
      out[n] = 0;
      return kLUtfInvalid;
    }
    out[n++] = c;
    s += length;
  }
  out[n] = 0;
  return kLUtfDone;
}

int LUtf32ToUtf8(char* out, const char32_t* text, size_t capacity) {
  if (capacity == 0) return kLUtfDone;
  int result = kLUtfDone;
  size_t n = 0;
  for (const char32_t* p = text; p && *p; ++p) {
    char32_t c = *p;
    bool invalid = c >= 0x110000;
    if (invalid) c = kReplacement;
    int length = UnicodeEncodedLength(c);
    if (n + length + 1 > capacity) break;
    if (invalid) result = kLUtfInvalid;
    EncodeUtf8(c, out + n);
    n += length;
  }
  out[n] = 0;
  return result;
}

void LUtf32ToUtf16(char16_t* out, const char32_t* text, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  for (const char32_t* p = text; p && *p; ++p) {
    char32_t c = *p >= 0x110000 ? kReplacement : *p;
    if (c > 0xFFFF) {
      if (n + 3 > capacity) break;
      c -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      if (n + 2 > capacity) break;
      out[n++] = static_cast<char16_t>(c);
    }
  }
  out[n] = 0;
}

void LUtf16ToUtf32(char32_t* out, const char16_t* text, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  const char16_t* p = text ? text : u"";
  while (*p && n + 1 < capacity) {
    char32_t c = *p++;
    if (IsSurrogate(c)) {
      if (c <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) {
        c = (c - 0xD800) * 0x400 + (*p++ - 0xDC00) + 0x10000;
      } else {
        c = kReplacement;  // an unpaired surrogate; the next unit is read on its own
      }
    }
    out[n++] = c;
  }
  out[n] = 0;
}

void LUtf8ToUtf16(char16_t* out, const char* text, size_t capacity) {
  if (capacity == 0) return;
  std::vector<char32_t> codePoints(capacity);
  LUtf8ToUtf32(codePoints.data(), text, capacity);
  LUtf32ToUtf16(out, codePoints.data(), capacity);
}

void LUtf16ToUtf8(char* out, const char16_t* text, size_t capacity) {
  if (capacity == 0) return;
  std::vector<char32_t> codePoints(capacity);
  LUtf16ToUtf32(codePoints.data(), text, capacity);
  LUtf32ToUtf8(out, codePoints.data(), capacity);
}

size_t LUtf16Length(const char16_t* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}
