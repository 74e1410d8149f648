// The report page composer.

#include "layout/report_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "layout/header_blocks.h"
#include "layout/item_table.h"
#include "layout/page_frame.h"
#include "layout/page_numbers.h"
#include "reports/report_table.h"

namespace {

// "label value", or the value alone when the label is empty.
LLongString Labelled(const char* label, const char* value) {
  LLongString line;
  if (*label) {
    line.Format("%s %s", label, value);
  } else {
    line.Append(value);
  }
  return line;
}

// The title, subtitle and shown summary lines right-aligned in the box from (x, *y) width w;
// *y ends below the last line.
void DrawReportTitles(LLayoutPage page, const LReportTable& report, int x, int* y, int w) {
  LGuiFont titleFont;
  LGuiFont lineFont;
  MakePageFont(&titleFont, page, "Helvetica", 700, false, 18);
  MakePageFont(&lineFont, page, "Helvetica", 400, false, 11);
  auto line = [&](const char* text) {
    if (!*text) return;
    int h = MeasureWrappedHeight(page, text, w);
    DrawAlignedText(page, text, x, *y, w, h, 2);
    *y += h;
  };
  SelectFont(page, titleFont);
  line(report.Title.c_str());
  SelectFont(page, lineFont);
  if (!report.Subtitle.IsEmpty()) line(Labelled(report.SubtitleLabel.c_str(), report.Subtitle.c_str()).c_str());
  const LStringShortTemplate<char>* labels[3] = {&report.SummaryLabel1, &report.SummaryLabel2, &report.SummaryLabel3};
  const LStringShortTemplate<char>* values[3] = {&report.SummaryValue1, &report.SummaryValue2, &report.SummaryValue3};
  for (int i = 0; i < 3; ++i) {
    if (!values[i]->IsEmpty()) line(Labelled(labels[i]->c_str(), values[i]->c_str()).c_str());
  }
}

void ComposeReport(LLayoutPage page, const LReportPrintJob& job) {
  page.BeginPage();
  LDataRecord options;
  LDataRecord settings;
  if (job.business && job.business->m_dataStore) {
    LReadMiscRecord(*job.business->m_dataStore, kMiscOptions, options);
    LReadMiscRecord(*job.business->m_dataStore, kMiscInvoice, settings);
  }
  DocumentPageMargins margins;
  ComputePageMargins(&margins, options, page, false, nullptr);
  // A logo height the page could not hold is taken as the default.
  double logoHeight = settings.GetDoubleOr("LogoHeight", 0.75);
  if (!std::isfinite(logoHeight) || logoHeight < 0 || page.Inches(logoHeight) > margins.contentHeight) {
    logoHeight = 0.75;
  }

  int gap = page.Inches(0.25);
  int leftWidth = std::max(margins.halfContentWidth - gap / 2, 1);
  int rightX = margins.side + leftWidth + gap;
  int rightWidth = std::max(margins.contentWidth - leftWidth - gap, 1);
  int titlesBottom = margins.top;
  if (job.report) DrawReportTitles(page, *job.report, rightX, &titlesBottom, rightWidth);
  int x = margins.side;
  int headingBottom = margins.top;
  if (job.business) DrawCompanyHeading(page, *job.business, &x, &headingBottom, false, leftWidth, logoHeight);
  int y = std::max(titlesBottom, headingBottom) + gap;

  uint64_t pageCounter = 1;
  if (job.report) {
    DrawReportTable(page, *job.report, &y, margins, &pageCounter);
    DrawPageNumber(page, *job.report, &pageCounter, margins, nullptr);
  }
  page.EndPage(nullptr);
}

// Draws the report into the device and closes it; true when a whole PDF of at least one page
// reached the path.
bool FinishPdf(LPdfPaintDevice& device, const LReportPrintJob& job) {
  if (!job.report) return false;
  return FinishPdfFile(device, [&](LPdfPaintDevice* pdf) {
    DrawReportPages(pdf, job);
    return true;
  });
}

}  // namespace

void DrawReportPage(LCanvasPageDevice* device, const LReportPrintJob& job) { ComposeReport(device, job); }

void DrawReportPages(LPdfPaintDevice* device, const LReportPrintJob& job) { ComposeReport(device, job); }

bool WriteReportPdfFile(const LReportPrintJob& job, const char* path) {
  LPdfPaintDevice device(path, GetReportPageType(job));
  return FinishPdf(device, job);
}

bool WriteBrowserReportPdfFile(const LReportPrintJob& job, const char* path) {
  bool landscape = job.report && job.report->Landscape;
  LPdfPaintDevice device(path, GetReportPaperIndex(job), landscape ? 1 : 0, 150);
  return FinishPdf(device, job);
}
