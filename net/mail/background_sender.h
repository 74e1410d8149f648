#pragma once
// The background e-mail sender of the service: messages queued from any thread are sent in order
// by one thread ("BGEmail") through LSendEmailMessage, failed ones retried on a growing schedule
// (after failures x 10 minutes, each retry preceded by a 2-minute pause, at most 16 attempts).
// The thread writes what it does to the program log ("Sending Email: %s"). Nothing is kept
// across restarts.
//
// Thread safety: Queue, Boost and Stop may be called from any thread; the list lock guards both
// lists and the queue-empty signal and is never held while a message is sent.

#include <cstdint>
#include <vector>

#include "foundation/text/list.h"
#include "foundation/text/string.h"
#include "foundation/threads/lock_object.h"
#include "foundation/threads/signal_object.h"
#include "foundation/threads/thread.h"

// One message of the queue; deleting it deletes its attachment files when deleteFiles is set.
struct LQueuedEmail {
  LQueuedEmail() = default;
  LQueuedEmail(const LQueuedEmail&) = delete;
  LQueuedEmail& operator=(const LQueuedEmail&) = delete;
  ~LQueuedEmail();

  LQueuedEmail* next = nullptr;
  LStringShortTemplate<char> to;
  LStringLongTemplate<char> subject;
  LStringLongTemplate<char> body;
  LStringLongTemplate<char> htmlBody;  // always empty for queued messages
  LStringShortTemplate<char> from;
  std::vector<LStringShortTemplate<char>> attachments;
  uint64_t attachmentCount = 0;
  bool deleteFiles = false;
  int32_t failures = 0;
  uint32_t lastAttempt = 0;  // milliseconds of the monotonic clock, modulo 2^32
};

class LBackgroundEmailSender : public LThread {
 public:
  LBackgroundEmailSender();
  ~LBackgroundEmailSender() override;

  void Queue(const char* to, const char* subject, const char* from, const char* body, const char* const* attachments,
             uint64_t attachmentCount, bool deleteFiles);
  // Raises the thread's priority to 20 while the queue is not empty.
  void Boost();
  // Waits up to 7 s for the queue to empty (priority 20), then stops the thread and waits for it.
  void Stop();
  void Run() override;

  // The thread's reports go to the program log.
  void ReportError(const char* text) override;
  void SetStatusText(const char* text, int line) override;

  // Schedule in milliseconds (tests shorten it): retry wait per failure, pause before a retry,
  // and the longest wait for the queue to empty when stopping.
  void SetSchedule(uint32_t retryUnitMs, unsigned retryPauseMs, int stopWaitMs) {
    m_retryUnitMs = retryUnitMs;
    m_retryPauseMs = retryPauseMs;
    m_stopWaitMs = stopWaitMs;
  }
  bool IsQueueEmpty() const { return m_queueEmpty.IsSet(); }
  LSignalObject& QueueEmptySignal() { return m_queueEmpty; }

 private:
  LSignalObject m_wakeUp;
  LLockObject m_listLock;
  LList<LQueuedEmail> m_pending;
  LList<LQueuedEmail> m_retry;
  LSignalObject m_queueEmpty;
  uint32_t m_retryUnitMs = 600000;
  unsigned m_retryPauseMs = 120000;
  int m_stopWaitMs = 7000;
};

// The service's one sender and its entry points.
LBackgroundEmailSender& LGetBackgroundEmailSender();
void LQueueBackgroundEmail(const char* to, const char* subject, const char* from, const char* body,
                           const char* const* attachments, uint64_t attachmentCount, bool deleteFiles);
void LBoostBackgroundEmailSender();
void LStopBackgroundEmailSender();
