#pragma once
// Page numbers and page breaks of documents: the caption at the foot of each page, the table's
// heading above the content, the page border, and the turn to the next page.

#include <cstdint>

#include "layout/page_frame.h"
#include "reports/report_table.h"

// Draws the page border (with a style), the table's HeaderText right-aligned above the content and
// the caption "<PageLabel> Page <n>" right-aligned, ending 0.25 inch above the bottom edge, in the body
// style one point smaller; a counter of 0 gives no caption. Raises the counter. Leaves the caller's
// current and saved fonts as they were and the text colour black.
void DrawPageNumber(LLayoutPage page, const LReportTable& table, uint64_t* pageCounter,
                    const DocumentPageMargins& margins, const LTemplateRecord* style);
// The top of the page caption's line that DrawPageNumber draws with style: text that flows down
// the page ends above it, whatever the bottom margin.
int PageCaptionTop(LLayoutPage page, const DocumentPageMargins& margins, const LTemplateRecord* style);
// DrawPageNumber, the style's layer-3 images, end of the page, begin of the next.
void BreakPage(LLayoutPage page, const LReportTable& table, uint64_t* pageCounter, const DocumentPageMargins& margins,
               const LTemplateRecord* style);
// The shorter turn of the notes and custom fields: the page number without a style (unless the
// margins are small), end of the page, begin of the next.
void TurnPageWithoutStyle(LLayoutPage page, const LReportTable& table, uint64_t* pageCounter,
                          const DocumentPageMargins& margins);

inline void DrawPageNumberOnPage(LPdfPaintDevice* d, const LReportTable& t, uint64_t* c, const DocumentPageMargins& m,
                                 const LTemplateRecord* s) {
  DrawPageNumber(d, t, c, m, s);
}
inline void BreakPageOnPage(LPdfPaintDevice* d, const LReportTable& t, uint64_t* c, const DocumentPageMargins& m,
                            const LTemplateRecord* s) {
  BreakPage(d, t, c, m, s);
}
