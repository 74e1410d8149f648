#include "graphics/image.h"

#include <cairo.h>

#include <cstddef>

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
