// Report tables as a reader gets them on paper: real reports of a generated book of 2,400 invoices
// written as PDF files and read back with pdftotext -bbox. Every word stands whole inside the page
// margins (a word too wide for its column ends in an ellipsis, nothing is hyphen-broken), no two
// words of a line overlap, the column headings head every page, and the invoices of ten weeks
// take about the paper a spreadsheet prints of the same rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "layout/report_pages.h"
#include "reports/report_selection.h"
#include "reports/report_table.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/web_client.h"

namespace {

constexpr int kCustomers = 200;
constexpr int kPeriodInvoices = 2389;
// A customer whose name has no blank: no column of a report is wide enough for it.
const char kLongName[] = "Wolfeschlegelsteinhausenbergerdorff&Sons-International-Holdings";
const char kEllipsis[] = "\xE2\x80\xA6";

std::string CustomerName(int c) { return c == 0 ? kLongName : "Customer " + std::to_string(c); }

// The words of a text as pdftotext splits them: at blanks and line breaks.
void AddWords(std::set<std::string>* words, const std::string& text) {
  std::string word;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      if (!word.empty()) words->insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
}

bool Overlap(const LTestWord& a, const LTestWord& b) {
  const double across = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
  const double down = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
  return across > 0.3 && down > 0.3;
}

class ReportColumnsTest : public LLayoutTest {
 protected:
  // 200 customers with two-line addresses, 2,389 invoices from 1 January to 11 March 2022 (about
  // 34 a day) and a few on either side of that period.
  void WriteBook() {
    for (int c = 0; c < kCustomers; ++c) {
      const std::string name = CustomerName(c);
      SetRecord((m_business + "/Customers").c_str(), name.c_str(),
                {{"Name", name}, {"Address", std::to_string(c + 1) + " Harbour Lane\r\nPortsmouth PO1 2AB"},
                 {"Phone", "023 9200 " + std::to_string(1000 + c)}, {"Balance", std::to_string(c * 1234)}});
    }
    const char* folder = m_profile.m_invoices->Folder();
    auto write = [&](int number, int day, int month, int c) {
      char date[16];
      snprintf(date, sizeof date, "2022-%02d-%02d", month, day);
      const int total = 1000 + number * 7919 % 900000;
      const int paid = number % 3 == 0 ? total : (number % 3 == 1 ? 0 : total / 2);
      LTestWriteFile(std::string(folder) + "/" + std::to_string(number) + ".dat",
                     "Customer=" + LTestUrlEncode(CustomerName(c)) + "&Date=" + date + "&Total=" + std::to_string(total) +
                         "&AmountPaid=" + std::to_string(paid) + "&SubTotal=" + std::to_string(total) +
                         "&DueDate=" + date + "&SalesPerson=" + LTestUrlEncode(number % 5 ? "Ann Baker" : "") +
                         "&Status=0");
    };
    int number = 10000;
    for (int i = 0; i < kPeriodInvoices; ++i) {
      const int dayOfPeriod = i * 70 / kPeriodInvoices;  // 70 days: 31 of January, 28 of February, 11 of March
      const int month = dayOfPeriod < 31 ? 1 : (dayOfPeriod < 59 ? 2 : 3);
      const int day = dayOfPeriod - (month == 1 ? 0 : (month == 2 ? 31 : 59)) + 1;
      write(number++, day, month, i % kCustomers);
    }
    for (int i = 0; i < 11; ++i) write(number++, 12 + i, 3, i);
    m_choice.period = {LReportDateTime("2022-01-01", "00:00:00"), LReportDateTime("2022-03-11", "23:59:59")};
    for (int c = 0; c < kCustomers; ++c) m_choice.customers.Add(CustomerName(c).c_str());
    m_choice.ascending = true;
  }

  LReportChoice m_choice;
};

// What the reader sees of each report: page count, whole words inside the margins, no overlaps,
// the headings on every page. Letter paper: 612 x 792 points, 0.75 inch (54 point) margins.
TEST_F(ReportColumnsTest, ReportsPrintWholeWordsInsideTheirColumns) {
  WriteBook();
  SetMisc("Options", {{"PaperSize", "1"}});
  const struct {
    int number;        // of the report selection
    bool browser;      // the web download's 150-dpi PDF, else the printed one
    int rows;          // data rows the report must show
    int mostPages;     // 0: no limit
  } reports[] = {
      {8, true, kPeriodInvoices, 55},  // invoices: landscape, eight columns
      {14, false, kCustomers, 0},       // customers: addresses on two lines, a name without a blank
      {24, false, kCustomers, 0},       // aging: seven columns, most of them amounts
  };
  for (const auto& r : reports) {
    std::unique_ptr<LReport> report = CreateSelectedReport(&m_profile, r.number, m_choice);
    ASSERT_TRUE(report);
    SCOPED_TRACE(report->Title.c_str());
    ASSERT_TRUE(report->Regenerate(nullptr));
    ASSERT_EQ(r.rows, report->RowCount);
    LReportPrintJob job;
    job.business = &m_profile;
    job.report = report.get();
    const std::string pdf = PathOf("report.pdf");
    ASSERT_TRUE(r.browser ? WriteBrowserReportPdfFile(job, pdf.c_str()) : WriteReportPdfFile(job, pdf.c_str()));
    LTestKeepFile(pdf, "report-columns-" + std::to_string(r.number) + ".pdf");
    const int pages = LTestPdfPages(pdf);
    if (r.mostPages) {
      EXPECT_LE(pages, r.mostPages);
    }
    const double width = report->Landscape ? 792 : 612;
    const double height = report->Landscape ? 612 : 792;

    // Every word the report holds, as pdftotext would split it.
    std::set<std::string> known;
    AddWords(&known, report->Title.c_str());
    AddWords(&known, report->SubtitleLabel.c_str());
    AddWords(&known, report->Subtitle.c_str());
    for (const auto* text : {&report->SummaryLabel1, &report->SummaryValue1, &report->SummaryLabel2,
                             &report->SummaryValue2, &report->SummaryLabel3, &report->SummaryValue3}) {
      AddWords(&known, text->c_str());
    }
    for (const char* text : {"Harbour Lane Supplies", "VAT GB 123 4567 89", "12 Harbour Lane", "Portsmouth PO1 2AB",
                             "Tel. 023 9200 0000", "Page"}) {
      AddWords(&known, text);
    }
    for (int p = 1; p <= pages; ++p) known.insert(std::to_string(p));
    std::vector<std::string> headings;
    for (int j = 0; j < report->ColumnCount(); ++j) {
      std::set<std::string> words;
      AddWords(&words, report->Columns[j].title);
      headings.insert(headings.end(), words.begin(), words.end());
      known.insert(words.begin(), words.end());
    }
    for (const auto& row : report->Rows()) {
      for (int k = 0; k < row->CellCount(); ++k) AddWords(&known, row->CellText(k));
    }

    const std::vector<LTestWord> words = LTestPdfWords(pdf);
    ASSERT_FALSE(words.empty());
    int cut = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      const LTestWord& w = words[i];
      SCOPED_TRACE("page " + std::to_string(w.page) + ": " + w.text);
      // A whole word of the report, or the beginning of one cut with an ellipsis.
      const size_t e = w.text.rfind(kEllipsis);
      if (e != std::string::npos && e + 3 == w.text.size() && e > 0) {
        const std::string stem = w.text.substr(0, e);
        EXPECT_TRUE(std::any_of(known.begin(), known.end(), [&](const std::string& k) {
          return k.size() > stem.size() && k.compare(0, stem.size(), stem) == 0;
        }));
        ++cut;
      } else {
        EXPECT_TRUE(known.count(w.text)) << "not a whole word of the report";
      }
      // Inside the side margins; between the top and bottom margins, but for the page footer in
      // the bottom margin.
      EXPECT_GE(w.xMin, 54 - 1);
      EXPECT_LE(w.xMax, width - 54 + 1);
      EXPECT_GE(w.yMin, 54 - 1);
      const bool footer = w.yMin > height - 54;
      EXPECT_LE(w.yMax, footer ? height - 1 : height - 54 + 1);
      for (size_t j = i + 1; j < words.size() && words[j].page == w.page; ++j) {
        EXPECT_FALSE(Overlap(w, words[j])) << "overlaps " << words[j].text;
      }
    }
    if (r.number == 14) {
      EXPECT_GT(cut, 0) << "the name without a blank is cut, not broken";
    }
    // Each page starts its table with every word of the headings.
    for (int p = 1; p <= pages; ++p) {
      for (const std::string& heading : headings) {
        EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                [&](const LTestWord& w) { return w.page == p && w.text == heading; }))
            << heading << " on page " << p;
      }
    }
    printf("%s: %d rows on %d pages\n", report->Title.c_str(), report->RowCount, pages);
  }
}

// The lines of a table: under the headings always, under a row only where its rule-below flag is
// set, and the frame (a line above the headings, one under the last row, lines between the
// columns) only when the report shows rules. Rows draw by kind: kind 5 in the larger base font,
// total rows in bold.
TEST_F(ReportColumnsTest, RulesStandOnlyWhereTheReportAsksForThem) {
  static const LReportColumn columns[] = {
      {"Account", 10, 0, kReportAlignLeft, 0},
      {"Description", 20, 0, kReportAlignLeft, 1},
      {"Amount", 12, 0, kReportAlignRight, 0},
      kReportColumnsEnd,
  };
  SetMisc("Options", {{"PaperSize", "1"}});  // Letter, 612 x 792 points
  for (bool rules : {false, true}) {
    SCOPED_TRACE(rules ? "rules" : "no rules");
    LReportTable report(&m_profile, columns, true, rules);
    report.AddRow(kReportRowBase, 0, 0, false, {"1000", "Checking", ""});
    for (int i = 1; i <= 5; ++i) {
      const std::string text = "Entry " + std::to_string(i);
      report.AddRow(kReportRowData, 0, 0, i == 3, {"1000", text.c_str(), "$1.00"});
    }
    report.AddRow(kReportRowData, 0, 0, false, {"", "Total", ""});
    LReportRow* total = report.AddTotalRow({"", "Total", "$5.00"});
    total->SetCellFormat(2, kReportCellLineAbove | kReportCellDoubleLineUnder);
    LReportPrintJob job;
    job.business = &m_profile;
    job.report = &report;
    const std::string pdf = PathOf("rules.pdf");
    ASSERT_TRUE(WriteReportPdfFile(job, pdf.c_str()));
    LTestKeepFile(pdf, rules ? "report-rules.pdf" : "report-no-rules.pdf");
    const std::vector<LTestWord> words = LTestPdfWords(pdf);
    const LTestWord heading = LTestFindWord(words, "Description");
    const LTestWord third = LTestFindWord(words, "3");
    const LTestWord fourth = LTestFindWord(words, "4");
    const LTestWord caption = LTestFindWord(words, "Checking");
    const LTestWord entry = LTestFindWord(words, "Entry");
    EXPECT_GT(caption.yMax - caption.yMin, (entry.yMax - entry.yMin) * 1.05) << "kind 5 in the base font";
    // "Total" in a data row and in the total row: bold is wider.
    std::vector<const LTestWord*> totals;
    for (const LTestWord& w : words) {
      if (w.text == "Total") totals.push_back(&w);
    }
    ASSERT_EQ(2u, totals.size());
    EXPECT_GT(totals[1]->xMax - totals[1]->xMin, (totals[0]->xMax - totals[0]->xMin) * 1.03);

    // Lines across the table (54 to 558) and down it, in the raster at 72 dpi.
    const Gray page = Rasterise(pdf, 1, 72, PathOf("rules"));
    ASSERT_EQ(612, page.width);
    auto dark = [&](int x, int y) { return page.pixels[static_cast<size_t>(y) * page.width + x] < 160; };
    std::vector<int> across;
    for (int y = 0; y < page.height; ++y) {
      int count = 0;
      for (int x = 54; x < 558; ++x) count += dark(x, y);
      if (count > 0.9 * 504 && (across.empty() || across.back() < y - 1)) across.push_back(y);
    }
    const int tableTop = static_cast<int>(heading.yMin) - 4;
    const int tableBottom = static_cast<int>(totals[1]->yMax) + 6;
    int down = 0;
    for (int x = 40; x < 572; ++x) {
      int count = 0;
      for (int y = tableTop; y < tableBottom; ++y) count += dark(x, y);
      if (count > 0.8 * (tableBottom - tableTop) && (x == 40 || !dark(x - 1, (tableTop + tableBottom) / 2))) ++down;
    }
    ASSERT_EQ(rules ? 4u : 2u, across.size());
    const size_t under = rules ? 1 : 0;  // the line under the headings
    EXPECT_GT(across[under], heading.yMax);
    EXPECT_GT(across[under + 1], third.yMax) << "the rule below the third entry";
    EXPECT_LT(across[under + 1], fourth.yMin);
    if (rules) {
      EXPECT_LT(across[0], heading.yMin);
      EXPECT_GT(across[3], totals[1]->yMax);
    }
    EXPECT_EQ(rules ? 4 : 0, down) << "column lines";
  }
}

}  // namespace
