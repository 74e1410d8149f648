#pragma once
// Interfaces of the modal progress tasks, for code below the window layer that runs long jobs on
// the main thread. A task is a wait handler with a title, optional cancel confirmation text, an int
// result preset by its starter, and one work operation. The window layer supplies the window: it
// installs an LProgressTaskRunner, which shows the progress window, calls Work once inside its
// modal session and implements the task's waits and reports (LProgressTaskHost). Without a runner
// (no window layer in this process) LProgressTask::Run reports that no window could be prepared.
//
// Main thread only.

#include "foundation/text/string.h"
#include "foundation/threads/wait_handler.h"

class LProgressTask;

// What the window layer provides for a running task: the waiting operations that keep the modal
// session going, and the window's status lines, progress bar and error box.
class LProgressTaskHost : public LWaitHandler {
 protected:
  ~LProgressTaskHost() = default;
};

class LProgressTaskRunner {
 public:
  // Shows the progress window for the task as a child of owner's window, makes host the task's
  // host, calls the task's Work once inside the modal session, ends the window and returns Work's
  // answer; false when the window could not be prepared.
  virtual bool RunTask(LProgressTask* task, void* ownerView) = 0;

 protected:
  ~LProgressTaskRunner() = default;
};

// Installs the runner of this process (the window layer does so at start-up); null removes it.
void LSetProgressTaskRunner(LProgressTaskRunner* runner);

class LProgressTask : public LWaitHandler {
 public:
  explicit LProgressTask(const char* title) : m_title(title) {}
  virtual ~LProgressTask() = default;
  LProgressTask(const LProgressTask&) = delete;
  LProgressTask& operator=(const LProgressTask&) = delete;

  // The job; runs once inside the modal session. Its answer is what Run returns.
  virtual bool Work() = 0;

  // Runs the task through the installed runner; false when there is none or no window could be
  // prepared.
  static bool Run(LProgressTask* task, void* ownerView);

  // The waits and reports go to the host while the task runs. Without a host (outside Run) the
  // task never cancels, waits block and reports are dropped.
  bool Idle() override;
  int Sleep(unsigned ms) override;
  int WaitForDescriptor(int fd, int timeoutMs) override;
  int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) override;
  void ReportError(const char* text) override;
  void SetStatusText(const char* text, int line) override;
  void SetProgress(double fraction) override;
  void StartIndeterminate() override;
  void StopIndeterminate() override;

  // Set by the runner for the length of the run.
  void SetHost(LProgressTaskHost* host) { m_host = host; }

  const char* Title() const { return m_title.c_str(); }
  // When set, pressing Cancel asks this question ("Confirm Cancel", "Abort Anyway" / "Continue")
  // and only "Abort Anyway" cancels.
  void SetConfirmCancelText(const char* text) { m_confirmCancelText = text; }
  const char* ConfirmCancelText() const { return m_confirmCancelText.c_str(); }

  // The task's result, preset by the starter and stored by Work: 0 something was made, 1 stopped
  // by the user, 2 nothing to do or failed.
  int result = 2;

 private:
  LStringLongTemplate<char> m_title;
  LStringLongTemplate<char> m_confirmCancelText;
  LProgressTaskHost* m_host = nullptr;
};
