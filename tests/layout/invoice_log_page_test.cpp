// The invoice log page on canvas pages at scale 1 and 2: a short log in one block a fifth of an
// inch below the top margin, a long log over pages that each carry as much as fits, the worked
// figures of line height, first line and bottom limit checked exactly in the lines as drawn, an
// unknown invoice, and a 10 MB log.

#include <gtest/gtest.h>

#include <string>

#include "layout/invoice_log_page.h"
#include "layout/page_frame.h"
#include "tests/layout/layout_fixture.h"

namespace {

class InvoiceLogTest : public LLayoutTest {
 protected:
  // The first and last rows with ink on a page, or -1.
  static void InkRows(const LBitmap& page, int* first, int* last) {
    Gray g = GrayOf(page);
    *first = *last = -1;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        if (g.pixels[static_cast<size_t>(y) * g.width + x] < 128) {
          if (*first < 0) *first = y;
          *last = y;
          break;
        }
      }
    }
  }
  DocumentJob Job(const char* number) {
    DocumentJob job;
    job.business = &m_profile;
    job.number = number;
    return job;
  }
};

TEST_F(InvoiceLogTest, ShortAndLongLogsAtScaleOneAndTwo) {
  WriteInvoice("9001", {{"Customer", "Ann Baker"},
                        {"InvLog", "2026-03-02 10:15 Invoice 9001 was printed.\r\n2026-03-03 09:00 Invoice 9001 "
                                   "was faxed to 0113 496 0000.\r\n"}},
               {});
  std::string longLog;
  for (int i = 0; i < 400; ++i) longLog += "2026-03-02 10:15 Invoice 9002 was printed. Entry " + std::to_string(i) + "\r\n";
  WriteInvoice("9002", {{"Customer", "Ann Baker"}, {"InvLog", longLog}}, {});
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    LBitmapPageDevice shortLog(612 * scale, 792 * scale, 72.0 * scale);
    DrawInvoiceLogPage(&shortLog, Job("9001"));
    ASSERT_EQ(1, shortLog.PageCount());
    int first = 0, last = 0;
    InkRows(*shortLog.Page(0), &first, &last);
    // The top margin (0.75 inch) and a fifth of an inch: 68 units, the glyphs a little lower.
    EXPECT_GE(first, 68 * scale);
    EXPECT_LT(first, 68 * scale + 8 * scale);
    EXPECT_LT(last, 68 * scale + 40 * scale) << "two lines";

    LBitmapPageDevice longPages(612 * scale, 792 * scale, 72.0 * scale);
    DrawInvoiceLogPage(&longPages, Job("9002"));
    const int pages = longPages.PageCount();
    EXPECT_GE(pages, 6);
    EXPECT_LE(pages, 9);
    for (int p = 0; p < pages; ++p) {
      InkRows(*longPages.Page(p), &first, &last);
      ASSERT_GE(first, 0) << "page " << p + 1 << " is empty";
      EXPECT_GE(first, 54 * scale) << "page " << p + 1;
      EXPECT_LE(last, (792 - 54) * scale) << "page " << p + 1 << " runs past its bottom limit";
      if (p > 0 && p + 1 < pages) {
        EXPECT_GT(last, (792 - 54 - 30) * scale) << "page " << p + 1 << " is full";
      }
    }
    WritePgm(GrayOf(*longPages.Page(0)), PathOf("log.pgm"));
    LTestKeepFile(PathOf("log.pgm"), "invoice-log-" + std::to_string(scale) + "x.pgm");
  }
}

// The bands of rows with ink on a page: each drawn line of capitals and digits is one band.
std::vector<std::pair<int, int>> InkBands(const LBitmap& page) {
  Gray g = GrayOf(page);
  std::vector<std::pair<int, int>> bands;
  bool inBand = false;
  for (int y = 0; y < g.height; ++y) {
    bool ink = false;
    for (int x = 0; x < g.width && !ink; ++x) ink = g.pixels[static_cast<size_t>(y) * g.width + x] < 160;
    if (ink && !inBand) bands.push_back({y, y});
    if (ink) bands.back().second = y;
    inBand = ink;
  }
  return bands;
}

// The line height of the log font (11 points, Helvetica) on a device: the height of "0" measured
// in a box as wide as the page.
int LogLineHeight(LCanvasPageDevice* device) {
  LLayoutPage page(device);
  page.BeginPage();
  LGuiFont font;
  MakePageFont(&font, page, "Helvetica", 400, false, 11);
  SelectFont(page, font);
  const int height = MeasureWrappedHeight(page, "0", page.PageWidth());
  RestoreFont(page);
  page.EndPage(nullptr);
  return height;
}

std::string InvoiceLogPageLines(int count) {
  std::string log;
  for (int i = 1; i <= count; ++i) log += "2026 03 02 INVOICE 9004 WAS PRINTED " + std::to_string(i) + "\r\n";
  return log;
}

TEST_F(InvoiceLogTest, TheWorkedFiguresInTheLinesAsDrawn) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const int R = 72 * scale, P = 792 * scale;
    LBitmapPageDevice probe(612 * scale, P, R);
    const int Lh = LogLineHeight(&probe);
    ASSERT_GT(Lh, 10 * scale);
    ASSERT_LT(Lh, 16 * scale);
    const int gap = R / 5;  // trunc(R x 0.2)

    // Default margins: T = 0.75 inch, B = P - T, y0 = T + gap. The first page takes
    // (B - y0) / Lh lines, the next ones (B - T) / Lh, each line Lh below the one before; the
    // second page's first line stands the gap higher than the first page's.
    SetMisc("Options", {{"MarginTopBottom", "0.75"}});
    const int T = R * 3 / 4, B = P - T;
    const int first = (B - (T + gap)) / Lh, later = (B - T) / Lh;
    WriteInvoice("9004", {{"InvLog", InvoiceLogPageLines(first + later + 3)}}, {});
    LBitmapPageDevice pages(612 * scale, P, R);
    DrawInvoiceLogPage(&pages, Job("9004"));
    ASSERT_EQ(3, pages.PageCount());
    const auto one = InkBands(*pages.Page(0)), two = InkBands(*pages.Page(1)), three = InkBands(*pages.Page(2));
    ASSERT_EQ(static_cast<size_t>(first), one.size());
    ASSERT_EQ(static_cast<size_t>(later), two.size());
    ASSERT_EQ(3u, three.size());
    for (size_t i = 1; i < one.size(); ++i) EXPECT_EQ(Lh, one[i].first - one[i - 1].first) << "line " << i;
    EXPECT_EQ(gap, one[0].first - two[0].first);
    EXPECT_EQ(two[0].first, three[0].first);
    const int inkOffset = two[0].first - T;  // where the glyphs start inside a line
    EXPECT_GE(inkOffset, 0);
    EXPECT_LE(one.back().first - inkOffset + Lh, B) << "the last line ends above the bottom limit";

    // A log exactly as high as B - y0: one page; one line more begins a second page at T.
    // MarginTopBottom puts T where (P - 2T - gap) is a multiple of Lh.
    int k = (P - 2 * (R / 2) - gap) / Lh, top = 0;
    while ((top = (P - gap - k * Lh)) % 2 != 0) --k;
    top /= 2;
    char margin[32];
    snprintf(margin, sizeof margin, "%.9f", (top + 0.5) / R);
    SetMisc("Options", {{"MarginTopBottom", margin}});
    ASSERT_EQ(P - top - (top + gap), k * Lh);
    WriteInvoice("9005", {{"InvLog", InvoiceLogPageLines(k)}}, {});
    LBitmapPageDevice exact(612 * scale, P, R);
    DrawInvoiceLogPage(&exact, Job("9005"));
    EXPECT_EQ(1, exact.PageCount());
    EXPECT_EQ(static_cast<size_t>(k), InkBands(*exact.Page(0)).size());
    WriteInvoice("9006", {{"InvLog", InvoiceLogPageLines(k + 1)}}, {});
    LBitmapPageDevice over(612 * scale, P, R);
    DrawInvoiceLogPage(&over, Job("9006"));
    ASSERT_EQ(2, over.PageCount());
    ASSERT_EQ(1u, InkBands(*over.Page(1)).size());
    EXPECT_EQ(top + inkOffset, InkBands(*over.Page(1))[0].first);

    // B - y0 below one line but B - T not: the first page stays empty, the log starts at T.
    top = (P - gap - Lh + 2) / 2;
    ASSERT_LT(P - top - (top + gap), Lh);
    ASSERT_GE(P - 2 * top, Lh);
    snprintf(margin, sizeof margin, "%.9f", (top + 0.5) / R);
    SetMisc("Options", {{"MarginTopBottom", margin}});
    LBitmapPageDevice low(612 * scale, P, R);
    WriteInvoice("9007", {{"InvLog", InvoiceLogPageLines(1)}}, {});
    DrawInvoiceLogPage(&low, Job("9007"));
    ASSERT_EQ(2, low.PageCount());
    EXPECT_TRUE(InkBands(*low.Page(0)).empty());
    ASSERT_EQ(1u, InkBands(*low.Page(1)).size());
    EXPECT_EQ(top + inkOffset, InkBands(*low.Page(1))[0].first);

    // A long line wraps inside the content width (0.75 inch margins at the sides).
    SetMisc("Options", {{"MarginTopBottom", "0.75"}});
    std::string longLine;
    for (int i = 0; i < 60; ++i) longLine += "WORD" + std::to_string(i) + " ";
    WriteInvoice("9008", {{"InvLog", longLine}}, {});
    LBitmapPageDevice wrapped(612 * scale, P, R);
    DrawInvoiceLogPage(&wrapped, Job("9008"));
    ASSERT_EQ(1, wrapped.PageCount());
    EXPECT_GE(InkBands(*wrapped.Page(0)).size(), 3u);
    Gray g = GrayOf(*wrapped.Page(0));
    int left = g.width, right = -1;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        if (g.pixels[static_cast<size_t>(y) * g.width + x] < 160) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    EXPECT_GE(left, R * 3 / 4);
    EXPECT_LT(right, 612 * scale - R * 3 / 4);
  }
}

TEST_F(InvoiceLogTest, UnknownInvoicesAndHugeLogs) {
  LBitmapPageDevice unknown(612, 792, 72);
  DrawInvoiceLogPage(&unknown, Job("no-such"));
  ASSERT_EQ(1, unknown.PageCount());
  int first = 0, last = 0;
  InkRows(*unknown.Page(0), &first, &last);
  EXPECT_EQ(-1, first) << "one empty page";

  // 128 KB of log: one unbroken word and many lines, on a small sheet at 36 units per
  // inch (the canvas device keeps every page). It ends, page after page.
  std::string huge(32 << 10, 'W');
  while (huge.size() < (128u << 10)) huge += "2026-03-02 Invoice 9003 was printed.\r\n";
  WriteInvoice("9003", {{"Customer", "Ann Baker"}, {"InvLog", huge}}, {});
  LBitmapPageDevice pages(306, 396, 36);
  DrawInvoiceLogPage(&pages, Job("9003"));
  EXPECT_GT(pages.PageCount(), 1);
  EXPECT_FALSE(pages.IsPageOpen());
}

}  // namespace
