// LPropertySheet and LPropertyPage: building the pages into tabs, entering a page when its tab
// is chosen, sizing the sheet to the page shown, and OK over the entered pages.
#include "ui/window/property_sheet.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/unicode.h"
#include "platform/views/tab_view.h"
#include "platform/views/window.h"
#include "ui/controls/button_row.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {
// The commands the tab view sends the sheet before and after the chosen tab changes.
constexpr int kTabSelecting = 27500;
constexpr int kTabSelected = 27501;
constexpr int kPropertySheetTabViewId = 27502;

}  // namespace

// ---- LPropertyPage ----

LPropertyPage::~LPropertyPage() {
  if (m_view) Destroy();
}

void LPropertyPage::EndDialog(int code) {
  if (m_sheet) m_sheet->EndDialog(code);
}

void LPropertyPage::CreateInSheet(const LDialogTemplate& t, LDialogBase* sheet) {
  m_sheet = sheet;
  CreateFromTemplate(sheet, t);
  int w = 0, h = 0;
  if (m_layout.HasRows()) MeasureLayout(&w, &h);
  double s = GetBackingScaleFactor();
  m_pageWidth = std::max(t.width, static_cast<int>(std::lround(w / s)));
  m_pageHeight = std::max(t.height, static_cast<int>(std::lround(h / s)));
}

// ---- LPropertySheet ----

LPropertySheet::LPropertySheet() {
  CreateCocoaWindow(1, 1, kLStyleTitled | kLStyleClosable, false, nullptr);
  if (!m_view) return;
  m_tabView = new LPropertyTabViewImpl({0, 0, 1, 1}, kPropertySheetTabViewId, this);
  m_tabView->selectingCmd = kTabSelecting;
  m_tabView->selectedCmd = kTabSelected;
  m_view->AddSubview(m_tabView);
}

LPropertySheet::~LPropertySheet() {
  if (IsOpen()) Destroy();
  if (m_tabView) m_tabView->Release();
}

LPropertyPage* LPropertySheet::PageAt(int index) const {
  return index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int LPropertySheet::CurrentTab() const { return m_tabView ? m_tabView->GetCurrentTab() : -1; }

void LPropertySheet::SelectTab(int index) {
  if (m_tabView) m_tabView->SelectTab(index);
}

void LPropertySheet::AddPage(LPropertyPage* page, const LDialogTemplate& t, const char* tabTitle) {
  if (!page || !m_tabView) return;
  page->CreateInSheet(t, this);
  m_largestWidth = std::max(m_largestWidth, t.width);
  m_largestHeight = std::max(m_largestHeight, t.height);
  m_pages.push_back(page);
  LCocoaView* outer = page->m_scrollView ? page->m_scrollView : page->m_view;
  m_tabView->AddTab(tabTitle ? tabTitle : t.title, outer);
}

bool LPropertySheet::DoModal(LCocoaView* ownerView, const char* title, int startTab) {
  if (!m_platformWindow) return false;
  LCopyUtf8Truncated(m_title, title ? title : "", sizeof m_title);
  SelectTab(startTab >= 0 && startTab < PageCount() ? startTab : 0);
  return RunModal(LWindowOfView(ownerView), kLPlaceCentred);
}

void LPropertySheet::OnCreate() {
  if (m_platformWindow) {
    m_platformWindow->SetStyleMask(m_platformWindow->StyleMask() & ~kLStyleClosable);
    m_platformWindow->SetTitle(m_title);
  }
  LCreateStandardButtons(this, true);
  LSetDefaultButton(this, kLCmdOK);
  // The pages route their commands to the sheet while it runs.
  for (LPropertyPage* p : m_pages) p->SetOwner(this);
  if (CurrentTab() < 0) SelectTab(0);
  EnterCurrentPage();
  LayoutForPage();
}

void LPropertySheet::EnterCurrentPage() {
  LPropertyPage* page = PageAt(CurrentTab());
  if (!page) return;
  page->Show(true);
  page->OnPageEnter();
  page->m_entered = true;
  page->UpdateCommandStates();
}

void LPropertySheet::OnInitialUpdate() {
  for (LPropertyPage* p : m_pages) p->OnInitialUpdate();
}

void LPropertySheet::LayoutForPage() {
  LPropertyPage* page = PageAt(CurrentTab());
  if (!m_tabView || !m_platformWindow) return;
  double s = GetBackingScaleFactor();
  float cw = m_charWidthPixels, ch = m_charHeightPixels;
  int g = LRoundHalfUp(0.94 * ch);
  int strip = 0;
  for (int i = 0; i < m_tabView->Count(); ++i)
    strip += static_cast<int>(LMeasureLabelText(this, m_tabView->GetTabLabel(i)) + 24 * s);
  int pageW = page ? static_cast<int>(s * page->PageWidth()) : 0;
  int pageH = page ? static_cast<int>(s * page->PageHeight()) : 0;
  int contentW = std::max(strip, pageW);
  int contentH = pageH + 4 * g;
  int inset = static_cast<int>(14 * s);
  int margin = LRoundHalfUp(2 * cw);
  int tabX = margin - inset / 2, tabY = g / 2;
  m_tabView->SetFrame({tabX / s, tabY / s, (contentW + inset) / s, contentH / s});
  if (page) {
    // The page sits under the strip, inset by half the frame allowance.
    int top = static_cast<int>(m_tabView->GetTabHeight() * s) + g;
    page->SetRect(inset / 2, top, contentW, pageH);
  }
  int clientW = contentW + 2 * margin;
  int clientH = contentH + LRoundHalfUp(1.23 * ch) + 2 * g;
  SetClientSize(clientW, clientH);
  LPlaceBottomButtonRow(this, 0, 0, clientW, clientH);
}

void LPropertySheet::OnDestroy() {
  for (LPropertyPage* p : m_pages)
    if (p->m_view) p->Destroy();
}

bool LPropertySheet::ShowTipAtPageControl(int control, const char* message) {
  for (int tab = 0; tab < PageCount(); ++tab) {
    LPropertyPage* page = m_pages[static_cast<size_t>(tab)];
    if (!page || !page->m_view || !LFindControl(page->m_view, control)) continue;
    if (CurrentTab() != tab) SelectTab(tab);
    LFocusControl(page, control);
    LShowBubbleTip(page, control, message, 2, nullptr);
    return true;
  }
  return false;
}

bool LPropertySheet::OnOK() {
  for (int i = 0; i < PageCount(); ++i) {
    LPropertyPage* p = m_pages[static_cast<size_t>(i)];
    if (!p) return false;
    if (!p->m_entered || p->OnOK()) continue;
    SelectTab(i);
    return false;
  }
  return true;
}

void LPropertySheet::UpdateCommandStates() {
  if (LPropertyPage* page = PageAt(CurrentTab())) page->UpdateCommandStates();
}

void LPropertySheet::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kTabSelecting:
      if (LPropertyPage* page = PageAt(CurrentTab())) {
        page->OnPageLeave();
        page->Show(false);
      }
      return;
    case kTabSelected:
      if (m_closing) return;
      EnterCurrentPage();
      LayoutForPage();
      return;
    default:
      LDialogBase::OnCommand(command, extraDetail);
  }
}

void LPropertySheet::OnHelp() { LOpenPageHelp(PageAt(CurrentTab())); }
