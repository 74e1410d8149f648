/*
 * Keeps a document view's scroll position within range and passes each real move on. Program
 * scrolls, the wheel, peer reports and layout changes all end in MoveTo, which clamps and stores
 * the position before BoundsDidChange tells the helper and the embedded window. Reflect works out
 * the scrollers from the frame and document sizes, then has MoveTo clamp the old position again.
 * LScrollView drives the same view from the window layer, turning pixels into points by the
 * backing scale.
 */
#include "platform/views/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/paint_control.h"
#include "platform/views/window_object.h"

namespace {
// Without a backend the view has no peer, which is why the uses of Peer() below test it first.
LViewPeer* MakeScrollPeer(LControlPeerClient* client, const LPointRect& frame) {
  LBackend* backend = LGetBackend();
  return backend ? backend->CreateControlPeer(kLControlScrollView, client, frame) : nullptr;
}
}  // namespace

LCustomCocoaScrollView::LCustomCocoaScrollView(const LPointRect& frame, int controlId)
    : LCocoaView(frame, MakeScrollPeer(this, frame)) {
  SetTag(controlId);
  m_corner = new LScrollerCornerView({0, 0, kScrollerWidth, kScrollerWidth});
  m_corner->SetHidden(true);
  AddSubview(m_corner);
  // Drops the creation reference; from here the corner lives as a subview and m_corner is a plain
  // pointer.
  m_corner->Release();
  if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetScrollers(kLBothScrollers);
}

LCustomCocoaScrollView::~LCustomCocoaScrollView() {
  // A helper still bound to this view would go on placing a view that is gone.
  if (m_helper && m_helper->m_scrollView == this) m_helper->Unbind();
}

void LCustomCocoaScrollView::SetSubView(LCocoaView* view) {
  if (!view || view == m_document) return;
  if (m_document) m_document->RemoveFromSuperview();
  m_document = view;
  AddSubview(view);
  m_hasSubView = true;
  if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetDocument(view->Peer());
  // The previous position carries over to the new document, clamped to its size.
  Reflect();
  // An owner-drawn document measures itself by the scroll view's frame.
  if (view->PaintControlTarget()) static_cast<LCocoaPaintControlImpl*>(view)->UpdatePaintControlSize();
}

void LCustomCocoaScrollView::SetHasScrollers(LScrollers scrollers) {
  m_hasH = (scrollers & kLHorizontalScroller) != 0;
  m_hasV = (scrollers & kLVerticalScroller) != 0;
  if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetScrollers(scrollers);
  Reflect();
}

double LCustomCocoaScrollView::ClipWidth() const {
  // The vertical scroller is the one that takes width. A frame narrower than the scroller gives 0,
  // not a negative clip.
  return std::max(0.0, Frame().width - (m_vShown ? kScrollerWidth : 0));
}
double LCustomCocoaScrollView::ClipHeight() const {
  return std::max(0.0, Frame().height - (m_hShown ? kScrollerWidth : 0));
}

void LCustomCocoaScrollView::ScrollersFor(double width, double height, bool* horizontal, bool* vertical) const {
  const LPointRect& f = Frame();
  // The vertical need is judged twice. In a 100 x 100 frame a 105 x 90 document first needs only
  // the horizontal scroller; that leaves 85 points of height, so the vertical one is needed too.
  // No third pass is necessary, as the second can add the vertical scroller only when the
  // horizontal one is already there.
  bool v = m_hasV && height > f.height;
  bool h = m_hasH && width > f.width - (v ? kScrollerWidth : 0);
  *vertical = m_hasV && height > f.height - (h ? kScrollerWidth : 0);
  *horizontal = h;
}

void LCustomCocoaScrollView::Reflect() {
  const LPointRect& f = Frame();
  double dw = m_document ? m_document->Frame().width : 0;
  double dh = m_document ? m_document->Frame().height : 0;
  bool h, v;
  ScrollersFor(dw, dh, &h, &v);
  // Stored before MoveTo, whose limits come from ClipWidth and ClipHeight, which read these flags.
  m_hShown = h;
  m_vShown = v;
  // The corner filler shows only between two visible scrollers.
  m_corner->SetFrame({f.width - kScrollerWidth, f.height - kScrollerWidth, kScrollerWidth, kScrollerWidth});
  m_corner->SetHidden(!(h && v));
  if (m_document && m_document->PaintControlTarget())
    static_cast<LCocoaPaintControlImpl*>(m_document)->UpdatePaintControlSize();
  // A document that shrank may leave the position past its end: with 300 points of height and a
  // clip of 100, y 350 becomes 200.
  MoveTo(m_x, m_y, true);
}

void LCustomCocoaScrollView::ScrollTo(double x, double y) { MoveTo(x, y, true); }

void LCustomCocoaScrollView::MoveTo(double x, double y, bool tellPeer) {
  double dw = m_document ? m_document->Frame().width : 0;
  double dh = m_document ? m_document->Frame().height : 0;
  // The inner max keeps the upper limit from falling below 0 when the document is smaller than the
  // clip; std::clamp requires ordered limits.
  x = std::clamp(x, 0.0, std::max(0.0, dw - ClipWidth()));
  y = std::clamp(y, 0.0, std::max(0.0, dh - ClipHeight()));
  if (x == m_x && y == m_y) return;
  double oldX = m_x, oldY = m_y;
  // The position is stored before the peer hears of it, so a report of the same point coming back
  // stops at the check above.
  m_x = x;
  m_y = y;
  if (tellPeer)
    if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetScrollPosition(x, y);
  BoundsDidChange(oldX, oldY);
}

void LCustomCocoaScrollView::PeerScrolled(double x, double y) {
  // Kept to compare with the clamped result. A report of y -20 at the top moves nothing in MoveTo,
  // yet the peer must still be sent back to 0.
  double wantX = x, wantY = y;
  MoveTo(x, y, false);
  // A position the model does not allow is put right on the screen.
  if (wantX != m_x || wantY != m_y)
    if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetScrollPosition(m_x, m_y);
}

void LCustomCocoaScrollView::BoundsDidChange(double oldX, double oldY) {
  double scale = LViewBackingScale(this);
  if (m_helper && (m_vShown || m_hShown))
    m_helper->Scroll(static_cast<int>(m_x * scale), static_cast<int>(m_y * scale));
  if (m_document && m_document->IsWindowContentView()) {
    LViewWindow* window = LWindowOfContentView(m_document);
    if (window && !window->m_topLevel && (window->m_horizontalScroller || window->m_verticalScroller)) {
      // An axis reports only when it moved, so a purely vertical scroll sends no OnHScroll.
      if (m_x != oldX) window->OnHScroll(0);
      if (m_y != oldY) window->OnVScroll(0);
    }
    // A bubble tip would point at a control that has moved.
    if (window) window->HideBubbleTip();
  }
  if (m_document) m_document->SetNeedsDisplay();
}

void LCustomCocoaScrollView::ScrollWheel(const LMouseEventData& event) {
  if (m_ignoreWheel) {
    // The nearest enclosing scroll view takes the event and may itself pass it further out;
    // without one the event is dropped.
    for (LCocoaView* v = Superview(); v; v = v->Superview())
      if (v->IsScrollView()) {
        static_cast<LCustomCocoaScrollView*>(v)->ScrollWheel(event);
        return;
      }
    return;
  }
  // Precise deltas are points, others are lines: a deltaY of 3 lines moves 30 points.
  double unit = event.preciseDeltas ? 1 : kLineScroll;
  ScrollTo(m_x + event.deltaX * unit, m_y + event.deltaY * unit);
}

bool LCustomCocoaScrollView::IsEnabled() const {
  // The document holds the enabled state; one that does not answer counts as enabled.
  if (m_document && m_document->AnswersEnabled()) return m_document->IsEnabled();
  return true;
}

void LCustomCocoaScrollView::SetEnabled(bool enabled) {
  if (m_document && m_document->AnswersEnabled()) m_document->SetEnabled(enabled);
  if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetEnabled(enabled);
}

// ---- LScrollView: the helper's side of a scrolling embedded window ----

bool LScrollView::BindToScrollView(LViewWindow* window, LCustomCocoaScrollView* scrollView, LCocoaView* document) {
  if (m_scrollView || !window || !scrollView || !document) return false;
  if (!window->m_view || scrollView->Superview() != window->m_view) return false;
  if (scrollView->DocumentView() != document) return false;
  m_window = window;
  m_scrollView = scrollView;
  m_documentView = document;
  // Neither side owns the other. The scroll view's destructor unbinds the helper; a helper that
  // goes first must be unbound before it is destroyed.
  scrollView->SetLlibScrollView(this);
  return true;
}

void LScrollView::Unbind() {
  // Another helper may have been set since, and its link must stay.
  if (m_scrollView && m_scrollView->LlibScrollView() == this) m_scrollView->SetLlibScrollView(nullptr);
  m_window = nullptr;
  m_scrollView = nullptr;
  m_documentView = nullptr;
}

double LScrollView::Scale() const { return LViewBackingScale(m_scrollView); }

void LScrollView::SizeDocument() {
  double s = Scale();
  double sw = m_scrollWidth / s, sh = m_scrollHeight / s;
  bool h, v;
  // Asks about the wanted size, not the document's present one. In a 200 x 200 frame, a scroll
  // size of 100 x 500 points needs the vertical scroller, so the width is filled to 185; filling
  // to 200 would bring up a horizontal scroller.
  m_scrollView->ScrollersFor(sw, sh, &h, &v);
  const LPointRect& frame = m_scrollView->Frame();
  double k = LCustomCocoaScrollView::kScrollerWidth;
  double w = std::max(frame.width - (v ? k : 0), sw), ht = std::max(frame.height - (h ? k : 0), sh);
  const LPointRect& f = m_documentView->Frame();
  if (f.width != w || f.height != ht) m_documentView->SetFrame({f.x, f.y, w, ht});
  m_documentView->SetNeedsDisplay();
  m_scrollView->SetNeedsDisplay();
}

void LScrollView::SetRect(int x, int y, int width, int height) {
  if (!m_scrollView) return;
  double s = Scale();
  m_scrollView->SetFrame({x / s, y / s, width / s, height / s});
  // Must follow SetFrame, as it measures the new frame.
  SizeDocument();
}

void LScrollView::SetScrollSize(int width, int height) {
  // Stored even while unbound, so that a SetRect after binding uses it.
  m_scrollWidth = width;
  m_scrollHeight = height;
  if (!m_scrollView) return;
  SizeDocument();
}

int LScrollView::GetContentWidth() const {
  return m_scrollView ? static_cast<int>(std::lround(m_scrollView->ClipWidth() * Scale())) : 0;
}

int LScrollView::GetContentHeight() const {
  return m_scrollView ? static_cast<int>(std::lround(m_scrollView->ClipHeight() * Scale())) : 0;
}

void LScrollView::ScrollToY(int y) {
  // ScrollTo clamps, so a y past the end stops at the last visible part.
  if (m_scrollView) m_scrollView->ScrollTo(m_scrollView->ScrollX(), y / Scale());
}

void LScrollView::GetFrame(int* x, int* y, int* width, int* height) const {
  LPointRect f = m_scrollView ? m_scrollView->Frame() : LPointRect{};
  double s = m_scrollView ? Scale() : 1.0;
  // Unlike lround, this takes negative halves upwards: -2.5 gives -2, not -3.
  auto px = [s](double v) { return static_cast<int>(std::floor(v * s + 0.5)); };
  if (x) *x = px(f.x);
  if (y) *y = px(f.y);
  if (width) *width = px(f.width);
  if (height) *height = px(f.height);
}
