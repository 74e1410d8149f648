// The PDF device (cairo's PDF surface streamed into a replacement file that Close renames into
// place) and the bitmap device (a zeroed cairo image surface handed to an image at destruction).

#include "graphics/paint_device.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "foundation/files/text_file_io.h"
#include "foundation/formats/paper_size.h"
#include "foundation/os/file_write.h"
#include "foundation/threads/allocate.h"
#include "graphics/bitmap.h"
#include "graphics/image.h"

namespace {

// Set by LScratchPdfScope and read by LPdfPaintDevice::Close. Being per thread, a scratch PDF on a
// background thread leaves the way other threads commit their files unchanged.
thread_local bool t_scratchPdf = false;

// Nearest integer, halves away from zero.
float RoundDots(double value) { return static_cast<float>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5)); }

// Writes the time in UTC, as the closing Z says; time 0 gives 1970-01-01T00:00:00Z. That is 20
// characters and the terminator, so out needs at least 21 bytes. gmtime_r fills a local struct
// because PDF devices may run on several threads at once.
void FormatPdfDate(time_t when, char* out, size_t size) {
  struct tm parts;
  gmtime_r(&when, &parts);
  strftime(out, size, "%Y-%m-%dT%H:%M:%SZ", &parts);
}

}  // namespace

// The cairo stream callback: gathers cairo's many small pieces in the device's buffer and writes
// it to the replacement file in large blocks (a page would otherwise cost hundreds of system
// calls), remembering a failure.
struct LPdfWriter {
  static constexpr size_t kBlock = 256 * 1024;

  // The failure flag is never reset: after one refused write the file has a gap, so Write and
  // Flush refuse everything that follows and Close cannot succeed.
  static bool WriteAll(LPdfPaintDevice* device, const unsigned char* data, size_t length) {
    if (LWriteAll(device->m_fd, data, length)) return true;
    device->m_writeFailed = true;
    return false;
  }
  // Writes what the buffer holds; false (and the failure remembered) when the file refused it.
  static bool Flush(LPdfPaintDevice* device) {
    bool ok = !device->m_writeFailed &&
              WriteAll(device, reinterpret_cast<const unsigned char*>(device->m_buffer.data()), device->m_buffer.size());
    // Cleared after a failure too, so the same bytes are never written twice.
    device->m_buffer.clear();
    return ok;
  }
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* device = static_cast<LPdfPaintDevice*>(closure);
    if (device->m_writeFailed) return CAIRO_STATUS_WRITE_ERROR;
    // Buffered bytes must go out before a large piece bypasses the buffer, or the file would be
    // out of order. With 200 KiB held, a 100 KiB piece first flushes the 200 and is then buffered
    // itself; a piece of kBlock or more finds the buffer empty here and is written directly.
    if (device->m_buffer.size() + length > kBlock && !Flush(device)) return CAIRO_STATUS_WRITE_ERROR;
    if (length >= kBlock) return WriteAll(device, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    device->m_buffer.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  }
};

// ---- Coordinate mappings ---------------------------------------------------------------------------

namespace {

// Reports where logical (1, 1) lies and, for modes 0 and 2, puts the origin at the bottom left.
bool BeginMapping(LPaintContext* context, float* previousX, float* previousY, int mode) {
  cairo_t* cr = context ? context->GetPlatformContext() : nullptr;
  if (!cr) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  *previousX = static_cast<float>(m.xx + m.xy + m.x0);
  *previousY = static_cast<float>(m.yx + m.yy + m.y0);
  if (mode == 0 || mode == 2) {
    cairo_identity_matrix(cr);
    // The identity drops any earlier scale or rotation and keeps only the old origin. With the
    // flip below, logical (x, y) lands at (x0 + x, y0 - 1 - y): for y0 = 800, y = 0 falls on row
    // 799 and y = 799 on row 0.
    cairo_translate(cr, m.x0, m.y0 - 1);
    cairo_scale(cr, 1, -1);
  }
  return true;
}

}  // namespace

void LPaintDevice::DeviceToLogical(LPaintContext* context, float* previousX, float* previousY, int mode, float unitsX,
                                   float unitsY) {
  // The units are tested before BeginMapping runs, so a refused call changes neither the
  // transformation nor the two outputs.
  if (unitsX == 0 || unitsY == 0 || !BeginMapping(context, previousX, previousY, mode)) return;
  cairo_t* cr = context->GetPlatformContext();
  if (mode == 2 || mode == 3) {
    // Dividing by the smaller unit gives the larger of the two factors: units 2 and 4 scale both
    // axes by 0.5.
    double unit = 1.0 / std::min(unitsX, unitsY);
    cairo_scale(cr, unit, unit);
  } else {
    cairo_scale(cr, 1.0 / unitsX, 1.0 / unitsY);
  }
}

void LPaintDevice::LogicalToDevice(LPaintContext* context, int logicalWidth, int logicalHeight, float* previousX,
                                   float* previousY, int mode) {
  if (logicalWidth == 0 || logicalHeight == 0 || !BeginMapping(context, previousX, previousY, mode)) return;
  cairo_t* cr = context->GetPlatformContext();
  if (mode == 2 || mode == 3) {
    // Shorter device side over longer logical side, so the logical area fits whichever way it is
    // turned: 1000 x 500 on a 600 x 800 device gives 0.6 and covers 600 x 300.
    double unit = static_cast<double>(std::min(m_width, m_height)) / std::max(logicalWidth, logicalHeight);
    cairo_scale(cr, unit, unit);
  } else {
    cairo_scale(cr, static_cast<double>(m_width) / logicalWidth, static_cast<double>(m_height) / logicalHeight);
  }
}

// Leaves both outputs untouched without a platform context. For an unrotated transformation the
// cross terms are 0, so a scale of 0.5 reports 2.
void LPaintDevice::GetScale(LPaintContext* context, float* x, float* y) {
  cairo_t* cr = context ? context->GetPlatformContext() : nullptr;
  if (!cr) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  *x = static_cast<float>(1.0 / (m.xx + m.xy));
  *y = static_cast<float>(1.0 / (m.yx + m.yy));
}

// Only codes outside 0 to 29 give 0. A code inside the range can still lack a paper size, which is
// why the PDF constructor checks the size as well.
float LGetPageTypeResolution(int pageType) {
  if (pageType < 0 || pageType >= 30) return 0;
  if (pageType == 3 || pageType == 4) return 150;
  if (pageType == 5 || pageType == 6) return 600;
  if ((pageType >= 9 && pageType <= 11) || pageType >= 26) return 96;
  return 72;
}

bool LGetPageTypePageSizeMm(int pageType, double* width, double* height) {
  if (pageType == 24 || pageType == 25) {
    LGetPaperSizeMm(pageType == 24 ? 6 : 7, width, height);
    return true;
  }
  return LGetPageTypePaperSizeMm(pageType, width, height);
}

LPdfPaintDevice::LPdfPaintDevice(const char* path, int pageType) {
  double widthMm = 0;
  double heightMm = 0;
  float resolution = LGetPageTypeResolution(pageType);
  if (resolution <= 0 || !LGetPageTypePageSizeMm(pageType, &widthMm, &heightMm)) {
    m_resolution = 0;
    return;
  }
  m_resolution = resolution;
  // Rounded to whole dots: 210 x 297 mm at 72 dots per inch is 595.28 x 841.89 and becomes 595 x
  // 842. LBitmapPageDevice truncates instead and gets 841 for the same height.
  Open(path, RoundDots(widthMm / 25.4 * resolution), RoundDots(heightMm / 25.4 * resolution));
}

LScratchPdfScope::LScratchPdfScope() : m_previous(t_scratchPdf) { t_scratchPdf = true; }
// Puts back the value found at construction rather than false, so an inner scope does not end an
// outer one. Nested scopes must therefore end in reverse order.
LScratchPdfScope::~LScratchPdfScope() { t_scratchPdf = m_previous; }

LPdfPaintDevice::LPdfPaintDevice(const char* path, int paperIndex, int orientation, float resolution) {
  // Written as a negated comparison so that NaN is refused too. The limits also keep the
  // conversion to uint64_t below defined.
  if (!(resolution > 0) || !std::isfinite(resolution) || resolution > 100000) {
    m_resolution = 0;
    return;
  }
  uint64_t width = 0;
  uint64_t height = 0;
  LGetPaperSizeDots(paperIndex, static_cast<uint64_t>(resolution), &width, &height);
  if (width == 0 || height == 0) LGetPaperSizeDots(5, static_cast<uint64_t>(resolution), &width, &height);
  // Turned after the A4 fallback, so the fallback paper follows the orientation as well.
  if (orientation == 1) std::swap(width, height);
  m_resolution = resolution;
  Open(path, static_cast<float>(width), static_cast<float>(height));
}

// Needs m_resolution set, since the page size in points derives from it. Every early return leaves
// m_cr null, which is what IsOpen reports.
void LPdfPaintDevice::Open(const char* path, float width, float height) {
  if (!path || !*path || !(width > 0) || !(height > 0)) return;
  LReplacementFile file;
  if (!LCreateReplacementFile(path, file)) return;
  // The file's descriptor and path are stored before the surface is made, so that Discard can
  // remove the file if cairo fails.
  m_target = path;
  m_fd = file.fd;
  m_tempPath = file.path.c_str();
  m_pageWidth = width;
  m_pageHeight = height;
  m_width = 0;
  m_height = 0;

  double points = 72.0 / m_resolution;
  // The surface keeps this device as the closure of its writes, so it must be finished while the
  // buffer and descriptor still exist; Close and Discard both see to that. 1240 dots at 150 dots
  // per inch make 595.2 points.
  m_surface = cairo_pdf_surface_create_for_stream(&LPdfWriter::Write, this, width * points, height * points);
  if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
    Discard();
    return;
  }
  cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, "Varnholt Software");
  SetCreationTime(time(nullptr));
  m_cr = cairo_create(m_surface);
  m_context.m_clipWidth = width;
  m_context.m_clipHeight = height;
}

void LPdfPaintDevice::SetTitle(const char* title) {
  if (m_surface && title && *title) cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title);
}

void LPdfPaintDevice::SetCreationTime(time_t when) {
  if (!m_surface) return;
  char date[32];
  FormatPdfDate(when, date, sizeof date);
  cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
  cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_MOD_DATE, date);
}

void LPdfPaintDevice::StartPage() {
  if (!m_cr) return;
  cairo_save(m_cr);
  cairo_scale(m_cr, 72.0 / m_resolution, 72.0 / m_resolution);
  cairo_translate(m_cr, 0.5, 0.5);
  m_context.SetPlatformContext(m_cr);
  ++m_openPages;
}

void LPdfPaintDevice::EndPage() {
  // Each cairo_restore needs the cairo_save of a StartPage; an unmatched one would put the cairo
  // context into a lasting error state and make Close fail.
  if (!m_cr || m_openPages <= 0) return;
  cairo_restore(m_cr);
  cairo_show_page(m_cr);
  m_context.SetPlatformContext(nullptr);
  --m_openPages;
  ++m_endedPages;
}

bool LPdfPaintDevice::Close() {
  if (!m_cr) return false;
  while (m_openPages > 0) EndPage();
  m_context.SetPlatformContext(nullptr);
  // The drawing status has to be read before the context is destroyed.
  bool ok = cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(m_cr);
  m_cr = nullptr;
  // Finishing makes cairo send the rest of the document through Write, so only afterwards can the
  // last Flush empty the buffer completely.
  cairo_surface_finish(m_surface);
  ok = ok && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS && LPdfWriter::Flush(this);
  cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  if (!ok) {
    Discard();
    return false;
  }
  LReplacementFile file;
  file.fd = m_fd;
  file.path = m_tempPath.c_str();
  // From here the local file owns the descriptor and the temporary path; the destructor's Discard
  // then finds nothing to remove.
  m_fd = -1;
  m_tempPath.clear();
  bool committed = false;
  if (t_scratchPdf) {
    committed = rename(file.path.c_str(), m_target.c_str()) == 0;
    if (committed) file.path.Clear();
    else LDiscardReplacementFile(file);
  } else {
    committed = LCommitReplacementFile(file, m_target.c_str());
  }
  // The plain rename does not close the descriptor, so it is closed here if still open.
  if (file.fd >= 0) ::close(file.fd);
  return committed;
}

// Can run repeatedly and on a half-opened device, since each handle is tested and then reset. The
// descriptor goes last because finishing the surface may still write to it.
void LPdfPaintDevice::Discard() {
  m_context.SetPlatformContext(nullptr);
  if (m_cr) cairo_destroy(m_cr);
  m_cr = nullptr;
  if (m_surface) {
    // Finishing flushes into the file that is about to go; nothing reaches the target.
    cairo_surface_finish(m_surface);
    cairo_surface_destroy(m_surface);
  }
  m_surface = nullptr;
  if (m_fd >= 0) {
    LReplacementFile file;
    file.fd = m_fd;
    file.path = m_tempPath.c_str();
    LDiscardReplacementFile(file);
  }
  m_fd = -1;
  m_tempPath.clear();
}

LPdfPaintDevice::~LPdfPaintDevice() { Discard(); }

namespace {

void FreePixels(void* pixels) { delete[] static_cast<uint8_t*>(pixels); }
// cairo identifies user data by the address of this key; its content plays no part.
const cairo_user_data_key_t kPixelsKey = {0};

}  // namespace

LImagePaintDevice::LImagePaintDevice(LGuiCocoaImage* target, int width, int height) : m_target(target) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return;
  // Widened before multiplying: the largest size allowed, 32767 x 32767, needs 4294705156 bytes,
  // more than a 32-bit int holds.
  uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  uint8_t* pixels = LAllocateChecked(bytes);
  if (!pixels) return;
  // Old heap contents must never reach a preview or a PDF.
  memset(pixels, 0, bytes);
  m_surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, width * 4);
  // Once attached, the pixels belong to the surface and are freed with its last reference. If
  // attaching fails, cairo does not call FreePixels, so they are deleted by hand, after the
  // surface that points at them.
  if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(m_surface, &kPixelsKey, pixels, &FreePixels) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    delete[] pixels;
    return;
  }
  m_cr = cairo_create(m_surface);
  cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
  // Keeps the paint context's remembered setting in step with the cairo context, whose
  // antialiasing was just switched off directly.
  m_context.m_antialias = false;
  m_context.m_clipWidth = width;
  m_context.m_clipHeight = height;
  m_context.SetPlatformContext(m_cr);
}

LImagePaintDevice::~LImagePaintDevice() {
  m_context.SetPlatformContext(nullptr);
  if (!m_surface) {
    if (m_target) m_target->Release();
    return;
  }
  cairo_destroy(m_cr);
  // Completes pending drawing in the pixel memory before the target gets the surface; the device
  // gives up its own reference only after that.
  cairo_surface_flush(m_surface);
  if (m_target) m_target->SetSurface(m_surface);
  cairo_surface_destroy(m_surface);
}

// ---- LBitmapPageDevice ----------------------------------------------------------------------------

void LCanvasPageDevice::OpenPageContext(cairo_t* cr) {
  m_context.m_clipX = 0;
  m_context.m_clipY = 0;
  m_context.m_clipWidth = m_pageWidth;
  m_context.m_clipHeight = m_pageHeight;
  m_context.SetPlatformContext(cr);
}

// Detaching does not destroy the cairo context, which the paint context never owns. A second call
// returns null.
cairo_t* LCanvasPageDevice::TakePageContext() {
  cairo_t* cr = m_context.GetPlatformContext();
  if (cr) m_context.SetPlatformContext(nullptr);
  return cr;
}

LBitmapPageDevice::LBitmapPageDevice(int pageType, int scale) {
  if (scale != 2) scale = 1;
  double widthMm = 0;
  double heightMm = 0;
  if (!LGetPageTypePageSizeMm(pageType, &widthMm, &heightMm)) LGetPageTypePageSizeMm(0, &widthMm, &heightMm);
  m_unitsPerInch = 72.0 * scale;
  m_fontScale = scale;
  // For 210 x 297 mm at scale 2, 1190.55 x 1683.78 becomes 1190 x 1683.
  m_pageWidth = static_cast<int>(widthMm / 25.4 * m_unitsPerInch);
  m_pageHeight = static_cast<int>(heightMm / 25.4 * m_unitsPerInch);
}

LBitmapPageDevice::LBitmapPageDevice(int width, int height, double unitsPerInch) {
  m_pageWidth = width;
  m_pageHeight = height;
  // A zero, negative, infinite or NaN value keeps the defaults of 72 units per inch and font scale
  // 1.0; 144 gives 2.0.
  if (unitsPerInch > 0 && std::isfinite(unitsPerInch)) {
    m_unitsPerInch = unitsPerInch;
    m_fontScale = unitsPerInch / 72.0;
  }
}

LBitmapPageDevice::~LBitmapPageDevice() {
  if (m_cr) EndPage();
}

void LBitmapPageDevice::BeginPage() {
  // A page still open is ended and kept, not lost.
  if (m_cr) EndPage();
  m_current = std::make_unique<LBitmap>();
  if (m_pageWidth > 0 && m_pageHeight > 0 && m_pageWidth <= 32767 && m_pageHeight <= 32767) {
    m_current->Create(m_pageWidth, m_pageHeight, kPixelBGRA32);
  }
  uint8_t* pixels = m_current->IsValid() ? m_current->GetPixels() : nullptr;
  if (pixels) {
    m_current->Fill(0xFFFFFFFF);
    // The surface borrows the bitmap's pixels, so m_current must stay in place until EndPage has
    // destroyed the surface.
    m_surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, m_current->width, m_current->height,
                                                    static_cast<int>(m_current->rowBytes));
    if (cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS) {
      m_cr = cairo_create(m_surface);
    } else {
      cairo_surface_destroy(m_surface);
      m_surface = nullptr;
    }
  }
  if (!m_cr) {
    // A page that cannot be drawn is still a page: an empty bitmap keeps the page count right.
    m_current->Reset();
    m_cr = cairo_create(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    // The context holds its own reference to the 1 x 1 surface, so dropping the creator's
    // reference leaves the context as sole owner. m_surface stays null and EndPage skips it.
    cairo_surface_destroy(cairo_get_target(m_cr));
  }
  m_context.m_clipWidth = m_pageWidth;
  m_context.m_clipHeight = m_pageHeight;
  m_context.SetPlatformContext(m_cr);
}

void LBitmapPageDevice::EndPage() {
  if (!m_cr) return;
  m_context.SetPlatformContext(nullptr);
  cairo_destroy(m_cr);
  m_cr = nullptr;
  if (m_surface) {
    cairo_surface_flush(m_surface);
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
  }
  m_pages.push_back(std::move(m_current));
  // Frees the bitmap but keeps its slot, so page numbers and PageCount stay right. Keeping 2, the
  // end of the fifth page clears slot 5 - 2 - 1 = 2. One slot is cleared per page, which relies on
  // the count being set before the first page.
  if (m_pagesKept > 0 && m_pages.size() > static_cast<size_t>(m_pagesKept)) m_pages[m_pages.size() - m_pagesKept - 1].reset();
}

const LBitmap* LBitmapPageDevice::Page(int i) const {
  if (i < 0 || i >= PageCount()) return nullptr;
  return m_pages[static_cast<size_t>(i)].get();
}
