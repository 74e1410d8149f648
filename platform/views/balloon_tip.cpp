// Tips: the view's line breaking and sizes, then the panel's places, fit test, placing and showing.
#include "platform/views/balloon_tip.h"

#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/backend/menu_peer.h"
#include "platform/backend/text_wrap.h"
#include "platform/backend/view_peer.h"
#include "platform/views/event_monitor.h"
#include "platform/views/screens.h"
#include "platform/views/view.h"
#include "platform/views/window.h"

namespace {

void MeasureLine(const std::string& line, double* w, double* h) {
  *w = *h = 0;
  // An empty line is measured as one blank to get a line's height, and its width is then set to 0.
  // Without a backend or text metrics both sizes stay 0.
  LBackend* b = LGetBackend();
  if (b && b->TextMetrics()) b->TextMetrics()->MeasureSystemText(line.empty() ? " " : line.c_str(), w, h);
  if (line.empty()) *w = 0;
}

}  // namespace

// ---- The view ----

LCocoaTooltipView::LCocoaTooltipView(const char* text, bool balloon)
    : m_arrowSize(balloon ? 7 : 0), m_textMargin(balloon ? 5 : 2), m_cornerRadius(balloon ? 3 : 0),
      m_balloon(balloon), m_arrowSide(balloon ? kLArrowTop : kLArrowNone) {
  SetText(text);
}

void LCocoaTooltipView::SetText(const char* text) {
  std::string t = text ? text : "";
  // Unchanged text keeps its line breaks, which saves measuring it again.
  if (t == m_text && !m_lines.empty()) return;
  m_text = t;
  Measure();
}

// Greedy wrapping at blanks within the widest width; a word wider than that stands alone.
void LCocoaTooltipView::Measure() {
  m_lines.clear();
  m_textSize = {};
  if (m_text.empty()) return;
  double widest = 0, height = 0;
  auto addLine = [&](const std::string& line) {
    double w, h;
    MeasureLine(line, &w, &h);
    // The height test covers an empty first line, which leaves m_lines empty but has already added
    // height; the next line must still start on a new row.
    if (!m_lines.empty() || height > 0) m_lines += '\n';
    m_lines += line;
    widest = std::max(widest, w);
    height += h;
  };
  auto width = [](const std::string& candidate) {
    double w, h;
    MeasureLine(candidate, &w, &h);
    return w;
  };
  // The helper asks width for candidate lines and hands each finished one to addLine, which
  // gathers the text and its size.
  LWrapAtBlanks(m_text, m_maxTextWidthPts, width, addLine);
  m_textSize = {0, 0, std::min<double>(widest, std::max<double>(m_maxTextWidthPts, widest)), height};
}

// Text of 50 x 10 with a margin of 5 gives 60 x 20. Empty text gives a zero size, not a box made
// of margins alone.
LPointRect LCocoaTooltipView::SizeTextContainer() const {
  if (m_text.empty()) return {};
  return {0, 0, m_textSize.width + 2 * m_textMargin, m_textSize.height + 2 * m_textMargin};
}

// An arrow at the top or bottom adds height and one at the side adds width. A corner arrow adds
// both: 60 x 20 with an arrow of 7 becomes 67 x 27.
LPointRect LCocoaTooltipView::GetSizeWithArrow(int side) const {
  LPointRect c = SizeTextContainer();
  if (m_text.empty()) return {};
  double A = m_arrowSize;
  switch (side) {
    case kLArrowTop: case kLArrowBottom: return {0, 0, c.width, c.height + A};
    case kLArrowTopRight: case kLArrowTopLeft: case kLArrowBottomRight: case kLArrowBottomLeft:
      return {0, 0, c.width + A, c.height + A};
    case kLArrowLeft: case kLArrowRight: return {0, 0, c.width + A, c.height};
    default: return c;
  }
}

// Moves the text box only when the arrow takes room above it or to its left. For the other sides
// the spare room lies below or to the right, so the origin stays at 0.
LPointRect LCocoaTooltipView::TextContainerFrame() const {
  LPointRect c = SizeTextContainer();
  double A = m_arrowSize;
  switch (m_arrowSide) {
    case kLArrowTop: case kLArrowTopRight: c.y = A; break;
    case kLArrowTopLeft: c.x = c.y = A; break;
    case kLArrowBottomLeft: case kLArrowLeft: c.x = A; break;
    default: break;
  }
  return c;
}

LTipPeerContent LCocoaTooltipView::Content() const {
  LTipPeerContent c;
  // Points into m_lines, so the content must be used before the text is next measured.
  c.utf8 = m_lines.c_str();
  c.balloon = m_balloon;
  c.arrowSide = m_arrowSide;
  c.arrowSize = m_arrowSize;
  c.textMargin = m_textMargin;
  c.cornerRadius = m_cornerRadius;
  c.textRect = TextContainerFrame();
  return c;
}

// ---- The panel ----

namespace {
// The arrow side of each place, and the offset of the frame's origin from the anchor in tip
// widths and heights.
struct PlaceRow {
  int arrow;
  double dx, dy;
};
// The position in this table is the place number used throughout the panel. Places 0 to 2 hang
// below the anchor, 3 to 5 stand above it, 6 lies to its right and 7 to its left.
constexpr PlaceRow kPlaces[] = {
    {kLArrowTopLeft, 0, 0},      {kLArrowTop, -0.5, 0},         {kLArrowTopRight, -1, 0},
    {kLArrowBottomLeft, 0, -1},  {kLArrowBottom, -0.5, -1},     {kLArrowBottomRight, -1, -1},
    {kLArrowLeft, 0, -0.5},      {kLArrowRight, -1, -0.5},
};
}  // namespace

LCocoaTooltipImpl::LCocoaTooltipImpl(const char* text, bool balloon) : m_view(text, balloon) {
  if (LBackend* b = LGetBackend()) m_peer = b->CreateTipPeer();
}

// The timer and the press monitor both hold a pointer to this object, so they are stopped before
// it goes.
LCocoaTooltipImpl::~LCocoaTooltipImpl() {
  StopTimer();
  LRemoveMouseMonitor(m_pressMonitor);
  delete m_peer;
}

void LCocoaTooltipImpl::SetText(const char* text) {
  // The old text is copied first, because the view replaces its own and the two are compared
  // afterwards.
  std::string was = m_view.Text();
  m_view.SetText(text);
  if (m_view.Text() == was) return;
  LPointRect size = m_view.GetSize();
  if (size.width >= 1 && size.height >= 1) Update();
}

// Offsets are multiples of the tip's size with its arrow. For a 60 x 27 tip at place 1 and an
// anchor of (100, 200), the frame starts at (70, 200), centred under the anchor. An unknown place
// has no arrow and no offset.
LPointRect LCocoaTooltipImpl::RectAt(int place) const {
  int arrow = place >= 0 && place < 8 ? kPlaces[place].arrow : kLArrowNone;
  LPointRect s = m_view.GetSizeWithArrow(arrow);
  double dx = place >= 0 && place < 8 ? kPlaces[place].dx : 0, dy = place >= 0 && place < 8 ? kPlaces[place].dy : 0;
  return {m_anchorX + dx * s.width, m_anchorY + dy * s.height, s.width, s.height};
}

bool LCocoaTooltipImpl::Fits(int place) const {
  LBackend* b = LGetBackend();
  // With no screen to test against nothing fits, and MoveToScreenPoint then settles on place 0.
  if (!b || b->ScreenCount() == 0) return false;
  // The screen of the parent window (the one the user looks at), else the primary.
  int screen = m_parent ? b->ScreenForRect(m_parent->Frame()) : 0;
  LPointRect f = b->Screen(screen).frame, r = RectAt(place);
  // Edges that touch the screen's edge still count as fitting.
  return r.x >= f.x && r.y >= f.y && r.x + r.width <= f.x + f.width && r.y + r.height <= f.y + f.height;
}

void LCocoaTooltipImpl::MoveToScreenPoint(double x, double y) {
  if (m_view.Text().empty()) return;
  m_anchorX = x;
  m_anchorY = y;
  // The current place is kept while it fits, so a moving tip doesn't jump from side to side.
  // Otherwise the first fitting place from 0 to 5 is taken, or place 0 if none fits; the side
  // places 6 and 7 are not searched.
  if (!Fits(m_place)) {
    int chosen = 0;
    for (int p = 0; p < 6; ++p)
      if (p != m_place && Fits(p)) {
        chosen = p;
        break;
      }
    m_place = chosen;
  }
  Update();
}

void LCocoaTooltipImpl::MoveToScreenPixel(int x, int y) {
  if (m_view.Text().empty()) return;
  // The pixel is converted as a 1 x 1 rectangle, whose origin is the point wanted.
  LPointRect p = LScreenRectFromPixels({x, y, x + 1, y + 1}, nullptr);
  MoveToScreenPoint(p.x, p.y);
}

void LCocoaTooltipImpl::MoveToControl(LCocoaView* control) {
  if (m_view.Text().empty() || !control) return;
  m_control = control;
  LCocoaWindow* w = control->Window();
  double X = 0, Y = 0;
  // Adds up the frame origins below the content view, then the window's. A control at (10, 20) in
  // a box at (30, 40) of a window at (200, 100) ends at (240, 160).
  for (LCocoaView* v = control; v && !v->IsWindowContentView(); v = v->Superview()) {
    X += v->Frame().x;
    Y += v->Frame().y;
  }
  if (w) {
    X += w->Frame().x;
    Y += w->Frame().y;
  }
  double W = control->Frame().width, H = control->Frame().height;
  const struct {
    double x, y;
    // Tried in this order: centred below the control, centred above it, to its left, then to its
    // right. Each anchor is the middle of the edge the arrow points at.
    int place;
  } tries[] = {{X + W / 2, Y + H, 1}, {X + W / 2, Y, 4}, {X, Y + H / 2, 7}, {X + W, Y + H / 2, 6}};
  for (const auto& t : tries) {
    m_anchorX = t.x;
    m_anchorY = t.y;
    m_place = t.place;
    if (Fits(t.place)) {
      Update();
      return;
    }
  }
  // No side had room, so the tip is anchored at the control's centre and the general search picks
  // a place.
  MoveToScreenPoint(X + W / 2, Y + H / 2);
}

void LCocoaTooltipImpl::Update() {
  // The arrow side is set before Content is taken, since the text rectangle sent to the peer
  // depends on it.
  m_view.SetArrowSide(m_place >= 0 && m_place < 8 ? kPlaces[m_place].arrow : kLArrowNone);
  m_frame = RectAt(m_place);
  if (!m_peer) return;
  m_peer->SetContent(m_view.Content());
  m_peer->SetFrame(m_frame);
}

// Needs a visible parent and some text. While a modal window is up, only its own tips and those of
// floating panels appear.
void LCocoaTooltipImpl::Show() {
  if (!m_parent || !m_parent->IsVisible() || m_view.Text().empty()) return;
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  bool floating = m_parent->IsPanel() && static_cast<LCocoaPanelImpl*>(m_parent)->IsFloatingPanel();
  if (modal && modal != m_parent && !floating) return;
  // Showing a tip again restarts its time, so the old timer must not fire early.
  StopTimer();
  if (LBackend* b = LGetBackend()) m_timer = b->AddTimer(kHideAfterMs, this);
  if (m_peer) m_peer->Show(m_parent->Peer());
  m_shown = true;
  // Any press in the program hides the tip (once, however often it is shown).
  if (!m_pressMonitor)
    m_pressMonitor = LAddLocalMouseMonitor(kLMonitorPress, [this](LWindowPeerClient*, const LMouseEventData&) { Hide(); });
}

void LCocoaTooltipImpl::Hide() {
  m_shown = false;
  StopTimer();
  if (m_peer) m_peer->Hide();
  LRemoveMouseMonitor(m_pressMonitor);
  // Zero lets the next Show add a new monitor.
  m_pressMonitor = 0;
}

void LCocoaTooltipImpl::StopTimer() {
  if (!m_timer) return;
  if (LBackend* b = LGetBackend()) b->CancelTimer(m_timer);
  m_timer = 0;
}

void LCocoaTooltipImpl::OnTimer(uint64_t) {
  // Cleared first so that Hide doesn't try to cancel the timer that has just fired.
  m_timer = 0;
  Hide();
}
