// LEmbeddedWindow: attaching and creating, placing and the scrolling layout, then teardown.
#include "ui/window/embedded_window.h"

#include <algorithm>
#include <cmath>

#include "platform/views/associated_data.h"
#include "platform/views/background_painter.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/notify_dispatcher.h"
#include "platform/views/window.h"

// Hosts a page as views inside another window rather than in a platform window of its own. Attach
// builds the content view, inside a scroll view if scrollers are asked for, and registers the page
// with the parent's window delegate. The creating methods attach first, then run OnCreate and set
// m_created; until that is set, SetRect only moves the views. After it, SetRect also calls OnSize,
// which arranges the layout table and sets the size to scroll over. Destroy undoes all this in an
// order that keeps the views alive until the page has let go of them.
LEmbeddedWindow::LEmbeddedWindow(LScrollers scrollers) : m_scrollers(scrollers) {
  m_horizontalScroller = (scrollers & kLHorizontalScroller) != 0;
  m_verticalScroller = (scrollers & kLVerticalScroller) != 0;
  m_topLevel = false;
}

// In a destructor virtual calls no longer reach derived classes, so a page whose own OnDestroy
// must run has to be destroyed before this point.
LEmbeddedWindow::~LEmbeddedWindow() {
  if (m_view) Destroy();
}

// Turns the scroller's width from points into pixels: 15 points at a scale of 2 would be 30.
// Without a view the scale counts as 1.
int LEmbeddedWindow::ScrollerWidthPixels() const {
  double s = m_view ? LViewBackingScale(m_view) : 1.0;
  return static_cast<int>(LCustomCocoaScrollView::kScrollerWidth * s);
}

void LEmbeddedWindow::Attach(LWindow* parent) {
  // A second call on an attached page does nothing, and neither does a parent that has no view
  // yet.
  if (!parent || !parent->m_view || m_view) return;
  LCocoaView* parentView = parent->m_view;
  auto* content = new LCocoaWindowContentView({0, 0, 0, 0}, nullptr);
  content->SetIsParentEmbeddedWindow(true);
  LCocoaView* outer = content;
  if (Scrolls()) {
    m_outerScroll = new LCustomCocoaScrollView({0, 0, 0, 0}, -1);
    m_outerScroll->SetHasScrollers(m_scrollers);
    m_outerScroll->SetSubView(content);
    outer = m_outerScroll;
    m_scrollView = m_outerScroll;
  }
  parentView->AddSubview(outer);
  if (m_outerScroll) m_outerScroll->Release();  // the parent's view keeps it
  SetContentView(content);
  content->Release();
  if (m_outerScroll) m_scrollObject.BindToScrollView(parent, m_outerScroll, content);

  // A page over a see-through parent, or over one that paints its own background, lets that
  // background show.
  if (LBackgroundPainterOfView(parentView)) m_opaque = false;
  if (!parent->m_topLevel && parentView->IsWindowContentView() &&
      !static_cast<LCocoaWindowContentView*>(parentView)->IsOpaque())
    m_opaque = false;
  content->SetOpaque(m_opaque);

  LCocoaWindow* platform = parentView->Window();
  // Leaving here keeps the views in the parent but m_parent unset, so SetRect and
  // RelayoutToContent do nothing.
  if (!platform || !platform->Delegate()) return;
  m_platformWindow = platform;
  m_manager = platform->Delegate();
  // Retained because Destroy still needs the manager to take the page off its list; the matching
  // release is there.
  m_manager->Retain();
  m_manager->AddEmbeddedWindow(this);

  LSetWindowOfContentView(content, this);
  SetOwner(parent);
  m_parent = parent;
  m_charWidthPixels = m_manager->CharWidthPixels();
  m_charHeightPixels = m_manager->CharHeightPixels();
  m_charWidthPoints = m_manager->CharWidthPoints();
  m_charHeightPoints = m_manager->CharHeightPoints();
  // Queued, not run at once, because OnCreate has not made the controls yet.
  QueueCommand(kLCmdReady);
}

// Gives the page no size: its first layout comes with the next SetRect, which can call OnSize now
// that m_created is set.
void LEmbeddedWindow::Create(LWindow* parent) {
  Attach(parent);
  OnCreate();
  m_created = true;
  AssignMnemonics();
  UpdateCommandStates();
}

void LEmbeddedWindow::CreateAt(LWindow* parent, int width, int height) {
  Attach(parent);
  CreateAtSize(width, height);
}

// The first SetRect only sizes the views, as m_created is still false, so OnCreate finds a page of
// the right size. The second one lays out the controls that OnCreate made.
void LEmbeddedWindow::CreateAtSize(int width, int height) {
  SetRect(0, 0, width, height);
  OnCreate();
  m_created = true;
  SetRect(0, 0, width, height);
  AssignMnemonics();
  UpdateCommandStates();
}

// The template's layout runs before the page is sized, so that its table can be measured. The
// larger size wins: a template width of 300 at a scale of 2 gives 600, but a table 640 wide makes
// the page 640.
void LEmbeddedWindow::CreateFromTemplate(LWindow* parent, const LDialogTemplate& t) {
  m_templateBuilt = true;
  Attach(parent);
  if (t.layout) t.layout(this, 0, 0, false);
  int tableWidth = 0, tableHeight = 0;
  if (m_layout.HasRows()) MeasureLayout(&tableWidth, &tableHeight);
  double s = GetBackingScaleFactor();
  int width = std::max(static_cast<int>(t.width * s), tableWidth);
  int height = std::max(static_cast<int>(t.height * s), tableHeight + GetBottomMargin());
  if (Scrolls()) m_scrollObject.SetScrollSize(width, height);
  CreateAtSize(width, height);
}

void LEmbeddedWindow::SetRect(int x, int y, int width, int height) {
  if (!m_parent || !m_view) return;
  int sw = ScrollerWidthPixels();
  bool vShown = false, hShown = false;
  if (m_scrollObject.IsBound()) {
    m_scrollObject.SetRect(x, y, width, height);
    vShown = m_scrollObject.m_scrollView->VerticalScrollerShown();
    hShown = m_scrollObject.m_scrollView->HorizontalScrollerShown();
    if (vShown) width -= sw;
    if (hShown) height -= sw;
  } else {
    // The rectangle comes in pixels, while a view's frame is in points.
    double s = LViewBackingScale(m_view);
    m_view->SetFrame({x / s, y / s, width / s, height / s});
  }
  if (!m_created) return;
  OnSize(0, 0, width, height);
  if (!m_scrollObject.IsBound()) return;
  // Laying out may have made a scroller appear or go: give its width back or take it.
  bool vNow = m_scrollObject.m_scrollView->VerticalScrollerShown();
  bool hNow = m_scrollObject.m_scrollView->HorizontalScrollerShown();
  if (vNow == vShown && hNow == hShown) return;
  // Starting from a width of 400 with scrollers 15 wide, a vertical scroller that has just
  // appeared leaves 385; one that has gone gives 15 back.
  width += (vShown ? sw : 0) - (vNow ? sw : 0);
  height += (hShown ? sw : 0) - (hNow ? sw : 0);
  OnSize(0, 0, width, height);
}

int LEmbeddedWindow::GetVisibleWidth() const {
  int w = 0;
  if (m_scrollObject.IsBound())
    m_scrollObject.GetFrame(nullptr, nullptr, &w, nullptr);
  else
    GetClientSize(&w, nullptr);
  return w;
}

int LEmbeddedWindow::GetVisibleHeight() const {
  int h = 0;
  if (m_scrollObject.IsBound())
    m_scrollObject.GetFrame(nullptr, nullptr, nullptr, &h);
  else
    GetClientSize(nullptr, &h);
  return h;
}

void LEmbeddedWindow::GetScrollSize(int* width, int* height) const {
  if (m_scrollObject.IsBound()) {
    if (width) *width = m_scrollObject.m_scrollWidth;
    if (height) *height = m_scrollObject.m_scrollHeight;
    return;
  }
  GetClientSize(width, height);
}

void LEmbeddedWindow::SetContentSize(int width, int height) {
  if (!Scrolls()) {
    LWindow::SetContentSize(width, height);
    return;
  }
  // Zero stands for the owner's client size, and only the dimension that is zero is replaced.
  if (width == 0 || height == 0) {
    int ow = 0, oh = 0;
    if (LWindow* owner = Owner()) owner->GetClientSize(&ow, &oh);
    if (width == 0) width = ow;
    if (height == 0) height = oh;
  }
  m_scrollObject.SetScrollSize(width, height);
}

// Runs the layout again at the present size: the scrolled size for a scrolling page, otherwise the
// frame turned back into pixels.
void LEmbeddedWindow::RelayoutToContent() {
  if (!m_created || !m_parent || !m_view) return;
  int w = 0, h = 0;
  if (Scrolls()) {
    w = m_scrollObject.m_scrollWidth;
    h = m_scrollObject.m_scrollHeight;
  } else {
    double s = LViewBackingScale(m_view);
    w = static_cast<int>(m_view->Frame().width * s);
    h = static_cast<int>(m_view->Frame().height * s);
  }
  if (w > 0 || h > 0) OnSize(0, 0, w, h);
}

// The first Arrange also yields the table's minimum size, which decides whether scrollers are
// needed; the second fits the table into the room they leave. With 400 by 300 visible, 350 by 500
// needed and a vertical scroller 15 wide, the table is arranged at 385 by 300 and the page scrolls
// over 385 by 500.
void LEmbeddedWindow::OnSize(int, int, int width, int height) {
  if (!m_layout.HasRows()) return;
  int visibleW = GetVisibleWidth(), visibleH = GetVisibleHeight();
  // A page is always laid out at its own origin.
  m_layout.Arrange(this, 0, 0, width, height);
  // What the table needs, laid out from the page's origin.
  int neededW = m_layout.m_geometry.minWidth;
  int neededH = m_layout.m_geometry.minHeight;
  int usableW = visibleW, usableH = visibleH;
  if (Scrolls()) {
    int sw = ScrollerWidthPixels();
    bool vertical = (m_scrollers & kLVerticalScroller) && neededH > visibleH;
    bool horizontal = (m_scrollers & kLHorizontalScroller) && neededW > visibleW;
    if (vertical) usableW = visibleW - sw;
    if (horizontal) usableH = visibleH - sw;
    if (horizontal || vertical) {
      m_layout.Arrange(this, 0, 0, usableW, usableH);
    }
  }
  int scrollW = std::max(neededW, usableW), scrollH = std::max(neededH, usableH);
  int currentW = 0, currentH = 0;
  GetScrollSize(&currentW, &currentH);
  // Set only on a change, so a settled layout does not resize the page again.
  if (scrollW != currentW || scrollH != currentH) SetContentSize(scrollW, scrollH);
}

// Inside a modal window the code goes to that window, which ends as a whole; otherwise only this
// page is destroyed.
void LEmbeddedWindow::EndDialog(int code) {
  LWindow* top = m_parent ? m_parent->GetTopLevelWindow() : nullptr;
  if (top && top != this && top->m_modal) {
    top->EndDialog(code);
    return;
  }
  Destroy();
}

void LEmbeddedWindow::EnableWindow(bool enabled) {
  LCocoaView* outer = m_outerScroll ? static_cast<LCocoaView*>(m_outerScroll) : m_view;
  if (!outer) return;
  outer->SetEnabled(enabled);
  outer->SetNeedsDisplay();
}

// OnDestroy and the notification run first, while the views and the children are still there to be
// read.
void LEmbeddedWindow::Destroy() {
  if (!m_view) return;
  m_closing = true;
  OnDestroy();
  LCocoaView* view = m_view;
  // This reference keeps the view alive after it leaves its parent, as it is still needed below to
  // clear its link to this page.
  view->Retain();
  LCocoaApplication::Shared().Notifications().Post(kLMacWindowDestroyNotification, view);
  // Editing inside the page ends before its views go.
  if (m_platformWindow) {
    // The walk starts at the focused view and goes up, so a control deep inside the page is found,
    // while focus elsewhere in the window is left alone.
    for (LCocoaView* v = m_platformWindow->FirstResponder(); v; v = v->Superview())
      if (v == view) {
        m_platformWindow->MakeFirstResponder(nullptr);
        break;
      }
  }
  DropBubbleTip();
  view->RemoveFromSuperview();
  DeleteChildren();
  if (m_manager) m_manager->RemoveEmbeddedWindow(this);
  SetOwner(nullptr);
  m_parent = nullptr;
  if (m_outerScroll) {
    m_outerScroll->RemoveFromSuperview();
    m_scrollObject.Unbind();
    m_outerScroll = nullptr;  // the parent's view held it
    m_scrollView = nullptr;
  }
  LSetWindowOfContentView(view, nullptr);
  SetContentView(nullptr);
  view->Release();
  m_closing = false;
  m_created = false;
  if (m_manager) m_manager->Release();
  m_manager = nullptr;
  m_platformWindow = nullptr;
}
