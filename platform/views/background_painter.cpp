/*
 * Connects a painter to a window's content view and draws that view's background through it in
 * device pixels. Attach stores the painter on the view under a key, takes its size and makes the
 * view the peer's paint client; each paint then goes through DrawBackground to OnPaint. The second
 * half is a painter with six styles, which fills plain colours directly and copies pictures and
 * gradients from a cached image. Both halves share the measuring mark: a change sets it, Paint
 * reads it to remake the cache, and DrawBackground clears it at the end.
 */
#include "platform/views/background_painter.h"

#include <cairo.h>

#include "graphics/paint_context.h"
#include "platform/backend/view_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/view.h"
#include "platform/views/window_object.h"

LWindowBackgroundPainter* LBackgroundPainterOfView(LCocoaView* view) {
  return view ? reinterpret_cast<LWindowBackgroundPainter*>(LAssociatedData::GetDataForObject(view, &kLBackgroundPainterKey))
              : nullptr;
}

LWindowBackgroundPainter::~LWindowBackgroundPainter() { Detach(); }

// The painter leaves its former view first, then any other painter on the new view is detached, so
// a view and a painter each have at most one partner.
void LWindowBackgroundPainter::Attach(LWindowBackgroundPainter* painter, LViewWindow* window) {
  if (!painter || !window || !window->m_view) return;
  painter->Detach();
  LCocoaView* view = window->m_view;
  if (LWindowBackgroundPainter* other = LBackgroundPainterOfView(view)) other->Detach();
  painter->m_bgWindow = window;
  painter->m_bgView = view;
  LAssociatedData::SetDataForObject(reinterpret_cast<uint64_t>(painter), view, &kLBackgroundPainterKey);
  // Set before UpdateSize so that OnSize runs even if the new view has the same pixel size as the
  // last one.
  painter->m_needsMeasure = true;
  painter->UpdateSize();
  if (LViewPeer* peer = view->Peer()) peer->SetPaintClient(static_cast<LCocoaViewBase*>(view));
  view->SetNeedsDisplay();
}

void LWindowBackgroundPainter::Detach() {
  LCocoaView* view = m_bgView;
  m_bgView = nullptr;
  m_bgWindow = nullptr;
  // The slot is cleared only while it still names this painter, so a painter that has been
  // replaced can't remove its successor.
  if (!view || LBackgroundPainterOfView(view) != this) return;
  LAssociatedData::SetDataForObject(0, view, &kLBackgroundPainterKey);
  if (LViewPeer* peer = view->Peer()) peer->SetPaintClient(nullptr);
  view->SetNeedsDisplay();
}

void LWindowBackgroundPainter::DrawBackground(cairo_t* cr, const LPointRect& bounds) {
  if (!cr || !m_bgWindow || !m_bgView || !m_bgWindow->IsOpen()) return;
  double scale = LViewBackingScale(m_bgView);
  cairo_save(cr);
  // At a backing scale of 2, bounds of 100 x 50 points become a clip of 200 x 100 units, each
  // drawn at half a point.
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  {
    LPaintContext context;
    context.SetPlatformContext(cr);
    context.m_clipWidth = static_cast<int>(bounds.width * scale + 0.5);
    context.m_clipHeight = static_cast<int>(bounds.height * scale + 0.5);
    OnPaint(context);
    context.SetPlatformContext(nullptr);
  }
  cairo_restore(cr);
  // Cleared only after OnPaint, which needs the mark to know that its cache is out of date.
  m_needsMeasure = false;
}

void LWindowBackgroundPainter::UpdateSize() {
  if (!m_bgView) return;
  double scale = LViewBackingScale(m_bgView);
  // Adding 0.5 before truncating rounds to the nearest pixel: 100.3 points at scale 1.5 is 150.45,
  // which gives 150.
  int width = static_cast<int>(m_bgView->Frame().width * scale + 0.5);
  int height = static_cast<int>(m_bgView->Frame().height * scale + 0.5);
  if (!m_needsMeasure && width == m_pixelWidth && height == m_pixelHeight) return;
  m_pixelWidth = width;
  m_pixelHeight = height;
  OnSize(width, height);
}

// ---- The six styles ----

void LWindowBackground::Changed() {
  MarkForMeasuring();
  if (Window() && Window()->m_view) Window()->m_view->SetNeedsDisplay();
}

void LWindowBackground::SetStyle(int style) {
  m_style = style >= kSolidColor && style <= kWindowColor ? style : kWindowColor;
  Changed();
}

void LWindowBackground::SetSolidColor(LRGBColor color) {
  m_solid = color;
  Changed();
}

void LWindowBackground::SetBrush(const LGuiSolidBrush& brush) {
  m_brush = brush;
  Changed();
}

void LWindowBackground::SetSourceImage(const LGuiCocoaImage* image) {
  // Only the pointer is kept. New pixels in the same image show up when the cache is next
  // rendered, which another call here brings about.
  m_source = image;
  Changed();
}

void LWindowBackground::SetGradient(LRGBColor start, LRGBColor end) {
  m_gradientStart = start;
  m_gradientEnd = end;
  Changed();
}

void LWindowBackground::Render(int width, int height) {
  // The range test relies on the image and both gradient styles being numbered next to each other,
  // 3 to 5.
  if (width <= 0 || height <= 0 || m_style < kImage || m_style > kVerticalGradient) return;
  m_cachedWidth = width;
  m_cachedHeight = height;
  // The device hands its pixels to the cache when it goes.
  LImagePaintDevice device(&m_cached, width, height);
  LPaintContext& context = device.m_context;
  if (m_style == kImage) {
    cairo_t* cr = context.GetPlatformContext();
    if (cr && m_source && !m_source->IsEmpty() && m_source->Width() > 0 && m_source->Height() > 0) {
      cairo_save(cr);
      // Each axis is scaled on its own, so proportions are not kept: a 100 x 50 picture in 400 x
      // 100 pixels is scaled by 4 and 2.
      cairo_scale(cr, static_cast<double>(width) / m_source->Width(), static_cast<double>(height) / m_source->Height());
      cairo_set_source_surface(cr, m_source->GetSurface(), 0, 0);
      // The edge pixels reach the edges: a stretched picture has no faded border.
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  } else {
    context.FillGradientRect({m_gradientStart, 255}, {m_gradientEnd, 255}, m_style == kVerticalGradient ? 1 : 0, 0, 0,
                             width, height);
  }
}

void LWindowBackground::Paint(LPaintContext& context) {
  const int x = context.m_clipX, y = context.m_clipY, w = context.m_clipWidth, h = context.m_clipHeight;
  switch (m_style) {
    case kWindowColor: {
      if (!Window()) return;
      // Multiplying by 257 widens 8 bits to 16 with both ends exact: 0 stays 0 and 255 becomes
      // 65535.
      constexpr uint16_t grey = kLWindowBackgroundGrey * 257;
      context.FillRectAlpha({{grey, grey, grey}}, 255, x, y, w, h);
      return;
    }
    case kBrush: context.FillRect(m_brush, x, y, w, h); return;
    case kSolidColor: context.FillRectAlpha({m_solid}, 255, x, y, w, h); return;
    default: break;
  }
  if (NeedsMeasuring() || m_cached.IsEmpty() || m_cachedWidth != m_pixelWidth || m_cachedHeight != m_pixelHeight)
    Render(m_pixelWidth, m_pixelHeight);
  // Still empty when Render refused a zero size; nothing is drawn then.
  if (m_cached.IsEmpty()) return;
  cairo_t* cr = context.GetPlatformContext();
  if (!cr) return;
  // Only the part under the clip rectangle is copied.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  context.DrawImage(m_cached, 0, 0);
  cairo_restore(cr);
}

