// TIFF files through libtiff, read from memory: the first image, in any layout libtiff's RGBA
// reader takes, bounded by the pixel limit before anything is allocated and by a cap on every
// allocation libtiff makes itself. Damage anywhere in the image refuses the file.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cstdio>

#include "graphics/bitmap_surface.h"
#include "graphics/image_decode.h"

namespace {

struct TiffInput {
  const uint8_t* data;
  size_t size;
  uint64_t position;
};

tsize_t TiffRead(thandle_t handle, tdata_t buffer, tsize_t n) {
  auto* in = static_cast<TiffInput*>(handle);
  if (n <= 0 || in->position >= in->size) return 0;
  const uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(n), in->size - in->position);
  std::memcpy(buffer, in->data + in->position, take);
  in->position += take;
  return static_cast<tsize_t>(take);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* in = static_cast<TiffInput*>(handle);
  uint64_t base = whence == SEEK_CUR ? in->position : whence == SEEK_END ? in->size : 0;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  in->position = base + offset;
  return in->position;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffInput*>(handle)->size; }
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

// Errors are counted, never printed: any error refuses the file. So does any warning but the
// one about tags libtiff does not know (common and harmless): libtiff warns, and goes on with
// guessed values, when strip or tile tables are missing or do not fit the picture, which would
// turn data that ends early into a picture of guesses.
int TiffError(TIFF*, void* user, const char*, const char*, va_list) {
  ++*static_cast<int*>(user);
  return 1;
}
int TiffWarning(TIFF*, void* user, const char*, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  if (!std::strstr(text, "Unknown field with tag")) ++*static_cast<int*>(user);
  return 1;
}

// The largest single allocation libtiff may make on its own (strip and tile buffers).
constexpr tmsize_t kTiffMaxAllocation = 256 << 20;

}  // namespace

int LDecodeTiff(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel, uint64_t maxPixels) {
  bitmap.Reset();
  if (!data || LSniffImage(data, size) != LImageKind::Tiff) return 2;
  TiffInput input{data, size, 0};
  int errors = 0;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return 2;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffMaxAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &errors);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, &errors);
  TIFF* tiff = TIFFClientOpenExt("image", "rm", &input, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                 TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return 2;
  uint32_t w = 0, h = 0;
  uint16_t extra = 0, samples = 1, unit = RESUNIT_INCH;
  uint16_t* extraTypes = nullptr;
  float xres = 0, yres = 0;
  int result = 2;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
  char why[1024];
  // The RGBA reader needs rows of exactly 4 x width bytes, which BGRA32 has.
  if (errors == 0 && w > 0 && h > 0 && static_cast<uint64_t>(w) * h <= maxPixels && w <= 0x7FFFFFFF / 4 &&
      TIFFRGBAImageOK(tiff, why)) {
    bitmap.Create(static_cast<int32_t>(w), static_cast<int32_t>(h), kPixelBGRA32);
    uint8_t* pixels = bitmap.IsValid() && bitmap.rowBytes == 4ull * w ? bitmap.GetPixels() : nullptr;
    if (pixels && TIFFReadRGBAImageOriented(tiff, w, h, reinterpret_cast<uint32_t*>(pixels), ORIENTATION_TOPLEFT, 1) &&
        errors == 0) {
      // The reader gives words 0xAABBGGRR with premultiplied colour: bytes R, G, B, A here.
      for (uint64_t i = 0; i < static_cast<uint64_t>(w) * h; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
      LUnpremultiplyBitmap(bitmap);
      if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres)) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (unit != RESUNIT_NONE && xres > 0 && yres > 0) {
          bitmap.hResolution = LDpiToPixelsPerMetre(xres * perInch);
          bitmap.vResolution = LDpiToPixelsPerMetre(yres * perInch);
        }
      }
      if (bitsPerPixel) *bitsPerPixel = extra > 0 ? 32 : samples >= 3 ? 24 : 8;
      result = 0;
    }
  }
  TIFFClose(tiff);
  if (result != 0) bitmap.Reset();
  return result;
}
