#pragma once
// Interfaces of the modal progress tasks, for code below the window layer that runs long jobs on
// the main thread. A task is a wait handler with a title, optional cancel confirmation text, an int
// result preset by its starter, and one work operation. The window layer supplies the window: it
// installs an LProgressTaskRunner, which shows the progress window, calls Work once inside its
// modal session and implements the task's waits and reports (LProgressTaskHost). Without a runner
// (no window layer in this process) LProgressTask::Run reports that no window could be prepared.
//
// Contents: LProgressTaskHost, LProgressTaskRunner, LProgressTask, LConfirmingProgressTask,
// LManualProgressTask (Begin, work, End by the caller), LCallbackProgressTask (a function as work).
//
// Main thread only.

#include <functional>

#include "foundation/text/string.h"
#include "foundation/threads/wait_handler.h"

class LProgressTask;

// What the window layer provides for a running task: the waiting operations that keep the modal
// session going, and the window's status lines, progress bar and error box.
class LProgressTaskHost : public LWaitHandler {
 public:
  // Disables Cancel and makes every later wait report cancelled. Default: nothing.
  virtual void MarkCancelled() {}
  // Asks the user whether to stop ("Confirm Cancel"); true for "Abort Anyway". Default: true.
  virtual bool ConfirmCancel(const char* question) { return true; }

 protected:
  ~LProgressTaskHost() = default;
};

class LProgressTaskRunner {
 public:
  // Shows the progress window for the task as a child of owner's window, makes host the task's
  // host, calls the task's Work once inside the modal session, ends the window and returns Work's
  // answer; false when the window could not be prepared.
  virtual bool RunTask(LProgressTask* task, void* ownerView) = 0;
  // Shows the progress window and begins its session for a task its caller drives; the host, or
  // null when no window could be prepared. Default: null.
  virtual LProgressTaskHost* BeginTask(LProgressTask* task, void* ownerView) { return nullptr; }
  // Ends what BeginTask began: the window goes and the host is freed.
  virtual void EndTask(LProgressTask* task, LProgressTaskHost* host) {}

 protected:
  ~LProgressTaskRunner() = default;
};

// Installs the runner of this process (the window layer does so at start-up); null removes it.
void LSetProgressTaskRunner(LProgressTaskRunner* runner);

class LProgressTask : public LWaitHandler {
 public:
  explicit LProgressTask(const char* title) : m_title(title) {}
  // Ends a window that Begin showed and End did not end.
  virtual ~LProgressTask();
  LProgressTask(const LProgressTask&) = delete;
  LProgressTask& operator=(const LProgressTask&) = delete;

  // The job; runs once inside the modal session. Its answer is what Run returns.
  virtual bool Work() = 0;

  // Runs the task through the installed runner; false when there is none or no window could be
  // prepared.
  static bool Run(LProgressTask* task, void* ownerView);

  // For code that drives the task itself: Begin shows the window (false when there is no runner
  // or no window could be prepared), the caller works with the task as its wait handler, End
  // takes the window away. After End the task stays cancelled: Idle is true and waits give 1.
  bool Begin(void* ownerView);
  void End();
  void EndAndDetach() { End(); }
  bool IsBegun() const { return m_begun; }

  // Pressing Cancel reaches RequestCancel: with a confirmation text set, the user is asked first
  // and only "Abort Anyway" goes on to OnCancel. Other code may call it to cancel the task.
  virtual void RequestCancel();
  // Disables Cancel and marks the task cancelled; the work stops at its next Idle or wait.
  virtual void OnCancel();

  // The waits and reports go to the host while the task runs. Without a host (outside Run) the
  // task never cancels, waits block and reports are dropped.
  QM_WAIT_HANDLER_OVERRIDES;

  // Set by the runner for the length of the run.
  void SetHost(LProgressTaskHost* host) { m_host = host; }
  LProgressTaskHost* Host() const { return m_host; }

  const char* Title() const { return m_title.c_str(); }
  // When set, pressing Cancel asks this question ("Confirm Cancel", "Abort Anyway" / "Continue")
  // and only "Abort Anyway" cancels.
  void SetConfirmCancelText(const char* text) { m_confirmCancelText = text ? text : ""; }
  const char* ConfirmCancelText() const { return m_confirmCancelText.c_str(); }

  // The task's result, preset by the starter and stored by Work: 0 something was made, 1 stopped
  // by the user, 2 nothing to do or failed.
  int result = 2;

 private:
  LStringLongTemplate<char> m_title;
  LStringLongTemplate<char> m_confirmCancelText;
  LProgressTaskHost* m_host = nullptr;
  bool m_begun = false;
  bool m_ended = false;
};

// A task whose Cancel asks the question first (null or empty: Cancel acts at once).
class LConfirmingProgressTask : public LProgressTask {
 public:
  LConfirmingProgressTask(const char* title, const char* question) : LProgressTask(title) {
    SetConfirmCancelText(question);
  }
};

// For code that calls Begin, works with the task as its wait handler and lets the task go out of
// scope (which ends the window). Cancel closes the window at once; every later wait reports
// cancelled.
class LManualProgressTask : public LProgressTask {
 public:
  explicit LManualProgressTask(const char* title) : LProgressTask(title) {}
  ~LManualProgressTask() override { EndAndDetach(); }
  bool Work() override { return false; }
  void OnCancel() override { EndAndDetach(); }
};

// Runs one function as the work, with the bar indeterminate: result gets the function's answer.
// The starter presets result for the case that the window cannot be prepared.
class LCallbackProgressTask : public LProgressTask {
 public:
  using Function = std::function<int(LWaitHandler* handler)>;
  LCallbackProgressTask(const char* title, Function function)
      : LProgressTask(title), m_function(std::move(function)) {}
  bool Work() override;

 private:
  Function m_function;
};
