// Conversion between the pixel formats 0 to 6, one row kernel per source and destination pair.
// Decoding widens 5- and 6-bit channels by bit replication; encoding keeps the top bits.
#include <cstring>

#include "graphics/bitmap.h"

namespace {

// Each Get fills the channels with values from 0 to 255, and each Put relies on that: a larger
// value would spill into the neighbouring channel when packed.
struct Rgba {
  uint32_t r, g, b, a;
};

// Copying the top bits into the low ones makes full scale stay full: 31 gives 248 | 7 = 255, and
// 16 gives 128 | 4 = 132. The input must not exceed 31.
inline uint32_t Rep5(uint32_t v) { return (v << 3) | (v >> 2); }
// The same for 0 to 63: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
inline uint32_t Rep6(uint32_t v) { return (v << 2) | (v >> 4); }

// Declared without a body, so using a format that has no specialization fails to compile.
template <LPixelFormat F>
struct Px;

template <>
struct Px<kPixelBGRA32> {
  static constexpr int kBytes = 4;
  static Rgba Get(const uint8_t* p) { return {p[2], p[1], p[0], p[3]}; }
  static void Put(uint8_t* p, Rgba c) {
    p[0] = static_cast<uint8_t>(c.b);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.r);
    p[3] = static_cast<uint8_t>(c.a);
  }
};
template <>
struct Px<kPixelRGBA32> {
  static constexpr int kBytes = 4;
  static Rgba Get(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
  static void Put(uint8_t* p, Rgba c) {
    p[0] = static_cast<uint8_t>(c.r);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.b);
    p[3] = static_cast<uint8_t>(c.a);
  }
};
template <>
struct Px<kPixelBGR24> {
  static constexpr int kBytes = 3;
  // There is no alpha byte to read, so the pixel counts as opaque.
  static Rgba Get(const uint8_t* p) { return {p[2], p[1], p[0], 255}; }
  static void Put(uint8_t* p, Rgba c) {
    p[0] = static_cast<uint8_t>(c.b);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.r);
  }
};
template <>
struct Px<kPixelRGB24> {
  static constexpr int kBytes = 3;
  static Rgba Get(const uint8_t* p) { return {p[0], p[1], p[2], 255}; }
  static void Put(uint8_t* p, Rgba c) {
    p[0] = static_cast<uint8_t>(c.r);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.b);
  }
};
// The low byte comes first whatever the byte order of the machine, and the row needs no 2-byte
// alignment.
inline uint32_t Word(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
inline void SetWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
template <>
struct Px<kPixelRGB565> {
  static constexpr int kBytes = 2;
  static Rgba Get(const uint8_t* p) {
    uint32_t v = Word(p);
    // Word returns at most 16 bits, so red needs no mask. 0xF800 decodes to 255, 0, 0.
    return {Rep5(v >> 11), Rep6((v >> 5) & 63), Rep5(v & 31), 255};
  }
  // Red 255, green 130, blue 8 pack as 31 << 11 | 32 << 5 | 1, which is 0xFC01. Alpha is dropped.
  static void Put(uint8_t* p, Rgba c) { SetWord(p, (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3); }
};
template <>
struct Px<kPixelARGB1555> {
  static constexpr int kBytes = 2;
  static Rgba Get(const uint8_t* p) {
    uint32_t v = Word(p);
    return {Rep5((v >> 10) & 31), Rep5((v >> 5) & 31), Rep5(v & 31), v & 0x8000 ? 255u : 0u};
  }
  // One bit of alpha remains: 128 and above set bit 15, 127 and below clear it.
  static void Put(uint8_t* p, Rgba c) { SetWord(p, (c.a >> 7) << 15 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3); }
};
template <>
struct Px<kPixelXRGB1555> {
  static constexpr int kBytes = 2;
  static Rgba Get(const uint8_t* p) {
    // The colour bits lie as in ARGB1555; bit 15 carries no alpha here, so the decoded value is
    // replaced.
    Rgba c = Px<kPixelARGB1555>::Get(p);
    c.a = 255;
    return c;
  }
  // Bit 15 of the destination word is left as it was.
  static void Put(uint8_t* p, Rgba c) {
    SetWord(p, (Word(p) & 0x8000) | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
  }
};

// Converts count pixels, not bytes, of one row. The two rows must not overlap.
template <LPixelFormat S, LPixelFormat D>
void Kernel(uint8_t* dst, const uint8_t* src, int32_t count) {
  // This pair needs its own branch: through Get and Put, XRGB to ARGB would set bit 15 on each
  // pixel, and ARGB to XRGB would keep the destination's old bit.
  if constexpr ((S == kPixelARGB1555 && D == kPixelXRGB1555) || (S == kPixelXRGB1555 && D == kPixelARGB1555)) {
    std::memcpy(dst, src, static_cast<size_t>(count) * 2);  // words travel with their bit 15
  } else if constexpr (S == kPixelBGRA32 && D == kPixelRGBA32) {
    for (int32_t i = 0; i < count; ++i, src += 4, dst += 4) {
      // Bytes 0 and 2 trade places. This cannot run in place, because dst[0] is written before
      // src[0] is read.
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
    }
  } else {
    // Each side advances by its own pixel size, for example 3 bytes read and 4 written from BGR24
    // to BGRA32.
    for (int32_t i = 0; i < count; ++i, src += Px<S>::kBytes, dst += Px<D>::kBytes) Px<D>::Put(dst, Px<S>::Get(src));
  }
}

using RowKernel = void (*)(uint8_t*, const uint8_t*, int32_t);

// Turns the runtime destination format into a template argument; FindKernel does the same for the
// source first. A new format needs a case in both switches and a wider range in HasConverter.
template <LPixelFormat S>
constexpr RowKernel Pick(LPixelFormat d) {
  switch (d) {
    case kPixelBGRA32: return Kernel<S, kPixelBGRA32>;
    case kPixelBGR24: return Kernel<S, kPixelBGR24>;
    case kPixelRGB565: return Kernel<S, kPixelRGB565>;
    case kPixelARGB1555: return Kernel<S, kPixelARGB1555>;
    case kPixelXRGB1555: return Kernel<S, kPixelXRGB1555>;
    case kPixelRGBA32: return Kernel<S, kPixelRGBA32>;
    case kPixelRGB24: return Kernel<S, kPixelRGB24>;
    default: return nullptr;
  }
}

RowKernel FindKernel(LPixelFormat s, LPixelFormat d) {
  switch (s) {
    case kPixelBGRA32: return Pick<kPixelBGRA32>(d);
    case kPixelBGR24: return Pick<kPixelBGR24>(d);
    case kPixelRGB565: return Pick<kPixelRGB565>(d);
    case kPixelARGB1555: return Pick<kPixelARGB1555>(d);
    case kPixelXRGB1555: return Pick<kPixelXRGB1555>(d);
    case kPixelRGBA32: return Pick<kPixelRGBA32>(d);
    case kPixelRGB24: return Pick<kPixelRGB24>(d);
    default: return nullptr;
  }
}

// One table cell: true when it ran, false when the sizes differ.
bool RunConverter(LBitmap& destination, const LBitmap& source) {
  // The kernel gets one width for both rows, so a narrower destination would be overrun.
  if (destination.width != source.width || destination.height != source.height) return false;
  // Taken before the kernel lookup, so equal formats that have no kernel are copied too.
  if (destination.format == source.format) return LCopyPixelsSameFormat(destination, source);
  RowKernel kernel = FindKernel(source.format, destination.format);
  if (!kernel) return false;
  LRowCursor src, dst;
  // The cursor takes a mutable bitmap, but the kernel reads the source through a const pointer.
  src.Init(const_cast<LBitmap&>(source));
  dst.Init(destination);
  for (; src.Inside() && dst.Inside(); src.Next(), dst.Next()) kernel(dst.current, src.current, source.width);
  return true;
}

// A range test, which agrees with the switches as long as the seven formats stay consecutive in
// the enum.
bool HasConverter(LPixelFormat s, LPixelFormat d) {
  return s == d || (s >= kPixelBGRA32 && s <= kPixelRGB24 && d >= kPixelBGRA32 && d <= kPixelRGB24);
}

}  // namespace

int LBitmap::ConvertFrom(const LBitmap& source) {
  if (!source.IsValid()) return 0;
  if (!IsValidGeometry()) return 0;
  Allocate(Info(), 0);
  if (!Storage() || !IsValid()) return 0;
  // Nothing is scaled here, so both bitmaps must already have the same size.
  if (width != source.width || height != source.height || source.format > kPixelRaw8 || format > kPixelRaw8) return 0;
  if (HasConverter(source.format, format)) {
    RunConverter(*this, source);
    return 1;
  }
  // Only Raw4 and Raw8 pairs come here, and neither converts to BGRA32.
  if (!HasConverter(source.format, kPixelBGRA32) || !HasConverter(kPixelBGRA32, format)) return 0;
  LBitmap temporary;
  temporary.Create(width, height, kPixelBGRA32);
  if (!temporary.IsValid() || !RunConverter(temporary, source)) return 0;
  return RunConverter(*this, temporary) ? 1 : 0;
}
