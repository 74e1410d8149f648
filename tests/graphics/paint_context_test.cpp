// The paint context on real bitmaps: the pixel-centre rule, colour conversion, fills by brush
// kind, gradients, the transformation stack, and small reference pictures of shapes, gradients
// and text compared within a tolerance.

#include "graphics/paint_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "graphics/image.h"
#include "graphics/paint_device.h"
#include "graphics/vector_shape.h"
#include "tests/graphics/pictures.h"
#include "tests/support/temp_folder.h"

namespace {

// Four bytes per pixel, row after row without padding: in a picture 20 wide, pixel (2, 5) starts
// at byte (5 * 20 + 2) * 4 = 408. At checks no bounds, so coordinates must lie inside the picture.
struct Pixels {
  std::vector<uint8_t> rgba;
  int width = 0;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  int Alpha(int x, int y) const { return At(x, y)[3]; }
};

// The inner block destroys the device before the image is read, so the pixels are those of a
// finished drawing. When keep is given, it receives the drawn surface as well, which is how the
// pattern test obtains its tile.
template <typename Draw>
Pixels Render(int width, int height, Draw draw, LGuiCocoaImage* keep = nullptr) {
  LGuiCocoaImage image;
  {
    LImagePaintDevice device(&image, width, height);
    draw(device.m_context);
  }
  Pixels pixels{image.GetRGBA(), image.Width()};
  if (keep) keep->SetSurface(image.GetSurface());
  return pixels;
}

const LGuiColorAlpha kBlack = LMakeColorAlpha(0, 0, 0);

}  // namespace

TEST(PaintContext, ThinLinesCoverOnePixelRowUnlessCoordinatesAreExact) {
  auto line = [](bool exact) {
    return Render(20, 12, [exact](LPaintContext& pc) {
      pc.SetAntialias(true);
      pc.m_exactCoordinates = exact;
      pc.SetStrokeColor(kBlack);
      pc.SetLineWidth(1);
      pc.DrawLine(2, 5, 12, 5);
    });
  };
  // Without exact coordinates the line moves half a pixel down to y 5.5, so its width of 1 spans 5
  // to 6 and fills row 5 alone.
  Pixels centred = line(false);
  // The line runs from x 2.5 to 12.5: the end pixels are half covered.
  EXPECT_NEAR(centred.Alpha(2, 5), 128, 2);
  EXPECT_NEAR(centred.Alpha(12, 5), 128, 2);
  for (int x = 3; x < 12; ++x) {
    EXPECT_EQ(centred.Alpha(x, 5), 255) << x;
    EXPECT_EQ(centred.Alpha(x, 4), 0) << x;
    EXPECT_EQ(centred.Alpha(x, 6), 0) << x;
  }
  // With exact coordinates the line stays at y 5 and spans 4.5 to 5.5, so rows 4 and 5 are each
  // half covered and get about 128.
  Pixels exact = line(true);
  EXPECT_NEAR(exact.Alpha(6, 4), 128, 2);
  EXPECT_NEAR(exact.Alpha(6, 5), 128, 2);
}

TEST(PaintContext, ColoursUseTheHighByteAndAlphaOver255) {
  // Channels are 16 bits and only the high byte counts: 0x00FF becomes 0, 0xFF00 becomes 255 and
  // 0x80FF becomes 128. Green still reads 255 at alpha 128, so the colours read back are not
  // multiplied by alpha; blue gets one level of slack for rounding.
  Pixels p = Render(4, 4, [](LPaintContext& pc) {
    LGuiSolidBrush brush(LGuiColorAlpha{LRGBColor{0x00FF, 0xFF00, 0x80FF}, 128});
    pc.FillRect(brush, 0, 0, 2, 4);
    pc.FillRectAlpha(LGuiColor{LRGBColor{0xFFFF, 0, 0}}, 255, 2, 0, 2, 4);
  });
  EXPECT_EQ(p.At(0, 0)[0], 0);
  EXPECT_EQ(p.At(0, 0)[1], 255);
  EXPECT_NEAR(p.At(0, 0)[2], 128, 1);
  EXPECT_EQ(p.Alpha(0, 0), 128);
  EXPECT_EQ(p.At(3, 3)[0], 255);
  EXPECT_EQ(p.Alpha(3, 3), 255);
}

TEST(PaintContext, TwoColourGradientsVaryAlongOneAxisInsideCrispEdges) {
  Pixels p = Render(100, 20, [](LPaintContext& pc) {
    pc.FillGradientRect(LMakeColorAlpha(0, 0, 0), LMakeColorAlpha(255, 255, 255), 0, 10, 5, 80, 10);
  });
  // The rectangle spans x 10 to 90 and y 5 to 15, with the far edges excluded: column 89 and row
  // 14 are the last ones painted, and no edge pixel is partly covered.
  EXPECT_EQ(p.Alpha(9, 10), 0);
  EXPECT_EQ(p.Alpha(10, 10), 255);
  EXPECT_EQ(p.Alpha(89, 10), 255);
  EXPECT_EQ(p.Alpha(90, 10), 0);
  EXPECT_EQ(p.Alpha(50, 4), 0);
  EXPECT_EQ(p.Alpha(50, 15), 0);
  // Black to white over 80 pixels rises about 25 levels in each step of 8, so neighbouring samples
  // must differ strictly. Rows 6 and 14 agree because direction 0 varies along x only.
  for (int x = 10; x + 8 < 90; x += 8) {
    EXPECT_LT(p.At(x, 6)[0], p.At(x + 8, 6)[0]) << x;
    EXPECT_EQ(p.At(x, 6)[0], p.At(x, 14)[0]) << x;
  }
}

TEST(PaintContext, GradientBrushesFollowTheirStops) {
  // Stops at 0.0 and 0.5: the second colour from the middle to the end.
  Pixels linear = Render(100, 4, [](LPaintContext& pc) {
    LGuiLinearGradientBrush brush;
    brush.m_endX = 100;
    brush.m_stops.colors[0] = LMakeColorAlpha(255, 0, 0);
    brush.m_stops.colors[1] = LMakeColorAlpha(0, 0, 255);
    brush.m_stops.positions[1] = 0.5f;
    brush.m_stops.count = 2;
    pc.FillRect(brush, 0, 0, 100, 4);
  });
  // Pixel 1 has its centre at 1.5, which is 3 % of the way to the stop at x 50, so red is about
  // 247. Pixel 25 is about halfway there, so red is near 125.
  EXPECT_GT(linear.At(1, 1)[0], 240);
  EXPECT_GT(linear.At(25, 1)[0], 100);
  EXPECT_LT(linear.At(25, 1)[0], 155);
  for (int x : {51, 75, 99}) {
    EXPECT_EQ(linear.At(x, 1)[0], 0) << x;
    EXPECT_EQ(linear.At(x, 1)[2], 255) << x;
  }
  // The corner glow is opaque at its corner and transparent at its size's distance.
  Pixels glow = Render(40, 40, [](LPaintContext& pc) { pc.FillCornerGlow(LMakeRGBColor(0, 128, 0), 3, 10, 10, 20); });
  // The square covers pixels 10 to 29 and glows from its corner at (30, 30). Pixel (29, 29) is
  // under one pixel from that corner; (29, 10) is 19.5 away, just short of the size of 20; (10,
  // 10) is about 27 away and must be fully clear.
  EXPECT_GT(glow.Alpha(29, 29), 240);
  EXPECT_NEAR(glow.At(29, 29)[1], 128, 8);
  EXPECT_EQ(glow.Alpha(10, 10), 0);
  EXPECT_LT(glow.Alpha(29, 10), 16);
  EXPECT_EQ(glow.Alpha(31, 31), 0);  // outside the square
  // A radial brush without a radius draws nothing, and neither does an unknown kind.
  Pixels none = Render(10, 10, [](LPaintContext& pc) {
    LGuiRadialGradientBrush radial;
    radial.m_centerX = 5;
    radial.m_centerY = 5;
    // Only the vertical radius is set; the horizontal one keeps its default, and the brush counts
    // as having no radius.
    radial.m_radiusY = 5;
    radial.m_stops.count = 2;
    pc.FillRect(radial, 0, 0, 10, 10);
    LGuiSolidBrush unknown;
    unknown.m_kind = 7;
    pc.FillRect(unknown, 0, 0, 10, 10);
  });
  for (uint8_t byte : none.rgba) ASSERT_EQ(byte, 0);
}

TEST(PaintContext, PatternBrushesTileTheirImage) {
  LGuiCocoaImage tile;
  // The returned pixels are not needed; the call only fills tile with two black pixels on the
  // diagonal of a 2 x 2 picture.
  Render(2, 2, [](LPaintContext& pc) {
    LGuiSolidBrush black(kBlack);
    pc.FillRect(black, 0, 0, 1, 1);
    pc.FillRect(black, 1, 1, 1, 1);
  }, &tile);
  Pixels p = Render(8, 8, [&tile](LPaintContext& pc) {
    LGuiPatternBrush brush;
    // The brush holds a pointer to the image, so tile has to stay alive until the fill is done.
    brush.m_image = &tile;
    pc.FillRect(brush, 0, 0, 8, 8);
  });
  // The tile repeats every two pixels from the origin, which makes a chessboard: black where x + y
  // is even, clear elsewhere.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(p.Alpha(x, y), (x + y) % 2 == 0 ? 255 : 0) << x << "," << y;
  }
}

TEST(PaintContext, TransformationStackRestoresWhatWasSaved) {
  LGuiCocoaImage image;
  LImagePaintDevice device(&image, 10, 10);
  LPaintContext& pc = device.m_context;
  LListableMatrix<float> m;
  // The bitmap's own flip-free transformation is the base.
  EXPECT_TRUE(pc.GetRelativeTransform(&m));
  pc.PushTransform();
  // Each new step applies inside the earlier ones, so the scale that follows leaves the
  // translation at 10, 20. In the opposite order the translation would be scaled to 20, 60.
  pc.Translate(10, 20);
  pc.ConcatMatrix(LListableMatrix<float>::Affine(2, 0, 0, 3, 0, 0));
  pc.ConcatMatrix(LListableMatrix<float>::Affine(0, 0, 0, 0, 5, 5));  // singular: ignored
  pc.GetRelativeTransform(&m);
  EXPECT_FLOAT_EQ(m.m[0], 2);
  EXPECT_FLOAT_EQ(m.m[5], 3);
  EXPECT_FLOAT_EQ(m.m[12], 10);
  EXPECT_FLOAT_EQ(m.m[13], 20);
  pc.PushTransform();
  pc.Translate(1, 1);
  pc.PopTransform();
  // The inner Translate(1, 1) would have moved the x offset to 10 + 1 * 2 = 12; reading 10 shows
  // that the pop restored the saved matrix.
  pc.GetRelativeTransform(&m);
  EXPECT_FLOAT_EQ(m.m[12], 10);
  pc.PopTransform();
  pc.PopTransform();  // empty: nothing changes
  pc.GetRelativeTransform(&m);
  EXPECT_FLOAT_EQ(m.m[0], 1);
  EXPECT_FLOAT_EQ(m.m[12], 0);
  EXPECT_TRUE(pc.m_stack.IsEmpty());

  // On a 150-dpi PDF page the base transformation is the scale to dots.
  std::string path = LTestHome() + "/stack.pdf";
  LPdfPaintDevice pdf(path.c_str(), 3);
  pdf.StartPage();
  // The call returns false here, where the bitmap gave true. The matrix still reads as the
  // identity, so the scale to dots does not show in the relative transformation.
  EXPECT_FALSE(pdf.m_context.GetRelativeTransform(&m));
  EXPECT_FLOAT_EQ(m.m[0], 1);
  EXPECT_FLOAT_EQ(m.m[12], 0);
  pdf.EndPage();
}

TEST(PaintContext, TargetSizeComesFromTheViewOrTheClip) {
  struct Metrics : LViewMetrics {
    double GetBackingScaleFactor(void*) override { return 2.0; }
    bool GetViewBoundsSize(void*, double* w, double* h) override {
      *w = 100.7;
      *h = 50.2;
      return true;
    }
    bool RunColorPanel(void*, const double*, double*) override { return false; }
  } metrics;
  LPaintContext pc;
  pc.m_clipWidth = 30.9;
  pc.m_clipHeight = 20;
  int w = 0, h = 0;
  pc.GetTargetSize(&w, &h);
  // Without a view the size is the clip's, with the fraction cut off: 30.9 gives 30.
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);
  LSetViewMetrics(&metrics);
  int view = 0;
  // The fake metrics ignore the handle, so the address of any local variable serves as a view that
  // is not null.
  pc.m_view = &view;
  pc.GetTargetSize(&w, &h);
  // The bounds are cut to whole units before the backing scale is applied: 100.7 becomes 100 and
  // then 200. Scaling first would give 201.
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  // metrics is a local object, so the registered pointer must be cleared before the test returns
  // or later tests would call into a dead object.
  LSetViewMetrics(nullptr);
  // The default font is the system font at a size of whole scaled units.
  EXPECT_TRUE(pc.m_font.m_systemFont);
  float scaled = pc.m_font.GetPointSize() * LGetSystemFontScale();
  EXPECT_NEAR(scaled, std::round(scaled), 0.01);
}

namespace {

// Compares a picture with its reference in tests/graphics/goldens (QM_UPDATE_GOLDENS=1 writes the
// reference instead). Blocks of 2 x 2 pixels must agree within 24 grey levels.
void ExpectLikeGolden(const LGuiCocoaImage& picture, const std::string& name) {
  std::string golden = std::string(QM_SOURCE_DIR) + "/tests/graphics/goldens/" + name;
  std::string made = LTestHome() + "/" + name;
  // The picture is written and kept before any comparison, so a failing test still leaves
  // something to look at.
  ASSERT_TRUE(picture.WritePng(made.c_str()));
  LKeepPicture(made, name);
  if (getenv("QM_UPDATE_GOLDENS")) {
    ASSERT_TRUE(picture.WritePng(golden.c_str()));
    return;
  }
  LGuiCocoaImage reference;
  ASSERT_TRUE(reference.LoadPng(golden.c_str())) << golden;
  ASSERT_EQ(reference.Width(), picture.Width());
  ASSERT_EQ(reference.Height(), picture.Height());
  std::vector<double> a = LBlockGray(picture, 2);
  std::vector<double> b = LBlockGray(reference, 2);
  double worst = 0;
  // The worst block decides, not the mean, so an error confined to one spot cannot be averaged
  // away. The size checks above guarantee that b has as many blocks as a.
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
  EXPECT_LT(worst, 24.0) << name;
}

template <typename Draw>
void ExpectPictureLikeGolden(int width, int height, const std::string& name, Draw draw) {
  LGuiCocoaImage image;
  {
    LImagePaintDevice device(&image, width, height);
    // A bitmap starts transparent; the white ground gives the picture an opaque background, so
    // translucent colours blend with white as they are drawn.
    LGuiSolidBrush white(LMakeColorAlpha(255, 255, 255));
    device.m_context.FillRect(white, 0, 0, width, height);
    draw(device.m_context);
  }
  ExpectLikeGolden(image, name);
}

}  // namespace

TEST(PaintContextPictures, Shapes) {
  ExpectPictureLikeGolden(160, 100, "shapes.png", [](LPaintContext& pc) {
    pc.SetAntialias(true);
    LVectorShape panel;
    LVectorPathBuilder(panel).AddRoundedRect(true, true, false, true, 8, 8, 70, 40, 10);
    pc.FillShape(LGuiSolidBrush(LMakeColorAlpha(40, 90, 200)), panel);
    LVectorShape arrow;
    LVectorPathBuilder(arrow).AddArrow(true, true, 90, 28, 150, 28, 4, 3);
    pc.FillShape(LGuiSolidBrush(LMakeColorAlpha(200, 60, 40)), arrow);
    pc.FillEllipse(LGuiSolidBrush(LMakeColorAlpha(30, 150, 60, 200)), 20, 56, 60, 36);
    pc.SetStrokeColor(kBlack);
    pc.SetLineWidth(1);
    // The lines start 8 apart and each falls 2 further than the one before: the first is level,
    // the last drops from 88 to 96. This covers several slopes of antialiased line.
    for (int i = 0; i < 5; ++i) pc.DrawLine(90, 56 + i * 8, 150, 56 + i * 8 + i * 2);
  });
}

TEST(PaintContextPictures, Gradients) {
  ExpectPictureLikeGolden(160, 100, "gradients.png", [](LPaintContext& pc) {
    LGuiLinearGradientBrush linear;
    // The start and end match the sides of the filled rectangle, 8 and 8 + 64 = 72, so the whole
    // run of three colours is visible.
    linear.m_startX = 8;
    linear.m_endX = 72;
    linear.m_stops.colors[0] = LMakeColorAlpha(255, 200, 0);
    linear.m_stops.colors[1] = LMakeColorAlpha(200, 0, 80);
    linear.m_stops.colors[2] = LMakeColorAlpha(0, 60, 200);
    linear.m_stops.positions[1] = 0.5f;
    linear.m_stops.positions[2] = 1.0f;
    linear.m_stops.count = 3;
    pc.FillRect(linear, 8, 8, 64, 36);
    LGuiRadialGradientBrush radial;
    radial.m_centerX = 116;
    radial.m_centerY = 26;
    // The radii are half the rectangle's 72 x 36, so the ellipse touches all four sides and the
    // corners lie beyond the last stop.
    radial.m_radiusX = 36;
    radial.m_radiusY = 18;
    radial.m_stops.colors[0] = LMakeColorAlpha(255, 255, 255);
    radial.m_stops.colors[1] = LMakeColorAlpha(0, 120, 60);
    radial.m_stops.positions[1] = 1.0f;
    radial.m_stops.count = 2;
    pc.FillRect(radial, 80, 8, 72, 36);
    pc.FillFadeRectHorizontal(LMakeRGBColor(40, 40, 160), true, 8, 52, 64, 18);
    pc.FillFadeRectVertical(LMakeRGBColor(160, 40, 40), false, 8, 72, 64, 20);
    pc.FillCornerGlow(LMakeRGBColor(250, 160, 0), 0, 80, 52, 40);
    pc.FillGradientRect(LMakeColorAlpha(0, 0, 0), LMakeColorAlpha(0, 200, 255, 128), 1, 124, 52, 28, 40);
  });
}

TEST(PaintContextPictures, Text) {
  ExpectPictureLikeGolden(200, 120, "text.png", [](LPaintContext& pc) {
    pc.m_font.CreateFont("Helvetica", true, false, 0, 14);
    pc.DrawText("Invoice 10042", 6, 4, 188, 20, 0, 0, 0, 0);
    pc.m_font.CreateFont("Times", false, true, 0, 12);
    pc.m_font.m_underline = true;
    pc.m_textColor = LMakeColorAlpha(30, 60, 160);
    pc.DrawText("Due in 30 days", 6, 24, 188, 18, 2, 0, 0, 0);
    pc.m_font.Create(16, false, false, false, "Arial", true);
    pc.m_textColor = LMakeColorAlpha(160, 30, 30);
    pc.DrawText("Cancelled", 6, 42, 188, 18, 1, 0, 0, 0);
    pc.m_font.CreateFont("Courier", false, false, 0, 11);  // keeps the decorations set before
    // CreateFont leaves the strike-out alone, so it has to be cleared by hand before the next
    // text.
    pc.m_font.m_strikeOut = false;
    pc.m_textColor = LMakeColorAlpha(0, 0, 0);
    pc.DrawText("A long description that does not fit on its line", 6, 62, 188, 16, 0, 0, 0, 3);
    pc.m_font.CreateFont("", true, false, 0, 22);
    // The outline settings stay on the context, so the outlined text comes last to keep them off
    // the other lines.
    pc.m_outlinedText = true;
    pc.m_textOutlineWidth = 6;
    pc.m_textColor = LMakeColorAlpha(255, 230, 120);
    pc.m_textOutlineColor = LMakeColorAlpha(120, 60, 0);
    pc.DrawText("PAID", 6, 82, 188, 34, 1, 1, 0, 0);
  });
}

TEST(PaintContext, FocusRectsRingTheInsideOfTheirRectangleInTheFocusColour) {
  struct Case {
    int x, y, width, height;  // as passed
    int left, top;            // the ring's top-left pixel
  };
  // All three cases name the same pixels: a negative size extends left or up from the given point,
  // so 12 - 10 = 2 and 9 - 6 = 3.
  for (Case c : {Case{2, 3, 10, 6, 2, 3}, Case{12, 9, -10, -6, 2, 3}, Case{12, 3, -10, 6, 2, 3}}) {
    Pixels p = Render(20, 14, [&](LPaintContext& pc) { pc.DrawFocusRect(c.x, c.y, c.width, c.height); });
    // The rectangle is 10 x 6, so the last column and row inside it are 9 and 5 past the top-left
    // pixel: 11 and 8.
    const int right = c.left + 9, bottom = c.top + 5;
    for (auto [x, y] : {std::pair{c.left, c.top}, std::pair{right, bottom}, std::pair{c.left + 4, bottom},
                        std::pair{right, c.top + 2}}) {
      const uint8_t* px = p.At(x, y);
      EXPECT_EQ(px[3], 255) << c.x << "," << c.width << " at " << x << "," << y;
      EXPECT_EQ(px[0], 53);
      EXPECT_EQ(px[1], 132);
      EXPECT_EQ(px[2], 228);
    }
    // Inside and just outside stay clear.
    EXPECT_EQ(p.Alpha(c.left + 4, c.top + 2), 0) << c.x;
    EXPECT_EQ(p.Alpha(right + 1, c.top + 2), 0) << c.x;
    EXPECT_EQ(p.Alpha(c.left, bottom + 1), 0) << c.x;
  }
  // A width of zero draws nothing at all, not even a single line at the left edge.
  EXPECT_EQ(Render(8, 8, [](LPaintContext& pc) { pc.DrawFocusRect(1, 1, 0, 5); }).Alpha(1, 1), 0);
}
