#pragma once
// LThread: the base of every thread of the system. A thread object carries three pipe signals
// (stop, finished, started) and a recursive lock, and is itself a wait handler whose waits end with
// "cancelled" (1) as soon as its stop signal is set. Stopping is cooperative: Run must test Idle or
// the results of its waits and return.
//
// Life cycle: constructed (no thread) -> running (Start; Run executing) -> finished (the thread has
// ended by itself; the finished signal is set) -> running again after another Start, or destroyed.
// A finished thread needs no join.
//
// LDetachedThread: a thread kept in its owner's LDetachedThreadList that deletes itself when its
// Run returns, unless the owner has taken it off the list first (LStopAndDeleteAll).
//
// Thread safety: Start, SetPriority, RequestStop and the waits may be called from any thread.
// Destroying a thread object that ran blocks until Run has returned. A derived class whose Run uses
// the derived class's own fields must call StopAndWait in its destructor, before those fields go.

#include <pthread.h>

#include <atomic>

#include "foundation/text/list.h"
#include "foundation/threads/lock_object.h"
#include "foundation/threads/signal_object.h"
#include "foundation/threads/wait_handler.h"

class LDetachedThread;
struct LDetachedThreadList;

class LThread : public LWaitHandler {
 public:
  LThread();
  // Sets the stop signal; when the thread ran, waits without limit until Run has returned.
  virtual ~LThread();
  LThread(const LThread&) = delete;
  LThread& operator=(const LThread&) = delete;

  // Starts Run on a new thread with the priority (see foundation/os/thread_priority.h) and returns
  // once the thread has begun (or the stop signal was set meanwhile). Does nothing while the thread
  // runs. When the thread can't be created the object stays marked running without a thread, and a
  // later Start tries again.
  void Start(int priority);
  // Applies a priority to the running thread; nothing when no thread runs. Refusals are ignored.
  void SetPriority(int priority);
  // Asks the thread to stop: every wait of its wait-handler operations ends with 1.
  void RequestStop() { m_stop.Set(); }
  // RequestStop, then, when the thread ran, waits without limit until Run has returned.
  void StopAndWait();

  // The thread's own waits. Idle: true once stop was requested.
  bool Idle() override;
  // 1 when stop was requested, 0 when the time passed.
  int Sleep(unsigned ms) override;
  // 0 ready, 1 stop requested (stop wins when both are), 2 time-out or error.
  int WaitForDescriptor(int fd, int timeoutMs) override;
  // Polls the set together with the stop signal (a private copy: the caller's set is never grown,
  // also a full set of 256 entries can be cancelled); 0 one is ready, 1 stop requested, 2 time-out
  // or error. The returned events of the caller's entries are filled in.
  int WaitForDescriptors(LDescriptorSet& set, int timeoutMs) override;

  // The work. Runs on the new thread.
  virtual void Run() = 0;

  bool IsRunning() const { return m_running.load(); }
  int Priority() const { return m_priority; }
  // The kernel's id of the running thread, -1 when none.
  int ThreadId() const { return m_threadId.load(); }
  LSignalObject& StopSignal() { return m_stop; }
  LSignalObject& FinishedSignal() { return m_finished; }
  LSignalObject& StartedSignal() { return m_started; }
  LLockObject& Lock() { return m_lock; }

 protected:
  // Steps shared by both start forms, run on the new thread: announce the start, Run, then mark
  // the object as having no thread. The caller sets the finished signal afterwards.
  void RunBody();

 private:
  friend class LDetachedThread;
  static void* ThreadMain(void* self);

  pthread_t m_thread{};
  bool m_hasThread = false;
  std::atomic<int> m_threadId{-1};
  int m_priority = 0;
  std::atomic<bool> m_running{false};
  LSignalObject m_stop;
  LSignalObject m_finished;
  LSignalObject m_started;
  LLockObject m_lock;
};

// The value SetPriority would take to give the thread its present priority; 20 when it can't be
// read (a thread that is neither the caller nor a running LThread can't be read).
int LGetThreadPriority(pthread_t thread);

class LDetachedThread : public LThread {
 public:
  // For a thread the caller has already pushed into the owner's list (LDetachedThreadList::Push).
  // Returns 0 once the thread has begun, the error of pthread_create, or the non-zero result of the
  // wait for the start. From then on the thread belongs to the list: it deletes itself when Run
  // returns, unless the owner has taken it off the list first.
  int StartInList(LDetachedThreadList* list, int priority);

  // The following thread in the owner's list.
  LDetachedThread* next = nullptr;

 private:
  static void* ListMain(void* self);
  LDetachedThreadList* m_ownerList = nullptr;
};

// An owner's list of detached threads and the lock that guards pushing, unlinking and walking it.
// Threads are deleted only after the lock is released. A list destroyed with threads still in it
// lets go of them without deleting them (they may still run): stop them first with
// LStopAndDeleteAll.
struct LDetachedThreadList {
  LDetachedThreadList() = default;
  LDetachedThreadList(const LDetachedThreadList&) = delete;
  LDetachedThreadList& operator=(const LDetachedThreadList&) = delete;
  ~LDetachedThreadList();
  // Pushes a thread at the head under the lock.
  void Push(LDetachedThread* thread);
  // Number of threads in the list, under the lock.
  int Count();

  LList<LDetachedThread> threads;
  LLockObject lock;
};

// Sets the stop signal of every thread in the list, under its lock.
void LSignalStopAll(LDetachedThreadList* list);
// Stops every thread of the list, waits for each and deletes it, until the list is empty. Each
// thread is deleted exactly once, also when threads end by themselves at the same moment.
void LStopAndDeleteAll(LDetachedThreadList* list);
