// Credit notes and sales orders as PDF files and canvas pages: their details rows, customer and
// address blocks, totals, drafts, two pages, and where the details' value column begins against
// the statement's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>

#include <string>
#include <vector>

#include "foundation/formats/date_time.h"
#include "layout/document_pages.h"
#include "layout/statement_page.h"
#include "tests/layout/layout_fixture.h"

namespace {

// Prints credit notes and sales orders and reads the result back as text, as placed words or as a
// raster. A test stores its documents in the folder of their kind, and WritePdf then looks one up
// by number, so the folder and the credit flag have to agree. Word and ValueX find places among
// the words read back, which lets one test compare the details boxes of both kinds with a
// statement's. The last tests cover page breaks, the canvas at two scales, and extreme field
// values.
class DocumentPagesTest : public LLayoutTest {
 protected:
  // Returns the path even when a check fails, because gtest's ASSERT macros cannot be used in a
  // function with a return value. Writing under a name used before in the same test replaces that
  // file, so read it before the next call.
  std::string WritePdf(bool credit, const char* number, const char* name) {
    LDocumentJob job;
    job.business = &m_profile;
    job.number = number;
    std::string path = PathOf(name);
    EXPECT_TRUE(credit ? WriteDocumentPdfFile(LDocumentOutputKind::kCreditNote, job, path.c_str()) : WriteDocumentPdfFile(LDocumentOutputKind::kSalesOrder, job, path.c_str()));
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
    return path;
  }
  static const LTestWord* Word(const std::vector<LTestWord>& words, const std::string& text, int nth = 0) {
    for (const LTestWord& w : words) {
      // Only matching words lower nth, so it counts from 0 among equal words. The result points
      // into the vector passed in and is valid only while that lives.
      if (w.text == text && nth-- == 0) return &w;
    }
    return nullptr;
  }
  // The left edge of the first word right of the label on its line.
  static double ValueX(const std::vector<LTestWord>& words, const std::string& label) {
    // Gives -1 when the label is missing or nothing stands to its right. No real place is
    // negative, so once orderX is known to be above 0, a -1 from another document falls outside
    // the tolerances used below.
    const LTestWord* l = Word(words, label);
    if (!l) return -1;
    for (const LTestWord& w : words) {
      // Two words share a line if their tops differ by less than one unit. The first hit in list
      // order wins, so the nearest value is found only if the words of a line are listed from left
      // to right.
      if (std::abs(w.yMin - l->yMin) < 1 && w.xMin > l->xMax) return w.xMin;
    }
    return -1;
  }
};

TEST_F(DocumentPagesTest, CreditNotesByTheirRows) {
  WriteInvoice("CN-1", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"}, {"Date", "2026-03-02"},
                        {"Total", "2500"}, {"SalesPerson", "Jo"}},
               {{"Returned board", 1, 2500}}, m_profile.m_creditNotes->Folder());
  // This one goes into the drafts folder. The job has no flag for that: the number alone must lead
  // to the draft, and the folder where it is found decides that "[Draft]" is printed.
  WriteInvoice("CN-2", {{"Customer", "Ann Baker"}, {"Date", "2026-03-03"}, {"Total", "100"}, {"OrderNumber", "SO-9"}},
               {{"Credit", 1, 100}}, m_profile.m_draftCreditNotes->Folder());
  std::string text = LTestPdfText(WritePdf(true, "CN-1", "cn1.pdf"));
  // Totals are stored in cents and dates as year-month-day, so 2500 must come out as $25.00 and
  // 2026-03-02 as 03/02/2026.
  for (const char* expected : {"Credit Note", "Date:", "03/02/2026", "Credit Note No.:", "CN-1", "Salesperson:", "Jo",
                               "Ann Baker", "3 Mill Road", "Returned board", "Total", "$25.00"}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  EXPECT_EQ(std::string::npos, text.find("Order No.:")) << "no order number, no row";
  EXPECT_EQ(std::string::npos, text.find("Bill To:")) << "a credit note's customer block has no caption";
  EXPECT_EQ(std::string::npos, text.find("Page")) << "a one-page credit note has no caption";

  // A draft: "[Draft]" for its number and its order number unchanged.
  text = LTestPdfText(WritePdf(true, "CN-2", "cn2.pdf"));
  EXPECT_NE(std::string::npos, text.find("[Draft]"));
  EXPECT_NE(std::string::npos, text.find("SO-9"));
  EXPECT_NE(std::string::npos, text.find("Order No.:"));

  // Not found: refused, and nothing is left at the path.
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "CN-404";
  EXPECT_FALSE(WriteDocumentPdfFile(LDocumentOutputKind::kCreditNote, job, PathOf("none.pdf").c_str()));
  // access returns 0 for a path that exists, so any other value means that no file was left.
  EXPECT_NE(0, access(PathOf("none.pdf").c_str(), F_OK));
}

// SO-1 fills every optional field and SO-2 none of them, so the pair shows that a details row
// appears with its value and disappears, caption included, without it.
TEST_F(DocumentPagesTest, SalesOrdersByTheirRows) {
  WriteInvoice("SO-1", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"},
                        {"ShippingAddress", "Unit 4, Dock Yard\r\nHull"}, {"Date", "2026-03-02"}, {"Total", "5000"},
                        {"QuoteNumber", "Q-3"}, {"ShipBy", "Courier"}, {"TrackingRef", "TR-77"}, {"CustomerPO", "PO-12"}},
               {{"Oak board", 2, 2500}}, m_profile.m_orders->Folder());
  WriteInvoice("SO-2", {{"Customer", "Ann Baker"}, {"Date", "2026-03-03"}, {"Total", "100"}}, {{"Peg", 1, 100}},
               m_profile.m_orders->Folder());
  std::string text = LTestPdfText(WritePdf(false, "SO-1", "so1.pdf"));
  for (const char* expected : {"Order", "Order No.:", "SO-1", "Quote No.:", "Q-3", "Ship By:", "Courier",
                               "Tracking Ref.:", "TR-77", "Customer PO No.:", "PO-12", "Bill To:", "Ship To:",
                               "Unit 4, Dock Yard", "$50.00"}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  text = LTestPdfText(WritePdf(false, "SO-2", "so2.pdf"));
  for (const char* absent : {"Quote No.:", "Ship By:", "Tracking Ref.:", "Customer PO No.:"}) {
    EXPECT_EQ(std::string::npos, text.find(absent)) << absent;
  }
  LTestKeepFile(PathOf("so1.pdf"), "sales-order.pdf");
}

TEST_F(DocumentPagesTest, TheValueColumnsOfTheDetailsBoxes) {
  // One cell width and padding: the statement's and the order's values begin at one x, the credit
  // note's further right (it keeps half the left and a quarter of the right padding).
  WriteInvoice("SO-3", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "100"}}, {{"Peg", 1, 100}},
               m_profile.m_orders->Folder());
  WriteInvoice("CN-3", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "100"}}, {{"Peg", 1, 100}},
               m_profile.m_creditNotes->Folder());
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"OpeningBalance", "0"}});
  // Gives the statement's from-date row the same caption as the other two documents, so ValueX can
  // search for one label in all three.
  SetMisc("Statement", {{"StatementFromDateTitle", "Date:"}});
  std::vector<LTestWord> order = LTestPdfWords(WritePdf(false, "SO-3", "so3.pdf"));
  std::vector<LTestWord> credit = LTestPdfWords(WritePdf(true, "CN-3", "cn3.pdf"));
  LStatementJob job;
  job.business = &m_profile;
  job.customer = "Ann Baker";
  job.periodFlag = 1;
  // The period runs from the first second of 2 March to the last second of 31 March.
  LParseDateTime(&job.periodStart, "2026-03-02", "00:00:00");
  LParseDateTime(&job.periodEnd, "2026-03-31", "23:59:59");
  std::string statementPdf = PathOf("statement.pdf");
  ASSERT_TRUE(WriteStatementPdfFile(job, statementPdf.c_str()));
  std::vector<LTestWord> statement = LTestPdfWords(statementPdf);
  const double orderX = ValueX(order, "Date:");
  const double creditX = ValueX(credit, "Date:");
  const double statementX = ValueX(statement, "Date:");
  // Has to come first: two missing labels would both give -1 and pass as equal in the next check.
  ASSERT_GT(orderX, 0);
  EXPECT_NEAR(statementX, orderX, 0.5);
  // At 72 dpi a padding of 0.09 inch is 6 units: V / 2 = (w - 3 - 1) / 2 against (w - 12) / 2.
  EXPECT_NEAR(creditX - orderX, 4.0, 1.0);
}

TEST_F(DocumentPagesTest, ALongOrderRunsOntoASecondPageAndTheCanvasMatches) {
  std::vector<Line> lines;
  // The running number makes each description different, and 30 rows are enough to need a second
  // page.
  for (int i = 0; i < 30; ++i) lines.push_back({"Beech dowel, 12 mm, length " + std::to_string(i + 1), 3, 120 + i});
  WriteInvoice("SO-4", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "99999"}}, lines,
               m_profile.m_orders->Folder());
  std::string pdf = WritePdf(false, "SO-4", "so4.pdf");
  ASSERT_EQ(2, LTestPdfPages(pdf));
  std::string text = LTestPdfText(pdf);
  // The caption with the page number belongs to orders of more than one page, and the first page
  // carries it too.
  EXPECT_NE(std::string::npos, text.find("Order #SO-4, Page 1"));
  EXPECT_NE(std::string::npos, text.find("Order #SO-4, Page 2"));
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "SO-4";
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    std::string scaled = PathOf("so4-" + std::to_string(scale) + ".pdf");
    {
      // The PDF is drawn again for each scale, at 72 or 144 units per inch, so that both devices
      // lay the order out in the same units.
      LPdfPaintDevice device(scaled.c_str(), 18, 0, 72.0f * scale);
      ASSERT_TRUE(DrawSalesOrderPages(&device, job));
      ASSERT_TRUE(device.Close());
    }
    LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
    // One call draws the whole order, not a single page: the canvas holds two pages afterwards.
    ASSERT_TRUE(DrawSalesOrderPage(&canvas, job));
    ASSERT_EQ(2, canvas.PageCount());
    for (int page = 0; page < 2; ++page) {
      double ink = 0;
      // Canvas pages count from 0 and PDF pages from 1, hence page against page + 1.
      const double differing = CanvasRasterDifference(*canvas.Page(page), scaled, page + 1, scale, PathOf("raster"), &ink);
      // Guards against two empty pages passing as a match.
      EXPECT_GT(ink, 0.03);
      EXPECT_LT(differing, 0.08) << "page " << page + 1;
    }
  }
}

// The text is 5000 letters without a space, so wrapping finds no place between words to break it.
// The salesperson holds markup, a control character and the byte 0xFF, which never occurs in
// UTF-8, and the date lies before 1970.
TEST_F(DocumentPagesTest, BadInputGivesASoundPage) {
  std::string longText(5000, 'x');
  LTestFields fields = {{"Customer", longText}, {"Address", longText}, {"Date", "1900-01-01"}, {"Total", "-5"},
                        {"SalesPerson", "<b>\x01\xff"}, {"CustomerPO", longText}, {"Notes", longText}};
  // A quantity of 1e12 times a price near 2.3e18 is far beyond 64 bits, so the line amount cannot
  // be computed in plain integers.
  WriteInvoice("SO-5", fields, {{longText, 1e12, INT64_MAX / 4}}, m_profile.m_orders->Folder());
  WriteInvoice("CN-5", fields, {{longText, -3, -7}}, m_profile.m_creditNotes->Folder());
  for (bool credit : {false, true}) {
    SCOPED_TRACE(credit);
    std::string pdf = WritePdf(credit, credit ? "CN-5" : "SO-5", "bad.pdf");
    EXPECT_GE(LTestPdfPages(pdf), 1);
    // The upper bound catches a layout that keeps starting new pages because a row never fits.
    EXPECT_LT(LTestPdfPages(pdf), 30);
  }
}

}  // namespace
