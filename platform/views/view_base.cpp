// LCocoaViewBase: handlers, then mouse events, keys and modifier changes; then point conversion
// and the window content view.
#include "platform/views/view_base.h"

#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/background_painter.h"
#include "platform/views/controls.h"
#include "platform/views/key_values.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/paint_control.h"
#include "platform/views/scroll_view.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

namespace {
LCocoaViewBase* g_viewBaseDraggedView = nullptr;  // not retained; cleared when the view goes
uint32_t g_lastKey = 0;
bool g_lastCapsLock = false;

LControlPeer* MakePeer(LControlKind kind, LControlPeerClient* client, const LPointRect& frame) {
  LBackend* backend = LGetBackend();
  return backend ? backend->CreateControlPeer(kind, client, frame) : nullptr;
}

LMouseHandler* CapturingHandler() { return LCocoaMouseCaptureImpl::SharedMouseCapture().GetCapture(); }

// The key-value bit of each modifier, in the order changes are reported.
struct ModifierBit {
  uint32_t event;
  uint32_t keyValue;
};
constexpr ModifierBit kModifierOrder[] = {
    {kKeyModCtrl, kLKeyCommand},
    {kKeyModShift, kLKeyShift},
    {kKeyModAlt, kLKeyOption},
    {kKeyModSuper, kLKeyControl},
};
constexpr uint32_t kFourModifiers = kLKeyCommand | kLKeyShift | kLKeyOption | kLKeyControl;
}  // namespace

LCocoaViewBase::LCocoaViewBase(const LPointRect& frame) : LCocoaView(frame) {}

LCocoaViewBase::LCocoaViewBase(const LPointRect& frame, LControlKind kind)
    : LCocoaView(frame, MakePeer(kind, this, frame)) {
  m_controlPeer = static_cast<LControlPeer*>(Peer());
}

LCocoaViewBase::~LCocoaViewBase() {
  if (m_mouseHandler) m_mouseHandler->Detach();
  m_mouseHandler = nullptr;
  m_keyHandler = nullptr;
  m_dragSource = nullptr;
  if (m_dropTarget) SetDropTarget(nullptr);  // a drag over the view ends with it
  m_dragDropHandler = nullptr;
  if (g_viewBaseDraggedView == this) g_viewBaseDraggedView = nullptr;
}

LViewWindow* LCocoaViewBase::LlibWindow() const {
  for (const LCocoaView* v = this; v; v = v->Superview())
    if (v->IsWindowContentView()) return LWindowOfContentView(const_cast<LCocoaView*>(v));
  return nullptr;
}

void LCocoaViewBase::SetMouseHandler(LMouseHandler* handler) {
  if (handler == m_mouseHandler) return;
  // The handler replaced is no longer hooked here and must not come back to this view.
  if (LMouseHandler* old = m_mouseHandler; old && old->m_view == this) {
    m_mouseHandler = nullptr;
    old->m_view = nullptr;
  }
  m_mouseHandler = handler;
  // The new handler has not heard of the pointer yet.
  m_mouseIn = false;
  if (handler && m_controlPeer && m_controlPeer->PointerInside()) {
    LMouseEventData entered;
    entered.kind = kLMouseEntered;
    MouseEntered(entered);
  }
}

void LCocoaViewBase::SetKeyHandler(LKeyHandler* handler) {
  if (handler == m_keyHandler || !handler || !m_keyHandler) m_keyHandler = handler;
}

bool LCocoaViewBase::AcceptsFirstResponder() const {
  if (m_mouseHandler || m_keyHandler) return true;
  // A view of a window owned by a window in the main window whose content view takes keys,
  // unless this view's window is the modal one.
  LCocoaWindow* own = Window();
  LViewWindow* window = LlibWindow();
  if (!own || !window || !window->m_view) return false;
  auto* owner = reinterpret_cast<LViewWindow*>(
      LAssociatedData::GetDataForObject(window->m_view, &kLOwnerWindowKey));
  if (!owner || !owner->m_view || !owner->m_view->IsWindowContentView()) return false;
  if (LCocoaApplication::Shared().ModalWindow() == own) return false;
  return static_cast<LCocoaWindowContentView*>(owner->m_view)->KeyHandler() != nullptr;
}

LCocoaViewBase* LCocoaViewBase::DraggedView() { return g_viewBaseDraggedView; }

// ---- Mouse events ----

void LCocoaViewBase::HandleMouseEvent(const LMouseEventData& event) {
  // A press makes a view that takes keys the first responder, before the view sees the press.
  Retain();
  if (event.kind == kLMouseDown && AcceptsFirstResponder() && IsEnabled()) {
    // A text input being edited ends its edit (and sends its command) before it loses the focus.
    LoseEditControlFocus();
    if (LCocoaWindow* w = Window(); w && w->FirstResponder() != this) w->MakeFirstResponder(this);
  }
  bool right = event.button == 1;
  switch (event.kind) {
    case kLMouseDown: right ? RightMouseDown(event) : MouseDown(event); break;
    case kLMouseUp: right ? RightMouseUp(event) : MouseUp(event); break;
    case kLMouseMoved: MouseMoved(event); break;
    case kLMouseDragged: MouseDragged(event); break;
    case kLMouseEntered: MouseEntered(event); break;
    case kLMouseExited: MouseExited(event); break;
    case kLMouseScroll: ScrollWheel(event); break;
  }
  Release();
}

bool LCocoaViewBase::EventAllowedWhileModal() const {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  LCocoaWindow* own = Window();
  if (!modal || modal == own || !modal->IsKeyWindow()) return true;
  // The modal window may own this view's window (a tip or panel it opened).
  LViewWindow* window = LlibWindow();
  LViewWindow* modalObject = modal->ContentView() ? LWindowOfContentView(modal->ContentView()) : nullptr;
  if (!window || !window->m_view || !modalObject) return false;
  return reinterpret_cast<LViewWindow*>(LAssociatedData::GetDataForObject(
             window->m_view, &kLOwnerWindowKey)) == modalObject;
}

void LCocoaViewBase::MouseDown(const LMouseEventData& event) {
  LoseEditControlFocus();
  g_viewBaseDraggedView = nullptr;
  if (HandlerActive()) {
    m_mouseDown = true;
    LDispatchMouseEvent(m_mouseHandler, this, event);
  }
}

void LCocoaViewBase::RightMouseDown(const LMouseEventData& event) {
  g_viewBaseDraggedView = nullptr;
  if (HandlerActive()) {
    m_mouseDown = true;
    LDispatchMouseEvent(m_mouseHandler, this, event);
  }
}

void LCocoaViewBase::MouseUp(const LMouseEventData& event) { ButtonUp(event, true); }
void LCocoaViewBase::RightMouseUp(const LMouseEventData& event) { ButtonUp(event, false); }

void LCocoaViewBase::ButtonUp(const LMouseEventData& event, bool left) {
  if (LMouseHandler* capture = CapturingHandler()) {
    g_viewBaseDraggedView = nullptr;
    m_mouseDown = false;
    LDispatchMouseEvent(capture, this, event);
    return;
  }
  if (!m_mouseDown || !HandlerActive()) return;
  m_mouseDown = false;
  LDispatchMouseEvent(m_mouseHandler, this, event);
  if (left && m_mouseDragging) {
    g_viewBaseDraggedView = nullptr;
    m_mouseDragging = false;
    // The pointer was let go outside: the leave held back during the drag comes now.
    if (!m_mouseIn && m_mouseHandler) m_mouseHandler->OnMouseLeave();
  }
}

void LCocoaViewBase::MouseMoved(const LMouseEventData& event) {
  if (!EventAllowedWhileModal()) return;
  if (HandlerActive()) LDispatchMouseEvent(m_mouseHandler, this, event);
}

void LCocoaViewBase::MouseDragged(const LMouseEventData& event) {
  if (LMouseHandler* capture = CapturingHandler()) {
    g_viewBaseDraggedView = this;
    LDispatchMouseEvent(capture, this, event);
    return;
  }
  if (!m_mouseDown || !HandlerActive()) return;
  m_mouseDragging = true;
  g_viewBaseDraggedView = this;
  if (!m_dragSource) {
    // A content view around this view that offers drags is the drag's source.
    for (LCocoaView* v = Superview(); v; v = v->Superview()) {
      if (!v->IsWindowContentView()) continue;
      auto* content = static_cast<LCocoaViewBase*>(v);
      if (content->DragSource()) g_viewBaseDraggedView = content;
      break;
    }
  }
  LDispatchMouseEvent(m_mouseHandler, this, event);
}

void LCocoaViewBase::MouseEntered(const LMouseEventData& event) {
  // A second enter without a leave between (a screen may send one when a grab ends) is no news.
  if (!EventAllowedWhileModal() || !HandlerActive() || m_mouseIn) return;
  m_mouseIn = true;
  if (g_viewBaseDraggedView && g_viewBaseDraggedView != this) return;
  m_mouseHandler->OnMouseEnter();
}

void LCocoaViewBase::MouseExited(const LMouseEventData& event) {
  if (!EventAllowedWhileModal() || !HandlerActive() || !m_mouseIn) return;
  m_mouseIn = false;
  if (g_viewBaseDraggedView && g_viewBaseDraggedView != this) return;
  if (!m_mouseDragging) m_mouseHandler->OnMouseLeave();
}

void LCocoaViewBase::ScrollWheel(const LMouseEventData& event) {
  if (HandlerActive()) LDispatchMouseEvent(m_mouseHandler, this, event);
  // Then the scroll view around the view scrolls, as the platform passes the wheel on.
  for (LCocoaView* v = Superview(); v; v = v->Superview()) {
    if (!v->IsScrollView()) continue;
    LMouseEventData there = event;
    LConvertPoint(this, v, &there.x, &there.y);
    static_cast<LCustomCocoaScrollView*>(v)->ScrollWheel(there);
    break;
  }
}

void LCocoaViewBase::DraggingSessionEnded(const LMouseEventData* leftRelease) {
  bool wasDown = m_mouseDown;
  m_mouseDown = false;
  m_mouseDragging = false;
  if (g_viewBaseDraggedView == this) g_viewBaseDraggedView = nullptr;
  if (wasDown && leftRelease && HandlerActive()) LDispatchMouseEvent(m_mouseHandler, this, *leftRelease);
}

// ---- Keys ----

bool LCocoaViewBase::HandleKeyDown(const LKeyEventData& event) {
  LPaintControl* control = KeyControl();
  if (!control && !(m_keyHandler && IsEnabled())) return false;
  LKey key = LKeyFromEvent(event);
  uint16_t ch = 0;
  if (control) {
    if (event.isRepeat) return control->OnKeyRepeat(key.value);
    if (control->OnKeyDown(key.value)) return true;
    if (key.value & kLKeyCommand) return false;
    ch = LKeyCharacter(key);
    // Only characters that fit the 8-bit operation reach it.
    return ch > 0 && ch < 0x100 && control->OnChar(static_cast<char>(ch));
  }
  g_lastKey = key.value;
  bool handled = event.isRepeat ? m_keyHandler->OnKeyRepeat(key.value) : m_keyHandler->OnKeyDown(key.value);
  if (handled) return true;
  if (key.value & kLKeyCommand) return false;
  ch = LKeyCharacter(key);
  return ch > 0 && ch < 0x100 && m_keyHandler->OnChar(static_cast<char>(ch));
}

bool LCocoaViewBase::HandleKeyUp(const LKeyEventData& event) {
  LKey key = LKeyFromEvent(event);
  if (LPaintControl* control = KeyControl()) return control->OnKeyUp(key.value);
  if (!m_keyHandler || !IsEnabled()) return false;
  if (key.value & ~kLKeyModifierMask) g_lastKey &= kLKeyModifierMask;
  return m_keyHandler->OnKeyUp(key.value & ~kLKeyModifierMask);
}

bool LCocoaViewBase::FlagsChanged(uint32_t modifiers) {
  uint32_t now = 0;
  for (const ModifierBit& m : kModifierOrder)
    if (modifiers & m.event) now |= m.keyValue;
  uint32_t before = g_lastKey & kFourModifiers;
  g_lastKey = (g_lastKey & ~kFourModifiers) | now;
  if (modifiers & kKeyModCapsLock) g_lastCapsLock = true;
  if (!m_keyHandler || !IsEnabled()) return false;
  for (const ModifierBit& m : kModifierOrder) {
    if ((before & m.keyValue) == (now & m.keyValue)) continue;
    return (now & m.keyValue) ? m_keyHandler->OnKeyDown(m.keyValue) : m_keyHandler->OnKeyUp(m.keyValue);
  }
  return false;
}

uint32_t LCocoaViewBase::LastKeyPressed() { return g_lastKey; }

// ---- Point conversion ----

namespace {
// The point in the window's content coordinates.
void ToWindow(const LCocoaView* view, double* x, double* y) {
  for (const LCocoaView* v = view; v && v->Superview(); v = v->Superview()) {
    double ox = 0, oy = 0;
    v->Superview()->BoundsOrigin(&ox, &oy);
    *x += v->Frame().x - ox;
    *y += v->Frame().y - oy;
  }
}
}  // namespace

void LConvertPoint(const LCocoaView* from, const LCocoaView* to, double* x, double* y) {
  if (from == to) return;
  ToWindow(from, x, y);
  double tx = 0, ty = 0;
  ToWindow(to, &tx, &ty);
  *x -= tx;
  *y -= ty;
}

// ---- Content view ----

void LCocoaWindowContentView::DrawRect(cairo_t* cr) {
  if (!cr) return;
  if (LWindowBackgroundPainter* painter = LBackgroundPainterOfView(this)) {
    painter->DrawBackground(cr, {0, 0, Frame().width, Frame().height});
    return;
  }
  if (m_opaque) LFillWindowBackground(cr, {0, 0, Frame().width, Frame().height});
}

void LCocoaWindowContentView::FrameDidChange() {
  // Setting the frame it has already is no change.
  if (Frame() == m_lastFrame) return;
  m_lastFrame = Frame();
  if (LWindowBackgroundPainter* painter = LBackgroundPainterOfView(this)) {
    painter->MarkForMeasuring();
    painter->UpdateSize();
  }
}

LCocoaWindowContentView::LCocoaWindowContentView(const LPointRect& frame, LViewWindow* window)
    : LCocoaViewBase(frame) {
  LSetWindowOfContentView(this, window);
}

LCocoaWindowContentView::~LCocoaWindowContentView() {
  for (LCocoaView* g : m_radioGroups) g->Release();
}

void LCocoaWindowContentView::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  PassEnabledToSubviews(enabled, LEnabledSubviews::kAnswering, m_disabledChildren);
  SetNeedsDisplay();
}

bool LCocoaWindowContentView::IsEnabled() const {
  if (!m_parentEmbedded) return m_enabled;
  // A scroll view answers for its document, which this view may be: its holder is asked instead.
  LCocoaView* parent = Superview();
  if (parent && parent->IsScrollView()) parent = parent->Superview();
  if (parent && parent->AnswersEnabled()) return m_enabled && parent->IsEnabled();
  return m_enabled;
}

void LCocoaWindowContentView::SetCurrentRadioButtonGroup(LCocoaView* group) {
  if (!group) return;
  if (std::find(m_radioGroups.begin(), m_radioGroups.end(), group) == m_radioGroups.end()) {
    group->Retain();
    m_radioGroups.push_back(group);
  }
  m_radioGroup = group;
}
