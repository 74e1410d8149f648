// The print preview window and its canvas: building the window, paging, the status text, the
// canvas's measure-and-paint, and printing from the preview.

#include "ui/window/print_preview.h"

#include <algorithm>
#include <cstdio>

#include "graphics/paint_context.h"
#include "graphics/preview_device.h"
#include "graphics/print.h"
#include "platform/views/key_values.h"
#include "ui/controls/paint_controls.h"

namespace {

const LToolBarItemRow kPreviewTools[] = {
    {0, kLCmdPreviewPrint, 311, "Print", "Print", "Print this document"},
    {0, kLCmdPreviewPrevious, 312, "Previous", "Previous", "Preview Previous Page"},
    {0, kLCmdPreviewNext, 313, "Next", "Next", "Preview Next Page"},
    {6, 0, 0, "", "", ""},
    {0, kLCmdCloseToolWindow, 314, "Close", "Close", "Close the window"},
};

const LShortcutRow kPreviewKeys[] = {
    {kLKeyCommand | 'P', 0, 0, kLCmdPreviewPrint},
    {0x74000000, 0, 0, kLCmdPreviewPrevious},  // Page Up
    {0x79000000, 0, 0, kLCmdPreviewNext},      // Page Down
};

constexpr int kShowTimer = 0;
constexpr int kRecordTimer = 1;
// Pages recorded per turn of the main loop after page 1 (a few milliseconds each), and the pause
// between turns, which leaves the screen and the user their turns while a long document records.
constexpr int kPagesPerTurn = 8;
constexpr int kRecordPauseMs = 20;

}  // namespace

// ---- LPreviewCanvas ---------------------------------------------------------------------------------

LPreviewCanvas::~LPreviewCanvas() {
  Unbind();
  if (m_paintView && m_paintView->PaintControl() == this) m_paintView->SetPaintControl(nullptr);
  m_paintView = nullptr;
  LMouseHandler::Detach();
}

bool LPreviewCanvas::Create(LWindow* window, const LPixelRect& rect) {
  if (!window || !window->m_view) return false;
  m_window = window;
  LCustomCocoaScrollView* scroll = LCreateScrollingPaintControl(window, kLPreviewCanvasId, this, rect,
                                                                std::max(1, rect.width), std::max(1, rect.height));
  if (!scroll) return false;
  scroll->SetHasScrollers(kLBothScrollers);
  return BindToScrollView(window, scroll, scroll->DocumentView());
}

void LPreviewCanvas::SetCurrentPage(int index) {
  m_current = m_pages && index >= 0 && index < m_pages->PageCount() ? index : -1;
  m_imageScale = 0;
  m_image.Release();
  Remeasure();
}

void LPreviewCanvas::Remeasure() {
  double scale = m_window ? m_window->GetBackingScaleFactor() : 1.0;
  if (m_current >= 0 && m_imageScale != scale) {
    // Only the page shown has pixels; a change of scale rasters it again.
    if (!m_pages->RenderPage(m_current, scale, &m_image)) m_image.Release();
    m_imageScale = scale;
  }
  if (!IsBound()) return;
  int width = 0;
  int height = 0;
  MeasureAndPaint(nullptr, &height, &width, true);
  SetScrollSize(width, height);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

void LPreviewCanvas::MeasureAndPaint(LPaintContext* context, int* height, int* width, bool measureOnly) {
  // The visible area is the canvas less each scroller the page will need, so that a page that
  // needs only a vertical scroller does not get a horizontal one for the room it takes.
  int x = 0, y = 0, frameWidth = 0, frameHeight = 0;
  GetFrame(&x, &y, &frameWidth, &frameHeight);
  bool hasPage = m_current >= 0 && !m_image.IsEmpty();
  int scroller = static_cast<int>(LCustomCocoaScrollView::kScrollerWidth * (m_window ? m_window->GetBackingScaleFactor() : 1.0));
  int visibleWidth = frameWidth;
  int visibleHeight = frameHeight;
  if (hasPage) {
    bool vertical = m_image.Height() > visibleHeight;
    if (vertical) visibleWidth -= scroller;
    if (m_image.Width() > visibleWidth) {
      visibleHeight -= scroller;
      if (!vertical && m_image.Height() > visibleHeight) visibleWidth -= scroller;
    }
  }
  int pageWidth = hasPage ? m_image.Width() : visibleWidth;
  int pageHeight = hasPage ? m_image.Height() : visibleHeight;
  int offset = pageWidth < visibleWidth ? (visibleWidth - pageWidth) / 2 : 0;
  if (!measureOnly && context) {
    // The document view scrolls under the clip: paint in document pixels.
    double clipX = m_x, clipY = m_y;
    if (hasPage && m_enabled) {
      context->FillRectAlpha(LGuiColor{0x8000, 0x8000, 0x8000}, 255, static_cast<float>(clipX),
                             static_cast<float>(clipY), static_cast<float>(visibleWidth),
                             static_cast<float>(visibleHeight));
      m_pageX = offset;
      m_pageY = 0;
      context->DrawImage(m_image, m_pageX, m_pageY);
    } else {
      context->FillRectAlpha(LGuiColor{0x6400, 0x6400, 0x6400}, 255, static_cast<float>(clipX),
                             static_cast<float>(clipY), static_cast<float>(visibleWidth),
                             static_cast<float>(visibleHeight));
    }
  }
  *width = pageWidth + 2 * offset;
  *height = std::max(pageHeight, visibleHeight);
}

void LPreviewCanvas::OnPaint(LPaintContext& context) {
  int width = 0;
  int height = 0;
  MeasureAndPaint(&context, &height, &width, false);
}

void LPreviewCanvas::OnScroll(int, int) {
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

void LPreviewCanvas::OnSize(int, int) { Remeasure(); }

// ---- LPrintPreviewWindow ----------------------------------------------------------------------------

LPrintPreviewWindow::LPrintPreviewWindow(LPrintPageSource* source, int pageType, bool withoutPrint, int pageCap)
    : m_source(source), m_pageType(pageType), m_withoutPrint(withoutPrint), m_pageCap(pageCap) {}

LPrintPreviewWindow::~LPrintPreviewWindow() {
  KillAllTimers();
  m_recorder.reset();
}

void LPrintPreviewWindow::Show(LCocoaView* ownerView) {
  (void)DoModal(ownerView, m_withoutPrint ? "PrintPreviewWithoutPrint" : "PrintPreviewWithPrint", 90, 40, 50, 20);
}

int LPrintPreviewWindow::PageCount() const { return m_pages ? m_pages->PageCount() : 0; }

bool LPrintPreviewWindow::RecordingDone() const { return !m_recorder || m_recorder->Done(); }

void LPrintPreviewWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  m_statusBar.SetText("Quillmere Accounting Software", 0);
  if (m_platformWindow) m_platformWindow->SetTitle("Preview");
  CreatePreviewToolBar();
  m_canvas.Create(this, {0, 0, 1, 1});
  RenderPages();
}

void LPrintPreviewWindow::CreatePreviewToolBar() {
  int rowCount = static_cast<int>(sizeof kPreviewTools / sizeof kPreviewTools[0]);
  int keyCount = static_cast<int>(sizeof kPreviewKeys / sizeof kPreviewKeys[0]);
  // Without print, neither the item nor Ctrl+P prints.
  SetShortcutTable(m_withoutPrint ? kPreviewKeys + 1 : kPreviewKeys, m_withoutPrint ? keyCount - 1 : keyCount);
  CreateToolBar(kPreviewTools, rowCount, kPreviewKeys, keyCount);
  if (m_withoutPrint) m_toolBar.HideItem(kLCmdPreviewPrint, true);
}

void LPrintPreviewWindow::RenderPages() {
  // A recording still under way ends before its pages go, and the canvas lets go of them.
  KillTimer(kRecordTimer);
  m_recorder.reset();
  m_canvas.SetPages(nullptr);
  m_canvas.SetCurrentPage(-1);
  m_pages = std::make_unique<LPreviewPaintDevice>(m_pageType, m_pageCap);
  m_canvas.SetPages(m_pages.get());
  // Page 1 is recorded before the window shows; the rest follows a few pages per turn of the
  // main loop, so a long document does not hold back its first page.
  if (m_source) {
    m_recorder = std::make_unique<LPreviewRecorder>(m_source, m_pages.get());
    if (m_recorder->Step(1)) SetTimer(kRecordTimer, kRecordPauseMs);
  }
  if (RecordingDone()) PagesComplete();
  // Page 1 is rastered now, so the window shows with it.
  ShowPage();
  SetTimer(kShowTimer, 100);
  UpdateCommandStates();
}

void LPrintPreviewWindow::RecordMore() {
  if (m_recorder && m_recorder->Step(kPagesPerTurn))
    SetTimer(kRecordTimer, kRecordPauseMs);
  else
    PagesComplete();
  UpdateStatus();
}

void LPrintPreviewWindow::PagesComplete() {
  if (m_pages->PagesCut() > 0) {
    char text[200];
    snprintf(text, sizeof text, "The document has more than %d pages; the preview shows the first %d.",
             m_pages->PageCount(), m_pages->PageCount());
    m_infoBar.Show(text);
  }
}

void LPrintPreviewWindow::Refresh() {
  RenderPages();
  // A document that lost pages keeps the view on its last one rather than on no page.
  m_current = std::max(0, std::min(m_current, PageCount() - 1));
  ShowPage();
}

void LPrintPreviewWindow::OnSize(int x, int y, int width, int height) {
  const int edges[] = {static_cast<int>(width * 0.6), -1};
  m_statusBar.SetParts(2, edges);
  if (m_canvas.IsBound()) m_canvas.SetRect(x, y, width, height);
}

void LPrintPreviewWindow::OnTimer(int timerId) {
  if (timerId == kShowTimer) {
    ShowPage();
  } else if (timerId == kRecordTimer) {
    RecordMore();
  }
}

void LPrintPreviewWindow::OnDestroy() {
  KillAllTimers();
  m_recorder.reset();
  LToolbarWindow::OnDestroy();
}

void LPrintPreviewWindow::UpdateCommandStates() {
  int count = PageCount();
  m_toolBar.EnableCommand(kLCmdPreviewNext, m_current < count - 1);
  m_toolBar.EnableCommand(kLCmdPreviewPrevious, m_current > 0);
}

void LPrintPreviewWindow::ShowPage() {
  m_canvas.SetCurrentPage(m_current);
  UpdateStatus();
}

void LPrintPreviewWindow::UpdateStatus() {
  char text[64];
  snprintf(text, sizeof text, "Page %d of %d", m_current + 1, PageCount());
  m_statusBar.SetText(text, 1);
  UpdateCommandStates();
}

void LPrintPreviewWindow::NextPage() {
  // The next page may not be recorded yet.
  if (m_current >= PageCount() - 1 && !RecordingDone()) m_recorder->Step(1);
  if (m_current < PageCount() - 1) {
    ++m_current;
    ShowPage();
  }
}

void LPrintPreviewWindow::PreviousPage() {
  if (m_current > 0) {
    --m_current;
    ShowPage();
  }
}

bool LPrintPreviewWindow::Print() {
  if (m_withoutPrint || !m_source) return false;
  // The source draws for the printer next: the preview's recording of it ends first.
  if (m_recorder) {
    m_recorder->Finish();
    KillTimer(kRecordTimer);
    PagesComplete();
    UpdateStatus();
  }
  LPrintSettings settings;
  LPrintPaperOfPageType(m_pageType, &settings.m_paperIndex, &settings.m_orientation);
  return LPrintDocumentPages(this, &settings, m_source);
}

void LPrintPreviewWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kLCmdPreviewPrint:
      (void)Print();
      return;
    case kLCmdPreviewNext:
      NextPage();
      return;
    case kLCmdPreviewPrevious:
      PreviousPage();
      return;
    default:
      LToolbarWindow::OnCommand(command, extraDetail);
  }
}
