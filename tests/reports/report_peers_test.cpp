// A report's CSV file opened by LibreOffice and its HTML table shown by Chromium: the cells a
// reader gets back are the cells the report holds.
#include <sys/stat.h>

#include "foundation/files/csv.h"
#include "reports/report_html.h"
#include "reports/sales_reports.h"
#include "tests/reports/reports_fixture.h"

namespace {

class ReportPeersTest : public LReportsTest {
 protected:
  void SetUp() override {
    LReportsTest::SetUp();
    m_period = {At("2024-03-01", "00:00:00"), At("2024-03-31", "23:59:59")};
    const char* names[] = {"Smith, \"Jo\"", "<script>window.__pwned=true;alert(1)</script>", "=1+1", "+44 20 7946",
                           "@SUM(A1:A2)", "-2+3", "Zoë 中文", "line\r\nbreak\tand tab"};
    int n = 0;
    for (const char* name : names) {
      ++n;
      m_customers.Add(name);
      Put("Invoices", std::to_string(n),
          {{"Date", "2024-03-0" + std::to_string(n)}, {"Customer", name}, {"SalesPerson", "Ann"},
           {"Total", std::to_string(n * 123456)}, {"AmountPaid", "0"}, {"TaxAmountCount", "0"}});
    }
  }

  // The cells as a spreadsheet should show them: bytes 1-32 as blanks, formulas as guarded text.
  static std::vector<std::vector<std::string>> Expected(const LReportTable& table) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> titles;
    for (int i = 0; i < table.ColumnCount(); ++i) titles.push_back(table.Columns[i].title);
    rows.push_back(titles);
    for (const auto& row : table.Rows()) {
      std::vector<std::string> cells;
      for (int i = 0; i < row->CellCount(); ++i) {
        std::string text = row->CellText(i);
        for (char& c : text) {
          if (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32) c = ' ';
        }
        if (LIsSpreadsheetFormulaText(row->CellText(i))) text = "'" + text;
        cells.push_back(text);
      }
      rows.push_back(cells);
    }
    return rows;
  }

};

std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    std::string line = text.substr(start, stop - start);
    start = stop + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    for (LCsvFieldTokenizer t(line.c_str()); !t.AtEnd(); t.Next()) cells.push_back(t.Field());
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace

TEST_F(ReportPeersTest, LibreOfficeOpensTheCsvWithTheSameCellsAndRunsNoFormula) {
  PutOptions({{"CSVBOMIncluded", "1"}});
  LInvoicesReport report(&m_profile, m_period, 0, true, m_customers);
  ASSERT_TRUE(report.Regenerate(nullptr));
  std::string csv = PathOf("invoices.csv");
  ASSERT_TRUE(report.WriteCsvFile(csv.c_str()));
  ASSERT_EQ(LTestReadFile(csv).substr(0, 3), "\xEF\xBB\xBF");

  // Formulas are evaluated on import (as a user's spreadsheet may be set up to), UTF-8, comma and
  // double quote; the sheet is written back as CSV with every text quoted.
  std::string out = PathOf("out");
  std::string status;
  int rc = LTestRun({"soffice", "-env:UserInstallation=file://" + PathOf("lo-profile"), "--headless",
                     "--infilter=Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,false,false,false,true",
                     "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true", "--outdir", out, csv},
                    &status);
  ASSERT_EQ(rc, 0) << status;
  std::vector<std::vector<std::string>> back = ReadCsv(LTestReadFile(out + "/invoices.csv"));
  std::vector<std::vector<std::string>> expected = Expected(report);
  ASSERT_EQ(back.size(), expected.size()) << LTestReadFile(out + "/invoices.csv");
  for (size_t i = 0; i < expected.size(); ++i) {
    // The spreadsheet drops trailing empty cells of a row; the cells it keeps are the same.
    std::vector<std::string> row = expected[i];
    while (!row.empty() && row.back().empty() && back[i].size() < row.size()) row.pop_back();
    EXPECT_EQ(back[i], row) << i;
  }
  // The guarded cells stayed text: nothing was computed from them.
  std::string sheet = LTestReadFile(out + "/invoices.csv");
  EXPECT_NE(sheet.find("\"'=1+1\""), std::string::npos);
  EXPECT_NE(sheet.find("\"'-2+3\""), std::string::npos);
  EXPECT_NE(sheet.find("Zoë 中文"), std::string::npos);
}

TEST_F(ReportPeersTest, ChromiumShowsTheHtmlTableAsText) {
  Put("Invoices", "9", {{"Date", "2024-03-09"}, {"Customer", "Bad \xff\xfe bytes \x01"}, {"Total", "1"}, {"AmountPaid", "0"}});
  m_customers.Add("Bad \xff\xfe bytes \x01");
  LInvoicesReport report(&m_profile, m_period, 7, false, m_customers);
  ASSERT_TRUE(report.Regenerate(nullptr));
  report.AddRow(kReportRowHidden, 0, 0, false, {"never printed"});
  LLongString html("<!doctype html><meta charset=\"utf-8\"><title>report</title>");
  WriteReportHtml(report, html);
  std::string page = PathOf("report.html");
  LTestWriteFile(page, html.c_str());
  const char* shots = getenv("QM_SCREENSHOT_DIR");
  std::string dir = shots && *shots ? shots : std::string(QM_HELPER_DIR) + "/../screenshots";
  mkdir(dir.c_str(), 0700);
  std::string out;
  int rc = LTestRun({"node", std::string(QM_SOURCE_DIR) + "/tests/browser/report_table.mjs", page, dir + "/report-table.png"},
                    &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
  // What the reader sees in the cells is the report's text (blanks for control bytes, U+FFFD for
  // broken bytes).
  EXPECT_NE(out.find("Smith, \\\"Jo\\\""), std::string::npos) << out;
  EXPECT_NE(out.find("Bad \xEF\xBF\xBD\xEF\xBF\xBD bytes  "), std::string::npos) << out;
  EXPECT_NE(out.find("TITLE Invoices Report"), std::string::npos) << out;
}
