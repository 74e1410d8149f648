#include "platform/backend/main_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

LMainQueue::LMainQueue() { m_eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

LMainQueue::~LMainQueue() {
  Shutdown();
  if (m_eventFd >= 0) close(m_eventFd);
}

bool LMainQueue::Post(LMainTask* task) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_shutDown) {
      task->m_nextTask = nullptr;
      if (m_tail)
        m_tail->m_nextTask = task;
      else
        m_head = task;
      m_tail = task;
      // One write per batch: the descriptor stays readable until the main thread takes the batch.
      wake = !m_wakePending;
      m_wakePending = true;
      task = nullptr;
    }
  }
  if (task) {
    task->Cancel();
    return false;
  }
  if (wake && m_eventFd >= 0) {
    uint64_t one = 1;
    ssize_t n = write(m_eventFd, &one, sizeof one);
    (void)n;  // a full counter is still readable, which is all the wake needs
  }
  return true;
}

void LMainQueue::WakeAgain() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_wakePending) return;
    m_wakePending = true;
  }
  if (m_eventFd < 0) return;
  uint64_t one = 1;
  ssize_t n = write(m_eventFd, &one, sizeof one);
  (void)n;
}

void LMainQueue::ClearWake() {
  if (!m_wakePending) return;
  m_wakePending = false;
  if (m_eventFd < 0) return;
  uint64_t value;
  ssize_t n = read(m_eventFd, &value, sizeof value);
  (void)n;
}

int LMainQueue::RunPending() {
  // The batch moves to a list of the main thread's own, so the tasks run without the lock. A task
  // may run a nested loop (a modal window) that calls RunPending again: that call first finishes
  // the same list, so the order of posting holds across it.
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_head) {
      if (m_localTail)
        m_localTail->m_nextTask = m_head;
      else
        m_localHead = m_head;
      m_localTail = m_tail;
      m_head = m_tail = nullptr;
    }
    ClearWake();
  }
  int count = 0;
  while (LMainTask* task = m_localHead) {
    m_localHead = task->m_nextTask;
    if (!m_localHead) m_localTail = nullptr;
    // Tasks left in the batch keep the descriptor readable, so that a loop this task runs and
    // waits in (a modal window, a wait for a condition) calls RunPending again and runs them.
    if (m_localHead) WakeAgain();
    task->Run();
    ++count;
  }
  return count;
}

bool LMainQueue::HasPending() {
  if (m_localHead) return true;
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_head != nullptr;
}

void LMainQueue::Shutdown() {
  LMainTask* batch;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_shutDown = true;
    batch = m_head;
    m_head = m_tail = nullptr;
    ClearWake();
  }
  // Tasks the main thread had taken but not yet run go first.
  if (m_localHead) {
    m_localTail->m_nextTask = batch;
    batch = m_localHead;
    m_localHead = m_localTail = nullptr;
  }
  while (batch) {
    LMainTask* next = batch->m_nextTask;
    batch->Cancel();
    batch = next;
  }
}

