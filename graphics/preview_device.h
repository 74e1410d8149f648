#pragma once
// LPreviewPaintDevice: the page device of the print preview. Each page is kept as a recording of
// its drawing (cairo's recording surface, a few kilobytes to a few hundred for a page of text),
// not as a bitmap, and only the page shown is turned into pixels, at the screen's scale. A source
// that keeps beginning pages is cut off at a page cap: later pages are drawn nowhere and counted.
//
// Main thread only (it belongs to the preview window); LPreviewRecorder below lends it to its
// drawing thread while the owner waits.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/threads/thread.h"
#include "graphics/paint_device.h"

class LGuiCocoaImage;

class LPreviewPaintDevice : public LCanvasPageDevice {
 public:
  static constexpr int kDefaultPageCap = 2000;

  // Pages of the paper of the page type (A4 for a type without one), in points (72 units per
  // inch, font scale 1); at most pageCap pages are kept (a cap not above 0 keeps the default).
  explicit LPreviewPaintDevice(int pageType, int pageCap = kDefaultPageCap);
  ~LPreviewPaintDevice() override;
  LPreviewPaintDevice(const LPreviewPaintDevice&) = delete;
  LPreviewPaintDevice& operator=(const LPreviewPaintDevice&) = delete;

  void BeginPage() override;
  void EndPage() override;

  // Pages kept, and pages begun past the cap (drawn nowhere).
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  int PagesCut() const { return m_cut; }
  // Every page begun from now on is drawn nowhere, as past the cap.
  void CutFromHere() { m_pageCap = PageCount(); }
  // Called at the end of each page (kept or cut), on the thread that draws.
  void SetPageEndedHook(void (*hook)(void* context), void* context) {
    m_pageEnded = hook;
    m_pageEndedContext = context;
  }

  // The page's pixel size at the scale (truncated, as the page would be rastered).
  void PagePixelSize(double scale, int* width, int* height) const;
  // Rasters page index (from 0) on white at the scale (1 or 2; others taken as 1) into the image.
  // False, image empty, for an index outside the pages or when the bitmap cannot be had.
  bool RenderPage(int index, double scale, LGuiCocoaImage* image) const;

 private:
  std::vector<cairo_surface_t*> m_pages;  // recordings, owned
  int m_pageCap;
  double m_widthMm = 0;
  double m_heightMm = 0;
  int m_cut = 0;
  cairo_surface_t* m_recording = nullptr;  // the page being drawn
  cairo_t* m_cr = nullptr;
  cairo_t* m_nowhere = nullptr;
  void (*m_pageEnded)(void*) = nullptr;
  void* m_pageEndedContext = nullptr;
};

// Records a page source into a preview device a few pages at a time, so that the first page can
// be shown before the rest is drawn. The source draws on a thread of its own, but never while
// the owner runs: each Step hands the drawing over and waits until it pauses at the end of a
// page, so the source and the device are used by one thread at a time, as if all ran on the
// owner's. Made, stepped and destroyed on one thread (the preview window's).
class LPreviewRecorder : private LThread {
 public:
  // The source and the device outlive the recorder.
  LPreviewRecorder(LPrintPageSource* source, LPreviewPaintDevice* device);
  // Ends the drawing (the pages not drawn yet are cut) and the thread.
  ~LPreviewRecorder() override;

  // Lets the source draw until pages more pages have ended or the document is done. True while
  // the document has more to draw.
  bool Step(int pages);
  // Draws the rest of the document now; with cutRest, the rest is drawn nowhere (its pages are
  // counted as cut). The source is free for other use afterwards.
  void Finish(bool cutRest = false);
  bool Done() const { return m_done; }

 private:
  void Run() override;
  static void PageEnded(void* self);
  // Hands the drawing to the thread and waits until it pauses or ends.
  void HandOver(int pages);

  LPrintPageSource* m_source;
  LPreviewPaintDevice* m_device;
  std::mutex m_mutex;
  std::condition_variable m_turn;
  int m_allowance = 0;      // pages the source may end before it pauses
  bool m_sourceTurn = false;  // the thread draws; the owner waits
  bool m_started = false;
  bool m_done = false;
};
