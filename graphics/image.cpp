/*
 * Keeps one counted reference to a cairo surface and moves pictures between files, bitmaps, pixel
 * arrays and drawing contexts. Resource and image files are decoded into a bitmap first, which is
 * then converted to a premultiplied surface; LoadPng goes through cairo's own reader instead. The
 * drawing methods end in DrawPart, which maps a source rectangle onto a destination rectangle.
 * LoadPng and LoadFromPath drop the old picture before they try, whereas LoadFile keeps it until
 * decoding has succeeded.
 */
#include "graphics/image.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <cstring>

#include "foundation/files/file_lock.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/bitmap.h"
#include "graphics/bitmap_surface.h"
#include "graphics/image_decode.h"
#include "graphics/resources.h"
#include "foundation/files/file_ops.h"

int LGuiCocoaImage::Width() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }
int LGuiCocoaImage::Height() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }

void LGuiCocoaImage::SetSurface(cairo_surface_t* surface) {
  // The new reference is taken before the old one is dropped: given the surface the image already
  // holds, the reverse order could free it.
  if (surface) cairo_surface_reference(surface);
  Release();
  m_surface = surface;
}

void LGuiCocoaImage::Release() {
  if (m_surface) cairo_surface_destroy(m_surface);
  m_surface = nullptr;
}

bool LGuiCocoaImage::WritePng(const char* path) const {
  if (!m_surface || !path) return false;
  return cairo_surface_write_to_png(m_surface, path) == CAIRO_STATUS_SUCCESS;
}

bool LGuiCocoaImage::LoadPng(const char* path) {
  Release();
  if (!path) return false;
  cairo_surface_t* loaded = cairo_image_surface_create_from_png(path);
  // cairo reports failure through an error surface rather than null, so the status is tested and
  // the object is destroyed either way.
  if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(loaded);
    return false;
  }
  // Drawing and comparison expect 32-bit pixels, whatever the file held.
  int w = cairo_image_surface_get_width(loaded);
  int h = cairo_image_surface_get_height(loaded);
  cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(argb);
  cairo_set_source_surface(cr, loaded, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(loaded);
  // A target that could not be created shows up here, since cairo calls on a failed object do
  // nothing.
  if (cairo_surface_status(argb) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(argb);
    return false;
  }
  // Takes over the reference from creation, so none is added here.
  m_surface = argb;
  return true;
}

std::vector<uint8_t> LGuiCocoaImage::GetRGBA() const {
  std::vector<uint8_t> out;
  if (!m_surface) return out;
  // Pending drawing has to reach memory before the pixels are read directly.
  cairo_surface_flush(m_surface);
  int w = Width();
  int h = Height();
  int stride = cairo_image_surface_get_stride(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  cairo_format_t format = cairo_image_surface_get_format(m_surface);
  if (!data || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) return out;
  // Widened before multiplying, because w x h x 4 can exceed an int.
  out.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      // The top byte of an RGB24 word is undefined, so it is ignored and the pixel counts as
      // opaque.
      uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
      uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Undoes the premultiplication with rounding: alpha 128 and red 64 give (64 x 255 + 64) /
      // 128 = 128. Alpha 0 is left out because it would divide by zero, and 255 because nothing
      // would change.
      if (a != 0 && a != 255) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * 4];
      o[0] = static_cast<uint8_t>(r);
      o[1] = static_cast<uint8_t>(g);
      o[2] = static_cast<uint8_t>(b);
      o[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

std::vector<uint32_t> LGuiCocoaImage::GetPremultipliedWords() const {
  std::vector<uint32_t> out;
  if (!m_surface) return out;
  cairo_surface_flush(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  const cairo_format_t format = cairo_image_surface_get_format(m_surface);
  if (!data || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) return out;
  const int w = Width(), h = Height(), stride = cairo_image_surface_get_stride(m_surface);
  out.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = format == CAIRO_FORMAT_RGB24 ? row[x] | 0xFF000000u : row[x];
  }
  return out;
}

bool LGuiCocoaImage::SetFromBitmap(const LBitmap& bitmap, bool ignoreAlpha) {
  Release();
  m_surface = LCreateSurfaceFromBitmap(bitmap, ignoreAlpha);
  return m_surface != nullptr;
}

bool LGuiCocoaImage::GetBitmap(LBitmap& bitmap) const {
  bitmap.Reset();
  return m_surface && LSetBitmapFromSurface(nullptr, bitmap, m_surface) == 0;
}

bool LGuiCocoaImage::LoadFromPath(const char* path) {
  Release();
  if (!path) return false;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  LBitmap bitmap;
  LImageDecodeRequest request{fd, &bitmap, 0};
  int result = LDecodeImageFile(nullptr, request);
  close(fd);
  // The bitmap is converted only after a decode result of 0; otherwise the image stays empty from
  // the release above.
  return result == 0 && SetFromBitmap(bitmap);
}

bool LGuiJPG::LoadFile(const char* path) {
  if (!path) return false;
  // Non-blocking, so that a FIFO or device under the path is refused instead of waited on.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  // The type is checked before the lock, so only regular files get as far as locking. Closing the
  // descriptor also ends the lock.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || LLockFile(fd, LOCK_SH | LOCK_NB, 3000) != 0) {
    close(fd);
    return false;
  }
  LBitmap bitmap;
  LBlockingWaitHandler handler;
  LImageDecodeRequest request{fd, &bitmap, 0};
  int result = LDecodeImageFile(&handler, request);
  close(fd);
  if (result != 0) return false;
  // Images with alpha are shown on white paper.
  if (bitmap.format == kPixelBGRA32 && request.bitsPerPixel == 32) {
    // The depth tells whether the file had alpha, since an opaque JPEG also arrives as BGRA32 but
    // reports 24 or 8. If flattening fails, the bitmap is used as decoded.
    LBitmap flat;
    if (flat.FlattenOnto(bitmap, 0xFFFFFF)) bitmap.MoveFrom(flat);
  }
  SetFromBitmap(bitmap);
  return true;
}

namespace {

// Loads the first of the sub-folders in which a file of that name exists.
bool LoadFirstExisting(LGuiCocoaImage& image, const char* name, std::initializer_list<const char*> extensions) {
  if (!LIsValidResourceName(name)) return false;
  for (const char* extension : extensions) {
    LShortString path;
    if (LMakeResourcePath(path, name, extension) && LFileExists(path.c_str())) return image.LoadFromPath(path.c_str());
  }
  return false;
}

}  // namespace

bool LGuiCocoaImage::LoadResource(const char* name) {
  return LoadFirstExisting(*this, name, {"cur", "icns", "tiff", "png", "jpg"});
}

bool LGuiCocoaImage::LoadIconResource(const char* name) {
  return LoadFirstExisting(*this, name, {"tiff", "icns", "png"});
}

void LGuiCocoaImage::GetSize(int* width, int* height) const {
  if (width) *width = Width();
  if (height) *height = Height();
}

void LGuiCocoaImage::DrawPart(cairo_t* cr, double opacity, double dx, double dy, double dw, double dh, double sx,
                              double sy, double sw, double sh) const {
  if (!cr || !m_surface) return;
  if (sx == 0 && sy == 0 && sw == 0 && sh == 0) {
    sw = Width();
    sh = Height();
  }
  // Written as a negated conjunction so that NaN sizes fail as well; zero sizes must stop here
  // because sw and sh are divisors below.
  if (!(dw > 0 && dh > 0 && sw > 0 && sh > 0) || !std::isfinite(dx) || !std::isfinite(dy) ||
      !std::isfinite(dw) || !std::isfinite(dh) || !std::isfinite(sx) || !std::isfinite(sy))
    return;
  cairo_save(cr);
  // cairo_clip uses the whole current path, so leftovers from the caller must not join the
  // rectangle.
  cairo_new_path(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  // A source part 16 pixels wide drawn 32 wide gives a scale of 2. With dx = 100 and sx = 16,
  // image column 16 then starts at x = 100 and column 31 ends at x = 132.
  cairo_scale(cr, dw / sw, dh / sh);
  cairo_set_source_surface(cr, m_surface, -sx, -sy);
  // Edge pixels repeat outwards, so a stretched image keeps sharp borders.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0, 1.0));
  cairo_restore(cr);
}

void LGuiCocoaImage::Draw(cairo_t* cr, int x, int y, int width, int height) const {
  DrawPart(cr, 1.0, x, y, width, height);
}

void LGuiCocoaImage::DrawWithOpacity(cairo_t* cr, int x, int y, int width, int height, float opacity) const {
  DrawPart(cr, opacity, x, y, width, height);
}

void LGuiCocoaImage::DrawScaled(cairo_t* cr, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const {
  if (!m_surface) return;
  if (sx == 0 && sy == 0 && sw == Width() && sh == Height())
    Draw(cr, dx, dy, dw, dh);
  else
    DrawPart(cr, 1.0, dx, dy, dw, dh, sx, sy, sw, sh);
}

void LGuiCocoaImage::DrawAt(cairo_t* cr, int x, int y) const { Draw(cr, x, y, Width(), Height()); }
