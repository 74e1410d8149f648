#pragma once
// The progress window: the window layer's runner of the progress tasks of
// foundation/threads/progress_task.h, and the modal waits that keep a window live while code runs
// on the main thread.
//
// - LModalWaitHandler: waits through one window's modal session. Every wait turns the main loop
//   (GLib sources in GTK, the virtual clock in the headless backend), so the window draws and its
//   Cancel button works; descriptor waits make the descriptor a source of the loop, so data wakes
//   it at once. Elapsed time is the backend's monotonic clock. Idle turns the session at most
//   every 5 ms of real time, so a job that calls it between small steps is not slowed down.
// - The progress window (client 55 x 7.5 character cells): icon 110, status lines 101 and 102,
//   bar 104, Cancel ('not!', also Escape) and the notice line 107, attached above the owner's
//   top-level window (the current modal window when no owner is given), the modal menu lock held
//   while it is up.
// - LInstallProgressWindow: makes it the runner of LProgressTask::Run and ::Begin.
//
// Tasks nested over one window share its session; each level counts in the modal menu lock.
//
// Main thread only.

#include <chrono>
#include <cstdint>

#include "foundation/threads/progress_task.h"

class LWindow;
class LCocoaView;

class LModalWaitHandler : public LProgressTaskHost {
 public:
  // The window whose modal session the waits run (for a progress task, its progress window).
  explicit LModalWaitHandler(LWindow* window) : m_window(window) {}
  // Ends a session still held.
  ~LModalWaitHandler();
  LModalWaitHandler(const LModalWaitHandler&) = delete;
  LModalWaitHandler& operator=(const LModalWaitHandler&) = delete;

  // Begins (or joins, when another waiter runs one for the same platform window) the window's
  // modal session, takes the modal menu lock and runs the session once. When the window is not
  // open or is closing, the handler is marked cancelled instead and holds no session.
  void BeginModal();
  // Marks the handler cancelled, ends the session it holds and releases the menu lock.
  void EndModal();
  bool HoldsSession() const { return m_session; }
  bool IsCancelled() const { return m_cancelled; }
  void SetCancelled() { m_cancelled = true; }

  bool Idle() override;
  // 0 when the time passed, 1 when cancelled meanwhile. 2^32 - 1 ms waits without limit.
  int Sleep(unsigned ms) override;
  // 0 readable, 1 cancelled, 2 time-out; timeoutMs -1 waits without limit.
  int WaitForDescriptor(int fd, int timeoutMs) override;
  // The same over a set; an empty set answers 2 (or 1 when cancelled) without waiting.
  int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) override;

 protected:
  // Runs the session once: the input waiting now is handled.
  void RunSession();
  LWindow* m_window;

 private:
  bool m_session = false;
  bool m_cancelled = false;
  std::chrono::steady_clock::time_point m_lastRun{};
};

// Control IDs of the progress window.
enum {
  kLProgressIconId = 110,
  kLProgressStatusId = 101,
  kLProgressStatus2Id = 102,
  kLProgressBarId = 104,
  kLProgressNoticeId = 107,
};

// The progress window of a task while it runs (the window object behind LProgressTask's host),
// for tests and for code that wants to look at it; null when none is up.
LWindow* LCurrentProgressWindow();

// Makes the progress window the runner of progress tasks in this process (once, at start-up).
void LInstallProgressWindow();
