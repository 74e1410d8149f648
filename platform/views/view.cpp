// LCocoaView: the view tree and its peer first, then command routing (event keys, synchronous
// sends, posts, the walk up the view chain), then the geometry helpers.
#include "platform/views/view.h"

#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/views/associated_data.h"
#include "platform/views/command_routing.h"
#include "platform/views/event_performer.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

LCocoaView::LCocoaView(const LPointRect& frame) : m_frame(frame) {
  if (LBackend* backend = LGetBackend()) m_peer = backend->CreateViewPeer(frame);
}

LCocoaView::~LCocoaView() {
  for (LCocoaView* v : m_subviews) {
    v->m_superview = nullptr;
    v->Release();
  }
  delete m_peer;
}

void LCocoaView::SetFrame(const LPointRect& frame) {
  m_frame = frame;
  if (m_peer) m_peer->SetFrame(frame);
  // Radio groups always cover their superview.
  for (LCocoaView* v : m_subviews)
    if (v->IsRadioGroup()) v->SetFrame({0, 0, frame.width, frame.height});
  FrameDidChange();
  if (m_superview) m_superview->SubviewFrameDidChange(this);
}

void LCocoaView::SetHidden(bool hidden) {
  bool changed = hidden != m_hidden;
  m_hidden = hidden;
  if (m_peer) m_peer->SetHidden(hidden);
  if (changed) HiddenDidChange();
}

void LCocoaView::SetToolTip(const char* utf8) {
  m_toolTip = utf8 ? utf8 : "";
  if (m_peer) m_peer->SetToolTip(m_toolTip.c_str());
}

bool LCocoaView::IsHiddenOrHasHiddenAncestor() const {
  for (const LCocoaView* v = this; v; v = v->m_superview)
    if (v->m_hidden) return true;
  return false;
}

void LCocoaView::AddSubview(LCocoaView* view) {
  if (!view || view == this) return;
  view->Retain();
  view->RemoveFromSuperview();
  view->m_superview = this;
  m_subviews.push_back(view);
  if (m_peer && view->m_peer) m_peer->AddChild(view->m_peer);
}

void LCocoaView::AddSubviewAtBack(LCocoaView* view) {
  AddSubview(view);
  if (view && view->m_superview == this) {
    m_subviews.pop_back();
    m_subviews.insert(m_subviews.begin(), view);
  }
}

void LCocoaView::RemoveFromSuperview() {
  if (m_hostWindow) {
    LCocoaWindow* w = m_hostWindow;
    m_hostWindow = nullptr;
    w->ContentViewRemoved(this);
    return;
  }
  if (!m_superview) return;
  auto& list = m_superview->m_subviews;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  m_superview = nullptr;
  if (m_peer) m_peer->RemoveFromParent();
  Release();
}

LCocoaWindow* LCocoaView::Window() const {
  const LCocoaView* v = this;
  while (v->m_superview) v = v->m_superview;
  return v->m_hostWindow;
}

LCocoaView* LCocoaView::ViewWithTag(int tag) {
  if (m_tag == tag) return this;
  for (LCocoaView* v : m_subviews)
    if (LCocoaView* found = v->ViewWithTag(tag)) return found;
  return nullptr;
}

void LCocoaView::SetNeedsDisplay() {
  if (m_peer) m_peer->SetNeedsDisplay();
}

void LCocoaView::PassEnabledToSubviews(bool enabled, LEnabledSubviews which,
                                       std::vector<LCocoaView*>& keptDisabled) {
  auto passes = [which](LCocoaView* v) {
    return which == LEnabledSubviews::kControls ? v->AsControl() != nullptr : v->AnswersEnabled();
  };
  if (!enabled) {
    keptDisabled.clear();
    for (LCocoaView* v : m_subviews) {
      if (!passes(v)) continue;
      if (v->IsEnabled())
        v->SetEnabled(false);
      else
        keptDisabled.push_back(v);
    }
  } else {
    for (LCocoaView* v : m_subviews)
      if (passes(v) && std::find(keptDisabled.begin(), keptDisabled.end(), v) == keptDisabled.end())
        v->SetEnabled(true);
    keptDisabled.clear();
  }
}

// ---- Event keys ----

void LCocoaView::SetCommandIdForKey(int command, const void* key) {
  LCommandAssoc* assoc = new LCommandAssoc;
  assoc->commandId = command;
  SetAssociation(key, assoc);
  assoc->Release();
}

int LCocoaView::GetCommandId(const void* key) {
  LCocoaObject* found = CopyAssociation(key);
  if (!found) return -1;
  int id = static_cast<LCommandAssoc*>(found)->commandId;
  found->Release();
  return id;
}

bool LCocoaView::SendCommandWithKey(const void* key, LViewWindow* window) {
  return SendCommand(GetCommandId(key), window);
}

// ---- Synchronous sends ----

bool LCocoaView::SendCommandWithExtraDetail(int command, int extraDetail, LViewWindow* window) {
  if (!window || !Window() || !window->IsOpen()) return false;
  if (command < 0) {
    if (window->IsVisible()) window->UpdateCommandStates();
    return false;
  }
  window->OnCommand(command, extraDetail);
  if (window->IsOpen() && window->IsVisible()) window->UpdateCommandStates();
  return true;
}

void LCocoaView::SendCommandExtraDetail(int command, int extraDetail, LViewWindow* window) {
  if (window) window->SendCommandNow(command, extraDetail);
}

// ---- Posted sends ----

bool LCocoaView::PostCommandToWindow(int command, LViewWindow* window) {
  if (!window || command < 0 || !window->IsOpen()) return false;
  window->QueueCommand(command);
  return true;
}

void LCocoaView::PostCommandExtraDetailToWindow(int command, int extraDetail,
                                                LViewWindow* window) {
  LBackend* backend = LGetBackend();
  if (!window || !backend) return;
  LCocoaView* view = window->CopyContentView();
  LCommandData* data = new LCommandData(command, extraDetail, view, this);
  if (view) view->Release();
  backend->Queue().Post(data);
}

void LCocoaView::PostCommandToPaintControl(int command, int extraDetail,
                                           LCocoaView* paintControlView) {
  LBackend* backend = LGetBackend();
  if (!backend) return;
  backend->Queue().Post(new LCommandData(command, extraDetail, paintControlView, this));
}

void LCocoaView::HandlePostCommand(LCommandData* data) {
  LCocoaView* view = data->View();
  LViewWindow* window = view ? LWindowOfContentView(view) : nullptr;
  if (window) {
    window->SendCommandNow(data->Command(), data->ExtraDetail());
  } else if (view && !view->IsWindowContentView()) {
    if (LPaintControlCommandTarget* target = view->PaintControlTarget())
      target->OnPaintControlCommand(data->Command(), data->ExtraDetail());
  }
}

void LCocoaView::PostCommand(LCocoaView* sender) {
  if (sender) PostCommandWithId(sender, sender->Tag(), 0);
}

void LCocoaView::PostCommandWithId(LCocoaView* sender, int command, int64_t notifyCode) {
  PostCommandInternal(sender, command, notifyCode);
}

void LCocoaView::PostCommandInternal(LCocoaView* sender, int command, int64_t notifyCode) {
  if (command == 0) return;
  for (LCocoaView* v = this; v; v = v->m_superview) {
    if (LIsRegisteredWindowView(v)) {
      if (LViewWindow* window = LWindowOfContentView(v))
        v->PostCommandExtraDetailToWindow(command, static_cast<int>(notifyCode), window);
      return;
    }
    if (v->m_isWindowView || !v->m_superview) return;
  }
}

// ---- Focus and editing shortcuts ----

void LCocoaView::LoseEditControlFocus() {
  LCocoaWindow* window = Window();
  if (!window || window->FirstResponderResignDone()) return;
  if (LCocoaView* responder = window->FirstResponder()) {
    if (responder->IsTextEditor()) {
      responder->EndEditing();
      window->MakeFirstResponder(nullptr);
    }
  }
  window->SetFirstResponderResignDone(true);
  LRunLater(window, [window] { window->SetFirstResponderResignDone(false); });
}

bool LCocoaView::PerformKeyEquivalentCommon(const LKeyEventData& key) {
  LCocoaWindow* window = Window();
  if (!window || window->FirstResponder() != this) return false;
  uint32_t mods = key.modifiers & (kKeyModShift | kKeyModCtrl | kKeyModAlt | kKeyModSuper);
  uint32_t c = key.baseKeysym;
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (mods == kKeyModCtrl && c == 'z') {
    Undo();
    return true;
  }
  if (mods == (kKeyModCtrl | kKeyModShift) && c == 'z') {
    Redo();
    return true;
  }
  if (mods == kKeyModCtrl && (c == 'x' || c == 'c' || c == 'v' || c == 'a')) {
    LEditAction action = c == 'x' ? kLEditCut : c == 'c' ? kLEditCopy : c == 'v' ? kLEditPaste : kLEditSelectAll;
    LCocoaView* responder = window->FirstResponder();
    return responder->RespondsToEditAction(action) && responder->PerformEditAction(action);
  }
  if (mods & (kKeyModCtrl | kKeyModAlt)) {
    // The window's own shortcuts, while a text control has the focus.
    if (window->FirstResponder() == this && IsTextEditor() && window->ContentView())
      return window->ContentView()->HandleKeyDown(key);
    return false;
  }
  if (key.keysym == 0xff1b) return false;  // Escape goes on to the window's cancel action
  // Any other key is typed into the view in a later turn, if it still has the focus then.
  LRunLater(this, [this, key] {
    LCocoaWindow* w = Window();
    if (w && w->FirstResponder() == this) KeyDown(key);
  });
  return true;
}

// ---- LCommandData ----

LCommandData::LCommandData(int command, int extraDetail, LCocoaView* view, LCocoaView* receiver)
    : m_command(command), m_extraDetail(extraDetail), m_view(view), m_receiver(receiver) {
  if (m_view) m_view->Retain();
  if (m_receiver) m_receiver->Retain();
}

LCommandData::~LCommandData() {
  if (m_view) m_view->Release();
  if (m_receiver) m_receiver->Release();
}

void LCommandData::Run() {
  if (m_receiver) m_receiver->HandlePostCommand(this);
  Release();
}

void LCommandData::Cancel() { Release(); }
