// Shipping labels of invoices and customers as PDF files and canvas pages: the FROM and TO
// blocks and their smaller sizes, the order number and the invoice number inside the right third,
// long instructions cut at their band, the address choices, and the canvas against the PDF.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/shipping_label.h"
#include "tests/layout/layout_fixture.h"

namespace {

// Draws shipping labels from invoice and customer records and checks where their words land on the
// page. Job packs what a label needs, Words writes it to a PDF, checks that file and reads its
// words back, and Find and Text search or join that list. The records have to be written before
// Words runs, because the label is drawn from them. The last test also draws one label on a PDF
// and on a canvas at two scales and compares the pictures.
class ShippingLabelTest : public LLayoutTest {
 protected:
  // The number carries an invoice number for an invoice label and the customer's name for a
  // customer label, as in Job("Cara Dunn"); the customer flag given to Words must agree with it.
  LShippingLabelJob Job(const char* number, const char* instructions = "") {
    LShippingLabelJob job;
    job.business = &m_profile;
    job.number = number;
    job.instructions.Assign(instructions);
    return job;
  }
  // The checks are non-fatal, so the caller still gets whatever words could be read. A second call
  // with the same name in one test writes to the same path as the first.
  std::vector<LTestWord> Words(const LShippingLabelJob& job, bool customer, const char* name) {
    const std::string pdf = PathOf(name);
    EXPECT_TRUE(customer ? WriteCustomerShippingLabelPdfFile(job, pdf.c_str()) : WriteShippingLabelPdfFile(job, pdf.c_str()));
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
    EXPECT_EQ(1, LTestPdfPages(pdf));
    return LTestPdfWords(pdf);
  }
  // Compares whole words, so "PO" does not match a postcode such as PO1 or PO5. The result is the
  // first match and points into words, so it must not outlive that vector.
  static const LTestWord* Find(const std::vector<LTestWord>& words, const std::string& text) {
    for (const LTestWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
  static std::string Text(const std::vector<LTestWord>& words) {
    std::string all;
    for (const LTestWord& w : words) all += w.text + " ";
    return all;
  }
};

// At 72 units an inch: W 270, pad 9, halfPad 4, mid 135, twoThirds 180, rules at 81, 135, 189, 243.
TEST_F(ShippingLabelTest, AnInvoiceLabelByItsBands) {
  // Address and ShippingAddress share no word, so a single word tells which of them was drawn:
  // Mill for the first, Dock or Hull for the second.
  WriteInvoice("1051", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"},
                        {"ShippingAddressRequired", "1"}, {"ShippingAddress", "Unit 4, Dock Yard\r\nHull"},
                        {"OrderNumber", "PO-778812345678"}},
               {});
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Contact", ""}, {"ContactFirst", "Ann"}});
  const std::vector<LTestWord> words = Words(Job("1051", "Fragile: keep upright"), false, "label.pdf");
  const std::string text = Text(words);
  for (const char* expected : {"FROM:", "Harbour", "TO:", "Ann", "Baker", "Dock", "Hull", "PO", "Fragile:", "1051"}) {
    EXPECT_NE(nullptr, Find(words, expected)) << expected << "\n" << text;
  }
  EXPECT_EQ(nullptr, Find(words, "Mill")) << "the shipping address is the one asked for";
  const LTestWord* from = Find(words, "FROM:");
  const LTestWord* to = Find(words, "TO:");
  ASSERT_TRUE(from && to);
  EXPECT_NEAR(9, from->xMin, 1);
  // The TO block begins at mid plus halfPad, 139; the PO text further down begins at twoThirds
  // plus halfPad, 180 + 4 = 184.
  EXPECT_NEAR(135 + 4, to->xMin, 1);
  EXPECT_NEAR(9, from->yMin, 3);
  const LTestWord* po = Find(words, "PO");
  const LTestWord* number = Find(words, "1051");
  ASSERT_TRUE(po && number);
  EXPECT_NEAR(184, po->xMin, 1);
  EXPECT_GT(po->yMin, 81);
  EXPECT_LT(po->yMax, 135);
  EXPECT_GT(number->yMin, 189);
  EXPECT_LT(number->yMax, 243 + 2);
  EXPECT_GT(number->yMax - number->yMin, 20) << "30 points";
  for (const LTestWord& w : words) EXPECT_LE(w.xMax, 261 + 1) << w.text << " stays left of the right rule";
  LTestKeepFile(PathOf("label.pdf"), "shipping-label.pdf");
}

// A number too wide for its box at 30 points shrinks until it stands whole on one line of the
// right third: pdftotext reads all its digits, in the fourth band, left of the right rule.
TEST_F(ShippingLabelTest, ALongInvoiceNumberShrinksToItsBox) {
  for (const char* digits : {"10000", "123456", "INV-20260417"}) {
    WriteInvoice(digits, {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road"}}, {});
    const std::vector<LTestWord> words = Words(Job(digits), false, "long.pdf");
    // Find must hit the entire number: if it were broken over two lines, pdftotext would return
    // two words and neither would match.
    const LTestWord* number = Find(words, digits);
    ASSERT_NE(nullptr, number) << digits << " read whole\n" << Text(words);
    EXPECT_GE(number->xMin, 180) << digits;
    EXPECT_LE(number->xMax, 261 + 1) << digits;
    EXPECT_GT(number->yMin, 189) << digits;
    EXPECT_LT(number->yMax, 243 + 2) << digits;
    // The same long.pdf is written for each number, so the copy has to be kept here, before the
    // next round replaces it.
    if (std::string(digits) == "10000") LTestKeepFile(PathOf("long.pdf"), "shipping-label-long-number.pdf");
  }
}

TEST_F(ShippingLabelTest, SmallerBlocksLongInstructionsAndFallbacks) {
  // Name and address needing more than 0.875 inch at 10 points: FROM in 8, TO in 9 points.
  SetMisc("Company", {{"Name", "Harbour Lane Supplies and Chandlery of the Solent"},
                      {"Address", "12 Harbour Lane\r\nOld Portsmouth\r\nPortsmouth\r\nHampshire\r\nPO1 2AB\r\nEngland"}});
  WriteInvoice("1052", {{"Customer", "Bob Carter"},
                        {"Address", "Flat 9\r\n77 Quay Street\r\nSouthsea\r\nPortsmouth\r\nHampshire\r\nPO5 3XY"},
                        {"ShippingAddressRequired", "1"}, {"ShippingAddress", ""}},
               {});
  std::string instructions;
  for (int i = 0; i < 40; ++i) instructions += "LEAVE AT THE BACK DOOR " + std::to_string(i) + " ";
  const std::vector<LTestWord> words = Words(Job("1052", instructions.c_str()), false, "small.pdf");
  const LTestWord* from = Find(words, "FROM:");
  const LTestWord* to = Find(words, "TO:");
  const LTestWord* quay = Find(words, "Quay");
  ASSERT_TRUE(from && to && quay) << "an empty shipping address falls back to the address";
  EXPECT_LT(from->yMax - from->yMin, to->yMax - to->yMin) << "8 points against 9";
  EXPECT_EQ(nullptr, Find(words, "PO")) << "no order number, no PO text";
  for (const LTestWord& w : words) {
    if (w.text == "LEAVE") {
      EXPECT_LT(w.yMax, 189 + 2) << "instructions cut at their band";
    }
  }
  LTestKeepFile(PathOf("small.pdf"), "shipping-label-small.pdf");

  // An unknown invoice: the FROM block, an empty TO block, the number given.
  const std::vector<LTestWord> unknown = Words(Job("404"), false, "unknown.pdf");
  EXPECT_NE(nullptr, Find(unknown, "404"));
  EXPECT_NE(nullptr, Find(unknown, "TO:"));
}

TEST_F(ShippingLabelTest, ACustomerLabelAndTheCanvasMatchesThePdf) {
  SetRecord(m_profile.m_customers->Folder(), "Cara Dunn",
            {{"Contact", "Cara"}, {"Address", "5 Elm Row"}, {"City", "York"}, {"ZIPCode", "YO1 7HH"}});
  const std::vector<LTestWord> words = Words(Job("Cara Dunn", "Ring twice"), true, "customer.pdf");
  const std::string text = Text(words);
  for (const char* expected : {"TO:", "Cara", "Dunn", "Elm", "York,", "Ring"}) {
    EXPECT_NE(nullptr, Find(words, expected)) << expected << "\n" << text;
  }
  EXPECT_EQ(nullptr, Find(words, "PO"));
  SetRecord(m_profile.m_customers->Folder(), "Cara Dunn", {{"ShippingAddress", "Gate 3, North Dock"}, {"ShipCity", "Goole"}});
  // Goole occurs only in ShipCity. Find points into a temporary vector here, which is enough
  // because the pointer is only compared with null.
  EXPECT_NE(nullptr, Find(Words(Job("Cara Dunn"), true, "ship.pdf"), "Goole")) << "the shipping address first";

  WriteInvoice("1053", {{"Customer", "Cara Dunn"}, {"Address", "5 Elm Row"}, {"OrderNumber", "77"}}, {});
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::string pdf = PathOf("scaled.pdf");
    {
      LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f * scale);
      DrawShippingLabelPages(&device, Job("1053", "Ring twice"));
      EXPECT_EQ(0, device.m_openPages);
      // The file has to be closed before it is rasterised below, and the drawing must have ended
      // its page by then.
      ASSERT_TRUE(device.Close());
    }
    // A Letter page at 72 dots an inch times the scale: 612 x 792, then 1224 x 1584. The PDF
    // device above uses the same resolution, so that the two pictures line up.
    LBitmapPageDevice canvas(612 * scale, 792 * scale, 72.0 * scale);
    DrawShippingLabelOnCanvas(&canvas, Job("1053", "Ring twice"));
    ASSERT_EQ(1, canvas.PageCount());
    double ink = 0;
    EXPECT_LT(CanvasRasterDifference(*canvas.Page(0), pdf, 1, scale, PathOf("raster"), &ink), 0.03);
    // Two blank pages would not differ at all, so the ink found has to pass a minimum too.
    EXPECT_GT(ink, 0.005);
  }
}

}  // namespace
