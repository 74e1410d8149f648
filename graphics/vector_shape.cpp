// Vector shapes: element points, the path built from the elements, the builder's lines, arcs,
// rounded rectangles and arrows, and the glyph outlines of text elements.

#include "graphics/vector_shape.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "graphics/text_layout.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double Radians(double degrees) { return degrees * kPi / 180.0; }

// Appends the context's current path to out. cairo_copy_path returns an object even when it fails,
// so the status is tested before the data is read, and the path is destroyed in either case.
void CopyCairoPath(cairo_t* cr, LPath* out) {
  cairo_path_t* path = cairo_copy_path(cr);
  if (path->status == CAIRO_STATUS_SUCCESS) {
    // An element is a header followed by its points, and header.length counts the header too: a
    // curve has length 4, with its points in data[1] to data[3].
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
      const cairo_path_data_t* data = &path->data[i];
      switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
          // A move that starts nothing (cairo adds one after every close) is left out.
          if (!out->ops.empty() && out->ops.back().kind == LPath::kMove) out->ops.pop_back();
          out->MoveTo(data[1].point.x, data[1].point.y);
          break;
        case CAIRO_PATH_LINE_TO: out->LineTo(data[1].point.x, data[1].point.y); break;
        case CAIRO_PATH_CURVE_TO:
          out->CurveTo(data[1].point.x, data[1].point.y, data[2].point.x, data[2].point.y, data[3].point.x,
                       data[3].point.y);
          break;
        case CAIRO_PATH_CLOSE_PATH: out->Close(); break;
      }
    }
  }
  cairo_path_destroy(path);
  if (!out->ops.empty() && out->ops.back().kind == LPath::kMove) out->ops.pop_back();
}

}  // namespace

void LPath::AddRect(double x, double y, double width, double height) {
  MoveTo(x, y);
  LineTo(x + width, y);
  LineTo(x + width, y + height);
  LineTo(x, y + height);
  Close();
}

bool LVectorShapeElement::SetPoints(const LPointF* points, size_t count) {
  m_points.clear();
  if (!points || count == 0) return false;
  switch (m_type) {
    case kLShapeMoveTo:
    case kLShapeLineTo:
    case kLShapeText:
      if (count != 1) return false;
      break;
    case kLShapeCurveTo:
      if (count < 3) return false;
      m_points.assign(points, points + 3);
      return count == 3;
    case kLShapePolyCurve: {
      // Seven points give whole = 6: two curves are kept, the seventh point is dropped and the
      // result is false.
      size_t whole = count / 3 * 3;
      if (whole == 0) return false;
      m_points.assign(points, points + whole);
      return whole == count;
    }
    case kLShapePolyline:
      break;
    default:
      return false;
  }
  m_points.assign(points, points + count);
  return true;
}

// The result of SetPoints is not passed on: an element whose points were refused is still added,
// and BuildPath skips it for having none. Only this method drops the cached path, so a change made
// directly in m_elements after GetPath shows only after the next Append.
LVectorShapeElement& LVectorShape::Append(int type, const LPointF* points, size_t count) {
  auto element = std::make_unique<LVectorShapeElement>(type);
  element->SetPoints(points, count);
  m_elements.push_back(std::move(element));
  m_path.reset();
  return *m_elements.back();
}

LVectorShapeElement& LVectorShape::AppendText(float x, float y, const char* text, int alignment,
                                              const LShapeFont& font) {
  LPointF origin{x, y};
  LVectorShapeElement& element = Append(kLShapeText, &origin, 1);
  element.m_text = text ? text : "";
  element.m_alignment = alignment;
  element.m_font = font;
  return element;
}

LPath LVectorShape::GetPath() {
  if (!m_path) m_path = BuildPath();
  return *m_path;
}

LPath LVectorShape::BuildPath() const {
  LPath path;
  for (const auto& element : m_elements) {
    const std::vector<LPointF>& p = element->m_points;
    switch (element->m_type) {
      case kLShapeMoveTo:
        if (p.size() == 1) path.MoveTo(p[0].x, p[0].y);
        break;
      case kLShapeLineTo:
        if (p.size() == 1) path.LineTo(p[0].x, p[0].y);
        break;
      case kLShapeCurveTo:
      case kLShapePolyCurve:
        for (size_t i = 0; i + 2 < p.size(); i += 3) {
          path.CurveTo(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
        }
        break;
      case kLShapePolyline:
        for (const LPointF& point : p) path.LineTo(point.x, point.y);
        break;
      case kLShapeClose:
        path.Close();
        break;
      default:
        break;
    }
  }
  return path;
}

bool LVectorShape::GetTextPaths(LVectorShapeElement& element, LPath* glyphs, LPath* decorations) {
  *glyphs = LPath();
  *decorations = LPath();
  if (element.m_type != kLShapeText || element.m_text.empty() || element.m_points.size() != 1) return false;
  // The outlines are built once and not refreshed, so point, text, alignment and font must be set
  // before the first call; later changes do not reach the cached paths unless m_glyphPath is
  // reset.
  if (!element.m_glyphPath) {
    const LShapeFont& f = element.m_font;
    LGuiFont font;
    font.CreateFont(f.face.c_str(), f.style & kLShapeBold, f.style & kLShapeItalic, 0, f.size);
    LDrawTextFormat format;
    format.horizontal = element.m_alignment;
    LTextLayout laid;
    LPath glyphPath;
    LPath decorationPath;
    // The font's decorations are omitted because underline and strike-out are returned as separate
    // bars. laid.layout is the thread's shared layout, so it must be read completely before the
    // next layout call.
    if (LLayoutText(font, element.m_text.c_str(), LTextBounds::kUnbounded, DBL_MAX, DBL_MAX, format,
                    LTextDecorations::kOmit, &laid)) {
      PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(laid.layout), font.m_font, nullptr);
      double ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
      // Pango gives the underline position above the baseline, negative below it.
      double underline = static_cast<double>(pango_font_metrics_get_underline_position(metrics)) / PANGO_SCALE;
      double thickness = static_cast<double>(pango_font_metrics_get_underline_thickness(metrics)) / PANGO_SCALE;
      pango_font_metrics_unref(metrics);
      // A font whose underline is not below the baseline gets one an eighth of the ascent below
      // it: an ascent of 16 gives -2.
      if (underline >= 0) underline = -0.125 * ascent;

      cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
      cairo_t* cr = cairo_create(scratch);
      double x = element.m_points[0].x;
      double y = element.m_points[0].y;
      for (const LTextLine& line : laid.lines) {
        PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(laid.layout, line.index);
        if (!layoutLine) continue;
        cairo_move_to(cr, x + line.x, y + line.baseline);
        pango_cairo_layout_line_path(cr, layoutLine);
        if (line.width > 0) {
          double baseline = y + line.baseline;
          // Bars are placed by their top edge. With baseline 100, ascent 16 and underline -2, the
          // strike-out starts at 96 and the underline at 102, since subtracting a negative
          // position moves down.
          if (f.style & kLShapeStrikeOut) decorationPath.AddRect(x + line.x, baseline - ascent / 4, line.width, thickness);
          if (f.style & kLShapeUnderline) decorationPath.AddRect(x + line.x, baseline - underline, line.width, thickness);
        }
      }
      CopyCairoPath(cr, &glyphPath);
      cairo_destroy(cr);
      cairo_surface_destroy(scratch);
    }
    // Both caches are filled together, with empty paths when nothing was laid out, because the
    // test above looks at m_glyphPath alone and the copies below dereference both.
    element.m_glyphPath = std::move(glyphPath);
    element.m_decorationPath = std::move(decorationPath);
  }
  *glyphs = *element.m_glyphPath;
  *decorations = *element.m_decorationPath;
  return true;
}

void LVectorPathBuilder::MoveOrLine(float x, float y) {
  LPointF point{x, y};
  m_shape.Append(m_hasCurrentPoint ? kLShapeLineTo : kLShapeMoveTo, &point, 1);
  m_hasCurrentPoint = true;
}

// With a current point, the polyline's first segment joins that point to (x1, y1), so consecutive
// edges stay in one subpath.
void LVectorPathBuilder::AddLine(float x1, float y1, float x2, float y2) {
  if (m_hasCurrentPoint) {
    LPointF points[2] = {{x1, y1}, {x2, y2}};
    m_shape.Append(kLShapePolyline, points, 2);
    return;
  }
  MoveOrLine(x1, y1);
  MoveOrLine(x2, y2);
}

float LVectorPathBuilder::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle,
                                 float rotation) {
  // The clamps turn infinities into 360 or -360, so only NaN is left for the finite test, which
  // keeps it from the conversion to int.
  double sweep = std::clamp(static_cast<double>(sweepAngle), -360.0, 360.0);
  double turn = Radians(std::clamp(static_cast<double>(rotation), -360.0, 360.0));
  if (!std::isfinite(sweep) || !std::isfinite(turn)) return startAngle;
  // A sweep of 100 gives ceil(2.22) = 3 pieces: 0 to 45, 45 to 90 and 90 to 100. The last one ends
  // at the sweep itself.
  int segments = static_cast<int>(sweep > 0 ? std::ceil(sweep / 45.0) : std::ceil(sweep / -45.0));
  // The returned angle counts from the adjusted start: -90 with a sweep of 90 begins at 270 and
  // returns 360.
  double start = startAngle;
  if (start < 0) start += 360;
  start = std::clamp(start, 0.0, 360.0);
  if (segments == 0) return static_cast<float>(start);

  double rx = std::fabs(width / 2.0);
  double ry = std::fabs(height / 2.0);
  double cx = x + rx;
  double cy = y + ry;
  bool degenerate = rx <= DBL_EPSILON || ry <= DBL_EPSILON;
  double cosTurn = std::cos(turn);
  double sinTurn = std::sin(turn);
  // Turns an angle seen from the centre into the ellipse's parameter: for rx 2 and ry 1, 45
  // degrees becomes about 63.4, whose point (0.89, 0.89) lies on the 45 degree ray. A flat ellipse
  // gives 0 throughout, which avoids dividing by zero and collapses the arc to one point.
  auto parameter = [&](double polarDegrees) {
    if (degenerate) return 0.0;
    double t = Radians(polarDegrees);
    return std::atan2(std::sin(t) / ry, std::cos(t) / rx);
  };
  auto point = [&](double e, double* px, double* py) {
    double ex = rx * std::cos(e);
    double ey = ry * std::sin(e);
    *px = cx + ex * cosTurn - ey * sinTurn;
    *py = cy + ex * sinTurn + ey * cosTurn;
  };
  auto derivative = [&](double e, double* dx, double* dy) {
    double ex = -rx * std::sin(e);
    double ey = ry * std::cos(e);
    *dx = ex * cosTurn - ey * sinTurn;
    *dy = ex * sinTurn + ey * cosTurn;
  };

  double step = sweep > 0 ? 45.0 : -45.0;
  double reached = 0;
  for (int i = 0; i < segments; ++i) {
    double from = reached;
    double to = (i == segments - 1) ? sweep : reached + step;
    reached = to;
    double e1 = parameter(start + from);
    double e2 = parameter(start + to);
    // On a circle, from 180 to 225 degrees the parameters are 180 and -135, so d is -315 here and
    // 45 after the correction.
    double d = e2 - e1;
    // atan2 wraps at 180 degrees; the segment runs the short way in the sweep's direction.
    if (sweep > 0 && d < 0) d += 2 * kPi;
    if (sweep < 0 && d > 0) d -= 2 * kPi;
    double halfTan = std::tan(d / 2);
    // k scales the tangents so that the control points make the cubic follow the arc; it is about
    // 0.265 for 45 degrees. It takes the sign of d, so the same formula serves backward sweeps.
    double k = std::sin(d) * (std::sqrt(4 + 3 * halfTan * halfTan) - 1) / 3;
    double x1, y1, x2, y2, dx1, dy1, dx2, dy2;
    point(e1, &x1, &y1);
    point(e1 + d, &x2, &y2);
    derivative(e1, &dx1, &dy1);
    derivative(e1 + d, &dx2, &dy2);
    if (i == 0) MoveOrLine(static_cast<float>(x1), static_cast<float>(y1));
    LPointF curve[3] = {{static_cast<float>(x1 + k * dx1), static_cast<float>(y1 + k * dy1)},
                        {static_cast<float>(x2 - k * dx2), static_cast<float>(y2 - k * dy2)},
                        {static_cast<float>(x2), static_cast<float>(y2)}};
    m_shape.Append(kLShapeCurveTo, curve, 3);
  }
  return static_cast<float>(start + sweep);
}

void LVectorPathBuilder::AddPolyline(const LPointF* points, size_t count) {
  if (!points || count < 2) return;
  if (m_hasCurrentPoint) {
    m_shape.Append(kLShapePolyline, points, count);
    return;
  }
  MoveOrLine(points[0].x, points[0].y);
  m_shape.Append(kLShapePolyline, points + 1, count - 1);
}

// Walks clockwise from the top left, each arc starting where the edge before it ends: with x and y
// 0, width 100 and radius 10, the top edge ends at (90, 0) and the arc in the square at (80, 0) of
// side 20 leads to (100, 10). No close element is added.
void LVectorPathBuilder::AddRoundedRect(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight, float x,
                                        float y, float width, float height, float radius) {
  float r = radius;
  float right = x + width;
  float bottom = y + height;
  AddLine(topLeft ? x + r : x, y, topRight ? right - r : right, y);
  if (topRight) AddArc(right - 2 * r, y, 2 * r, 2 * r, -90, 90, 0);
  AddLine(right, topRight ? y + r : y, right, bottomRight ? bottom - r : bottom);
  if (bottomRight) AddArc(right - 2 * r, bottom - 2 * r, 2 * r, 2 * r, 0, 90, 0);
  AddLine(bottomRight ? right - r : right, bottom, bottomLeft ? x + r : x, bottom);
  if (bottomLeft) AddArc(x, bottom - 2 * r, 2 * r, 2 * r, 90, 90, 0);
  AddLine(x, bottomLeft ? bottom - r : bottom, x, topLeft ? y + r : y);
  if (topLeft) AddArc(x, y, 2 * r, 2 * r, 180, 90, 0);
}

void LVectorPathBuilder::AddArrow(bool startHead, bool endHead, float x1, float y1, float x2, float y2,
                                  float halfWidth, float headFactor) {
  double w = halfWidth;
  double s = headFactor * halfWidth;
  double length = std::hypot(x2 - x1, y2 - y1);
  // The outline is first built in the arrow's own frame, x along the axis from (x1, y1) and y
  // across it. Two heads of five points each fill the ten places exactly.
  double local[10][2];
  int n = 0;
  auto add = [&](double px, double py) {
    local[n][0] = px;
    local[n][1] = py;
    ++n;
  };
  if (startHead) {
    // With halfWidth 2 and headFactor 3, s is 6: the head is 6 long and 12 wide on a shaft 4 wide.
    add(s, w), add(s, s), add(0, 0), add(s, -s), add(s, -w);
  } else {
    add(0, w), add(0, -w);
  }
  if (endHead) {
    add(length - s, -w), add(length - s, -s), add(length, 0), add(length - s, s), add(length - s, w);
  } else {
    add(length, -w), add(length, w);
  }
  double angle = std::atan2(y2 - y1, x2 - x1);
  double c = std::cos(angle);
  double sn = std::sin(angle);
  LPointF points[10];
  for (int i = 0; i < n; ++i) {
    // From (10, 10) to (10, 30) the angle is 90 degrees, and the local tip (20, 0) lands on (10,
    // 30).
    points[i].x = static_cast<float>(x1 + local[i][0] * c - local[i][1] * sn);
    points[i].y = static_cast<float>(y1 + local[i][0] * sn + local[i][1] * c);
  }
  AddPolyline(points, static_cast<size_t>(n));
}

// SetPoints refuses the null points, but the element is stored and BuildPath emits a close without
// looking at points. The current-point flag stays set, so the next AddLine adds a polyline, not a
// move.
void LVectorPathBuilder::Close() {
  m_shape.Append(kLShapeClose, nullptr, 0);
}
