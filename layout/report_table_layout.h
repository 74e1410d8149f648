#pragma once
// A report's table on pages. The columns take their widths from the report's column table: a
// column of w characters is w times the base font's average character width (a tenth of
// "1234567890"), with one such width free on either side of its text. Spare width goes to the
// stretching columns in proportion to their widths; a table wider than the paper shrinks every
// column in proportion, none below the longest word of its heading.
//
// Cell texts wrap only at blanks and at their own line breaks; a word wider than its column is cut
// and ends in an ellipsis. Rows are drawn by kind: kind 5 in the base font (10 pt Helvetica), total
// rows (kind 9) in bold, every other kind in the table text one point smaller, kind 10 not at all;
// a row is as tall as its tallest cell, one line when nothing wraps. Cells are not boxed: a row has
// a line under it only when its rule-below flag is set, and its cells their format's lines. The
// heading row starts the table on every page, with a line under it; a table that shows rules and
// its column headings is framed on each page by a line above its headings, one under its last row
// and lines between its columns. A row that does not fit above the bottom margin starts the next
// page; one taller than a whole page is carried over line by line. Every page the table ends gets
// the report's page caption; the last page's is the caller's.
//
// Thread rule: runs on the thread that draws the page; keeps no state between calls.

#include <cstdint>
#include "layout/item_table.h"
#include "layout/page_frame.h"
#include "reports/report_table.h"

// The point size of a report's base font.
inline constexpr double kReportBasePoints = 10;

// Draws the table from *y down (see above); on return *y is below the last row and *pageCounter
// has advanced by the pages the table ended.
void DrawReportTable(LLayoutPage page, const LReportTable& table, int* y, const DocumentPageMargins& margins,
                     uint64_t* pageCounter);
inline void DrawReportTableOnPage(LPdfPaintDevice* d, const LReportTable& t, int* y, const DocumentPageMargins& m,
                                  uint64_t* c) {
  DrawReportTable(d, t, y, m, c);
}
