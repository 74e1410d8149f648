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
      task->m_sequence = ++m_posted;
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

void LMainQueue::ClearWake() {
  if (m_eventFd < 0) return;
  uint64_t value;
  ssize_t n = read(m_eventFd, &value, sizeof value);
  (void)n;
}

int LMainQueue::RunPending() {
  // One task at a time: a task may run a nested loop (a modal window) that drains the queue
  // itself, and the order of posting must hold across that.
  uint64_t last;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    last = m_posted;
  }
  int count = 0;
  for (;;) {
    LMainTask* task;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      task = m_head;
      if (!task || task->m_sequence > last) {
        if (!task && m_wakePending) {
          m_wakePending = false;
          ClearWake();
        }
        return count;
      }
      m_head = task->m_nextTask;
      if (!m_head) {
        m_tail = nullptr;
        if (m_wakePending) {
          m_wakePending = false;
          ClearWake();
        }
      }
    }
    task->Run();
    ++count;
  }
}

bool LMainQueue::HasPending() {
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
    if (m_wakePending) {
      m_wakePending = false;
      ClearWake();
    }
  }
  while (batch) {
    LMainTask* next = batch->m_nextTask;
    batch->Cancel();
    batch = next;
  }
}

bool LMainQueue::IsShutDown() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_shutDown;
}
