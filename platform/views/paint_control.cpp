/*
 * Links a control that paints itself in pixels to the view that shows it, and runs the paint pass
 * between them. A screen paint enters at DrawRect, which fills an opaque view's background and
 * then shows either the layer image or the control; Draw sets scale, dimming and clips around
 * OnPaint. Control and view hold plain pointers to each other, so whichever is destroyed first has
 * to clear the other's. Frame, scale and visibility changes of the view are passed on to the
 * control. The clip polygon and default cursor live as associated data on the view, not in fields.
 */
#include "platform/views/paint_control.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "graphics/paint_context.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/cursor.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/window_object.h"

LPaintControl::~LPaintControl() {
  if (m_paintView && m_paintView->PaintControl() == this) m_paintView->SetPaintControl(nullptr);
}

namespace {
// The scroll position of the scroll view the control's view is the document of, in pixels.
void ScrollOrigin(const LCocoaPaintControlImpl* view, int* x, int* y) {
  *x = *y = 0;
  LCocoaView* super = view ? view->Superview() : nullptr;
  if (!super || !super->IsScrollView()) return;
  double px = 0, py = 0;
  super->BoundsOrigin(&px, &py);
  // The product is truncated, not rounded: a scroll of 10.3 points at scale 2 gives 20.6, so 20
  // pixels.
  double scale = LViewBackingScale(view);
  *x = static_cast<int>(px * scale);
  *y = static_cast<int>(py * scale);
}

// Only the address serves as the key; the value is not read.
const char kLClipPolygonKey = 0;

class LClipPolygon : public LCocoaObject {
 public:
  explicit LClipPolygon(std::vector<std::pair<double, double>> points) : points(std::move(points)) {}
  std::vector<std::pair<double, double>> points;
};
}  // namespace

int LPaintControl::GetOriginX() {
  int x, y;
  ScrollOrigin(m_paintView, &x, &y);
  return x;
}

int LPaintControl::GetOriginY() {
  int x, y;
  ScrollOrigin(m_paintView, &x, &y);
  return y;
}

void LSetViewClipPolygon(LCocoaView* view, const std::vector<std::pair<double, double>>& points) {
  if (!view) return;
  if (points.size() < 3) {
    LAssociatedData::SetDataDirect(nullptr, view, &kLClipPolygonKey);
  } else {
    auto* polygon = new LClipPolygon(points);
    LAssociatedData::SetDataDirect(polygon, view, &kLClipPolygonKey);
    polygon->Release();  // the association holds it
  }
  view->SetNeedsDisplay();
}

// The pointer leads into the associated object, so use it at once: it does not outlast the next
// change of the polygon.
const std::vector<std::pair<double, double>>* LViewClipPolygon(LCocoaView* view) {
  auto* polygon = static_cast<LClipPolygon*>(view ? LAssociatedData::GetDataDirect(view, &kLClipPolygonKey) : nullptr);
  return polygon ? &polygon->points : nullptr;
}

void LPaintControl::Draw(cairo_t* cr) {
  LCocoaPaintControlImpl* view = m_paintView;
  LViewWindow* window = view ? view->LlibWindow() : nullptr;
  if (!cr || !window || !window->IsOpen()) return;
  double scale = LViewBackingScale(view);
  bool dimmed = !m_enabled || !view->IsEnabled();
  cairo_save(cr);
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  // Painting into a group lets the finished picture fade as a whole; fading each stroke would let
  // overlapping ones show through each other.
  if (dimmed) cairo_push_group(cr);
  if (m_cornerRadius > 0) {
    // A rounded control paints inside its rounded rectangle only, one pixel in from the edges.
    double r = m_cornerRadius;
    // Both work out as the size minus 1. A width of 100 gives w = 99, so with radius 8 the top
    // edge runs from x = 9 to x = 91 and the right edge lies at x = 99.
    double w = static_cast<float>(m_pixelWidth - 2) + 1.0;
    double h = static_cast<float>(m_pixelHeight - 2) + 1.0;
    cairo_new_path(cr);
    cairo_move_to(cr, r + 1, 1);
    cairo_line_to(cr, w - r, 1);
    cairo_arc(cr, w - r, r + 1, r, -M_PI / 2, 0);
    cairo_line_to(cr, w, h - r);
    cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
    cairo_line_to(cr, r + 1, h);
    cairo_arc(cr, r + 1, h - r, r, M_PI / 2, M_PI);
    cairo_line_to(cr, 1, r + 1);
    cairo_arc(cr, r + 1, r + 1, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_clip(cr);
  }
  // Cairo clips intersect, so a view with both a corner radius and a polygon paints only where the
  // two overlap.
  if (const auto* polygon = LViewClipPolygon(view)) {
    cairo_new_path(cr);
    // front() needs at least one point; LSetViewClipPolygon stores no polygon with fewer than
    // three.
    cairo_move_to(cr, polygon->front().first, polygon->front().second);
    for (size_t i = 1; i < polygon->size(); ++i) cairo_line_to(cr, (*polygon)[i].first, (*polygon)[i].second);
    cairo_close_path(cr);
    cairo_clip(cr);
  }
  {
    LPaintContext context;
    context.SetPlatformContext(cr);
    context.m_clipWidth = m_pixelWidth;
    context.m_clipHeight = m_pixelHeight;
    OnPaint(context);
    context.SetPlatformContext(nullptr);
  }
  if (dimmed) {
    // Popping restores the state from before the push, clips included. The group is already
    // transparent outside them, so painting it unclipped adds nothing there.
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.5);
  }
  cairo_restore(cr);
}

LCocoaPaintControlImpl::LCocoaPaintControlImpl(const LPointRect& frame, int controlId)
    : LCocoaViewBase(frame, kLControlPaintView) {
  SetTag(controlId);
}

LCocoaPaintControlImpl::~LCocoaPaintControlImpl() {
  if (m_control && m_control->m_paintView == this) m_control->m_paintView = nullptr;
  m_control = nullptr;
}

// The old control is released first, and only if it still points here, so one that has moved to
// another view keeps its link. The new control gets its view pointer before it is measured,
// because measuring may call its OnSize.
void LCocoaPaintControlImpl::SetPaintControl(LPaintControl* control) {
  if (m_control && m_control->m_paintView == this) m_control->m_paintView = nullptr;
  m_control = control;
  if (control) {
    control->m_paintView = this;
    UpdatePaintControlSize();
  }
  SetNeedsDisplay();
}

// The view's flag is separate from the control's own m_enabled; Draw dims when either is off.
void LCocoaPaintControlImpl::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (LControlPeer* peer = ControlPeer()) peer->SetEnabled(enabled);
  SetNeedsDisplay();
}

void LCocoaPaintControlImpl::UpdatePaintControlSize() {
  if (!m_control || !LlibWindow()) return;
  LPointRect points = Frame();
  // The document of a scroll view can be far larger than what is visible, so the control gets the
  // visible size and finds its place through GetOriginX and GetOriginY.
  if (LCocoaView* super = Superview(); super && super->IsScrollView()) points = super->Frame();
  double scale = LViewBackingScale(this);
  // Rounds to the nearest pixel: 33.7 points at scale 1.5 is 50.55, plus 0.5 is 51.05, stored as
  // 51.
  int width = static_cast<int>(points.width * scale + 0.5);
  int height = static_cast<int>(points.height * scale + 0.5);
  if (width == m_control->m_pixelWidth && height == m_control->m_pixelHeight) return;
  m_control->m_pixelWidth = width;
  m_control->m_pixelHeight = height;
  m_control->OnSize(width, height);
}

void LCocoaPaintControlImpl::BackingScaleDidChange(double oldScale) {
  LViewWindow* window = LlibWindow();
  if (!m_control || !window) return;
  double scale = LViewBackingScale(this);
  // Going from 1.25 to 1.4 is ignored since both round to 1; going from 1 to 2 is reported.
  if (static_cast<int>(oldScale + 0.5) == static_cast<int>(scale + 0.5)) return;
  m_control->m_backingScale = std::max(scale, 1.0);
  m_control->OnBackingScaleChanged(m_control->m_backingScale);
  SetNeedsDisplay();
}

void LCocoaPaintControlImpl::HiddenDidChange() {
  if (m_control) m_control->OnShow(!IsHidden());
}

void LCocoaPaintControlImpl::DrawRect(cairo_t* cr) {
  LViewWindow* window = LlibWindow();
  if (!cr || !window || !window->IsOpen() || !window->IsCreated()) return;
  if (m_opaque) LFillWindowBackground(cr, {0, 0, Frame().width, Frame().height});
  // The image replaces the control's Draw entirely, so the control's clips and dimming do not
  // apply to it.
  if (!m_layerImage.IsEmpty()) {
    m_layerImage.DrawPart(cr, m_layerOpacity, 0, 0, Frame().width, Frame().height);
    return;
  }
  if (m_control) m_control->Draw(cr);
}

namespace {
void ShowCursor(int id) {
  if (id == kLArrowCursorId)
    LSetArrowCursor();
  else
    LSetResourceCursor(id, -1, -1);
}
}  // namespace

void LCocoaPaintControlImpl::PeerMouse(const LMouseEventData& event) {
  int cursor = DefaultCursor();
  if (cursor >= 0 && event.kind == kLMouseEntered) ShowCursor(cursor);
  if (cursor >= 0 && event.kind == kLMouseExited) LSetArrowCursor();
  LCocoaViewBase::PeerMouse(event);
}

void LCocoaPaintControlImpl::SetDefaultCursor(bool set) {
  // Kept as id + 1, so that the arrow (0) is a cursor too.
  uint64_t value = set ? static_cast<uint64_t>(LCurrentCursorId()) + 1 : 0;
  LAssociatedData::SetDataForObject(value, this, &kLDefaultCursorKey);
  if (LControlPeer* peer = ControlPeer(); set && peer && peer->PointerInside()) ShowCursor(LCurrentCursorId());
}

// Undoes the offset: a stored 1 is the arrow, id 0, while a stored 0 reads as -1, no cursor.
int LCocoaPaintControlImpl::DefaultCursor() const {
  uint64_t value = LAssociatedData::GetDataForObject(const_cast<LCocoaPaintControlImpl*>(this), &kLDefaultCursorKey);
  return value ? static_cast<int>(value - 1) : -1;
}

void LCocoaPaintControlImpl::UpdateLayerWithImage(const LGuiCocoaImage* image, int, int, uint8_t alpha) {
  cairo_surface_t* surface = image ? image->GetSurface() : nullptr;
  // This also returns before alpha is read, so the same surface with another alpha keeps the old
  // opacity.
  if (surface == m_layerImage.GetSurface()) return;
  m_layerImage.SetSurface(surface);
  if (surface) {
    m_layerOpacity = alpha / 255.0;
    m_opaque = false;
  }
  SetNeedsDisplay();
}

void LFillWindowBackground(cairo_t* cr, const LPointRect& rect) {
  const double grey = kLWindowBackgroundGrey / 255.0;
  cairo_save(cr);
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The casts are unchecked and require each PaintControlTarget to be an LPaintControl. For a scroll
// view only direct subviews are searched, and the first with a target wins.
LPaintControl* LGetPaintControlOfView(LCocoaView* view) {
  if (!view) return nullptr;
  if (LPaintControlCommandTarget* target = view->PaintControlTarget())
    return static_cast<LPaintControl*>(target);
  if (view->IsScrollView())
    for (LCocoaView* v : view->Subviews())
      if (LPaintControlCommandTarget* target = v->PaintControlTarget())
        return static_cast<LPaintControl*>(target);
  return nullptr;
}
