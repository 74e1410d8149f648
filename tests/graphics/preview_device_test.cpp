// The preview device's recorder: the source draws a few pages at a time and waits in between,
// so page 1 can be shown before the rest is drawn; the rest is drawn, or cut, on demand.
#include "graphics/preview_device.h"

#include <gtest/gtest.h>

#include <atomic>

#include "graphics/image.h"
#include "tests/graphics/report_page.h"

namespace {

// A report of n pages that counts the pages it has begun.
class CountingSource : public LPrintPageSource {
 public:
  explicit CountingSource(int pages) : m_pages(pages) {}
  void Draw(LCanvasPageDevice* device) override {
    for (int page = 1; page <= m_pages; ++page) {
      device->BeginPage();
      begun.fetch_add(1);
      LDrawReportPage(device->m_context, static_cast<float>(device->m_pageWidth),
                      static_cast<float>(device->m_pageHeight), 1.0f, page);
      device->EndPage();
    }
  }
  std::atomic<int> begun{0};

 private:
  int m_pages;
};

TEST(PreviewRecorderTest, TheSourceDrawsOnlyThePagesAskedForUntilTheRestIsWanted) {
  CountingSource source(30);
  LPreviewPaintDevice pages(0);
  LPreviewRecorder recorder(&source, &pages);
  ASSERT_TRUE(recorder.Step(1));
  // Page 1 is there to be shown; the source waits at the end of it.
  EXPECT_EQ(pages.PageCount(), 1);
  EXPECT_EQ(source.begun.load(), 1);
  LGuiCocoaImage image;
  EXPECT_TRUE(pages.RenderPage(0, 1, &image));
  EXPECT_TRUE(recorder.Step(8));
  EXPECT_EQ(pages.PageCount(), 9);
  EXPECT_EQ(source.begun.load(), 9);
  recorder.Finish();
  EXPECT_TRUE(recorder.Done());
  EXPECT_FALSE(recorder.Step(8));
  EXPECT_EQ(pages.PageCount(), 30);
  EXPECT_EQ(pages.PagesCut(), 0);
}

TEST(PreviewRecorderTest, ARecorderThatGoesEarlyCutsTheRestAndTheSourceEnds) {
  CountingSource source(50);
  LPreviewPaintDevice pages(0);
  {
    LPreviewRecorder recorder(&source, &pages);
    ASSERT_TRUE(recorder.Step(2));
  }
  // The window closed after two pages: the source ran to its end, drawing the rest nowhere.
  EXPECT_EQ(source.begun.load(), 50);
  EXPECT_EQ(pages.PageCount(), 2);
  EXPECT_EQ(pages.PagesCut(), 48);
  // A recorder that never stepped draws nothing until it goes, then nothing is kept.
  CountingSource unused(5);
  LPreviewPaintDevice none(0);
  { LPreviewRecorder recorder(&unused, &none); }
  EXPECT_EQ(none.PageCount(), 0);
}

}  // namespace
