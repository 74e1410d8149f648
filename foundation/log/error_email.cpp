// The error e-mail thread.
#include "foundation/log/error_email.h"

#include <atomic>
#include <ctime>

#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"

namespace {

std::atomic<LErrorEmailSender> g_sender{nullptr};

bool MailingIsOn() {
  LShortString on;
  LGetSetting("EmailErrors", "On", "", &on);
  return !on.IsEmpty() && on.c_str()[0] != '0';
}

}  // namespace

void LSetErrorEmailSender(LErrorEmailSender sender) { g_sender = sender; }

LErrorEmailThread::LErrorEmailThread() = default;

LErrorEmailThread::~LErrorEmailThread() {
  // Run reads the pending text and the lock: stop it before they go.
  StopAndWait();
}

int64_t LErrorEmailThread::Now() const { return m_clock ? m_clock() : static_cast<int64_t>(time(nullptr)); }

int64_t LErrorEmailThread::NextTime() {
  LLockHolder hold(m_pendingLock);
  return m_nextTime;
}

void LErrorEmailThread::Queue(const char* text) {
  if (!text || StopSignal().IsSet()) return;
  if (!MailingIsOn()) return;
  LLockHolder hold(m_pendingLock);
  if (Now() < m_nextTime) return;
  m_pending.Append(text);
  m_pending.Append("\r\n");
  if (!IsRunning()) Start(4);
}

void LErrorEmailThread::Run() {
  int delay = LGetSettingInt("EmailErrors", "DelayAfterError", 20);
  if (delay > 0 && Sleep(static_cast<unsigned>(delay) * m_secondMs) != 0) return;
  delay = LGetSettingInt("EmailErrors", "DelayAfterError", 20);
  LStringLongTemplate<char> body;
  {
    LLockHolder hold(m_pendingLock);
    m_nextTime = Now() + static_cast<int64_t>(delay) * 60;
    body.Format(
        "Quillmere Accounting Software logged the following error message:\r\n\r\n%s\r\nTo adjust when and to whom these "
        "messages are sent, open Service Settings from the Options dialog of Quillmere Accounting Software.",
        m_pending.c_str());
    m_pending.Clear();
  }
  LShortString to;
  LGetSetting("EmailErrors", "Email", "", &to);
  LErrorEmailSender sender = g_sender.load();
  if (sender) (void)sender(this, to, "Quillmere Accounting Software Error", body);
}

LErrorEmailThread& LGetErrorEmailThread() {
  static LErrorEmailThread thread;
  return thread;
}

void LQueueErrorEmail(const char* text) { LGetErrorEmailThread().Queue(text); }

void LInstallErrorEmail() { LSetLogErrorHook(LQueueErrorEmail); }
