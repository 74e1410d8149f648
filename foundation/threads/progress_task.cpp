/*
 * Connects a progress task to whichever runner is installed and forwards its waits and reports to
 * the host it was given. Run leaves the whole session to the runner, while Begin and End bracket
 * one that the caller drives. The waits check m_ended first, then m_host, and block without a
 * window when there is neither.
 */
#include "foundation/threads/progress_task.h"

#include <atomic>

namespace {
std::atomic<LProgressTaskRunner*> g_runner{nullptr};
}

void LSetProgressTaskRunner(LProgressTaskRunner* runner) { g_runner = runner; }

LProgressTask::~LProgressTask() { End(); }

bool LProgressTask::Run(LProgressTask* task, void* ownerView) {
  LProgressTaskRunner* runner = g_runner.load();
  if (!task || !runner) return false;
  return runner->RunTask(task, ownerView);
}

bool LProgressTask::Begin(void* ownerView) {
  LProgressTaskRunner* runner = g_runner.load();
  if (m_begun || !runner) return false;
  LProgressTaskHost* host = runner->BeginTask(this, ownerView);
  if (!host) return false;
  // State changes only once a host exists, so a failed Begin leaves the task as it was.
  m_host = host;
  m_begun = true;
  m_ended = false;
  return true;
}

void LProgressTask::End() {
  if (!m_begun) return;
  // Cleared before EndTask is called, so a nested or repeated End, such as the destructor's,
  // returns at once.
  m_begun = false;
  m_ended = true;
  LProgressTaskHost* host = m_host;
  m_host = nullptr;
  if (LProgressTaskRunner* runner = g_runner.load()) runner->EndTask(this, host);
}

void LProgressTask::RequestCancel() {
  if (!m_confirmCancelText.IsEmpty() && m_host && !m_host->ConfirmCancel(m_confirmCancelText.c_str())) return;
  OnCancel();
}

void LProgressTask::OnCancel() {
  if (m_host) m_host->MarkCancelled();
}

bool LProgressTask::Idle() {
  // End has nulled m_host, which alone would read as not cancelled, so m_ended must be tested
  // first.
  if (m_ended) return true;
  return m_host ? m_host->Idle() : false;
}

int LProgressTask::Sleep(unsigned ms) {
  if (m_ended) return 1;
  if (m_host) return m_host->Sleep(ms);
  LBlockingWaitHandler blocking;
  return blocking.Sleep(ms);
}

int LProgressTask::WaitForDescriptor(int fd, int timeoutMs) {
  if (m_ended) return 1;
  if (m_host) return m_host->WaitForDescriptor(fd, timeoutMs);
  LBlockingWaitHandler blocking;
  return blocking.WaitForDescriptor(fd, timeoutMs);
}

int LProgressTask::WaitForDescriptors(LDescriptorSet& set, int timeoutMs) {
  if (m_ended) return 1;
  if (m_host) return m_host->WaitForDescriptors(set, timeoutMs);
  LBlockingWaitHandler blocking;
  return blocking.WaitForDescriptors(set, timeoutMs);
}

void LProgressTask::ReportError(const char* text) {
  if (m_host) m_host->ReportError(text);
}

void LProgressTask::SetStatusText(const char* text, int line) {
  if (m_host) m_host->SetStatusText(text, line);
}

void LProgressTask::SetProgress(double fraction) {
  if (m_host) m_host->SetProgress(fraction);
}

void LProgressTask::StartIndeterminate() {
  if (m_host) m_host->StartIndeterminate();
}

void LProgressTask::StopIndeterminate() {
  if (m_host) m_host->StopIndeterminate();
}

bool LCallbackProgressTask::Work() {
  StartIndeterminate();
  // An empty function keeps the preset result. Work still answers true, so the outcome has to be
  // read from result.
  result = m_function ? m_function(this) : result;
  return true;
}
