/*
 * Connects printing to the backend's panel: LInstallPrintPanel registers one shared panel object,
 * and the shortcuts start a print session with default settings, changing only the orientation.
 */
#include "ui/window/print_panel.h"

#include "graphics/print.h"
#include "platform/backend/backend.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

class LWindowPrintPanel : public LPrintPanel {
 public:
  bool Run(LWindow* parent, const LPrintPanelRequest& request, LPrintPanelAnswer* answer) override {
    LBackend* backend = LGetBackend();
    if (!backend) return false;
    // A child window is replaced by its top-level window; without a platform window the panel gets
    // a null peer.
    LWindow* owner = parent && !parent->m_topLevel ? parent->GetTopLevelWindow() : parent;
    LWindowPeer* peer = owner && owner->m_platformWindow ? owner->m_platformWindow->Peer() : nullptr;
    // The lock must be released on every path, so keep early returns out from between these calls.
    LEnterModalMenuLock();
    bool chosen = backend->RunPrintPanel(request, peer, answer);
    LLeaveModalMenuLock();
    return chosen;
  }
  void ShowFailure(LWindow* parent, const char* text) override { LShowErrorMessage(parent, text); }
};

}  // namespace

void LInstallPrintPanel() {
  // Static, because the registered pointer must outlive this call.
  static LWindowPrintPanel panel;
  LSetPrintPanel(&panel);
}

bool LPrintWithPanel(LPrintPageSource* source) { return LPrintWithPanelForView(nullptr, source, 0); }

bool LPrintWithPanelForView(LCocoaView* ownerView, LPrintPageSource* source, int orientation) {
  if (!source) return false;
  LPrintSettings settings;  // its defaults are the shortcuts' record
  settings.m_orientation = orientation;
  return LPrintDocumentPages(ownerView ? LWindowOfView(ownerView) : nullptr, &settings, source);
}
