#pragma once
// The report page composer: a report's rows as pages. The first page opens with the company
// heading at the top left and the title (18 pt bold) right-aligned in the right half with the
// subtitle and summary lines (14 pt) below it, in a block ending at the right margin; the table
// follows (column headings repeated on every page, long rows split between pages) and every page
// ends with the report's page caption ("<PageLabel> Page <n>"). DrawReportPage draws on a canvas
// page device (preview, print panel), DrawReportPages on a PDF page device; each begins its first
// page and ends its last.
//
// A composer reads the business's settings afresh and writes nothing but a repaired company logo
// path. Thread rule: runs on the thread that asks for the pages; job and device are its own.

#include "graphics/paint_device.h"
#include "layout/page_source.h"
#include "output/document_job.h"

void DrawReportPage(LCanvasPageDevice* device, const LReportPrintJob& job);
void DrawReportPages(LPdfPaintDevice* device, const LReportPrintJob& job);

// Writes the report as a PDF file at path: on the page type of GetReportPageType, or, for a
// browser, on the 150-dpi paper of GetReportPaperIndex turned for a landscape report. The file is
// made beside path and renamed over it. True only when a whole PDF of at least one page was
// written; otherwise path keeps what it held.
[[nodiscard]] bool WriteReportPdfFile(const LReportPrintJob& job, const char* path);
[[nodiscard]] bool WriteBrowserReportPdfFile(const LReportPrintJob& job, const char* path);

// The custom report page composer: the text output of a custom report form flowed from the top
// margin in the document style's text style and cut into pages where the page's height runs out
// (not necessarily between words), each page at least a character of it so that the pages always
// end; "Page <n>" at the foot of every page when there is more than one. A job without text draws
// no page.
struct LCustomReportJob {
  LProfile* business = nullptr;  // not owned
  const char* text = nullptr;    // the form's output; null or empty: nothing to print
};
void DrawCustomReportOnCanvas(LCanvasPageDevice* device, const LCustomReportJob& job);
void DrawCustomReportPages(LPdfPaintDevice* device, const LCustomReportJob& job);
// Writes the pages as a PDF file at path on the business's page type, made beside path and
// renamed over it: true only when there was text and a whole PDF was written.
[[nodiscard]] bool WriteCustomReportPdfFile(const LCustomReportJob& job, const char* path);

// The page sources handed to the print panel and preview window for a report.
using ReportPageSource = LComposerPageSource<LReportPrintJob, DrawReportPage>;
using LReportPagePainter = ReportPageSource;
using LCustomReportPagePainter = LComposerPageSource<LCustomReportJob, DrawCustomReportOnCanvas>;
