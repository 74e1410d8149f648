// Reports as pages: every report of the selection written as a PDF and read back by poppler,
// qpdf and mutool; a table over several pages with its headings, captions, row kinds and formats;
// the paper of printed and browser PDFs; the canvas pages against the PDF's raster.

#include "layout/report_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "reports/report_selection.h"
#include "reports/report_table.h"
#include "tests/layout/layout_fixture.h"

namespace {

const LReportColumn kColumns[] = {
    {"Date", 10, 0, kReportAlignLeft, 0},
    {"Customer", 20, 0, kReportAlignLeft, 1},
    {"Amount", 12, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

class ReportPagesTest : public LLayoutTest {
 protected:
  // A report of rows data rows (customer "Customer N", amount N.00), one row never printed, an
  // indented subtotal and a total with its lines, titled and summarised as the generators do.
  void FillReport(LReportTable& report, int rows) {
    report.Title = "Invoices Report";
    report.SubtitleLabel = "Period:";
    report.Subtitle = "03/01/2024 to 03/31/2024";
    report.SummaryLabel1 = "Number of Invoices:";
    report.SummaryValue1 = std::to_string(rows).c_str();
    report.SummaryLabel2 = "Hidden Line:";  // no value: not shown
    for (int i = 1; i <= rows; ++i) {
      std::string customer = "Customer " + std::to_string(i);
      std::string amount = "$" + std::to_string(i) + ".00";
      report.AddRow(kReportRowData, 0, 0, false, {"03/05/2024", customer.c_str(), amount.c_str()});
    }
    report.AddRow(kReportRowHidden, 0, 0, false, {"", "NEVERPRINTED", ""});
    report.AddRow(kReportRowSummary, 2, 0, false, {"Subtotal", "", "$7.00"});
    LReportRow* total = report.AddRow(kReportRowTotal, 0, 0, true, {"Total", "", "$99.00"});
    total->SetCellFormat(2, kReportCellLineAbove | kReportCellDoubleLineUnder);
    report.RowCount = rows;
  }
  LReportPrintJob Job(const LReportTable& report) {
    LReportPrintJob job;
    job.business = &m_profile;
    job.report = &report;
    return job;
  }
  // The font of the first run of text that begins with prefix on each page, as mutool reads the
  // file (one entry a page; empty where the page has none).
  static std::vector<std::string> FontsOfFirstRun(const std::string& pdf, const std::string& prefix) {
    std::string xml;
    EXPECT_EQ(LTestRun({"/usr/bin/mutool", "draw", "-q", "-F", "stext", "-o", "-", pdf}, &xml), 0);
    std::vector<std::string> fonts;
    std::string font, run;
    auto endRun = [&] {
      if (!fonts.empty() && fonts.back().empty() && run.rfind(prefix, 0) == 0) fonts.back() = font;
      run.clear();
    };
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
      auto attribute = [&](const char* name) {
        const size_t end = xml.find('>', at);
        const size_t from = xml.find(std::string(" ") + name + "=\"", at);
        if (from == std::string::npos || from > end) return std::string();
        const size_t value = from + strlen(name) + 3;
        return xml.substr(value, xml.find('"', value) - value);
      };
      if (xml.compare(at, 6, "<page ") == 0) {
        endRun();
        fonts.emplace_back();
      } else if (xml.compare(at, 6, "<font ") == 0) {
        endRun();
        font = attribute("name");
      } else if (xml.compare(at, 7, "</font>") == 0 || xml.compare(at, 7, "</line>") == 0) {
        endRun();
      } else if (xml.compare(at, 6, "<char ") == 0) {
        const std::string c = attribute("c");
        run += c == "&amp;" ? "&" : c;
      }
    }
    endRun();
    return fonts;
  }
  static const LTestWord* Find(const std::vector<LTestWord>& words, const std::string& text, int page = 0) {
    for (const auto& w : words) {
      if (w.text == text && (page == 0 || w.page == page)) return &w;
    }
    return nullptr;
  }
};

TEST_F(ReportPagesTest, ATableOverSeveralPagesReadsBackInOrder) {
  LReportTable report(&m_profile, kColumns, true, true);
  FillReport(report, 150);
  std::string pdf = PathOf("report.pdf");
  ASSERT_TRUE(WriteReportPdfFile(Job(report), pdf.c_str()));
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
  int pages = LTestPdfPages(pdf);
  ASSERT_GE(pages, 3);
  LTestKeepFile(pdf, "report-pages.pdf");

  std::vector<LTestWord> words = LTestPdfWords(pdf);
  // The heading block once, on the first page: title, "label subtitle", the summary line with a
  // value, the company heading.
  std::string text = LTestPdfText(pdf);
  EXPECT_EQ(1u, std::count_if(words.begin(), words.end(), [](const LTestWord& w) { return w.text == "Invoices"; }));
  EXPECT_NE(text.find("Period: 03/01/2024 to 03/31/2024"), std::string::npos) << text;
  EXPECT_NE(text.find("Number of Invoices: 150"), std::string::npos);
  EXPECT_EQ(text.find("Hidden Line:"), std::string::npos);
  EXPECT_EQ(text.find("NEVERPRINTED"), std::string::npos);
  EXPECT_NE(text.find("Harbour Lane Supplies"), std::string::npos);
  const LTestWord* company = Find(words, "Harbour", 1);
  const LTestWord* title = Find(words, "Report", 1);
  ASSERT_TRUE(company && title);
  EXPECT_LT(company->xMax, title->xMin) << "the company heading stands left of the title";

  // Every page repeats the column headings and ends with its own caption; the rows keep their
  // order across the pages, each below the headings of its page.
  int lastPage = 0;
  double lastY = 0;
  for (int i = 1; i <= 150; ++i) {
    const LTestWord* w = Find(words, "$" + std::to_string(i) + ".00");
    ASSERT_TRUE(w) << i;
    EXPECT_TRUE(w->page > lastPage || (w->page == lastPage && w->yMin > lastY)) << i;
    lastPage = w->page;
    lastY = w->yMin;
  }
  const LTestWord* firstAmount = Find(words, "$1.00");
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE(p);
    const LTestWord* heading = Find(words, "Amount", p);
    ASSERT_TRUE(heading);
    const LTestWord* caption = Find(words, "Page", p);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption[1].text, std::to_string(p));
    EXPECT_GT(caption->yMin, 700) << "the caption stands at the foot of the page";
    // Amounts are right-aligned: they end where the heading ends.
    EXPECT_NEAR(heading->xMax, firstAmount->xMax, 1.0);
  }
  // The first row of every page is drawn in the rows' font, not in the page caption's before it.
  const std::vector<std::string> rowFonts = FontsOfFirstRun(pdf, "Customer ");
  ASSERT_EQ(rowFonts.size(), size_t(pages));
  for (int p = 1; p < pages; ++p) EXPECT_EQ(rowFonts[size_t(p)], rowFonts[0]) << "page " << p + 1;
  EXPECT_EQ(rowFonts[0].find("Bold"), std::string::npos) << rowFonts[0];
  // The subtotal is indented two levels (six blanks) past the total below it.
  const LTestWord* subtotal = Find(words, "Subtotal");
  const LTestWord* total = Find(words, "Total");
  ASSERT_TRUE(subtotal && total);
  EXPECT_GT(subtotal->xMin, total->xMin + 10);
  EXPECT_EQ(subtotal->page, total->page);
  EXPECT_NE(text.find("$99.00"), std::string::npos);

  // The first page as a picture (kept for a look).
  std::string stem = PathOf("report-page1");
  LTestRun({"/usr/bin/pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, stem});
  LTestKeepFile(stem + ".png", "report-page1.png");
  std::string stemLast = PathOf("report-last");
  LTestRun({"/usr/bin/pdftoppm", "-png", "-r", "60", "-f", std::to_string(pages), "-l", std::to_string(pages),
            "-singlefile", pdf, stemLast});
  LTestKeepFile(stemLast + ".png", "report-last-page.png");
}

// Columns wider together than the paper: the table is narrowed to the margins, so that no column
// runs off the page.
TEST_F(ReportPagesTest, AWideTableIsNarrowedToTheMargins) {
  static const LReportColumn wide[] = {
      {"Customer", 20, 0, kReportAlignLeft, 1}, {"Current", 3, 0, kReportAlignRight, 0},  // narrower than its heading
      {"1 - 31", 12, 0, kReportAlignRight, 0},  {"32 - 60", 12, 0, kReportAlignRight, 0},
      {"61 - 90", 12, 0, kReportAlignRight, 0}, {"90+", 12, 0, kReportAlignRight, 0},
      {"Total", 12, 0, kReportAlignRight, 0},   kReportColumnsEnd,
  };
  LReportTable report(&m_profile, wide, true, true);
  report.Title = "Aging";
  for (int i = 0; i < 3; ++i) report.AddRow(kReportRowData, 0, 0, false, {"Ann", "$1.00", "$2.00", "$3.00", "$4.00", "$5.00", "$15.00"});
  std::string pdf = PathOf("wide.pdf");
  ASSERT_TRUE(WriteReportPdfFile(Job(report), pdf.c_str()));
  std::vector<LTestWord> words = LTestPdfWords(pdf);
  ASSERT_TRUE(Find(words, "Total"));
  ASSERT_TRUE(Find(words, "$15.00"));
  for (const auto& w : words) EXPECT_LE(w.xMax, 595 - 54 + 1) << w.text << " runs past the right margin";
  EXPECT_NEAR(Find(words, "$15.00")->xMax, Find(words, "Total")->xMax, 1.0);
  // Every column shrank, none below its heading: each heading word stands whole, on one line with
  // the others and clear of its neighbours.
  const LTestWord* customer = Find(words, "Customer");
  ASSERT_TRUE(customer);
  double right = 0;
  for (const char* heading : {"Customer", "Current", "31", "60", "90", "90+", "Total"}) {
    const LTestWord* w = Find(words, heading);
    ASSERT_TRUE(w) << heading;
    EXPECT_NEAR(w->yMin, customer->yMin, 1) << heading;
    EXPECT_GT(w->xMin, right) << heading;
    right = w->xMax;
  }
}

// Cells with markup, control bytes, broken UTF-8 and a 64 KB text: a sound PDF that shows the
// markup as text and carries the long cell over as many pages as it needs.
TEST_F(ReportPagesTest, HostileCellsGiveASoundPdf) {
  LReportTable report(&m_profile, kColumns, true, true);
  report.Title = "<script>alert(1)</script>";
  std::string longCell;
  while (longCell.size() < (64 << 10)) longCell += "harbour dues and wharfage ";
  report.AddRow(kReportRowData, 0, 0, false, {"<i>", "<b>bold</b> a\x01b\x7f\tc \"quoted\"", "$1.00"});
  report.AddRow(kReportRowData, 0, 0, false, {"\xFF\xFE", "Caf\xC3\xA9", "$2.00"});
  report.AddRow(kReportRowData, 0, 0, false, {"", "\xE2\x82 cut", "$2.50"});
  report.AddRow(kReportRowData, 500, 500, false, {"deep", longCell.c_str(), "$3.00"});
  std::string pdf = PathOf("hostile.pdf");
  ASSERT_TRUE(WriteReportPdfFile(Job(report), pdf.c_str()));
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
  EXPECT_GT(LTestPdfPages(pdf), 2);
  EXPECT_LT(LTestPdfPages(pdf), 200);
  std::string text = LTestPdfText(pdf);
  for (const char* shown : {"<script>alert(1)</script>", "<b>bold</b>", "\"quoted\"", "Caf\xC3\xA9", "cut", "$3.00"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
}

TEST_F(ReportPagesTest, EveryReportOfTheSelectionBecomesAPdf) {
  WriteInvoice("1001", {{"Customer", "Ann Baker"}, {"Date", "2024-03-05"}, {"Total", "9000"}, {"AmountPaid", "0"}},
               {{"Oak shelf", 2, 4500}});
  SetRecord((m_business + "/Customers").c_str(), "Ann Baker", {{"Name", "Ann Baker"}, {"Balance", "9000"}});
  LReportChoice choice;
  choice.period = {0, 4102444800};  // everything up to 2100
  choice.customers.Add("Ann Baker");
  choice.customer = "Ann Baker";
  choice.account = "1000";
  int written = 0;
  for (int number = 0; number < kReportSelectionCount; ++number) {
    std::unique_ptr<LReport> report = CreateSelectedReport(&m_profile, number, choice);
    if (!report) continue;
    SCOPED_TRACE(report->Title.c_str());
    report->Regenerate(nullptr);
    std::string pdf = PathOf("selected.pdf");
    ASSERT_TRUE(WriteReportPdfFile(Job(*report), pdf.c_str()));
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    EXPECT_GE(LTestPdfPages(pdf), 1);
    LTestKeepFile(pdf, "report-selected-" + std::to_string(number) + ".pdf");
    std::string text = LTestPdfText(pdf);
    std::string firstWord = report->Title.c_str();
    firstWord = firstWord.substr(0, firstWord.find(' '));
    EXPECT_NE(text.find(firstWord), std::string::npos) << text;
    // A4: no column runs past the side margins.
    for (const LTestWord& w : LTestPdfWords(pdf)) {
      const double width = report->Landscape ? 842 : 595;
      EXPECT_GE(w.xMin, 54 - 1) << w.text;
      EXPECT_LE(w.xMax, width - 54 + 1) << w.text;
    }
    if (report->ShowColumnHeadings && report->Columns && report->Columns[0].title && *report->Columns[0].title) {
      std::string heading = report->Columns[0].title;
      heading = heading.substr(0, heading.find(' '));
      EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text;
    }
    ++written;
  }
  EXPECT_GE(written, 15);
}

TEST_F(ReportPagesTest, PrintedAndBrowserPdfsTakeTheBusinessPaper) {
  const struct {
    const char* paperSize;
    bool landscape;
    bool browser;
    double width, height;  // points
  } cases[] = {
      {"0", false, false, 595, 842},  {"1", false, false, 612, 792}, {"1", true, false, 792, 612},
      {"24", true, false, 420, 595},  {"1", true, true, 792, 612},   {"2", false, true, 612, 1008},
      {"25", false, true, 595, 842},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.paperSize) + (c.landscape ? " landscape" : "") + (c.browser ? " browser" : ""));
    SetMisc("Options", {{"PaperSize", c.paperSize}});
    LReportTable report(&m_profile, kColumns, true, false);
    FillReport(report, 3);
    report.Landscape = c.landscape;
    std::string pdf = PathOf("paper.pdf");
    ASSERT_TRUE(c.browser ? WriteBrowserReportPdfFile(Job(report), pdf.c_str())
                          : WriteReportPdfFile(Job(report), pdf.c_str()));
    std::string info;
    LTestRun({"/usr/bin/pdfinfo", pdf}, &info);
    double width = 0, height = 0;
    size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(2, sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height));
    EXPECT_NEAR(width, c.width, 2);
    EXPECT_NEAR(height, c.height, 2);
    // The text keeps its size at the browser's 150 dpi: the title is about 18 points high.
    std::vector<LTestWord> words = LTestPdfWords(pdf);
    const LTestWord* title = Find(words, "Invoices");
    ASSERT_TRUE(title);
    EXPECT_NEAR(title->yMax - title->yMin, 18 * 1.15, 4);
  }
}

TEST_F(ReportPagesTest, AFileThatCannotBeWrittenIsRefusedAndTheOldOneKept) {
  LReportTable report(&m_profile, kColumns, true, true);
  FillReport(report, 3);
  EXPECT_FALSE(WriteReportPdfFile(Job(report), PathOf("missing/report.pdf").c_str()));
  EXPECT_FALSE(WriteReportPdfFile(Job(report), ""));
  std::string path = PathOf("old.pdf");
  LTestWriteFile(path, "older report");
  LReportPrintJob noReport = Job(report);
  noReport.report = nullptr;
  EXPECT_FALSE(WriteReportPdfFile(noReport, path.c_str()));
  EXPECT_EQ(LTestReadFile(path), "older report");
  std::string listing;
  LTestRun({"ls", "-A", Folder()}, &listing);
  EXPECT_EQ(listing.find(".old.pdf"), std::string::npos) << listing;
  ASSERT_TRUE(WriteReportPdfFile(Job(report), path.c_str()));
  EXPECT_EQ(1, LTestPdfPages(path));
}

TEST_F(ReportPagesTest, TheCanvasPagesAreThePdfsPages) {
  LReportTable report(&m_profile, kColumns, true, true);
  FillReport(report, 80);
  std::string pdf = PathOf("canvas.pdf");
  ASSERT_TRUE(WriteReportPdfFile(Job(report), pdf.c_str()));
  LReportPrintJob job = Job(report);
  ReportPageSource source(job);
  EXPECT_TRUE(source.CheckPrintSettings());
  LBitmapPageDevice device(GetReportPageType(job), 1);
  source.Draw(&device);
  EXPECT_FALSE(device.IsPageOpen());
  ASSERT_EQ(device.PageCount(), LTestPdfPages(pdf));
  // Page 1 of the canvas against pdftoppm's raster at 72 dpi: the same ink in the same places.
  const LBitmap* page = device.Page(0);
  ASSERT_TRUE(page);
  Gray canvas = GrayOf(*page);
  Gray raster = Rasterise(pdf, 1, 72, PathOf("canvas-ref"));
  ASSERT_GT(raster.width, 0);
  double ink = 0;
  // At the best shift of up to a pixel: the PDF's pages begin translated by half a unit.
  double differing = 1;
  for (int d = 0; d < 4; ++d) differing = std::min(differing, BlockDifference(canvas, raster, 8, &ink, d % 2, d / 2));
  EXPECT_LT(differing, 0.02);
  EXPECT_GT(ink, 0.02) << "the canvas page is blank";
}

TEST_F(ReportPagesTest, TheHeadStandsInTheRightHalfAndTheCompanyTakesWhatIsLeft) {
  // Letter at 72 dpi, 0.75 inch margins: content 504, half 252, f 14: the title box runs from
  // 54 + 252 + 14 = 320 to 558, 238 wide.
  SetMisc("Options", {{"PaperSize", "1"}});
  LReportTable report(&m_profile, kColumns, true, true);
  FillReport(report, 3);
  const std::string pdf = PathOf("head.pdf");
  ASSERT_TRUE(WriteReportPdfFile(Job(report), pdf.c_str()));
  LTestKeepFile(pdf, "report-head.pdf");
  const std::vector<LTestWord> words = LTestPdfWords(pdf);
  const LTestWord* title = Find(words, "Report");
  ASSERT_NE(nullptr, title);
  EXPECT_NEAR(558, title->xMax, 2);
  EXPECT_GT(Find(words, "Invoices")->xMin, 320 - 1);
  // The subtitle's label and value on one line, the block ending at the right margin.
  const LTestWord* label = Find(words, "Period:");
  const LTestWord* end = Find(words, "03/31/2024");
  ASSERT_NE(nullptr, label);
  ASSERT_NE(nullptr, end);
  EXPECT_NEAR(label->yMin, end->yMin, 1);
  EXPECT_LE(end->xMax, 558 + 1);
  EXPECT_NEAR(14 * 1.15, label->yMax - label->yMin, 3);
  // A summary line without a value is left out; every page is numbered, a one-page report too.
  const std::string text = LTestPdfText(pdf);
  EXPECT_EQ(std::string::npos, text.find("Hidden Line:"));
  EXPECT_NE(std::string::npos, text.find("Number of Invoices: 3"));
  EXPECT_NE(std::string::npos, text.find("Page 1"));
}

class CustomReportPagesTest : public LLayoutTest {
 protected:
  std::string Write(const std::string& text, bool expectWritten = true) {
    LCustomReportJob job;
    job.business = &m_profile;
    job.text = text.c_str();
    const std::string path = PathOf("custom.pdf");
    EXPECT_EQ(expectWritten, WriteCustomReportPdfFile(job, path.c_str()));
    return path;
  }
};

TEST_F(CustomReportPagesTest, PagesAreNumberedOnlyWhenThereAreSeveral) {
  std::string text = LTestPdfText(Write("Stock count\nShelf A: 12\nShelf B: 7"));
  EXPECT_NE(std::string::npos, text.find("Shelf B: 7"));
  EXPECT_EQ(std::string::npos, text.find("Page")) << text;

  std::string lines;
  for (int i = 1; i <= 150; ++i) lines += "Line " + std::to_string(i) + "\n";
  const std::string path = Write(lines);
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
  const int pages = LTestPdfPages(path);
  ASSERT_GE(pages, 3);
  const std::vector<LTestWord> words = LTestPdfWords(path);
  // Every line once, in order, and each page's own number at its foot.
  std::vector<std::string> seen;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i].text == "Line") seen.push_back(words[i + 1].text);
  }
  ASSERT_EQ(150u, seen.size());
  for (int i = 0; i < 150; ++i) EXPECT_EQ(std::to_string(i + 1), seen[static_cast<size_t>(i)]);
  // The canvas pages are the PDF's pages.
  LCustomReportJob job;
  job.business = &m_profile;
  job.text = lines.c_str();
  LBitmapPageDevice canvas(0, 1);
  DrawCustomReportOnCanvas(&canvas, job);
  ASSERT_EQ(pages, canvas.PageCount());
  double ink = 0;
  EXPECT_LT(CanvasRasterDifference(*canvas.Page(pages - 1), path, pages, 1, PathOf("custom-raster"), &ink), 0.08);
  EXPECT_GT(ink, 0.005);
  for (int n = 1; n <= pages; ++n) {
    bool numbered = false;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      numbered = numbered || (words[i].text == "Page" && words[i + 1].text == std::to_string(n) && words[i].page == n);
    }
    EXPECT_TRUE(numbered) << n;
  }
}

TEST_F(CustomReportPagesTest, NoTextNoPageAndHostileTextEnds) {
  Write("", false);
  LBitmapPageDevice canvas(612, 792, 72.0);
  LCustomReportJob job;
  job.business = &m_profile;
  DrawCustomReportOnCanvas(&canvas, job);
  EXPECT_EQ(0, canvas.PageCount());
  // Margins larger than the page: not even a line fits, yet every page takes some text and the
  // drawing ends.
  SetMisc("Options", {{"MarginTopBottom", "6"}, {"MarginSides", "1"}});
  job.text = "abcdefghij";
  DrawCustomReportOnCanvas(&canvas, job);
  EXPECT_GE(canvas.PageCount(), 1);
  EXPECT_LE(canvas.PageCount(), 10);
  // A long text without a line break or a blank.
  SetMisc("Options", {{"MarginTopBottom", "0.75"}, {"MarginSides", "0.75"}});
  const std::string path = Write(std::string(1 << 14, 'x'));
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
  EXPECT_GE(LTestPdfPages(path), 2);
}

}  // namespace
