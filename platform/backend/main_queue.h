#pragma once
// LMainQueue: the queue of work handed to the main thread. Any thread may post a task; the main
// thread runs the tasks in posting order when its run loop sees the queue's eventfd readable. Both
// backends watch the same descriptor (the GLib main loop through a source, the headless run loop
// through poll), so work posted from a worker wakes an idle main thread at once.
//
// A task is an intrusive object: posting allocates nothing beyond the task itself. Each task is
// either run (Run) or, when the queue shuts down before its turn, cancelled (Cancel); never both,
// and exactly once. After Shutdown every post is cancelled on the posting thread.
//
// Thread safety: Post and IsShutDown from any thread; RunPending, HasPending and Shutdown on the
// main thread.

#include <cstdint>
#include <mutex>

class LMainTask {
 public:
  virtual ~LMainTask() = default;
  // Runs on the main thread; the task deletes itself when it is done (or hands itself on).
  virtual void Run() = 0;
  // The queue shut down before the task ran. Runs on the thread that shut the queue down or
  // posted after the shutdown. The default deletes the task.
  virtual void Cancel() { delete this; }

 private:
  friend class LMainQueue;
  LMainTask* m_nextTask = nullptr;
};

class LMainQueue {
 public:
  LMainQueue();
  ~LMainQueue();
  LMainQueue(const LMainQueue&) = delete;
  LMainQueue& operator=(const LMainQueue&) = delete;

  // Appends the task; false (and the task cancelled) after Shutdown.
  bool Post(LMainTask* task);
  // Runs the tasks that were queued when the call began, in order (tasks posted meanwhile wait
  // for the next call). A task may itself run the queue again; the nested call finishes the
  // older tasks first. Returns the number run by this call.
  int RunPending();
  bool HasPending();
  // Cancels every queued task and refuses later posts.
  void Shutdown();
  // Readable while tasks are queued; -1 when the eventfd could not be made (the queue then still
  // works, but an idle loop is not woken).
  int WakeDescriptor() const { return m_eventFd; }

 private:
  // Takes back the wake of the batch just taken, when one was written. Called under m_mutex.
  void ClearWake();
  // Makes the descriptor readable again for tasks of the batch taken that are still to run.
  void WakeAgain();

  std::mutex m_mutex;
  LMainTask* m_head = nullptr;
  LMainTask* m_tail = nullptr;
  bool m_wakePending = false;
  // Taken from the queue by the main thread, not yet run (main thread only).
  LMainTask* m_localHead = nullptr;
  LMainTask* m_localTail = nullptr;
  bool m_shutDown = false;
  int m_eventFd = -1;
};
