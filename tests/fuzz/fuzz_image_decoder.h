#pragma once
// The check every image decoder's fuzz target makes: any input is decoded under a small pixel
// limit and must give either a refusal with an empty bitmap or a BGRA32 bitmap within the limit,
// every pixel of which can be read.
#include <cstddef>
#include <cstdint>

#include "graphics/image_decode.h"

template <typename Decoder>
int LFuzzImageDecoder(Decoder decode, const uint8_t* data, size_t size) {
  auto check = [](bool condition) {
    if (!condition) __builtin_trap();
  };
  constexpr uint64_t kLimit = 1u << 20;
  LBitmap bitmap;
  int bits = 0;
  int result = decode(data, size, bitmap, &bits, kLimit);
  if (result != 0) {
    check(result == 2 && !bitmap.IsValid());
    return 0;
  }
  check(bitmap.IsValid() && bitmap.format == kPixelBGRA32);
  check(static_cast<uint64_t>(bitmap.width) * static_cast<uint64_t>(bitmap.height) <= kLimit);
  check(bits == 8 || bits == 24 || bits == 32);
  // Touch every pixel, so a short buffer shows under the sanitizers.
  LPixelCursor cursor;
  cursor.InitRead(bitmap, 0);
  uint32_t all = 0;
  for (; cursor.More(); cursor.Advance()) all |= cursor.Read();
  (void)all;
  return 0;
}
