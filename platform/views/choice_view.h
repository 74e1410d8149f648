#pragma once
// LChoiceView: what the views a choice peer shows (the combo box, the pull-down list) are made of:
// the window they post to, the peer they own, and their enabled state, which the peer shows greyed.
//
// Main thread only.

#include "platform/backend/choice_peer.h"
#include "platform/views/view.h"

class LViewWindow;

class LChoiceView : public LCocoaView, public LChoicePeerClient {
 public:
  LViewWindow* OwnerWindow() const { return m_window; }
  void SetID(int id) { SetTag(id); }
  // The peer that shows the control (null without a backend).
  LChoicePeer* ChoicePeer() const { return m_choicePeer; }

  // A disabled control shows greyed and takes neither focus, typing nor choices.
  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override { return m_enabled; }
  void SetEnabled(bool enabled) override {
    m_enabled = enabled;
    if (m_choicePeer) m_choicePeer->SetChoiceEnabled(enabled);
  }

 protected:
  // Shown by peer, which the view takes (null: a view no backend shows).
  LChoiceView(const LPointRect& frame, LViewWindow* window, LChoicePeer* peer)
      : LCocoaView(frame, peer ? peer->View() : nullptr), m_window(window), m_choicePeer(peer) {}

  // Deletes the peer; each view does so in its own destructor, while the peer's events still
  // reach its handlers.
  void ReleasePeer() {
    delete m_choicePeer;
    m_choicePeer = nullptr;
  }

  LViewWindow* m_window;
  LChoicePeer* m_choicePeer;
  bool m_enabled = true;
};
