#pragma once
// LCocoaHyperLinkImpl: a static text drawn as a link (its link colour, underlined) that takes
// clicks. A click ends the editing of another control first; an enabled link then opens its URL
// through the program's URL opener, or, without a URL, sends its control ID to the owning window
// at once. The link's own enabled state leaves the control's enabled state alone.
//
// Main thread only.

#include <string>

#include "platform/views/controls.h"

// Opens a URL with the desktop's handler; true when it was handed on. The window layer installs
// its opener, which checks the address and never runs a shell; until then links open nothing.
using LURLOpener = bool (*)(const char* url);
void LSetURLOpener(LURLOpener opener);
LURLOpener LGetURLOpener();

class LCocoaHyperLinkImpl : public LCocoaTextStaticImpl {
 public:
  LCocoaHyperLinkImpl(const LPointRect& frame, LViewWindow* window);

  void SetText(const char* utf8) override;
  // An empty text leaves the link without a URL.
  void SetURL(const char* utf8);
  const std::string& URL() const { return m_url; }
  bool HasURL() const { return !m_url.empty(); }
  // Red, green, blue from 0 to 1.
  void SetColor(const double rgb[3]);
  const double* Color() const { return m_color; }
  // Shown at the next text or colour change (UpdateText).
  void SetUnderLine(bool underline) { m_underline = underline; }
  bool UnderLine() const { return m_underline; }
  // Shows the text in the link colour, underlined when the underline is on.
  void UpdateText();
  // Shows the text without underline, keeping the colour.
  void UpdateTextNormal();
  bool ShowsUnderline() const { return m_shownUnderline; }
  // The link's own state: a disabled link is grey and ignores clicks. Enabling or disabling
  // replaces a colour set before with the creation blue or the disabled grey.
  bool IsLinkEnabled() const { return m_linkEnabled; }
  void SetLinkEnabled(bool enabled);
  // As the static text counts: 0 left, 1 right, 2 centre.
  void SetLinkAlignment(int alignment);

  // The click (a press on the screen, or the test driver's click).
  bool PerformClick() override;
  void PeerClicked() override { PerformClick(); }

  static constexpr double kLinkBlue[3] = {0, 0, 238 / 255.0};
  static constexpr double kDisabledGrey[3] = {0.6, 0.6, 0.6};

 private:
  void Show(bool underline);

  LViewWindow* m_window;
  std::string m_url;
  double m_color[3] = {kLinkBlue[0], kLinkBlue[1], kLinkBlue[2]};
  bool m_underline = true;
  bool m_shownUnderline = true;
  bool m_linkEnabled = true;
};
