#pragma once
// LCocoaObject: the base of the view layer's platform objects (views, windows, the window manager,
// carriers of posted commands). It is reference-counted, so a posted command can keep a view
// alive after its window went, and it carries associations: values attached under private keys
// (see associated_data.h), each retained by the object until it is replaced or the object dies.
//
// Thread safety: Retain and Release from any thread. Associations are guarded by one process-wide
// lock, so a worker thread may read them while the main thread changes them.

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class LAssociatedData;

class LCocoaObject {
 public:
  LCocoaObject() = default;
  LCocoaObject(const LCocoaObject&) = delete;
  LCocoaObject& operator=(const LCocoaObject&) = delete;

  void Retain() { m_refs.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last reference goes.
  void Release();
  int RetainCount() const { return m_refs.load(); }

  // Attaches value (retained; null removes) under key, replacing an earlier association. The
  // object released by the replacement is released outside the lock.
  void SetAssociation(const void* key, LCocoaObject* value);
  // The object attached under key, retained for the caller; null when none. The caller releases.
  LCocoaObject* CopyAssociation(const void* key);
  // The object attached under key without a reference (main thread only: valid while the
  // association stays).
  LCocoaObject* Association(const void* key);

  // Tells a value holder (associated_data.h) from other attached objects.
  virtual LAssociatedData* AsAssociatedData() { return nullptr; }

 protected:
  virtual ~LCocoaObject();

 private:
  std::atomic<int> m_refs{1};
  std::vector<std::pair<const void*, LCocoaObject*>> m_associations;
};

// An owning reference. Constructing from a raw pointer adopts its reference (Adopt) or takes a new
// one (Share).
template <typename T>
class LRef {
 public:
  LRef() = default;
  static LRef Adopt(T* p) {
    LRef r;
    r.m_p = p;
    return r;
  }
  static LRef Share(T* p) {
    if (p) p->Retain();
    return Adopt(p);
  }
  LRef(const LRef& o) : m_p(o.m_p) {
    if (m_p) m_p->Retain();
  }
  LRef(LRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  LRef& operator=(LRef o) {
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~LRef() {
    if (m_p) m_p->Release();
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  T* Leak() { return std::exchange(m_p, nullptr); }

 private:
  T* m_p = nullptr;
};
