// The preview device: pages as cairo recordings, rastered one at a time.

#include "graphics/preview_device.h"

#include <cairo.h>

#include <cstdint>

#include "foundation/threads/allocate.h"
#include "graphics/image.h"

// An unknown page type takes the size of type 0. The page size in points is truncated: 210 x 297
// mm gives 595 x 841.
LPreviewPaintDevice::LPreviewPaintDevice(int pageType, int pageCap)
    : m_pageCap(pageCap > 0 ? pageCap : kDefaultPageCap) {
  double widthMm = 0;
  double heightMm = 0;
  if (!LGetPageTypePageSizeMm(pageType, &widthMm, &heightMm)) LGetPageTypePageSizeMm(0, &widthMm, &heightMm);
  m_widthMm = widthMm;
  m_heightMm = heightMm;
  m_pageWidth = static_cast<int>(widthMm / 25.4 * 72);
  m_pageHeight = static_cast<int>(heightMm / 25.4 * 72);
  m_width = m_pageWidth;
  m_height = m_pageHeight;
}

LPreviewPaintDevice::~LPreviewPaintDevice() {
  // An open page first moves into m_pages, so that the loop below releases its recording too.
  EndPage();
  for (cairo_surface_t* page : m_pages) cairo_surface_destroy(page);
  if (m_nowhere) cairo_destroy(m_nowhere);
}

void LPreviewPaintDevice::BeginPage() {
  EndPage();
  cairo_t* cr = nullptr;
  // EndPage has already stored the previous page, so with a cap of 2 the third page is the first
  // one counted as cut.
  if (PageCount() < m_pageCap) {
    cairo_rectangle_t extents = {0, 0, static_cast<double>(m_pageWidth), static_cast<double>(m_pageHeight)};
    m_recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    m_cr = cairo_create(m_recording);
    cr = m_cr;
  } else {
    ++m_cut;
    if (!m_nowhere) {
      cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      m_nowhere = cairo_create(scratch);
      // The context holds its own reference to the scratch surface.
      cairo_surface_destroy(scratch);
    }
    // Paired with the restore in EndPage, so one cut page's clip and transform do not reach the
    // next.
    cairo_save(m_nowhere);
    cr = m_nowhere;
  }
  OpenPageContext(cr);
}

void LPreviewPaintDevice::EndPage() {
  cairo_t* cr = TakePageContext();
  // No page is open, so nothing is stored and the hook does not run. BeginPage and the destructor
  // rely on this.
  if (!cr) return;
  if (cr == m_nowhere) {
    cairo_restore(m_nowhere);
  } else {
    cairo_destroy(m_cr);
    m_cr = nullptr;
    // Ownership of the recording passes to m_pages.
    m_pages.push_back(m_recording);
    m_recording = nullptr;
  }
  // Last, because the recorder's hook may block here until the next Step, and the owner must
  // already find the page in m_pages.
  if (m_pageEnded) m_pageEnded(m_pageEndedContext);
}

void LPreviewPaintDevice::PagePixelSize(double scale, int* width, int* height) const {
  // Computed from millimetres, not from the truncated points: a 210 mm width at scale 2 gives 1190
  // pixels, and 297 mm gives 1683 rather than 1682.
  if (scale != 2) scale = 1;
  *width = static_cast<int>(m_widthMm / 25.4 * 72 * scale);
  *height = static_cast<int>(m_heightMm / 25.4 * 72 * scale);
}

bool LPreviewPaintDevice::RenderPage(int index, double scale, LGuiCocoaImage* image) const {
  // Released before the checks, so each failure leaves the image empty.
  image->Release();
  if (index < 0 || index >= PageCount()) return false;
  if (scale != 2) scale = 1;
  int width = 0;
  int height = 0;
  PagePixelSize(scale, &width, &height);
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
  // The same memory check as every bitmap of the program: a huge page fails instead of swapping.
  uint8_t* probe = LAllocateChecked(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4);
  if (!probe) return false;
  delete[] probe;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  // The recording is transparent where nothing was drawn, so the paper has to be painted first.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // The scale must precede the source, since cairo fixes a source's placement by the transform in
  // force when it is set.
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, m_pages[static_cast<size_t>(index)], 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  image->SetSurface(surface);
  cairo_surface_destroy(surface);
  return true;
}

// ---- The recorder ----

LPreviewRecorder::LPreviewRecorder(LPrintPageSource* source, LPreviewPaintDevice* device)
    : m_source(source), m_device(device) {
  m_device->SetPageEndedHook(PageEnded, this);
}

LPreviewRecorder::~LPreviewRecorder() {
  // Finish lets the thread run to its end with the remaining pages cut; without it the thread
  // would stay parked in PageEnded. The hook is cleared after the thread has stopped using it.
  Finish(true);
  StopAndWait();
  m_device->SetPageEndedHook(nullptr, nullptr);
}

void LPreviewRecorder::HandOver(int pages) {
  // Read without the lock: at this point the thread has not started, is parked, or has ended.
  if (m_done) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_allowance = pages;
  m_sourceTurn = true;
  if (!m_started) {
    m_started = true;
    lock.unlock();
    // The normal priority: the owner waits for it.
    Start(31);
    lock.lock();
  } else {
    m_turn.notify_all();
  }
  // The condition is tested before sleeping, so a thread that already gave the turn back is not
  // missed.
  m_turn.wait(lock, [&] { return !m_sourceTurn; });
}

bool LPreviewRecorder::Step(int pages) {
  HandOver(pages > 0 ? pages : 1);
  return !m_done;
}

void LPreviewRecorder::Finish(bool cutRest) {
  // The thread is not drawing now, so the cap can change before the turn is handed over.
  if (cutRest) m_device->CutFromHere();
  // Never paused again: the allowance outlasts any page count the device takes.
  HandOver(INT32_MAX);
}

void LPreviewRecorder::Run() {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_turn.wait(lock, [&] { return m_sourceTurn; });
  }
  if (m_source) m_source->Draw(m_device);
  m_device->EndPage();  // a page the source left open
  std::lock_guard<std::mutex> lock(m_mutex);
  m_done = true;
  m_sourceTurn = false;
  m_turn.notify_all();
}

void LPreviewRecorder::PageEnded(void* context) {
  auto* self = static_cast<LPreviewRecorder*>(context);
  std::unique_lock<std::mutex> lock(self->m_mutex);
  // With Step(2) the first page leaves 1 and drawing goes on; the second leaves 0 and the thread
  // pauses.
  if (--self->m_allowance > 0) return;
  self->m_sourceTurn = false;
  self->m_turn.notify_all();
  self->m_turn.wait(lock, [&] { return self->m_sourceTurn; });
}
