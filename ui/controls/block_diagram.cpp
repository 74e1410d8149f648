// The block diagram panel: creation and content, units and geometry, painting (blocks, arrows,
// info blocks), then the pointer: hover, the rest tooltip, clicks and size changes.
#include "ui/controls/block_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/text/string.h"
#include "graphics/paint_context.h"
#include "graphics/text.h"
#include "graphics/vector_shape.h"
#include "ui/controls/paint_controls.h"
#include "ui/window/window.h"

namespace {
// How far apart press and release may lie, in units, for a click.
constexpr float kClickTolerance = 2.31f;

LGuiSolidBrush Brush(LRGBColor c, uint8_t alpha = 255) { return LGuiSolidBrush(LGuiColorAlpha{c, alpha}); }

// Fills a rectangle with all four corners rounded. Position, size and radius are in pixels,
// already converted by the caller.
void FillRounded(LPaintContext& context, LRGBColor color, float x, float y, float w, float h, float radius,
                 uint8_t alpha = 255) {
  LVectorShape shape;
  LVectorPathBuilder(shape).AddRoundedRect(true, true, true, true, x, y, w, h, radius);
  context.FillShape(Brush(color, alpha), shape);
}
}  // namespace

// Points are in diagram units and become pixels only when drawn. A full arrow turns the point away
// with false and keeps the points it has.
bool LBlockDiagramArrow::AddPoint(float x, float y) {
  if (count >= kMaxPoints) return false;
  points[count][0] = x;
  points[count][1] = y;
  ++count;
  return true;
}

// A full block returns false and stays as it was.
bool LInfoBlock::AddLine(const char* label, const char* value) {
  if (lines >= kMaxLines) return false;
  labels[lines] = LShortString(label).c_str();
  values[lines] = LShortString(value).c_str();
  ++lines;
  return true;
}

// Height in pixels, with one empty line more than the text has. Three lines at a character height
// of 16.6 round to 17 each and give 4 * 17 = 68. A block that is not measured uses storedHeight
// instead, and one without lines takes no room.
int LInfoBlock::GetHeight(float charHeightPixels) const {
  if (lines <= 0) return 0;
  if (!measured) return storedHeight;
  return (lines + 1) * static_cast<int>(charHeightPixels + 0.5f);
}

LBlockDiagramPanel::LBlockDiagramPanel() = default;

// Timers stop first so that none fires into a dying panel. The view's pointer back is cleared only
// if it still names this panel, so a control that has since taken its place stays connected.
LBlockDiagramPanel::~LBlockDiagramPanel() {
  KillAllTimers();
  Unbind();
  if (m_paintView && m_paintView->PaintControl() == this) m_paintView->SetPaintControl(nullptr);
  m_paintView = nullptr;
  LMouseHandler::Detach();
}

bool LBlockDiagramPanel::Create(LWindow* window, int id, const LPixelRect& rect) {
  if (!window || !window->m_view) return false;
  // Set before SetFontSize below, which takes the backing scale from the owner.
  m_owner = window;
  m_id = id;
  LCustomCocoaScrollView* scroll =
      LCreateScrollingPaintControl(window, id, this, rect, std::max(1, rect.width), std::max(1, rect.height));
  if (!scroll) return false;
  scroll->SetHasScrollers(kLBothScrollers);
  // Must come before Relayout, which does nothing without a scroll view.
  BindToScrollView(window, scroll, scroll->DocumentView());
  SetFontSize(m_fontPoints);
  Relayout();
  return true;
}

// Builds both fonts in pixels; a size of zero or less becomes 13. At 13 points, scale 2 and zoom 1
// the main font is 26 pixels and the narrow one 20.8. The scale used is kept in m_fontScale so
// that Paint can tell when the window has moved to a display with another one.
void LBlockDiagramPanel::SetFontSize(float points) {
  m_fontPoints = points > 0 ? points : 13;
  double s = m_owner ? m_owner->GetBackingScaleFactor() : 1.0;
  m_fontScale = s;
  m_font.CreateFont("Arial", true, false, 0, static_cast<float>(m_fontPoints * s * m_zoom));
  m_narrowFont.CreateFont("Arial", true, false, 0, static_cast<float>(m_fontPoints * s * 0.8 * m_zoom));
}

// Pixels per diagram unit. The size is rounded to a whole pixel first and then multiplied by the
// zoom: 13 points at scale 2 give 26, and at zoom 0.5 the unit is 13. Until a font exists the
// owner's character height serves, or 17 without an owner.
float LBlockDiagramPanel::Unit() const {
  double s = m_owner ? m_owner->GetBackingScaleFactor() : 1.0;
  const float unit = m_font.HasFont() ? static_cast<float>(static_cast<int>(m_fontPoints * s + 0.5))
                     : m_owner             ? static_cast<float>(static_cast<int>(m_owner->m_charHeightPixels + 0.5f))
                                           : 17.0f;
  return unit * m_zoom;
}

// Stores a copy and returns a pointer to it. The pointer survives later additions, since the list
// holds each block by unique_ptr, but ends with Clear. The scroll size does not follow by itself,
// so call Relayout once the content is complete.
LBlockDiagramBlock* LBlockDiagramPanel::AddBlock(const LBlockDiagramBlock& block, bool narrow) {
  auto copy = std::make_unique<LBlockDiagramBlock>(block);
  copy->caption = LShortString(block.caption.c_str()).c_str();
  copy->description = LShortString(block.description.c_str()).c_str();
  copy->panel = this;
  copy->hover = false;
  // No real width equals -1, so the caption is measured at the first draw.
  copy->measuredFor = -1;
  float& w = narrow ? m_narrowExtentWidth : m_extentWidth;
  float& h = narrow ? m_narrowExtentHeight : m_extentHeight;
  // Extents only grow, and only here. Moving or enlarging a block later through the returned
  // pointer does not change them.
  w = std::max(w, block.x + block.width);
  h = std::max(h, block.y + block.height);
  auto& list = narrow ? m_narrowBlocks : m_blocks;
  list.push_back(std::move(copy));
  return list.back().get();
}

// The arrow starts empty and the caller adds the points; with fewer than two it is not drawn.
// Arrows do not count towards the extents, so one that runs outside the blocks adds no scroll
// room.
LBlockDiagramArrow* LBlockDiagramPanel::AddArrow(LRGBColor color, float thickness, bool narrow) {
  auto arrow = std::make_unique<LBlockDiagramArrow>();
  arrow->color = color;
  arrow->thickness = thickness;
  arrow->panel = this;
  auto& list = narrow ? m_narrowArrows : m_arrows;
  list.push_back(std::move(arrow));
  return list.back().get();
}

// Info blocks belong to both arrangements, so there is no narrow list for them.
LInfoBlock* LBlockDiagramPanel::AddInfoBlock() {
  m_infoBlocks.push_back(std::make_unique<LInfoBlock>());
  return m_infoBlocks.back().get();
}

// A null name just removes the picture. A failed load leaves it empty, which Paint takes as no
// picture.
void LBlockDiagramPanel::SetBackgroundImage(const char* resourceName) {
  m_backgroundImage.Release();
  if (resourceName && !m_backgroundImage.LoadIconResource(resourceName)) m_backgroundImage.Release();
}

// Ends each pointer that the Add methods handed out. The tooltip goes too, since it may describe a
// block that is gone. Arrangement and zoom stay until ChooseArrangement runs again.
void LBlockDiagramPanel::Clear() {
  m_blocks.clear();
  m_narrowBlocks.clear();
  m_arrows.clear();
  m_narrowArrows.clear();
  m_infoBlocks.clear();
  m_extentWidth = m_extentHeight = m_narrowExtentWidth = m_narrowExtentHeight = 1;
  m_infoHeight = 0;
  HideToolTip();
}

void LBlockDiagramPanel::Relayout() {
  if (!m_scrollView) return;
  // Start at zero because Paint leaves them untouched when it returns early.
  int width = 0, height = 0;
  // Without a context Paint only measures, so the scroll size and the drawing come from the same
  // calculation.
  Paint(nullptr, &width, &height);
  SetScrollSize(width, height);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Turns units into pixels and splits the box into body and shadow, so both together fill the
// block's rectangle. A block of 200 by 100 pixels in style 3 has a radius of 300 / 20 = 15, a
// shadow of 7.5 and a body of 192.5 by 92.5.
LBlockDiagramPanel::Geometry LBlockDiagramPanel::BlockGeometry(const LBlockDiagramBlock& block) const {
  Geometry g;
  g.x = Px(block.x);
  g.y = Px(block.y);
  g.width = Px(block.width);
  g.height = Px(block.height);
  g.radius = (g.width + g.height) / 20;
  g.shadow = block.style > 1 ? g.radius / 2 : 0;
  g.width -= g.shadow;
  g.height -= g.shadow;
  return g;
}

LBlockDiagramBlock* LBlockDiagramPanel::BlockAt(int x, int y) const {
  // The pointer relative to the visible area, moved into the document.
  float px = static_cast<float>(x + m_x), py = static_cast<float>(y + m_y);
  // The first match wins where blocks overlap. The full rectangle counts, edges and shadow
  // included, and not just the body that BlockGeometry gives.
  for (const auto& b : Blocks()) {
    if (!b->panel) continue;
    float bx = Px(b->x), by = Px(b->y), bw = Px(b->width), bh = Px(b->height);
    if (py >= by && py <= by + bh && px >= bx && px <= bx + bw) return b.get();
  }
  return nullptr;
}

// Document position of the block's top, pinned to the bottom of the visible area, or -1 when it
// must not be drawn: it does not fit, it would rise above its own y, or it starts more than 30
// points from the left. With 600 pixels visible, a height of 68 and a scroll offset of 100, g is
// 532 and the result 632.
int LBlockDiagramPanel::InfoTop(const LInfoBlock& info) const {
  int visible = m_scrollView ? GetContentHeight() : m_pixelHeight;
  int g = visible - info.GetHeight(m_owner ? m_owner->m_charHeightPixels : 17);
  // The left edge is measured in points, so the same block qualifies at every backing scale.
  const double scale = m_owner ? std::max(1.0, m_owner->GetBackingScaleFactor()) : 1.0;
  if (g < 0 || g < static_cast<int>(info.y * m_zoom) - m_y || info.x / scale > 30) return -1;
  return g + m_y;
}

// ---- Painting ----

void LBlockDiagramPanel::OnPaint(LPaintContext& context) {
  int w = 0, h = 0;
  Paint(&context, &w, &h);
}

void LBlockDiagramPanel::Paint(LPaintContext* context, int* width, int* height) {
  if (!m_paintView || !m_owner) return;
  // Has to precede the measuring below, which depends on the font size.
  if (m_owner->GetBackingScaleFactor() != m_fontScale) SetFontSize(m_fontPoints);
  // Info blocks share one strip at the bottom, so the tallest sets the room and heights are not
  // added up.
  m_infoHeight = 0;
  for (const auto& info : m_infoBlocks) m_infoHeight = std::max(m_infoHeight, info->GetHeight(m_owner->m_charHeightPixels));
  *width = static_cast<int>(Px(ExtentWidth()));
  *height = static_cast<int>(Px(ExtentHeight())) + m_infoHeight;
  if (!context) return;
  int docWidth = std::max(m_pixelWidth, *width), docHeight = std::max(m_pixelHeight, *height);
  // A disabled panel shows a plain grey area and nothing of the diagram.
  if (!m_paintView->IsEnabled()) {
    context->FillRect(Brush(LMakeRGBColor(100, 100, 100)), 0, 0, docWidth, docHeight);
    return;
  }
  context->FillRect(Brush(m_background), 0, 0, docWidth, docHeight);
  if (!m_backgroundImage.IsEmpty() && m_backgroundImage.Height() > 0) {
    // The picture is at most 120 pixels high, keeps its proportions and sits 10 pixels from the
    // lower right corner of the visible area. One of 400 by 240 gets d = 120, m = 200 and a scale
    // of 0.5. Adding m_x and m_y holds it in place while the document scrolls.
    float ih = m_backgroundImage.Height(), d = std::min(ih, 120.0f);
    float m = m_backgroundImage.Width() / ih * d;
    int visibleWidth = m_scrollView ? GetContentWidth() : m_pixelWidth;
    int visibleHeight = m_scrollView ? GetContentHeight() : m_pixelHeight;
    context->DrawImage(m_backgroundImage, m_x + visibleWidth - m - 10, m_y + visibleHeight - d - 10, d / ih);
  }
  // The order decides what covers what: info blocks lie under the blocks, and arrows come last, on
  // top.
  for (const auto& info : m_infoBlocks) DrawInfoBlock(*context, *info);
  for (const auto& b : Blocks()) DrawBlock(*context, *b);
  // Set only after all blocks are drawn. DrawBlock compares it with m_fontScale to measure
  // captions again, and setting it earlier would leave old sizes in use after a change of scale.
  m_measuredScale = m_fontScale;
  for (const auto& a : m_narrow ? m_narrowArrows : m_arrows) DrawArrow(*context, *a);
}

void LBlockDiagramPanel::DrawBlock(LPaintContext& context, LBlockDiagramBlock& block) {
  if (block.width <= 0 || block.height <= 0 || !block.panel) return;
  Geometry g = BlockGeometry(block);
  float x = g.x, y = g.y, w = g.width, h = g.height, e = g.radius, f = g.shadow;
  // second serves both as the hover fill and as the shadow colour of styles 2 to 5, so a hovered
  // block takes on the colour of its shadow.
  LRGBColor c = block.hover ? block.second : block.fill;
  // A dimmed or unavailable block is a flat rectangle, whatever its style.
  if (block.dimmed || block.unavailable) {
    context.FillRect(Brush(block.dimmedColor), x, y, w, h);
  } else {
    switch (block.style) {
      case 0: context.FillRect(Brush(c), x, y, w, h); break;
      case 1: FillRounded(context, c, x, y, w, h, e); break;
      case 2:
        // A soft shadow: bands along the right and bottom edges fading to transparent.
        context.FillFadeRectHorizontal(block.second, true, x + w, y + f, f, h);
        context.FillFadeRectVertical(block.second, true, x + f, y + h, w, f);
        context.FillRect(Brush(c), x, y, w, h);
        break;
      case 3:
        // The shadow falls f down and to the right, softened by a second, fainter pass.
        FillRounded(context, block.second, x + f * 0.5f, y + f * 0.5f, w + f * 0.5f, h + f * 0.5f, e, 110);
        FillRounded(context, block.second, x + f, y + f, w, h, e, 200);
        FillRounded(context, c, x, y, w, h, e);
        break;
      case 4:
        context.FillRect(Brush(block.second), x + f, y + f, w, h);
        context.FillRect(Brush(c), x, y, w, h);
        break;
      case 5:
        FillRounded(context, block.second, x + f, y + f, w, h, e);
        FillRounded(context, c, x, y, w, h, e);
        break;
      // An unknown style gets no body, but its caption and icon are still drawn.
      default: break;
    }
  }
  float captionHeight = 0;
  if (!block.caption.empty()) {
    const LGuiFont& font = m_narrow ? m_narrowFont : m_font;
    // Measuring text at each paint is avoided by caching the result per width, font, scale and
    // caption. The font is compared by address, which does not change when SetFontSize rebuilds it
    // in place, hence the separate test of the scale.
    if (block.measuredFor != w || block.measuredFont != &font || m_fontScale != m_measuredScale ||
        block.measuredCaption != block.caption) {
      LDrawTextFormat format;
      format.wrap = 1;
      float mw = 0, mh = 0;
      // Wraps within the body less 10 pixels, with a height so large that it sets no limit. The
      // second call measures again at the width actually needed, so the height fits the lines as
      // they will be drawn.
      LMeasureText(font, block.caption.c_str(), 0, 0, std::max(1.0f, w - 10), 1e6f, format, &mw, &mh);
      mw = std::ceil(mw);
      LMeasureText(font, block.caption.c_str(), 0, 0, std::max(1.0f, mw), 1e6f, format, &mw, &mh);
      block.measuredWidth = std::ceil(mw);
      block.measuredHeight = std::ceil(mh);
      block.measuredFor = w;
      block.measuredFont = &font;
      block.measuredCaption = block.caption;
    }
    float cw = block.measuredWidth, ch = block.measuredHeight;
    captionHeight = ch;
    // Placement 0 is at the top, 1 in the middle, anything else at the bottom. In a body 100 high
    // with a caption of 20 the offsets from y are 6, 40 and 74.
    float top = block.captionPlacement == 0 ? y + 6 : block.captionPlacement == 1 ? y + (h - ch) / 2 : y + h - ch - 6;
    LGuiFont saved = context.m_font;
    context.m_font = font;
    // A block whose command is disabled reads as disabled as well as a dimmed one: a white
    // caption on its lighter fill looked like a live tile that did nothing.
    context.m_textColor = block.dimmed || block.unavailable ? LGuiColorAlpha{LRGBColor{0x8000, 0x8000, 0x8000}, 255}
                                                            : LGuiColorAlpha{block.captionColor, 255};
    context.DrawText(block.caption.c_str(), static_cast<int>(x + 5), static_cast<int>(top), static_cast<int>(cw) + 1,
                     static_cast<int>(ch) + 1, 0, 0, 1, 0);
    context.m_font = saved;
  }
  if (block.iconId >= 1 && Px(block.iconHeight) > 0) {
    LGuiCocoaImage icon;
    if (icon.LoadIconResource(std::to_string(block.iconId).c_str()) && icon.Width() > 0) {
      float iw = Px(block.iconWidth), ih = Px(block.iconHeight);
      // Icon and caption height are centred as one stack: a body 100 high, a caption of 20 and an
      // icon of 40 put the icon 20 below the top. The scale comes from the width alone; iconHeight
      // affects only the position.
      context.DrawImage(icon, x + (w - iw) / 2, y + (h - (captionHeight + ih)) / 2, iw / icon.Width());
    }
  }
}

void LBlockDiagramPanel::DrawArrow(LPaintContext& context, const LBlockDiagramArrow& arrow) {
  if (arrow.count < 2) return;
  float t = Px(arrow.thickness);
  context.SetStrokeColor(LGuiColorAlpha{arrow.color, 255});
  context.SetLineWidth(t);
  for (int i = 1; i < arrow.count; ++i)
    context.DrawLine(static_cast<int>(Px(arrow.points[i - 1][0])), static_cast<int>(Px(arrow.points[i - 1][1])),
                     static_cast<int>(Px(arrow.points[i][0])), static_cast<int>(Px(arrow.points[i][1])));
  LVectorShape head;
  // The head is built from the last two points alone, so it follows the direction of the final
  // segment however the line bends before it.
  const float* from = arrow.points[arrow.count - 2];
  const float* to = arrow.points[arrow.count - 1];
  LVectorPathBuilder(head).AddArrow(false, true, Px(from[0]), Px(from[1]), Px(to[0]), Px(to[1]), t / 2, 5);
  context.FillShape(Brush(arrow.color), head);
}

void LBlockDiagramPanel::DrawInfoBlock(LPaintContext& context, const LInfoBlock& info) {
  if (info.lines <= 0) return;
  int top = InfoTop(info);
  if (top < 0) return;
  const LGuiFont& font = m_narrow ? m_narrowFont : m_font;
  LDrawTextFormat format;
  format.wrap = 1;
  float labelWidth = 0, valueWidth = 0;
  // All lines are measured before any is drawn, because the widest label decides where the column
  // of values starts.
  for (int i = 0; i < info.lines; ++i) {
    float w = 0, h = 0;
    LMeasureText(font, info.labels[i].c_str(), 0, 0, 0, 0, format, &w, &h);
    labelWidth = std::max(labelWidth, std::ceil(w));
    LMeasureText(font, info.values[i].c_str(), 0, 0, 0, 0, format, &w, &h);
    valueWidth = std::max(valueWidth, std::ceil(w));
  }
  // Rounded as in GetHeight, so that the lines fit the room reserved for them.
  int k = static_cast<int>(m_owner->m_charHeightPixels + 0.5f);
  // The text starts 30 points from the left whatever info.x says; at scale 2 that is 60 pixels,
  // with a gap of 6 between the columns.
  const int left = static_cast<int>(30 * std::max(1.0, m_owner->GetBackingScaleFactor()) + 0.5);
  const int gap = left / 10;
  LGuiFont saved = context.m_font;
  context.m_font = font;
  context.m_textColor = LGuiColorAlpha{info.color, 255};
  for (int i = 0; i < info.lines; ++i) {
    int y = top + i * k;
    context.DrawText(info.labels[i].c_str(), left, y, static_cast<int>(labelWidth) + 1, k, 0, 0, 0, 0);
    context.DrawText(info.values[i].c_str(), left + static_cast<int>(labelWidth) + gap, y, static_cast<int>(valueWidth) + 1,
                     k, 0, 0, 0, 0);
  }
  context.m_font = saved;
}

// ---- Pointer ----

void LBlockDiagramPanel::InvalidateBlock(const LBlockDiagramBlock& b) {
  if (!m_paintView || !m_owner) return;
  // The view redraws whole; each block that changed asks once.
  m_paintView->SetNeedsDisplay();
}

// Updates both arrangements, so a later switch already shows the right state. Blocks without a
// command are not asked about and stay available. enabled is called without a null check.
void LBlockDiagramPanel::SetCommandStates(bool (*enabled)(int command)) {
  bool changed = false;
  for (auto* arrangement : {&m_blocks, &m_narrowBlocks})
    for (const auto& b : *arrangement) {
      const bool unavailable = b->command > 0 && !enabled(b->command);
      if (unavailable == b->unavailable) continue;
      b->unavailable = unavailable;
      // An unavailable block must not keep its hover mark, since OnTimer would still show its
      // tooltip.
      if (unavailable) b->hover = false;
      changed = true;
    }
  if (changed && m_paintView) m_paintView->SetNeedsDisplay();
}

void LBlockDiagramPanel::OnMouseMove(int x, int y) {
  LBlockDiagramBlock* under = BlockAt(x, y);
  // An unavailable block counts as empty ground: no hover and so no tooltip.
  if (under && under->unavailable) under = nullptr;
  for (const auto& b : Blocks()) {
    if (!b->panel) continue;
    bool hover = b.get() == under;
    if (hover == b->hover) continue;
    b->hover = hover;
    InvalidateBlock(*b);
  }
  m_restX = x;
  m_restY = y;
  // Each move starts the wait again, so the tooltip appears only after the pointer has rested for
  // kRestMs.
  KillTimer(kRestTimer);
  SetTimer(kRestTimer, kRestMs);
}

void LBlockDiagramPanel::OnTimer(int timerId) {
  if (timerId != kRestTimer) return;
  // Makes the timer fire once per rest; the next move sets it again.
  KillTimer(kRestTimer);
  if (!m_owner || !m_owner->IsOpen()) return;
  const LBlockDiagramBlock* hovered = nullptr;
  for (const auto& b : Blocks())
    if (b->hover) {
      hovered = b.get();
      break;
    }
  if (!hovered || hovered->description.empty()) {
    HideToolTip();
    return;
  }
  // The pointer in screen pixels: the view's place in the window plus the window's place.
  double s = m_owner->GetBackingScaleFactor();
  int wx = 0, wy = 0;
  m_owner->GetWindowPosition(&wx, &wy);
  double vx = 0, vy = 0;
  // Adds up the frames from the scroll view to the owner's content view. They are in points and
  // are multiplied by the scale below: an offset of 20 points at scale 2 adds 40 pixels. The tip
  // goes 16 points under the pointer.
  for (LCocoaView* v = m_scrollView; v && v != m_owner->m_view; v = v->Superview()) {
    vx += v->Frame().x;
    vy += v->Frame().y;
  }
  m_toolTipText = hovered->description;
  LShowToolTipAt(m_owner, &m_toolTip, m_toolTipText.c_str(), wx + static_cast<int>(vx * s) + m_restX,
                 wy + static_cast<int>(vy * s) + m_restY + static_cast<int>(16 * s));
}

void LBlockDiagramPanel::HideToolTip() {
  m_toolTipText.clear();
  // An empty text takes the tip down; without an existing tip there is nothing to do.
  if (m_owner && m_toolTip.m_tip) LShowToolTipAt(m_owner, &m_toolTip, "", 0, 0);
}

void LBlockDiagramPanel::OnLButtonDown(int x, int y) {
  m_downX = x;
  m_downY = y;
}

void LBlockDiagramPanel::OnLButtonUp(int x, int y) {
  if (!m_owner || Blocks().empty()) return;
  KillTimer(kRestTimer);
  HideToolTip();
  // The tolerance grows with the zoomed unit: at 26 pixels per unit d is 60.06, so a shift of 60
  // pixels still counts as a click and one of 61 does not.
  float d = Px(kClickTolerance);
  int downX = m_downX, downY = m_downY;
  // The press is used up. The far-off position makes a later release without its own press fail
  // the distance test.
  m_downX = m_downY = -100000;
  if (std::abs(downX - x) >= d || std::abs(downY - y) >= d) return;
  // The block under the release counts, even if the press fell just beside it.
  LBlockDiagramBlock* block = BlockAt(x, y);
  if (!block || block->command <= 0 || block->unavailable) return;
  // Kept as the last step: the command runs before this call returns and may rebuild the diagram,
  // so block must not be used afterwards.
  m_owner->SendCommandNow(block->command, 0);
}

void LBlockDiagramPanel::OnMouseLeave() {
  KillTimer(kRestTimer);
  HideToolTip();
  for (const auto& b : Blocks())
    if (b->hover) {
      b->hover = false;
      InvalidateBlock(*b);
    }
}

// Only a change of arrangement or zoom alters the document's size, so other size changes need no
// new layout.
void LBlockDiagramPanel::OnSize(int width, int height) {
  if (ChooseArrangement()) Relayout();
}

// Picks the wide or narrow blocks and the zoom for the present size, and returns true if either
// changed. The caller must then call Relayout.
bool LBlockDiagramPanel::ChooseArrangement() {
  if (!m_scrollView || !m_owner) return false;
  const double s = m_owner->GetBackingScaleFactor();
  const float unit = FullUnit();
  // Compares with the whole frame and not the content area, so a scroller cannot tip the choice.
  // An extent of 40 units at 26 pixels needs 1040; a frame of 500 points at scale 2 offers 1000,
  // so the narrow blocks are used if there are any.
  bool narrow = unit * m_extentWidth > m_scrollView->Frame().width * s && !m_narrowBlocks.empty();
  // The area the document shows in, less the scrollers.
  const double width = GetContentWidth(), height = GetContentHeight();
  // A diagram wider than the panel, or too tall to leave room for the summary under it, is drawn
  // smaller, down to kMinimumZoom; below that it scrolls.
  const float extentWidth = unit * (narrow ? m_narrowExtentWidth : m_extentWidth);
  const float extentHeight = unit * (narrow ? m_narrowExtentHeight : m_extentHeight);
  int infoHeight = 0;
  for (const auto& info : m_infoBlocks) infoHeight = std::max(infoHeight, info->GetHeight(m_owner->m_charHeightPixels));
  float zoom = 1;
  if (extentWidth > 0 && extentWidth > width) zoom = std::min(zoom, static_cast<float>(width / extentWidth));
  // The tighter direction wins. With a width of 800 for 1000 the zoom is 0.8; with a height of
  // 600, 68 of it for the summary, and a diagram of 760, it is 532 / 760 = 0.7, so 0.7 is taken.
  if (extentHeight > 0 && extentHeight + infoHeight > height)
    zoom = std::min(zoom, static_cast<float>((height - infoHeight) / extentHeight));
  // Also catches a panel lower than the summary, where the quotient above is negative.
  zoom = std::max(zoom, kMinimumZoom);
  if (narrow == m_narrow && zoom == m_zoom) return false;
  // Done before m_narrow changes, while Blocks() still gives the arrangement being left; otherwise
  // a hover mark would wait there until it is shown again.
  for (const auto& b : Blocks()) b->hover = false;
  m_narrow = narrow;
  if (zoom != m_zoom) {
    m_zoom = zoom;
    // The font sizes include the zoom, so both fonts have to be rebuilt.
    SetFontSize(m_fontPoints);
  }
  return true;
}

void LBlockDiagramPanel::Place(const LPixelRect& rect) {
  if (!m_owner) return;
  LSetControlRect(m_owner, m_id, rect);
  ChooseArrangement();
  // Runs even if the arrangement stays the same, unlike in OnSize.
  Relayout();
}

void LBlockDiagramPanel::OnScroll(int, int) {
  // Info blocks and the background picture are pinned to the visible area, so each scroll step
  // needs them drawn at a new place in the document.
  if (m_paintView) m_paintView->SetNeedsDisplay();
}
