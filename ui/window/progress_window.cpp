// LModalWaitHandler's session and waits, then the progress window (its dialog and the session
// that runs a task in it), then the runner installed for LProgressTask.

#include "ui/window/progress_window.h"

#include <poll.h>

#include <climits>
#include <memory>
#include <vector>

#include "foundation/threads/poll_wait.h"
#include "platform/backend/backend.h"
#include "platform/views/controls.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "platform/views/window_manager.h"
#include "ui/controls/button_row.h"
#include "ui/controls/controls.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

// How often Idle turns the session at most: often enough for a window that draws at 60 frames a
// second and a Cancel that answers at once, rare enough that small steps are not slowed down.
constexpr std::chrono::milliseconds kIdleTurn{5};

// 0 readable (also at the end or on an error), 2 not, -1 for a descriptor that is not open.
int PollNow(struct pollfd* entries, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) entries[i].revents = 0;
  if (LPollRetrying(entries, count, 0) < 0) return -1;
  bool anyOpen = false;
  for (unsigned long i = 0; i < count; ++i) {
    if (LPollEntryReadable(entries[i])) return 0;
    if ((entries[i].revents & POLLNVAL) == 0) anyOpen = true;
  }
  return anyOpen ? 2 : -1;
}

// Waits for one of the entries with the session kept running; the waits' shared loop.
int WaitForEntries(LModalWaitHandler* handler, struct pollfd* entries, unsigned long count, int64_t timeoutMs,
                   const std::function<void()>& runSession) {
  if (handler->IsCancelled()) return 1;
  LBackend* backend = LGetBackend();
  if (!backend) return PollNow(entries, count) == 0 ? 0 : 2;
  std::vector<uint64_t> watches;
  for (unsigned long i = 0; i < count; ++i) watches.push_back(backend->WatchDescriptor(entries[i].fd));
  const int64_t start = backend->NowMs();
  int answer = 2;
  for (;;) {
    if (handler->IsCancelled()) {
      answer = 1;
      break;
    }
    runSession();
    if (handler->IsCancelled()) {
      answer = 1;
      break;
    }
    int ready = PollNow(entries, count);
    if (ready != 2) {
      answer = ready == 0 ? 0 : 2;
      break;
    }
    const int64_t elapsed = backend->NowMs() - start;
    if (timeoutMs >= 0 && elapsed >= timeoutMs) break;
    if (!backend->RunOnce(timeoutMs < 0 ? -1 : timeoutMs - elapsed)) {
      answer = PollNow(entries, count) == 0 ? 0 : 2;
      break;
    }
  }
  for (uint64_t watch : watches) backend->UnwatchDescriptor(watch);
  return answer;
}

}  // namespace

// ---- LModalWaitHandler ----

LModalWaitHandler::~LModalWaitHandler() {
  if (m_session) EndModal();
}

void LModalWaitHandler::BeginModal() {
  m_cancelled = false;
  LCocoaWindow* platform = m_window ? m_window->m_platformWindow : nullptr;
  if (!platform || !m_window->m_view || !m_window->m_view->Window() || m_window->m_closing) {
    m_cancelled = true;
    return;
  }
  if (!m_session) {
    LCocoaApplication::Shared().BeginModalSession(platform);
    m_session = true;
    LEnterModalMenuLock();
  }
  RunSession();
}

void LModalWaitHandler::EndModal() {
  m_cancelled = true;
  if (!m_session) return;
  m_session = false;
  if (m_window && m_window->m_platformWindow) LCocoaApplication::Shared().EndModalSession(m_window->m_platformWindow);
  LLeaveModalMenuLock();
}

void LModalWaitHandler::RunSession() {
  m_lastRun = std::chrono::steady_clock::now();
  if (m_session && m_window && m_window->m_platformWindow)
    LCocoaApplication::Shared().RunModalSession(m_window->m_platformWindow);
}

bool LModalWaitHandler::Idle() {
  if (m_cancelled) return true;
  if (std::chrono::steady_clock::now() - m_lastRun >= kIdleTurn) RunSession();
  return m_cancelled;
}

int LModalWaitHandler::Sleep(unsigned ms) {
  LBackend* backend = LGetBackend();
  if (!backend) return m_cancelled ? 1 : LBlockingWaitHandler().Sleep(ms);
  const bool unlimited = ms == UINT_MAX;
  const int64_t start = backend->NowMs();
  while (!m_cancelled) {
    RunSession();
    if (m_cancelled) break;
    const int64_t elapsed = backend->NowMs() - start;
    if (!unlimited && elapsed >= static_cast<int64_t>(ms)) return 0;
    if (!backend->RunOnce(unlimited ? -1 : static_cast<int64_t>(ms) - elapsed)) return m_cancelled ? 1 : 0;
  }
  return 1;
}

int LModalWaitHandler::WaitForDescriptor(int fd, int timeoutMs) {
  struct pollfd entry {fd, POLLIN, 0};
  return WaitForEntries(this, &entry, 1, timeoutMs, [this] { RunSession(); });
}

int LModalWaitHandler::WaitForDescriptors(LDescriptorSet& set, int timeoutMs) {
  if (m_cancelled) return 1;
  if (set.count == 0 || set.count > LDescriptorSet::kMaxEntries) return 2;
  return WaitForEntries(this, set.entries, set.count, timeoutMs, [this] { RunSession(); });
}

// ---- The progress window ----

namespace {

class LProgressSession;
std::vector<LProgressSession*> g_sessions;  // innermost last

// The window: its controls, and Cancel (the button, Escape) handed to the task.
class LProgressDialog : public LKeyHandlingDialog {
 public:
  explicit LProgressDialog(LProgressSession* session) : m_session(session) {}
  void OnCreate() override;
  bool CanClose() override { return true; }
  void EndDialog(int code) override;
  void OnClose() override { EndDialog(kLCmdCancel); }

  const char* m_title = "";

 private:
  LProgressSession* m_session;
};

class LProgressSession final : public LModalWaitHandler {
 public:
  explicit LProgressSession(LProgressTask* task) : LModalWaitHandler(&m_dialog), m_task(task), m_dialog(this) {
    m_dialog.m_title = task->Title();
  }
  ~LProgressSession() { End(); }

  // Prepare, build and show the window, begin the session; false when the owner is being fitted
  // to its screen (the work must not run then).
  bool Begin(void* ownerView);
  // The window goes, the session ends; the handler stays cancelled.
  void End();

  void ReportError(const char* text) override;
  void SetStatusText(const char* text, int line) override;
  void SetProgress(double fraction) override { LProgressBarSetFraction(&m_dialog, kLProgressBarId, fraction); }
  void StartIndeterminate() override { LProgressBarStartIndeterminate(&m_dialog, kLProgressBarId); }
  void StopIndeterminate() override { LProgressBarStopIndeterminate(&m_dialog, kLProgressBarId); }
  void MarkCancelled() override {
    LEnableControl(&m_dialog, kLCmdCancel, false);
    SetCancelled();
  }
  bool ConfirmCancel(const char* question) override;

  // The user asked to cancel; the session may be ended (and freed later) on the way.
  void CancelPressed();
  bool InCancel() const { return m_inCancel > 0; }
  LWindow* Window() { return &m_dialog; }

 private:
  LProgressTask* m_task;
  LProgressDialog m_dialog;
  LWindow* m_owner = nullptr;
  bool m_shown = false;
  int m_inCancel = 0;
};

void LProgressDialog::OnCreate() {
  const double cw = m_charWidthPixels, ch = m_charHeightPixels;
  const double scale = GetBackingScaleFactor();
  const int width = LRoundHalfUp(55 * cw), height = LRoundHalfUp(7.5 * ch);
  const int left = LRoundHalfUp(2 * cw), top = LRoundHalfUp(0.94 * ch), row = LRoundHalfUp(1.23 * ch),
            gap = LRoundHalfUp(0.59 * ch);
  const int icon = LRoundHalfUp(64 * scale), indent = LRoundHalfUp(1.25 * cw);
  if (m_platformWindow) {
    LPointRect f = m_platformWindow->Frame();
    m_platformWindow->SetFrame({f.x, f.y, width / scale, height / scale});
    m_platformWindow->SetTitle(m_title);
  }
  const int x = icon + indent + left;
  const int textWidth = width - (indent + icon + 2 * left);
  if (auto* image = static_cast<LCocoaImageControlImpl*>(LCreateImageControl(this, kLProgressIconId, {left, top, icon, icon})))
    image->SetImage("331", 64, 64);  // the application icon
  LCreateStaticText(this, kLProgressStatusId, "", {x, top, textWidth, row});
  LCreateStaticText(this, kLProgressStatus2Id, "", {x, top + row, textWidth, row});
  LCreateProgressBar(this, kLProgressBarId, {x, top + 2 * row + gap, textWidth, LRoundHalfUp(0.35 * ch)});
  LCreateButton(this, kLCmdCancel, "Cancel", {0, 0, 1, 1});
  LPlaceBottomButtonRow(this, 0, 0, width, height);
  static const char kNotice[] = "Quillmere by Varnholt Software";
  LCreateStaticText(this, kLProgressNoticeId, kNotice,
                    {x, height - top - row, LMeasureLabelText(this, kNotice) + 2, row});
  if (m_manager) m_manager->SetCloseWindowByEsc(true);
}

void LProgressDialog::EndDialog(int) {
  // The window stays: Cancel is the task's to handle.
  if (m_session) m_session->CancelPressed();
}

bool LProgressSession::Begin(void* ownerView) {
  // Prepare: the owner's top-level window, or the current modal window's.
  auto* view = static_cast<LCocoaView*>(ownerView);
  if (!view) {
    if (LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow()) view = modal->ContentView();
  }
  LWindow* owner = view ? LWindowOfView(view) : nullptr;
  if (owner && !owner->m_topLevel) owner = owner->GetTopLevelWindow();
  if (owner && !owner->m_ready) return false;
  m_owner = owner && owner->m_platformWindow ? owner : nullptr;

  // Build: a titled window without a close box at the modal panel level, over the owner.
  m_dialog.SetOwner(m_owner);
  m_dialog.CreateCocoaWindow(100, 100, kLStyleTitled, false, m_owner ? m_owner->m_view : nullptr);
  if (!m_dialog.m_platformWindow) return false;  // no screen in this process
  m_dialog.m_platformWindow->SetLevel(kLModalPanelWindowLevel);
  m_dialog.OpenTopLevel(m_owner ? kLPlaceOverOwner : kLPlaceCentred, true);

  // Show: the owner first when it is hidden or not active, the window as its child above it.
  if (m_owner && m_owner->IsCreated() && m_dialog.m_platformWindow) {
    LCocoaWindow* ownerWindow = m_owner->m_platformWindow;
    if (!ownerWindow->IsVisible() || !ownerWindow->IsKeyWindow()) ownerWindow->OrderFront();
    ownerWindow->AddChildWindow(m_dialog.m_platformWindow);
    m_dialog.m_platformWindow->MakeKeyAndOrderFront();
  }
  m_shown = true;
  g_sessions.push_back(this);
  BeginModal();
  return true;
}

void LProgressSession::End() {
  if (!m_shown) return;
  m_shown = false;
  if (m_owner && m_owner->m_platformWindow && m_dialog.m_platformWindow)
    m_owner->m_platformWindow->RemoveChildWindow(m_dialog.m_platformWindow);
  EndModal();
  if (m_dialog.m_view) m_dialog.Destroy();
  for (auto it = g_sessions.begin(); it != g_sessions.end(); ++it) {
    if (*it == this) {
      g_sessions.erase(it);
      break;
    }
  }
}

void LProgressSession::CancelPressed() {
  if (!m_shown) return;
  ++m_inCancel;
  m_task->RequestCancel();
  --m_inCancel;
}

void LProgressSession::ReportError(const char* text) {
  LMessageBox box(m_dialog.m_view, text, m_task->Title());
  box.m_style = kLAlertCritical;
  LSetMessageBoxText(box.m_firstButton, "Continue");
  box.Show();
}

bool LProgressSession::ConfirmCancel(const char* question) {
  LMessageBox box(m_dialog.m_view, question, "Confirm Cancel");
  box.m_style = kLAlertWarning;
  LSetMessageBoxText(box.m_firstButton, "Abort Anyway");
  LSetMessageBoxText(box.m_secondButton, "Continue");
  return box.Show() == 1;
}

void LProgressSession::SetStatusText(const char* text, int line) {
  if (line == 0) {
    LSetControlText(&m_dialog, kLProgressStatusId, text ? text : "");
  } else if (line == 1) {
    LSetControlText(&m_dialog, kLProgressStatus2Id, text ? text : "");
    LEnableControl(&m_dialog, kLProgressStatus2Id, true);
  }
}

class LProgressWindowRunner : public LProgressTaskRunner {
 public:
  bool RunTask(LProgressTask* task, void* ownerView) override {
    if (!task) return false;
    LProgressSession session(task);
    if (!session.Begin(ownerView)) return false;
    LProgressTaskHost* outer = task->Host();
    task->SetHost(&session);
    const bool answer = task->Work();
    task->SetHost(outer);
    session.End();
    return answer;
  }

  LProgressTaskHost* BeginTask(LProgressTask* task, void* ownerView) override {
    if (!task) return nullptr;
    auto* session = new LProgressSession(task);
    if (!session->Begin(ownerView)) {
      delete session;
      return nullptr;
    }
    return session;
  }

  void EndTask(LProgressTask*, LProgressTaskHost* host) override {
    auto* session = static_cast<LProgressSession*>(host);
    if (!session) return;
    session->End();
    if (!session->InCancel()) {
      delete session;
      return;
    }
    // Ended from its own Cancel button: the window object is freed once the click is done.
    std::shared_ptr<LProgressSession> later(session);
    LRunLater(nullptr, [later] {});
  }
};

}  // namespace

LWindow* LCurrentProgressWindow() { return g_sessions.empty() ? nullptr : g_sessions.back()->Window(); }

void LInstallProgressWindow() {
  static LProgressWindowRunner runner;
  LSetProgressTaskRunner(&runner);
}
