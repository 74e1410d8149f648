/*
 * Ties a painter to a window's content view, feeds it pixel sizes and runs its paint pass. The
 * link is kept on both sides: the painter holds the view and window, and the view holds the
 * painter's address as associated data. Attach and Detach change both sides together.
 */
#include "platform/cocoa/background_painter.h"

#include <cairo.h>

#include "graphics/paint_context.h"
#include "platform/backend/view_peer.h"
#include "platform/cocoa/associated_data.h"
#include "platform/cocoa/mouse_dispatch.h"
#include "platform/cocoa/view.h"
#include "platform/cocoa/window_object.h"

LWindowBackgroundPainter* LBackgroundPainterOfView(LCocoaView* view) {
  return view ? reinterpret_cast<LWindowBackgroundPainter*>(LAssociatedData::GetDataForObject(view, &kLBackgroundPainterKey))
              : nullptr;
}

// The view holds only the painter's bare address, so the link must go before the object does.
LWindowBackgroundPainter::~LWindowBackgroundPainter() { Detach(); }

void LWindowBackgroundPainter::Attach(LWindowBackgroundPainter* painter, LViewWindow* window) {
  if (!painter || !window || !window->m_view) return;
  painter->Detach();
  LCocoaView* view = window->m_view;
  if (LWindowBackgroundPainter* other = LBackgroundPainterOfView(view)) other->Detach();
  painter->m_bgWindow = window;
  painter->m_bgView = view;
  LAssociatedData::SetDataForObject(reinterpret_cast<uint64_t>(painter), view, &kLBackgroundPainterKey);
  // Forces OnSize in the call below even if the new view has the same pixel size as the last one.
  painter->m_needsMeasure = true;
  painter->UpdateSize();
  if (LViewPeer* peer = view->Peer()) peer->SetPaintClient(static_cast<LCocoaViewBase*>(view));
  view->SetNeedsDisplay();
}

void LWindowBackgroundPainter::Detach() {
  LCocoaView* view = m_bgView;
  m_bgView = nullptr;
  m_bgWindow = nullptr;
  // The fields are already cleared, so a second call ends here; a view that now names another
  // painter is left untouched.
  if (!view || LBackgroundPainterOfView(view) != this) return;
  LAssociatedData::SetDataForObject(0, view, &kLBackgroundPainterKey);
  if (LViewPeer* peer = view->Peer()) peer->SetPaintClient(nullptr);
  view->SetNeedsDisplay();
}

void LWindowBackgroundPainter::DrawBackground(cairo_t* cr, const LPointRect& bounds) {
  if (!cr || !m_bgWindow || !m_bgView || !m_bgWindow->IsOpen()) return;
  double scale = LViewBackingScale(m_bgView);
  cairo_save(cr);
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  {
    LPaintContext context;
    context.SetPlatformContext(cr);
    // At scale 2, bounds 100 points wide give a clip width of 200 pixels.
    context.m_clipWidth = static_cast<int>(bounds.width * scale + 0.5);
    context.m_clipHeight = static_cast<int>(bounds.height * scale + 0.5);
    OnPaint(context);
    context.SetPlatformContext(nullptr);
  }
  cairo_restore(cr);
  m_needsMeasure = false;
}

void LWindowBackgroundPainter::UpdateSize() {
  if (!m_bgView) return;
  double scale = LViewBackingScale(m_bgView);
  int width = static_cast<int>(m_bgView->Frame().width * scale + 0.5);
  int height = static_cast<int>(m_bgView->Frame().height * scale + 0.5);
  // The mark is not cleared here, so until a paint pass each call runs OnSize again.
  if (!m_needsMeasure && width == m_pixelWidth && height == m_pixelHeight) return;
  m_pixelWidth = width;
  m_pixelHeight = height;
  OnSize(width, height);
}
