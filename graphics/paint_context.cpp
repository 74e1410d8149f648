// LPaintContext over cairo: construction, lines and fills by brush kind, gradients, the
// transformation stack, and the small state wrappers callers use around their drawing.

#include "graphics/paint_context.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/bitmap.h"
#include "graphics/bitmap_surface.h"
#include "graphics/font_config.h"
#include "graphics/image.h"
#include "graphics/vector_shape.h"

namespace {

// The colour stays the context's source for fills and strokes alike until something replaces it or
// a cairo_restore undoes it.
void SetSource(cairo_t* cr, const LGuiColorAlpha& color) {
  cairo_set_source_rgba(cr, LColorComponent(color.rgb.red), LColorComponent(color.rgb.green),
                        LColorComponent(color.rgb.blue), LAlphaComponent(color.alpha));
}

// Both types hold the same six numbers in cairo_matrix_init order: x' = a·x + c·y + tx and y' =
// b·x + d·y + ty.
cairo_matrix_t ToCairo(const LAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

// The order here is xx, yx, xy, yy, as in ToCairo; swapping the middle two would transpose every
// rotation or skew.
LAffineTransform FromCairo(const cairo_matrix_t& m) {
  return LAffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

bool IsIdentity(const LAffineTransform& t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

// Takes the 2D affine part of a 4x4 matrix whose translation sits in elements 12 and 13; the other
// elements are ignored.
cairo_matrix_t FromListable(const LListableMatrix<float>& matrix) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13]);
  return m;
}

// Also true when the determinant is NaN or infinite. The translation is not examined. Callers test
// this before handing a matrix to cairo, because a non-invertible one puts the context in an error
// state that stops all later drawing.
bool IsSingular(const cairo_matrix_t& m) {
  double det = m.xx * m.yy - m.yx * m.xy;
  return det == 0 || !std::isfinite(det);
}

// Adds the brush's stops in use (2 to 20) to a cairo gradient. Positions are kept ascending, as
// cairo requires; stops closer than 2^-23 give a hard edge at the lower stop.
void AddStops(cairo_pattern_t* pattern, const LGuiGradientStops& stops) {
  uint64_t count = stops.count > kLMaxGradientStops ? kLMaxGradientStops : stops.count;
  double last = 0;
  for (uint64_t i = 0; i < count; ++i) {
    double position = stops.positions[i];
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(position >= 0)) position = 0;
    if (position > 1) position = 1;
    // A stop out of order is pulled up to its predecessor: 0.2, 0.6, 0.4 becomes 0.2, 0.6, 0.6,
    // which makes the colour jump at 0.6.
    if (position < last) position = last;
    last = position;
    const LGuiColorAlpha& c = stops.colors[i];
    cairo_pattern_add_color_stop_rgba(pattern, position, LColorComponent(c.rgb.red), LColorComponent(c.rgb.green),
                                      LColorComponent(c.rgb.blue), LAlphaComponent(c.alpha));
  }
}

// Paints the gradient of a linear or radial brush over the current clip.
void PaintShading(cairo_t* cr, const LGuiSolidBrush& brush) {
  if (brush.m_kind == kLBrushLinearGradient) {
    const auto& linear = static_cast<const LGuiLinearGradientBrush&>(brush);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(linear.m_startX, linear.m_startY, linear.m_endX, linear.m_endY);
    AddStops(pattern, linear.m_stops);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // cairo_set_source took its own reference, so this drops only ours.
    cairo_pattern_destroy(pattern);
    return;
  }
  const auto& radial = static_cast<const LGuiRadialGradientBrush&>(brush);
  // A circle of radius x scaled by radius y / radius x into the ellipse; stop 0 is the outer
  // edge, stop 1 the centre. A zero radius draws nothing (the scaling would be singular).
  if (std::fabs(radial.m_radiusX) < 1.1920929e-7f) return;
  // With radii 10 and 5 and centre y 20, k is 0.5 and cy is 40: the scaling brings the centre back
  // to 20 and squeezes the circle's vertical radius from 10 to 5. A negative k only mirrors the
  // circle, which looks the same.
  double k = radial.m_radiusY / radial.m_radiusX;
  if (k == 0 || !std::isfinite(k)) return;
  double cx = radial.m_centerX;
  double cy = radial.m_centerY / k;
  // This changes the context's transformation and is not undone here, so the caller must wrap the
  // call in cairo_save and cairo_restore. The clip is already fixed and does not scale with it.
  cairo_scale(cr, 1, k);
  // The outer circle comes first and the zero-radius one second, which is what puts stop 0 at the
  // edge. With the pad extension, everything beyond the edge takes the colour of stop 0.
  cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, std::fabs(radial.m_radiusX), cx, cy, 0);
  AddStops(pattern, radial.m_stops);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
}

// Installs a pattern brush's image as the source; false (nothing installed) without an image or
// with a singular placement.
bool SetPatternSource(cairo_t* cr, const LGuiPatternBrush& brush) {
  if (!brush.m_image || brush.m_image->IsEmpty()) return false;
  cairo_matrix_t placement = ToCairo(brush.m_matrix);
  if (IsSingular(placement)) return false;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(brush.m_image->GetSurface());
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  // The brush places pattern space in user space; cairo's matrix goes the other way.
  cairo_matrix_invert(&placement);
  // A placement that doubles the image needs a pattern matrix of 0.5, so that user x 20 samples
  // image x 10. The singularity check above guarantees that the inverse exists.
  cairo_pattern_set_matrix(pattern, &placement);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  return true;
}

// Appends to the current path without starting a new one, so callers call cairo_new_path first.
// Coordinates go through the transformation in force at this moment.
void AppendPath(cairo_t* cr, const LPath& path) {
  for (const LPath::Op& op : path.ops) {
    switch (op.kind) {
      case LPath::kMove: cairo_move_to(cr, op.p[0], op.p[1]); break;
      case LPath::kLine: cairo_line_to(cr, op.p[0], op.p[1]); break;
      case LPath::kCurve: cairo_curve_to(cr, op.p[0], op.p[1], op.p[2], op.p[3], op.p[4], op.p[5]); break;
      case LPath::kClose: cairo_close_path(cr); break;
    }
  }
}

// Fills the area that addArea(cr) adds to a new path with the brush: a solid colour or a pattern
// fills it, then afterFill() runs; a gradient paints the area as its clip (afterFill does not run).
// A pattern brush whose pattern cannot be made fills nothing. Other brush kinds draw nothing.
template <class AddArea, class AfterFill>
void FillWithBrush(cairo_t* cr, const LGuiSolidBrush& brush, const AddArea& addArea, const AfterFill& afterFill) {
  // The solid case saves nothing, so its colour, and any state addArea sets, stay on the context
  // afterwards. The gradient and pattern cases put everything back.
  switch (brush.m_kind) {
    case kLBrushSolid:
      SetSource(cr, brush.m_color);
      cairo_new_path(cr);
      addArea(cr);
      cairo_fill(cr);
      afterFill();
      break;
    case kLBrushLinearGradient:
    case kLBrushRadialGradient:
      cairo_save(cr);
      cairo_new_path(cr);
      addArea(cr);
      // The clip uses the current fill rule, so an addArea that needs a particular rule must set
      // it before returning.
      cairo_clip(cr);
      PaintShading(cr, brush);
      cairo_restore(cr);
      break;
    case kLBrushPattern:
      cairo_save(cr);
      if (SetPatternSource(cr, static_cast<const LGuiPatternBrush&>(brush))) {
        cairo_new_path(cr);
        addArea(cr);
        cairo_fill(cr);
        // Runs before the restore, so that whatever it draws still uses the pattern as its source.
        afterFill();
      }
      cairo_restore(cr);
      break;
    default:
      break;
  }
}

}  // namespace

// Sets the plain colour whatever the brush's kind; gradients and patterns take effect only through
// the fill methods.
void LGuiSolidBrush::Select(cairo_t* cr) {
  if (cr) SetSource(cr, m_color);
}

LPaintContext::LPaintContext() {
  float scale = LGetSystemFontScale();
  // Rounds the font size to whole device pixels, then converts it back to user units. For example,
  // a size of 13 at scale 1.25 gives 16.25, rounds to 16, and becomes 12.8.
  float size = static_cast<float>(static_cast<int>(kLSystemFontSize * scale + 0.5)) / scale;
  m_font.CreateFont(nullptr, false, false, 0, size);
  m_savedFont.Assign(m_font);
}

LPaintContext::~LPaintContext() {
}

// Prefers the size of the view and falls back to the clip size, which is not multiplied by a
// scale. Both pointers must be valid.
void LPaintContext::GetTargetSize(int* width, int* height) {
  LViewMetrics* metrics = LGetViewMetrics();
  double w = 0;
  double h = 0;
  if (m_view && metrics && metrics->GetViewBoundsSize(m_view, &w, &h)) {
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    // The size was already cut to whole units, and the product is cut again: 101.7 units at scale
    // 1.5 become 101, then 151 pixels. Scales of 1 or less leave it unchanged.
    double scale = LGetBackingScaleFactor(m_view);
    if (scale > 1) {
      *width = static_cast<int>(*width * scale);
      *height = static_cast<int>(*height * scale);
    }
    return;
  }
  *width = static_cast<int>(m_clipWidth);
  *height = static_cast<int>(m_clipHeight);
}

// Keeps the pointer without taking a cairo reference, so the caller must keep the context alive
// while this object draws on it. The matrix found now becomes the base that GetRelativeTransform
// factors out and PopTransform puts back; a null context resets the base.
void LPaintContext::SetPlatformContext(cairo_t* cr) {
  m_cr = cr;
  m_base = LAffineTransform();
  if (cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    m_base = FromCairo(m);
  }
}

void LPaintContext::DrawLine(int x1, int y1, int x2, int y2) {
  if (!m_cr) return;
  // Discards any path already begun, including a point set by MoveTo. The stroke uses the
  // context's current source and line width.
  cairo_new_path(m_cr);
  cairo_move_to(m_cr, Centre(x1), Centre(y1));
  cairo_line_to(m_cr, Centre(x2), Centre(y2));
  cairo_stroke(m_cr);
}

// Starts a new path at the point and leaves it pending. The result is true with or without a
// context, so it says nothing about success.
bool LPaintContext::MoveTo(int x, int y) {
  if (!m_cr) return true;
  cairo_new_path(m_cr);
  cairo_move_to(m_cr, Centre(x), Centre(y));
  return true;
}

void LPaintContext::FillRect(const LGuiSolidBrush& brush, float x, float y, float width, float height) {
  if (!m_cr) return;
  // The empty second callback is there because a rectangle has no text to draw after the fill.
  FillWithBrush(m_cr, brush, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, width, height); }, [] {});
}

// Alpha runs from 0 to 255, so 128 gives about 0.5. The colour remains the context's source
// afterwards.
void LPaintContext::FillRectAlpha(LGuiColor color, int alpha, float x, float y, float width, float height) {
  if (!m_cr) return;
  cairo_set_source_rgba(m_cr, LColorComponent(color.rgb.red), LColorComponent(color.rgb.green),
                        LColorComponent(color.rgb.blue), alpha / 255.0);
  cairo_new_path(m_cr);
  cairo_rectangle(m_cr, x, y, width, height);
  cairo_fill(m_cr);
}

void LPaintContext::FillGradientRect(LGuiColorAlpha color1, LGuiColorAlpha color2, int vertical, int x, int y,
                                     int width, int height) {
  if (!m_cr) return;
  cairo_t* cr = m_cr;
  // The gradient line runs along one axis only, from color1 at the top or left to color2 at the
  // opposite side. Widening to double before adding keeps x + width from overflowing int.
  cairo_pattern_t* pattern = vertical ? cairo_pattern_create_linear(x, y, x, static_cast<double>(y) + height)
                                      : cairo_pattern_create_linear(x, y, static_cast<double>(x) + width, y);
  LGuiGradientStops stops;
  stops.colors[0] = color1;
  stops.colors[1] = color2;
  stops.positions[0] = 0;
  stops.positions[1] = 1;
  stops.count = 2;
  AddStops(pattern, stops);
  cairo_save(cr);
  // Without antialiasing the clip has hard edges, so adjoining gradient rectangles do not show
  // blended seams. The restore brings back the caller's mode.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
}

void LPaintContext::FillFadeRectHorizontal(LRGBColor color, bool opaqueStart, float x, float y, float width,
                                           float height) {
  LGuiLinearGradientBrush brush;
  brush.m_startX = x;
  brush.m_startY = y;
  brush.m_endX = x + width;
  brush.m_endY = y;
  // The flag only chooses which end gets the opaque colour; the geometry always runs left to
  // right. The other end has alpha 0, so whatever is already drawn shows through there.
  brush.m_stops.colors[opaqueStart ? 0 : 1] = LGuiColorAlpha{color, 255};
  brush.m_stops.colors[opaqueStart ? 1 : 0] = LGuiColorAlpha{LRGBColor{}, 0};
  brush.m_stops.positions[1] = 1;
  brush.m_stops.count = 2;
  FillRect(brush, x, y, width, height);
}

void LPaintContext::FillFadeRectVertical(LRGBColor color, bool opaqueStart, float x, float y, float width,
                                         float height) {
  LGuiLinearGradientBrush brush;
  brush.m_startX = x;
  brush.m_startY = y;
  // Equal start and end x make the fade purely vertical, from the top edge to the bottom one.
  brush.m_endX = x;
  brush.m_endY = y + height;
  brush.m_stops.colors[opaqueStart ? 0 : 1] = LGuiColorAlpha{color, 255};
  brush.m_stops.colors[opaqueStart ? 1 : 0] = LGuiColorAlpha{LRGBColor{}, 0};
  brush.m_stops.positions[1] = 1;
  brush.m_stops.count = 2;
  FillRect(brush, x, y, width, height);
}

// Corners are numbered 0 top left, 1 top right, 2 bottom left and 3 bottom right. The centre sits
// on the chosen corner and the radius equals the side, so the glow fades out exactly at the two
// neighbouring corners; the opposite one, about 1.41 sides away, stays transparent. Any other
// corner number leaves the centre at the origin.
void LPaintContext::FillCornerGlow(LRGBColor color, int corner, int x, int y, int size) {
  LGuiRadialGradientBrush brush;
  float cx = 0;
  float cy = 0;
  switch (corner) {
    case 0: cx = x; cy = y; break;
    case 1: cx = static_cast<float>(x) + size; cy = y; break;
    case 2: cx = x; cy = static_cast<float>(y) + size; break;
    case 3: cx = static_cast<float>(x) + size; cy = static_cast<float>(y) + size; break;
    default: break;
  }
  brush.m_centerX = cx;
  brush.m_centerY = cy;
  brush.m_radiusX = static_cast<float>(size);
  brush.m_radiusY = static_cast<float>(size);
  // Stop 0 is the outer edge in PaintShading, so the transparent colour goes first and the glow
  // colour second, at the centre.
  brush.m_stops.colors[0] = LGuiColorAlpha{LRGBColor{}, 0};
  brush.m_stops.colors[1] = LGuiColorAlpha{color, 255};
  brush.m_stops.positions[1] = 1;
  brush.m_stops.count = 2;
  FillRect(brush, x, y, size, size);
}

void LPaintContext::FillEllipse(const LGuiSolidBrush& brush, float x, float y, float width, float height) {
  // The negated comparisons refuse NaN as well as zero and negative sizes.
  if (!m_cr || !(width > 0) || !(height > 0)) return;
  LVectorShape ellipse;
  LVectorPathBuilder builder(ellipse);
  builder.AddArc(x, y, width, height, 0, 360, 0);
  builder.Close();
  FillShape(brush, ellipse);
}

// Fetches the outline once, then fills it through FillWithBrush. For solid and usable pattern
// brushes the shape's text follows with the same source.
void LPaintContext::FillShape(const LGuiSolidBrush& brush, LVectorShape& shape) {
  if (!m_cr) return;
  LPath path = shape.GetPath();
  cairo_fill_rule_t rule = shape.m_winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  FillWithBrush(
      m_cr, brush,
      [&](cairo_t* cr) {
        AppendPath(cr, path);
        // Set inside the callback so that it governs both the fill and the gradient's clip.
        cairo_set_fill_rule(cr, rule);
      },
      [&] { DrawShapeText(shape, false); });
}

// Draws with whatever source is current, so the caller must set the colour or pattern first. Each
// text element gets the shape's matrix for its own duration, and elements that are not text or are
// empty are skipped.
void LPaintContext::DrawShapeText(LVectorShape& shape, bool stroke) {
  if (!m_cr) return;
  cairo_t* cr = m_cr;
  cairo_fill_rule_t rule = shape.m_winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  for (auto& element : shape.m_elements) {
    if (element->m_type != kLShapeText || element->m_text.empty()) continue;
    PushTransform();
    ConcatMatrix(shape.m_matrix);
    LPath glyphs;
    LPath decorations;
    LVectorShape::GetTextPaths(*element, &glyphs, &decorations);
    // The antialias mode lives both in the member and in cairo; both are saved here and put back
    // after the element.
    bool previous = m_antialias;
    cairo_antialias_t previousMode = cairo_get_antialias(cr);
    m_antialias = m_shapeTextAntialias;
    cairo_set_antialias(cr, m_shapeTextAntialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Glyphs and decorations are painted as separate paths. In one path under the even-odd rule,
    // places where a line crosses a letter would cancel out and leave holes.
    for (const LPath* path : {&glyphs, &decorations}) {
      cairo_new_path(cr);
      AppendPath(cr, *path);
      if (stroke) {
        // The shape's matrix is still in force here, so it scales the line width too.
        cairo_stroke(cr);
      } else {
        cairo_set_fill_rule(cr, rule);
        cairo_fill(cr);
      }
    }
    PopTransform();
    cairo_set_antialias(cr, previousMode);
    m_antialias = previous;
  }
}

// Cairo has a single source for strokes and fills, so a later solid fill replaces this colour; set
// it again before stroking.
void LPaintContext::SetStrokeColor(LGuiColorAlpha color) {
  if (m_cr) SetSource(m_cr, color);
}
void LPaintContext::DrawFocusRect(int x, int y, int width, int height) {
  if (!m_cr || width == 0 || height == 0) return;
  // A negative size extends left or up from the given point: x 30 with width -20 starts at 10.
  double left = width < 0 ? static_cast<double>(x) + width : x;
  double top = height < 0 ? static_cast<double>(y) + height : y;
  cairo_save(m_cr);
  SetSource(m_cr, kLFocusRingColor);
  cairo_set_line_width(m_cr, 1);
  cairo_new_path(m_cr);
  // A one-unit line is centred on its path, so the path is inset by half a unit to stay inside the
  // rectangle. With left 10 and width 20 it runs from 10.5 to 29.5 and the ink covers 10 to 30.
  // Converting to double before std::abs keeps the most negative int from overflowing.
  cairo_rectangle(m_cr, left + 0.5, top + 0.5, std::abs(static_cast<double>(width)) - 1,
                  std::abs(static_cast<double>(height)) - 1);
  cairo_stroke(m_cr);
  cairo_restore(m_cr);
}
// Zero, negative, NaN and infinite widths are ignored and the previous width stays.
void LPaintContext::SetLineWidth(double width) {
  if (m_cr && width > 0 && std::isfinite(width)) cairo_set_line_width(m_cr, width);
}
void LPaintContext::Translate(double x, double y) {
  if (m_cr && std::isfinite(x) && std::isfinite(y)) cairo_translate(m_cr, x, y);
}
void LPaintContext::Scale(double x, double y) {
  // A zero or non-finite factor would make the matrix unusable and put the context in a lasting
  // error state. Negative factors pass and mirror the drawing.
  if (m_cr && x != 0 && y != 0 && std::isfinite(x) && std::isfinite(y)) cairo_scale(m_cr, x, y);
}
void LPaintContext::SetAntialias(bool on) {
  // Recorded even without a context.
  m_antialias = on;
  if (m_cr) cairo_set_antialias(m_cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// One image pixel covers scale user units, with the image's top left corner at (x, y). Cairo does
// not extend a surface source by default, so painting the whole clip touches only the image's own
// area.
void LPaintContext::DrawImage(const LGuiCocoaImage& image, double x, double y, double scale) {
  if (!m_cr || image.IsEmpty() || !(scale > 0) || !std::isfinite(scale)) return;
  cairo_save(m_cr);
  cairo_translate(m_cr, x, y);
  cairo_scale(m_cr, scale, scale);
  cairo_set_source_surface(m_cr, image.GetSurface(), 0, 0);
  cairo_paint(m_cr);
  cairo_restore(m_cr);
}

void LPaintContext::DrawBitmap(const LBitmap& bitmap, float x, float y, float width, float height, float opacity) {
  if (!m_cr || !(width > 0) || !(height > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) ||
      !std::isfinite(height))
    return;
  cairo_surface_t* surface = LCreateSurfaceFromBitmap(bitmap, false);
  if (!surface) return;
  const float savedAlpha = m_alpha;
  // Checked for finiteness first because std::clamp would let NaN through; a non-finite opacity
  // counts as fully opaque.
  m_alpha = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
  cairo_save(m_cr);
  cairo_new_path(m_cr);
  cairo_rectangle(m_cr, x, y, width, height);
  // The clip is needed because the pad extension below would otherwise spread the bitmap's edge
  // pixels over the whole drawing area.
  cairo_clip(m_cr);
  cairo_translate(m_cr, x, y);
  // Stretches each axis on its own: a bitmap 200 pixels wide drawn 50 wide is scaled by 0.25.
  cairo_scale(m_cr, width / bitmap.width, height / bitmap.height);
  cairo_set_source_surface(m_cr, surface, 0, 0);
  // Padding lets the filter repeat edge pixels instead of mixing in transparency, which would fade
  // the borders of a scaled bitmap.
  cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(m_cr, m_alpha);
  cairo_restore(m_cr);
  cairo_surface_destroy(surface);
  m_alpha = savedAlpha;
}

void LPaintContext::Erase(LGuiColorAlpha color) {
  if (!m_cr) return;
  // Position and size are each cut towards zero: a clip at 10.7 with width 20.9 erases from 10 to
  // 30.
  const double x = std::trunc(m_clipX), y = std::trunc(m_clipY);
  const double w = std::trunc(m_clipWidth), h = std::trunc(m_clipHeight);
  if (!(w > 0 && h > 0)) return;
  cairo_save(m_cr);
  // Clearing first makes the colour replace the old content instead of blending over it: alpha 128
  // on an opaque area ends as alpha 128. The restore must come before FillRect, or the fill would
  // clear as well.
  cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(m_cr);
  cairo_rectangle(m_cr, x, y, w, h);
  cairo_fill(m_cr);
  cairo_restore(m_cr);
  FillRect(LGuiSolidBrush(color), static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
           static_cast<float>(h));
}

// The matrix applies to coordinates before the transformation already in force. A singular one is
// ignored.
void LPaintContext::ConcatMatrix(const LListableMatrix<float>& matrix) {
  if (!m_cr) return;
  cairo_matrix_t m = FromListable(matrix);
  if (IsSingular(m)) return;
  cairo_transform(m_cr, &m);
}

// Gives the current transformation without the base. The result tells whether the base is the
// identity, not whether the call succeeded.
bool LPaintContext::GetRelativeTransform(LListableMatrix<float>* out) {
  *out = LListableMatrix<float>();
  cairo_matrix_t current;
  cairo_matrix_init_identity(&current);
  if (m_cr) cairo_get_matrix(m_cr, &current);
  bool baseIsIdentity = IsIdentity(m_base);
  if (!baseIsIdentity) {
    cairo_matrix_t inverseBase = ToCairo(m_base);
    if (cairo_matrix_invert(&inverseBase) == CAIRO_STATUS_SUCCESS) {
      // Cairo applies the first factor first, so current = relative x base and multiplying by the
      // inverse base leaves the relative part. With a base scale of 2 and a later translation of
      // 10, current has scale 2 and offset 20; the result has scale 1 and offset 10. If the base
      // cannot be inverted, the full matrix is returned.
      cairo_matrix_multiply(&current, &current, &inverseBase);
    }
  }
  *out = LListableMatrix<float>::Affine(static_cast<float>(current.xx), static_cast<float>(current.yx),
                                        static_cast<float>(current.xy), static_cast<float>(current.yy),
                                        static_cast<float>(current.x0), static_cast<float>(current.y0));
  return baseIsIdentity;
}

// Saves the transformation only; source, line width, clip and antialiasing are not part of it.
void LPaintContext::PushTransform() {
  LListableMatrix<float> relative;
  GetRelativeTransform(&relative);
  if (relative.m[0] * relative.m[5] - relative.m[1] * relative.m[4] == 0) return;
  m_stack.PushFront(new LListableMatrix<float>(relative));
}

void LPaintContext::PopTransform() {
  // Takes the newest entry and owns it from here, so it is freed on every path. An empty stack
  // leaves the transformation alone.
  std::unique_ptr<LListableMatrix<float>> node(m_stack.RemoveAfter(nullptr));
  if (!node) return;
  if (m_cr) {
    // The saved transformation relative to the base: node, then base.
    cairo_matrix_t saved = FromListable(*node);
    cairo_matrix_t base = ToCairo(m_base);
    cairo_matrix_t combined;
    cairo_matrix_multiply(&combined, &saved, &base);
    // Replaces the current matrix instead of adding to it, so everything applied since the push is
    // dropped.
    if (!IsSingular(combined)) cairo_set_matrix(m_cr, &combined);
  }
}
