// Page numbers and page breaks.

#include "layout/page_numbers.h"

#include <cinttypes>
#include <cstdio>

#include "layout/header_blocks.h"

void DrawPageNumber(LLayoutPage page, const LReportTable& table, uint64_t* pageCounter,
                    const DocumentPageMargins& margins, const LTemplateRecord* style) {
  LDocumentTextStyle body;
  ReadBodyTextStyle(&body, style);
  if (style) DrawPageBorder(page, margins.side, margins.top, margins.contentWidth, margins.contentHeight, *style);
  LGuiFont fontA;
  LGuiFont fontB;
  MakeDocumentFont(&fontA, page, body);
  LDocumentTextStyle smaller = body;
  smaller.size -= 1;
  MakeDocumentFont(&fontB, page, smaller);
  SetTextColor(page, body.color);
  SelectFont(page, fontA);
  int lineHeight = MeasureWrappedHeight(page, "0", margins.contentWidth);
  page.Context().DrawText(table.HeaderText.c_str(), margins.side, margins.top - 2 * lineHeight, margins.contentWidth,
                          2 * lineHeight, 2, 0, 1, 0);
  SelectFont(page, fontB);
  LShortString caption;
  if (*pageCounter != 0) {
    char buffer[600];
    snprintf(buffer, sizeof buffer, "%s Page %" PRIu64, table.PageLabel.c_str(), *pageCounter);
    caption = buffer;
  }
  // The caption ends 0.25 inch above the page's edge, inside the bottom margin, where printers reach.
  page.Context().DrawText(caption.c_str(), margins.side, page.PageHeight() - page.Inches(0.25) - lineHeight,
                          margins.contentWidth, lineHeight, 2, 0, 1, 0);
  ++*pageCounter;
  RestoreFont(page);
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
