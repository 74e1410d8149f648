// Edit views first, then hyperlinks.
#include "ui/controls/edit_controls.h"

#include "platform/backend/view_peer.h"
#include "platform/views/edit_view.h"
#include "platform/views/hyperlink.h"
#include "platform/views/scroll_view.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

// The scroll view of an edit view: its document always fills the visible area, since the edit
// view scrolls its own text.
class LEditScrollView : public LCustomCocoaScrollView {
 public:
  using LCustomCocoaScrollView::LCustomCocoaScrollView;
  // The document takes the new size before the base class handles the change, so the base already
  // finds it filling the frame. Its origin stays at 0, 0.
  void FrameDidChange() override {
    if (LCocoaView* doc = DocumentView()) doc->SetFrame({0, 0, Frame().width, Frame().height});
    LCustomCocoaScrollView::FrameDidChange();
  }
};

}  // namespace

// ---- Edit views ----

LCocoaEditViewImpl* LFindEditView(LWindow* window, int id) {
  return window ? LEditViewOfScrollView(LFindControl(window->m_view, id)) : nullptr;
}

// The control ID goes to the scroll view and not to the edit view inside it, which is why
// LFindEditView first looks up the scroll view and then steps into it.
LCustomCocoaScrollView* LCreateEditView(LWindow* window, int id, const LEditFlags& flags, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  LPointRect frame = LAlignedPointsOfPixelRect(window, rect);
  auto* scroll = new LEditScrollView(frame, id);
  // The single-line flag wins over both scroller flags: with it and kLEditViewVScroller set
  // together there is still no scroller.
  if (flags.flags[kLEditViewSingleLine])
    scroll->SetHasScrollers(kLNoScrollers);
  else
    scroll->SetHasScrollers((flags.flags[kLEditViewHScroller] ? kLHorizontalScroller : kLNoScrollers) |
                            (flags.flags[kLEditViewVScroller] ? kLVerticalScroller : kLNoScrollers));
  // The clip size is read after the scrollers are chosen, so any room they take is already off the
  // edit view's first frame.
  auto* edit = new LCocoaEditViewImpl({0, 0, scroll->ClipWidth(), scroll->ClipHeight()}, window, flags);
  scroll->SetSubView(edit);
  edit->Release();  // the scroll view holds it now
  // The content view takes over the reference from new, so the scroll view is not released here as
  // the edit view was.
  LAddToContentView(window, scroll);
  return scroll;
}

LCustomCocoaScrollView* LCreateLayoutEditView(LWindow* window, int id, const LEditFlags& flags) {
  if (!window) return nullptr;
  // The 500 x 30 points become pixels here, since LCreateEditView takes pixels and turns them back
  // into points.
  return LCreateEditView(window, id, flags, LLayoutPlaceholder(window, 500, 30));
}

LCustomCocoaScrollView* LCreateLayoutMultilineEdit(LWindow* window, int id) {
  return LCreateLayoutEditView(window, id, LEditFlagsOf({kLEditViewResizes, kLEditViewBorder, kLEditViewVScroller, kLEditViewDetectLinks}));
}

void LEditViewSetReadOnly(LWindow* window, int id, bool readOnly) {
  if (LCocoaEditViewImpl* edit = LFindEditView(window, id)) edit->SetReadonly(readOnly);
}

// ---- Hyperlinks ----

LCocoaHyperLinkImpl* LFindHyperlink(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  // The kind is tested before the static_cast, which checks nothing itself; another control with
  // this ID gives null.
  return c && c->Kind() == kLControlHyperlink ? static_cast<LCocoaHyperLinkImpl*>(c) : nullptr;
}

namespace {
// The common end of the hyperlink creators; the frame is in points by now. LOpenURL is installed
// as the opener only when none is set, so one set earlier stays. The tag is what LFindHyperlink
// later finds the link by, and the content view takes over the reference.
LCocoaHyperLinkImpl* PlaceLink(LWindow* window, int id, const char* text, const char* url, const LPointRect& frame) {
  if (!window || !window->m_view) return nullptr;
  // Links open addresses through the window layer's opener: checked, and never through a shell.
  if (!LGetURLOpener()) LSetURLOpener(LOpenURL);
  auto* link = new LCocoaHyperLinkImpl(frame, window);
  link->SetTag(id);
  link->SetText(text);
  link->SetURL(url);
  LAddToContentView(window, link);
  return link;
}

// The window layer's alignment (2 right, 1 centre, else left) as the static text counts it.
int ViewAlignment(int alignment) { return alignment == 2 ? 1 : alignment == 1 ? 2 : 0; }
}  // namespace

LCocoaHyperLinkImpl* LCreateLayoutHyperlink(LWindow* window, int id, const char* text) {
  if (!window) return nullptr;
  // This height is in points, so it uses the character height in points: 13 gives 15.99, rounded
  // to 16. The width of 8 only holds until the layout places the link.
  return PlaceLink(window, id, text, "", {0, -300, 8, double(LRoundHalfUp(1.23 * window->m_charHeightPoints))});
}

LCocoaHyperLinkImpl* LCreateHyperlink(LWindow* window, int id, const char* text, const char* url,
                                      const LPixelRect& rect) {
  if (!window) return nullptr;
  // This conversion keeps fractions: at a scale factor of 2, 25 pixels become 12.5 points.
  // LCreateHyperlinkAligned rounds to whole points instead.
  return PlaceLink(window, id, text, url, LPointsOfPixelRect(window, rect));
}

LCocoaHyperLinkImpl* LCreateHyperlinkAligned(LWindow* window, int id, const char* text, const char* url,
                                             int alignment, const LPixelRect& rect) {
  if (!window) return nullptr;
  LCocoaHyperLinkImpl* link = PlaceLink(window, id, text, url, LAlignedPointsOfPixelRect(window, rect));
  // The two numberings swap right and centre: 2 (right) becomes the view's 1, and 1 (centre)
  // becomes its 2. Passed on unmapped, a right-aligned link would come out centred.
  if (link) link->SetLinkAlignment(ViewAlignment(alignment));
  return link;
}

LCocoaHyperLinkImpl* LCreateHyperlinkLine(LWindow* window, int id, const char* text, const char* url,
                                          int alignment, int x, int y, int width) {
  if (!window) return nullptr;
  // The height is in pixels here because the rectangle goes through the pixel conversion next: a
  // character height of 26 pixels gives 31.98, so 32, which is 16 points at a scale factor of 2.
  int height = LRoundHalfUp(1.23 * window->m_charHeightPixels);
  return LCreateHyperlinkAligned(window, id, text, url, alignment, {x, y, width, height});
}

void LHyperLinkSetURL(LWindow* window, int id, const char* url) {
  if (LCocoaHyperLinkImpl* link = LFindHyperlink(window, id)) link->SetURL(url);
}

void LHyperLinkClearURL(LWindow* window, int id) { LHyperLinkSetURL(window, id, ""); }
