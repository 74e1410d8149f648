// Packing slips as PDF files and canvas pages: the three fixed columns and no prices, the details
// rows, the notes and footer of the packing slip without the invoice's own notes, drafts, the
// addresses, two pages against the PDF's raster, and that drawing one stores nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "layout/document_pages.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/folder_snapshot.h"

namespace {

// Each test stores invoice records in the fixture's business, renders them as packing slips and
// judges the result from the outside: text and word positions read back from the PDF, page counts,
// pixel differences against a canvas, and files changed on disk. WriteSoldInvoice supplies the
// common record, Job names it to the renderer, and WritePdf renders it and checks the file before
// a test reads it. Settings belong to the same business, so SetMisc has to run before the
// rendering it is meant to affect.
class PackingSlipTest : public LLayoutTest {
 protected:
  // The job points at the fixture's own profile, so it must not outlive the test that made it.
  DocumentJob Job(const char* number) {
    DocumentJob job;
    job.business = &m_profile;
    job.number = number;
    return job;
  }
  // Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result. After a
  // failed write the path still comes back and the caller carries on, so later failures in the
  // same test may only follow from this one. Reusing a name writes to the same path again.
  std::string WritePdf(const char* number, const char* name) {
    std::string path = PathOf(name);
    EXPECT_TRUE(WriteDocumentPdfFile(LDocumentOutputKind::kPackingSlip, Job(number), path.c_str()));
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
    return path;
  }
  // Matches a whole extracted word, not a part of one, and returns the first hit or null. The
  // result points into the caller's vector, which therefore has to be a named object that stays
  // unchanged while the pointer is used.
  static const LTestWord* Word(const std::vector<LTestWord>& words, const std::string& text) {
    for (const LTestWord& w : words) {
      if (w.text == text) return &w;
    }
    return nullptr;
  }
  void WriteSoldInvoice(const char* number, const LTestFields& extra = {}, const char* table = nullptr) {
    // Amounts are in cents, so 5500 would print as $55.00. The due date follows from the date and
    // the term days: 2026-03-02 plus 14 days is 03/16/2026.
    LTestFields fields = {{"Customer", "Ann Baker"},
                          {"Address", "3 Mill Road\r\nLeeds"},
                          {"ShippingAddress", "Unit 4, Dock Yard\r\nHull"},
                          {"Date", "2026-03-02"},
                          {"PaymentTerms", "2"},
                          {"PaymentTermsDays", "14"},
                          {"OrderNumber", "SO-41"},
                          {"SalesPerson", "Jo Reed"},
                          {"ShipBy", "Courier"},
                          {"TrackingRef", "TR-77"},
                          {"CustomerPO", "PO-12"},
                          {"Item1Discount", "10"},
                          {"Item1TaxAmount", "500"},
                          {"Subtotal", "5000"},
                          {"Total", "5500"},
                          {"Notes", "Thank you for paying promptly"}};
    // Extras go after the defaults, so a key can occur twice and the tests count on the later
    // entry winning: {"PaymentTerms", "0"} has to beat the "2" above.
    for (const auto& field : extra) fields.push_back(field);
    WriteInvoice(number, fields, {{"Oak board", 2, 2500, "OAK-2"}, {"Pegs", 40, 5, "PEG"}}, table);
  }
};

TEST_F(PackingSlipTest, ItemsWithoutPricesAndTheSlipsOwnTexts) {
  WriteSoldInvoice("1041");
  // The extra address text comes from the customer's own record, not from the invoice, so the name
  // here must equal the invoice's Customer field.
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"AdditionalInfo", "Goods in at the rear"}});
  // Item codes are switched off here, yet OAK-2 and PEG are expected below: the slip's code column
  // does not follow this option.
  SetMisc("Invoice", {{"InvoiceCommentsReplaceText", "1"}, {"ShowItemCode", "0"}});
  SetMisc("Options", {{"DisplayTaxRateColumn", "1"}, {"DisplayRowTaxAmount", "1"}});
  // The amount placeholder brings its own trailing blank, so "%AMT%end" becomes "$0.00 end". It is
  // zero although the invoice's Total is 5500, which keeps the price out of the slip's notes too.
  SetMisc("PackingSlip", {{"NotesText", "Packed for %CUSTOMER% with invoice %NUMBER% %AMT%end"},
                          {"FooterText", "Returns within 30 days"}});
  const std::string pdf = WritePdf("1041", "slip.pdf");
  const std::string text = LTestPdfText(pdf);
  for (const char* expected :
       {"Packing Slip", "Item", "Description", "Qty", "OAK-2", "Oak board", "PEG", "Pegs", "40", "Invoice No.:",
        "1041", "Order No.:", "SO-41", "Date:", "03/02/2026", "Due Date:", "03/16/2026", "Salesperson:", "Jo Reed",
        "Ship By:", "Courier", "Tracking Ref.:", "TR-77", "Customer PO No.:", "PO-12", "Bill To:", "Ship To:",
        "Ann Baker", "3 Mill Road", "Unit 4, Dock Yard", "Goods in at the rear",
        "Packed for Ann Baker with invoice 1041 $0.00 end", "Returns within 30 days"}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  // No price, discount, tax or total, whatever the item column options say; the invoice's own
  // notes stay off the parcel's page.
  for (const char* absent : {"$25.00", "$50.00", "$55.00", "Total", "Subtotal", "Discount", "Tax",
                             "Thank you for paying promptly", "Page"}) {
    // The search is for case-sensitive substrings, so none of these may occur inside the record's
    // other texts. "Page" is listed because a slip of one page carries no page caption.
    EXPECT_EQ(std::string::npos, text.find(absent)) << absent << "\n" << text;
  }
  LTestKeepFile(pdf, "packing-slip.pdf");
}

TEST_F(PackingSlipTest, DetailsRowsByTheirSwitches) {
  struct Case {
    const char* name;
    LTestFields invoice;
    LTestFields settings;
    std::vector<const char*> present, absent;
  };
  // "Date:" is also part of "Due Date:", so only the longer label can show that the due date row
  // is gone. With terms 1 the row stays, but the stored 14 days must not be added, hence
  // 03/16/2026 is absent.
  const std::vector<Case> cases = {
      {"terms 0: no due date", {{"PaymentTerms", "0"}}, {}, {"Date:"}, {"Due Date:"}},
      {"PrintDueDate off", {}, {{"PrintDueDate", "0"}}, {"Date:"}, {"Due Date:"}},
      {"terms 1: due on the day", {{"PaymentTerms", "1"}}, {}, {"Due Date:"}, {"03/16/2026"}},
      {"empty fields: no rows",
       {{"OrderNumber", ""}, {"SalesPerson", ""}, {"ShipBy", ""}, {"TrackingRef", ""}, {"CustomerPO", ""}},
       {},
       {"Invoice No.:"},
       {"Order No.:", "Salesperson:", "Ship By:", "Tracking Ref.:", "Customer PO No.:"}},
      {"own titles, labels hidden",
       {},
       {{"InvoiceNoTitle", "Our Ref:"}, {"SalespersonTitle", "Rep:"}, {"HideBillShipLabels", "1"}},
       {"Our Ref:", "Rep:", "3 Mill Road", "Unit 4, Dock Yard"},
       {"Invoice No.:", "Bill To:", "Ship To:"}},
      {"no shipping address: no ship-to block", {{"ShippingAddress", ""}}, {}, {"Bill To:"}, {"Ship To:"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases get the numbers 201 to 206, so none renders a record left by another, while
    // rows.pdf is written anew each time.
    const std::string number = "20" + std::to_string(++n);
    WriteSoldInvoice(number.c_str(), c.invoice);
    // The business lives on from case to case, so every switch that a case may change is first set
    // back to its default. The case's own settings follow and override it.
    LTestFields settings = {{"PrintDueDate", "1"}, {"InvoiceNoTitle", "Invoice No.:"},
                            {"SalespersonTitle", "Salesperson:"}, {"HideBillShipLabels", "0"}};
    for (const auto& s : c.settings) settings.push_back(s);
    SetMisc("Invoice", settings);
    const std::string text = LTestPdfText(WritePdf(number.c_str(), "rows.pdf"));
    for (const char* expected : c.present) EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
    for (const char* absent : c.absent) EXPECT_EQ(std::string::npos, text.find(absent)) << absent << "\n" << text;
  }
}

TEST_F(PackingSlipTest, PlacedAddressesMoveDownByTheTitle) {
  // The same placed addresses on a sales order and on a packing slip: the slip's sit lower by the
  // height of the title in the grid's header row.
  WriteSoldInvoice("1042");
  // The order holds the same fields as the invoice and differs only in number and folder, so a
  // difference in position comes from the kind of document.
  WriteSoldInvoice("SO-42", {}, m_profile.m_orders->Folder());
  SetMisc("Options", {{"AddressPositioningEnabled", "1"}});
  std::vector<LTestWord> slip = LTestPdfWords(WritePdf("1042", "placed.pdf"));
  std::string orderPdf = PathOf("order.pdf");
  // WritePdf renders packing slips only, so the order is written directly.
  ASSERT_TRUE(WriteDocumentPdfFile(LDocumentOutputKind::kSalesOrder, Job("SO-42"), orderPdf.c_str()));
  std::vector<LTestWord> order = LTestPdfWords(orderPdf);
  // "Mill" occurs only in the billing address and "Dock" only in the shipping address, so the
  // first match is the right one.
  const LTestWord* slipBill = Word(slip, "Mill");
  const LTestWord* orderBill = Word(order, "Mill");
  const LTestWord* title = Word(slip, "Packing");
  ASSERT_TRUE(slipBill && orderBill && title);
  // Positions grow downwards, so a positive drop means the slip's address sits lower.
  const double drop = slipBill->yMin - orderBill->yMin;
  EXPECT_GT(drop, title->yMax - title->yMin) << "at least the title's text height";
  // The upper limit leaves room for padding around the title. With a title text 20 points high, a
  // drop between 20 and 60 points passes.
  EXPECT_LT(drop, 3 * (title->yMax - title->yMin));
  const LTestWord* slipShip = Word(slip, "Dock");
  const LTestWord* orderShip = Word(order, "Dock");
  ASSERT_TRUE(slipShip && orderShip);
  // Both blocks must move by the same distance, within half a point.
  EXPECT_NEAR(drop, slipShip->yMin - orderShip->yMin, 0.5);
}

TEST_F(PackingSlipTest, ADraftOverTwoPagesOnCanvasAndPdf) {
  std::vector<Line> lines;
  // The number of lines is chosen to fill exactly two pages. A change to row height or margins may
  // call for another count.
  for (int i = 0; i < 34; ++i) lines.push_back({"Beech dowel, 12 mm, length " + std::to_string(i + 1), 3, 120, "BD"});
  WriteInvoice("DFT7", {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "99999"}}, lines,
               m_profile.m_draftInvoices->Folder());
  const std::string pdf = WritePdf("DFT7", "draft.pdf");
  ASSERT_EQ(2, LTestPdfPages(pdf));
  const std::string text = LTestPdfText(pdf);
  EXPECT_NE(std::string::npos, text.find("[Draft]"));
  EXPECT_NE(std::string::npos, text.find("Invoice #DFT7, Page 1"));
  EXPECT_NE(std::string::npos, text.find("Invoice #DFT7, Page 2"));
  LTestKeepFile(pdf, "packing-slip-two-pages.pdf");
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::string scaled = PathOf("draft-" + std::to_string(scale) + ".pdf");
    {
      // Both devices get the same units per inch, so their layouts can be compared: at scale 2
      // that is 144, with a canvas of 1224 by 1584 pixels. The inner block ends the device's life
      // before the file is rasterised.
      LPdfPaintDevice device(scaled.c_str(), 18, 0, 72.0f * scale);
      ASSERT_TRUE(DrawPackingSlipPages(&device, Job("DFT7")));
      EXPECT_EQ(0, device.m_openPages);
      ASSERT_TRUE(device.Close());
    }
    LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
    // Despite the singular name, one call draws the whole slip, here both pages.
    ASSERT_TRUE(DrawPackingSlipPage(&canvas, Job("DFT7")));
    ASSERT_EQ(2, canvas.PageCount());
    for (int page = 0; page < 2; ++page) {
      // The ink share guards the comparison, since two blank pages would also match. Canvas pages
      // count from 0 and PDF pages from 1.
      double ink = 0;
      const double differing =
          CanvasRasterDifference(*canvas.Page(page), scaled, page + 1, scale, PathOf("raster"), &ink);
      EXPECT_GT(ink, 0.02);
      EXPECT_LT(differing, 0.08) << "page " << page + 1;
    }
    WritePgm(GrayOf(*canvas.Page(0)), PathOf("slip.pgm"));
    LTestKeepFile(PathOf("slip.pgm"), "packing-slip-canvas-" + std::to_string(scale) + "x.pgm");
  }
}

TEST_F(PackingSlipTest, DrawingStoresNothingAndBadInputEnds) {
  WriteSoldInvoice("1043");
  SetMisc("Invoice", {{"DraftNumber", "7"}, {"InvoiceCommentsReplaceText", "1"}});
  // An unknown invoice: refused as a file, drawn as an empty slip on the canvas.
  EXPECT_FALSE(WriteDocumentPdfFile(LDocumentOutputKind::kPackingSlip, Job("404"), PathOf("none.pdf").c_str()));
  // A refused document must not leave even an empty file behind.
  EXPECT_NE(0, access(PathOf("none.pdf").c_str(), F_OK));
  LBitmapPageDevice empty(612, 792, 72);
  // False does not mean that nothing was drawn: the canvas still holds one page.
  EXPECT_FALSE(DrawPackingSlipPage(&empty, Job("404")));
  EXPECT_EQ(1, empty.PageCount());

  // Notes and footer long enough to pass the footer border: the border goes to a page of its own.
  std::string longNotes;
  // The forced line breaks make the notes tall, while the footer is a single word of 3000
  // characters with no blank to wrap at. The limit of 20 pages below catches a layout that keeps
  // starting pages without getting further.
  for (int i = 0; i < 60; ++i) longNotes += "Handle with care, line " + std::to_string(i) + ".\r\n";
  SetMisc("PackingSlip", {{"NotesText", longNotes}, {"FooterText", std::string(3000, 'x')}});
  std::string pdf;
  // An empty result means no file under the business folder changed. The settings are written
  // before the call so they do not count, and store.pdf has to lie outside that folder.
  EXPECT_EQ("", LTestFilesChangedBy(m_business, [&] {
              LBitmapPageDevice canvas(612, 792, 72);
              EXPECT_TRUE(DrawPackingSlipPage(&canvas, Job("1043")));
              EXPECT_GE(canvas.PageCount(), 2);
              EXPECT_LT(canvas.PageCount(), 20);
              LPdfPaintDevice device(PathOf("store.pdf").c_str(), 18, 0, 72);
              EXPECT_TRUE(DrawPackingSlipPages(&device, Job("1043")));
              EXPECT_TRUE(device.Close());
            }));
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(PathOf("store.pdf"), &why)) << why;

  // Hostile texts and numbers.
  const std::string longText(5000, 'x');
  // The quantity times the price is about 9.2e33, far beyond 64 bits, and the term days are the
  // largest 32-bit integer. The salesperson holds markup, a control character and a byte that
  // never occurs in valid UTF-8.
  WriteInvoice("1044", {{"Customer", longText}, {"Address", longText}, {"ShippingAddress", longText},
                        {"Date", "2100-12-31"}, {"PaymentTermsDays", "2147483647"}, {"CustomerPO", longText},
                        {"SalesPerson", "<b>\x01\xff"}},
               {{longText, 1e15, INT64_MAX, longText}});
  pdf = WritePdf("1044", "bad.pdf");
  EXPECT_GE(LTestPdfPages(pdf), 1);
  // The text may spread over several pages, but the number of pages has to stay bounded.
  EXPECT_LT(LTestPdfPages(pdf), 40);
}

}  // namespace
