// The formatter: two destinations (a growable text and a bounded writer), the escape writers over
// either, the modifier parser, then the one engine that both destinations share, and last the
// public entry points.
#include "foundation/text/format.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// ---- Destinations -------------------------------------------------------------------------------

// Appends to a growable text with the byte writers' growth rule (x4, capped at 512 MiB).
class GrowSink {
 public:
  explicit GrowSink(LStringLongTemplate<char>& text) : m_text(text) {
    if (m_text.Capacity() == 0) m_text.Reserve(260);
    m_length = m_text.Length();
  }

  void Put(char byte) {
    uint64_t capacity = m_text.Capacity();
    if (m_length + 1 >= capacity) {
      // The byte would take the terminator's place: grow first, or drop the byte at the cap.
      uint64_t grown = capacity * 4;
      if (grown > LStringLongTemplate<char>::kMaxCapacity) grown = LStringLongTemplate<char>::kMaxCapacity;
      if (grown <= capacity) return;
      m_text.SetLength(m_length);
      m_text.Reserve(grown);
    }
    m_text.Data()[m_length++] = byte;
  }

  // The same as Put for each byte, with one check and one copy: the text grows by four until the
  // run fits, and at the cap what does not fit is dropped.
  void PutRun(const char* bytes, size_t n) {
    if (n == 0) return;
    uint64_t capacity = m_text.Capacity();
    if (m_length + n >= capacity) {
      uint64_t grown = capacity;
      while (grown <= m_length + n && grown < LStringLongTemplate<char>::kMaxCapacity) {
        grown *= 4;
        if (grown > LStringLongTemplate<char>::kMaxCapacity) grown = LStringLongTemplate<char>::kMaxCapacity;
      }
      if (grown > capacity) {
        m_text.SetLength(m_length);
        m_text.Reserve(grown);
        capacity = grown;
      }
      if (m_length + n >= capacity) n = static_cast<size_t>(capacity - 1 - m_length);
    }
    memcpy(m_text.Data() + m_length, bytes, n);
    m_length += n;
  }

  // Sets the text's length to what was written and terminates it; returns the length.
  uint64_t Finish() {
    m_text.SetLength(m_length);
    return m_length;
  }

 private:
  LStringLongTemplate<char>& m_text;
  uint64_t m_length = 0;
};

// A run of bytes into either destination, as Put would write them one by one.
void PutBytes(GrowSink& out, const char* bytes, size_t n) { out.PutRun(bytes, n); }
void PutBytes(LBoundedWriter& out, const char* bytes, size_t n) {
  if (n > out.limit - out.used) n = out.limit - out.used;
  memcpy(out.buffer + out.used, bytes, n);
  out.used += n;
}

// ---- Escape writers ------------------------------------------------------------------------------

constexpr char kHexDigits[] = "0123456789ABCDEF";

template <class Sink>
void PutText(Sink& out, std::string_view text) {
  PutBytes(out, text.data(), text.size());
}

// The bytes the HTML escape changes: the five entities and the line breaks.
struct HtmlSpecials {
  bool is[256] = {};
  constexpr HtmlSpecials() {
    for (unsigned char c : {'"', '&', '\'', '<', '>', '\n', '\r'}) is[c] = true;
  }
};
constexpr HtmlSpecials kHtmlSpecials;

template <class Sink>
void PutPlain(Sink& out, std::string_view text) {
  PutText(out, text);
}

// An attribute value or the text of a text box: the five entities, and each line end as the
// character reference of LF, so that the value keeps its line breaks. HTML carries no carriage
// return (a reference to one is an error of the page, and a text box gives CR LF back as LF
// anyway): the CR of CR LF is left out and a lone CR is a line end; the readers of multi-line
// fields make every line end CR LF again.
template <class Sink>
void PutAttribute(Sink& out, std::string_view text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    if (!kHtmlSpecials.is[static_cast<unsigned char>(text[i])]) {
      const size_t start = i;
      while (i < n && !kHtmlSpecials.is[static_cast<unsigned char>(text[i])]) ++i;
      PutBytes(out, text.data() + start, i - start);
      continue;
    }
    switch (text[i++]) {
      case '"': PutText(out, "&quot;"); break;
      case '&': PutText(out, "&amp;"); break;
      case '\'': PutText(out, "&#39;"); break;
      case '<': PutText(out, "&lt;"); break;
      case '>': PutText(out, "&gt;"); break;
      case '\r':
        if (i == n || text[i] != '\n') PutText(out, "&#10;");
        break;
      case '\n': PutText(out, "&#10;"); break;
      default: break;
    }
  }
}

template <class Sink>
void PutHtml(Sink& out, std::string_view text) {
  // A run of line-break bytes: the first byte of the run opens a break and each repeat of that
  // same byte is a further break; the other byte is ignored within the run (so CR LF is one).
  char runByte = 0;
  int breaks = 0;
  auto flush = [&] {
    if (breaks == 1) PutText(out, "<br>");
    if (breaks >= 2) PutText(out, "<p>");
    breaks = 0;
    runByte = 0;
  };
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      ++i;
      if (breaks == 0) runByte = c;
      if (c != runByte) continue;
      ++breaks;
      if (breaks >= 3) PutText(out, "<br>");
      continue;
    }
    flush();
    if (!kHtmlSpecials.is[static_cast<unsigned char>(c)]) {
      // A run of bytes that pass unchanged goes in one piece.
      const size_t start = i;
      while (i < n && !kHtmlSpecials.is[static_cast<unsigned char>(text[i])]) ++i;
      PutBytes(out, text.data() + start, i - start);
      continue;
    }
    ++i;
    switch (c) {
      case '"': PutText(out, "&quot;"); break;
      case '&': PutText(out, "&amp;"); break;
      case '\'': PutText(out, "&#39;"); break;
      case '<': PutText(out, "&lt;"); break;
      case '>': PutText(out, "&gt;"); break;
      default: break;
    }
  }
  flush();
}

template <class Sink>
void PutUnicodeEscape(Sink& out, unsigned value) {
  out.Put('\\');
  out.Put('u');
  out.Put(kHexDigits[(value >> 12) & 15]);
  out.Put(kHexDigits[(value >> 8) & 15]);
  out.Put(kHexDigits[(value >> 4) & 15]);
  out.Put(kHexDigits[value & 15]);
}

// True when text[i] starts U+2028 or U+2029 (E2 80 A8 / E2 80 A9); stores which one.
bool IsLineSeparatorAt(std::string_view text, size_t i, unsigned* codePoint) {
  if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xE2 ||
      static_cast<unsigned char>(text[i + 1]) != 0x80)
    return false;
  unsigned char last = static_cast<unsigned char>(text[i + 2]);
  if (last != 0xA8 && last != 0xA9) return false;
  *codePoint = 0x2000u + (last == 0xA8 ? 0x28u : 0x29u);
  return true;
}

template <class Sink>
void PutJson(Sink& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned separator = 0;
    switch (c) {
      case '"': PutText(out, "\\\""); break;
      case '\\': PutText(out, "\\\\"); break;
      case 8: PutText(out, "\\b"); break;
      case 9: PutText(out, "\\t"); break;
      case 10: PutText(out, "\\n"); break;
      case 12: PutText(out, "\\f"); break;
      case 13: PutText(out, "\\r"); break;
      case '<':
      case '>':
      case '&': PutUnicodeEscape(out, c); break;
      default:
        if (c < 32) {
          PutUnicodeEscape(out, c);
        } else if (IsLineSeparatorAt(text, i, &separator)) {
          PutUnicodeEscape(out, separator);
          i += 2;
        } else {
          out.Put(static_cast<char>(c));
        }
    }
  }
}

template <class Sink>
void PutBackslashEscaped(Sink& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    unsigned separator = 0;
    if (c == '"' || c == '\'' || c == '\\') {
      out.Put('\\');
      out.Put(c);
    } else if (c == '\r') {
      PutText(out, "\\r");
    } else if (c == '\n') {
      PutText(out, "\\n");
    } else if (c == '<' || c == '>') {
      PutUnicodeEscape(out, static_cast<unsigned char>(c));
    } else if (IsLineSeparatorAt(text, i, &separator)) {
      PutUnicodeEscape(out, separator);
      i += 2;
    } else {
      out.Put(c);
    }
  }
}

bool IsUrlSafe(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

template <class Sink>
void PutUrlByte(Sink& out, unsigned char c) {
  if (IsUrlSafe(c)) {
    out.Put(static_cast<char>(c));
    return;
  }
  out.Put('%');
  out.Put(kHexDigits[c >> 4]);
  out.Put(kHexDigits[c & 15]);
}

template <class Sink>
void PutUrl(Sink& out, std::string_view text) {
  for (char c : text) PutUrlByte(out, static_cast<unsigned char>(c));
}

// ---- Modifiers ------------------------------------------------------------------------------------

constexpr int kMaxWidth = 255;
constexpr size_t kMaxModifiers = 257;
constexpr size_t kMaxConversionText = 271;

bool IsModifier(char c) { return c == '.' || (c >= '0' && c <= '9') || c == 'l' || c == 'z' || c == 'L'; }

enum class Length { kNone, kLong, kLongLong, kSize, kLongDouble };

struct Modifiers {
  bool zeroPad = false;
  int width = -1;
  int precision = -1;
  Length length = Length::kNone;
};

// Reads a run of digits at text[*i]; false when its value is above kMaxWidth.
bool ReadNumber(const char* text, size_t n, size_t* i, int* value) {
  int v = 0;
  while (*i < n && text[*i] >= '0' && text[*i] <= '9') {
    v = v * 10 + (text[*i] - '0');
    if (v > kMaxWidth) return false;
    ++*i;
  }
  *value = v;
  return true;
}

// Parses "0*" "width" ("." "precision")? ("l" | "ll" | "z" | "L")?; false for anything else.
bool ParseModifiers(const char* text, size_t n, Modifiers* m) {
  if (n > kMaxModifiers) return false;
  size_t i = 0;
  while (i < n && text[i] == '0') {
    m->zeroPad = true;
    ++i;
  }
  if (i < n && text[i] >= '1' && text[i] <= '9' && !ReadNumber(text, n, &i, &m->width)) return false;
  if (i < n && text[i] == '.') {
    ++i;
    if (!ReadNumber(text, n, &i, &m->precision)) return false;
  }
  std::string_view rest(text + i, n - i);
  if (rest.empty()) m->length = Length::kNone;
  else if (rest == "l") m->length = Length::kLong;
  else if (rest == "ll") m->length = Length::kLongLong;
  else if (rest == "z") m->length = Length::kSize;
  else if (rest == "L") m->length = Length::kLongDouble;
  else return false;
  return true;
}

// Builds the C format of one checked conversion from parsed numbers only, never from the caller's
// bytes: "%" [0] [width] [.precision] [length] conversion.
void BuildCFormat(const Modifiers& m, bool allowZeroAndPrecision, const char* length, char conversion,
                  char (&out)[64]) {
  int zero = allowZeroAndPrecision && m.zeroPad;
  int width = m.width;
  int precision = allowZeroAndPrecision ? m.precision : -1;
  char widthText[16] = "";
  char precisionText[16] = "";
  if (width >= 0) snprintf(widthText, sizeof widthText, "%d", width);
  if (precision >= 0) snprintf(precisionText, sizeof precisionText, ".%d", precision);
  snprintf(out, sizeof out, "%%%s%s%s%s%c", zero ? "0" : "", widthText, precisionText, length, conversion);
}

// ---- Arguments ------------------------------------------------------------------------------------

std::string_view TextOf(const LFormatArg& arg) {
  if (arg.textLength == LFormatArg::kTerminated) return std::string_view(arg.text);
  return std::string_view(arg.text, arg.textLength);
}

// An integer argument read as a signed value at the size the caller passed (C's reading of an
// unsigned value under %d).
int64_t AsSigned(const LFormatArg& arg) {
  if (arg.kind == LFormatArg::Kind::kInt) return arg.i;
  switch (arg.size) {
    case 1: return static_cast<int8_t>(arg.u);
    case 2: return static_cast<int16_t>(arg.u);
    case 4: return static_cast<int32_t>(arg.u);
    default: return static_cast<int64_t>(arg.u);
  }
}

// An integer argument read as an unsigned value at the size the caller passed (C's reading of a
// negative int under %u or %x).
uint64_t AsUnsigned(const LFormatArg& arg) {
  if (arg.kind == LFormatArg::Kind::kUint) return arg.u;
  switch (arg.size) {
    case 1: return static_cast<uint8_t>(arg.i);
    case 2: return static_cast<uint16_t>(arg.i);
    case 4: return static_cast<uint32_t>(arg.i);
    default: return static_cast<uint64_t>(arg.i);
  }
}

bool IsInteger(const LFormatArg& arg) {
  return arg.kind == LFormatArg::Kind::kInt || arg.kind == LFormatArg::Kind::kUint;
}

// A conversion of a whole number (%d, %i, %u, %x, %X with a width, zero padding and a precision
// or not) written as C writes it, without a C format: the common case of page and record texts,
// dates and reply heads. base is 10 or 16.
void FormatDecimal(bool isSigned, const Modifiers& m, const LFormatArg& arg, char (&out)[kMaxConversionText + 1],
                   int base = 10, bool upperCase = false) {
  // The sign, then at least precision digits (none for a zero of precision 0).
  char digits[kMaxWidth + 24];
  char* end = isSigned ? std::to_chars(digits, digits + 24, AsSigned(arg), base).ptr
                       : std::to_chars(digits, digits + 24, AsUnsigned(arg), base).ptr;
  if (upperCase) {
    for (char* p = digits; p < end; ++p)
      if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  }
  if (m.precision >= 0) {
    char* first = digits[0] == '-' ? digits + 1 : digits;
    const size_t count = static_cast<size_t>(end - first);
    const size_t wanted = static_cast<size_t>(m.precision);  // at most kMaxWidth
    if (m.precision == 0 && count == 1 && *first == '0') {
      end = first;
    } else if (wanted > count) {
      memmove(first + (wanted - count), first, count);
      memset(first, '0', wanted - count);
      end = first + wanted;
    }
  }
  const size_t length = static_cast<size_t>(end - digits);
  const size_t width = m.width > 0 ? static_cast<size_t>(m.width) : 0;  // at most kMaxWidth
  const size_t pad = width > length ? width - length : 0;
  char* at = out;
  // A precision turns the zero padding off, as in C.
  if (m.zeroPad && m.precision < 0) {
    // Zeros go between the sign and the digits.
    const char* from = digits;
    if (*from == '-') *at++ = *from++;
    memset(at, '0', pad);
    at += pad;
    memcpy(at, from, static_cast<size_t>(end - from));
    at += end - from;
  } else {
    memset(at, ' ', pad);
    at += pad;
    memcpy(at, digits, length);
    at += length;
  }
  *at = 0;
}

// Writes the text of one numeric conversion (at most 271 bytes) into out; false when the
// conversion, its modifiers or its argument's kind is refused.
bool FormatNumber(char conversion, const Modifiers& m, const LFormatArg& arg, char (&out)[kMaxConversionText + 1]) {
  char cFormat[64];
  bool integerLength = m.length == Length::kNone || m.length == Length::kLong || m.length == Length::kLongLong ||
                       m.length == Length::kSize;
  switch (conversion) {
    case 'd':
    case 'i':
      if (!IsInteger(arg) || !integerLength) return false;
      FormatDecimal(true, m, arg, out);
      return true;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      if (!IsInteger(arg) || !integerLength) return false;
      if (conversion != 'o') {
        FormatDecimal(false, m, arg, out, conversion == 'u' ? 10 : 16, conversion == 'X');
        return true;
      }
      BuildCFormat(m, true, "ll", conversion, cFormat);
      snprintf(out, sizeof out, cFormat, static_cast<unsigned long long>(AsUnsigned(arg)));
      return true;
    case 'c':
      if (!IsInteger(arg) || m.length != Length::kNone) return false;
      BuildCFormat(m, false, "", 'c', cFormat);
      snprintf(out, sizeof out, cFormat, static_cast<int>(static_cast<unsigned char>(AsUnsigned(arg))));
      return true;
    case 'p':
      if ((arg.kind != LFormatArg::Kind::kPointer && arg.kind != LFormatArg::Kind::kText) ||
          m.length != Length::kNone)
        return false;
      BuildCFormat(m, false, "", 'p', cFormat);
      snprintf(out, sizeof out, cFormat, arg.kind == LFormatArg::Kind::kText ? static_cast<const void*>(arg.text)
                                                                               : arg.pointer);
      return true;
    case 'e':
    case 'f':
    case 'g':
      if (m.length != Length::kNone && m.length != Length::kLong && m.length != Length::kLongDouble) return false;
      if (arg.kind == LFormatArg::Kind::kDouble) {
        BuildCFormat(m, true, "", conversion, cFormat);
        snprintf(out, sizeof out, cFormat, arg.d);
        return true;
      }
      if (arg.kind == LFormatArg::Kind::kLongDouble) {
        BuildCFormat(m, true, "L", conversion, cFormat);
        snprintf(out, sizeof out, cFormat, arg.ld);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// ---- The engine -----------------------------------------------------------------------------------

template <class Sink>
void Format(Sink& out, const char* format, const LFormatArg* args, size_t count) {
  if (!format) return;
  size_t nextArg = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      const char* literal = p;
      p = strchrnul(p, '%');
      PutBytes(out, literal, static_cast<size_t>(p - literal));
      continue;
    }
    ++p;
    const char* modifiers = p;
    while (IsModifier(*p)) ++p;
    size_t modifierCount = static_cast<size_t>(p - modifiers);
    char conversion = *p;
    if (conversion == 0) break;  // a format ending inside a conversion
    ++p;
    if (conversion == '%') {
      out.Put('%');
      continue;
    }
    // Every other conversion, known or refused, takes one argument.
    const LFormatArg* arg = nextArg < count ? &args[nextArg] : nullptr;
    ++nextArg;
    Modifiers m;
    if (!arg || !ParseModifiers(modifiers, modifierCount, &m)) continue;

    void (*textWriter)(Sink&, std::string_view) = nullptr;
    switch (conversion) {
      case 's': textWriter = &PutPlain<Sink>; break;
      case 'H': textWriter = &PutHtml<Sink>; break;
      case 'A': textWriter = &PutAttribute<Sink>; break;
      case 'J': textWriter = &PutJson<Sink>; break;
      case 'U': textWriter = &PutUrl<Sink>; break;
      case 'V': textWriter = &PutBackslashEscaped<Sink>; break;
      default: break;
    }
    if (textWriter) {
      if (arg->kind == LFormatArg::Kind::kText && arg->text) textWriter(out, TextOf(*arg));
      continue;
    }
    char text[kMaxConversionText + 1];
    if (FormatNumber(conversion, m, *arg, text)) PutText(out, std::string_view(text));
  }
}

std::string_view ViewOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Appends text (null: nothing) to out as Put writes it, growing out as needed.
template <void (*Put)(GrowSink&, std::string_view)>
void AppendThrough(LStringLongTemplate<char>& out, const char* text) {
  GrowSink sink(out);
  Put(sink, ViewOf(text));
  sink.Finish();
}

}  // namespace

// ---- Growable texts -------------------------------------------------------------------------------

uint64_t LFormatAppend(LStringLongTemplate<char>& text, const char* format, const LFormatArg* args, size_t count) {
  GrowSink sink(text);
  Format(sink, format, args, count);
  return sink.Finish();
}

void LAppendText(LStringLongTemplate<char>& out, const char* text) {
  AppendThrough<PutText<GrowSink>>(out, text);
}

void LHtmlEscapeParagraphs(LStringLongTemplate<char>& out, const char* text) {
  AppendThrough<PutHtml<GrowSink>>(out, text);
}

void LHtmlAttributeEscape(LStringLongTemplate<char>& out, const char* text) {
  AppendThrough<PutAttribute<GrowSink>>(out, text);
}

void LAppendJsonEscaped(LStringLongTemplate<char>& out, const char* text) {
  AppendThrough<PutJson<GrowSink>>(out, text);
}

void LBackslashEscape(LStringLongTemplate<char>& out, const char* text) {
  AppendThrough<PutBackslashEscaped<GrowSink>>(out, text);
}

void LAppendUrlEncodedChar(LStringLongTemplate<char>& out, unsigned char byte) {
  GrowSink sink(out);
  PutUrlByte(sink, byte);
  sink.Finish();
}

// ---- Bounded writers ------------------------------------------------------------------------------

size_t LFormatToBufferV(LBoundedWriter& writer, const char* format, const LFormatArg* args, size_t count) {
  if (writer.buffer) Format(writer, format, args, count);
  return writer.used;
}

void LHtmlEscapeToBuffer(LBoundedWriter& writer, const char* text) {
  if (writer.buffer) PutHtml(writer, ViewOf(text));
}

void LJsonEscapeToBuffer(LBoundedWriter& writer, const char* text) {
  if (writer.buffer) PutJson(writer, ViewOf(text));
}

void LBackslashEscapeToBuffer(LBoundedWriter& writer, const char* text) {
  if (writer.buffer) PutBackslashEscaped(writer, ViewOf(text));
}

uint64_t LFormatIntoTextV(LStringLongTemplate<char>& text, const char* format, const LFormatArg* args, size_t count) {
  if (!text.IsSet()) return 0;
  LBoundedWriter writer{text.Data(), static_cast<size_t>(text.Length()), static_cast<size_t>(text.Capacity() - 1)};
  Format(writer, format, args, count);
  text.SetLength(writer.used);
  return writer.used;
}
