/*
 * Holds a document view's scroll position and keeps it in step with the native scroll peer.
 * Reflect works out which scrollers are shown from the frame and document sizes, and every change
 * of position goes through MoveTo, which limits it, stores it and lets BoundsDidChange notify the
 * others. Scrolling by code or wheel pushes the position to the peer; a scroll reported by the
 * peer is not echoed unless it had to be corrected.
 */
#include "platform/cocoa/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/cocoa/associated_data.h"
#include "platform/cocoa/mouse_dispatch.h"
#include "platform/cocoa/paint_control.h"
#include "platform/cocoa/window_object.h"

namespace {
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
  m_corner->Release();
  if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetScrollers(true, true);
}

LCustomCocoaScrollView::~LCustomCocoaScrollView() = default;

void LCustomCocoaScrollView::SetSubView(LCocoaView* view) {
  // A null view is ignored, so a document can be replaced here but not cleared.
  if (!view || view == m_document) return;
  if (m_document) m_document->RemoveFromSuperview();
  m_document = view;
  AddSubview(view);
  m_hasSubView = true;
  if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetDocument(view->Peer());
  Reflect();
  // An owner-drawn document measures itself by the scroll view's frame.
  if (view->PaintControlTarget()) static_cast<LCocoaPaintControlImpl*>(view)->UpdatePaintControlSize();
}

void LCustomCocoaScrollView::SetHasScrollers(bool horizontal, bool vertical) {
  m_hasH = horizontal;
  m_hasV = vertical;
  if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetScrollers(horizontal, vertical);
  Reflect();
}

double LCustomCocoaScrollView::ClipWidth() const {
  // Depends on m_vShown, so Reflect sets the flags before it moves.
  return std::max(0.0, Frame().width - (m_vShown ? kScrollerWidth : 0));
}
double LCustomCocoaScrollView::ClipHeight() const {
  return std::max(0.0, Frame().height - (m_hShown ? kScrollerWidth : 0));
}

void LCustomCocoaScrollView::Reflect() {
  const LPointRect& f = Frame();
  double dw = m_document ? m_document->Frame().width : 0;
  double dh = m_document ? m_document->Frame().height : 0;
  // A scroller shown takes room from the other direction, which may then need its scroller too.
  bool v = m_hasV && dh > f.height;
  bool h = m_hasH && dw > f.width - (v ? kScrollerWidth : 0);
  // The vertical answer is taken again because the horizontal scroller may have used up height: in
  // a 100 by 100 frame, a document 120 wide and 95 high needs no vertical scroller at first, but
  // does once a horizontal one thicker than 5 is shown.
  v = m_hasV && dh > f.height - (h ? kScrollerWidth : 0);
  m_hShown = h;
  m_vShown = v;
  // The corner filler shows only between two visible scrollers.
  m_corner->SetFrame({f.width - kScrollerWidth, f.height - kScrollerWidth, kScrollerWidth, kScrollerWidth});
  m_corner->SetHidden(!(h && v));
  if (m_document && m_document->PaintControlTarget())
    static_cast<LCocoaPaintControlImpl*>(m_document)->UpdatePaintControlSize();
  // Asking for the current position again pulls it back inside the new limits; if it still fits,
  // nothing is sent.
  MoveTo(m_x, m_y, true);
}

void LCustomCocoaScrollView::ScrollTo(double x, double y) { MoveTo(x, y, true); }

void LCustomCocoaScrollView::MoveTo(double x, double y, bool tellPeer) {
  double dw = m_document ? m_document->Frame().width : 0;
  double dh = m_document ? m_document->Frame().height : 0;
  // The inner max keeps the upper limit from going below zero, which std::clamp must not be given.
  // A 300 point document in a 100 point clip ranges from 0 to 200, and one smaller than the clip
  // stays at 0.
  x = std::clamp(x, 0.0, std::max(0.0, dw - ClipWidth()));
  y = std::clamp(y, 0.0, std::max(0.0, dh - ClipHeight()));
  if (x == m_x && y == m_y) return;
  double oldX = m_x, oldY = m_y;
  m_x = x;
  m_y = y;
  if (tellPeer)
    if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetScrollPosition(x, y);
  BoundsDidChange(oldX, oldY);
}

void LCustomCocoaScrollView::PeerScrolled(double x, double y) {
  // The wish is kept for comparison: if 250 is reported and the limit is 200, MoveTo stores 200
  // and the peer is sent back there.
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
    // The nearest enclosing scroll view takes the event and may pass it on in turn; with none
    // around, the event is dropped.
    for (LCocoaView* v = Superview(); v; v = v->Superview())
      if (v->IsScrollView()) {
        static_cast<LCustomCocoaScrollView*>(v)->ScrollWheel(event);
        return;
      }
    return;
  }
  double unit = event.preciseDeltas ? 1 : kLineScroll;
  ScrollTo(m_x + event.deltaX * unit, m_y + event.deltaY * unit);
}

bool LCustomCocoaScrollView::IsEnabled() const {
  if (m_document && m_document->AnswersEnabled()) return m_document->IsEnabled();
  return true;
}

void LCustomCocoaScrollView::SetEnabled(bool enabled) {
  if (m_document && m_document->AnswersEnabled()) m_document->SetEnabled(enabled);
  if (auto* peer = static_cast<LControlPeer*>(Peer())) peer->SetEnabled(enabled);
}
