/*
 * Implements the counted lifetime and the keyed associations of the base object. One process-wide
 * mutex guards the association lists of all objects, while the count is atomic. Values leaving a
 * list are released after the lock is dropped, because a last release runs a destructor that takes
 * the same lock.
 */
#include "platform/views/object.h"

#include <mutex>

namespace {
std::mutex& AssociationLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

LCocoaObject::~LCocoaObject() {
  std::vector<std::pair<const void*, LCocoaObject*>> gone;
  {
    std::lock_guard<std::mutex> hold(AssociationLock());
    gone.swap(m_associations);
  }
  for (auto& a : gone) a.second->Release();
}

void LCocoaObject::Release() {
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void LCocoaObject::SetAssociation(const void* key, LCocoaObject* value) {
  // Retained before the old value goes, so replacing a value by itself cannot free it.
  if (value) value->Retain();
  LCocoaObject* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(AssociationLock());
    bool found = false;
    for (auto it = m_associations.begin(); it != m_associations.end(); ++it) {
      if (it->first != key) continue;
      old = it->second;
      if (value)
        it->second = value;
      else
        m_associations.erase(it);
      found = true;
      break;
    }
    if (!found && value) m_associations.emplace_back(key, value);
  }
  if (old) old->Release();
}

LCocoaObject* LCocoaObject::CopyAssociation(const void* key) {
  std::lock_guard<std::mutex> hold(AssociationLock());
  for (auto& a : m_associations) {
    if (a.first == key) {
      // Retained under the lock, before another thread can remove it.
      a.second->Retain();
      return a.second;
    }
  }
  return nullptr;
}

LCocoaObject* LCocoaObject::Association(const void* key) {
  std::lock_guard<std::mutex> hold(AssociationLock());
  for (auto& a : m_associations)
    if (a.first == key) return a.second;
  return nullptr;
}
