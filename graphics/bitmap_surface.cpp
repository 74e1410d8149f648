// Bitmap to surface and back: the two converters, then the in-place premultiplication used by the
// bitmap paint devices. Conversion is by 32-bit words on the surface side (cairo's native-endian
// 0xAARRGGBB) and by bytes on the bitmap side, so the byte order is right on any machine.
#include "graphics/bitmap_surface.h"

#include <cairo.h>

#include <array>
#include <cstring>

#include "foundation/threads/wait_handler.h"
#include "graphics/bitmap.h"

namespace {

// Tables of c x a / 255 and c x 255 / a, each rounded to nearest.
struct AlphaTables {
  // Both tables are indexed [alpha][colour], so a pixel's three colour bytes share one row.
  std::array<std::array<uint8_t, 256>, 256> multiply;
  std::array<std::array<uint8_t, 256>, 256> divide;
  AlphaTables() {
    for (uint32_t a = 0; a < 256; ++a) {
      for (uint32_t c = 0; c < 256; ++c) {
        // Colour 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
        multiply[a][c] = static_cast<uint8_t>((c * a + 127) / 255);
        // The way back is lossy: 100 at alpha 128 gives (25500 + 64) / 128 = 199, not 200. Alpha 0
        // has no colour to recover and maps to 0.
        uint32_t d = a == 0 ? 0 : (c * 255 + a / 2) / a;
        // A colour above its alpha is not valid premultiplied data and would overflow the byte:
        // 200 at alpha 100 gives 510, held at 255.
        divide[a][c] = static_cast<uint8_t>(d > 255 ? 255 : d);
      }
    }
  }
};

// Built on the first call and shared by both directions from then on.
const AlphaTables& Tables() {
  static const AlphaTables tables;
  return tables;
}

constexpr int kRowsPerIdle = 256;

}  // namespace

// Returns 0 when done, 1 when the handler cancels, 2 on failure. A cancel before the first row
// leaves the bitmap as it was; a later one leaves the rows converted so far, with the rest
// unconverted.
int LSetBitmapFromSurface(LWaitHandler* handler, LBitmap& bitmap, cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return 2;
  if (handler && handler->Idle()) return 1;
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0) return 2;
  cairo_format_t format = cairo_image_surface_get_format(surface);
  cairo_surface_t* source = surface;
  cairo_surface_t* redrawn = nullptr;
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
    // Other layouts are drawn onto transparent black.
    redrawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(redrawn);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo reports a failed creation through an error surface on which drawing does nothing, so
    // one status check after the calls covers it.
    if (cairo_surface_status(redrawn) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(redrawn);
      return 2;
    }
    source = redrawn;
    format = CAIRO_FORMAT_ARGB32;
  }
  // Pending drawing must reach the image memory before it is read directly.
  cairo_surface_flush(source);
  const unsigned char* data = cairo_image_surface_get_data(source);
  const int stride = cairo_image_surface_get_stride(source);
  // A bitmap that already has the right format and size keeps its memory; otherwise it is created
  // anew.
  if (!(bitmap.IsValid() && bitmap.format == kPixelBGRA32 && bitmap.width == w && bitmap.height == h))
    bitmap.Create(w, h, kPixelBGRA32);
  uint8_t* pixels = bitmap.IsValid() ? bitmap.GetPixels() : nullptr;
  if (!data || !pixels) {
    if (redrawn) cairo_surface_destroy(redrawn);
    bitmap.Reset();
    return 2;
  }
  const auto& divide = Tables().divide;
  // The top byte of an RGB24 word is undefined, so alpha is taken as 255 instead of being read.
  const bool opaque = format == CAIRO_FORMAT_RGB24;
  int result = 0;
  for (int y = 0; y < h; ++y) {
    // A surface 600 rows high polls the handler at rows 256 and 512, besides the check at the
    // start.
    if (handler && y > 0 && y % kRowsPerIdle == 0 && handler->Idle()) {
      result = 1;
      break;
    }
    const uint32_t* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    uint8_t* out = pixels + static_cast<uint64_t>(y) * bitmap.rowBytes;
    for (int x = 0; x < w; ++x, out += 4) {
      const uint32_t p = in[x];
      const uint32_t a = opaque ? 255 : p >> 24;
      const uint8_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (a == 255) {
        out[0] = b, out[1] = g, out[2] = r;
      } else {
        // The word 0x80640000 has alpha 128 and red 100, and is stored as bytes 0, 0, 199, 128.
        out[0] = divide[a][b], out[1] = divide[a][g], out[2] = divide[a][r];
      }
      out[3] = static_cast<uint8_t>(a);
    }
  }
  if (redrawn) cairo_surface_destroy(redrawn);
  return result;
}

// The caller owns the returned surface and must destroy it. It holds its own copy of the pixels,
// so the bitmap may change or go away afterwards. Null means failure or a format outside 0 to 6.
cairo_surface_t* LCreateSurfaceFromBitmap(const LBitmap& bitmap, bool ignoreAlpha) {
  if (!bitmap.IsValid() || bitmap.format < kPixelBGRA32 || bitmap.format > kPixelRGB24) return nullptr;
  LBitmap converted;
  const LBitmap* source = &bitmap;
  if (bitmap.format != kPixelBGRA32) {
    converted.Create(bitmap.width, bitmap.height, kPixelBGRA32);
    if (!converted.IsValid() || converted.ConvertFrom(bitmap) != 1) return nullptr;
    source = &converted;
  }
  // Tests the original format, because the converted copy is BGRA32 whatever it came from.
  const bool hasAlpha = bitmap.format == kPixelBGRA32 || bitmap.format == kPixelRGBA32 || bitmap.format == kPixelARGB1555;
  const bool opaque = ignoreAlpha || !hasAlpha;
  const uint8_t* pixels = source->GetPixels();
  if (!pixels) return nullptr;
  cairo_surface_t* surface =
      cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, source->width, source->height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo requires a flush before its memory is written directly, and the mark_dirty call after
  // the loop so that it notices the new pixels.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto& multiply = Tables().multiply;
  for (int32_t y = 0; y < source->height; ++y) {
    const uint8_t* in = pixels + static_cast<uint64_t>(y) * source->rowBytes;
    uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int32_t x = 0; x < source->width; ++x, in += 4) {
      const uint32_t a = opaque ? 255 : in[3];
      uint32_t r = in[2], g = in[1], b = in[0];
      if (a != 255) r = multiply[a][r], g = multiply[a][g], b = multiply[a][b];
      out[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

namespace {

// Maps the colour bytes of every pixel that is not opaque through the table row of its alpha.
void MapColourByAlpha(LBitmap& bitmap, const std::array<std::array<uint8_t, 256>, 256>& table) {
  // Anything but a valid BGRA32 bitmap is silently left unchanged.
  if (!bitmap.IsValid() || bitmap.format != kPixelBGRA32) return;
  uint8_t* pixels = bitmap.GetPixels();
  if (!pixels) return;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    uint8_t* p = pixels + static_cast<uint64_t>(y) * bitmap.rowBytes;
    for (int32_t x = 0; x < bitmap.width; ++x, p += 4) {
      const auto& row = table[p[3]];
      // Alpha itself is kept, so the opposite table can later use the same row. Row 255 maps each
      // value to itself and is skipped; row 0 turns colour to 0, so fully transparent pixels lose
      // theirs for good.
      if (p[3] != 255) p[0] = row[p[0]], p[1] = row[p[1]], p[2] = row[p[2]];
    }
  }
}

}  // namespace

// Nothing records whether a bitmap is premultiplied, so callers must pair the two calls: a second
// premultiply at alpha 128 would take 200 to 100 and then to 50.
void LPremultiplyBitmap(LBitmap& bitmap) { MapColourByAlpha(bitmap, Tables().multiply); }
void LUnpremultiplyBitmap(LBitmap& bitmap) { MapColourByAlpha(bitmap, Tables().divide); }
