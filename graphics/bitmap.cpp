/*
 * Keeps an image as a description (format, size, row length) beside one owned block of pixels, and
 * fills, copies, flattens and resizes it. Allocate either reuses the present block or makes a new
 * one; SetInfo may leave a bitmap with a description only, and LockPixels then makes the block on
 * first use. Cursors look up a reader or writer for the format once and walk a rectangle with it,
 * exchanging colours as 0xAARRGGBB. A failed allocation leaves no storage behind, so callers test
 * IsValid or a null pointer from GetPixels.
 */
#include "graphics/bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/threads/allocate.h"
#include "foundation/threads/wait_handler.h"

int LBitsPerPixel(LPixelFormat format) {
  switch (format) {
    case kPixelBGRA32:
    case kPixelRGBA32: return 32;
    case kPixelBGR24:
    case kPixelRGB24: return 24;
    case kPixelRGB565:
    case kPixelARGB1555:
    case kPixelXRGB1555: return 16;
    case kPixelRaw4: return 4;
    case kPixelRaw8: return 8;
    default: return 0;
  }
}

// The 4-bit format and unknown values give 1 here, so a cursor's step is never zero. Row sizes
// must come from LBitsPerPixel instead, where a 4-bit pixel counts as half a byte.
int LBytesPerPixel(LPixelFormat format) {
  switch (format) {
    case kPixelBGRA32:
    case kPixelRGBA32: return 4;
    case kPixelBGR24:
    case kPixelRGB24: return 3;
    case kPixelRGB565:
    case kPixelARGB1555:
    case kPixelXRGB1555: return 2;
    default: return 1;
  }
}

void LBitmapInfo::Init(LPixelFormat f, int32_t w, int32_t h) {
  format = f;
  width = w;
  height = h;
  hResolution = vResolution = 0;
  rowBytes = ComputeRowBytes();
}

void LBitmapInfo::Set(LPixelFormat f, int32_t w, int32_t h, uint64_t rb) {
  format = f;
  width = w;
  height = h;
  hResolution = vResolution = 0;
  rowBytes = rb;
}

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, 15 bytes, and give
// 16. The product is formed in 64 bits, so a large width can't overflow it.
uint64_t LBitmapInfo::ComputeRowBytes() const {
  if (width <= 0) return 0;
  uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(LBitsPerPixel(format));
  return (bits / 8 + 3) & ~uint64_t{3};
}

// --- storage ---------------------------------------------------------------------------------

namespace {

// Large blocks come on 2 MB boundaries in whole huge pages, which the kernel is asked to back
// with huge pages: a decoded photograph then costs a few dozen page faults instead of thousands,
// which on a virtual machine is most of the decode time.
constexpr uint64_t kHugePage = 2ull << 20;
constexpr uint64_t kHugeThreshold = 4ull << 20;
// Allocation and release both decide by this test, so both must be given the same block size.
bool UsesHugePages(uint64_t blockSize) { return blockSize >= kHugeThreshold; }

uint8_t* AllocateBlock(uint64_t blockSize) {
  if (!UsesHugePages(blockSize)) return LAllocateChecked(blockSize);
  if (!LAllocationAllowed(blockSize, LGetAvailableMemory())) return nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment: 5 MB becomes 6 MB.
  const uint64_t rounded = (blockSize + kHugePage - 1) & ~(kHugePage - 1);
  void* block = std::aligned_alloc(kHugePage, rounded);
  // Only a hint: when the kernel refuses, the block works with ordinary pages, so the result is
  // not looked at.
  if (block) madvise(block, rounded, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(block);
}

// Must mirror AllocateBlock: memory from aligned_alloc goes back through free, the rest through
// delete[].
void FreeBlock(uint8_t* block, uint64_t blockSize) {
  if (UsesHugePages(blockSize))
    std::free(block);
  else
    delete[] block;
}

}  // namespace

// The 64 extra bytes leave room to move the start up to a 64-byte boundary. With n of 0, or when
// the allocation fails, pixelStart stays null, which is what callers test.
LPixelStorage::LPixelStorage(uint64_t n) : size(n) {
  if (n == 0) return;
  rawBlock = AllocateBlock(n + 64);
  if (rawBlock) {
    uintptr_t a = reinterpret_cast<uintptr_t>(rawBlock);
    // An address 16 past a boundary moves up by 48. The outer mask turns the 64 of an already
    // aligned address into 0.
    pixelStart = rawBlock + ((64 - (a & 63)) & 63);
  }
}

LPixelStorage::~LPixelStorage() {
  // The same size as in the constructor, so that FreeBlock picks the matching release.
  if (rawBlock) FreeBlock(rawBlock, size + 64);
}

// The lower bound refuses a request of less than half the block, so a small image doesn't hold on
// to a large one's memory.
bool LPixelStorage::CanHold(int k, uint64_t n) const { return k == 1 && size >= n && n >= size / 2; }

// --- geometry --------------------------------------------------------------------------------

void LBitmap::Reset() {
  ReleaseStorage();
  // Assigns only the description part of the object; m_storage was dealt with just before.
  static_cast<LBitmapInfo&>(*this) = LBitmapInfo();
}

void LBitmap::ReleaseStorage() {
  delete m_storage;
  m_storage = nullptr;
}

// Takes ownership of storage. Setting the block that is already held must not delete it, hence the
// comparison.
void LBitmap::SetStorage(LPixelStorage* storage) {
  if (storage != m_storage) delete m_storage;
  m_storage = storage;
}

bool LBitmap::CanReuseStorage(const LBitmapInfo& info, uint64_t rb) const {
  if (!IsValid() || info.height <= 0) return false;
  uint64_t present = static_cast<uint64_t>(height) * rowBytes;
  uint64_t wanted = rb * static_cast<uint64_t>(info.height);
  // With 4,000,000 bytes in use, requests from 2,000,000 to 4,000,000 pass the first two tests.
  // CanHold then measures against the block's real size, so an image halved again and again can't
  // keep its first block for ever.
  return wanted <= present && wanted >= present / 2 && m_storage->CanHold(1, wanted);
}

// Row length is taken from the override, else from info, else computed. New pixels are not
// initialised, and a reused block keeps its old bytes; a caller that needs a known content must
// write it.
void LBitmap::Allocate(const LBitmapInfo& info, uint64_t rowBytesOverride) {
  if (!info.IsValidGeometry()) {
    Reset();
    return;
  }
  uint64_t rb = rowBytesOverride ? rowBytesOverride : info.rowBytes ? info.rowBytes : info.ComputeRowBytes();
  // Asked before the fields below are overwritten, since it compares the request with the present
  // height and row length.
  bool reuse = CanReuseStorage(info, rb);
  format = info.format;
  width = info.width;
  height = info.height;
  hResolution = info.hResolution;
  vResolution = info.vResolution;
  rowBytes = rb;
  if (reuse) return;
  ReleaseStorage();
  // Rows narrower than the pixels they must hold would let walkers run past the block.
  const uint64_t packedRow = (static_cast<uint64_t>(width) * LBitsPerPixel(format) + 7) / 8;
  // The limit is divided by the height rather than the row multiplied by it, so the test itself
  // can't overflow and the product below stays within kMaxPixelBytes.
  if (rb == 0 || rb < packedRow || rb > kMaxPixelBytes / static_cast<uint64_t>(height)) {
    Reset();
    return;
  }
  auto* storage = new LPixelStorage(rb * static_cast<uint64_t>(height));
  if (!storage->pixelStart) {
    delete storage;
    Reset();
    return;
  }
  m_storage = storage;
}

void LBitmap::Create(int32_t w, int32_t h, LPixelFormat f) {
  LBitmapInfo info;
  info.Init(f, w, h);
  Allocate(info, 0);
}

// Changes the description without allocating. The block survives when format and size are the same
// and the rows are no longer than before, or when it is still a good fit; otherwise it goes and
// the next LockPixels makes another.
void LBitmap::SetInfo(const LBitmapInfo& info) {
  if (!info.IsValidGeometry()) {
    ReleaseStorage();
  } else if (info.format == format && info.width == width && info.height == height && info.rowBytes <= rowBytes) {
    // same geometry: the storage stays
  } else if (!CanReuseStorage(info, info.rowBytes)) {
    ReleaseStorage();
  }
  static_cast<LBitmapInfo&>(*this) = info;
}

// With storage present this only reports whether it has pixels. Otherwise it creates the block
// with the computed row length, replacing whatever rowBytes held.
bool LBitmap::LockPixels() {
  if (m_storage) return m_storage->pixelStart != nullptr;
  if (!IsValidGeometry()) return false;
  uint64_t rb = ComputeRowBytes();
  if (rb == 0 || rb > kMaxPixelBytes / static_cast<uint64_t>(height)) return false;
  auto* storage = new LPixelStorage(rb * static_cast<uint64_t>(height));
  if (!storage->pixelStart) {
    delete storage;
    return false;
  }
  // Storage and row length must be in place before Fill, which would otherwise find no storage and
  // call LockPixels again.
  m_storage = storage;
  rowBytes = rb;
  // Pixels that were never written show up as opaque magenta.
  Fill(0xFFFF00FFu);
  return true;
}

uint8_t* LBitmap::GetPixels() {
  if (!m_storage || !m_storage->pixelStart) {
    if (!LockPixels()) return nullptr;
  }
  return m_storage->pixelStart;
}

uint8_t* LBitmap::GetLastRow() {
  if (!m_storage || !m_storage->pixelStart || height <= 0) return nullptr;
  return m_storage->pixelStart + static_cast<uint64_t>(height - 1) * rowBytes;
}

// --- single-pixel readers and writers ---------------------------------------------------------

namespace {

// Nearest 8-bit value of a 5- or 6-bit channel.
inline uint32_t Near5(uint32_t v) { return (v * 255 + 15) / 31; }
// Adding half the divisor first rounds to nearest: 32 gives 8191 / 63 = 130, where the exact value
// is 129.5.
inline uint32_t Near6(uint32_t v) { return (v * 255 + 31) / 63; }
// Put together from single bytes, low byte first, so neither the alignment of p nor the machine's
// byte order matters.
inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void Store16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// The 32- and 24-bit names give the byte order in memory: here blue is at p[0] and alpha at p[3].
// Formats without alpha read as opaque.
uint32_t ReadBGRA32(const uint8_t* p) { return Argb(p[3], p[2], p[1], p[0]); }
uint32_t ReadBGR24(const uint8_t* p) { return Argb(255, p[2], p[1], p[0]); }
uint32_t ReadRGB565(const uint8_t* p) {
  uint32_t v = Load16(p);
  return Argb(255, Near5(v >> 11), Near6((v >> 5) & 63), Near5(v & 31));
}
uint32_t ReadARGB1555(const uint8_t* p) {
  uint32_t v = Load16(p);
  return Argb(v & 0x8000 ? 255 : 0, Near5((v >> 10) & 31), Near5((v >> 5) & 31), Near5(v & 31));
}
uint32_t ReadXRGB1555(const uint8_t* p) { return ReadARGB1555(p) | 0xFF000000u; }
uint32_t ReadRGBA32(const uint8_t* p) { return Argb(p[3], p[0], p[1], p[2]); }
uint32_t ReadRGB24(const uint8_t* p) { return Argb(255, p[0], p[1], p[2]); }
// Never touches the pointer, which also makes it a harmless reader for an empty cursor.
uint32_t ReadRaw4(const uint8_t*) { return 0xFFFF00FFu; }
// The raw byte comes back in the low bits with alpha 0; WriteRaw8 stores those same bits, so a
// value survives reading and writing.
uint32_t ReadRaw8(const uint8_t* p) { return p[0]; }

void WriteBGRA32(uint8_t* p, const uint32_t* v) {
  p[0] = static_cast<uint8_t>(*v);
  p[1] = static_cast<uint8_t>(*v >> 8);
  p[2] = static_cast<uint8_t>(*v >> 16);
  p[3] = static_cast<uint8_t>(*v >> 24);
}
void WriteBGR24(uint8_t* p, const uint32_t* v) {
  p[0] = static_cast<uint8_t>(*v);
  p[1] = static_cast<uint8_t>(*v >> 8);
  p[2] = static_cast<uint8_t>(*v >> 16);
}
// The low bits are cut off, not rounded: 200 is stored as 25 and reads back as 206, which is
// stored as 25 again, so repeated passes don't drift.
void WriteRGB565(uint8_t* p, const uint32_t* v) {
  uint32_t r = (*v >> 16) & 0xFF, g = (*v >> 8) & 0xFF, b = *v & 0xFF;
  Store16(p, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}
// Alpha keeps only its top bit: 128 and above is stored as opaque, anything lower as transparent.
void WriteARGB1555(uint8_t* p, const uint32_t* v) {
  uint32_t a = *v >> 24, r = (*v >> 16) & 0xFF, g = (*v >> 8) & 0xFF, b = *v & 0xFF;
  Store16(p, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}
void WriteRGBA32(uint8_t* p, const uint32_t* v) {
  p[0] = static_cast<uint8_t>(*v >> 16);
  p[1] = static_cast<uint8_t>(*v >> 8);
  p[2] = static_cast<uint8_t>(*v);
  p[3] = static_cast<uint8_t>(*v >> 24);
}
void WriteRGB24(uint8_t* p, const uint32_t* v) {
  p[0] = static_cast<uint8_t>(*v >> 16);
  p[1] = static_cast<uint8_t>(*v >> 8);
  p[2] = static_cast<uint8_t>(*v);
}
void WriteNothing(uint8_t*, const uint32_t*) {}
void WriteRaw8(uint8_t* p, const uint32_t* v) { p[0] = static_cast<uint8_t>(*v); }

}  // namespace

LPixelReader LGetPixelReader(LPixelFormat format) {
  switch (format) {
    case kPixelBGRA32: return ReadBGRA32;
    case kPixelBGR24: return ReadBGR24;
    case kPixelRGB565: return ReadRGB565;
    case kPixelARGB1555: return ReadARGB1555;
    case kPixelXRGB1555: return ReadXRGB1555;
    case kPixelRGBA32: return ReadRGBA32;
    case kPixelRGB24: return ReadRGB24;
    case kPixelRaw8: return ReadRaw8;
    default: return ReadRaw4;
  }
}

LPixelWriter LGetPixelWriter(LPixelFormat format) {
  switch (format) {
    case kPixelBGRA32: return WriteBGRA32;
    case kPixelBGR24: return WriteBGR24;
    case kPixelRGB565: return WriteRGB565;
    // Both 1555 formats share a writer. The top bit it stores is ignored by ReadXRGB1555, which
    // forces alpha to 255.
    case kPixelARGB1555:
    case kPixelXRGB1555: return WriteARGB1555;
    case kPixelRGBA32: return WriteRGBA32;
    case kPixelRGB24: return WriteRGB24;
    case kPixelRaw8: return WriteRaw8;
    default: return WriteNothing;
  }
}

// --- walkers ---------------------------------------------------------------------------------

void LPixelCursor::Empty() { *this = LPixelCursor(); reader = ReadRaw4; writer = WriteNothing; }

// Starts from Empty and sets pixelCount only after all checks have passed, so a refused request
// leaves a cursor with no pixels instead of an error. GetPixels may allocate here when the bitmap
// has a description only.
void LPixelCursor::InitReadRect(LBitmap& bitmap, int x, int y, int w, int h, int orientation) {
  Empty();
  if (!bitmap.IsValidGeometry()) return;
  uint8_t* pixels = bitmap.GetPixels();
  if (!pixels) return;
  const uint64_t R64 = bitmap.rowBytes;
  if (R64 * static_cast<uint64_t>(bitmap.height) > 0x7FFFFFFEull) return;
  // Compares x with width - w instead of x + w with width, since the sum could overflow for large
  // arguments.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > bitmap.width - w || y > bitmap.height - h) return;
  const int32_t b = LBytesPerPixel(bitmap.format);
  const int32_t R = static_cast<int32_t>(R64);
  uint8_t* topLeft = pixels + static_cast<int64_t>(y) * R + static_cast<int64_t>(x) * b;
  const int64_t right = static_cast<int64_t>(w - 1) * b;
  const int64_t bottom = static_cast<int64_t>(h - 1) * R;
  int64_t startOffset = 0;
  // Only the low three bits count. Orientations 0, 2, 5 and 7 run along rows, and 1, 3, 4 and 6
  // run along columns, so there a line is h pixels long. startOffset picks the corner where the
  // walk begins.
  switch (orientation & 7) {
    case 0: pixelStep = b; lineStride = R; runLength = w; break;
    case 1: startOffset = right; pixelStep = R; lineStride = -b; runLength = h; break;
    case 2: startOffset = right + bottom; pixelStep = -b; lineStride = -R; runLength = w; break;
    case 3: startOffset = bottom; pixelStep = -R; lineStride = b; runLength = h; break;
    case 4: pixelStep = R; lineStride = b; runLength = h; break;
    case 5: startOffset = bottom; pixelStep = b; lineStride = -R; runLength = w; break;
    case 6: startOffset = right + bottom; pixelStep = -R; lineStride = -b; runLength = h; break;
    default: startOffset = right; pixelStep = -b; lineStride = R; runLength = w; break;
  }
  pixelCount = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  // What is left to add after a full run of steps. For 4 by 3 pixels of 24 bits with 12-byte rows,
  // orientation 1 starts at 9 with step 12 and stride -3, so the adjustment is -3 - 36 = -39.
  // After the pixel at 33, the step to 45 and the adjustment lead to 6, the top of the next column
  // to the left.
  lineAdjust = static_cast<int32_t>(lineStride - static_cast<int64_t>(pixelStep) * static_cast<int64_t>(runLength));
  start = current = topLeft + startOffset;
  reader = LGetPixelReader(bitmap.format);
}

void LPixelCursor::InitRead(LBitmap& bitmap, int orientation) {
  Empty();
  if (!bitmap.IsValidGeometry() || !bitmap.GetPixels() || bitmap.rowBytes > 0x7FFFFFFEull) return;
  InitReadRect(bitmap, 0, 0, bitmap.width, bitmap.height, orientation);
}

void LPixelCursor::InitWriteRect(LBitmap& bitmap, int x, int y, int w, int h, int orientation) {
  InitReadRect(bitmap, x, y, w, h, orientation);
  // A zero pixelCount means the rectangle was refused; the writer then stays the one that does
  // nothing.
  if (pixelCount) writer = LGetPixelWriter(bitmap.format);
}

void LPixelCursor::Advance() {
  if (visited >= pixelCount) return;
  ++visited;
  ++runPosition;
  if (visited >= pixelCount) return;  // never step past the last pixel
  current += pixelStep;
  // The step just taken overshot the end of the line; lineAdjust takes it back and moves to the
  // next line.
  if (runPosition == runLength) {
    runPosition = 0;
    current += lineAdjust;
  }
}

void LRowCursor::Init(LBitmap& bitmap) {
  *this = LRowCursor();
  if (!bitmap.IsValid() || bitmap.rowBytes == 0) return;
  uint8_t* pixels = bitmap.GetPixels();
  if (!pixels) return;
  first = current = pixels;
  // The start of the last row, not the end of the block.
  last = bitmap.GetLastRow();
  rowBytes = bitmap.rowBytes;
}

// --- pixels ----------------------------------------------------------------------------------

void LBitmap::Clear() {
  if (!IsValidGeometry()) return;
  uint8_t* p = GetPixels();
  if (p) std::memset(p, 0, static_cast<size_t>(static_cast<uint64_t>(height) * rowBytes));
}

// Returns 0 when filled, 1 when cancelled (the rows not yet reached keep their old content) and 2
// when there are no pixels to fill.
int LBitmap::FillWith(LWaitHandler* handler, uint32_t colour) {
  if (!IsValidGeometry() || (!m_storage && !LockPixels()) || !IsValid()) return 2;
  // Cancellation is asked for every 500 rows, or every hundredth of the height when that is more:
  // 80000 rows give 800. A bitmap under 500 rows never asks.
  const int32_t every = std::max(500, height / 100);
  const bool keepsAlpha = format == kPixelBGRA32 || format == kPixelARGB1555 || format == kPixelRGBA32;
  // A colour whose stored bytes are all zero needs only a memset. Where the format stores no
  // alpha, opaque black counts too.
  if (colour == 0 || (!keepsAlpha && (colour & 0xFFFFFF) == 0)) {
    Clear();
    return 0;
  }
  // Only the first row goes through the format's writer; the others are byte copies of it, padding
  // included.
  LPixelCursor row;
  row.InitWriteRect(*this, 0, 0, width, 1, 0);
  for (; row.More(); row.Advance()) row.Write(colour);
  uint8_t* first = GetPixels();
  if (!first) return 2;
  for (int32_t r = 1; r < height; ++r) {
    if ((r + 1) % every == 0 && handler && handler->Idle()) return 1;
    std::memcpy(first + static_cast<uint64_t>(r) * rowBytes, first, static_cast<size_t>(rowBytes));
  }
  return 0;
}

int LBitmap::Fill(uint32_t colour) {
  LBlockingWaitHandler never;
  return FillWith(&never, colour);
}

// Returns false when either side has no storage or when format or size differ; it never converts
// or resizes. Two bitmaps on the same storage count as copied.
bool LCopyPixelsSameFormat(LBitmap& destination, const LBitmap& source) {
  if (destination.Storage() && destination.Storage() == source.Storage()) return true;
  if (!destination.Storage() || !source.Storage() || destination.format != source.format ||
      destination.width != source.width || destination.height != source.height)
    return false;
  const uint8_t* from = source.GetPixels();
  uint8_t* to = destination.LockPixels() ? destination.GetPixels() : nullptr;
  if (!from || !to) return true;
  if (destination.rowBytes == source.rowBytes) {
    std::memcpy(to, from, static_cast<size_t>(static_cast<uint64_t>(source.height) * source.rowBytes));
    return true;
  }
  LRowCursor src, dst;
  src.Init(const_cast<LBitmap&>(source));
  dst.Init(destination);
  // Row lengths may differ in padding, so only the shorter one is copied and neither block is
  // overrun.
  const size_t n = static_cast<size_t>(std::min(source.rowBytes, destination.rowBytes));
  for (; src.Inside() && dst.Inside(); src.Next(), dst.Next()) std::memcpy(dst.current, src.current, n);
  return true;
}

// A destination that already has the same format and size keeps its block and row length;
// otherwise Allocate takes over the source's description.
bool LBitmap::CopyFrom(const LBitmap& source) {
  if (!source.m_storage) return false;
  if (m_storage == source.m_storage) return true;
  if (!(IsValid() && format == source.format && width == source.width && height == source.height)) {
    Allocate(source.Info(), 0);
    if (!IsValid()) return false;
  }
  return LCopyPixelsSameFormat(*this, source);
}

// Hands the block over when it is marked movable and copies the pixels otherwise; either way other
// ends up empty. When other holds no pixels, this bitmap stays as it was.
void LBitmap::MoveFrom(LBitmap& other) {
  if (&other == this) return;
  if (other.m_storage && other.IsValidGeometry() && other.m_storage->movable) {
    static_cast<LBitmapInfo&>(*this) = other.Info();
    SetStorage(other.m_storage);
    // Cleared before other can release it, so that the block has one owner.
    other.m_storage = nullptr;
    static_cast<LBitmapInfo&>(other) = LBitmapInfo();
    return;
  }
  if (other.m_storage && other.IsValidGeometry()) CopyFrom(other);
  other.Reset();
}

// Create replaces this bitmap's content before source is converted, so source should be another
// object.
bool LBitmap::FlattenOnto(const LBitmap& source, uint32_t colour) {
  Create(source.width, source.height, kPixelBGRA32);
  if (!IsValid()) return false;
  hResolution = source.hResolution;
  vResolution = source.vResolution;
  if (!ConvertFrom(source)) return false;
  uint8_t* pixels = GetPixels();
  // This value takes a path without blending: the converted colours stay and only alpha is set.
  if (colour == 0xFFFFFFFFu) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* p = pixels + static_cast<uint64_t>(y) * rowBytes;
      for (int32_t x = 0; x < width; ++x) p[x * 4 + 3] = 255;
    }
    return true;
  }
  // In the order blue, green, red, to match the bytes of a BGRA pixel.
  const int32_t bg[3] = {static_cast<int32_t>(colour & 0xFF), static_cast<int32_t>((colour >> 8) & 0xFF),
                         static_cast<int32_t>((colour >> 16) & 0xFF)};
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = pixels + static_cast<uint64_t>(y) * rowBytes;
    for (int32_t x = 0; x < width; ++x, p += 4) {
      // Spreads alpha 0 to 255 over 0 to 65535. With the 255 added below, alpha 255 gives the
      // source value exactly and alpha 0 the background. Black at alpha 128 on a background of 255
      // gives (-255 * 32896 + 255) >> 16 = -128, so 127.
      const int32_t k = p[3] * 257;
      for (int c = 0; c < 3; ++c) {
        // Arithmetic shift floors the negative products as the formula asks.
        p[c] = static_cast<uint8_t>(bg[c] + (((p[c] - bg[c]) * k + 255) >> 16));
      }
      p[3] = 255;
    }
  }
  return true;
}

// --- resizing --------------------------------------------------------------------------------

void LBitmap::ResizeTo(LBitmap& destination, int32_t w, int32_t h, bool keepAspect, int mode) const {
  if (!IsValid()) {
    destination.Reset();
    return;
  }
  if (keepAspect) {
    // The smaller ratio makes both sides fit: 4000 by 3000 into 800 by 800 gives 0.2, hence 800 by
    // 600.
    double s = std::min(static_cast<double>(w) / width, static_cast<double>(h) / height);
    w = static_cast<int32_t>(width * s + 0.5);
    if (w == 0) {
      w = 1;
      h = height / width;
    } else {
      h = static_cast<int32_t>(s * height + 0.5);
      if (h == 0) {
        h = 1;
        w = width / height;
      }
    }
  }
  if (w < 1 || h < 1) {
    destination.Reset();
    return;
  }
  destination.Create(w, h, format);
  if (!destination.IsValid()) return;
  destination.hResolution = hResolution;
  destination.vResolution = vResolution;
  // Relies on the order of the format constants. For formats outside the range, and for modes
  // other than 0 and 1, the destination is allocated but no pixels are written.
  if (format < kPixelBGRA32 || format > kPixelRGB24) return;
  if (mode == 1) destination.ScaleSmoothFrom(*this);
  else if (mode == 0) destination.ResampleNearestFrom(*this);
}

int LBitmap::ResampleNearestFrom(const LBitmap& source) {
  LBlockingWaitHandler never;
  // The huge width and height stand for the whole source, as ResampleFrom cuts them to its size.
  return ResampleFrom(source, 0, 0, 4294967295.0, 4294967295.0, &never);
}

int LBitmap::ResampleFrom(const LBitmap& source, double x, double y, double w, double h, LWaitHandler* handler) {
  int b;
  switch (source.format) {
    case kPixelBGRA32:
    case kPixelRGBA32: b = 4; break;
    case kPixelBGR24: b = 3; break;
    case kPixelRGB565:
    case kPixelARGB1555:
    case kPixelXRGB1555: b = 2; break;
    default: return 2;
  }
  if (handler && handler->Idle()) return 1;
  // A lambda, so that each of its exits still passes the progress report below.
  auto kernel = [&]() -> int {
    if (!IsValid() || !source.IsValid() || format != source.format) return 2;
    const double sw = source.width, sh = source.height;
    // A source rectangle that reaches past the right edge is cut there; the next line does the
    // same at the bottom.
    const double ew = sw < w + x ? sw - x : w;
    const double eh = sh < h + y ? sh - y : h;
    std::vector<int64_t> cols(static_cast<size_t>(width)), rows(static_cast<size_t>(height));
    // Samples at the centre of each destination pixel: 10 source columns onto 4 give 1.25, 3.75,
    // 6.25 and 8.75, so columns 1, 3, 6 and 8. Both tables are worked out once, which leaves only
    // lookups and copies in the pixel loop.
    for (int32_t i = 0; i < width; ++i) cols[i] = static_cast<int64_t>((i + 0.5) * ew / width + x);
    for (int32_t j = 0; j < height; ++j) rows[j] = static_cast<int64_t>((j + 0.5) * eh / height + y);
    const uint8_t* src = source.GetPixels();
    uint8_t* dst = GetPixels();
    if (!src || !dst) return 2;
    for (int32_t j = 0; j < height; ++j) {
      if (rows[j] < 0 || rows[j] >= source.height) return 0;
      const uint8_t* srow = src + static_cast<uint64_t>(rows[j]) * source.rowBytes;
      uint8_t* drow = dst + static_cast<uint64_t>(j) * rowBytes;
      for (int32_t i = 0; i < width; ++i) {
        if (cols[i] < 0 || cols[i] >= source.width) return 2;
        std::memcpy(drow + static_cast<size_t>(i) * b, srow + static_cast<size_t>(cols[i]) * b, static_cast<size_t>(b));
      }
    }
    return 0;
  };
  int result = kernel();
  if (handler) handler->SetProgress(1.0);
  return result;
}
