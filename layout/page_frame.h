#pragma once
// The frame every document page shares: the page a block draws on (a canvas page device or a PDF
// page device behind one handle), the margins, document fonts, the text and fill primitives, the
// template's placed images, watermark words and the heading-style decoration behind headings.
//
// Every block of the layout library takes an LLayoutPage by value. It is made implicitly from
// either device, so one function serves both: the canvas variant scales font sizes by the
// device's font scale and subtracts its printable offsets; the PDF variant uses the device's dots
// per inch, scales font sizes by dpi / 72 (so a page at 150 dpi prints the same sizes as one at 72)
// and draws its layout text with the closing-bracket rule. The names ending in OnPage are the PDF
// variants kept for callers that name them.
//
// Units: inches become int32 device units as trunc(inches x per inch); a font of p points gets
// the height round(p x scale), halves away from zero. Origin top left, y downwards.
//
// Thread rule: a page and its device belong to the thread that draws the document.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "graphics/font.h"
#include "graphics/paint_context.h"
#include "graphics/paint_device.h"
#include "output/template_style.h"

class LLayoutPage {
 public:
  LLayoutPage(LCanvasPageDevice* canvas) : m_canvas(canvas) {}  // NOLINT: implicit by design
  LLayoutPage(LPdfPaintDevice* pdf) : m_pdf(pdf) {}             // NOLINT: implicit by design

  bool IsPdf() const { return m_pdf != nullptr; }
  LPaintContext& Context() const { return m_pdf ? m_pdf->m_context : m_canvas->m_context; }
  double PerInch() const { return m_pdf ? m_pdf->m_resolution : m_canvas->m_unitsPerInch; }
  // Canvas: the device's font scale; PDF: dots per inch / 72.
  double FontScale() const { return m_pdf ? m_pdf->m_resolution / 72.0 : m_canvas->m_fontScale; }
  int PageWidth() const { return m_pdf ? static_cast<int>(m_pdf->m_pageWidth) : m_canvas->m_pageWidth; }
  int PageHeight() const { return m_pdf ? static_cast<int>(m_pdf->m_pageHeight) : m_canvas->m_pageHeight; }
  // The printable-area offsets times the font scale, truncated (0 on a PDF page).
  int OffsetX() const;
  int OffsetY() const;
  // trunc(inches x per inch).
  int Inches(double inches) const;
  // round(points x font scale), halves away from zero.
  int FontHeight(double points) const;

  // Begins a page (canvas: LCanvasPageDevice::BeginPage; PDF: BeginPdfPage).
  void BeginPage() const;
  // Ends the page; with a style its layer-3 images are drawn first (EndPdfPage's rule, which the
  // canvas page breaks follow too).
  void EndPage(const LTemplateRecord* style) const;

  LCanvasPageDevice* Canvas() const { return m_canvas; }
  LPdfPaintDevice* Pdf() const { return m_pdf; }

 private:
  LCanvasPageDevice* m_canvas = nullptr;
  LPdfPaintDevice* m_pdf = nullptr;
};

struct DocumentPageMargins {
  int32_t top = 0;
  int32_t side = 0;
  int32_t contentWidth = 0;
  int32_t halfContentWidth = 0;
  int32_t bottom = 0;
  int32_t contentHeight = 0;
  bool small = false;
};

struct HeaderStylePadding {
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t left = 0;
  int32_t headingGap = 0;
  bool layoutText = false;
};

// Margins from Misc "Options" (MarginTopBottom / MarginSides, 0.75 inch, or with small the
// SmallMargin keys, 0.25 inch) plus the style's border inset; never negative (a page smaller than
// its margins gets zero margins and the whole page as content).
void ComputePageMargins(DocumentPageMargins* margins, const LDataRecord& options, LLayoutPage page, bool small,
                        const LTemplateRecord* style);

// The font of a text style at multiple x its point size (the title header uses 2 and 1.75).
void MakeDocumentFont(LGuiFont* font, LLayoutPage page, const LDocumentTextStyle& style, double multiple = 1.0);
// The same from its parts.
void MakePageFont(LGuiFont* font, LLayoutPage page, const char* face, int weight, bool italic, double points);
// The paint context's one-level font save: the current font moves into the saved slot and font
// becomes current; RestoreFont makes the saved slot's font current.
void SelectFont(LLayoutPage page, const LGuiFont& font);
void RestoreFont(LLayoutPage page);
void SetTextColor(LLayoutPage page, LRGBColor color);

// Height of the text wrapped at width (unlimited height), rounded up; 0 for an empty text.
int MeasureWrappedHeight(LLayoutPage page, const char* text, int width);
// One-line width and height of the text, rounded up.
int MeasureLineWidth(LLayoutPage page, const char* text);
int MeasureLineHeight(LLayoutPage page, const char* text);
// The largest MeasureLineWidth of the texts; once it reaches enough, the rest are not measured.
int MeasureWidestLine(LLayoutPage page, const std::vector<const char*>& texts, int64_t enough);

// The closing-bracket shift: when only characters below '!' follow the first run of ')', the
// rounded-up width of ")" in the current font; else 0.
int BracketShift(LLayoutPage page, const char* text);

// Text top-aligned in a rectangle, alignment 0 left, 1 right, 2 centre (any other value left).
// Canvas: right-aligned text is not wrapped; PDF: always wrapped, with the bracket shift.
void DrawLayoutText(LLayoutPage page, const char* text, int x, int y, int w, int h, int alignment);
// Always wrapped.
void DrawWrappedLayoutText(LLayoutPage page, const char* text, int x, int y, int w, int h, int alignment);
void FillBox(LLayoutPage page, LRGBColor color, int x, int y, int w, int h);
void SetStrokeColor(LLayoutPage page, LRGBColor color);
// Draws the style's placed images of a layer (1, 2 or 3).
void DrawTemplateImages(const LTemplateRecord& style, int layer, LLayoutPage page);
void BeginPdfPage(LPdfPaintDevice* device);
void EndPdfPage(LPdfPaintDevice* device, const LTemplateRecord* style);

// Draws the word across the content width at y in 24 pt bold Helvetica of the colour, and moves y
// below it. The caller's font is current again afterwards; the text colour is left black.
void DrawWatermark(LLayoutPage page, const DocumentPageMargins& margins, const char* word, int* y, LRGBColor color);
// Draws the text centred and wrapped in width w from (x, y); returns its height.
int DrawWatermarkText(LLayoutPage page, const char* text, int x, int y, int w);

// The padding of a heading style (1..10) from the caller's preset; SetDefaultPadding is the
// preset (all sides 0.09 inch, no gap, layoutText off).
void SetDefaultPadding(HeaderStylePadding* padding, LLayoutPage page);
void ComputeHeaderStylePadding(HeaderStylePadding* padding, LLayoutPage page, int headingStyle);
// The decoration of a heading style around the box (x, y, w, h) with a heading text t high.
void DrawHeaderStyleBox(LLayoutPage page, int x, int y, int w, int h, int headingHeight, int headingStyle,
                        const LTemplateRecord& style);

// Draws a measured text into the box with alignment 0 left, 1 centre, 2 right: a text wider than
// the box on one line is drawn left-aligned and wrapped; right-aligned text is not wrapped. An
// alignment outside 0..2 draws left-aligned.
void DrawAlignedText(LLayoutPage page, const char* text, int x, int y, int width, int height, int alignment);
// Selects font, draws the text left- and top-aligned and wrapped at (x, y) in width, and returns
// its height.
int DrawWrappedTextAt(LLayoutPage page, const LGuiFont& font, const char* text, int x, int y, int width);

// Moves into head the longest beginning of text whose wrapped height at width fits height (in the
// current font), and leaves the rest in text. The cut never falls inside a UTF-8 character and,
// when the fitting part holds a line break or a blank, falls just after the last one. A height
// below 0, or one the whole text fits, moves the whole text.
void TakeFittingText(LLayoutPage page, LLongString* text, int width, int height, LLongString* head);

// Moves the first UTF-8 character of text into head: what a flow takes from a page that cannot
// hold even a line of it, so that it still moves on.
void TakeFirstCharacter(LLongString* text, LLongString* head);

// The PDF variants under their own names.
inline void ComputePageMarginsOnPage(DocumentPageMargins* m, const LDataRecord& o, LPdfPaintDevice* d, bool s,
                                     const LTemplateRecord* t) {
  ComputePageMargins(m, o, d, s, t);
}
inline void DrawLayoutTextOnPage(LPdfPaintDevice* d, const char* text, int x, int y, int w, int h, int a) {
  DrawLayoutText(d, text, x, y, w, h, a);
}
inline void DrawWrappedLayoutTextOnPage(LPdfPaintDevice* d, const char* text, int x, int y, int w, int h, int a) {
  DrawWrappedLayoutText(d, text, x, y, w, h, a);
}
inline void DrawTemplateImagesOnPage(const LTemplateRecord& t, int layer, LPdfPaintDevice* d) {
  DrawTemplateImages(t, layer, d);
}
inline void DrawWatermarkOnPage(LPdfPaintDevice* d, const DocumentPageMargins& m, const char* w, int* y, LRGBColor c) {
  DrawWatermark(d, m, w, y, c);
}
inline void ComputeHeaderStylePaddingOnPage(HeaderStylePadding* p, LPdfPaintDevice* d, int s) {
  ComputeHeaderStylePadding(p, d, s);
}
inline void DrawHeaderStyleBoxOnPage(LPdfPaintDevice* d, int x, int y, int w, int h, int t, int s,
                                     const LTemplateRecord& style) {
  DrawHeaderStyleBox(d, x, y, w, h, t, s, style);
}

// The wrapped height of the text when it is at most limit; otherwise some height above limit
// (a long text is measured by growing beginnings, never laid out whole when a part of it already
// passes the limit).
int MeasureWrappedHeightAtMost(LLayoutPage page, const char* text, int width, int limit);

// Draws into an open PDF device with draw and closes it. True only when draw answered true and a
// whole PDF of at least one page reached the device's path; otherwise the device is left unclosed,
// which removes its file, so the path keeps what it held. title is the file's own title (the
// document information's, which viewers and mail programs show): "Invoice 10051", a report's title.
[[nodiscard]] bool FinishPdfFile(LPdfPaintDevice& device, const std::string& title,
                                 const std::function<bool(LPdfPaintDevice*)>& draw);
// The title of a numbered document's PDF: "<kind> <number>", or the kind alone without a number.
std::string DocumentPdfTitle(const char* kind, const char* number);
