// Vector shapes: element points, arcs (checked against the ellipse they approximate), rounded
// rectangles, arrows, the cached path, and text outlines with their alignment and decorations.

#include "graphics/vector_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/image.h"
#include "graphics/paint_device.h"

namespace {

// The point of a cubic curve at t.
void CurvePoint(double x0, double y0, const LPath::Op& op, double t, double* x, double* y) {
  double u = 1 - t;
  *x = u * u * u * x0 + 3 * u * u * t * op.p[0] + 3 * u * t * t * op.p[2] + t * t * t * op.p[4];
  *y = u * u * u * y0 + 3 * u * u * t * op.p[1] + 3 * u * t * t * op.p[3] + t * t * t * op.p[5];
}

struct Bounds {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  void Add(double x, double y) {
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
};

Bounds PathBounds(const LPath& path, double minY = -1e9, double maxY = 1e9) {
  Bounds b;
  for (const LPath::Op& op : path.ops) {
    int points = op.kind == LPath::kCurve ? 3 : op.kind == LPath::kClose ? 0 : 1;
    for (int i = 0; i < points; ++i) {
      if (op.p[2 * i + 1] >= minY && op.p[2 * i + 1] <= maxY) b.Add(op.p[2 * i], op.p[2 * i + 1]);
    }
  }
  return b;
}

}  // namespace

TEST(LVectorShapeElement, PointsAreKeptOnlyWhenTheirCountSuitsTheType) {
  LPointF points[7] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
  struct Case {
    int type;
    size_t count;
    bool ok;
    size_t kept;
  } cases[] = {
      {kLShapeMoveTo, 1, true, 1},    {kLShapeMoveTo, 2, false, 0},  {kLShapeLineTo, 1, true, 1},
      {kLShapeText, 1, true, 1},      {kLShapeCurveTo, 3, true, 3},  {kLShapeCurveTo, 2, false, 0},
      {kLShapeCurveTo, 4, false, 3},  {kLShapePolyCurve, 6, true, 6}, {kLShapePolyCurve, 7, false, 6},
      {kLShapePolyline, 7, true, 7},  {kLShapeClose, 1, false, 0},   {42, 1, false, 0},
      {kLShapePolyline, 0, false, 0},
  };
  for (const Case& c : cases) {
    LVectorShapeElement element(c.type);
    EXPECT_EQ(element.SetPoints(points, c.count), c.ok) << c.type << " x " << c.count;
    EXPECT_EQ(element.m_points.size(), c.kept) << c.type << " x " << c.count;
  }
  LVectorShapeElement element(kLShapePolyline);
  EXPECT_FALSE(element.SetPoints(nullptr, 3));
}

TEST(LVectorPathBuilder, ArcsFollowTheirEllipseInSegmentsOfAtMost45Degrees) {
  struct Case {
    float start, sweep, rotation;
    size_t curves;
  } cases[] = {
      {0, 90, 0, 2},     {-90, 90, 0, 2},  {170, 45, 0, 1},  {135, 100, 0, 3},
      {0, 360, 0, 8},    {300, -120, 0, 3}, {0, 500, 0, 8},  {30, 90, 30, 2},
  };
  const double cx = 50, cy = 30, rx = 40, ry = 20;
  for (const Case& c : cases) {
    LVectorShape shape;
    LVectorPathBuilder builder(shape);
    float reached = builder.AddArc(static_cast<float>(cx - rx), static_cast<float>(cy - ry), 80, 40, c.start,
                                   c.sweep, c.rotation);
    double start = c.start < 0 ? c.start + 360 : c.start;
    EXPECT_FLOAT_EQ(reached, static_cast<float>(start + std::clamp(c.sweep, -360.0f, 360.0f)));
    LPath path = shape.GetPath();
    ASSERT_EQ(path.ops.size(), c.curves + 1) << c.start << "/" << c.sweep;
    EXPECT_EQ(path.ops[0].kind, LPath::kMove);
    // Every curve stays on the (turned) ellipse: the error of the approximation is far below a unit.
    double turn = c.rotation * M_PI / 180;
    double x0 = path.ops[0].p[0], y0 = path.ops[0].p[1];
    for (size_t i = 1; i < path.ops.size(); ++i) {
      ASSERT_EQ(path.ops[i].kind, LPath::kCurve);
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        double x, y;
        CurvePoint(x0, y0, path.ops[i], t, &x, &y);
        double lx = (x - cx) * std::cos(turn) + (y - cy) * std::sin(turn);
        double ly = -(x - cx) * std::sin(turn) + (y - cy) * std::cos(turn);
        EXPECT_NEAR(lx * lx / (rx * rx) + ly * ly / (ry * ry), 1.0, 0.002)
            << c.start << "/" << c.sweep << " curve " << i << " t " << t;
      }
      x0 = path.ops[i].p[4];
      y0 = path.ops[i].p[5];
    }
  }
  // The start angle -90 is 270: the top of the ellipse on a screen whose y grows downwards.
  LVectorShape top;
  LVectorPathBuilder(top).AddArc(10, 10, 80, 40, -90, 90, 0);
  EXPECT_NEAR(top.GetPath().ops[0].p[0], 50, 1e-4);
  EXPECT_NEAR(top.GetPath().ops[0].p[1], 10, 1e-4);
  LVectorShape none;
  LVectorPathBuilder(none).AddArc(10, 10, 80, 40, 0, 0, 0);
  EXPECT_TRUE(none.m_elements.empty());
}

TEST(LVectorPathBuilder, RoundedRectanglesAndTheirCorners) {
  LVectorShape plain;
  LVectorPathBuilder(plain).AddRoundedRect(false, false, false, false, 10, 20, 100, 50, 8);
  LPath path = plain.GetPath();
  std::vector<std::pair<double, double>> points;
  for (const LPath::Op& op : path.ops) points.push_back({op.p[0], op.p[1]});
  std::vector<std::pair<double, double>> expected = {{10, 20}, {110, 20}, {110, 20}, {110, 70},
                                                     {110, 70}, {10, 70},  {10, 70},  {10, 20}};
  EXPECT_EQ(points, expected);

  LVectorShape rounded;
  LVectorPathBuilder(rounded).AddRoundedRect(true, true, true, true, 10, 20, 100, 50, 8);
  Bounds b = PathBounds(rounded.GetPath());
  EXPECT_NEAR(b.left, 10, 1e-4);
  EXPECT_NEAR(b.right, 110, 1e-4);
  EXPECT_NEAR(b.top, 20, 1e-4);
  EXPECT_NEAR(b.bottom, 70, 1e-4);
  // The first edge is a move and a line, the others polylines of two points; each corner a line to
  // its start and two curves.
  EXPECT_EQ(rounded.GetPath().ops.size(), 2u + 3 * 2 + 4 * 3);

  // Radius 0 with every corner rounded: each corner arc collapses onto its corner.
  LVectorShape sharp;
  LVectorPathBuilder(sharp).AddRoundedRect(true, true, true, true, 0, 0, 10, 10, 0);
  for (const LPath::Op& op : sharp.GetPath().ops) {
    if (op.kind != LPath::kCurve) continue;
    for (int i = 0; i < 6; i += 2) {
      EXPECT_TRUE((op.p[i] == 0 || op.p[i] == 10) && (op.p[i + 1] == 0 || op.p[i + 1] == 10));
    }
  }
}

TEST(LVectorPathBuilder, ArrowsAreOutlinesAlongTheirDirection) {
  LVectorShape plain;
  LVectorPathBuilder(plain).AddArrow(false, false, 0, 0, 0, 50, 2, 3);
  LPath path = plain.GetPath();
  ASSERT_EQ(path.ops.size(), 4u);
  // (0, w), (0, -w), (L, -w), (L, w) turned by 90 degrees.
  double expected[4][2] = {{-2, 0}, {2, 0}, {2, 50}, {-2, 50}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(path.ops[i].p[0], expected[i][0], 1e-5) << i;
    EXPECT_NEAR(path.ops[i].p[1], expected[i][1], 1e-5) << i;
  }
  LVectorShape headed;
  LVectorPathBuilder(headed).AddArrow(false, true, 0, 0, 100, 0, 2, 3);
  Bounds b = PathBounds(headed.GetPath());
  EXPECT_NEAR(b.right, 100, 1e-5);  // the tip
  EXPECT_NEAR(b.top, -6, 1e-5);     // head of half height f x w
  double headStart = 1e9;
  for (const LPath::Op& op : headed.GetPath().ops) {
    if (std::fabs(op.p[1]) > 2.5) headStart = std::min(headStart, op.p[0]);
  }
  EXPECT_NEAR(headStart, 94, 1e-5);
}

TEST(LVectorShape, AppendingDropsTheCachedPath) {
  LVectorShape shape;
  LVectorPathBuilder builder(shape);
  builder.AddLine(0, 0, 10, 0);
  EXPECT_EQ(shape.GetPath().ops.size(), 2u);
  builder.AddLine(10, 0, 10, 10);  // with a current point: one polyline of both points
  builder.Close();
  LPath path = shape.GetPath();
  ASSERT_EQ(path.ops.size(), 5u);
  EXPECT_EQ(path.ops[4].kind, LPath::kClose);
  LPointF one{1, 1};
  builder.AddPolyline(&one, 1);  // fewer than two points: nothing
  EXPECT_EQ(shape.GetPath().ops.size(), 5u);
}

TEST(LVectorShape, TextOutlinesAreAlignedAndDecorated) {
  LShapeFont font{"Helvetica", 20, kLShapeUnderline | kLShapeStrikeOut};
  LVectorShape shape;
  LVectorShapeElement& text = shape.AppendText(10, 10, "MMMMMMMMMM\nMMMMMM", 1, font);
  LPath glyphs, decorations;
  ASSERT_TRUE(LVectorShape::GetTextPaths(text, &glyphs, &decorations));
  LGuiFont measureFont;
  measureFont.CreateFont("Helvetica", false, false, 0, 20);
  float wide = LMeasureTextWidth(measureFont, "MMMMMMMMMM");
  float narrow = LMeasureTextWidth(measureFont, "MMMMMM");
  float w = 0, lineHeight = 0;
  LMeasureText(measureFont, "M", 0, 0, 0, 0, LDrawTextFormat(), &w, &lineHeight);
  Bounds first = PathBounds(glyphs, 10, 10 + lineHeight);
  Bounds second = PathBounds(glyphs, 10 + lineHeight, 10 + 2 * lineHeight);
  // The second, narrower line starts half the difference further right.
  EXPECT_NEAR(second.left - first.left, (wide - narrow) / 2, 0.01);
  // Two bars a line: underline and strike-out.
  size_t rects = 0;
  for (const LPath::Op& op : decorations.ops) rects += op.kind == LPath::kMove;
  EXPECT_EQ(rects, 4u);

  LVectorShapeElement& empty = shape.AppendText(0, 0, "", 0, font);
  EXPECT_FALSE(LVectorShape::GetTextPaths(empty, &glyphs, &decorations));
  EXPECT_TRUE(glyphs.Empty());

  // Filled with a solid brush, the shape's text is drawn too.
  LGuiCocoaImage image;
  {
    LImagePaintDevice device(&image, 260, 80);
    device.m_context.FillShape(LGuiSolidBrush(LMakeColorAlpha(0, 0, 0)), shape);
  }
  std::vector<uint8_t> rgba = image.GetRGBA();
  size_t inked = 0;
  for (size_t i = 3; i < rgba.size(); i += 4) inked += rgba[i] > 128;
  EXPECT_GT(inked, 500u);
}
