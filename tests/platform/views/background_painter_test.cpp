// Window background painters in the headless backend: the sizes a painter hears as its window's
// content view changes, its picture under the window's controls in pixels at scale 2, and the
// content view's own background once the painter goes.
#include "platform/views/background_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/bitmap.h"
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

TEST_F(BackgroundPainterTest, EachOfTheSixStylesPaintsTheWholeViewInPixels) {
  // A source picture of two pixels, white and black, stretched over 800 x 600 pixels.
  LBitmapInfo info;
  info.format = kPixelBGRA32;
  info.width = 2;
  info.height = 1;
  LBitmap two;
  two.Create(info);
  const uint8_t pixels[8] = {255, 255, 255, 255, 0, 0, 0, 255};
  std::copy(pixels, pixels + 8, two.GetPixels());
  LGuiCocoaImage source;
  ASSERT_TRUE(source.SetFromBitmap(two));
  const LRGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  struct Case {
    int style;
    uint32_t topLeft, bottomRight;
  } cases[] = {
      {LWindowBackground::kSolidColor, 0xFF336699, 0xFF336699},
      {LWindowBackground::kBrush, 0xFF00FF00, 0xFF00FF00},
      {LWindowBackground::kImage, 0xFFFFFFFF, 0xFF000000},
      {LWindowBackground::kWindowColor, 0xFFECECEC, 0xFFECECEC},
      {99, 0xFFECECEC, 0xFFECECEC},  // an unknown style: the window's colour
  };
  LWindowBackground background;
  background.SetSolidColor({0x3333, 0x6666, 0x9999});
  background.SetBrush(LGuiSolidBrush({{0, 0xFFFF, 0}, 255}));
  background.SetSourceImage(&source);
  background.SetGradient(black, white);
  LWindowBackground::Attach(&background, &window);
  for (const Case& c : cases) {
    background.SetStyle(c.style);
    EXPECT_EQ(PixelOfContent(window.m_view, 0, 0), c.topLeft) << c.style;
    EXPECT_EQ(PixelOfContent(window.m_view, 799, 599), c.bottomRight) << c.style;
  }
  // The gradients run dark to light across and down.
  auto grey = [](uint32_t p) { return static_cast<int>(p & 0xFF); };
  background.SetStyle(LWindowBackground::kHorizontalGradient);
  EXPECT_LT(grey(PixelOfContent(window.m_view, 5, 300)), 10);
  EXPECT_GT(grey(PixelOfContent(window.m_view, 794, 300)), 245);
  EXPECT_EQ(PixelOfContent(window.m_view, 400, 0), PixelOfContent(window.m_view, 400, 599));
  background.SetStyle(LWindowBackground::kVerticalGradient);
  EXPECT_LT(grey(PixelOfContent(window.m_view, 400, 5)), 10);
  EXPECT_GT(grey(PixelOfContent(window.m_view, 400, 594)), 245);
  // The cache follows the view's pixel size.
  EXPECT_EQ(background.CachedImage().Width(), 800);
  window.m_platformWindow->SetFrame({100, 100, 300, 200});
  PixelOfContent(window.m_view, 0, 0);
  EXPECT_EQ(background.CachedImage().Width(), 600);
  background.Detach();
}

}  // namespace

