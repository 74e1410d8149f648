// Quotes and purchase orders as PDF files and canvas pages: their details rows, party and ship-to
// blocks, drafts, the purchase order's supplier placeholder, the totals without taxes, a
// document of two pages, numbers on file nowhere, and the canvas raster against the PDF's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/document_pages.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/folder_snapshot.h"

namespace {

// Renders stored quotes and purchase orders through one set of helpers, with Doc choosing the
// output kind or drawing function, so most tests run the same checks on both. SetUp stores a
// finished and a draft document of each kind, Pdf writes one to a file, and ExpectTexts searches
// the text read back from it. The tests share these records and their exact amounts, so changing a
// field in SetUp can break expectations further down. Settings are written before the rendering
// that should see them.
enum class Doc { kQuote, kOrder };

class QuoteOrderPagesTest : public LLayoutTest {
 protected:
  void SetUp() override {
    // The base fixture has to be ready before records go into the profile's folders.
    LLayoutTest::SetUp();
    // The total is 2 x 2500 plus 1000 tax. No subtotal is stored, yet the page is expected to show
    // $50.00.
    WriteInvoice("Q-100", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"},
                           {"ShippingAddress", "Unit 4, Dock Street\r\nHull"}, {"Date", "2026-03-02"},
                           {"SalesPerson", "Jo Brand"}, {"TaxAmountCount", "1"}, {"TaxAmountName1", "VAT"},
                           {"TaxAmount1", "1000"}, {"Total", "6000"}, {"Notes", "Valid while stocks last."}},
                 {{"Oak board", 2, 2500, "OAK-2"}}, m_profile.m_quotes->Folder());
    // Both drafts are stored without a date or an address, and the draft test relies on the
    // missing date.
    WriteInvoice("DFT3", {{"Customer", "Ann Baker"}, {"Total", "100"}}, {{"Pegs", 4, 25, "PEG"}},
                 m_profile.m_draftQuotes->Folder());
    // No tax amounts on purpose: 10 x 1200 already equals the total of 12000, so the order is
    // expected to show no subtotal row.
    WriteInvoice("PO-7", {{"Supplier", "Timber Mills Ltd"}, {"Address", "Sawmill Lane\r\nYork"},
                          {"ShippingAddress", "12 Harbour Lane"}, {"Date", "2026-04-01"}, {"TrackingRef", "TRK-55"},
                          {"Total", "12000"}},
                 {{"Pine planks", 10, 1200, "PINE"}}, m_profile.m_pOrders->Folder());
    WriteInvoice("DFT8", {{"Supplier", "Timber Mills Ltd"}, {"Total", "500"}}, {{"Nails", 1, 500, "NL"}},
                 m_profile.m_draftPOrders->Folder());
  }
  DocumentJob Job(const char* number) {
    DocumentJob job;
    job.business = &m_profile;
    job.number = number;
    return job;
  }
  // With expectFound false a refusal is the result wanted, and the returned path then names a file
  // this call did not write. The file name comes from the number alone, so rendering a number
  // again replaces its earlier PDF.
  std::string Pdf(Doc doc, const char* number, bool expectFound = true) {
    const std::string path = PathOf(std::string("doc-") + number + ".pdf");
    const bool written = doc == Doc::kQuote ? WriteDocumentPdfFile(LDocumentOutputKind::kQuote, Job(number), path.c_str())
                                            : WriteDocumentPdfFile(LDocumentOutputKind::kPurchaseOrder, Job(number), path.c_str());
    EXPECT_EQ(expectFound, written);
    // A refused document has no file to check for soundness.
    if (!written) return path;
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
    return path;
  }
  // Looks for case-sensitive substrings, so "To:" also covers "Bill To:" and "Ship To:". The lists
  // hold bare pointers: a string built within the call's own arguments lasts long enough, but one
  // from an earlier statement must be kept in a variable.
  static void ExpectTexts(const std::string& text, const std::vector<const char*>& present,
                          const std::vector<const char*>& absent) {
    for (const char* t : present) EXPECT_NE(std::string::npos, text.find(t)) << t << "\n" << text;
    for (const char* t : absent) EXPECT_EQ(std::string::npos, text.find(t)) << t << "\n" << text;
  }
};

TEST_F(QuoteOrderPagesTest, QuoteShowsItsDetailsAddressesLinesAndTotals) {
  // No blank is typed after %AMT%, because the amount brings one along: the footer reads "$60.00
  // due".
  SetMisc("Quote", {{"FooterText", "Quote %NUMBER% for %CUSTOMER%: %AMT%due"}});
  // This switch sits in the Invoice section but governs the placeholders of quotes and purchase
  // orders as well.
  SetMisc("Invoice", {{"InvoiceCommentsReplaceText", "1"}});
  ExpectTexts(LTestPdfText(Pdf(Doc::kQuote, "Q-100")),
              {"Quote", "Date:", "03/02/2026", "Quote No.:", "Q-100", "Salesperson:", "Jo Brand", "Bill To:",
               "Ann Baker", "3 Mill Road", "Ship To:", "Unit 4, Dock Street", "Oak board", "Subtotal", "$50.00", "VAT",
               "$10.00", "Total", "$60.00", "Valid while stocks last.", "Quote Q-100 for Ann Baker: $60.00 due"},
              {"Page", "[Draft]"});
}

TEST_F(QuoteOrderPagesTest, PurchaseOrderNamesItsSupplierAndTracking) {
  // A purchase order knows its supplier but no customer, so %CUSTOMER% has to stay as typed even
  // with replacement switched on.
  SetMisc("POrder", {{"FooterText", "For %SUPPLIER% and %CUSTOMER%"}, {"NotesText", "Deliver %NUMBER%"}});
  SetMisc("Invoice", {{"InvoiceCommentsReplaceText", "1"}});
  // Without tax amounts the totals are the total row alone.
  ExpectTexts(LTestPdfText(Pdf(Doc::kOrder, "PO-7")),
              {"Order", "Date:", "04/01/2026", "Order No.:", "PO-7", "Tracking Ref.:", "TRK-55", "To:",
               "Timber Mills Ltd", "Sawmill Lane", "Ship To:", "12 Harbour Lane", "Pine planks", "Total", "$120.00",
               "For Timber Mills Ltd and %CUSTOMER%", "Deliver PO-7"},
              {"Subtotal", "Bill To:", "Salesperson:"});
  // With the switch off every placeholder stays as typed.
  SetMisc("Invoice", {{"InvoiceCommentsReplaceText", "0"}});
  // The same order is rendered again, so the changed switch must take effect without the record
  // being rewritten.
  ExpectTexts(LTestPdfText(Pdf(Doc::kOrder, "PO-7")), {"For %SUPPLIER% and %CUSTOMER%"}, {});
}

TEST_F(QuoteOrderPagesTest, DraftsShowDraftInTheNumberRowAndKeepTheirNumberElsewhere) {
  // The labels are hidden so that the search for "To:" can prove them gone.
  SetMisc("Invoice", {{"InvoiceCommentsReplaceText", "1"}, {"HideBillShipLabels", "1"}});
  // The footer shows that the placeholder still gives the real number, such as DFT3, while the
  // number row reads [Draft].
  SetMisc("Quote", {{"FooterText", "Ref %NUMBER%"}});
  SetMisc("POrder", {{"FooterText", "Ref %NUMBER%"}});
  struct Case {
    Doc doc;
    const char* number;
    const char* party;
  } cases[] = {{Doc::kQuote, "DFT3", "Ann Baker"}, {Doc::kOrder, "DFT8", "Timber Mills Ltd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Hidden labels leave the party's name; no date row without a date.
    ExpectTexts(LTestPdfText(Pdf(c.doc, c.number)), {"[Draft]", c.party, (std::string("Ref ") + c.number).c_str()},
                {"To:", "Date:"});
  }
}

TEST_F(QuoteOrderPagesTest, LongDocumentsCarryTheirCaptionOnEveryPage) {
  std::vector<Line> lines;
  // Sixty rows need more than one page. The first and last are looked for below, so rows lost at
  // either end would show.
  for (int i = 0; i < 60; ++i) lines.push_back({"Board " + std::to_string(i), 1, 100, "B"});
  WriteInvoice("Q-200", {{"Customer", "Ann Baker"}, {"Total", "6000"}}, lines, m_profile.m_quotes->Folder());
  WriteInvoice("PO-9", {{"Supplier", "Timber Mills Ltd"}, {"Total", "6000"}}, lines, m_profile.m_pOrders->Folder());
  // The caption stops after the comma because the page number is added in the loop, giving "Quote
  // #Q-200, Page 1".
  for (auto [doc, number, caption] : {std::tuple{Doc::kQuote, "Q-200", "Quote #Q-200,"},
                                      std::tuple{Doc::kOrder, "PO-9", "Order #PO-9,"}}) {
    SCOPED_TRACE(number);
    const std::string path = Pdf(doc, number);
    const int pages = LTestPdfPages(path);
    // The exact count is left open so that small layout changes do not matter, but a single page
    // would carry no caption to check.
    ASSERT_GE(pages, 2);
    const std::string text = LTestPdfText(path);
    ExpectTexts(text, {"Board 0", "Board 59"}, {});
    for (int n = 1; n <= pages; ++n) ExpectTexts(text, {(caption + std::string(" Page ") + std::to_string(n)).c_str()}, {});
  }
}

TEST_F(QuoteOrderPagesTest, NumbersOnFileNowhereDrawEmptyPagesAndStoreNothing) {
  std::map<std::string, std::string> before, after;
  LTestSnapshotFiles(m_business, &before);
  for (Doc doc : {Doc::kQuote, Doc::kOrder}) {
    // Writing a file refuses an unknown number, whereas the drawing call below reports false and
    // still draws the empty form with its labels.
    Pdf(doc, "NOPE", false);
    const std::string path = PathOf("nope.pdf");
    LPdfPaintDevice device(path.c_str(), 18, 0, 72.0f);
    EXPECT_FALSE(doc == Doc::kQuote ? DrawQuotePages(&device, Job("NOPE")) : DrawPurchaseOrderPages(&device, Job("NOPE")));
    // The PDF has to be closed before its text can be read back.
    ASSERT_TRUE(device.Close());
    const std::string text = LTestPdfText(path);
    // The number asked for must not appear: the form is filled from a stored record, not from the
    // job.
    ExpectTexts(text, {doc == Doc::kQuote ? "Quote No.:" : "Order No.:", "Total"}, {"NOPE"});
  }
  LTestSnapshotFiles(m_business, &after);
  EXPECT_TRUE(before == after);
}

TEST_F(QuoteOrderPagesTest, CanvasMatchesThePdfRaster) {
  for (Doc doc : {Doc::kQuote, Doc::kOrder}) {
    const char* number = doc == Doc::kQuote ? "Q-100" : "PO-7";
    for (int scale : {1, 2}) {
      SCOPED_TRACE(std::string(number) + " x" + std::to_string(scale));
      const std::string pdf = PathOf(std::string(number) + "-" + std::to_string(scale) + ".pdf");
      {
        // The device uses the same units per inch as the canvas below, 72 or 144, so both lay out
        // alike. The block ends its life before the file is compared.
        LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f * scale);
        ASSERT_TRUE(doc == Doc::kQuote ? DrawQuotePages(&device, Job(number))
                                       : DrawPurchaseOrderPages(&device, Job(number)));
        ASSERT_TRUE(device.Close());
      }
      LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
      ASSERT_TRUE(doc == Doc::kQuote ? DrawQuotePage(&canvas, Job(number))
                                     : DrawPurchaseOrderPage(&canvas, Job(number)));
      // Stops the test here, since the comparison reads page 0.
      ASSERT_EQ(1, canvas.PageCount());
      double ink = 0;
      EXPECT_LT(CanvasRasterDifference(*canvas.Page(0), pdf, 1, scale, PathOf("raster"), &ink), 0.08);
      // Checked after the call that fills it in. Without it, two blank pages would pass as a
      // perfect match.
      EXPECT_GT(ink, 0.02);
      LTestKeepFile(pdf, std::string(number) + "-" + std::to_string(scale) + "x.pdf");
    }
  }
}

}  // namespace
