#pragma once
// LAboutBox: the About dialog. The tab "About" shows the icon, the product name, the version, the
// distributor and a link to the distributor's web page in a small window; "License Terms" shows
// the licence in a larger one. The distributor's name and address come from the shared settings
// file (section "Distributor", "Name" and "URL"); an address that is not http or https opens
// nothing and leaves the link disabled.
//
// Main thread only.

#include <string>

#include "foundation/text/string.h"
#include "ui/window/window.h"

// Control IDs.
inline constexpr int kLAboutIcon = 101;
inline constexpr int kLAboutProductName = 102;
inline constexpr int kLAboutVersion = 103;
inline constexpr int kLAboutDistributor = 104;
inline constexpr int kLAboutWebLink = 107;
inline constexpr int kLAboutTabs = 108;
inline constexpr int kLAboutText = 110;

// The program's end-user licence agreement.
extern const char kLLicenceTerms[];

// The distributor's name ("Varnholt Software" by default), as display text of at most 259 bytes.
void LGetDistributorName(LShortString& out);
// The distributor's web address: "URL" or else the product page setting, "http://" put in front
// of an address without a scheme; empty for any scheme but http and https, or when neither is set.
void LGetDistributorAddress(LLongString& out);

class LAboutBox : public LDialogBase {
 public:
  // Runs the dialog modally under the owner's window, 42.5 x 15 character units.
  bool DoModal(LCocoaView* ownerView);

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;

  void ShowTab(int tab);
  void ShowAboutLayout();
  void ShowTextLayout();
  void ShowAboutControls(bool show);
  // Sets the content to width x height pixels, kept on its screen.
  void ResizeWindow(int width, int height, bool animate);

  bool AboutShowing() const { return m_aboutShowing; }
  const LLongString& LicenceTerms() const { return m_licenceTerms; }

 private:
  int N(double units, bool horizontal) const;
  // The band under the tabs that holds Close, and Close placed in it at the right.
  int CloseRowHeight() const;
  void PlaceCloseButton(int width, int tabsBottom);

  LShortString m_text;
  LLongString m_licenceTerms;
  LLongString m_credits;
  int m_screenWidth = 0, m_verticalOffset = 0, m_horizontalCentre = 0;
  bool m_aboutShowing = true;
};

// Command 'abou' and 9090: the About dialog over the owner view's window.
void LRunAboutBox(LCocoaView* ownerView);
