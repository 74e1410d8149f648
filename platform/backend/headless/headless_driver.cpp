/*
 * Plays a user against the headless backend: most actions become input records on the backend's
 * queue, and Settle then runs the loop until it reports nothing more to do. Activation, commands,
 * control clicks and drops call the peer, view or drop client directly instead. The pointer calls
 * share one state, g_pointer, so a press goes to whatever view the last move found, and a release
 * to the view that took the press. Rendering stands apart from input and paints a view through
 * cairo into memory.
 */
#include "platform/backend/headless/headless_driver.h"

#include <cairo.h>

#include <cstring>

#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/views/key_values.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/scroll_view.h"
#include "platform/views/view.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

namespace {
// The cast relies on the window's peer having been made by the headless backend. A null window
// gives a null peer.
LHeadlessWindowPeer* PeerOf(LCocoaWindow* window) {
  return window ? static_cast<LHeadlessWindowPeer*>(window->Peer()) : nullptr;
}

// The key symbol of the same key with no modifier, on the current layout.
uint32_t BaseKeysym(uint32_t keysym) {
  uint16_t ch = LCharacterForKeysym(keysym);
  const LKeyboardLayoutTable* layout = LGetKeyboardLayoutData();
  // Symbols that map to no character, and those with a key number of their own, stay as they are,
  // as does every symbol when there is no layout.
  if (!ch || !layout || LKeyNumberForKeysym(keysym) >= 0) return keysym;
  for (int k = 0; k < LKeyboardLayoutTable::kKeys; ++k)
    if (layout->plain[k] == ch || layout->shifted[k] == ch) {
      // Both levels are searched but the plain one is returned: with 'a' plain and 'A' shifted on
      // one key, the symbol for 'A' comes back as 0x61.
      uint16_t base = layout->plain[k];
      // Latin-1 characters are their own key symbols; others carry the Unicode flag, so character
      // 0x0416 becomes 0x01000416.
      return base < 0x100 ? base : (0x01000000u | base);
    }
  return keysym;
}

LHeadlessInput KeyInput(LHeadlessInput::Kind kind, LCocoaWindow* window, uint32_t keysym,
                        uint32_t modifiers) {
  LHeadlessInput in = LHeadlessInput::Of(kind, PeerOf(window));
  in.key.keysym = keysym;
  in.key.baseKeysym = BaseKeysym(keysym);
  in.key.modifiers = modifiers;
  return in;
}
}  // namespace

LHeadlessBackend* LHeadlessDriver::Backend() {
  LBackend* b = LGetBackend();
  // The name check has to come before the downcast, since another backend may be installed.
  // Callers treat null as "do nothing".
  return (b && strcmp(b->Name(), "headless") == 0) ? static_cast<LHeadlessBackend*>(b) : nullptr;
}

void LHeadlessDriver::Settle() {
  LHeadlessBackend* b = Backend();
  if (!b) return;
  b->HoldScript(true);
  // Work that a handler queues is run in the same call, so a handler that always queues more would
  // keep this loop from ending.
  while (b->RunOnce(0)) {
  }
  b->HoldScript(false);
}

void LHeadlessDriver::ClickCloseBox(LCocoaWindow* window) {
  if (LHeadlessBackend* b = Backend()) b->QueueInput(LHeadlessInput::Of(LHeadlessInput::kClose, PeerOf(window)));
  Settle();
}

void LHeadlessDriver::QueueKeyDown(LCocoaWindow* window, uint32_t keysym, uint32_t modifiers) {
  // There is no Settle here, so the press stays queued until the caller runs the loop.
  if (LHeadlessBackend* b = Backend()) b->QueueInput(KeyInput(LHeadlessInput::kKeyDown, window, keysym, modifiers));
}

void LHeadlessDriver::QueueModifiers(LCocoaWindow* window, uint32_t modifiers) {
  if (LHeadlessBackend* b = Backend()) b->QueueInput(KeyInput(LHeadlessInput::kModifiers, window, 0, modifiers));
}

void LHeadlessDriver::PressKey(LCocoaWindow* window, uint32_t keysym, uint32_t modifiers) {
  LHeadlessBackend* b = Backend();
  if (!b) return;
  // Press and release are both queued before the loop runs, so the release is already waiting
  // while the press is handled.
  b->QueueInput(KeyInput(LHeadlessInput::kKeyDown, window, keysym, modifiers));
  b->QueueInput(KeyInput(LHeadlessInput::kKeyUp, window, keysym, modifiers));
  Settle();
}

void LHeadlessDriver::Activate(LCocoaWindow* window) {
  // The peer is asked directly, not through the input queue; Settle then runs whatever that set
  // off.
  if (LHeadlessWindowPeer* p = PeerOf(window)) p->MakeKey();
  Settle();
}

void LHeadlessDriver::MoveWindow(LCocoaWindow* window, const LPointRect& frame) {
  LHeadlessBackend* b = Backend();
  if (!b) return;
  LHeadlessInput in = LHeadlessInput::Of(LHeadlessInput::kFrame, PeerOf(window));
  in.frame = frame;
  b->QueueInput(in);
  Settle();
}

void LHeadlessDriver::Miniaturize(LCocoaWindow* window) {
  if (LHeadlessBackend* b = Backend()) b->QueueInput(LHeadlessInput::Of(LHeadlessInput::kMiniaturize, PeerOf(window)));
  Settle();
}

bool LHeadlessDriver::ChooseCommand(LViewWindow* window, int command) {
  if (!window || !window->m_view) return false;
  // This runs inside the call and does not settle, so work the command posts for later waits for
  // the next run of the loop.
  return window->m_view->SendCommand(command, window);
}

bool LHeadlessDriver::ClickControl(LViewWindow* window, int controlId) {
  if (!window || !window->m_view) return false;
  LCocoaView* control = window->m_view->ViewWithTag(controlId);
  // The content view is not a control, so a tag that leads back to it counts as not found.
  if (!control || control == window->m_view) return false;
  // The program's mouse monitor sees a press and a release at the control's centre first.
  LHeadlessBackend* b = Backend();
  LCocoaWindow* w = control->Window();
  if (b && w) {
    // Half the size is the centre in the control's own coordinates, (40, 10) for one of 80 by 20.
    // Converting to null gives window coordinates, and the window's origin turns those into screen
    // points.
    double x = control->Frame().width / 2, y = control->Frame().height / 2;
    LConvertPoint(control, nullptr, &x, &y);
    LMouseEventData e;
    e.kind = kLMouseDown;
    e.x = w->Frame().x + x;
    e.y = w->Frame().y + y;
    b->MonitorMouse(PeerOf(w), e);
    e.kind = kLMouseUp;
    b->MonitorMouse(PeerOf(w), e);
  }
  // The click goes to the control itself, past the pointer code, so g_pointer's position, held
  // button and click count play no part in it.
  return control->PerformClick();
}

// ---- The pointer ----

namespace {

// The one simulated pointer, bound to one window of one backend at a time. Its position is in that
// window's content points. Both view fields own a reference and must be changed through Hold.
struct PointerState {
  LHeadlessBackend* backend = nullptr;
  LCocoaWindow* window = nullptr;
  double x = 0, y = 0;
  int button = -1;                  // the button held, -1 for none
  LCocoaView* pressView = nullptr;  // retained
  LCocoaView* under = nullptr;      // retained
  // Far enough back that a first press at clock 0 cannot fall within the double-click time.
  int64_t lastPressMs = -1000000;
  double lastPressX = 0, lastPressY = 0;
  int lastButton = -1;
  int clickCount = 0;
};
PointerState g_pointer;

// Puts a view into a retained slot; null empties it. Retaining comes first because the slot may
// already hold this view by its last reference, and releasing first would destroy it.
void Hold(LCocoaView** slot, LCocoaView* view) {
  if (view) view->Retain();
  if (*slot) (*slot)->Release();
  *slot = view;
}

LHeadlessViewPeer* HeadlessPeer(LCocoaView* view) {
  return view ? static_cast<LHeadlessViewPeer*>(view->Peer()) : nullptr;
}

bool IsKind(LCocoaView* view, LControlKind kind) {
  LHeadlessViewPeer* peer = HeadlessPeer(view);
  return peer && peer->IsControl() && peer->Kind() == kind;
}

// The deepest owner-drawn or scroll view under the point (in v's coordinates).
LCocoaView* HitTest(LCocoaView* v, double x, double y) {
  const LPointRect& f = v->Frame();
  // The right and bottom edges are outside: in a view 100 wide, 99.5 hits and 100 does not, so
  // views side by side never both claim their common edge.
  if (v->IsHidden() || x < 0 || y < 0 || x >= f.width || y >= f.height) return nullptr;
  bool scroll = v->IsScrollView();
  if (scroll) {
    auto* s = static_cast<LCustomCocoaScrollView*>(v);
    // Inside the frame but beyond the clip area, the scroll view itself is the answer and its
    // document is not searched.
    if (x >= s->ClipWidth() || y >= s->ClipHeight()) return v;  // over a scroller
  }
  double ox = 0, oy = 0;
  v->BoundsOrigin(&ox, &oy);
  const std::vector<LCocoaView*>& subs = v->Subviews();
  // Later subviews are tried first, so they win where siblings overlap. The point moves into the
  // child's coordinates by adding the bounds origin and taking off the child's position: 5 with
  // origin 30 and a child at 10 becomes 25.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    const LPointRect& cf = (*it)->Frame();
    if (LCocoaView* hit = HitTest(*it, x + ox - cf.x, y + oy - cf.y)) return hit;
  }
  // Any other kind of view gives null, which lets the caller's loop go on to the siblings behind
  // it.
  return (scroll || IsKind(v, kLControlPaintView)) ? v : nullptr;
}

// Takes an event in content points and queues it in the target's own. Targets that are not
// owner-drawn, scroll views among them, are dropped silently, so callers may pass whatever the hit
// test found.
void QueueMouse(LCocoaView* target, LMouseEventData event) {
  LHeadlessBackend* b = LHeadlessDriver::Backend();
  if (!b || !target || !IsKind(target, kLControlPaintView)) return;
  LConvertPoint(g_pointer.window->ContentView(), target, &event.x, &event.y);
  LHeadlessInput in = LHeadlessInput::Of(LHeadlessInput::kViewMouse, PeerOf(g_pointer.window));
  in.view = HeadlessPeer(target);
  in.mouse = event;
  b->QueueInput(in);
}

// The event as the program's mouse monitor sees it, in screen points, queued before the view's.
void QueueScreenMouse(LMouseEventData event) {
  LHeadlessBackend* b = LHeadlessDriver::Backend();
  if (!b || !g_pointer.window) return;
  // Content points plus the window's origin: pointer x 30 in a window at 200 is reported as 230.
  event.x += g_pointer.window->Frame().x;
  event.y += g_pointer.window->Frame().y;
  LHeadlessInput in = LHeadlessInput::Of(LHeadlessInput::kScreenMouse, PeerOf(g_pointer.window));
  in.mouse = event;
  b->QueueInput(in);
}

LMouseEventData EventAtPointer(LMouseEventKind kind, uint32_t modifiers) {
  LMouseEventData e;
  e.kind = kind;
  e.x = g_pointer.x;
  e.y = g_pointer.y;
  e.modifiers = modifiers;
  // With no button held the event says 0, so the state's -1 never gets into an event.
  e.button = g_pointer.button >= 0 ? g_pointer.button : 0;
  return e;
}

// Points the state at the window (of this backend), forgetting what belonged to another.
bool UsePointerIn(LCocoaWindow* window) {
  LHeadlessBackend* b = LHeadlessDriver::Backend();
  if (!b || !window || !window->ContentView()) return false;
  // Turning to another window drops a held button without a release event and starts click
  // counting afresh. The reset must come before the two assignments, as it clears these fields
  // too.
  if (g_pointer.backend != b || g_pointer.window != window) {
    LHeadlessDriver::ResetPointer();
    g_pointer.backend = b;
    g_pointer.window = window;
  }
  return true;
}

}  // namespace

void LHeadlessDriver::ResetPointer() {
  // The references have to be given up before the state is overwritten, or the views would stay
  // retained for good.
  Hold(&g_pointer.pressView, nullptr);
  Hold(&g_pointer.under, nullptr);
  g_pointer = PointerState();
}

void LHeadlessDriver::MovePointer(LCocoaWindow* window, double x, double y, uint32_t modifiers) {
  if (!UsePointerIn(window)) return;
  g_pointer.x = x;
  g_pointer.y = y;
  // The hit is found before anything is queued or run, so handlers cannot change which view this
  // move counts for.
  LCocoaView* hit = HitTest(window->ContentView(), x, y);
  QueueScreenMouse(EventAtPointer(g_pointer.button >= 0 ? kLMouseDragged : kLMouseMoved, modifiers));
  // Along a real path the drag events come before the pointer crosses a view's edge.
  if (g_pointer.button >= 0) QueueMouse(g_pointer.pressView, EventAtPointer(kLMouseDragged, modifiers));
  // Exit is queued before enter, while the inside flags change at once. The old view is used
  // before Hold replaces it, as the slot's reference is what keeps it alive here.
  if (hit != g_pointer.under) {
    if (LCocoaView* old = g_pointer.under) {
      HeadlessPeer(old)->SetPointerInside(false);
      QueueMouse(old, EventAtPointer(kLMouseExited, modifiers));
    }
    if (hit) {
      HeadlessPeer(hit)->SetPointerInside(true);
      QueueMouse(hit, EventAtPointer(kLMouseEntered, modifiers));
    }
    Hold(&g_pointer.under, hit);
  }
  // While a button is held the drag event queued above takes the place of the move.
  if (g_pointer.button < 0) QueueMouse(hit, EventAtPointer(kLMouseMoved, modifiers));
  Settle();
}

void LHeadlessDriver::PressButton(LCocoaWindow* window, int button, uint32_t modifiers) {
  // One button at a time: a press while another is held is ignored.
  if (!UsePointerIn(window) || g_pointer.button >= 0) return;
  int64_t now = g_pointer.backend->NowMs();
  double dx = g_pointer.x - g_pointer.lastPressX, dy = g_pointer.y - g_pointer.lastPressY;
  // The distance is compared squared, 16 being 4 points: an offset of (3, 2) gives 13 and counts,
  // (3, 3) gives 18 and does not. It is measured from the latest press, so it must be worked out
  // before the fields below are updated. A third quick press counts 3.
  bool again = button == g_pointer.lastButton && now - g_pointer.lastPressMs <= 500 && dx * dx + dy * dy <= 16;
  g_pointer.clickCount = again ? g_pointer.clickCount + 1 : 1;
  g_pointer.lastPressMs = now;
  g_pointer.lastPressX = g_pointer.x;
  g_pointer.lastPressY = g_pointer.y;
  g_pointer.lastButton = button;
  // Set before the event is built, because EventAtPointer reads the button from the state.
  g_pointer.button = button;
  // The target is what the last move found. Without a move in this window first there is none, and
  // only the mouse monitor gets the press.
  Hold(&g_pointer.pressView, g_pointer.under);
  LMouseEventData e = EventAtPointer(kLMouseDown, modifiers);
  e.clickCount = g_pointer.clickCount;
  QueueScreenMouse(e);
  QueueMouse(g_pointer.pressView, e);
  Settle();
}

void LHeadlessDriver::ReleaseButton(LCocoaWindow* window, int button, uint32_t modifiers) {
  if (!UsePointerIn(window) || g_pointer.button != button) return;
  // Built while the button is still recorded; after the reset below, a release of button 2 would
  // be reported as button 0.
  LMouseEventData e = EventAtPointer(kLMouseUp, modifiers);
  e.clickCount = g_pointer.clickCount;
  g_pointer.button = -1;
  QueueScreenMouse(e);
  QueueMouse(g_pointer.pressView, e);
  Hold(&g_pointer.pressView, nullptr);
  Settle();
}

void LHeadlessDriver::Click(LCocoaWindow* window, double x, double y, int button, uint32_t modifiers) {
  // The move comes first because it finds the view the press goes to. Each of the three calls
  // settles, so the press is fully handled before the release is queued.
  MovePointer(window, x, y, modifiers);
  PressButton(window, button, modifiers);
  ReleaseButton(window, button, modifiers);
}

void LHeadlessDriver::Drag(LCocoaWindow* window, double x0, double y0, double x1, double y1, int steps) {
  MovePointer(window, x0, y0);
  PressButton(window, 0);
  // The last step lands exactly on the end point: 0 to 100 in 4 steps gives 25, 50, 75, 100. With
  // 0 steps the button is released where it was pressed.
  for (int i = 1; i <= steps; ++i)
    MovePointer(window, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  ReleaseButton(window, 0);
}

void LHeadlessDriver::ScrollWheel(LCocoaWindow* window, double deltaX, double deltaY, bool precise) {
  if (!UsePointerIn(window)) return;
  LMouseEventData wheel = EventAtPointer(kLMouseScroll, 0);
  wheel.deltaX = deltaX;
  wheel.deltaY = deltaY;
  wheel.preciseDeltas = precise;
  QueueScreenMouse(wheel);
  // With no view under the pointer the monitor still gets the wheel event.
  if (!g_pointer.under) {
    Settle();
    return;
  }
  LCocoaView* target = g_pointer.under;
  if (target->IsScrollView()) {
    // Over the scrollers the scroll view scrolls by itself.
    auto* s = static_cast<LCustomCocoaScrollView*>(target);
    // Precise deltas are points already; others are lines and are multiplied by the line height.
    double unit = precise ? 1 : LCustomCocoaScrollView::kLineScroll;
    // ScrollTo settles the loop, which also delivers the monitor's event queued above.
    ScrollTo(s, s->ScrollX() + deltaX * unit, s->ScrollY() + deltaY * unit);
    return;
  }
  LMouseEventData e = EventAtPointer(kLMouseScroll, 0);
  e.deltaX = deltaX;
  e.deltaY = deltaY;
  e.preciseDeltas = precise;
  QueueMouse(target, e);
  Settle();
}

void LHeadlessDriver::ScrollTo(LCocoaView* scrollView, double x, double y) {
  LHeadlessBackend* b = Backend();
  if (!b || !scrollView || !IsKind(scrollView, kLControlScrollView)) return;
  LHeadlessInput in = LHeadlessInput::Of(LHeadlessInput::kViewScroll, PeerOf(scrollView->Window()));
  in.view = HeadlessPeer(scrollView);
  // For this kind of input the mouse fields carry the wanted document position, not a pointer
  // position.
  in.mouse.x = x;
  in.mouse.y = y;
  b->QueueInput(in);
  Settle();
}

// ---- Rendering ----

bool LHeadlessDriver::RenderView(LCocoaView* view, LRenderedView* out) {
  if (!view || !out) return false;
  LCocoaView* painted = view;
  double clipW = view->Frame().width, clipH = view->Frame().height, ox = 0, oy = 0;
  if (view->IsScrollView()) {
    auto* s = static_cast<LCustomCocoaScrollView*>(view);
    // A scroll view is painted through its document, cut to the clip size and shifted by the
    // scroll position. Without a document the check below answers false.
    painted = s->DocumentView();
    clipW = s->ClipWidth();
    clipH = s->ClipHeight();
    ox = s->ScrollX();
    oy = s->ScrollY();
  }
  bool content = painted && painted->IsWindowContentView();
  if (!content && !IsKind(painted, kLControlPaintView)) return false;
  double scale = LViewBackingScale(view);
  // Rounds to the nearest pixel: 33.3 points at scale 1.5 are 49.95 and give 50.
  out->width = static_cast<int>(clipW * scale + 0.5);
  out->height = static_cast<int>(clipH * scale + 0.5);
  // Starts fully transparent and drops any earlier picture. Cairo draws straight into this memory,
  // so the vector must not be resized while the surface exists.
  out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(out->pixels.data()), CAIRO_FORMAT_ARGB32, out->width, out->height,
      out->width * 4);
  cairo_t* cr = cairo_create(surface);
  // The order matters: scaling first lets the rest be in points, and clipping before the shift
  // keeps the clip on the visible part. Scrolled down by 40, document point 40 lands on the top
  // row.
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, 0, 0, clipW, clipH);
  cairo_clip(cr);
  cairo_translate(cr, -ox, -oy);
  if (content)
    static_cast<LCocoaWindowContentView*>(painted)->DrawRect(cr);
  else
    HeadlessPeer(painted)->Draw(cr);
  cairo_destroy(cr);
  // Flushing makes cairo finish its drawing before the pixels are read directly.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return true;
}

bool LRenderedView::WritePng(const char* path) const {
  if (width <= 0 || height <= 0 || !path) return false;
  // Cairo wants a writable pointer, but writing the PNG only reads the pixels, so the const_cast
  // changes nothing.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data())), CAIRO_FORMAT_ARGB32, width,
      height, width * 4);
  bool ok = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool LHeadlessDriver::DragOntoView(LCocoaView* view, double x, double y, const std::vector<DragFlavor>& flavors,
                                   DragSource source, DragEnd end) {
  const bool fromThisProgram = source == DragSource::kThisProgram, drop = end == DragEnd::kDrop;
  auto* peer = view ? static_cast<LHeadlessViewPeer*>(view->Peer()) : nullptr;
  LControlPeerClient* client = peer ? peer->DropClient() : nullptr;
  if (!client) return false;
  std::vector<const char*> types;
  for (const DragFlavor& f : flavors) types.push_back(f.type);
  const char* wanted = client->PeerDragEntered(types.data(), static_cast<int>(types.size()), fromThisProgram, x, y);
  // A refusal on entry ends the drag here, with no moved or exited call.
  if (!wanted) return false;
  // Copied, so that later calls to the client cannot change the answer it is compared with.
  std::string type = wanted;
  client->PeerDragMoved(x, y);
  // A drag that only passes over counts as taken once the client has accepted its entry.
  bool taken = !drop;
  if (drop) {
    taken = false;
    for (const DragFlavor& f : flavors)
      if (std::string(f.type).substr(0, std::string(f.type).find(';')) == type) {
        // Types are matched without their parameters: "text/plain;charset=utf-8" answers a wish
        // for "text/plain", and the full name is handed over. The first match wins; with none the
        // drop is not taken.
        taken = client->PeerDropped(f.type, f.data.data(), f.data.size(), x, y);
        break;
      }
  }
  client->PeerDragExited();
  Settle();
  return taken;
}

bool LHeadlessDriver::DropDrag(LCocoaView* view, double x, double y) {
  // A copy, because the shared record is cleared below while the source and type are still needed.
  LHeadlessDrag drag = LHeadlessCurrentDrag();
  if (!drag.source) return false;
  bool taken = false;
  if (view) {
    const void* data = nullptr;
    size_t length = 0;
    std::string bytes;
    // The source's bytes are copied before the drop runs the target's code. If the source has
    // none, the type is still offered with empty data.
    if (drag.source->PeerDragData(drag.type.c_str(), &data, &length)) bytes.assign(static_cast<const char*>(data), length);
    taken = DragOntoView(view, x, y, {{drag.type.c_str(), bytes}}, DragSource::kThisProgram);
  }
  // Cleared before the source is told, so its end handler runs with no drag current.
  LHeadlessCurrentDrag() = LHeadlessDrag();
  drag.source->PeerDragSessionEnded(taken, -1, -1);
  Settle();
  return taken;
}
