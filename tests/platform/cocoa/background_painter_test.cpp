// Window background painters in the headless backend: the sizes a painter hears as its window's
// content view changes, its picture under the window's controls in pixels at scale 2, and the
// content view's own background once the painter goes.
#include "platform/cocoa/background_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/paint_context.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

namespace {

// Red above the middle pixel row, blue below; records its sizes and whether it was marked.
class TwoBandPainter : public LWindowBackgroundPainter {
 public:
  void OnSize(int w, int h) override { sizes += std::to_string(w) + "x" + std::to_string(h) + " "; }
  void OnPaint(LPaintContext& context) override {
    paintedMarked = NeedsMeasuring();
    int w = context.m_clipWidth, half = context.m_clipHeight / 2;
    context.FillRectAlpha({{0xFFFF, 0, 0}}, 255, 0, 0, float(w), float(half));
    context.FillRectAlpha({{0, 0, 0xFFFF}}, 255, 0, float(half), float(w), float(half));
  }
  std::string sizes;
  bool paintedMarked = false;
};

// A pixel of the content view's background as the screen shows it, 0xAARRGGBB.
uint32_t PixelOfContent(LCocoaView* view, int x, int y) {
  LRenderedView shown;
  EXPECT_TRUE(LHeadlessDriver::RenderView(view, &shown));
  return shown.At(x, y);
}

class BackgroundPainterTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Backend()->SetScreens({{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 2.0}});
    window.Open();
    window.m_platformWindow->SetFrame({100, 100, 400, 300});
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LCocoaWindowContentView* Content() { return static_cast<LCocoaWindowContentView*>(window.m_view); }
  RecordingWindow window;
};

TEST_F(BackgroundPainterTest, ThePainterHearsEachNewPixelSizeOfItsWindowOnce) {
  TwoBandPainter painter;
  LWindowBackgroundPainter::Attach(&painter, &window);
  EXPECT_EQ(LBackgroundPainterOfView(window.m_view), &painter);
  window.m_platformWindow->SetFrame({100, 100, 500, 300});
  window.m_platformWindow->SetFrame({120, 110, 500, 300});  // moved only
  EXPECT_EQ(painter.sizes, "800x600 1000x600 ");
}

TEST_F(BackgroundPainterTest, TheContentViewDrawsThroughThePainterInPixelsUntilItGoes) {
  const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, grey = 0xFFECECEC;
  {
    TwoBandPainter painter;
    LWindowBackgroundPainter::Attach(&painter, &window);
    // 600 pixel rows: 299 is the last red one, 300 the first blue one.
    EXPECT_EQ(PixelOfContent(window.m_view, 10, 299), red);
    EXPECT_TRUE(painter.paintedMarked);  // the first paint after attaching is marked
    EXPECT_EQ(PixelOfContent(window.m_view, 799, 300), blue);
    EXPECT_FALSE(painter.paintedMarked);
    EXPECT_FALSE(painter.NeedsMeasuring());
    // A closing window paints nothing.
    window.m_closing = true;
    EXPECT_EQ(PixelOfContent(window.m_view, 10, 10), 0u);
    window.m_closing = false;
  }
  EXPECT_EQ(LBackgroundPainterOfView(window.m_view), nullptr);
  EXPECT_EQ(PixelOfContent(window.m_view, 10, 10), grey);
  Content()->SetOpaque(false);
  EXPECT_EQ(PixelOfContent(window.m_view, 10, 10), 0u);
}

TEST_F(BackgroundPainterTest, ASecondPainterTakesTheFirstOnesPlace) {
  TwoBandPainter first, second;
  LWindowBackgroundPainter::Attach(&first, &window);
  LWindowBackgroundPainter::Attach(&second, &window);
  EXPECT_EQ(first.Window(), nullptr);
  EXPECT_EQ(LBackgroundPainterOfView(window.m_view), &second);
  first.Detach();  // no longer attached: leaves the second one in place
  EXPECT_EQ(LBackgroundPainterOfView(window.m_view), &second);
}

}  // namespace
