// The invoice log page on canvas pages at scale 1 and 2: a short log in one block a fifth of an
// inch below the top margin, a long log over pages that each carry as much as fits, an unknown
// invoice, and a 10 MB log.

#include <gtest/gtest.h>

#include <string>

#include "layout/invoice_log_page.h"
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
