// Text measuring and drawing over pango: the layout rules (LLayoutText), the window-free
// measuring entry points, and the paint context's text operations.

#include "graphics/text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <string>

#include "foundation/text/unicode.h"
#include "graphics/font_config.h"
#include "graphics/paint_context.h"
#include "graphics/text_layout.h"

namespace {

// The system font at the system size, for fonts that have no font object.
const PangoFontDescription* FallbackDescription() {
  // One font for each thread, made on first use. It keeps ownership of the description, so callers
  // must not free the returned pointer.
  thread_local LGuiFont font;
  if (!font.m_font) font.CreateFont(nullptr, false, false, 0, static_cast<float>(kLSystemFontSize));
  return font.m_font;
}

double FromPango(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// Converts to pango units, held between 1 and 1000000000: 10.5 gives 10752. The upper limit keeps
// the cast within int. The lower one matters because pango reads a negative width as no width, and
// a zero or negative height as a count of lines.
int ToPango(double value) {
  double units = value * PANGO_SCALE;
  if (units > 1e9) return 1000000000;
  if (units < 1) return 1;
  return static_cast<int>(units);
}

}  // namespace

// Sets up one of the thread's pango layouts, or finds one already set up alike, then copies the
// position of each line that fits into out. Horizontal alignment is worked out here on those
// copies; vertical placement is left to the drawing code. An empty or null text gives false and a
// reset out.
bool LLayoutText(const LGuiFont& font, const char* text, LTextBounds bounds, double boxWidth, double boxHeight,
                 const LDrawTextFormat& format, LTextDecorations decorations, LTextLayout* out) {
  const bool bounded = bounds == LTextBounds::kBox;
  *out = LTextLayout();
  if (!text || !*text) return false;

  std::string valid = LMakeNSStringFromUtf8(text);
  const PangoFontDescription* description = font.m_font ? font.m_font : FallbackDescription();
  const bool underline = decorations == LTextDecorations::kApply && font.m_underline;
  const bool strikeOut = decorations == LTextDecorations::kApply && font.m_strikeOut;

  // Line breaking by wrap and trimming (the rules are told in text.h).
  int trimming = format.trimming;
  bool cutLines = bounded && !format.wrap && (trimming == 1 || trimming == 2);
  bool ellipsisPerLine = bounded && !format.wrap && trimming == 3;
  // A bounded text wraps unless wrap is 0 and trimming is 1, 2 or 3. So wrap 0 with trimming 0
  // still wraps, while an unbounded text breaks only at its own line breaks.
  bool wraps = bounded && !cutLines && !ellipsisPerLine;
  const int width = wraps || ellipsisPerLine ? ToPango(boxWidth) : -1;
  const PangoWrapMode wrap = format.wrap && trimming == 1 ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR;
  const PangoEllipsizeMode ellipsize =
      (wraps && trimming == 3) || ellipsisPerLine ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE;
  // With a height, pango puts the ellipsis on the last line that fits it. At -1 an ellipsized
  // layout gets one line for each paragraph, which is what ellipsisPerLine needs.
  const int height = wraps && trimming == 3 ? ToPango(boxHeight) : -1;

  // A text laid out exactly as in one of the thread's last few layouts (a block measured, then
  // drawn) keeps that layout's lines: setting anything again would shape the whole text anew.
  // Otherwise the layout used longest ago takes the text.
  struct Kept {
    PangoAttrList* attributes = nullptr;  // the list set last; the layout owns it
    bool underline = false;
    bool strikeOut = false;
    uint64_t used = 0;
  };
  // Entry i describes objects.layouts[i] of the same thread, so no lock is needed.
  thread_local Kept kept[kLThreadTextLayouts];
  thread_local uint64_t uses = 0;
  LThreadTextObjects& objects = LGetThreadTextObjects();
  int slot = -1;
  int oldest = 0;
  for (int i = 0; i < kLThreadTextLayouts && slot < 0; ++i) {
    PangoLayout* candidate = objects.layouts[i];
    // A slot never used has 0 here and is therefore taken before one that holds a text.
    if (kept[i].used < kept[oldest].used) oldest = i;
    const char* current = pango_layout_get_text(candidate);
    const PangoFontDescription* currentFont = pango_layout_get_font_description(candidate);
    // Everything set on a layout below must be compared here too, or a text could come back with
    // another's settings. The attribute list is compared by pointer, so a list set by other code
    // rules the slot out.
    if (current && valid == current && currentFont && pango_font_description_equal(currentFont, description) &&
        kept[i].attributes && pango_layout_get_attributes(candidate) == kept[i].attributes &&
        kept[i].underline == underline && kept[i].strikeOut == strikeOut &&
        pango_layout_get_width(candidate) == width && pango_layout_get_wrap(candidate) == wrap &&
        pango_layout_get_ellipsize(candidate) == ellipsize && pango_layout_get_height(candidate) == height &&
        pango_layout_get_alignment(candidate) == PANGO_ALIGN_LEFT) {
      slot = i;
    }
  }
  const bool same = slot >= 0;
  if (!same) slot = oldest;
  kept[slot].used = ++uses;
  PangoLayout* layout = objects.layouts[slot];
  // Borrowed from the thread's slots: a later call may give the slot to another text, so the lines
  // must be drawn before further texts are laid out.
  out->layout = layout;
  if (!same) {
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, valid.c_str(), -1);
    PangoAttrList* attributes = pango_attr_list_new();
    if (underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (strikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference, which keeps the list alive for the pointer comparison.
    pango_attr_list_unref(attributes);
    // The layout keeps its former list when the new one equals it.
    kept[slot].attributes = pango_layout_get_attributes(layout);
    kept[slot].underline = underline;
    kept[slot].strikeOut = strikeOut;
    // Always left, so one layout serves a text whatever its horizontal alignment; the shift is
    // added to line.x further down.
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_width(layout, width);
    pango_layout_set_wrap(layout, wrap);
    pango_layout_set_ellipsize(layout, ellipsize);
    pango_layout_set_height(layout, height);
  }
  out->clip = cutLines;

  // Keep the lines that fit the height (always the first), as a bounded text container does.
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  double firstTop = 0;
  int index = 0;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    double top = FromPango(logical.y);
    if (index == 0) firstTop = top;
    LTextLine line;
    line.index = index;
    line.top = top - firstTop;
    line.height = FromPango(logical.height);
    line.baseline = FromPango(pango_layout_iter_get_baseline(iter)) - firstTop;
    line.width = FromPango(logical.width);
    line.x = FromPango(logical.x);
    if (bounded && index > 0 && line.top + line.height > boxHeight + 1e-6) break;
    out->lines.push_back(line);
    ++index;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);

  double widest = 0;
  for (const LTextLine& line : out->lines) widest = std::max(widest, line.width);
  // Cut lines are clipped to the box when drawn, so no more than its width is reported.
  if (cutLines) widest = std::min(widest, boxWidth);
  double available = bounded ? boxWidth : widest;
  for (LTextLine& line : out->lines) {
    // In a box of 100 a line of 60 leaves 40: centred it moves by 20, right-aligned by 40. A line
    // wider than the box has no room left and stays at the left. Unbounded text is aligned within
    // its widest line.
    double room = available - std::min(line.width, available);
    if (format.horizontal == 1) line.x += room / 2;
    if (format.horizontal == 2) line.x += room;
  }
  out->width = widest;
  if (!out->lines.empty()) out->height = out->lines.back().top + out->lines.back().height;
  return true;
}

void LMeasureText(const LGuiFont& font, const char* text, float left, float top, float right, float bottom,
                  const LDrawTextFormat& format, float* width, float* height) {
  *width = 0;
  *height = 0;
  // The box counts only when both sides are above 0; otherwise the text is measured without
  // limits, and the DBL_MAX sizes are never converted to pango units.
  bool bounded = right - left > 0 && bottom - top > 0;
  LTextLayout laid;
  if (!LLayoutText(font, text, bounded ? LTextBounds::kBox : LTextBounds::kUnbounded,
                   bounded ? right - left : DBL_MAX, bounded ? bottom - top : DBL_MAX, format, LTextDecorations::kApply,
                   &laid)) {
    return;
  }
  *width = static_cast<float>(laid.width);
  *height = static_cast<float>(laid.height);
}

float LMeasureTextWidth(const LGuiFont& font, const char* text) {
  float width = 0;
  float height = 0;
  // The empty rectangle selects unbounded measuring, so a text with line breaks gives the width of
  // its widest line.
  LMeasureText(font, text, 0, 0, 0, 0, LDrawTextFormat(), &width, &height);
  return width;
}

void LPaintContext::MeasureText(float* width, float* height, const char* text, float left, float top,
                                float right, float bottom, const LDrawTextFormat& format) {
  LMeasureText(m_font, text, left, top, right, bottom, format, width, height);
}

void LPaintContext::DrawText(const char* text, int x, int y, int width, int height, int horizontal,
                             int vertical, int wrap, int trimming) {
  DrawFormattedText(text, horizontal, vertical, wrap, trimming, static_cast<float>(x), static_cast<float>(y),
                    static_cast<float>(width), static_cast<float>(height), false);
}

void LPaintContext::DrawFormattedText(const char* text, int horizontal, int vertical, int wrap, int trimming,
                                      float x, float y, float width, float height, bool transparentBackground) {
  // Written as !(width > 0) so that a NaN size is refused as well.
  if (!text || !*text || !(width > 0) || !(height > 0) || !m_cr) return;
  LDrawTextFormat format;
  format.horizontal = horizontal;
  format.vertical = vertical;
  format.wrap = wrap;
  format.trimming = trimming;
  LTextLayout laid;
  if (!LLayoutText(m_font, text, LTextBounds::kBox, width, height, format, LTextDecorations::kApply, &laid)) return;

  double offset = 0;
  // A text 28 high in a box of 40 moves down by 12 at the bottom, or 6 when centred. A first line
  // taller than the box makes the offset negative.
  if (vertical == 2) offset = height - laid.height;
  if (vertical == 1) offset = (height - laid.height) / 2;

  cairo_t* cr = m_cr;
  cairo_save(cr);
  // Text is always antialiased, whatever the context's shape setting.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  if (laid.clip) {
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
  }
  double red = LColorComponent(m_textColor.rgb.red);
  double green = LColorComponent(m_textColor.rgb.green);
  double blue = LColorComponent(m_textColor.rgb.blue);
  double alpha = LAlphaComponent(m_textColor.alpha);
  double outline = m_outlinedText ? m_font.GetPointSize() * m_textOutlineWidth / 100.0 : 0;
  for (const LTextLine& line : laid.lines) {
    // The index still matches pango's own numbering because only lines at the end were dropped.
    PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(laid.layout, line.index);
    if (!layoutLine) continue;
    // Both ways of drawing below start from the current point and take it as the left end of the
    // baseline.
    cairo_move_to(cr, x + line.x, y + offset + line.baseline);
    // Set again for each line, since an outline leaves its own colour as the source.
    cairo_set_source_rgba(cr, red, green, blue, alpha);
    if (outline > 0) {
      pango_cairo_layout_line_path(cr, layoutLine);
      // Keeps the path for the stroke, which is centred on the glyph edges and so covers the fill
      // by half its width.
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, LColorComponent(m_textOutlineColor.rgb.red),
                            LColorComponent(m_textOutlineColor.rgb.green),
                            LColorComponent(m_textOutlineColor.rgb.blue), LAlphaComponent(m_textOutlineColor.alpha));
      cairo_set_line_width(cr, outline);
      cairo_stroke(cr);
    } else {
      pango_cairo_show_layout_line(cr, layoutLine);
    }
  }
  cairo_restore(cr);
}
