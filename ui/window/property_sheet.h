#pragma once
// LPropertySheet: a modal dialog with a row of tabs, one LPropertyPage per tab, and OK, Cancel
// and Help under them. Pages are embedded windows built from their templates when added; each is
// entered when its tab is first chosen, and only entered pages are asked on OK. The sheet sizes
// itself to the page it shows (and to the tab strip when that is wider).
//
// LPropertyPage is also the base of the wizard's pages (wizard.h).
//
// The sheet and its pages live on the caller's stack; the pages must outlive the sheet's run.
// Main thread only.

#include <vector>

#include "ui/window/embedded_window.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

class LPropertyTabViewImpl;

class LPropertyPage : public LEmbeddedWindow {
 public:
  // No scrollers, see-through.
  LPropertyPage() : LEmbeddedWindow(kLNoScrollers) {
    m_opaque = false;
    SetHelpTopic("index");
  }
  ~LPropertyPage() override;

  void OnCreate() override {}
  // The page's help topic (SetHelpTopic); pages without one of their own open "index".
  void OnHelp() override { LMacWindow::OnHelp(); }
  // Ending a page ends the dialog it belongs to.
  void EndDialog(int code) override;
  void OnClose() override { EndDialog(kLCmdCancel); }
  virtual void OnPageEnter() {}
  virtual void OnPageLeave() {}

  // Builds the page from its template inside the sheet and records its size in points: the
  // larger of the template's and what its table needs.
  void CreateInSheet(const LDialogTemplate& t, LDialogBase* sheet);

  LDialogBase* Sheet() const { return m_sheet; }
  int PageWidth() const { return m_pageWidth; }
  int PageHeight() const { return m_pageHeight; }
  bool WasEntered() const { return m_entered; }

 protected:
  LDialogBase* m_sheet = nullptr;  // the property sheet or wizard
  int m_pageWidth = 0, m_pageHeight = 0;
  bool m_entered = false;

  friend class LPropertySheet;
};

class LPropertySheet : public LDialogBase {
 public:
  // Makes the tab view and a 1 x 1 platform window for the pages to be built in.
  LPropertySheet();
  ~LPropertySheet();
  LPropertySheet(const LPropertySheet&) = delete;
  LPropertySheet& operator=(const LPropertySheet&) = delete;

  // Builds the page (before the sheet shows), grows the largest page size to the template's
  // and adds a tab with the title (null: the template's title) and the page.
  void AddPage(LPropertyPage* page, const LDialogTemplate& t, const char* tabTitle);
  // Runs the sheet over the owner view's window, centred, on the tab startTab (out of range:
  // the first). True when it ended with OK.
  bool DoModal(LCocoaView* ownerView, const char* title, int startTab);

  int PageCount() const { return static_cast<int>(m_pages.size()); }
  LPropertyPage* PageAt(int index) const;
  // The tab shown, -1 when none.
  int CurrentTab() const;
  void SelectTab(int index);
  LPropertyTabViewImpl* TabView() const { return m_tabView; }
  int LargestPageWidth() const { return m_largestWidth; }
  // Brings the page that holds the control to the front and shows the warning tip at it, the
  // control focused; false (nothing shown) when no page holds it.
  bool ShowTipAtPageControl(int control, const char* message);
  int LargestPageHeight() const { return m_largestHeight; }

  void OnCreate() override;
  void OnInitialUpdate() override;
  void OnDestroy() override;
  // Asks every entered page in tab order; the first refusal shows its tab.
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;

  // Sizes the sheet for the page shown: the tab view around the page (or the tab strip when it
  // is wider), the button row under it.
  void LayoutForPage();

 private:
  void EnterCurrentPage();

  LPropertyTabViewImpl* m_tabView = nullptr;  // retained
  std::vector<LPropertyPage*> m_pages;        // by tab
  int m_largestWidth = 0, m_largestHeight = 0;
  char m_title[260] = {};
};
