/*
 * Keeps a control's text, enabled flag and button state in the view and passes each change on to
 * the peer, if there is one. Clicks and edits come back through the Peer methods, which drop them
 * while the control is disabled.
 */
#include "platform/cocoa/controls.h"

#include "platform/cocoa/associated_data.h"

namespace {
LViewPeer* MakeControlPeer(LControlKind kind, LControlPeerClient* client, const LPointRect& frame) {
  LBackend* backend = LGetBackend();
  return backend ? backend->CreateControlPeer(kind, client, frame) : nullptr;
}
}  // namespace

LCocoaControl::LCocoaControl(LControlKind kind, const LPointRect& frame)
    : LCocoaView(frame, MakeControlPeer(kind, this, frame)), m_kind(kind) {}

void LCocoaControl::SetText(const char* utf8) {
  m_text = utf8 ? utf8 : "";
  // Text set by code does not count as a user edit; the kind check guards the downcast.
  if (m_kind == kLControlTextInput) static_cast<LCocoaTextInputImpl*>(this)->m_textChanged = false;
  if (LControlPeer* peer = ControlPeer()) peer->SetText(m_text.c_str());
}

void LCocoaControl::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (LControlPeer* peer = ControlPeer()) peer->SetEnabled(enabled);
}

void LCocoaControl::PeerClicked() {
  if (m_enabled) PerformClick();
}

void LCocoaControl::PeerTextEdited(const char* utf8) {
  if (m_kind != kLControlTextInput || !m_enabled) return;
  m_text = utf8 ? utf8 : "";
  static_cast<LCocoaTextInputImpl*>(this)->m_textChanged = true;
}

void LCocoaButtonImpl::SetState(int state) {
  // Anything outside 0 to 2 counts as on, so -1 becomes 1.
  if (state < 0 || state > 2) state = 1;
  m_state = state;
  if (LControlPeer* peer = ControlPeer()) peer->SetState(state);
  // Siblings get state 0, which skips this branch, so the recursion ends after one level.
  if (IsRadio() && state == 1 && Superview()) {
    for (LCocoaView* sibling : Superview()->Subviews()) {
      LCocoaControl* c = sibling->AsControl();
      if (c && c != this && c->Kind() == kLControlRadioButton)
        static_cast<LCocoaButtonImpl*>(c)->SetState(0);
    }
  }
}

bool LCocoaButtonImpl::PerformClick() {
  if (!m_enabled || IsHiddenOrHasHiddenAncestor()) return false;
  LoseEditControlFocus();
  if (IsCheckBox()) SetState(m_state == 1 ? 0 : 1);
  else if (IsRadio()) SetState(1);
  // The button's ID goes to the window whose content view holds it, in a later turn of the loop.
  for (LCocoaView* v = this; v; v = v->Superview()) {
    // The nearest window wins; without one nothing is posted, yet the click still returns true.
    if (LViewWindow* window = LWindowOfContentView(v)) {
      PostCommandExtraDetailToWindow(Tag(), 0, window);
      break;
    }
  }
  return true;
}
