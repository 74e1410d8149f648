#pragma once
// The item and totals tables of documents: column widths measured from their texts, columns
// placed across the page (the flexible description column taking the spare width), the totals
// placed under the last item column, the height a table will take, and the drawing of a table
// over as many pages as it needs, with its header repeated and long rows split between pages.

#include <cstdint>

#include "layout/page_frame.h"
#include "output/print_data.h"
#include "reports/report_table.h"

// The horizontal placement of one laid-out column: left edge, text left, right edge, text right.
struct LColumnExtent {
  int32_t left = 0;
  int32_t textLeft = 0;
  int32_t right = 0;
  int32_t textRight = 0;
};
inline constexpr int kMaxColumnExtents = 32;

// Widens each column (never narrows it) so that its title and longest cell fit, within the cap of
// its kind; kinds ends with kItemColumnEnd. columns is the table's own column array.
void MeasureItemColumns(LLayoutPage page, const LReportTable& table, LReportColumn* columns, const int* kinds,
                        const LTemplateRecord* style, bool smallFont);
// Places the table's columns between the insets from the page edges; with narrowToPage, columns
// that do not fit there even with the least padding are narrowed, the widest first, until they do.
void LayoutItemColumns(LLayoutPage page, const LReportTable& table, int leftInset, int rightInset,
                       LColumnExtent* extents, const LTemplateRecord* style, bool smallFont, bool narrowToPage = true);
// Places the two totals columns under the last item column.
void LayoutTotalsColumns(LLayoutPage page, const LTemplateRecord* style, const LReportTable& totals,
                         LColumnExtent* totalsExtents, const LColumnExtent* itemExtents, const int* kinds);
// An estimate of the height the table takes when drawn.
int MeasureItemTableHeight(LLayoutPage page, const LReportTable& table, const LColumnExtent* extents,
                           const LTemplateRecord* style, bool smallFont);
// Draws the table from *y down, breaking pages as it needs (each page numbered with
// DrawPageNumber), and keeps totalsReserve and footerReserve free below its last row where it can.
// On return *y is below the table or its frame. Every row makes progress: a page that cannot take
// even a line of a row still takes a piece of it.
void DrawItemTable(LLayoutPage page, const LReportTable& table, int* y, const DocumentPageMargins& margins,
                   const LColumnExtent* extents, uint64_t* pageCounter, int totalsReserve, int footerReserve,
                   bool drawFrame, const LTemplateRecord* style, bool smallFont);
// A table whose columns need more than room (from its first column's left edge) would run off the
// paper and lose its last columns: the whole table is narrowed in proportion instead, and the
// cells wrap within their narrower columns. Nothing changes for a table that fits.
void FitColumnsToWidth(const LReportTable& table, LColumnExtent* extents, int room);

inline void DrawItemTableOnPage(LPdfPaintDevice* d, const LReportTable& t, int* y, const DocumentPageMargins& m,
                                const LColumnExtent* e, uint64_t* c, int totals, int footer, bool frame,
                                const LTemplateRecord* s, bool small) {
  DrawItemTable(d, t, y, m, e, c, totals, footer, frame, s, small);
}
