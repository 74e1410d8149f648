#pragma once
// LLockObject: a recursive mutex (the same thread may lock it again); LLockHolder locks one for
// the length of a scope.

#include <pthread.h>

class LLockObject {
 public:
  // Initialises a recursive mutex; when the attribute can't be made the mutex stays unusable and
  // Lock and Unlock do nothing.
  LLockObject();
  ~LLockObject();
  LLockObject(const LLockObject&) = delete;
  LLockObject& operator=(const LLockObject&) = delete;

  void Lock();
  void Unlock();

 private:
  pthread_mutex_t m_mutex;
  bool m_initialised = false;
};

class LLockHolder {
 public:
  explicit LLockHolder(LLockObject& lock) : m_lock(lock) { m_lock.Lock(); }
  ~LLockHolder() { m_lock.Unlock(); }
  LLockHolder(const LLockHolder&) = delete;
  LLockHolder& operator=(const LLockHolder&) = delete;

 private:
  LLockObject& m_lock;
};
