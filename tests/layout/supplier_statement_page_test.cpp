// Supplier statements: the bills and payments of the period in their order, the opening balance
// moved by what came before, the stored current balance, bill references cut on a character,
// suppliers whose names differ only in case, an unknown supplier, and the canvas raster against
// the PDF's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/formats/date_time.h"
#include "layout/supplier_statement_page.h"
#include "tests/layout/layout_fixture.h"

namespace {

// Gathers or draws the March 2026 statement of supplier S1 from one small set of books, and checks
// it as table rows, as totals in cents, as PDF text or as pixels. SetUp writes the supplier, its
// bills and the payments first, so Job has only to name the supplier's record and the period, and
// Rows flattens the gathered table into comparable strings. Some tests add records or options on
// top, so changing an amount or date in SetUp alters the expected figures in several of them.
class SupplierStatementTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    // Must run before the payments below, which are written through m_payments.
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "BillPayments"));
    // The stored Balance of 99999 cannot come from the sums, which close at 1300 + 2340 - 1600 =
    // 2040, so seeing $999.99 shows it was read, not computed.
    SetRecord(m_profile.m_suppliers->Folder(), "S1",
              {{"Name", "Timber Mills Ltd"}, {"Address", "Sawmill Lane"}, {"City", "York"},
               {"OpeningBalance", "1000"}, {"Balance", "99999"}});
    // 120 bytes whose 99th and 100th are one two-byte character.
    m_longDescription = std::string(98, 'a') + "\xC3\xA9" + std::string(20, 'b');
    // B-100 falls the day before the period, B-101 on its first day and B-102 the day after its
    // end, so a slip at either edge changes the opening balance or the billed total.
    Bill("B-100", "Timber Mills Ltd", "2026-02-28", 500, "PO-1");
    Bill("B-101", "Timber Mills Ltd", "2026-03-01", 2000, "PO-2");
    Bill("B-102", "Timber Mills Ltd", "2026-04-01", 7000, "PO-3");
    // With no purchase order number, the description stands in as the reference; B-104 has neither
    // and reads "Not available".
    Bill("B-103", "Timber Mills Ltd", "2026-03-20", 300, "", m_longDescription);
    Bill("B-104", "TIMBER mills ltd", "2026-03-21", 40, "");
    SetRecord(m_payments, "P1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-02-10"}, {"Amount", "200"}});
    SetRecord(m_payments, "P2", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-05"}, {"Amount", "1500"},
                                 {"PayRefNumber", "CHQ-12"}});
    // Without a PayRefNumber the payment's method, here Cash, fills the reference column.
    SetRecord(m_payments, "P3", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-06"}, {"Amount", "100"},
                                 {"BillPaymentMethod", "Cash"}});
    // Inside the period but for another supplier: counted by mistake, it would raise paid from
    // 1600 to 1605.
    SetRecord(m_payments, "P4", {{"Supplier", "Oak & Co"}, {"Date", "2026-03-06"}, {"Amount", "5"}});
  }
  // Writes through the invoice helper, but into the bills folder. The total is in cents; a
  // description becomes the bill's single line, and without one the bill has no lines.
  void Bill(const char* number, const char* supplier, const char* date, int64_t total, const char* po,
            const std::string& description = "") {
    LTestFields fields = {{"Supplier", supplier}, {"Date", date}, {"Total", std::to_string(total)},
                          {"SupplierPO", po}};
    WriteInvoice(number, fields, description.empty() ? std::vector<Line>{} : std::vector<Line>{{description, 1, total}},
                 m_profile.m_bills->Folder());
  }
  LSupplierStatementJob Job(const char* supplier = "S1") {
    LSupplierStatementJob job;
    job.business = &m_profile;
    job.supplier = supplier;
    job.periodFlag = 1;
    LMakeTime(&job.periodStart, 2026, 3, 1, 0, 0, 0);
    LMakeTime(&job.periodEnd, 2026, 3, 31, 23, 59, 59);
    return job;
  }
  // Each row's cells joined by "|".
  std::vector<std::string> Rows(const LSupplierStatementJob& job, SupplierStatementData* data) {
    LDataRecord supplier;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(LDataRecord::ReadFile(m_profile.m_suppliers->Folder(), job.supplier, &supplier));
    LReportTable rows(&m_profile, SupplierStatementColumns(), true, true);
    GatherSupplierStatement(job, supplier, rows, data);
    std::vector<std::string> out;
    for (const auto& row : rows.Rows()) {
      std::string line;
      // Empty cells keep their bars, as in "|Total Bills||$23.40", so a value in the wrong column
      // shows.
      for (int i = 0; i < row->CellCount(); ++i) line += (i ? "|" : "") + std::string(row->CellText(i));
      out.push_back(line);
    }
    return out;
  }
  LShortString m_payments;
  std::string m_longDescription;
};

TEST_F(SupplierStatementTest, RowsAddUpAndTheCurrentBalanceIsTheStoredOne) {
  SupplierStatementData data;
  // The two-byte character goes as a whole: 98 letters and the dots remain, with no stray first
  // byte.
  const std::string cut = m_longDescription.substr(0, 98) + "...";
  // Bills descending by number, then the payments in table order; the case-only spelling belongs
  // while no other supplier is spelt so.
  const std::vector<std::string> expected = {
      "03/21/2026|B-104|Not available|$0.40",
      "03/20/2026|B-103|" + cut + "|$3.00",
      "03/01/2026|B-101|PO-2|$20.00",
      "03/05/2026|Payment|CHQ-12|-$15.00",
      "03/06/2026|Payment|Cash|-$1.00",
      "|Total Bills||$23.40",
      "|Total Payments||-$16.00",
      "|Starting Balance:||$13.00",
      "|Current Balance||$999.99",
  };
  EXPECT_EQ(expected, Rows(Job(), &data));
  // Opening: the stored 10.00 plus the earlier bill, less the earlier payment.
  EXPECT_EQ(1300, data.opening);
  // 2000 + 300 + 40; B-100 counts towards the opening balance instead, and B-102 nowhere.
  EXPECT_EQ(2340, data.billed);
  EXPECT_EQ(1600, data.paid);
}

TEST_F(SupplierStatementTest, OrderFlagsAndNamesakes) {
  SupplierStatementData data;
  LSupplierStatementJob job = Job();
  job.sortByDate = true;
  job.ascending = true;
  std::vector<std::string> rows = Rows(job, &data);
  // Fatal, because rows[2] is read below.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(0u, rows[0].find("03/01/2026|B-101"));
  EXPECT_EQ(0u, rows[2].find("03/21/2026|B-104"));
  // A second supplier spelt with other letter cases keeps its bills to itself.
  SetRecord(m_profile.m_suppliers->Folder(), "S2", {{"Name", "TIMBER MILLS LTD"}});
  // A fresh Job drops the sorting flags, while data is reused: the 2300 below also requires that
  // gathering does not add to the earlier 2340.
  rows = Rows(Job(), &data);
  for (const std::string& row : rows) EXPECT_EQ(std::string::npos, row.find("B-104")) << row;
  EXPECT_EQ(2300, data.billed);
}

TEST_F(SupplierStatementTest, PdfShowsTheStatementAndUnknownSuppliersDrawNothing) {
  // Turns the "-$15.00" of the rows test into the "($15.00)" expected below.
  SetMisc("Options", {{"UseParenthesesForNegative", "1"}});
  SetMisc("Statement", {{"CommentsText", "Thank you for your business."}});
  const std::string path = PathOf("supplier.pdf");
  ASSERT_TRUE(WriteSupplierStatementPdfFile(Job(), path.c_str()));
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
  LTestKeepFile(path, "supplier-statement.pdf");
  const std::string text = LTestPdfText(path);
  for (const char* expected : {"Statement", "From:", "03/01/2026", "To:", "03/31/2026", "Starting Balance:", "$13.00",
                               "Timber Mills Ltd", "Sawmill Lane", "Date", "Bill", "PO or Ref No.", "Amount",
                               "Payment", "($15.00)", "Total Payments", "($16.00)", "Current Balance", "$999.99",
                               "Thank you for your business."}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  // A statement that fits one page carries no page label.
  EXPECT_EQ(std::string::npos, text.find("Page")) << text;
  EXPECT_EQ(std::string::npos, text.find("B-102")) << text;

  const std::string none = PathOf("none.pdf");
  EXPECT_FALSE(WriteSupplierStatementPdfFile(Job("NOPE"), none.c_str()));
  // The refusal must not leave an empty or partial file behind.
  EXPECT_FALSE(LTestExists(none));
  LBitmapPageDevice canvas(612, 792, 72.0);
  EXPECT_FALSE(DrawSupplierStatementOnCanvas(&canvas, Job("NOPE")));
  EXPECT_EQ(0, canvas.PageCount());
}

TEST_F(SupplierStatementTest, ManyRowsContinueOnLaterPagesWithTheirLabel) {
  for (int i = 0; i < 70; ++i) {
    char number[16];
    // Zero padding keeps text order equal to number order. Bills run in descending order, so C-000
    // comes last of these seventy, and finding it below shows that rows survive the page breaks.
    snprintf(number, sizeof number, "C-%03d", i);
    Bill(number, "Timber Mills Ltd", "2026-03-10", 100, "X");
  }
  const std::string path = PathOf("long.pdf");
  ASSERT_TRUE(WriteSupplierStatementPdfFile(Job(), path.c_str()));
  const int pages = LTestPdfPages(path);
  // With a single page there would be no label for the loop below to find.
  ASSERT_GE(pages, 2);
  const std::string text = LTestPdfText(path);
  for (int n = 1; n <= pages; ++n) {
    EXPECT_NE(std::string::npos, text.find(" Page " + std::to_string(n))) << n;
  }
  EXPECT_NE(std::string::npos, text.find("C-000"));
  EXPECT_NE(std::string::npos, text.find("Current Balance"));
}

TEST_F(SupplierStatementTest, CanvasMatchesThePdfRaster) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::string pdf = PathOf("supplier-" + std::to_string(scale) + ".pdf");
    {
      // The device is closed and gone before the comparison reads its file.
      LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f * scale);
      ASSERT_TRUE(DrawSupplierStatementPages(&device, Job()));
      ASSERT_TRUE(device.Close());
    }
    // Pixels and resolution grow together, so the page stays 8.5 by 11 inches: 1224 x 1584 at 144
    // per inch for scale 2.
    LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
    ASSERT_TRUE(DrawSupplierStatementOnCanvas(&canvas, Job()));
    ASSERT_EQ(1, canvas.PageCount());
    double ink = 0;
    EXPECT_LT(CanvasRasterDifference(*canvas.Page(0), pdf, 1, scale, PathOf("raster"), &ink), 0.08);
    // Two blank pages would also match, so a minimum of ink is required.
    EXPECT_GT(ink, 0.02);
  }
}

}  // namespace
