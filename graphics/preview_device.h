#pragma once
// LPreviewPaintDevice: the page device of the print preview. Each page is kept as a recording of
// its drawing (cairo's recording surface, a few kilobytes to a few hundred for a page of text),
// not as a bitmap, and only the page shown is turned into pixels, at the screen's scale. A source
// that keeps beginning pages is cut off at a page cap: later pages are drawn nowhere and counted.
//
// Main thread only (it belongs to the preview window).

#include <memory>
#include <vector>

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
};
