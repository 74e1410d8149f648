#pragma once
// LBitmap: a raster image in memory, a header describing the pixel layout and an owned block of
// pixel memory. Row 0 is the top row at the lowest address; rows follow at row-bytes intervals.
// The canonical pixel value is 0xAARRGGBB (stored as bytes B, G, R, A, which is BGRA32). The
// class neither premultiplies nor un-premultiplies alpha: decoded and converted bitmaps hold
// straight colour, and the bridge to drawing surfaces (graphics/image.h) converts.
//
// Thread rule: a bitmap and its storage belong to one thread at a time; no locks are taken.

#include <cstddef>
#include <cstdint>

class LWaitHandler;

using LPixelFormat = int32_t;
enum : LPixelFormat {
  kPixelNone = -1,
  kPixelBGRA32 = 0,
  kPixelBGR24 = 1,
  kPixelRGB565 = 2,
  kPixelARGB1555 = 3,
  kPixelXRGB1555 = 4,
  kPixelRGBA32 = 5,
  kPixelRGB24 = 6,
  kPixelRaw4 = 7,
  kPixelRaw8 = 8,
};

// Bits per pixel of a format code (0 for codes outside -1..8 and for -1); bytes per pixel
// (1 for unknown codes, as the Raw4 walker steps).
int LBitsPerPixel(LPixelFormat format);
int LBytesPerPixel(LPixelFormat format);

struct LBitmapInfo {
  LPixelFormat format = kPixelNone;
  int32_t width = 0;
  int32_t height = 0;
  int32_t hResolution = 0;  // pixels per metre, 0 when not set
  int32_t vResolution = 0;
  uint64_t rowBytes = 0;

  void Init(LPixelFormat f, int32_t w, int32_t h);
  void Set(LPixelFormat f, int32_t w, int32_t h, uint64_t rb);
  // width x bits per pixel / 8, rounded up to a multiple of 4 bytes.
  uint64_t ComputeRowBytes() const;
  void UpdateRowBytes() { rowBytes = ComputeRowBytes(); }
  bool IsValidGeometry() const { return format != kPixelNone && width > 0 && height > 0; }
};

// Heap pixel memory, owned by exactly one bitmap. The pixel start is 64-byte aligned; new
// memory is not cleared. Large requests go through LAllocateChecked and may be refused.
class LPixelStorage {
 public:
  explicit LPixelStorage(uint64_t size);
  virtual ~LPixelStorage();
  LPixelStorage(const LPixelStorage&) = delete;
  LPixelStorage& operator=(const LPixelStorage&) = delete;

  // True when kind is 1 and size >= n >= size / 2.
  virtual bool CanHold(int kind, uint64_t n) const;

  uint8_t* pixelStart = nullptr;
  int32_t kind = 1;
  bool movable = true;
  uint8_t* rawBlock = nullptr;
  uint64_t size = 0;
};

class LBitmap : public LBitmapInfo {
 public:
  static constexpr uint64_t kMaxPixelBytes = 0xFFFFFFFFull;

  LBitmap() = default;
  ~LBitmap() { ReleaseStorage(); }
  LBitmap(const LBitmap&) = delete;
  LBitmap& operator=(const LBitmap&) = delete;

  bool IsValid() const { return m_storage && IsValidGeometry(); }
  const LBitmapInfo& Info() const { return *this; }
  LPixelStorage* Storage() const { return m_storage; }

  // Geometry and memory. Allocate leaves the bitmap empty on an invalid geometry, on more than
  // 0xFFFFFFFF bytes, or when memory cannot be had; storage needing between half and all of the
  // present bytes is reused with its old content.
  void Allocate(const LBitmapInfo& info, uint64_t rowBytesOverride = 0);
  void Create(const LBitmapInfo& info) { Allocate(info, 0); }
  void Create(int32_t w, int32_t h, LPixelFormat f);
  void SetInfo(const LBitmapInfo& info);
  void Reset();
  bool CanReuseStorage(const LBitmapInfo& info, uint64_t rb) const;
  void SetStorage(LPixelStorage* storage);
  void ReleaseStorage();
  // Pixel memory for a described bitmap without storage, filled with opaque magenta.
  bool LockPixels();
  uint8_t* GetPixels();
  const uint8_t* GetPixels() const { return const_cast<LBitmap*>(this)->GetPixels(); }
  uint8_t* GetLastRow();

  // Pixels.
  void Clear();
  // 0 done, 1 cancelled by the handler (remaining rows keep their content), 2 invalid bitmap.
  int FillWith(LWaitHandler* handler, uint32_t colour);
  int Fill(uint32_t colour);
  bool CopyFrom(const LBitmap& source);
  // 1 converted, 0 not possible (different size, no converter, no memory).
  int ConvertFrom(const LBitmap& source);
  // mode 0 nearest, 1 smooth; other modes leave the destination allocated but not set.
  void ResizeTo(LBitmap& destination, int32_t w, int32_t h, bool keepAspect, int mode) const;
  // Nearest-neighbour resampling of a source rectangle into this bitmap (already allocated in
  // the source's format): 0 done, 1 cancelled, 2 failed or format not handled.
  int ResampleFrom(const LBitmap& source, double x, double y, double w, double h, LWaitHandler* handler);
  int ResampleNearestFrom(const LBitmap& source);
  // Smooth (filtered) scaling into this bitmap, allocated at its target size; source formats 0-6.
  void ScaleSmoothFrom(const LBitmap& source);
  bool DrawScaledFrom(const LBitmap& source);

  // This bitmap becomes a BGRA32 copy of the source laid over an opaque colour 0xRRGGBB;
  // 0xFFFFFFFF only makes the pixels opaque. False when memory cannot be had.
  bool FlattenOnto(const LBitmap& source, uint32_t colour);
  // Takes the other's header and storage, leaving the other empty.
  void MoveFrom(LBitmap& other);

 private:
  LPixelStorage* m_storage = nullptr;
};

// Copies pixels between two bitmaps of one format and size; false when they differ.
bool LCopyPixelsSameFormat(LBitmap& destination, const LBitmap& source);

using LPixelReader = uint32_t (*)(const uint8_t* pixel);
using LPixelWriter = void (*)(uint8_t* pixel, const uint32_t* value);
LPixelReader LGetPixelReader(LPixelFormat format);
LPixelWriter LGetPixelWriter(LPixelFormat format);

// Walks the pixels of a bitmap or a rectangle of it in one of eight orientations (0 = rows left
// to right, top row first). Empty (visits nothing) when the conditions are not met.
struct LPixelCursor {
  uint64_t pixelCount = 0;
  uint64_t runLength = 0;
  int32_t lineAdjust = 0;
  int32_t pixelStep = 0;
  int32_t lineStride = 0;
  uint64_t visited = 0;
  uint8_t* current = nullptr;
  uint64_t runPosition = 0;
  LPixelReader reader = nullptr;
  uint8_t* start = nullptr;
  LPixelWriter writer = nullptr;

  void InitRead(LBitmap& bitmap, int orientation);
  void InitReadRect(LBitmap& bitmap, int x, int y, int w, int h, int orientation);
  void InitWriteRect(LBitmap& bitmap, int x, int y, int w, int h, int orientation);

  bool More() const { return visited < pixelCount; }
  uint32_t Read() const { return reader(current); }
  void Write(uint32_t value) const { writer(current, &value); }
  void Advance();

 private:
  void Empty();
};

struct LRowCursor {
  uint8_t* first = nullptr;
  uint8_t* last = nullptr;
  uint8_t* current = nullptr;
  uint64_t rowBytes = 0;

  void Init(LBitmap& bitmap);
  void InitLocked(LBitmap& bitmap) { Init(bitmap); }
  bool Inside() const { return current && current >= first && current <= last; }
  void Next() { current += rowBytes; }
};
