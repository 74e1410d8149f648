#pragma once
// Growable and fixed arrays and the owning pointer: LVector (items, count, capacity), LArray (an
// array reallocated to a given size), LSizedArray (an owned block with its length) and LPtr (an
// owning pointer), and the sorting of arrays of objects by their IsBefore operation. Each object
// belongs to its owner; none of this is thread-safe.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

template <typename T>
class LVector {
 public:
  LVector() = default;
  LVector(const LVector& other) { *this = other; }
  LVector& operator=(const LVector& other) {
    if (this != &other) {
      Clear();
      SetCapacity(other.m_count);
      for (uint64_t i = 0; i < other.m_count; ++i) m_items[i] = other.m_items[i];
      m_count = other.m_count;
    }
    return *this;
  }
  LVector(LVector&& other) noexcept
      : m_items(std::exchange(other.m_items, nullptr)),
        m_count(std::exchange(other.m_count, 0)),
        m_capacity(std::exchange(other.m_capacity, 0)) {}
  LVector& operator=(LVector&& other) noexcept {
    if (this != &other) {
      delete[] m_items;
      m_items = std::exchange(other.m_items, nullptr);
      m_count = std::exchange(other.m_count, 0);
      m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
  }
  ~LVector() { delete[] m_items; }

  // Reallocates the array to exactly n entries (no array for 0), keeping the first min(count, n);
  // nothing when the capacity is already n.
  void SetCapacity(uint64_t n) {
    if (n == m_capacity) return;
    T* items = n ? new T[n] : nullptr;
    uint64_t kept = std::min(m_count, n);
    for (uint64_t i = 0; i < kept; ++i) items[i] = std::move(m_items[i]);
    delete[] m_items;
    m_items = items;
    m_count = kept;
    m_capacity = n;
  }

  // Appends a copy of value, doubling the capacity (at least 8) when the array is full.
  T& Add(T value) {
    if (m_count == m_capacity) SetCapacity(m_capacity ? m_capacity * 2 : 8);
    m_items[m_count] = std::move(value);
    return m_items[m_count++];
  }
  // Removes the entry at index, moving the later ones down.
  void RemoveAt(uint64_t index) {
    if (index >= m_count) return;
    for (uint64_t i = index + 1; i < m_count; ++i) m_items[i - 1] = std::move(m_items[i]);
    --m_count;
    m_items[m_count] = T();
  }
  // Empties the vector; the array stays.
  void Clear() {
    for (uint64_t i = 0; i < m_count; ++i) m_items[i] = T();
    m_count = 0;
  }

  // Sorts by less, a strict weak ordering; equal entries keep their order.
  template <typename Less>
  void SortBy(Less less) {
    std::stable_sort(m_items, m_items + m_count, less);
  }

  uint64_t Count() const { return m_count; }
  uint64_t Capacity() const { return m_capacity; }
  bool IsEmpty() const { return m_count == 0; }
  T& operator[](uint64_t i) { return m_items[i]; }
  const T& operator[](uint64_t i) const { return m_items[i]; }
  T* Items() { return m_items; }
  T* begin() { return m_items; }
  T* end() { return m_items + m_count; }
  const T* begin() const { return m_items; }
  const T* end() const { return m_items + m_count; }

 private:
  T* m_items = nullptr;
  uint64_t m_count = 0;
  uint64_t m_capacity = 0;
};

// An owned array of a given number of entries, value-initialised, reallocated by Resize.
template <typename T>
class LArray {
 public:
  LArray() = default;
  explicit LArray(size_t count) { Resize(count); }
  LArray(const LArray&) = delete;
  LArray& operator=(const LArray&) = delete;
  LArray(LArray&& other) noexcept
      : m_items(std::exchange(other.m_items, nullptr)), m_count(std::exchange(other.m_count, 0)) {}
  LArray& operator=(LArray&& other) noexcept {
    if (this != &other) {
      delete[] m_items;
      m_items = std::exchange(other.m_items, nullptr);
      m_count = std::exchange(other.m_count, 0);
    }
    return *this;
  }
  ~LArray() { delete[] m_items; }

  // Replaces the array by count fresh entries (the old contents are dropped).
  void Resize(size_t count) {
    delete[] m_items;
    m_items = count ? new T[count]() : nullptr;
    m_count = count;
  }
  size_t Count() const { return m_count; }
  T& operator[](size_t i) { return m_items[i]; }
  const T& operator[](size_t i) const { return m_items[i]; }
  T* Data() { return m_items; }

 private:
  T* m_items = nullptr;
  size_t m_count = 0;
};

// An owned block of entries with its length (reply payloads and similar).
template <typename T>
class LSizedArray {
 public:
  LSizedArray() = default;
  LSizedArray(const LSizedArray&) = delete;
  LSizedArray& operator=(const LSizedArray&) = delete;
  ~LSizedArray() { delete[] m_data; }

  // Replaces the block by a copy of length entries.
  void Assign(const T* data, size_t length) {
    T* copy = length ? new T[length] : nullptr;
    for (size_t i = 0; i < length; ++i) copy[i] = data[i];
    delete[] m_data;
    m_data = copy;
    m_length = length;
  }
  void Clear() { Assign(nullptr, 0); }
  const T* Data() const { return m_data; }
  T* Data() { return m_data; }
  size_t Length() const { return m_length; }

 private:
  T* m_data = nullptr;
  size_t m_length = 0;
};

// An owning pointer: deletes its object when reset or destroyed.
template <typename T>
class LPtr {
 public:
  LPtr() = default;
  explicit LPtr(T* object) : m_object(object) {}
  LPtr(const LPtr&) = delete;
  LPtr& operator=(const LPtr&) = delete;
  LPtr(LPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  LPtr& operator=(LPtr&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~LPtr() { delete m_object; }

  void Reset(T* object = nullptr) {
    if (object == m_object) return;
    delete m_object;
    m_object = object;
  }
  // Hands the object to the caller; the pointer ends empty.
  T* Release() { return std::exchange(m_object, nullptr); }
  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};

// The ordering of objects by their IsBefore operation (a strict weak ordering: a sorts before b
// when a->IsBefore(b)); it takes the other object by pointer or by reference, whichever the class
// declares.
struct LCompareByIsBefore {
  template <typename T>
  bool operator()(const T* a, const T* b) const {
    if constexpr (requires { a->IsBefore(b); }) return a->IsBefore(b);
    else return a->IsBefore(*b);
  }
};

// Sorts an array of object pointers by LCompareByIsBefore; objects neither before nor after each
// other keep their order. The web tables sort their rows this way and relink them in that order.
template <typename T>
void LSortByIsBefore(T** items, size_t count) {
  std::stable_sort(items, items + count, LCompareByIsBefore());
}
