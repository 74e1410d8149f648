#pragma once
// The report page composer: a report's rows as pages. The first page opens with the company
// heading at the top left and the title, subtitle and summary lines at the top right; the table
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

// The page source handed to the print panel and preview window for a report.
using ReportPageSource = LComposerPageSource<LReportPrintJob, DrawReportPage>;
