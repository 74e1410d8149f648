#pragma once
// The control views of the view layer: push buttons, check boxes and radio buttons
// (LCocoaButtonImpl), static texts (LCocoaTextStaticImpl) and one-line text inputs
// (LCocoaTextInputImpl). Each holds its text, state and enabling itself and shows them through a
// control peer; the user's clicks and edits come back through the peer client. A click on a
// button posts the button's tag as a command up the view chain, as a button posts its own ID.
//
// Main thread only.

#include <string>

#include "platform/cocoa/view.h"

class LCocoaControl : public LCocoaView, public LControlPeerClient {
 public:
  LCocoaControl(LControlKind kind, const LPointRect& frame);
  LCocoaControl* AsControl() override { return this; }
  LControlKind Kind() const { return m_kind; }

  const std::string& Text() const { return m_text; }
  void SetText(const char* utf8);
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled);

  // LControlPeerClient: a click performs the control's click; an edit takes the new text.
  void PeerClicked() override;
  void PeerTextEdited(const char* utf8) override;

 protected:
  LControlPeer* ControlPeer() const { return static_cast<LControlPeer*>(Peer()); }

  LControlKind m_kind;
  std::string m_text;
  bool m_enabled = true;
};

// Push button, check box or radio button. State 0 off, 1 on, 2 mixed.
class LCocoaButtonImpl : public LCocoaControl {
 public:
  LCocoaButtonImpl(LControlKind kind, const LPointRect& frame) : LCocoaControl(kind, frame) {}
  bool IsRadio() const { return m_kind == kLControlRadioButton; }
  bool IsCheckBox() const { return m_kind == kLControlCheckBox; }
  int State() const { return m_state; }
  // Switching a radio button on switches off the other radio buttons of its superview.
  void SetState(int state);
  // A check box toggles, a radio button switches on; then the button posts its tag. Disabled or
  // hidden buttons take no click.
  bool PerformClick() override;

 private:
  int m_state = 0;
};

class LCocoaTextStaticImpl : public LCocoaControl {
 public:
  explicit LCocoaTextStaticImpl(const LPointRect& frame)
      : LCocoaControl(kLControlStaticText, frame) {}
};

class LCocoaTextInputImpl : public LCocoaControl {
 public:
  explicit LCocoaTextInputImpl(const LPointRect& frame)
      : LCocoaControl(kLControlTextInput, frame) {}
  bool IsTextEditor() const override { return true; }
  // True once the user changed the text since it was last set by code.
  bool TextChanged() const { return m_textChanged; }
  void ClearTextChanged() { m_textChanged = false; }

 private:
  friend class LCocoaControl;
  bool m_textChanged = false;
};
