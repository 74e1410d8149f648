// The two bitmap paint devices: a cairo image surface laid over BGRA32 bitmap memory. Cairo's
// ARGB32 is a native-endian word 0xAARRGGBB, which on a little-endian machine is the byte order
// B, G, R, A of BGRA32, so the surface can draw into the bitmap's own rows.
#include <cairo.h>

#include <bit>
#include <climits>

#include "graphics/bitmap.h"
#include "graphics/bitmap_surface.h"
#include "graphics/paint_device.h"

static_assert(std::endian::native == std::endian::little, "surfaces over bitmap rows need a little-endian machine");

namespace {

// A surface and context over a valid BGRA32 bitmap's rows; false when cairo refuses them.
bool OpenOver(LBitmap& bitmap, cairo_surface_t** surface, cairo_t** cr) {
  *surface = nullptr;
  *cr = nullptr;
  if (!bitmap.IsValid() || bitmap.format != kPixelBGRA32 || bitmap.rowBytes > INT_MAX) return false;
  uint8_t* pixels = bitmap.GetPixels();
  if (!pixels) return false;
  cairo_surface_t* s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                                           static_cast<int>(bitmap.rowBytes));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  cairo_t* c = cairo_create(s);
  if (cairo_status(c) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(c);
    cairo_surface_destroy(s);
    return false;
  }
  *surface = s;
  *cr = c;
  return true;
}

void ReadyContext(LPaintContext& context, cairo_t* cr, const LBitmap& bitmap) {
  context.m_clipX = 0;
  context.m_clipY = 0;
  context.m_clipWidth = bitmap.width;
  context.m_clipHeight = bitmap.height;
  context.SetPlatformContext(cr);
}

// The working bitmap in another format: converted into a new bitmap that it then takes over.
// False (working bitmap unchanged) when no converter exists or memory cannot be had.
bool ConvertWorking(LBitmap& working, LPixelFormat format) {
  if (working.format == format) return true;
  LBitmap converted;
  converted.Create(working.width, working.height, format);
  if (!converted.IsValid() || converted.ConvertFrom(working) != 1) return false;
  converted.hResolution = working.hResolution;
  converted.vResolution = working.vResolution;
  working.MoveFrom(converted);
  return true;
}

}  // namespace

LBitmapPaintDevice::LBitmapPaintDevice(LBitmap* target) : m_target(target), m_working(new LBitmap) {
  if (!target || !target->IsValid()) return;
  m_working->Allocate(target->Info());
  if (!m_working->IsValid() || !LCopyPixelsSameFormat(*m_working, *target) ||
      !ConvertWorking(*m_working, kPixelBGRA32)) {
    m_working->Reset();
    return;
  }
  LPremultiplyBitmap(*m_working);
  if (!OpenOver(*m_working, &m_surface, &m_cr)) {
    m_working->Reset();
    return;
  }
  ReadyContext(m_context, m_cr, *m_working);
}

void LBitmapPaintDevice::Flush() {
  if (!m_cr) return;
  m_context.SetPlatformContext(nullptr);
  cairo_destroy(m_cr);
  m_cr = nullptr;
  cairo_surface_flush(m_surface);
  cairo_surface_finish(m_surface);
  cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  LUnpremultiplyBitmap(*m_working);
  if (m_target && m_target->IsValid() && ConvertWorking(*m_working, m_target->format))
    LCopyPixelsSameFormat(*m_target, *m_working);
  m_working->Reset();
}

void LBitmapPaintDevice::ReleaseContext() {
  m_context.SetPlatformContext(nullptr);
  if (m_cr) cairo_destroy(m_cr);
  if (m_surface) cairo_surface_destroy(m_surface);
  m_cr = nullptr;
  m_surface = nullptr;
  m_working->Reset();
}

LBitmapPaintDevice::~LBitmapPaintDevice() {
  Flush();
  ReleaseContext();
  delete m_working;
}

LDirectBitmapPaintDevice::LDirectBitmapPaintDevice(LBitmap* target) : m_target(target) {
  if (!target || !OpenOver(*target, &m_surface, &m_cr)) return;
  LPremultiplyBitmap(*target);
  cairo_surface_mark_dirty(m_surface);
  cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE);
  ReadyContext(m_context, m_cr, *target);
}

LDirectBitmapPaintDevice::~LDirectBitmapPaintDevice() {
  m_context.SetPlatformContext(nullptr);
  if (!m_cr) return;
  cairo_destroy(m_cr);
  cairo_surface_flush(m_surface);
  cairo_surface_finish(m_surface);
  cairo_surface_destroy(m_surface);
  LUnpremultiplyBitmap(*m_target);
}
