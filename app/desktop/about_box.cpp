// The About dialog: the licence text, the distributor's name and address, then the dialog's
// creation, its two layouts and the tab switch.
#include "app/desktop/about_box.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/desktop/help_links.h"
#include "app/desktop/notifications.h"
#include "foundation/settings/shared_settings.h"
#include "graphics/font.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/views.h"
#include "ui/window/tool_window.h"
#include "ui/window/window.h"

const char kLLicenceTerms[] =
    "QUILLMERE ACCOUNTING SOFTWARE\r\nEND-USER LICENSE AGREEMENT\r\n\r\n"
    "This agreement is between you and the distributor named in the About tab. By installing or using "
    "Quillmere Accounting Software (\"the Software\") you agree to it. If you do not agree, do not "
    "install or use the Software.\r\n\r\n"
    "1. LICENSE. You may install and use the Software on the computers you own or control, for keeping "
    "the books of your own businesses and those of your clients. You may make copies for backup.\r\n\r\n"
    "2. YOUR DATA. The books, documents, settings and reports you make with the Software are yours. The "
    "Software keeps them in files on your computer and sends them nowhere unless you tell it to, for "
    "example by e-mailing a document or switching on web access.\r\n\r\n"
    "3. RESTRICTIONS. You may not sell, rent or lend the Software, or remove its notices. You may not "
    "present the Software or a copy of it as your own product.\r\n\r\n"
    "4. WEB ACCESS. When you switch on web access, you decide who may log on and with which rights. You "
    "are responsible for the accounts you create and for keeping their passwords private.\r\n\r\n"
    "5. NO WARRANTY. The Software is provided \"as is\", without warranty of any kind, express or "
    "implied, including the warranties of merchantability and fitness for a particular purpose. Check "
    "your figures and keep backups: you are responsible for the accounts and tax returns you file.\r\n\r\n"
    "6. LIMITATION OF LIABILITY. To the extent the law allows, the distributor is not liable for any "
    "loss of data, profits or revenue, or for any indirect, special or consequential damages arising "
    "from the use of the Software, even when told of their possibility.\r\n\r\n"
    "7. TERMINATION. This license ends if you break its terms. You must then stop using the Software and "
    "remove it; your data stays yours.\r\n\r\n"
    "8. GENERAL. This agreement is the whole agreement about the Software. If a part of it cannot be "
    "enforced, the rest stays in force.\r\n";

namespace {

bool StartsWithNoCase(const char* text, const char* prefix) { return strncasecmp(text, prefix, strlen(prefix)) == 0; }

}  // namespace

void LGetDistributorName(LShortString& out) {
  LShortString name;
  LGetSharedSetting("Distributor", "Name", "Varnholt Software", &name);
  std::string safe = LMakeSafeDisplayText(name.c_str(), 259);
  for (char& c : safe)
    if (c == '\n') c = ' ';
  out.Assign(safe.empty() ? "Varnholt Software" : safe.c_str());
}

void LGetDistributorAddress(LLongString& out) {
  out.Clear();
  LShortString url;
  LGetSharedSetting("Distributor", "URL", "", &url);
  std::string address = url.c_str();
  if (address.empty()) {
    LLongString product;
    if (LGetWebLinkSetting(kLProductPageSetting, product)) address = product.c_str();
  }
  if (address.empty()) return;
  if (!StartsWithNoCase(address.c_str(), "http://") && !StartsWithNoCase(address.c_str(), "https://")) {
    // A scheme of its own ("javascript:", "file:") is refused; a host with a port is no scheme.
    const size_t colon = address.find(':');
    const size_t slash = address.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash) &&
        !(colon + 1 < address.size() && address[colon + 1] >= '0' && address[colon + 1] <= '9'))
      return;
    address = "http://" + address;
  }
  if (LIsHttpAddress(address)) out.AssignText(address);
}

int LAboutBox::N(double units, bool horizontal) const {
  return LRoundHalfUp(units * (horizontal ? m_charWidthPixels : m_charHeightPixels));
}

bool LAboutBox::DoModal(LCocoaView* ownerView) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "About Quillmere", LRoundHalfUp(42.5 * 8), 17 * 17, nullptr, true);
  return LDialogBase::DoModal(ownerView, t);
}

void LAboutBox::OnCreate() {
  const double s = GetBackingScaleFactor();
  const int d = N(42.5, true);
  const int gap = N(0.59, false);
  static const char* const kTabs[] = {"About", "License Terms", "Credits", nullptr};
  LCreateTabView(this, kLAboutTabs, {N(1.25, true), gap, d - 2 * N(1.25, true), N(15, false) - 2 * gap});
  LTabViewAddTabs(this, kLAboutTabs, kTabs);
  LTabViewSetSelectCommand(this, kLAboutTabs, kLAboutTabs);

  const int icon = LRoundHalfUp(64 * s);
  int y = N(1.2, false) + 3 * gap;  // clear of the tab strip
  if (auto* image = static_cast<LCocoaImageControlImpl*>(LCreateImageControl(this, kLAboutIcon, {(d - icon) / 2, y, icon, icon})))
    image->SetImage("331", 64, 64);
  y += icon + gap;

  auto centredText = [this, d](int id, const char* text, int y, int height) {
    if (auto* label = static_cast<LCocoaTextStaticImpl*>(LCreateStaticText(this, id, text, {0, y, d, height})))
      label->SetAlignment(2);
  };
  LGuiFont font;
  // A line of the 1.25 times larger bold font with its leading: 1.6 units.
  const int nameHeight = N(1.6, false);
  centredText(kLAboutProductName, "Quillmere", y, nameHeight);
  LGuiFontInitFromView(&font, LFindControl(m_view, kLAboutProductName), nullptr, 2, 0, 0, 1.25, 0);
  LSetControlFont(this, kLAboutProductName, font);
  y += nameHeight + gap;

  LShortString name, line;
  LGetDistributorName(name);
  m_text.Assign("Distributed by ");
  m_text.Append(name.c_str());
  const int line08 = LRoundHalfUp(0.8 * m_charHeightPixels * 1.23);
  centredText(kLAboutVersion, "Version 13.00", y, line08);
  LGuiFontInitFromView(&font, LFindControl(m_view, kLAboutVersion), nullptr, 0, 0, 0, 0.8, 0);
  LSetControlFont(this, kLAboutVersion, font);
  y += line08 + gap;
  centredText(kLAboutDistributor, m_text.c_str(), y, line08);
  LSetControlFont(this, kLAboutDistributor, font);
  y += line08 + gap;

  LLongString address;
  LGetDistributorAddress(address);
  static const char kLink[] = "Quillmere Web Page";
  // Centred by their measured width in their own fonts, which every backend shows alike.
  for (int id : {kLAboutProductName, kLAboutVersion, kLAboutDistributor}) {
    int x = 0, top = 0, width = 0, height = 0;
    if (!GetControlRect(id, &x, &top, &width, &height)) continue;
    const int textWidth = std::min(d, LGetControlTextWidth(this, id) + 4);
    LSetControlRect(this, id, {(d - textWidth) / 2, top, textWidth, height});
  }
  // The link takes the whole width with its text centred, so no font the screen draws it in cuts it.
  LCreateHyperlinkAligned(this, kLAboutWebLink, kLink, address.IsEmpty() ? nullptr : address.c_str(), 1,
                          {0, y, d, N(1.23, false)});
  if (address.IsEmpty()) LEnableControl(this, kLAboutWebLink, false);

  // Close below the tabs, at the right: Return and Escape press it as well.
  LCreateButton(this, kLCmdCancel, "Close", {0, 0, 10, 10});
  LSetDefaultButton(this, kLCmdCancel);

  LCreateEditView(this, kLAboutText, LEditFlagsOf({kLEditViewReadOnly, kLEditViewBorder}), {0, 0, 10, 10});
  m_licenceTerms.AssignText(kLLicenceTerms);
  LSetControlText(this, kLAboutText, m_licenceTerms.c_str());

  // No notice of a bundled component adds licence or credits text, so the credits stay empty and
  // their tab goes; the licence tab stays beside "About".
  m_credits.Clear();
  if (m_credits.IsEmpty()) LTabViewRemoveTab(this, kLAboutTabs, 2);
  if (m_licenceTerms.IsEmpty()) LTabViewRemoveTab(this, kLAboutTabs, 1);
  if (LTabViewGetCount(this, kLAboutTabs) == 1) LTabViewRemoveTab(this, kLAboutTabs, 0);

  int width = 0, height = 0;
  GetClientSize(&width, &height);
  m_screenWidth = width;
  m_horizontalCentre = width / 2;
  m_verticalOffset = 0;
  if (m_platformWindow) m_platformWindow->SetTitle("About Quillmere");
  ShowTab(LTabViewGetCurrentTab(this, kLAboutTabs) < 0 ? 0 : LTabViewGetCurrentTab(this, kLAboutTabs));
}

void LAboutBox::OnCommand(int command, int extraDetail) {
  if (command == kLAboutTabs) {
    ShowTab(LTabViewGetCurrentTab(this, kLAboutTabs));
    return;
  }
  LDialogBase::OnCommand(command, extraDetail);
}

void LAboutBox::ShowTab(int tab) {
  if (tab == 1) {
    LSetControlText(this, kLAboutText, m_licenceTerms.c_str());
    ShowTextLayout();
  } else if (tab == 2) {
    LSetControlText(this, kLAboutText, m_credits.c_str());
    ShowTextLayout();
  } else {
    ShowAboutLayout();
  }
}

void LAboutBox::ShowAboutControls(bool show) {
  for (int id : {kLAboutIcon, kLAboutProductName, kLAboutVersion, kLAboutDistributor, kLAboutWebLink})
    LShowControl(this, id, show);
}

int LAboutBox::CloseRowHeight() const { return N(1.23, false) + 2 * N(0.59, false); }

void LAboutBox::PlaceCloseButton(int width, int tabsBottom) {
  const int margin = N(1.25, true), gap = N(0.59, false);
  const int buttonWidth = std::max(N(8, true), LMeasureLabelText(this, "Close") + N(3, true));
  LSetControlRect(this, kLCmdCancel, {width - margin - buttonWidth, tabsBottom + gap, buttonWidth, N(1.23, false)});
}

void LAboutBox::ShowAboutLayout() {
  m_aboutShowing = true;
  LShowControl(this, kLAboutText, false);
  const int margin = N(1.25, true), gap = N(0.59, false);
  const int width = N(42.5, true), height = N(15, false);
  ResizeWindow(width, height + CloseRowHeight(), true);
  LSetControlRect(this, kLAboutTabs, {margin, gap, width - 2 * margin, height - 2 * gap});
  PlaceCloseButton(width, height - gap);
  ShowAboutControls(true);
}

void LAboutBox::ShowTextLayout() {
  m_aboutShowing = false;
  const int margin = N(1.25, true), gap = N(0.59, false);
  const int width = N(62.5, true), height = N(35.3, false);
  ResizeWindow(width, height + CloseRowHeight(), true);
  LSetControlRect(this, kLAboutTabs, {margin, gap, width - 2 * margin, height - 2 * gap});
  PlaceCloseButton(width, height - gap);
  const int top = N(1.2, false) + 2 * gap;
  LSetControlRect(this, kLAboutText, {2 * margin, top, width - 4 * margin, height - gap - top - 2 * gap});
  ShowAboutControls(false);
  LShowControl(this, kLAboutText, true);
}

void LAboutBox::ResizeWindow(int width, int height, bool) {
  if (!m_platformWindow) return;
  SetClientSize(width < 1 ? 1 : width, height < 1 ? 1 : height);
  int x = 0, y = 0;
  GetWindowPosition(&x, &y);
  SetWindowRect(x, y, width < 1 ? 1 : width, height < 1 ? 1 : height, true);
}

void LRunAboutBox(LCocoaView* ownerView) {
  LAboutBox box;
  box.DoModal(ownerView);
}
