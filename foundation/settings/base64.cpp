// Base64 encoder (growable and bounded forms share one writer) and the forgiving decoder.
#include "foundation/settings/base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Number of characters the encoder writes for count bytes under flags.
uint64_t Base64EncodedLength(size_t count, unsigned flags) {
  uint64_t groups = count / 3;
  uint64_t n = groups * 4;
  if (!(flags & kLBase64NoLineBreaks)) n += (groups / 19) * 2;
  size_t rest = count % 3;
  if (rest) n += (flags & kLBase64NoPadding) ? rest + 1 : 4;
  return n;
}

// Writes the encoding through put(char); the one walk both public encoders use.
template <typename Put>
void Encode(const uint8_t* in, size_t count, unsigned flags, Put put) {
  size_t groups = count / 3;
  for (size_t g = 0; g < groups; ++g) {
    uint32_t v = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    in += 3;
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
    if (!(flags & kLBase64NoLineBreaks) && (g + 1) % 19 == 0) {
      put('\r');
      put('\n');
    }
  }
  size_t rest = count % 3;
  if (!rest) return;
  uint32_t v = uint32_t(in[0]) << 16;
  if (rest == 2) v |= uint32_t(in[1]) << 8;
  put(kAlphabet[(v >> 18) & 63]);
  put(kAlphabet[(v >> 12) & 63]);
  if (rest == 2) put(kAlphabet[(v >> 6) & 63]);
  if (!(flags & kLBase64NoPadding)) {
    put('=');
    if (rest == 1) put('=');
  }
}

int8_t DecodeValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return int8_t(c - 'A');
  if (c >= 'a' && c <= 'z') return int8_t(c - 'a' + 26);
  if (c >= '0' && c <= '9') return int8_t(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool LBase64EncodeToText(const void* bytes, size_t count, LStringLongTemplate<char>& out, unsigned flags) {
  out.Clear();
  if (!bytes) return true;
  uint64_t n = Base64EncodedLength(count, flags);
  if (n + 1 > LStringLongTemplate<char>::kMaxCapacity || !out.Reserve(n + 1)) return false;
  char* p = out.Data();
  uint64_t used = 0;
  Encode(static_cast<const uint8_t*>(bytes), count, flags, [&](char c) { p[used++] = c; });
  out.SetLength(used);
  return true;
}

void LBase64EncodeToBuffer(const void* bytes, size_t count, LStringShortTemplate<char>& out, unsigned flags) {
  out.Clear();
  if (!bytes) return;
  char* p = out.Buffer();
  size_t used = 0;
  Encode(static_cast<const uint8_t*>(bytes), count, flags, [&](char c) {
    if (used < LStringShortTemplate<char>::kMaxLength) p[used++] = c;
  });
  p[used] = 0;
}

size_t LBase64Decode(const char* text, size_t length, uint8_t* out, size_t capacity) {
  if (!text) return 0;
  size_t written = 0;
  auto put = [&](uint8_t b) {
    if (written < capacity) out[written++] = b;
  };
  uint32_t acc = 0;
  int counted = 0;
  for (size_t i = 0; i < length && text[i]; ++i) {
    int8_t v = DecodeValue(static_cast<unsigned char>(text[i]));
    if (v < 0) continue;
    acc = (acc << 6) | uint32_t(v);
    if (++counted == 4) {
      put(uint8_t(acc >> 16));
      put(uint8_t(acc >> 8));
      put(uint8_t(acc));
      acc = 0;
      counted = 0;
    }
  }
  if (counted == 3) {
    put(uint8_t(acc >> 10));
    put(uint8_t(acc >> 2));
  } else if (counted == 2) {
    put(uint8_t(acc >> 4));
  }
  return written;
}
