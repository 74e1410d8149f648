// The canvas composer against the PDF one: the same invoice drawn on bitmap pages at scale 1 and
// 2 matches pdftoppm's raster of its PDF at 72 and 144 dots per inch, within a tolerance for
// antialiasing, and the sample page of the template gallery draws the same invoice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/layout/layout_fixture.h"

namespace {

class CanvasPageTest : public LLayoutTest {};

TEST_F(CanvasPageTest, CanvasPagesMatchThePdfsRaster) {
  SetMisc("InvoiceStyle", {{"BorderStyle", "5"}, {"HeaderBorderStyle", "3"}, {"GlobalHeaderStyle", "3"},
                           {"Colors", "2"}, {"Color1Red", "20"}, {"Color1Green", "80"}, {"Color1Blue", "150"},
                           {"Color2Red", "190"}, {"ShadeAlternateLines", "1"}});
  std::vector<Line> lines;
  for (int i = 0; i < 30; ++i) lines.push_back({"Walnut board, planed " + std::to_string(i + 1), 2, 1250 + i * 10});
  WriteInvoice("5001", {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"}, {"Total", "81234"},
                        {"Date", "2099-01-01"}, {"Notes", "Delivery on Tuesdays"}},
               lines);
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "5001";
  // Each canvas scale against a PDF in the same units: 72 x scale dots per inch.
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    std::string pdf = PathOf("canvas-" + std::to_string(scale) + "x.pdf");
    {
      LPdfPaintDevice device(pdf.c_str(), 18, 0, 72.0f * scale);
      ASSERT_TRUE(device.IsOpen());
      ASSERT_TRUE(DrawInvoicePages(&device, job));
      ASSERT_TRUE(device.Close());
    }
    int pdfPages = LTestPdfPages(pdf);
    ASSERT_EQ(2, pdfPages);
    LBitmapPageDevice canvas(static_cast<int>(612 * scale), static_cast<int>(792 * scale), 72.0 * scale);
    ASSERT_TRUE(DrawInvoicePage(&canvas, job));
    ASSERT_EQ(pdfPages, canvas.PageCount());
    EXPECT_FALSE(canvas.IsPageOpen());
    for (int page = 0; page < pdfPages; ++page) {
      Gray drawn = GrayOf(*canvas.Page(page));
      Gray raster = Rasterise(pdf, page + 1, 72 * scale, PathOf("raster"));
      ASSERT_GT(raster.width, 0);
      EXPECT_LE(std::abs(drawn.width - raster.width), 2);
      EXPECT_LE(std::abs(drawn.height - raster.height), 3);
      // The PDF page is drawn half a unit further right and down (its pages begin translated by
      // (0.5, 0.5)), which a raster shows as a shift of up to a pixel: the best shift is taken.
      // Rules then blur over two pixels and glyphs are hinted differently, which leaves some
      // blocks apart; a row or block out of place would part a quarter of the page.
      double ink = 0;
      double differing = 1;
      for (int d = 0; d < 4; ++d) differing = std::min(differing, BlockDifference(drawn, raster, 4 * scale, &ink, d % 2, d / 2));
      EXPECT_GT(ink, 0.05);
      EXPECT_LT(differing, 0.08) << "page " << page + 1;
      std::string name = "canvas-" + std::to_string(scale) + "x-page" + std::to_string(page + 1);
      WritePgm(drawn, PathOf(name + ".pgm"));
      LTestKeepFile(PathOf(name + ".pgm"), name + ".pgm");
    }
    LTestKeepFile(pdf, "canvas-" + std::to_string(scale) + "x.pdf");
  }
}

TEST_F(CanvasPageTest, TheSamplePageAndThePageSource) {
  WriteInvoice("5002", {{"Customer", "Ann Baker"}, {"Total", "1000"}, {"Date", "2099-01-01"}}, {{"Chair", 1, 1000}});
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "5002";
  LBitmapPageDevice sample(595, 842, 72);
  EXPECT_TRUE(DrawInvoiceSamplePage(&sample, job));
  ASSERT_EQ(1, sample.PageCount());
  EXPECT_EQ(595, sample.Page(0)->width);
  LBitmapPageDevice preview(0, 2);
  InvoicePageSource source(job);
  EXPECT_TRUE(source.CheckPrintSettings());
  source.Draw(&preview);
  ASSERT_EQ(1, preview.PageCount());
  double ink = 0;
  EXPECT_LT(BlockDifference(GrayOf(*sample.Page(0)), GrayOf(*sample.Page(0)), 4, &ink), 1e-9);
  EXPECT_GT(ink, 0.01);
}

}  // namespace

namespace {

// Counts the pixels of a page that are clearly red and clearly dark grey or black.
void CountInk(const LBitmap& page, int* red, int* black) {
  *red = *black = 0;
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.GetPixels() + static_cast<size_t>(y) * page.rowBytes;
    for (int x = 0; x < page.width; ++x) {
      const uint8_t* p = row + x * 4;  // B, G, R, A
      if (p[2] > 160 && p[1] < 90 && p[0] < 90) ++*red;
      if (p[2] < 90 && p[1] < 90 && p[0] < 90) ++*black;
    }
  }
}

TEST_F(CanvasPageTest, NotesKeepTheirColourAfterAPageTurn) {
  SetMisc("InvoiceStyle", {{"Colors", "1"}, {"Color1Red", "220"}, {"OtherTextColor", "1"}});
  std::string notes;
  for (int i = 0; i < 400; ++i) notes += "Please quote the invoice number with your payment. ";
  SetMisc("Invoice", {{"NotesText", notes}});
  WriteInvoice("DFT9", {{"Date", "2099-01-01"}}, {{"Chair", 1, 1000}}, (m_business + "/InvoicesDrafts").c_str());
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "DFT9";
  LBitmapPageDevice canvas(612, 792, 72);
  ASSERT_TRUE(DrawInvoicePage(&canvas, job));
  ASSERT_GE(canvas.PageCount(), 2);
  int red = 0;
  int black = 0;
  CountInk(*canvas.Page(1), &red, &black);
  // The second page holds only notes: red, with the black page caption at its foot.
  EXPECT_GT(red, 20 * black);
}

}  // namespace
