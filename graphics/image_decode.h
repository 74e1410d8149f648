#pragma once
// Image file decoding into BGRA32 bitmaps (straight alpha, row 0 on top) and PNG writing.
// Read formats: PNG (every bit depth, palette, grey, interlaced, 16-bit), JPEG (baseline,
// progressive, grey, RGB, CMYK and inverted CMYK), the icon and cursor files (.ico, .cur)
// whose images are PNG or device-independent bitmaps of 1, 4, 8, 24 or 32 bits, icon families
// (.icns) whose images are PNG, and TIFF (the first image, through libtiff).
//
// Every decoder refuses (result 2, bitmap empty) a damaged, truncated or hostile file: it
// checks the dimensions against a pixel limit before it allocates, never reads past its input,
// and treats image data that ends before the picture does as damage.
// The functions are reentrant; any thread may decode into its own bitmap.

#include <cstddef>
#include <cstdint>

#include "graphics/bitmap.h"

class LWaitHandler;

// Default ceiling of width x height for every decoder: 100 megapixels (400 MB as BGRA32).
inline constexpr uint64_t kImageMaxPixels = 100'000'000;
// Largest image file read into memory.
inline constexpr uint64_t kImageMaxFileBytes = 256ull << 20;

enum class LImageKind { Unknown, Png, Jpeg, Icon, Cursor, Icns, Tiff };
LImageKind LSniffImage(const uint8_t* data, size_t size);

// Each returns 0 when decoded, 2 when refused. bitsPerPixel (may be null) receives the file's
// own depth as the decoded image presents it: 24 for opaque colour, 32 with alpha, 8 for grey.
int LDecodePng(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel,
               uint64_t maxPixels = kImageMaxPixels);
int LDecodeJpeg(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel,
                uint64_t maxPixels = kImageMaxPixels);
// The largest image of an icon or cursor file (the first of equal ones).
int LDecodeIconFile(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel,
                    uint64_t maxPixels = kImageMaxPixels);
// The largest PNG image of an icon family (the first of equal ones); families holding no PNG
// image are refused.
int LDecodeIcns(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel,
                uint64_t maxPixels = kImageMaxPixels);
int LDecodeTiff(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel,
                uint64_t maxPixels = kImageMaxPixels);
// By content, whatever the file's name says.
int LDecodeImageBytes(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel,
                      uint64_t maxPixels = kImageMaxPixels);

// Pixels per metre from dots per inch, as the bitmap header keeps them.
int32_t LDpiToPixelsPerMetre(double dpi);

struct LImageDecodeRequest {
  int fd = -1;
  LBitmap* bitmap = nullptr;
  int bitsPerPixel = 0;
};
// Decodes the open file from its start: 0 done, 1 cancelled by the handler, 2 not decodable.
// Shows "Decoding JPEG image" as the handler's status line 0.
int LDecodeImageFile(LWaitHandler* handler, LImageDecodeRequest& request);

// Reads the hot spot of the first image of a cursor file, under a shared lock (3 s time-out).
// False when the file is missing, unreadable, locked, too short, not a cursor or has no image.
bool LReadCursorHotSpot(const char* path, int* x, int* y);
// The same over bytes already in memory.
bool LParseCursorHotSpot(const uint8_t* data, size_t size, int* x, int* y);

// Writes a BGRA32 bitmap (straight alpha) as an 8-bit RGBA PNG, with its resolution (pHYs) when
// the bitmap has one. False on any failure; a partly written file is removed.
bool LWritePngFile(const LBitmap& bitmap, const char* path);
