#pragma once
// The print preview: LPrintPreviewWindow shows a page source page by page on LPreviewCanvas, a
// scrolling owner-drawn canvas, with Print, Previous, Next and Close in its tool bar, Ctrl+P,
// Page Up and Page Down as keys, and "Page %d of %d" in its status bar. The pages are drawn once,
// as recordings (graphics/preview_device.h); only the page shown is rastered, at the screen's
// scale, and again when the scale changes. A page narrower than the canvas is centred on grey; a
// wider one starts at the left edge and scrolls.
//
// Main thread only.

#include <memory>

#include "graphics/image.h"
#include "platform/views/paint_control.h"
#include "platform/views/scroll_view.h"
#include "ui/window/timer_owner.h"
#include "ui/window/tool_window.h"

class LPrintPageSource;
class LPreviewPaintDevice;
class LPreviewRecorder;
struct LPixelRect;

constexpr int kLPreviewCanvasId = 101;
constexpr int kLCmdPreviewPrint = 1001;
constexpr int kLCmdPreviewNext = 1002;
constexpr int kLCmdPreviewPrevious = 1003;

class LPreviewCanvas : public LPaintControl, public LScrollView {
 public:
  ~LPreviewCanvas() override;
  // Creates the scrolling view of the canvas in the window at the pixel rectangle.
  bool Create(LWindow* window, const LPixelRect& rect);
  // The pages to show (not owned; null shows none).
  void SetPages(const LPreviewPaintDevice* pages) { m_pages = pages; }
  // Selects the page (none for an index outside the pages), rasters it at the window's scale and
  // sizes the scroll content to it.
  void SetCurrentPage(int index);
  // Measures (measureOnly) or paints the canvas: the page on grey, centred when narrower than the
  // visible area; dark grey without a page. Sizes in pixels.
  void MeasureAndPaint(LPaintContext* context, int* height, int* width, bool measureOnly);

  // The raster of the page shown (empty without one), and where it was painted last.
  const LGuiCocoaImage& PageImage() const { return m_image; }
  int PageX() const { return m_pageX; }
  int PageY() const { return m_pageY; }

  void OnPaint(LPaintContext& context) override;
  void OnScroll(int xPixels, int yPixels) override;
  void OnSize(int widthPixels, int heightPixels) override;

 private:
  void Remeasure();

  LWindow* m_window = nullptr;
  const LPreviewPaintDevice* m_pages = nullptr;
  int m_current = -1;
  double m_imageScale = 0;
  LGuiCocoaImage m_image;
  int m_pageX = 0;
  int m_pageY = 0;
};

class LPrintPreviewWindow : public LToolbarWindow, public LTimerOwner {
 public:
  // The source is not owned and lives until the window has closed. pageCap limits the pages kept.
  LPrintPreviewWindow(LPrintPageSource* source, int pageType, bool withoutPrint, int pageCap = 0);
  ~LPrintPreviewWindow() override;

  // Runs the window modally over the owner's window; it ends when closed.
  void Show(LCocoaView* ownerView);

  void OnCreate() override;
  void OnSize(int x, int y, int width, int height) override;
  void OnCommand(int command, int extraDetail) override;
  void OnTimer(int timerId) override;
  void OnDestroy() override;
  void UpdateCommandStates() override;

  void ShowPage();
  // The status "Page %d of %d" and the command states, for the pages recorded so far.
  void UpdateStatus();
  void NextPage();
  void PreviousPage();
  // Prints the document through the print panel with the page type's paper and orientation. True
  // when the print panel printed it; false when cancelled, failed or the window has no print.
  bool Print();
  // Draws every page again and shows the current page, which stays within the new page count.
  void Refresh();

  int CurrentPage() const { return m_current; }
  // The pages recorded so far; all of them once RecordingDone.
  int PageCount() const;
  bool RecordingDone() const;
  LPreviewCanvas& Canvas() { return m_canvas; }
  const LPreviewPaintDevice* Pages() const { return m_pages.get(); }
  int PageType() const { return m_pageType; }
  bool WithoutPrint() const { return m_withoutPrint; }

 protected:
  // Builds the tool bar and sets the shortcut table; called by OnCreate before the pages are
  // drawn. The base gives Print, Previous, Next and Close with Ctrl+P, Page Up and Page Down.
  virtual void CreatePreviewToolBar();

 private:
  // Draws every page of the source anew, telling in the info bar when the page cap cut it.
  void RenderPages();

  LPrintPageSource* m_source;
  int m_pageType;
  bool m_withoutPrint;
  int m_pageCap;
  int m_current = 0;
  std::unique_ptr<LPreviewPaintDevice> m_pages;
  std::unique_ptr<LPreviewRecorder> m_recorder;  // goes before the pages it records into
  LPreviewCanvas m_canvas;

  // Records more pages in a later turn of the main loop, until the document is done.
  void RecordMore();
  void PagesComplete();
};

