// Thread base: start, stop and the end of the thread body; detached threads in owner lists; the
// table of running threads that lets LGetThreadPriority find a thread by its handle.
#include "foundation/threads/thread.h"

#include <vector>

#include "foundation/threads/poll_wait.h"
#include "foundation/os/crash_signal.h"
#include "foundation/os/thread_priority.h"

namespace {

// Running LThreads by pthread handle, so that a priority can be read from a handle.
struct RunningThread {
  pthread_t handle;
  int tid;
};

pthread_mutex_t g_runningLock = PTHREAD_MUTEX_INITIALIZER;
std::vector<RunningThread>& RunningThreads() {
  static std::vector<RunningThread>* threads = new std::vector<RunningThread>();
  return *threads;
}

void RegisterRunning(pthread_t handle, int tid) {
  pthread_mutex_lock(&g_runningLock);
  RunningThreads().push_back({handle, tid});
  pthread_mutex_unlock(&g_runningLock);
}

void UnregisterRunning(pthread_t handle) {
  pthread_mutex_lock(&g_runningLock);
  auto& threads = RunningThreads();
  for (size_t i = 0; i < threads.size(); ++i) {
    if (pthread_equal(threads[i].handle, handle)) {
      threads.erase(threads.begin() + static_cast<long>(i));
      break;
    }
  }
  pthread_mutex_unlock(&g_runningLock);
}

int FindRunningTid(pthread_t handle) {
  int tid = -1;
  pthread_mutex_lock(&g_runningLock);
  for (const RunningThread& t : RunningThreads()) {
    if (pthread_equal(t.handle, handle)) {
      tid = t.tid;
      break;
    }
  }
  pthread_mutex_unlock(&g_runningLock);
  return tid;
}

}  // namespace

LThread::LThread() = default;

LThread::~LThread() { StopAndWait(); }

void LThread::StopAndWait() {
  m_stop.Set();
  if (m_started.IsSet()) (void)m_finished.Wait(-1);
}

void LThread::Start(int priority) {
  LLockHolder hold(m_lock);
  if (m_hasThread) {
    if (m_running) return;  // a running thread is not started twice
    pthread_join(m_thread, nullptr);
    m_hasThread = false;
    m_threadId = -1;
  }
  m_stop.Reset();
  m_finished.Reset();
  m_started.Reset();
  m_running = true;
  m_priority = priority;
  if (pthread_create(&m_thread, nullptr, &LThread::ThreadMain, this) != 0) return;
  m_hasThread = true;
  // The thread has taken its priority before it signals that it started.
  (void)WaitForDescriptorNoLimit(m_started.ReadDescriptor());
}

void LThread::SetPriority(int priority) {
  LLockHolder hold(m_lock);
  if (!m_running || !m_hasThread || m_threadId < 0) return;
  (void)LOsSetThreadPriority(m_threadId, priority);
}

void* LThread::ThreadMain(void* self) {
  LThread* thread = static_cast<LThread*>(self);
  thread->RunBody();
  thread->m_finished.Set();  // the last touch of the object
  return nullptr;
}

void LThread::RunBody() {
  const pthread_t self = pthread_self();
  m_threadId = LOsCurrentThreadId();
  // The body runs at the priority it was started with from its first instruction.
  (void)LOsSetThreadPriority(m_threadId, m_priority);
  // A stack overflow on this thread still reaches the fatal-signal handler.
  (void)LInstallCrashSignalStackForThread();
  RegisterRunning(self, m_threadId);
  m_started.Set();
  Run();
  UnregisterRunning(self);
  LLockHolder hold(m_lock);
  pthread_detach(self);
  m_running = false;
  m_hasThread = false;
  m_threadId = -1;
}

bool LThread::Idle() { return m_stop.IsSet(); }

int LThread::Sleep(unsigned ms) {
  // Waits beyond INT_MAX ms are taken as waits without limit.
  int timeout = ms > 0x7FFFFFFFu ? -1 : static_cast<int>(ms);
  return m_stop.Wait(timeout) ? 1 : 0;
}

int LThread::WaitForDescriptor(int fd, int timeoutMs) {
  struct pollfd entries[2] = {{m_stop.ReadDescriptor(), POLLIN, 0}, {fd, POLLIN, 0}};
  int rc = LPollRetrying(entries, 2, timeoutMs);
  if (rc <= 0) return 2;
  if (LPollEntryReadable(entries[0])) return 1;
  return LPollEntryReadable(entries[1]) ? 0 : 2;
}

int LThread::WaitForDescriptors(LDescriptorSet& set, int timeoutMs) {
  if (set.count > LDescriptorSet::kMaxEntries) return 2;
  struct pollfd entries[LDescriptorSet::kMaxEntries + 1];
  const uint64_t n = set.count;
  for (uint64_t i = 0; i < n; ++i) {
    entries[i] = set.entries[i];
    entries[i].revents = 0;
  }
  entries[n] = {m_stop.ReadDescriptor(), POLLIN, 0};
  int rc = LPollRetrying(entries, n + 1, timeoutMs);
  for (uint64_t i = 0; i < n; ++i) set.entries[i].revents = entries[i].revents;
  if (rc <= 0) return 2;
  if (LPollEntryReadable(entries[n])) return 1;
  for (uint64_t i = 0; i < n; ++i) {
    if (LPollEntryReadable(entries[i])) return 0;
  }
  return 2;
}

int LGetThreadPriority(pthread_t thread) {
  int tid = pthread_equal(thread, pthread_self()) ? LOsCurrentThreadId() : FindRunningTid(thread);
  int priority = 20;
  if (tid < 0 || !LOsGetThreadPriority(tid, &priority)) return 20;
  return priority;
}

// ---- Detached threads ----

int LDetachedThread::StartInList(LDetachedThreadList* list, int priority) {
  // The thread's lock is held until the start is complete: the thread can't end its body, and so
  // can't delete itself, while this function still uses the object.
  LLockHolder hold(m_lock);
  m_ownerList = list;
  m_stop.Reset();
  m_finished.Reset();
  m_started.Reset();
  m_running = true;
  m_priority = priority;
  int err = pthread_create(&m_thread, nullptr, &LDetachedThread::ListMain, this);
  if (err != 0) return err;
  m_hasThread = true;
  return WaitForDescriptorNoLimit(m_started.ReadDescriptor());
}

void* LDetachedThread::ListMain(void* self) {
  LDetachedThread* thread = static_cast<LDetachedThread*>(self);
  LDetachedThreadList* list = thread->m_ownerList;
  thread->RunBody();
  // Take the thread off its owner's list before the finished signal is set: once it is set, an
  // owner that has taken the thread already (LStopAndDeleteAll) may delete it and then the list.
  bool found = false;
  if (list) {
    list->lock.Lock();
    LDetachedThread* before = nullptr;
    for (LDetachedThread* t = list->threads.First(); t; before = t, t = t->next) {
      if (t != thread) continue;
      (void)list->threads.RemoveAfter(before);
      found = true;
      break;
    }
    list->lock.Unlock();
  }
  thread->m_finished.Set();  // when not found, the last touch of the object
  if (found) delete thread;  // whoever takes a thread off the list deletes it
  return nullptr;
}

LDetachedThreadList::~LDetachedThreadList() {
  while (threads.RemoveAfter(nullptr)) {
  }
}

void LDetachedThreadList::Push(LDetachedThread* thread) {
  LLockHolder hold(lock);
  threads.PushFront(thread);
}

int LDetachedThreadList::Count() {
  LLockHolder hold(lock);
  return static_cast<int>(threads.Count());
}

void LSignalStopAll(LDetachedThreadList* list) {
  LLockHolder hold(list->lock);
  for (LDetachedThread& t : list->threads) t.RequestStop();
}

void LStopAndDeleteAll(LDetachedThreadList* list) {
  LSignalStopAll(list);
  for (;;) {
    list->lock.Lock();
    LDetachedThread* thread = list->threads.RemoveAfter(nullptr);
    list->lock.Unlock();
    if (!thread) return;
    thread->StopAndWait();
    delete thread;
  }
}
