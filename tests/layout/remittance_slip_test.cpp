// The remittance slip: measured as drawn, its heading styles, and an invoice that ends with it,
// on the last page or, when the rest of the page is too short, at the top of a new one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/records/document_record.h"
#include "layout/remittance_slip.h"
#include "output/print_data.h"
#include "tests/layout/layout_fixture.h"

namespace {

// Tests the slip on its own first and then at the end of whole invoices. In the first case
// BuildRemittanceStub fills a table from an invoice record, and DrawRemittanceSlip is called twice
// on it, once to measure and once to paint. The invoice tests switch the slip on in the Invoice
// settings, draw a PDF and find the slip by its word REMITTANCE. The class adds nothing to the
// shared fixture and only gives these tests their name.
class RemittanceSlipTest : public LLayoutTest {};

TEST_F(RemittanceSlipTest, MeasuringAndDrawingAgree) {
  WriteInvoice("7001", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "12500"}, {"AmountPaid", "2500"}},
               {{"Oak board", 1, 12500}});
  LInvoiceRecord invoice;
  ASSERT_TRUE(invoice.ReadForLookup(m_profile.m_invoices->Folder(), "7001"));
  // Both records stay empty, so every case differs only in its style and customer name.
  LDataRecord settings, options;
  struct Case {
    const char* name;
    LTestFields style;
    const char* customer;
  } cases[] = {
      {"plain", {}, "Ann Baker"},
      {"global style 1 gives no decoration", {{"GlobalHeaderStyle", "1"}}, "Ann Baker"},
      {"global style 5", {{"GlobalHeaderStyle", "5"}}, "Ann Baker"},
      {"own style 8", {{"UseGlobalHeaderStyle", "0"}, {"RemittanceSlipHeaderStyle", "8"}}, "Ann Baker"},
      {"long name wraps", {}, "Ann Baker of the Very Long Trading Name Company Limited and Partners of Leeds"},
  };
  // Height of the first case, the yardstick for the wrapped name; the plain case therefore has to
  // stay first in the list.
  int plainHeight = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTemplateRecord style;
    for (const auto& f : c.style) style.SetString(f.first.c_str(), f.second.c_str());
    // Changes the record in memory only, and must come before the stub is built from it.
    invoice.SetString("Customer", c.customer);
    LReportTable slip(&m_profile, RemittanceColumns(), false, false);
    BuildRemittanceStub(slip, invoice, settings, options, m_profile);
    LBitmapPageDevice device(612, 792, 72);
    LLayoutPage page(&device);
    page.BeginPage();
    DocumentPageMargins margins;
    ComputePageMargins(&margins, options, page, false, nullptr);
    int y = 300;
    // With the last argument true the call only measures: it returns the height, leaves y where it
    // was and paints nothing, as the all-white pixels below confirm.
    int measured = DrawRemittanceSlip(page, &y, margins, slip, 1, style, true);
    EXPECT_EQ(300, y);
    page.EndPage(nullptr);
    Gray blank = GrayOf(*device.Page(0));
    for (uint8_t p : blank.pixels) ASSERT_EQ(255, p) << "measuring drew";
    page.BeginPage();
    // Starts from the same y of 300 as the measuring call, so the two heights can be compared
    // directly.
    int drawn = DrawRemittanceSlip(page, &y, margins, slip, 1, style, false);
    EXPECT_EQ(measured, drawn);
    EXPECT_GT(y, 300);
    EXPECT_LT(y, 300 + drawn) << "the band below the lines is inside the box";
    if (plainHeight == 0) plainHeight = measured;
    if (std::string(c.name) == "long name wraps") {
      EXPECT_GT(measured, plainHeight);
    }
    page.EndPage(nullptr);
  }
}

TEST_F(RemittanceSlipTest, AnInvoiceEndsWithItsSlip) {
  SetMisc("Invoice", {{"RemittanceSlip", "1"}});
  WriteInvoice("7002", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "12500"}, {"AmountPaid", "2500"}},
               {{"Oak board", 1, 12500}});
  std::string pdf = DrawPdf("7002");
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
  EXPECT_EQ(1, LTestPdfPages(pdf));
  std::string text = LTestPdfText(pdf);
  // The amount to enclose is what is still owed: 12500 less 2500 paid is 10000, or $100.00.
  for (const char* expected : {"REMITTANCE", "Invoice No.:", "Customer Name:", "Amount Enclosed:", "$100.00",
                               "Detach and return with payment"}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  // The slip is the last thing on the page: below the item table, above the footer.
  std::vector<LTestWord> words = LTestPdfWords(pdf);
  double slipTop = 0, detach = 0, item = 0;
  for (const LTestWord& w : words) {
    if (w.text == "REMITTANCE") slipTop = w.yMin;
    if (w.text == "Detach") detach = w.yMin;
    if (w.text == "Oak") item = w.yMin;
  }
  EXPECT_GT(slipTop, item);
  EXPECT_GT(detach, slipTop);
  // 54 points is the bottom margin of 0.75 inch, so the last line of the slip must start above
  // 738.
  EXPECT_LT(detach, 792 - 54);
  LTestKeepFile(pdf, "invoice-remittance.pdf");

  // Off, or with small margins, there is no slip.
  SetMisc("Invoice", {{"RemittanceSlip", "0"}});
  EXPECT_EQ(std::string::npos, LTestPdfText(DrawPdf("7002", 72, "off.pdf")).find("REMITTANCE"));
}

TEST_F(RemittanceSlipTest, ASlipThatDoesNotFitStartsANewPage) {
  SetMisc("Invoice", {{"RemittanceSlip", "1"}});
  // Notes of growing length, which end lower and lower on the page until the slip no longer fits
  // below them.
  for (int count = 4; count <= 60; count += 2) {
    std::string notes;
    // Each line ends in its own number, so the word equal to count marks the last note line when
    // the PDF is read back.
    for (int i = 0; i < count; ++i) notes += "Delivery note line " + std::to_string(i + 1) + "\r\n";
    WriteInvoice("7003", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "1000"}, {"Notes", notes}},
                 {{"Walnut board", 1, 1000}});
    std::string pdf = DrawPdf("7003", 72, "long.pdf");
    int pages = LTestPdfPages(pdf);
    ASSERT_GE(pages, 1);
    std::vector<LTestWord> words = LTestPdfWords(pdf);
    int slipPage = 0, lastLinePage = 0;
    double slipY = 0;
    for (const LTestWord& w : words) {
      if (w.text == "REMITTANCE") {
        slipPage = w.page;
        slipY = w.yMin;
      }
      if (w.text == std::to_string(count)) lastLinePage = std::max(lastLinePage, w.page);  // the last note line
    }
    ASSERT_EQ(pages, slipPage) << count << " note lines: the slip is on the last page";
    // A slip on the same page as the last note line still fitted, and the next length is tried.
    // Once it stands on a later page the case is proven and the test ends.
    if (slipPage > lastLinePage) {
      // The top margin of 54 points plus 40 for whatever stands above the word REMITTANCE within
      // the slip.
      EXPECT_LT(slipY, 54 + 40) << "a slip moved to a new page starts at its top";
      LTestKeepFile(pdf, "invoice-remittance-moved.pdf");
      return;
    }
  }
  // Reached only when the slip never moved; without it the test would pass with nothing proven.
  ADD_FAILURE() << "no length of notes moved the slip";
}

}  // namespace
