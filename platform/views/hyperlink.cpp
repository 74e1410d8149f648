/*
 * Keeps a static text's link look in step with its colour, underline and enabled state, and turns
 * a click into opening a URL or sending a command. Text, colour and enabling changes end in Show,
 * which records the underline shown and hands the style to the peer when there is one. The URL
 * opener is a single pointer shared by the links of the process, null until it is set.
 */
#include "platform/views/hyperlink.h"

#include "platform/backend/view_peer.h"

namespace {
LURLOpener g_opener = nullptr;
}

void LSetURLOpener(LURLOpener opener) { g_opener = opener; }
LURLOpener LGetURLOpener() { return g_opener; }

LCocoaHyperLinkImpl::LCocoaHyperLinkImpl(const LPointRect& frame, LViewWindow* window)
    : LCocoaTextStaticImpl(frame, kLControlHyperlink), m_window(window) {
  UpdateText();
}

void LCocoaHyperLinkImpl::SetText(const char* utf8) {
  LCocoaTextStaticImpl::SetText(utf8);
  UpdateText();
}

void LCocoaHyperLinkImpl::SetURL(const char* utf8) { m_url = utf8 ? utf8 : ""; }

void LCocoaHyperLinkImpl::SetColor(const double rgb[3]) {
  for (int i = 0; i < 3; ++i) m_color[i] = rgb[i];
  UpdateText();
}

void LCocoaHyperLinkImpl::Show(bool underline) {
  m_shownUnderline = underline;
  if (LControlPeer* peer = ControlPeer()) peer->SetLinkStyle(m_color, underline);
  SetNeedsDisplay();
}

void LCocoaHyperLinkImpl::UpdateText() { Show(m_underline); }

void LCocoaHyperLinkImpl::UpdateTextNormal() { Show(false); }

void LCocoaHyperLinkImpl::SetLinkEnabled(bool enabled) {
  // Returning early on an unchanged state keeps a colour given to SetColor, which the call below
  // would replace.
  if (enabled == m_linkEnabled) return;
  m_linkEnabled = enabled;
  SetColor(enabled ? kLinkBlue : kDisabledGrey);
}

void LCocoaHyperLinkImpl::SetLinkAlignment(int alignment) {
  SetAlignment(alignment);
  // The peer counts 0 left, 1 centre, 2 right.
  if (LControlPeer* peer = ControlPeer()) peer->SetAlignment(alignment == 1 ? 2 : alignment == 2 ? 1 : 0);
}

bool LCocoaHyperLinkImpl::PerformClick() {
  // The result tells whether the click was taken, not whether something opened: a disabled link
  // still answers true, and so does one with neither URL nor window.
  if (IsHiddenOrHasHiddenAncestor()) return false;
  // Another control's edit ends first, also when the link is disabled.
  LoseEditControlFocus();
  if (!m_linkEnabled) return true;
  // A link with a URL never falls back to the command. Without an opener its click is taken and
  // has no further effect.
  if (HasURL()) {
    if (g_opener) g_opener(m_url.c_str());
  } else if (m_window) {
    SendCommand(Tag(), m_window);
  }
  return true;
}
