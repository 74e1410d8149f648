// The status bar: creation and parts, then painting and the pointer.
#include "ui/controls/status_bar.h"

#include <algorithm>

#include "foundation/text/string.h"
#include "graphics/paint_context.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "ui/controls/controls.h"
#include "ui/controls/paint_controls.h"
#include "ui/window/window.h"

namespace {
// Only the address of this byte counts: it is the key under which the view's associated data holds
// the pointer to its bar.
const char kLStatusBarKey = 0;
constexpr double kStatusBarSystemFontSize = 13;

}  // namespace

LStatusBar::LStatusBar() = default;

LStatusBar::~LStatusBar() {
  // The entry is cleared only while it still names this bar, so one that another bar has since
  // written to the same view survives.
  if (LCocoaView* v = m_painter.m_paintView)
    if (LAssociatedData::GetDataForObject(v, &kLStatusBarKey) == reinterpret_cast<uint64_t>(this))
      LAssociatedData::SetDataForObject(0, v, &kLStatusBarKey);
  m_linkImage.Release();
  for (int i = kMaxParts - 1; i >= 0; --i) m_parts[i].image.Release();
}

bool LStatusBar::Create(LWindow* window) {
  if (!window || !window->m_view) return false;
  m_window = window;
  LCocoaPaintControlImpl* view = LCreatePaintControl(window, kLStatusBarId, &m_painter, {0, 0, 0, 0});
  if (!view) return false;
  double s = window->GetBackingScaleFactor();
  // The font is sized in pixels like the rest of the strip: 13 points become 26 at a scale of 2.
  m_painter.m_font.CreateFont("", false, false, 0, static_cast<float>(kStatusBarSystemFontSize * s));
  LAssociatedData::SetDataForObject(reinterpret_cast<uint64_t>(this), view, &kLStatusBarKey);
  // A single edge of -1 gives one part of the client width as it is now. Widths are computed in
  // SetParts alone, so after a resize the parts stay as they were until it is called again.
  int edge = -1;
  SetParts(1, &edge);
  return true;
}

int LStatusBar::ClientWidth() const {
  int w = 0, h = 0;
  if (m_window) m_window->GetClientSize(&w, &h);
  return w;
}

void LStatusBar::SetParts(int count, const int* edges) {
  if (!edges || count <= 0) return;
  m_count = std::min(count, kMaxParts);
  int width = ClientWidth();
  int used = 0;
  // With a client width of 800, the edges 100, 250, -1 give the widths 100, 150 and 550. An edge
  // left of the space already used, such as 60 after 100, gives a part of width 0 and leaves the
  // next part's start unchanged.
  for (int i = 0; i < m_count; ++i) {
    int edge = edges[i] == -1 ? width : edges[i];
    int w = std::max(0, edge - used);
    m_parts[i].width = static_cast<unsigned>(w);
    used += w;
  }
  PlaceIndicator();
  Redraw();
}

size_t LStatusBar::SetText(const char* text, int pane) {
  // Panes index the eight parts; a ninth pane would lie outside them.
  if (pane < 0 || pane >= kMaxParts || !text || !IsAttached()) return 0;
  m_parts[pane].text = LShortString(text);
  // Panes counted in this way keep the width they had, which is 2000 pixels when no SetParts call
  // has reached them.
  if (m_count < pane + 1) m_count = pane + 1;
  Redraw();
  return m_parts[pane].text.size();
}

void LStatusBar::SetPartToolTip(int part, const char* text) {
  // Unlike SetText, the tooltip, picture and link setters don't raise the part count, so the part
  // must have been made by SetParts or SetText first.
  if (part < 0 || part >= m_count) return;
  m_parts[part].toolTip = LShortString(text);
}

void LStatusBar::SetPartImage(int part, const char* resourceName) {
  if (part < 0 || part >= m_count) return;
  m_parts[part].image.Release();
  // A null name just removes the picture.
  if (resourceName && !m_parts[part].image.LoadResource(resourceName)) m_parts[part].image.Release();
  Redraw();
}

void LStatusBar::SetPartImage(int part, const LGuiCocoaImage& image) {
  if (part < 0 || part >= m_count) return;
  m_parts[part].image.Release();
  if (!image.IsEmpty()) m_parts[part].image.SetSurface(image.GetSurface());
  Redraw();
}

void LStatusBar::SetPartLink(int part, int command) {
  if (part < 0 || part >= m_count) return;
  // One link picture serves all link parts. It is loaded at the first link and tried again at the
  // next one if that failed; until it loads, OnPaint marks a link by blue, underlined text.
  if (m_linkImage.IsEmpty() && !m_linkImage.LoadResource("344")) m_linkImage.Release();
  m_parts[part].link = true;
  m_parts[part].command = command;
  Redraw();
}

int LStatusBar::PartStart(int index) const {
  int x = 0;
  // An index beyond the part count gives the total width of the parts.
  for (int i = 0; i < index && i < m_count; ++i) x += static_cast<int>(m_parts[i].width);
  return x;
}

int LStatusBar::PartAt(int x) const {
  int start = 0;
  for (int i = 0; i < m_count; ++i) {
    int end = start + static_cast<int>(m_parts[i].width);
    // The left edge belongs to the part and the right edge to the next one: with widths 100 and
    // 150, x = 100 is in part 1 and x = 250 in none. A part of width 0 is never hit.
    if (x >= start && x < end) return i;
    start = end;
  }
  return -1;
}

bool LStatusBar::IsShown() const {
  LCocoaView* v = m_painter.m_paintView;
  return v && v->HasSuperview() && !v->IsHiddenOrHasHiddenAncestor();
}

void LStatusBar::Redraw() {
  if (LCocoaView* v = m_painter.m_paintView) v->SetNeedsDisplay();
}

void LStatusBar::PlaceIndicator() {
  // m_indicator is a plain field: a new value shows only after the next PlaceIndicator or
  // SetParts, and with 0 or less the indicator stays where it is.
  if (m_indicator <= 0 || !m_window || !m_painter.m_paintView) return;
  LCocoaView* indicator = LFindControl(m_window->m_view, kLStatusBarIndicatorId);
  if (!indicator) return;
  double s = m_window->GetBackingScaleFactor();
  const LPointRect& bar = m_painter.m_paintView->Frame();
  indicator->SetFrame({(PartStart(m_indicator) + 10) / s, bar.y - 12, 12 / s, 12});
}

void LStatusBar::GetClientAreaSize(LWindow* window, int* width, int* height) {
  *width = *height = 0;
  if (!window) return;
  window->GetClientSize(width, height);
  // The control's presence decides, hidden or not. At a scale of 2 the bar takes 60 pixels, so a
  // height of 800 becomes 740.
  if (LFindControl(window->m_view, kLStatusBarId))
    *height -= static_cast<int>(kHeightPoints * window->GetBackingScaleFactor());
}

void LClearControlText(LWindow* window, int id) { LSetControlText(window, id, ""); }

// ---- Painting and the pointer ----

void LStatusBarPainter::OnPaint(LPaintContext& context) {
  LStatusBar& bar = *m_bar;
  LWindow* window = bar.m_window;
  if (!window || !bar.IsShown()) return;
  int w = m_pixelWidth, h = m_pixelHeight;
  double s = window->GetBackingScaleFactor();
  float cw = window->m_charWidthPixels, ch = window->m_charHeightPixels;
  bool active = window->m_platformWindow && window->m_platformWindow->IsKeyWindow();
  context.FillRect(LGuiSolidBrush(LMakeColorAlpha(200, 200, 200)), 0, 0, w, h);
  context.FillRect(LGuiSolidBrush(active ? LMakeColorAlpha(128, 128, 128) : LMakeColorAlpha(180, 180, 180)), 0, 0,
                   w, 1);
  context.m_font = m_font;
  context.m_textColor = LMakeColorAlpha(38, 38, 38);
  int x = 0;
  for (int i = 0; i < bar.m_count; ++i) {
    const LStatusBarPart& part = bar.m_parts[i];
    int partWidth = static_cast<int>(part.width);
    int content = x + LRoundHalfUp(1.25 * cw);
    // The mere presence of the indicator shifts the content of every part, not only of the part it
    // stands in.
    if (LFindControl(window->m_view, kLStatusBarIndicatorId)) content += static_cast<int>(12 * s);
    // The link picture wins over the part's own; a link part shows its own picture only when the
    // link picture is missing.
    const LGuiCocoaImage& picture = part.link && !bar.m_linkImage.IsEmpty() ? bar.m_linkImage : part.image;
    int textX = content;
    if (!picture.IsEmpty()) {
      int side = static_cast<int>(16 * s);
      int iw = picture.Width() > 0 ? picture.Width() : 1;
      // The scale comes from the picture's width alone: at a backing scale of 2, a picture 64
      // pixels wide is drawn at 0.5. iw is at least 1 to keep the division valid.
      context.DrawImage(picture, content, LRoundHalfUp(0.42 * ch), static_cast<double>(side) / iw);
      textX += side + LRoundHalfUp(0.7 * cw);
    }
    // For a part of 200 pixels, a character width of 8 and a picture at scale 2, the box is 200 -
    // 10 - (32 + 6) = 152. When nothing is left, the text is skipped.
    int box = partWidth - LRoundHalfUp(1.25 * cw) - (textX - content);
    if (box > 0 && !part.text.empty()) {
      bool asLink = part.link && bar.m_linkImage.IsEmpty();
      // The colour is set anew for each part, or the blue of a link would carry over to the parts
      // after it.
      context.m_textColor = asLink ? LMakeColorAlpha(20, 80, 200) : LMakeColorAlpha(38, 38, 38);
      // Centres one line of text, but never above pixel row 1, as row 0 holds the border line.
      int top = std::max(1, (h - LRoundHalfUp(ch)) / 2);
      context.DrawText(part.text.c_str(), textX, top, box, h - top, 0, 0, 0, 3);
      if (asLink) {
        float tw = 0, th = 0;
        LDrawTextFormat f;
        context.MeasureText(&tw, &th, part.text.c_str(), 0, 0, 0, 0, f);
        int underline = top + static_cast<int>(th);
        // The underline is as wide as the measured text, but stops at the end of the box when the
        // text is longer.
        context.FillRect(LGuiSolidBrush(LMakeColorAlpha(20, 80, 200)), textX, underline - 1,
                         std::min<float>(tw, box), std::max(1, static_cast<int>(s)));
      }
    }
    x += partWidth;
  }
}

void LStatusBarPainter::OnMouseMove(int x, int y) {
  LStatusBar& bar = *m_bar;
  LCocoaView* v = m_paintView;
  if (!v) return;
  int part = bar.PartAt(x);
  if (part < 0) {
    if (bar.m_toolTipShown) v->SetToolTip("");
    bar.m_toolTipShown = false;
    return;
  }
  const std::string& tip = bar.m_parts[part].toolTip;
  // The view has a single tooltip whose text is swapped as the pointer moves between parts; a text
  // already set is not set again.
  if (tip.empty() || v->ToolTip() == tip) return;
  v->SetToolTip(tip.c_str());
  bar.m_toolTipShown = true;
}

void LStatusBarPainter::OnMouseLeave() {
  if (m_paintView && m_bar->m_toolTipShown) m_paintView->SetToolTip("");
  m_bar->m_toolTipShown = false;
}

void LStatusBarPainter::OnLButtonUp(int x, int y) {
  LStatusBar& bar = *m_bar;
  int part = bar.PartAt(x);
  // The part under the release point decides, as no press is recorded. Only -1 means no command,
  // so 0 is sent like any other.
  if (part < 0 || bar.m_parts[part].command == -1 || !bar.m_window) return;
  bar.m_window->SendCommandNow(bar.m_parts[part].command, 0);
}
