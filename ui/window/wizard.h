#pragma once
// LWizard: the modal dialog that leads the user through a sequence of pages with Back, Next,
// Finish, Cancel and Help. Each page (LWizardPage) shows under a bold title and a smaller
// subtitle, one at a time; pages can be skipped (IsPageEnabled), check their values on Next
// (OnOK), pass themselves on as soon as they are shown (the advance-when-shown flag), or run a
// long task while shown (LWizardTaskPage), reporting into status lines and a progress bar on the
// page through the wait interface.
//
// The wizard and its pages live on the caller's stack; pages are built the first time they are
// shown and stay built until the wizard's window goes. A wizard class that holds its pages as
// members declares them after nothing that the wizard's destructor needs.
//
// Main thread only: a task page's work runs on the main thread, from a timer, and keeps the
// window live by running the event loop in each of its waits.

#include <cstdint>
#include <vector>

#include "foundation/threads/wait_handler.h"
#include "ui/window/property_sheet.h"
#include "ui/window/timer_owner.h"

class LWizard;
class LWizardTabViewImpl;
class LWizardPageViewItemImpl;

constexpr int kLCmdWizardBack = 0x4261636B;    // 'Back'
constexpr int kLCmdWizardFinish = 0x66696E21;  // 'fin!'
// The wizard's header: the page title and subtitle, and the separators under the header and
// above the buttons.
constexpr int kLWizardTitle = 74;
constexpr int kLWizardSubtitle = 75;
constexpr int kLWizardHeaderSeparator = 76;
constexpr int kLWizardButtonSeparator = 77;

class LWizardPage : public LPropertyPage {
 public:
  LWizardPage() = default;
  ~LWizardPage() override;

  // Next and Back stop on this page while it answers true.
  virtual bool IsPageEnabled() { return true; }
  // The page window's size in pixels.
  virtual void GetPageSize(int* width, int* height) const;
  // True for pages that run a task whose session ends when the page is left.
  virtual bool EndPageTask() { return false; }
  // Sends Cancel to the wizard while its window is open.
  void OnClose() override;

  // Shows or hides Finish (or Cancel) and places the buttons again; only while the wizard is
  // open.
  void ShowFinishButton(bool show);
  // Shows and enables Finish, hides Back and Next.
  void SwitchToFinish();
  void ShowCancelButton(bool show);
  // The Return key's step: Next, or the finish step when the page selects Finish by default.
  // Nothing unless the wizard is open and not closing.
  void PressDefaultButton();
  // Which button Return presses: Next (the default) or Finish.
  void SetDefaultKeySelectsFinish(bool finish) {
    m_defaultNext = !finish;
    m_defaultFinish = finish;
  }

  // When set, the wizard applies Next as soon as the page has been shown (once).
  bool m_advanceWhenShown = false;
  bool m_showBack = true, m_showNext = true, m_showFinish = false, m_showHelp = false;

  LWizard* Wizard() const { return m_wizard; }
  const char* Title() const { return m_title; }
  const char* Subtitle() const { return m_subtitle; }

 private:
  friend class LWizard;
  void SetTemplate(const LDialogTemplate& t, bool help);
  // Builds the page's window inside its view item, once.
  void BuildWindow();

  LWizard* m_wizard = nullptr;
  LWizardPageViewItemImpl* m_item = nullptr;  // retained
  LDialogTemplate* m_template = nullptr;      // owned; null for a page added by size
  int m_sizedWidth = 0, m_sizedHeight = 0;    // pixels, pages without a template
  bool m_defaultNext = true, m_defaultFinish = false;
  char m_title[260] = {};
  char m_subtitle[260] = {};
};

// A page that runs a task while it is shown: on entering, the task (RunTask) starts on the next
// turn of the event loop with the page as its wait handler. Its waits run the event loop, so the
// wizard stays live and Cancel works; Cancel (or leaving the page) makes every later wait answer
// 1, and the task stops at its next check. Status lines 0 to 2 and the bar are controls of the
// page (by default 27602, 27603, 27604 and 27605; -1 picks the default).
class LWizardTaskPage : public LWizardPage, public LWaitHandler, public LTimerOwner {
 public:
  LWizardTaskPage(int line0 = -1, int line1 = -1, int line2 = -1, int progressBar = -1);
  ~LWizardTaskPage() override;

  // The work; runs once per entering of the page.
  virtual void RunTask(LWaitHandler* wait) = 0;

  bool EndPageTask() override { return true; }
  void OnCreate() override;
  void OnPageEnter() override;
  void OnPageLeave() override;
  void OnDestroy() override;
  // Cancel while the task runs: the task is told to stop and the wizard may close.
  bool CanClose() override;
  void OnTimer(int timerId) override;

  // ---- LWaitHandler, on the page ----
  bool Idle() override;
  int Sleep(unsigned ms) override;
  int WaitForDescriptor(int fd, int timeoutMs) override;
  int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) override;
  // A critical message box captioned with the product name.
  void ReportError(const char* text) override;
  // Lines 0, 1 and 2 set and enable their status line; others are ignored.
  void SetStatusText(const char* text, int line) override;
  void SetProgress(double fraction) override;
  void StartIndeterminate() override;
  void StopIndeterminate() override;

  bool IsCancelled() const { return m_cancelled; }
  bool IsRunning() const { return m_running; }
  // Marks the task cancelled, as Cancel does.
  void Cancel() { m_cancelled = true; }

 private:
  // One turn of the event loop, waiting at most limitMs.
  void RunLoopOnce(int64_t limitMs);

  int m_lines[3];
  int m_bar;
  bool m_cancelled = false;
  bool m_running = false;
  bool m_inSession = false;
};

class LWizard : public LDialogBase {
 public:
  // Makes the tab view (no tabs shown) and a 1 x 1 platform window.
  LWizard();
  ~LWizard();
  LWizard(const LWizard&) = delete;
  LWizard& operator=(const LWizard&) = delete;

  // Adds a page built from its template when first shown, with its title, subtitle and whether
  // it shows Help; grows the largest page size to the template's.
  void AddPage(LWizardPage* page, const LDialogTemplate& t, const char* title, const char* subtitle, bool help);
  // The same for a page that builds itself, width x height in units of two points.
  void AddPageSized(LWizardPage* page, const char* title, const char* subtitle, int width, int height, bool help);
  // Sizes the wizard from its largest page and runs it over the owner view's window, centred.
  // True when it ended with OK (Next after the last enabled page, or Finish).
  bool DoModal(LCocoaView* ownerView, const char* title);

  int PageCount() const { return static_cast<int>(m_pages.size()); }
  LWizardPage* PageAt(int index) const;
  // The page shown, -1 before the first is shown.
  int CurrentIndex() const { return m_current; }
  LWizardPage* CurrentPage() const { return PageAt(m_current); }
  LWizardTabViewImpl* TabView() const { return m_tabView; }
  // Shows the page with that index (building it the first time).
  void SelectPage(int index);

  // Next: the current page's OnOK, then the first later enabled page, or the end with OK.
  void OnNext();
  // Finish: the current page's OnOK, then the end with OK.
  void OnFinish();
  // Back: the nearest earlier enabled page; the current page stays when there is none.
  void OnBack();
  // Places Help, Back, Cancel, Next and Finish along the bottom.
  void PlaceButtons();

  void OnCreate() override;
  void OnInitialUpdate() override;
  void OnDestroy() override;
  bool CanClose() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  void RelayoutForClientSize(int, int) override { PlaceButtons(); }

 private:
  friend class LWizardPage;
  void LeaveCurrentPage();
  void ShowButtonsOfPage(LWizardPage* page);
  int HeaderHeight() const;

  LWizardTabViewImpl* m_tabView = nullptr;  // retained
  std::vector<LWizardPage*> m_pages;
  int m_current = -1;
  int m_clientWidth = 0, m_clientHeight = 0;
  int m_largestWidth = 0, m_largestHeight = 0;  // pixels
  char m_title[260] = {};
};
