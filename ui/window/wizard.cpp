// LWizard, its pages and task pages: the header and the button row, showing a page (building
// it once), Next, Back and Finish over the enabled pages, and the task page's waits.
#include "ui/window/wizard.h"

#include <poll.h>

#include <algorithm>

#include "foundation/text/unicode.h"
#include "graphics/font.h"
#include "platform/backend/backend.h"
#include "platform/views/event_performer.h"
#include "platform/views/tab_view.h"
#include "platform/views/window.h"
#include "ui/controls/button_row.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {
constexpr int kWizardTabViewId = 27600;
constexpr int kTaskTimer = 100;
}  // namespace

// The view of one wizard page inside the wizard's tab view: the page's window is built into it
// when the page is first shown.
class LWizardPageViewItemImpl : public LCocoaView {
 public:
  explicit LWizardPageViewItemImpl(LWizardPage* page) : LCocoaView({0, 0, 1, 1}), m_page(page) {}
  LWizardPage* GetWizardPage() const { return m_page; }

 private:
  // Not owned. The page holds a reference to this item in m_item and gives it up in its
  // destructor.
  LWizardPage* m_page;
};

// ---- LWizardPage ----

LWizardPage::~LWizardPage() {
  // The page's window goes first, while the item that contains its view is still held.
  if (m_view) Destroy();
  delete m_template;
  if (m_item) m_item->Release();
}

// The template is copied, so the caller's may be a temporary. Back and Next are both switched on
// here; LWizard::OnCreate later corrects them for the first and last page.
void LWizardPage::SetTemplate(const LDialogTemplate& t, bool help) {
  delete m_template;
  m_template = new LDialogTemplate(t);
  m_showHelp = help;
  m_showBack = m_showNext = true;
}

// Before the page has a view there is no client size to read, so the size given to AddPageSized
// stands in. Either pointer may be null.
void LWizardPage::GetPageSize(int* width, int* height) const {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  if (!m_view) {
    w = m_sizedWidth;
    h = m_sizedHeight;
  }
  if (width) *width = w;
  if (height) *height = h;
}

void LWizardPage::BuildWindow() {
  // A page that already has its view is left alone, so going back to it finds its controls and
  // their contents as they were.
  if (m_view || !m_wizard || !m_item) return;
  if (m_template) {
    CreateFromTemplate(m_wizard, *m_template);
  } else {
    CreateAt(m_wizard, m_sizedWidth, m_sizedHeight);
  }
  if (!m_view) return;
  // The page's view moves from the wizard's content view into its item.
  LCocoaView* outer = m_scrollView ? m_scrollView : m_view;
  // Removing a view from its parent can drop the last reference to it, so an extra one is held
  // until the item has taken the view.
  outer->Retain();
  outer->RemoveFromSuperview();
  m_item->AddSubview(outer);
  outer->Release();
}


void LWizardPage::OnClose() {
  // An embedded page does not close by itself: the request becomes the wizard's Cancel command.
  if (m_wizard && m_wizard->IsOpen()) m_wizard->SendCommandNow(kLCmdCancel, 0);
}

void LWizardPage::ShowFinishButton(bool show) {
  // The flag is not stored while the wizard is closed, so a call before it opens has no effect.
  if (!m_wizard || !m_wizard->IsOpen()) return;
  m_showFinish = show;
  m_wizard->ShowButtonsOfPage(this);
}

void LWizardPage::SwitchToFinish() {
  if (!m_wizard || !m_wizard->IsOpen()) return;
  m_showFinish = true;
  // With Back and Next off, ShowButtonsOfPage also makes Finish the default button, and the user
  // can only finish or cancel.
  m_showBack = m_showNext = false;
  m_wizard->ShowButtonsOfPage(this);
  LEnableControl(m_wizard, kLCmdWizardFinish, true);
}

void LWizardPage::ShowCancelButton(bool show) {
  if (!m_wizard || !m_wizard->IsOpen()) return;
  // Cancel has no flag in the page and ShowButtonsOfPage does not touch it, so this choice lasts
  // over page changes until the next call.
  LShowControl(m_wizard, kLCmdCancel, show);
  m_wizard->PlaceButtons();
}

void LWizardPage::PressDefaultButton() {
  if (!m_wizard || !m_wizard->IsOpen()) return;
  // Goes by the page's own two flags, not by which button is drawn as default. Next wins when both
  // are set; with neither, nothing happens.
  if (m_defaultNext)
    m_wizard->OnNext();
  else if (m_defaultFinish)
    m_wizard->OnFinish();
}

// ---- LWizardTaskPage ----

LWizardTaskPage::LWizardTaskPage(int line0, int line1, int line2, int progressBar)
    : m_lines{line0 < 0 ? 27602 : line0, line1 < 0 ? 27603 : line1, line2 < 0 ? 27604 : line2},
      m_bar(progressBar < 0 ? 27605 : progressBar) {}

LWizardTaskPage::~LWizardTaskPage() {
  // Done here as well as in OnDestroy: once the base destructor runs, virtual calls no longer
  // reach this class's overrides.
  m_cancelled = true;
  KillAllTimers();
}

void LWizardTaskPage::OnCreate() {
  // The status lines start empty and disabled; SetStatusText enables a line when it first writes
  // to it.
  for (int id : m_lines) {
    LSetControlText(this, id, "");
    LEnableControl(this, id, false);
  }
}

void LWizardTaskPage::OnPageEnter() {
  if (!m_view || !m_platformWindow) return;
  m_cancelled = false;
  m_inSession = true;
  // The task is started from a timer instead of being called here, so that SelectPage can finish
  // laying out and showing the page before RunTask takes over the thread.
  SetTimer(kTaskTimer, 0);
}

void LWizardTaskPage::OnTimer(int timerId) {
  // RunTask turns the event loop itself through Idle, Sleep and the descriptor waits, so this
  // timer can fire while the task is still running. m_running keeps a second run from nesting
  // inside the first.
  if (timerId != kTaskTimer || m_running || m_cancelled || !IsOpen()) return;
  m_running = true;
  RunTask(this);
  m_running = false;
}

void LWizardTaskPage::OnPageLeave() {
  // This only sets the flag. A task still on the call stack goes on until its next Idle, Sleep or
  // wait reports the cancellation, so RunTask may return well after the page was left.
  m_cancelled = true;
  m_inSession = false;
  KillTimer(kTaskTimer);
}

void LWizardTaskPage::OnDestroy() {
  m_cancelled = true;
  KillAllTimers();
}

bool LWizardTaskPage::CanClose() {
  m_cancelled = true;
  return true;
}

// One turn of the event loop, waiting at most limitMs, then the pending events. User actions are
// handled inside it, so the page may be cancelled on return; callers must test m_cancelled again.
void LWizardTaskPage::RunLoopOnce(int64_t limitMs) {
  LBackend* b = LGetBackend();
  if (!b) return;
  b->RunOnce(std::max<int64_t>(0, limitMs));
  LPumpPendingEvents();
}

// For long work without waits: call it often and stop when it returns true.
bool LWizardTaskPage::Idle() {
  if (m_cancelled) return true;
  RunLoopOnce(0);
  return m_cancelled;
}

int LWizardTaskPage::Sleep(unsigned ms) {
  LBackend* b = LGetBackend();
  if (!b) return m_cancelled ? 1 : 0;
  const int64_t end = b->NowMs() + ms;
  while (!m_cancelled) {
    // A turn may end early on an event, so the remainder is worked out afresh: with 500 ms asked
    // and an event after 120, the next turn waits at most 380. Returns 0 when the time is up and 1
    // when cancelled.
    int64_t left = end - b->NowMs();
    if (left <= 0) return 0;
    RunLoopOnce(left);
  }
  return 1;
}

// Descriptors are polled between turns of the event loop; a turn waits at most 10 ms so that
// data is seen soon after it arrives.
int LWizardTaskPage::WaitForDescriptor(int fd, int timeoutMs) {
  LDescriptorSet set;
  set.Add(fd);
  return WaitForDescriptors(set, timeoutMs);
}

// Returns 0 when a descriptor has something to report, 1 when cancelled, and 2 on timeout, a poll
// error or an empty set. As poll also counts hang-ups and errors, 0 does not promise data; the
// entries' revents tell which it was.
int LWizardTaskPage::WaitForDescriptors(LDescriptorSet& set, int timeoutMs) {
  if (set.count == 0) return 2;
  LBackend* b = LGetBackend();
  const int64_t start = b ? b->NowMs() : 0;
  for (;;) {
    if (m_cancelled) return 1;
    // Polling comes before the timeout test, so a timeout of 0 still looks once. A call
    // interrupted by a signal counts as nothing ready.
    int n = poll(set.entries, static_cast<nfds_t>(set.count), 0);
    if (n > 0) return 0;
    if (n < 0 && errno != EINTR) return 2;
    int64_t elapsed = b ? b->NowMs() - start : timeoutMs;
    if (timeoutMs >= 0 && elapsed >= timeoutMs) return 2;
    // With a timeout of 25 ms, and turns that use their full time, the slices are 10, 10 and 5. A
    // negative timeout has no end and keeps to 10.
    int64_t slice = timeoutMs < 0 ? 10 : std::min<int64_t>(10, timeoutMs - elapsed);
    RunLoopOnce(slice);
  }
}

void LWizardTaskPage::ReportError(const char* text) {
  LMessageBox box(m_view, text, kLProductName);
  box.m_style = kLAlertCritical;
  box.Show();
}

void LWizardTaskPage::SetStatusText(const char* text, int line) {
  // Lines are numbered 0 to 2 and others are ignored. Null text empties the line but still enables
  // it.
  if (line < 0 || line > 2) return;
  LSetControlText(this, m_lines[line], text ? text : "");
  LEnableControl(this, m_lines[line], true);
}

void LWizardTaskPage::SetProgress(double fraction) { LProgressBarSetFraction(this, m_bar, fraction); }
void LWizardTaskPage::StartIndeterminate() { LProgressBarStartIndeterminate(this, m_bar); }
void LWizardTaskPage::StopIndeterminate() { LProgressBarStopIndeterminate(this, m_bar); }

// ---- LWizard ----

LWizard::LWizard() {
  // The window is made at a token size because AddPage already needs the tab view and the scale;
  // DoModal gives it its real size once the pages are known.
  CreateCocoaWindow(1, 1, kLStyleTitled | kLStyleClosable, false, nullptr);
  if (!m_view) return;
  m_tabView = new LWizardTabViewImpl({0, 0, 1, 1}, kWizardTabViewId, this);
  m_view->AddSubview(m_tabView);
}

LWizard::~LWizard() {
  if (IsOpen()) Destroy();
  // Gives up the wizard's own reference, kept since the constructor, after the window has gone.
  if (m_tabView) m_tabView->Release();
}

LWizardPage* LWizard::PageAt(int index) const {
  return index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

void LWizard::AddPage(LWizardPage* page, const LDialogTemplate& t, const char* title, const char* subtitle,
                      bool help) {
  if (!page || !m_tabView) return;
  page->m_wizard = this;
  page->m_sheet = this;
  page->SetTemplate(t, help);
  LCopyUtf8Truncated(page->m_title, title ? title : "", sizeof page->m_title);
  LCopyUtf8Truncated(page->m_subtitle, subtitle ? subtitle : "", sizeof page->m_subtitle);
  if (!page->m_item) page->m_item = new LWizardPageViewItemImpl(page);
  m_tabView->AddTab(page->m_title, page->m_item);
  // The wizard keeps plain pointers and does not delete pages. OnDestroy walks this list, so each
  // page must live until the wizard's window is destroyed.
  m_pages.push_back(page);
  double s = GetBackingScaleFactor();
  m_largestWidth = std::max(m_largestWidth, static_cast<int>(t.width * s));
  m_largestHeight = std::max(m_largestHeight, static_cast<int>(t.height * s));
}

void LWizard::AddPageSized(LWizardPage* page, const char* title, const char* subtitle, int width, int height,
                           bool help) {
  if (!page || !m_tabView) return;
  LDialogTemplate none;
  // The empty template registers the page without raising the largest size. It is then dropped,
  // which makes BuildWindow create the page by size instead.
  AddPage(page, none, title, subtitle, help);
  delete page->m_template;
  page->m_template = nullptr;
  double s = GetBackingScaleFactor();
  // Sizes are given in units of two points: a width of 200 at scale 2 becomes 800 pixels.
  page->m_sizedWidth = static_cast<int>(width * 2 * s);
  page->m_sizedHeight = static_cast<int>(height * 2 * s);
  m_largestWidth = std::max(m_largestWidth, page->m_sizedWidth);
  m_largestHeight = std::max(m_largestHeight, page->m_sizedHeight);
}

int LWizard::HeaderHeight() const { return LRoundHalfUp(3.13 * m_charHeightPixels); }

bool LWizard::DoModal(LCocoaView* ownerView, const char* title) {
  if (!m_platformWindow) return false;
  LCopyUtf8Truncated(m_title, title ? title : "", sizeof m_title);
  float cw = m_charWidthPixels, ch = m_charHeightPixels;
  m_clientWidth = 2 * LRoundHalfUp(2 * cw) + m_largestWidth;
  // One button row, the largest page, the header and six gaps. With a character height of 16 that
  // is 20 + page + 50 + 6 x 15, so page + 160. OnCreate and PlaceButtons share out the same gaps,
  // so the three must change together.
  m_clientHeight = LRoundHalfUp(1.23 * ch) + m_largestHeight + HeaderHeight() + 6 * LRoundHalfUp(0.94 * ch);
  SetClientSize(m_clientWidth, m_clientHeight);
  return RunModal(LWindowOfView(ownerView), kLPlaceCentred);
}

void LWizard::OnCreate() {
  const int n = PageCount();
  for (int i = 0; i < n; ++i) {
    LWizardPage* p = m_pages[static_cast<size_t>(i)];
    // The last page is tested first, so a lone page gets Finish only, without Back or Next. Pages
    // in between keep their flags.
    if (i == n - 1) {
      p->m_showBack = n > 1 && p->m_showBack;
      p->m_showNext = false;
      p->m_showFinish = true;
    } else if (i == 0) {
      p->m_showBack = false;
      p->m_showNext = true;
      p->m_showFinish = false;
    }
  }
  if (m_platformWindow) m_platformWindow->SetTitle(m_title);
  double s = GetBackingScaleFactor();
  float cw = m_charWidthPixels, ch = m_charHeightPixels;
  int g = LRoundHalfUp(0.94 * ch), header = HeaderHeight();
  int tabX = LRoundHalfUp(2 * cw), tabY = g;
  int tabH = header + m_largestHeight + g;
  // The sums are in pixels but view frames are in points, hence the division by the scale.
  if (m_tabView) m_tabView->SetFrame({tabX / s, tabY / s, m_largestWidth / s, tabH / s});

  // The header over the page: the bold title and the smaller subtitle.
  // Each as wide as the page from its indent to the wizard's right margin.
  int titleX = LRoundHalfUp(2.5 * cw), subtitleX = LRoundHalfUp(5 * cw);
  LCreateStaticText(this, kLWizardTitle, "",
                    {tabX + titleX, tabY + LRoundHalfUp(0.5 * ch), m_largestWidth - titleX, LRoundHalfUp(1.17 * ch)});
  LCreateStaticText(this, kLWizardSubtitle, "",
                    {tabX + subtitleX, tabY + LRoundHalfUp(1.67 * ch), m_largestWidth - subtitleX,
                     LRoundHalfUp(1.17 * ch)});
  LGuiFont bold, small;
  LGuiFontSetSystemFont(&bold, m_view, 0, kLGuiFontBold);
  LGuiFontSetSystemFont(&small, m_view, -static_cast<int>(2 * s), kLGuiFontPlain);
  LSetControlFont(this, kLWizardTitle, bold);
  LSetControlFont(this, kLWizardSubtitle, small);
  int sepH = std::max(1, LRoundHalfUp(0.11 * ch));
  LCreateSeparator(this, kLWizardHeaderSeparator, {0, header + g, m_clientWidth, sepH});
  // The same height PlaceButtons works out from the bottom edge. With a character height of 16 and
  // a 300 pixel page, tabH is 365 and this gives 410; from below, 460 - 20 - 15 - 15 is also 410.
  LCreateSeparator(this, kLWizardButtonSeparator, {0, tabH + 3 * g, m_clientWidth, sepH});

  // Tab takes the buttons as they stand: Help, Cancel, Back, Next, Finish.
  LCreateLayoutSeparator(this, kLSeparatorId);
  LCreateLayoutButton(this, kLCmdHelp, "?");
  LCreateLayoutButton(this, kLCmdCancel, "Cancel");
  // Created above the visible area; PlaceButtons at the end moves it into the row.
  LCreateButton(this, kLCmdWizardBack, "Back", {0, -300, 100, 30});
  LCreateLayoutButton(this, kLCmdOK, "Next");
  LCreateButton(this, kLCmdWizardFinish, "Finish", {0, -300, 100, 30});
  LShowControl(this, kLCmdWizardBack, false);
  LSetDefaultButton(this, kLCmdOK);
  PlaceButtons();
}

void LWizard::OnInitialUpdate() {
  // The first page is shown without asking IsPageEnabled, unlike the pages reached by Next and
  // Back.
  if (m_current < 0 && PageCount() > 0) SelectPage(0);
}

void LWizard::PlaceButtons() {
  if (!m_view) return;
  int W = 0, H = 0;
  GetClientSize(&W, &H);
  float cw = m_charWidthPixels, ch = m_charHeightPixels;
  double s = GetBackingScaleFactor();
  int r = LRoundHalfUp(1.23 * ch), t = LRoundHalfUp(0.94 * ch), m = LRoundHalfUp(2 * cw), gap = LRoundHalfUp(1.25 * cw);
  int y = H - r - t;
  LSetControlRect(this, kLCmdHelp, {m, y, r, r});
  // Next and Finish share one rectangle, so it is made wide enough for the wider of the two, and
  // at least 12 characters.
  int nextW = std::max({LGetButtonControlWidth(this, kLCmdOK), LGetButtonControlWidth(this, kLCmdWizardFinish),
                        LRoundHalfUp(12 * cw)});
  int right = W - m;
  LSetControlRect(this, kLCmdOK, {right - nextW, y, nextW, r});
  LSetControlRect(this, kLCmdWizardFinish, {right - nextW, y, nextW, r});
  int backW = std::max(LGetButtonControlWidth(this, kLCmdWizardBack), LRoundHalfUp(12 * cw));
  // The row is laid from right to left. With W 600, a character width of 7, scale 1 and short
  // labels, Next starts at 502, Back at 409 and Cancel at 304. Back's place is kept when it is
  // hidden, so Cancel does not jump between pages.
  int backRight = right - nextW - gap;
  LSetControlRect(this, kLCmdWizardBack, {backRight - backW, y, backW, r});
  int cancelW = std::max(LGetButtonControlWidth(this, kLCmdCancel), static_cast<int>(96 * s));
  int cancelRight = backRight - backW - gap;
  LSetControlRect(this, kLCmdCancel, {cancelRight - cancelW, y, cancelW, r});
  if (LFindControl(m_view, kLWizardButtonSeparator)) {
    int sepH = std::max(1, LRoundHalfUp(0.11 * ch));
    LSetControlRect(this, kLWizardButtonSeparator, {0, y - t, W, sepH});
  }
}

void LWizard::ShowButtonsOfPage(LWizardPage* page) {
  if (!page) return;
  LShowControl(this, kLCmdWizardBack, page->m_showBack);
  LEnableControl(this, kLCmdWizardBack, page->m_showBack);
  LShowControl(this, kLCmdOK, page->m_showNext);
  LEnableControl(this, kLCmdOK, page->m_showNext);
  LShowControl(this, kLCmdWizardFinish, page->m_showFinish);
  LEnableControl(this, kLCmdWizardFinish, page->m_showFinish);
  LShowControl(this, kLCmdHelp, page->m_showHelp);
  // Finish is the default only when Next is not shown.
  LSetDefaultButton(this, page->m_showFinish && !page->m_showNext ? kLCmdWizardFinish : kLCmdOK);
  PlaceButtons();
}

void LWizard::SelectPage(int index) {
  LWizardPage* page = PageAt(index);
  if (!page || !m_view || m_closing) return;
  if (LWizardPage* old = CurrentPage(); old && old != page) {
    if (old->m_item) old->m_item->SetHidden(true);
  }
  // Set before the page is built and entered, so that whatever the page then does to the buttons
  // is not overwritten.
  ShowButtonsOfPage(page);
  page->BuildWindow();
  if (page->m_view && page->m_item) {
    double s = GetBackingScaleFactor();
    int top = HeaderHeight() + static_cast<int>(16 * s);
    int w = 0, h = 0;
    page->GetPageSize(&w, &h);
    const int itemHeight = HeaderHeight() + m_largestHeight + LRoundHalfUp(0.94 * m_charHeightPixels);
    page->m_item->SetFrame({0, 0, m_largestWidth / s, itemHeight / s});
    // The page starts below the header and is stretched to at least the largest page's width and
    // the remaining height, so smaller pages fill the same area.
    page->SetRect(0, top, std::max(w, m_largestWidth), std::max(h, m_largestHeight - static_cast<int>(16 * s)));
  }
  // Until here CurrentPage still gives the page being left, even while the new page's controls are
  // created.
  m_current = index;
  if (m_tabView) m_tabView->SelectTab(index);
  if (page->m_item) page->m_item->SetHidden(false);
  LSetControlText(this, kLWizardTitle, page->m_title);
  LSetControlText(this, kLWizardSubtitle, page->m_subtitle);

  // Shown: entered, its command states, laid out to its content, and the wizard shown.
  page->OnPageEnter();
  page->m_entered = true;
  page->UpdateCommandStates();
  // The page's UpdateCommandStates may just have disabled Back; on a page with Finish it is then
  // hidden instead of shown greyed.
  if (page->m_showFinish && !LIsControlEnabled(this, kLCmdWizardBack)) LShowControl(this, kLCmdWizardBack, false);
  page->RelayoutToContent();
  if (m_platformWindow && !m_platformWindow->IsVisible()) Show(true);
  // Entering the page may have closed the wizard, hence the tests. The flag is cleared before
  // OnNext because that can select further pages from inside this call.
  if (page->m_advanceWhenShown && page->IsCreated() && IsOpen()) {
    page->m_advanceWhenShown = false;
    OnNext();
  }
  page->m_advanceWhenShown = false;
}

void LWizard::LeaveCurrentPage() {
  LWizardPage* page = CurrentPage();
  if (!page) return;
  page->OnPageLeave();
}

void LWizard::OnNext() {
  LWizardPage* page = CurrentPage();
  if (!page || m_closing) return;
  // A page that refuses its input stays shown and is not left.
  if (!page->OnOK()) return;
  LeaveCurrentPage();
  // Disabled pages are skipped: from page 1 with page 2 disabled, page 3 is shown. With no enabled
  // page after this one, Next ends the wizard with OK, as Finish does.
  for (int i = m_current + 1; i < PageCount(); ++i) {
    if (m_pages[static_cast<size_t>(i)]->IsPageEnabled()) {
      SelectPage(i);
      return;
    }
  }
  EndDialog(kLCmdOK);
}

void LWizard::OnFinish() {
  LWizardPage* page = CurrentPage();
  if (!page || m_closing) return;
  if (!page->OnOK()) return;
  LeaveCurrentPage();
  EndDialog(kLCmdOK);
}

void LWizard::OnBack() {
  LWizardPage* page = CurrentPage();
  if (!page || m_closing) return;
  // OnOK is not asked, so incomplete input does not hold the user back. The page is left only once
  // an enabled earlier page is found; otherwise nothing changes.
  for (int i = m_current - 1; i >= 0; --i) {
    if (m_pages[static_cast<size_t>(i)]->IsPageEnabled()) {
      LeaveCurrentPage();
      SelectPage(i);
      return;
    }
  }
}

bool LWizard::CanClose() {
  LWizardPage* page = CurrentPage();
  if (!page) return true;
  if (!page->CanClose()) return false;
  // The page has agreed to close, so a page that reports a task to end gets its leave call now,
  // which for a task page cancels the task.
  if (page->EndPageTask()) page->OnPageLeave();
  return true;
}

void LWizard::UpdateCommandStates() {
  if (LWizardPage* page = CurrentPage()) page->UpdateCommandStates();
}

void LWizard::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kLCmdOK:
      OnNext();
      break;
    case kLCmdWizardFinish:
      OnFinish();
      break;
    case kLCmdWizardBack:
      OnBack();
      break;
    default:
      LDialogBase::OnCommand(command, extraDetail);
      return;
  }
  // The command may have ended the wizard, so the states are refreshed only while it is still open
  // and visible.
  if (IsOpen() && IsVisible()) UpdateCommandStates();
}

void LWizard::OnHelp() { LOpenPageHelp(CurrentPage()); }

void LWizard::OnDestroy() {
  for (LWizardPage* p : m_pages) {
    // The page windows live inside the wizard's tab view, so they are taken down with it. The page
    // objects stay with their owner.
    if (p->m_view) p->Destroy();
  }
  m_current = -1;
}
