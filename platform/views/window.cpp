// The platform window (state, then key handling, then the events its peer reports), the two
// window classes, the content view, the notification centre, the application, and creation.
#include "platform/views/window.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/backend.h"
#include "platform/backend/main_queue.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/field_editor.h"
#include "platform/views/key_values.h"
#include "platform/views/outline_view.h"
#include "platform/views/run_later.h"
#include "platform/views/window_manager.h"
#include "platform/views/window_object.h"

namespace {
int g_keyEventDepth = 0;

struct KeyEventScope {
  KeyEventScope() { ++g_keyEventDepth; }
  ~KeyEventScope() { --g_keyEventDepth; }
};

bool IsBareSpace(const LKeyEventData& key) {
  uint32_t mods = key.modifiers & (kKeyModShift | kKeyModCtrl | kKeyModAlt | kKeyModSuper);
  return key.keysym == 0x20 && mods == 0;
}
}  // namespace

bool LCocoaWindow::CurrentEventIsKeyDown() { return g_keyEventDepth > 0; }

LCocoaWindow::LCocoaWindow(const LPointRect& contentRect, uint32_t styleMask)
    : m_frame(contentRect), m_styleMask(styleMask) {}

LCocoaWindow::~LCocoaWindow() {
  Close();
  if (m_content) {
    m_content->SetHostWindow(nullptr);
    m_content->Release();
  }
}

void LCocoaWindow::SetFrame(const LPointRect& frame) {
  bool resized = frame.width != m_frame.width || frame.height != m_frame.height;
  if (resized && m_delegate) m_delegate->WindowWillResize();
  m_frame = frame;
  if (m_peer) m_peer->SetFrame(frame);
  if (m_content) m_content->SetFrame({0, 0, frame.width, frame.height});
  if (resized && m_delegate) m_delegate->WindowDidResize();
}

void LCocoaWindow::AttachPeer(LWindowPeer* peer) {
  delete m_peer;
  m_peer = peer;
  if (m_peer) m_peer->SetTitle(m_title.c_str());
  if (m_peer && (m_minWidth > 0 || m_minHeight > 0)) m_peer->SetMinimumSize(m_minWidth, m_minHeight);
}

void LCocoaWindow::SetTitle(const char* title) {
  m_title = title ? title : "";
  if (m_peer) m_peer->SetTitle(m_title.c_str());
}

bool LCocoaWindow::IsKeyWindow() const { return LCocoaApplication::Shared().KeyWindow() == this; }

void LCocoaWindow::OrderFront() {
  if (m_closed) return;
  m_visible = true;
  if (m_peer) m_peer->Show();
}

void LCocoaWindow::OrderOut() {
  m_visible = false;
  if (m_peer) m_peer->Hide();
}

void LCocoaWindow::MakeKeyAndOrderFront() {
  OrderFront();
  if (CanBecomeKeyWindow() && m_peer) m_peer->MakeKey();
}

void LCocoaWindow::Miniaturize() {
  if (m_miniaturized) return;
  NoteMiniaturized();
  if (m_peer) m_peer->Minimize();
}

void LCocoaWindow::NoteMiniaturized() {
  if (m_miniaturized) return;
  if (m_delegate) m_delegate->WindowWillMiniaturize();
  m_miniaturized = true;
}

void LCocoaWindow::Deminiaturize() {
  if (!m_miniaturized) return;
  m_miniaturized = false;
  if (m_delegate) m_delegate->WindowDidDeminiaturize();
}

void LCocoaWindow::ToggleFullScreen() {
  // The transition completes in a later turn of the loop, as the platform's animation does.
  bool entering = !IsInFullScreen();
  if (entering) {
    if (m_delegate) m_delegate->WindowWillEnterFullScreen();
    m_frameBeforeFullScreen = m_frame;
    m_styleMask |= kLStyleFullScreen;
    if (LBackend* b = LGetBackend()) SetFrame(b->Screen(b->ScreenForRect(m_frame)).frame);
  } else {
    if (m_delegate) m_delegate->WindowWillExitFullScreen();
    m_styleMask &= ~kLStyleFullScreen;
    SetFrame(m_frameBeforeFullScreen);
  }
  LRunLater(this, [this, entering] {
    if (!m_delegate) return;
    if (entering)
      m_delegate->WindowDidEnterFullScreen();
    else
      m_delegate->WindowDidExitFullScreen();
  });
}

void LCocoaWindow::PerformClose() {
  if (m_closed) return;
  // The delegate may end the window object, and with it the last reference but this one.
  Retain();
  if (!m_delegate || m_delegate->WindowShouldClose()) Close();
  Release();
}

void LCocoaWindow::Close() {
  if (m_closed) return;
  m_closed = true;
  if (m_delegate) m_delegate->WindowWillClose();
  m_visible = false;
  if (m_parent) m_parent->RemoveChildWindow(this);
  while (!m_children.empty()) RemoveChildWindow(m_children.back());
  LCocoaApplication::Shared().WindowGone(this);
  delete m_peer;
  m_peer = nullptr;
  // The reference the window held on itself while open (released when closed).
  Release();
}

void LCocoaWindow::SetContentView(LCocoaView* view) {
  if (view == m_content) return;
  if (view) view->Retain();
  if (m_content) {
    LCocoaView* old = m_content;
    m_content = nullptr;
    old->SetHostWindow(nullptr);
    old->Release();
  }
  m_content = view;
  if (view) {
    view->SetHostWindow(this);
    view->SetFrame({0, 0, m_frame.width, m_frame.height});
  }
}

void LCocoaWindow::ContentViewRemoved(LCocoaView* view) {
  if (view != m_content) return;
  if (m_firstResponder) m_firstResponder = nullptr;
  m_content = nullptr;
  view->Release();
}

namespace {
// The editor of a text or password input, or null.
LCocoaTextInputFieldEditor* EditorOfResponder(LCocoaView* view) {
  LCocoaControl* c = view ? view->AsControl() : nullptr;
  if (!c || (c->Kind() != kLControlTextInput && c->Kind() != kLControlPasswordInput)) return nullptr;
  return LCocoaTextInputFieldEditor::EditorOf(static_cast<LCocoaTextInputImpl*>(c));
}
}  // namespace

bool LCocoaWindow::MakeFirstResponder(LCocoaView* view) {
  if (view && view->Window() != this) return false;
  if (view == m_firstResponder) return true;
  if (LCocoaTextInputFieldEditor* old = EditorOfResponder(m_firstResponder)) old->ResignFirstResponder();
  LCocoaView* previous = m_firstResponder;
  m_firstResponder = view;
  if (previous) previous->DidResignFirstResponder();
  if (LCocoaTextInputFieldEditor* editor = EditorOfResponder(view)) editor->BecomeFirstResponder();
  if (view) view->DidBecomeFirstResponder();
  if (view && view->Peer()) view->Peer()->Focus();
  return true;
}

void LCocoaWindow::AddChildWindow(LCocoaWindow* child) {
  if (!child || child == this || child->m_parent == this) return;
  if (child->m_parent) child->m_parent->RemoveChildWindow(child);
  child->Retain();
  child->m_parent = this;
  m_children.push_back(child);
  if (child->m_peer) child->m_peer->SetParent(m_peer);
}

void LCocoaWindow::RemoveChildWindow(LCocoaWindow* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  child->m_parent = nullptr;
  if (child->m_peer) child->m_peer->SetParent(nullptr);
  child->Release();
}

// ---- Keys ----

bool LCocoaWindow::PerformKeyEquivalent(const LKeyEventData& key) {
  if (IsBareSpace(key)) {
    // A list of check boxes ticks the selected rows' boxes on Space; elsewhere the window keeps it.
    auto* list = dynamic_cast<LCocoaOutlineViewImpl*>(m_firstResponder);
    if (list && list->HasCheckBoxes()) return false;
    if (m_delegate) m_delegate->KeyDown();
    return true;
  }
  // The editing keys (undo, redo, cut, copy, paste, select all) belong to the text being edited.
  uint32_t mods = key.modifiers & (kKeyModShift | kKeyModCtrl | kKeyModAlt | kKeyModSuper);
  uint32_t c = key.baseKeysym | 0x20;
  bool editingKey = (mods == kKeyModCtrl && (c == 'z' || c == 'x' || c == 'c' || c == 'v' || c == 'a')) ||
                    (mods == (kKeyModCtrl | kKeyModShift) && c == 'z');
  if (editingKey && m_firstResponder && m_firstResponder->IsTextEditor())
    return m_firstResponder->PerformKeyEquivalentCommon(key);
  // The views around the text being edited come next (an up-down input steps on Up and Down).
  if (m_firstResponder && m_firstResponder->IsTextEditor())
    for (LCocoaView* v = m_firstResponder->Superview(); v && v != m_content; v = v->Superview())
      if (v->PerformKeyEquivalent(key)) return true;
  return false;
}

namespace {
LCocoaButtonImpl* FindDefaultButton(LCocoaView* view) {
  for (LCocoaView* v : view->Subviews()) {
    if (LCocoaControl* c = v->AsControl()) {
      if (c->Kind() == kLControlPushButton && static_cast<LCocoaButtonImpl*>(c)->IsDefaultButton())
        return static_cast<LCocoaButtonImpl*>(c);
    } else if (LCocoaButtonImpl* inner = FindDefaultButton(v)) {
      return inner;
    }
  }
  return nullptr;
}
}  // namespace

bool LCocoaWindow::PlatformKeyDown(const LKeyEventData& key) {
  if (key.keysym == kLKeysymEscape && m_delegate) {
    m_delegate->Cancel();
    return true;
  }
  uint32_t mods = key.modifiers & (kKeyModShift | kKeyModCtrl | kKeyModAlt | kKeyModSuper);
  if ((key.keysym == 0xff0d || key.keysym == 0xff8d) && mods == 0 && m_content) {
    // Return presses the focused push button; from any other control it presses the default
    // button, as a click would.
    LCocoaControl* focused = m_firstResponder ? m_firstResponder->AsControl() : nullptr;
    if (focused && focused->Kind() == kLControlPushButton) return static_cast<LCocoaButtonImpl*>(focused)->PerformClick();
    if (LCocoaButtonImpl* button = FindDefaultButton(m_content)) return button->PerformClick();
  }
  return false;
}

// Keys go to the first responder, then to the content view, then to the platform's handling.
void LCocoaWindow::KeyDown(const LKeyEventData& key) {
  LCocoaView* responder = m_firstResponder;
  // Tab and Shift-Tab in a text input move the focus; no tab is typed.
  if (key.keysym == 0xff09 || key.keysym == 0xfe20) {
    if (LCocoaTextInputFieldEditor* editor = EditorOfResponder(responder)) {
      bool back = key.keysym == 0xfe20 || (key.modifiers & kKeyModShift);
      back ? editor->InsertBacktab() : editor->InsertTab();
      return;
    }
  }
  if (responder && responder != m_content && !responder->IsTextEditor() && responder->HandleKeyDown(key)) return;
  if (m_content && m_content->HandleKeyDown(key)) return;
  PlatformKeyDown(key);
}

void LCocoaWindow::KeyUp(const LKeyEventData& key) {
  LCocoaView* responder = m_firstResponder;
  if (responder && responder != m_content) {
    // A text editor only notes the release; its window's shortcuts still see it.
    if (responder->IsTextEditor())
      responder->HandleKeyUp(key);
    else if (responder->HandleKeyUp(key))
      return;
  }
  if (m_content) m_content->HandleKeyUp(key);
}

// ---- What the peer reports ----

void LCocoaWindow::PeerCloseRequested() { PerformClose(); }

void LCocoaWindow::ApplyKeyState(bool key) {
  LCocoaApplication& app = LCocoaApplication::Shared();
  Retain();
  if (key) {
    if (!CanBecomeKeyWindow()) {
      Release();
      return;
    }
    LCocoaWindow* old = app.KeyWindow();
    // The window system may say again that the key window has the focus (GTK does when a
    // window's focus moves between its own widgets): that changes nothing, and the error tip the
    // window shows stays.
    if (old == this) {
      Release();
      return;
    }
    if (old) old->ApplyKeyState(false);
    app.SetKeyWindow(this);
    if (m_delegate) m_delegate->WindowDidBecomeKey();
  } else if (app.KeyWindow() == this) {
    app.SetKeyWindow(nullptr);
    if (m_delegate) m_delegate->WindowDidResignKey();
  }
  Release();
}

void LCocoaWindow::PeerBecameKey() { ApplyKeyState(true); }

void LCocoaWindow::SetEnabled(bool enabled) {
  m_enabled = enabled;
  // The focus the window system gave while the window could not become key was not taken; no
  // second focus event comes for it.
  if (enabled && m_peer && m_peer->HasFocus() && !IsKeyWindow()) ApplyKeyState(true);
}
void LCocoaWindow::PeerResignedKey() { ApplyKeyState(false); }

namespace {
// The modifier bit a modifier key stands for (Shift, Ctrl, Alt, Super; either side), else 0.
uint32_t ModifierOfKeysym(uint32_t keysym) {
  switch (keysym) {
    case 0xffe1: case 0xffe2: return kKeyModShift;
    case 0xffe3: case 0xffe4: return kKeyModCtrl;
    case 0xffe9: case 0xffea: return kKeyModAlt;
    case 0xffeb: case 0xffec: return kKeyModSuper;
    default: return 0;
  }
}
}  // namespace

bool LCocoaWindow::PeerKeyDown(const LKeyEventData& key) {
  // A modifier key alone is a change of the modifiers held; the event's state is the one before.
  if (uint32_t bit = ModifierOfKeysym(key.keysym)) {
    PeerModifiersChanged(key.modifiers | bit);
    return true;
  }
  KeyEventScope scope;
  Retain();
  bool handled = PerformKeyEquivalent(key);
  if (!handled && !m_closed) KeyDown(key);
  Release();
  return true;
}

bool LCocoaWindow::PeerKeyUp(const LKeyEventData& key) {
  if (uint32_t bit = ModifierOfKeysym(key.keysym)) {
    PeerModifiersChanged(key.modifiers & ~bit);
    return true;
  }
  KeyUp(key);
  return true;
}

void LCocoaWindow::PeerModifiersChanged(uint32_t modifiers) {
  // The first responder's view takes the change, else the content view.
  LCocoaView* responder = m_firstResponder;
  if (responder && responder != m_content && !responder->IsTextEditor() && responder->FlagsChanged(modifiers))
    return;
  if (m_content) m_content->FlagsChanged(modifiers);
}

void LCocoaWindow::SetContentMinSize(double width, double height) {
  m_minWidth = std::max(0.0, width);
  m_minHeight = std::max(0.0, height);
  if (m_peer) m_peer->SetMinimumSize(m_minWidth, m_minHeight);
}

void LCocoaWindow::PeerFrameChanged(const LPointRect& reported) {
  LPointRect contentFrame = reported;
  contentFrame.width = std::max(contentFrame.width, m_minWidth);
  contentFrame.height = std::max(contentFrame.height, m_minHeight);
  if (contentFrame == m_frame) return;
  bool resized = contentFrame.width != m_frame.width || contentFrame.height != m_frame.height;
  if (resized && m_delegate) m_delegate->WindowWillResize();
  m_frame = contentFrame;
  if (m_content) m_content->SetFrame({0, 0, contentFrame.width, contentFrame.height});
  if (resized && m_delegate) m_delegate->WindowDidResize();
}

void LCocoaWindow::PeerScaleChanged(double oldScale, double newScale) {
  m_scale = newScale > 0 ? newScale : 1.0;
  m_hasScreen = true;
  if (m_delegate) m_delegate->WindowDidChangeBackingProperties(oldScale);
}

void LCocoaWindow::PeerMiniaturized() { NoteMiniaturized(); }
void LCocoaWindow::PeerDeminiaturized() { Deminiaturize(); }

namespace {
// The view under root that the screen peer draws, or null.
LCocoaView* ViewOfPeer(LCocoaView* root, const LViewPeer* peer) {
  if (!root || !peer) return nullptr;
  if (root->Peer() == peer) return root;
  for (LCocoaView* child : root->Subviews())
    if (LCocoaView* found = ViewOfPeer(child, peer)) return found;
  return nullptr;
}
}  // namespace

void LCocoaWindow::PeerFocusMoved(LViewPeer* view) {
  LCocoaView* editing = m_firstResponder;
  if (editing && editing->IsTextEditor() && !(view && editing->Peer() == view)) {
    Retain();
    editing->EndEditing();
    // A text input the focus moved to makes itself the first responder when it hears of it.
    if (!m_closed && m_firstResponder == editing) MakeFirstResponder(nullptr);
    Release();
  }
  if (m_closed || (view && m_firstResponder && m_firstResponder->Peer() == view)) return;
  LCocoaView* focused = view ? ViewOfPeer(m_content, view) : nullptr;
  if (focused && focused->TakesKeysWhenFocused())
    MakeFirstResponder(focused);
  else if (m_firstResponder && m_firstResponder->TakesKeysWhenFocused())
    MakeFirstResponder(nullptr);  // its keys go with the focus
}

// ---- LCocoaPanelImpl ----

LCocoaPanelImpl::~LCocoaPanelImpl() { RemoveObservers(); }

bool LCocoaPanelImpl::CanBecomeKeyWindow() const {
  if ((StyleMask() & (kLStyleTitled | kLStyleResizable)) == 0) return m_enabled;
  return m_enabled && LCocoaWindow::CanBecomeKeyWindow();
}

bool LCocoaPanelImpl::PerformKeyEquivalent(const LKeyEventData& key) {
  if (LCocoaWindow::PerformKeyEquivalent(key)) return true;
  // While text is edited in a panel the key stays away from the menus.
  LCocoaView* responder = FirstResponder();
  return responder && responder->IsTextEditor();
}

void LCocoaPanelImpl::SetAutoCloseOnFocusLost(bool flag) {
  if (flag == m_autoClose) return;
  m_autoClose = flag;
  if (flag) {
    m_nonAutoCloseLevel = Level();
    SetLevel(kLPopUpMenuWindowLevel);
  } else {
    if (m_nonAutoCloseLevel < 1) m_nonAutoCloseLevel = kLFloatingWindowLevel;
    SetLevel(m_nonAutoCloseLevel);
  }
}

void LCocoaPanelImpl::RemoveObservers() {
  LNotificationCenter& center = LCocoaApplication::Shared().Notifications();
  if (m_deactivationObserver) center.RemoveObserver(m_deactivationObserver);
  if (m_activationObserver) center.RemoveObserver(m_activationObserver);
  m_deactivationObserver = m_activationObserver = 0;
}

void LCocoaPanelImpl::SetFloatingPanel(bool flag) {
  m_floating = flag;
  RemoveObservers();
  if (!flag) return;
  LNotificationCenter& center = LCocoaApplication::Shared().Notifications();
  m_deactivationObserver = center.AddObserver(kLAppWillResignActive, [this](LCocoaObject*) {
    if (IsInFullScreen()) return;
    m_wasVisible = IsVisible();
    if (m_wasVisible) {
      m_floating = false;
      OrderFront();
    }
  });
  m_activationObserver = center.AddObserver(kLAppWillBecomeActive, [this](LCocoaObject*) {
    if (IsInFullScreen()) return;
    if (m_wasVisible) m_floating = true;
  });
}

bool LCocoaPanelImpl::WorksWhenModal() const {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  if (modal && ParentWindow() == modal) return true;
  return m_autoClose;
}

// ---- Notifications ----

uint64_t LNotificationCenter::AddObserver(const char* name, Callback callback) {
  uint64_t token = m_next++;
  m_entries.push_back({token, name, std::move(callback)});
  return token;
}

void LNotificationCenter::RemoveObserver(uint64_t token) {
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [token](const Entry& e) { return e.token == token; }),
                  m_entries.end());
}

void LNotificationCenter::Post(const char* name, LCocoaObject* object) {
  // Observers may add or remove observers while they run: walk a copy of the tokens.
  std::vector<uint64_t> tokens;
  for (const Entry& e : m_entries)
    if (e.name == name) tokens.push_back(e.token);
  for (uint64_t t : tokens) {
    for (const Entry& e : m_entries) {
      if (e.token != t) continue;
      Callback cb = e.callback;
      cb(object);
      break;
    }
  }
}

// ---- Application ----

LCocoaApplication& LCocoaApplication::Shared() {
  static LCocoaApplication* app = new LCocoaApplication;
  return *app;
}

int LCocoaApplication::RunModalForWindow(LCocoaWindow* window) {
  LBackend* backend = LGetBackend();
  if (!backend || !window) return 0;
  window->Retain();
  m_modal.push_back(window);
  if (window->Peer()) window->Peer()->SetModal(true);
  int code = backend->RunModal(window->Peer());
  if (window->Peer()) window->Peer()->SetModal(false);
  m_modal.erase(std::find(m_modal.begin(), m_modal.end(), window));
  window->Release();
  return code;
}

void LCocoaApplication::StopModalWithCode(int code) {
  if (LBackend* backend = LGetBackend()) backend->StopModal(code);
}

void LCocoaApplication::BeginModalSession(LCocoaWindow* window) {
  if (!window) return;
  window->Retain();
  if (std::find(m_modal.begin(), m_modal.end(), window) == m_modal.end() && window->Peer())
    window->Peer()->SetModal(true);
  m_modal.push_back(window);
}

void LCocoaApplication::RunModalSession(LCocoaWindow* window) {
  LBackend* backend = LGetBackend();
  if (!backend || !window) return;
  backend->PumpPendingEvents(window->Peer());
  // Commands that the input posted (a button's click) are handled in the same turn.
  if (backend->Queue().HasPending()) backend->Queue().RunPending();
}

void LCocoaApplication::EndModalSession(LCocoaWindow* window) {
  auto last = std::find(m_modal.rbegin(), m_modal.rend(), window);
  if (!window || last == m_modal.rend()) return;
  m_modal.erase(std::next(last).base());
  if (std::find(m_modal.begin(), m_modal.end(), window) == m_modal.end() && window->Peer())
    window->Peer()->SetModal(false);
  window->Release();
}

void LCocoaApplication::SetActive(bool active) {
  if (active == m_active) return;
  m_center.Post(active ? kLAppWillBecomeActive : kLAppWillResignActive, nullptr);
  m_active = active;
  m_center.Post(active ? kLAppDidBecomeActive : kLAppDidResignActive, nullptr);
}

void LCocoaApplication::WindowGone(LCocoaWindow* window) {
  if (m_keyWindow == window) m_keyWindow = nullptr;
}

// ---- Creation ----

void LCreateCocoaWindow(LViewWindow* window, int widthPixels, int heightPixels, uint32_t styleMask,
                        bool panel, LCocoaView* ownerView) {
  LBackend* backend = LGetBackend();
  if (!backend || !window) return;
  if (widthPixels <= 0) widthPixels = 1;
  if (heightPixels <= 0) heightPixels = 1;
  // The screen of the owner's window, else the main screen.
  int screenIndex = 0;
  if (ownerView && ownerView->Window())
    screenIndex = backend->ScreenForRect(ownerView->Window()->Frame());
  LScreenInfo screen = backend->Screen(screenIndex);
  double scale = screen.scale > 0 ? screen.scale : 1.0;
  // Centred in the visible frame, every edge on a whole pixel.
  double w = widthPixels / scale, h = heightPixels / scale;
  double x = screen.visibleFrame.x + (screen.visibleFrame.width - w) / 2;
  double y = screen.visibleFrame.y + (screen.visibleFrame.height - h) / 2;
  auto align = [scale](double v) { return std::round(v * scale) / scale; };
  LPointRect rect{align(x), align(y), align(x + w) - align(x), align(y + h) - align(y)};

  LCocoaWindow* platform = panel ? static_cast<LCocoaWindow*>(new LCocoaPanelImpl(rect, styleMask))
                                 : new LCocoaWindowImpl(rect, styleMask);
  platform->SetEnabled(true);
  platform->PeerScaleChanged(scale, scale);
  auto* manager = new LMacWindowManager(platform, window);
  platform->SetDelegate(manager);

  auto* content = new LCocoaWindowContentView({0, 0, rect.width, rect.height}, window);
  LWindowPeerParams params;
  params.contentFrame = rect;
  params.styleMask = styleMask;
  params.panel = panel;
  params.content = content->Peer();
  platform->SetContentView(content);
  // The peer exists from here on; the window is shown later by the window layer.
  LWindowPeer* peer = backend->CreateWindowPeer(platform, params);
  platform->AttachPeer(peer);
  platform->SetCollectionBehavior((platform->CollectionBehavior() & ~kLCollectionFullScreenPrimary) |
                                  kLCollectionFullScreenAuxiliary);

  window->SetContentView(content);
  content->Release();
  LAssociatedData::SetDataDirect(ownerView, content, &kLCommandViewKey);
  window->m_platformWindow = platform;
  window->m_manager = manager;
  window->m_panelWindow = panel;
  window->m_topLevel = true;
  manager->UpdateCharacterSize();
}
