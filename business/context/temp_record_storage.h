#pragma once
// In-memory document stores: documents that exist only in memory (a document being built for a
// preview, a web form not yet saved) are kept here under their keys, and records loaded from a
// store save back into it through LTempRecordBinding.
//
// Thread safety: a store and the records loaded from it belong to one thread; nothing locks.

#include <cstdint>

#include "foundation/store/data_record.h"

class LQZTempRecordStorage;

// The binding of a record loaded from an in-memory store. The store is not owned and must outlive
// the record.
class LTempRecordBinding : public LRecordStorage {
 public:
  explicit LTempRecordBinding(LQZTempRecordStorage* store) : m_store(store) {}
  ~LTempRecordBinding() override = default;
  // Copies the record's live fields, in order, over the stored record of the same key; nothing
  // when no stored record has that key. The save is never reported as done on disk (false): the
  // record stays dirty, so its changes are copied again on every later save.
  [[nodiscard]] bool SaveRecord(LDataRecord* record) override;

 private:
  LQZTempRecordStorage* m_store;
};

class LQZTempRecordStorage {
 public:
  LQZTempRecordStorage() = default;
  LQZTempRecordStorage(const LQZTempRecordStorage&) = delete;
  LQZTempRecordStorage& operator=(const LQZTempRecordStorage&) = delete;
  // Destroys every stored record (a dirty stored record is first saved through its binding) and
  // frees the array.
  ~LQZTempRecordStorage();

  // The first stored record whose key equals key (first 259 bytes compared), or null.
  LDataRecord* Find(const char* key) const;
  // When no stored record has key, appends an empty one under it; then loads it into record as
  // Load does. An empty key is refused (false, record untouched).
  bool Add(LDataRecord* record, const char* key);
  // When a stored record has key: resets record, sets its key and original key, copies all stored
  // fields into it, binds it to this store and returns true. Else false, record untouched.
  bool Load(LDataRecord* record, const char* key);
  // Destroys the first stored record with key and closes the gap; false when there is none.
  bool Remove(const char* key);
  // Destroys the record at index and moves the later ones down; an index out of range does nothing.
  void RemoveAt(int64_t index);
  // Sets the count; grows the capacity to the larger of twice the old one and count when needed.
  // New slots are null; records past a smaller count are destroyed. A negative count is taken as 0.
  void Resize(int64_t count);

  int64_t Count() const { return m_count; }
  int64_t Capacity() const { return m_capacity; }
  // The stored record at index, or null past the count.
  LDataRecord* At(int64_t index) const { return index >= 0 && index < m_count ? m_records[index] : nullptr; }

 private:
  int64_t IndexOf(const char* key) const;

  LDataRecord** m_records = nullptr;
  int64_t m_count = 0;
  int64_t m_capacity = 0;
};
