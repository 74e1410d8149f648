#include "graphics/image.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "foundation/files/file_lock.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/bitmap.h"
#include "graphics/image_decode.h"

int LGuiCocoaImage::Width() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }
int LGuiCocoaImage::Height() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }

void LGuiCocoaImage::SetSurface(cairo_surface_t* surface) {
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
  if (cairo_surface_status(argb) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(argb);
    return false;
  }
  m_surface = argb;
  return true;
}

std::vector<uint8_t> LGuiCocoaImage::GetRGBA() const {
  std::vector<uint8_t> out;
  if (!m_surface) return out;
  cairo_surface_flush(m_surface);
  int w = Width();
  int h = Height();
  int stride = cairo_image_surface_get_stride(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  cairo_format_t format = cairo_image_surface_get_format(m_surface);
  if (!data || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) return out;
  out.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
      uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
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

bool LGuiCocoaImage::SetFromBitmap(const LBitmap& bitmap, bool ignoreAlpha) {
  Release();
  if (!bitmap.IsValid()) return false;
  LBitmap converted;
  const LBitmap* source = &bitmap;
  if (bitmap.format != kPixelBGRA32) {
    converted.Create(bitmap.width, bitmap.height, kPixelBGRA32);
    if (!converted.IsValid() || !converted.ConvertFrom(bitmap)) return false;
    source = &converted;
  }
  const uint8_t* pixels = source->GetPixels();
  if (!pixels) return false;
  cairo_surface_t* surface = cairo_image_surface_create(ignoreAlpha ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                        source->width, source->height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Cairo keeps native-endian 32-bit words of premultiplied colour.
  for (int32_t y = 0; y < source->height; ++y) {
    const uint8_t* in = pixels + static_cast<uint64_t>(y) * source->rowBytes;
    uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int32_t x = 0; x < source->width; ++x, in += 4) {
      uint32_t a = ignoreAlpha ? 255 : in[3];
      uint32_t r = in[2], g = in[1], b = in[0];
      if (a != 255) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      out[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  m_surface = surface;
  return true;
}

bool LGuiCocoaImage::GetBitmap(LBitmap& bitmap) const {
  bitmap.Reset();
  std::vector<uint8_t> rgba = GetRGBA();
  if (rgba.empty()) return false;
  bitmap.Create(Width(), Height(), kPixelRGBA32);
  if (!bitmap.IsValid()) return false;
  uint8_t* pixels = bitmap.GetPixels();
  const size_t row = static_cast<size_t>(Width()) * 4;
  for (int y = 0; y < Height(); ++y) std::memcpy(pixels + static_cast<uint64_t>(y) * bitmap.rowBytes, &rgba[y * row], row);
  LBitmap bgra;
  bgra.Create(Width(), Height(), kPixelBGRA32);
  if (!bgra.IsValid() || !bgra.ConvertFrom(bitmap)) {
    bitmap.Reset();
    return false;
  }
  bitmap.MoveFrom(bgra);
  return true;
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
  return result == 0 && SetFromBitmap(bitmap);
}

bool LGuiJPG::LoadFile(const char* path) {
  if (!path) return false;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (LLockFile(fd, LOCK_SH | LOCK_NB, 3000) != 0) {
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
    LBitmap flat;
    if (flat.FlattenOnto(bitmap, 0xFFFFFF)) bitmap.MoveFrom(flat);
  }
  SetFromBitmap(bitmap);
  return true;
}
