// The report page composer.

#include "layout/report_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "layout/header_blocks.h"
#include "layout/page_frame.h"
#include "layout/page_numbers.h"
#include "layout/report_table_layout.h"
#include "output/template_style.h"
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

// The first page's head: the title (18 pt bold) right-aligned in the right half, the subtitle and
// the summary lines (14 pt) in a block ending at the right margin, as wide as its widest line,
// and the company heading at the top left in the width the right side leaves. Returns the y the
// table starts at.
int DrawReportHead(LLayoutPage page, LProfile* profile, const LReportTable* report, const DocumentPageMargins& m,
                   double logoHeight) {
  const int gap = page.Inches(0.3);
  const int f = page.Inches(0.2);
  const int titleWidth = std::max(0, m.halfContentWidth - f);
  const int titleX = m.side + m.halfContentWidth + f;
  int y = m.top;
  int titleNatural = 0;
  LGuiFont titleFont, lineFont;
  MakePageFont(&titleFont, page, "Helvetica", 700, false, 18);
  MakePageFont(&lineFont, page, "Helvetica", 400, false, 14);
  if (report && !report->Title.IsEmpty() && titleWidth > 0) {
    SelectFont(page, titleFont);
    const int h = MeasureWrappedHeight(page, report->Title.c_str(), titleWidth);
    titleNatural = MeasureLineWidth(page, report->Title.c_str());
    DrawWrappedLayoutText(page, report->Title.c_str(), titleX, y, titleWidth, h, 1);
    y += h + gap;
    RestoreFont(page);
  }

  // The summary block's lines: the subtitle (its label drawn before its value) and the summary
  // lines whose value is not empty.
  int u = 0;
  SelectFont(page, lineFont);
  std::vector<LLongString> lines;
  if (report) {
    if (!report->Subtitle.IsEmpty()) {
      u = MeasureLineWidth(page, Labelled(report->SubtitleLabel.c_str(), report->Subtitle.c_str()).c_str());
    }
    const LStringShortTemplate<char>* labels[3] = {&report->SummaryLabel1, &report->SummaryLabel2,
                                                   &report->SummaryLabel3};
    const LStringShortTemplate<char>* values[3] = {&report->SummaryValue1, &report->SummaryValue2,
                                                   &report->SummaryValue3};
    for (int i = 0; i < 3; ++i) {
      if (values[i]->IsEmpty()) continue;
      lines.push_back(Labelled(labels[i]->c_str(), values[i]->c_str()));
      u = std::max(u, MeasureLineWidth(page, lines.back().c_str()));
    }
  }
  u = std::min(u, titleWidth);
  if (u > 0) {
    const int bx = m.side + m.contentWidth - u;
    if (!report->Subtitle.IsEmpty()) {
      if (!report->SubtitleLabel.IsEmpty()) {
        LLongString spaced;
        spaced.Format("%s ", report->SubtitleLabel.c_str());
        const int labelWidth = MeasureLineWidth(page, spaced.c_str());
        DrawWrappedLayoutText(page, report->SubtitleLabel.c_str(), bx, y, 1 << 20,
                              MeasureLineHeight(page, report->SubtitleLabel.c_str()), 0);
        const int valueWidth = std::max(1, u - labelWidth);
        const int h = MeasureWrappedHeight(page, report->Subtitle.c_str(), valueWidth);
        DrawWrappedLayoutText(page, report->Subtitle.c_str(), bx + labelWidth, y, valueWidth, h, 0);
        y += std::max(h, MeasureLineHeight(page, report->SubtitleLabel.c_str()));
      } else {
        const int h = MeasureWrappedHeight(page, report->Subtitle.c_str(), u);
        DrawWrappedLayoutText(page, report->Subtitle.c_str(), bx, y, u, h, 0);
        y += h;
      }
    }
    for (const LLongString& line : lines) {
      const int h = MeasureWrappedHeight(page, line.c_str(), u);
      DrawWrappedLayoutText(page, line.c_str(), bx, y, u, h, 0);
      y += h;
    }
  }
  RestoreFont(page);

  const int yRight = y;
  int x = m.side;
  int headingBottom = m.top;
  const int headingWidth = titleWidth + std::max(0, m.halfContentWidth - f - std::max(u, titleNatural));
  if (profile) DrawCompanyHeading(page, *profile, &x, &headingBottom, false, std::max(1, headingWidth), logoHeight);
  return std::max(headingBottom, yRight) + gap;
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
  int y = DrawReportHead(page, job.business, job.report, margins, logoHeight);

  // Every page of a report carries its number, a report of one page too.
  uint64_t pageCounter = 1;
  if (job.report) {
    DrawReportTable(page, *job.report, &y, margins, &pageCounter);
    DrawPageNumber(page, *job.report, &pageCounter, margins, nullptr);
  }
  page.EndPage(nullptr);
}

// Custom report pages: the text flowed from the top margin and cut into pages by height; "Page
// <n>" at the foot of each page when there is more than one.
bool ComposeCustomReport(LLayoutPage page, const LCustomReportJob& job) {
  if (!job.text || !*job.text) return false;
  LLongString rest(job.text);
  LDataRecord options;
  LTemplateRecord style;
  if (job.business && job.business->m_dataStore) {
    LReadMiscRecord(*job.business->m_dataStore, kMiscOptions, options);
    LDocumentJob pageJob;
    pageJob.business = job.business;
    LoadDocumentStyle(*job.business, nullptr, GetDocumentPageType(pageJob), &style);
  }
  page.BeginPage();
  DocumentPageMargins margins;
  ComputePageMargins(&margins, options, page, false, nullptr);
  LDocumentTextStyle text;
  ReadStyleOrGlobal(&text, style, ReadOtherTextStyle);
  LGuiFont body, label;
  MakePageFont(&body, page, text.face, text.weight, text.italic, text.size);
  MakePageFont(&label, page, text.face, text.weight, text.italic, text.size - 1);
  const int labelHeight = MeasureWrappedHeight(page, "0", margins.contentWidth);
  const int labelY = page.PageHeight() - page.Inches(0.25);
  auto pageLabel = [&](int n) {
    char number[32];
    snprintf(number, sizeof number, "Page %d", n);
    SelectFont(page, label);
    DrawAlignedText(page, number, margins.side, labelY, margins.contentWidth, labelHeight, 2);
    RestoreFont(page);
  };
  SelectFont(page, body);
  SetTextColor(page, text.color);
  for (int n = 1;; ++n) {
    LLongString head;
    TakeFittingText(page, &rest, margins.contentWidth, margins.contentHeight, &head);
    // A page too short for even one line still takes a character, so the flow always ends.
    if (head.IsEmpty() && !rest.IsEmpty()) TakeFirstCharacter(&rest, &head);
    const int h = MeasureWrappedHeightAtMost(page, head.c_str(), margins.contentWidth, margins.contentHeight);
    DrawWrappedLayoutText(page, head.c_str(), margins.side, margins.top, margins.contentWidth,
                          std::min(h, margins.contentHeight), 0);
    if (rest.IsEmpty()) {
      if (n >= 2) pageLabel(n);
      break;
    }
    pageLabel(n);
    page.EndPage(nullptr);
    page.BeginPage();
    SelectFont(page, body);
    SetTextColor(page, text.color);
  }
  SetTextColor(page, LRGBColor());
  RestoreFont(page);
  page.EndPage(nullptr);
  return true;
}

// Draws the report into the device and closes it; true when a whole PDF of at least one page
// reached the path.
bool FinishPdf(LPdfPaintDevice& device, const LReportPrintJob& job) {
  if (!job.report) return false;
  return FinishPdfFile(device, job.report->Title.c_str(), [&](LPdfPaintDevice* pdf) {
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

void DrawCustomReportOnCanvas(LCanvasPageDevice* device, const LCustomReportJob& job) {
  ComposeCustomReport(device, job);
}
void DrawCustomReportPages(LPdfPaintDevice* device, const LCustomReportJob& job) { ComposeCustomReport(device, job); }

bool WriteCustomReportPdfFile(const LCustomReportJob& job, const char* path) {
  if (!job.text || !*job.text) return false;
  LDocumentJob pageJob;
  pageJob.business = job.business;
  LPdfPaintDevice device(path, GetDocumentPageType(pageJob));
  return FinishPdfFile(device, "Custom Report", [&](LPdfPaintDevice* pdf) { return ComposeCustomReport(pdf, job); });
}

bool WriteBrowserReportPdfFile(const LReportPrintJob& job, const char* path) {
  bool landscape = job.report && job.report->Landscape;
  LPdfPaintDevice device(path, GetReportPaperIndex(job), landscape ? 1 : 0, 150);
  return FinishPdf(device, job);
}
