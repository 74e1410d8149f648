// Fuzz target for the text layer's readers of outside bytes: form-urlencoded parameters, UTF-8
// decoding and cutting, display text, the word tokenizer, the integer reader and the escapes. It
// also feeds the bytes to the formatter as a format, to check that no format, however malformed,
// makes it write out of bounds or disagree between its two destinations.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/text/string_map.h"
#include "foundation/text/unicode.h"

namespace {

void Check(bool condition) {
  if (!condition) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* input = text.c_str();  // stops at the first zero byte, as the system's texts do

  LStringMap map;
  map.ParseUrlEncoded(input);
  LStringLongTemplate<char> encoded;
  map.ToUrlEncoded(encoded);
  LStringMap again;
  again.ParseUrlEncoded(encoded.c_str());
  LStringLongTemplate<char> reencoded;
  again.ToUrlEncoded(reencoded);
  Check(encoded.View() == reencoded.View());

  char32_t codePoints[512];
  int result = LUtf8ToUtf32(codePoints, input, 512);
  if (result == kLUtfDone) {
    char back[2048];
    Check(LUtf32ToUtf8(back, codePoints, sizeof back) == kLUtfDone);
    Check(strcmp(back, input) == 0);
    Check(LIsValidUtf8(input, strlen(input)));
  }
  char16_t units[512];
  LUtf8ToUtf16(units, input, 512);
  char bytes[1024];
  LUtf16ToUtf8(bytes, units, sizeof bytes);

  char cut[64];
  size_t cutSize = size ? data[0] % sizeof cut : 0;
  LCopyUtf8Truncated(cut, input, cutSize);
  std::string display = LMakeNSStringFromUtf8(input);
  Check(LIsValidUtf8(display.c_str(), display.size()));

  LWordTokenizer words(input);
  while (*words.Position()) words.Next();
  LParseInt64(input);
  LParseDigitsInText(input);

  LStringLongTemplate<char> grown;
  LAppendFormat(grown, input, "text\"<", 42, -7LL, 2.5, 'c', static_cast<const void*>(input), nullptr);
  char fixed[4096];
  size_t n = LFormatToBuffer(fixed, sizeof fixed, input, "text\"<", 42, -7LL, 2.5, 'c',
                             static_cast<const void*>(input), nullptr);
  if (grown.Length() < sizeof fixed) Check(grown.View() == std::string(fixed, n));

  LStringLongTemplate<char> escaped;
  LAppendFormat(escaped, "%H%J%U%V", input, input, input, input);
  return 0;
}
