#pragma once
// The hand-over of work to the main thread. Reader and connection threads never touch the
// main thread's state: they post a task, which the main thread runs in the order posted. Until
// the window layer exists the program's own loops run the tasks (LPipeMainQueue); the window
// layer will post into its own run loop through the same interface.

#include <deque>
#include <functional>

#include "foundation/threads/lock_object.h"
#include "foundation/threads/signal_object.h"

class LMainThreadQueue {
 public:
  virtual ~LMainThreadQueue() = default;
  // Queues a task for the main thread. Any thread may call.
  virtual void Post(std::function<void()> task) = 0;
};

// A queue whose wake signal the main loop polls; RunPending runs every task queued so far.
class LPipeMainQueue : public LMainThreadQueue {
 public:
  void Post(std::function<void()> task) override {
    {
      LLockHolder hold(m_lock);
      m_tasks.push_back(std::move(task));
    }
    m_wake.Set();
  }
  // On the main thread: drains the signal and runs the tasks queued so far, one after another.
  // Returns how many ran.
  int RunPending() {
    m_wake.Reset();
    std::deque<std::function<void()>> tasks;
    {
      LLockHolder hold(m_lock);
      tasks.swap(m_tasks);
    }
    for (auto& task : tasks) task();
    return static_cast<int>(tasks.size());
  }
  int WakeDescriptor() const { return m_wake.ReadDescriptor(); }

 private:
  LLockObject m_lock;
  std::deque<std::function<void()>> m_tasks;  // guarded by m_lock
  LSignalObject m_wake;
};
