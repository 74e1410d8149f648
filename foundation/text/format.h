#pragma once
// The printf-style formatter and its escape writers, into growable texts and into fixed buffers.
//
// Format rules (the one set of rules of the system):
//   - bytes other than '%' are copied; "%%" writes one '%';
//   - after '%' the bytes '.', '0'-'9', 'l', 'z' and 'L' are the conversion's modifiers: an
//     optional run of '0' flags, a width, '.' and a precision (each at most 255), and a length
//     ("l", "ll", "z" or "L");
//   - %s copies a text; %H escapes text shown as HTML (line breaks become <br>), %A an attribute
//     value or the text inside a <textarea> (line breaks kept as character references), %J for
//     the inside of a JSON or script string, %U percent-encodes every byte, %V escapes quotes, backslashes and line ends for a script string;
//     modifiers are ignored for these and a null text writes nothing;
//   - %d %i (signed), %u %x %X %o (unsigned), %c take an integer; %e %f %g a double or long
//     double; %p a pointer. Their text is at most 271 bytes.
// Safe forms: a conversion the formatter does not know (%n, '*', '-', '+', '#', ' ', 'h', 'E', 'a'
// ...), modifiers that do not parse, a width or precision above 255, an argument of the wrong kind
// or a missing argument write nothing for that conversion, and formatting goes on. Every
// conversion but "%%" takes one argument, so the later ones keep their own. No outside text ever
// reaches the C library's printf family, and nothing is written past a buffer.
//
// All functions are pure over the caller's objects and may run on any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text/format_arg.h"
#include "foundation/text/string.h"

// ---- Byte writers into growable texts -----------------------------------------------------------
// They append byte by byte: after each byte, when the length has reached the capacity, the capacity
// is multiplied by 4, but never past LStringLongTemplate<char>::kMaxCapacity (512 MiB); a byte
// that does not fit then is dropped. Each writer terminates the text when it returns.

void LAppendText(LStringLongTemplate<char>& out, const char* text);
// HTML: " & ' < > become entities; a run of line breaks (LF, CR or CR LF) becomes "<br>" for one
// break, "<p>" for two, and a further "<br>" for each one after that.
void LHtmlEscapeParagraphs(LStringLongTemplate<char>& out, const char* text);
// An HTML attribute value or the text of a <textarea> (the %A conversion): " & ' < > become
// entities, CR and LF the character references &#13; and &#10;, every other byte is copied. A text
// box's text must follow a line break written after its start tag, which the browser drops.
void LHtmlAttributeEscape(LStringLongTemplate<char>& out, const char* text);
// JSON or script string: backslash before " and \; \b \t \n \f \r; other bytes below 32 as
// \u00XX; < > & as \u003C \u003E \u0026 and the line separators U+2028 and U+2029 as \u2028 and
// \u2029, so the text cannot end a script element or a script string early. Other bytes are copied.
void LAppendJsonEscaped(LStringLongTemplate<char>& out, const char* text);
// Backslash before " ' and \; CR and LF as \r and \n; < and > as \u003C and \u003E and the line
// separators U+2028 and U+2029 as \u2028 and \u2029 (a script string in a page must neither
// close its script element nor end its line); every other byte is copied.
void LBackslashEscape(LStringLongTemplate<char>& out, const char* text);
// A-Z a-z 0-9 ! - . _ ~ as they are; every other byte as '%' and two upper-case hex digits.
void LAppendUrlEncodedChar(LStringLongTemplate<char>& out, unsigned char byte);

// ---- Bounded formatting ---------------------------------------------------------------------------

// A writer over a fixed buffer: a byte is stored only while used is below limit; a byte that does
// not fit is dropped and writing goes on counting nothing. The writer never terminates the buffer.
struct LBoundedWriter {
  char* buffer = nullptr;
  size_t used = 0;
  size_t limit = 0;

  void Put(char byte) {
    if (used < limit) buffer[used++] = byte;
  }
};

// The formatting engine over a bounded writer; returns the writer's used count. A null format
// writes nothing.
size_t LFormatToBufferV(LBoundedWriter& writer, const char* format, const LFormatArg* args, size_t count);

void LHtmlEscapeToBuffer(LBoundedWriter& writer, const char* text);
void LJsonEscapeToBuffer(LBoundedWriter& writer, const char* text);
void LBackslashEscapeToBuffer(LBoundedWriter& writer, const char* text);

// Formats into buffer (size bytes) with at most size - 1 bytes and terminates it; returns the
// number of bytes written. A size of 0 writes nothing.
template <typename... Args>
size_t LFormatToBuffer(char* buffer, size_t size, const char* format, const Args&... args) {
  if (!buffer || size == 0) return 0;
  const LFormatArg packed[] = {LToFormatArg(args)..., LFormatArg()};
  LBoundedWriter writer{buffer, 0, size - 1};
  size_t used = LFormatToBufferV(writer, format, packed, sizeof...(Args));
  buffer[used] = 0;
  return used;
}

// printf-style text (the formatter's rules, constant formats only) into a 260-byte buffer: at most
// 259 bytes, terminated, cut at a character boundary. out may also be one of the arguments.
template <typename... Args>
void LFormatShortText(LShortString& out, const char* format, const Args&... args) {
  // A few bytes past the cut show whether it falls inside a character.
  char text[LShortString::kSize + 4];
  size_t used = LFormatToBuffer(text, sizeof text, format, args...);
  out.Assign(std::string_view(text, used));
}

// Appends to what the caller's writer holds; does not terminate.
template <typename... Args>
size_t LAppendFormatToWriter(LBoundedWriter& writer, const char* format, const Args&... args) {
  const LFormatArg packed[] = {LToFormatArg(args)..., LFormatArg()};
  return LFormatToBufferV(writer, format, packed, sizeof...(Args));
}

// Appends after the text's length within its present capacity (the text does not grow), keeping
// one byte for the terminator, and terminates it. Returns the new length. An unset text stays unset.
uint64_t LFormatIntoTextV(LStringLongTemplate<char>& text, const char* format, const LFormatArg* args, size_t count);
template <typename... Args>
uint64_t LFormatIntoText(LStringLongTemplate<char>& text, const char* format, const Args&... args) {
  const LFormatArg packed[] = {LToFormatArg(args)..., LFormatArg()};
  return LFormatIntoTextV(text, format, packed, sizeof...(Args));
}
