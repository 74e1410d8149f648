#pragma once
// The error e-mail: when EmailErrors/On is set, error lines of the program log are gathered for
// EmailErrors/DelayAfterError seconds (default 20) after the first one and mailed together to
// EmailErrors/Email; after a message, errors are not mailed for DelayAfterError minutes. One
// thread per process does the waiting and sending, started by the first error.
//
// The mail transport lives in a higher layer: it registers the sending function at start-up
// (LSetErrorEmailSender), and LInstallErrorEmail registers LQueueErrorEmail as the log's error
// hook. Without a sender nothing is mailed.
//
// Thread safety: LQueueErrorEmail may be called from any thread; the lock guards the pending text
// and the next time between callers and the mail thread.

#include <cstdint>

#include "foundation/text/string.h"
#include "foundation/threads/lock_object.h"
#include "foundation/threads/thread.h"

// Sends one message with the thread as wait handler: 0 sent, 1 cancelled, 2 failed.
using LErrorEmailSender = int (*)(LWaitHandler* wait, const char* to, const char* subject, const char* body);
void LSetErrorEmailSender(LErrorEmailSender sender);

class LErrorEmailThread : public LThread {
 public:
  LErrorEmailThread();
  ~LErrorEmailThread() override;

  // Appends the text when mailing is on and the quiet period is over, and starts the thread.
  void Queue(const char* text);
  void Run() override;

  // Clock in seconds (null restores time()), and the length of one second of the gathering wait
  // in milliseconds (1000). For tests.
  void SetClock(int64_t (*clock)()) { m_clock = clock; }
  void SetSecondMs(unsigned ms) { m_secondMs = ms; }
  int64_t NextTime();

 private:
  int64_t Now() const;

  LStringLongTemplate<char> m_pending;
  LLockObject m_pendingLock;
  int64_t m_nextTime = 0;
  int64_t (*m_clock)() = nullptr;
  unsigned m_secondMs = 1000;
};

// The process's one error e-mail thread.
LErrorEmailThread& LGetErrorEmailThread();
// The log's error hook: queues the text on the process's thread.
void LQueueErrorEmail(const char* text);
// Registers LQueueErrorEmail as the program log's error hook.
void LInstallErrorEmail();
