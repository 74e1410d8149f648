#pragma once
// LCustomCocoaScrollView: the scroll view around lists, trees, edit views, owner-drawn controls
// and scrolling embedded windows, with LScrollerCornerView filling the corner between its two
// scrollers; and LScrollView, the window layer's scroll helper that hears of every scroll.
//
// The scroll view shows one document view (a subview, set with SetSubView) through its clip
// area; its position is the document point at the clip's top left. Scrollers use the legacy
// (always space-taking) style and hide themselves while the document fits.
//
// Main thread only.

#include "platform/backend/peer_types.h"
#include "platform/backend/view_peer.h"
#include "platform/views/view.h"

class LCustomCocoaScrollView;
class LViewWindow;

// The window layer's scroll helper: Scroll stores the new position (pixels) and calls OnScroll.
// A scrolling embedded window keeps one and binds it to its scroll view; the operations below
// then place the scroll view and size its document in pixels, and do nothing while it is unbound.
class LScrollView {
 public:
  virtual ~LScrollView() = default;
  void Scroll(int xPixels, int yPixels) {
    m_x = xPixels;
    m_y = yPixels;
    OnScroll(xPixels, yPixels);
  }
  virtual void OnScroll(int xPixels, int yPixels) {}

  // Binds the helper once: only while unbound, when scrollView sits in the window's view and
  // shows document as its document view. True when it bound.
  bool BindToScrollView(LViewWindow* window, LCustomCocoaScrollView* scrollView, LCocoaView* document);
  // Forgets the window and both views; the scroll view no longer reports to the helper.
  void Unbind();
  bool IsBound() const { return m_scrollView != nullptr; }
  // Places the scroll view at a pixel rectangle of the window's view and makes the document at
  // least the larger of the scroll size and that size.
  void SetRect(int x, int y, int width, int height);
  // Stores the scroll size (pixels) and makes the document the larger of it and the visible area.
  void SetScrollSize(int width, int height);
  // The visible area of the document in pixels (0 while unbound).
  int GetContentWidth() const;
  int GetContentHeight() const;
  // Scrolls to the pixel y, keeping x.
  void ScrollToY(int y);
  // The scroll view's frame in pixels, rounded half up.
  void GetFrame(int* x, int* y, int* width, int* height) const;

  int m_x = 0;
  int m_y = 0;
  int m_scrollWidth = 0;
  int m_scrollHeight = 0;
  LViewWindow* m_window = nullptr;                 // the parent window once bound
  LCustomCocoaScrollView* m_scrollView = nullptr;  // its views: the scroll view and its document
  LCocoaView* m_documentView = nullptr;

 private:
  double Scale() const;
  // Sizes the document to the larger of the scroll size and the clip area the scroll view will
  // have for it, so that filling out the frame never makes a scroller of its own.
  void SizeDocument();
};

// Fills the corner between the two scrollers with the window background.
class LScrollerCornerView : public LCocoaView {
 public:
  explicit LScrollerCornerView(const LPointRect& frame) : LCocoaView(frame) {}
};

class LCustomCocoaScrollView : public LCocoaView, public LControlPeerClient {
 public:
  // Points a scroller takes across, in the legacy style.
  static constexpr double kScrollerWidth = 15;
  // Points one wheel line scrolls.
  static constexpr double kLineScroll = 10;

  LCustomCocoaScrollView(const LPointRect& frame, int controlId);

  bool IsScrollView() const override { return true; }
  // Makes the view the document view (a subview shown through the clip area).
  void SetSubView(LCocoaView* view);
  bool HasSubView() const { return m_hasSubView; }
  LCocoaView* DocumentView() const { return m_document; }
  LScrollerCornerView* CornerView() const { return m_corner; }

  LScrollView* LlibScrollView() const { return m_helper; }
  void SetLlibScrollView(LScrollView* helper) { m_helper = helper; }
  bool IsIgnoringScrollWheel() const { return m_ignoreWheel; }
  void SetIgnoreScrollWheel(bool ignore) { m_ignoreWheel = ignore; }
  // Which scrollers exist (both at creation); each shows only while the document does not fit.
  void SetHasScrollers(LScrollers scrollers);
  bool HorizontalScrollerShown() const { return m_hShown; }
  bool VerticalScrollerShown() const { return m_vShown; }
  // The scrollers a document of width x height points needs in the present frame: a scroller
  // shown takes room from the other direction, which may then need its scroller too.
  void ScrollersFor(double width, double height, bool* horizontal, bool* vertical) const;

  // The document point at the top left of the clip area, in points.
  double ScrollX() const { return m_x; }
  double ScrollY() const { return m_y; }
  // The visible part of the document: the frame less the scrollers shown.
  double ClipWidth() const;
  double ClipHeight() const;
  // Scrolls to the position, kept between 0 and the document's size less the clip's; a real
  // move tells the helper, the embedded window and the screen.
  void ScrollTo(double x, double y);
  // The wheel: passed to the scroll view around this one while ignoring it; otherwise scrolls.
  void ScrollWheel(const LMouseEventData& event);

  // Enables or disables the document view (an owner-drawn document is redrawn) and the scrollers.
  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override;
  void SetEnabled(bool enabled) override;

  void BoundsOrigin(double* x, double* y) const override {
    *x = m_x;
    *y = m_y;
  }
  void FrameDidChange() override { Reflect(); }
  void SubviewFrameDidChange(LCocoaView* subview) override {
    if (subview == m_document) Reflect();
  }

  // ---- LControlPeerClient ----
  void PeerClicked() override {}
  void PeerTextEdited(const char*) override {}
  void PeerScrolled(double x, double y) override;

 protected:
  ~LCustomCocoaScrollView() override;

 private:
  // Recomputes which scrollers show, places the corner view and keeps the position in range.
  void Reflect();
  // The content moved from (oldX, oldY).
  void BoundsDidChange(double oldX, double oldY);
  void MoveTo(double x, double y, bool tellPeer);

  LScrollView* m_helper = nullptr;
  LScrollerCornerView* m_corner = nullptr;  // a subview
  LCocoaView* m_document = nullptr;         // a subview
  bool m_hasSubView = false;
  bool m_ignoreWheel = false;
  bool m_hasH = true, m_hasV = true;
  bool m_hShown = false, m_vShown = false;
  double m_x = 0, m_y = 0;
};
