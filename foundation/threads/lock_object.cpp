/*
 * Wraps a recursive pthread mutex; m_initialised gates each later pthread call, so a failed setup
 * turns locking into a no-op.
 */
#include "foundation/threads/lock_object.h"

LLockObject::LLockObject() {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return;
  if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
      pthread_mutex_init(&m_mutex, &attr) == 0) {
    m_initialised = true;
  }
  // The finished mutex no longer depends on the attribute object.
  pthread_mutexattr_destroy(&attr);
}

LLockObject::~LLockObject() {
  if (m_initialised) pthread_mutex_destroy(&m_mutex);
}

void LLockObject::Lock() {
  if (m_initialised) pthread_mutex_lock(&m_mutex);
}

void LLockObject::Unlock() {
  if (m_initialised) pthread_mutex_unlock(&m_mutex);
}
