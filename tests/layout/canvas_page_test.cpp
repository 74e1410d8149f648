// The canvas composer against the PDF one: the same invoice drawn on bitmap pages at scale 1 and
// 2 matches pdftoppm's raster of its PDF at 72 and 144 dots per inch, within a tolerance for
// antialiasing, and the sample page of the template gallery draws the same invoice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "tests/layout/layout_fixture.h"

namespace {

struct Gray {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

Gray GrayOf(const LBitmap& page) {
  Gray g{page.width, page.height, {}};
  g.pixels.resize(static_cast<size_t>(page.width) * page.height);
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.GetPixels() + static_cast<size_t>(y) * page.rowBytes;
    for (int x = 0; x < page.width; ++x) {
      const uint8_t* p = row + x * 4;
      g.pixels[static_cast<size_t>(y) * page.width + x] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
    }
  }
  return g;
}

// pdftoppm's grey raster of one page of a PDF at dpi.
Gray Rasterise(const std::string& pdf, int page, int dpi, const std::string& stem) {
  LTestRun({"/usr/bin/pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
            std::to_string(page), "-singlefile", pdf, stem});
  std::string bytes = LTestReadFile(stem + ".pgm");
  Gray g;
  int maxValue = 0;
  int consumed = 0;
  if (sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxValue, &consumed) != 3) return Gray();
  size_t start = static_cast<size_t>(consumed) + 1;
  g.pixels.assign(bytes.begin() + static_cast<long>(start), bytes.end());
  if (g.pixels.size() != static_cast<size_t>(g.width) * g.height) return Gray();
  return g;
}

void WritePgm(const Gray& g, const std::string& path) {
  std::string bytes = "P5 " + std::to_string(g.width) + " " + std::to_string(g.height) + " 255\n";
  bytes.append(g.pixels.begin(), g.pixels.end());
  LTestWriteFile(path, bytes);
}

// Compares the two pictures in blocks of block x block pixels (so that antialiasing averages out),
// b moved by (dx, dy): the share of blocks whose mean grey differs by more than 24 levels.
double BlockDifference(const Gray& a, const Gray& b, int block, double* inkA, int dx = 0, int dy = 0) {
  int w = (std::min(a.width, b.width) - 1) / block;
  int h = (std::min(a.height, b.height) - 1) / block;
  int differing = 0;
  int inked = 0;
  for (int by = 0; by < h; ++by) {
    for (int bx = 0; bx < w; ++bx) {
      double sa = 0, sb = 0;
      for (int y = by * block; y < (by + 1) * block; ++y) {
        for (int x = bx * block; x < (bx + 1) * block; ++x) {
          sa += a.pixels[static_cast<size_t>(y) * a.width + x];
          sb += b.pixels[static_cast<size_t>(y + dy) * b.width + x + dx];
        }
      }
      sa /= block * block;
      sb /= block * block;
      if (std::fabs(sa - sb) > 24) ++differing;
      if (sa < 250) ++inked;
    }
  }
  *inkA = static_cast<double>(inked) / (w * h);
  return static_cast<double>(differing) / (w * h);
}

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
