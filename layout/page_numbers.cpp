// Page numbers and page breaks.

#include "layout/page_numbers.h"

#include <cinttypes>
#include <cstdio>

#include "layout/header_blocks.h"

namespace {

// The body font of the style and the caption's, one point smaller.
void MakePageFonts(LLayoutPage page, const LTemplateRecord* style, LDocumentTextStyle* body, LGuiFont* bodyFont,
                   LGuiFont* captionFont) {
  ReadBodyTextStyle(body, style);
  MakeDocumentFont(bodyFont, page, *body);
  LDocumentTextStyle smaller = *body;
  smaller.size -= 1;
  MakeDocumentFont(captionFont, page, smaller);
}

// The top of the caption's line: one line of the body font above the point 0.25 inch above the
// page's edge, which leaves the smaller caption's glyphs room to end above that point. Selects
// bodyFont.
int CaptionTop(LLayoutPage page, const LGuiFont& bodyFont, const DocumentPageMargins& margins) {
  SelectFont(page, bodyFont);
  return page.PageHeight() - page.Inches(0.25) - MeasureWrappedHeight(page, "0", margins.contentWidth);
}

// Keeps the page's current and saved fonts for its life and puts them back at its end, so that what
// the caller draws next is drawn in its own font (a report's next row is not drawn in the caption's).
class PageFontsKept {
 public:
  explicit PageFontsKept(LLayoutPage page) : m_context(page.Context()) {
    m_current.Assign(m_context.m_font);
    m_saved.Assign(m_context.m_savedFont);
  }
  ~PageFontsKept() {
    m_context.m_font.Assign(m_current);
    m_context.m_savedFont.Assign(m_saved);
  }
  PageFontsKept(const PageFontsKept&) = delete;
  PageFontsKept& operator=(const PageFontsKept&) = delete;

 private:
  LPaintContext& m_context;
  LGuiFont m_current, m_saved;
};

}  // namespace

int PageCaptionTop(LLayoutPage page, const DocumentPageMargins& margins, const LTemplateRecord* style) {
  const PageFontsKept kept(page);
  LGuiFont bodyFont, captionFont;
  LDocumentTextStyle body;
  MakePageFonts(page, style, &body, &bodyFont, &captionFont);
  return CaptionTop(page, bodyFont, margins);
}

void DrawPageNumber(LLayoutPage page, const LReportTable& table, uint64_t* pageCounter,
                    const DocumentPageMargins& margins, const LTemplateRecord* style) {
  const PageFontsKept kept(page);
  LDocumentTextStyle body;
  LGuiFont fontA, fontB;
  MakePageFonts(page, style, &body, &fontA, &fontB);
  if (style) DrawPageBorder(page, margins.side, margins.top, margins.contentWidth, margins.contentHeight, *style);
  SetTextColor(page, body.color);
  SelectFont(page, fontA);
  int lineHeight = MeasureWrappedHeight(page, "0", margins.contentWidth);
  page.Context().DrawText(table.HeaderText.c_str(), margins.side, margins.top - 2 * lineHeight, margins.contentWidth,
                          2 * lineHeight, 2, 0, 1, 0);
  const int captionTop = CaptionTop(page, fontA, margins);
  SelectFont(page, fontB);
  LShortString caption;
  if (*pageCounter != 0) {
    char buffer[600];
    snprintf(buffer, sizeof buffer, "%s Page %" PRIu64, table.PageLabel.c_str(), *pageCounter);
    caption = buffer;
  }
  // The caption ends 0.25 inch above the page's edge, inside the bottom margin, where printers
  // reach; the text that flows down the page ends above its line (PageCaptionTop).
  page.Context().DrawText(caption.c_str(), margins.side, captionTop, margins.contentWidth, lineHeight, 2, 0, 1, 0);
  ++*pageCounter;
  SetTextColor(page, LRGBColor());
}

void BreakPage(LLayoutPage page, const LReportTable& table, uint64_t* pageCounter, const DocumentPageMargins& margins,
               const LTemplateRecord* style) {
  DrawPageNumber(page, table, pageCounter, margins, style);
  page.EndPage(style);
  page.BeginPage();
}

void TurnPageWithoutStyle(LLayoutPage page, const LReportTable& table, uint64_t* pageCounter,
                          const DocumentPageMargins& margins) {
  if (!margins.small) DrawPageNumber(page, table, pageCounter, margins, nullptr);
  page.EndPage(nullptr);
  page.BeginPage();
}
