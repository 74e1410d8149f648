#include "business/context/temp_record_storage.h"

#include <cstring>
#include <new>

bool LTempRecordBinding::SaveRecord(LDataRecord* record) {
  if (!record || !m_store) return false;
  LDataRecord* stored = m_store->Find(record->Key());
  if (!stored) return false;
  // The stored record saving itself (its store is being destroyed) has nothing to copy.
  if (stored != record) stored->CopyFields(*record);
  return true;
}

LQZTempRecordStorage::~LQZTempRecordStorage() {
  // Each record is saved while every other one is still in place, then taken out of the array
  // before it is destroyed, so a binding that looks a key up never meets a freed record.
  for (int64_t i = 0; i < m_count; ++i) {
    LDataRecord* record = m_records[i];
    if (!record) continue;
    if (record->IsDirty()) (void)record->Commit();
    m_records[i] = nullptr;
    delete record;
  }
  delete[] m_records;
  m_records = nullptr;
  m_count = 0;
  m_capacity = 0;
}

int64_t LQZTempRecordStorage::IndexOf(const char* key) const {
  if (!key) return -1;
  for (int64_t i = 0; i < m_count; ++i) {
    const LDataRecord* record = m_records[i];
    if (record && strncmp(record->Key(), key, LShortString::kMaxLength) == 0) return i;
  }
  return -1;
}

LDataRecord* LQZTempRecordStorage::Find(const char* key) const {
  int64_t index = IndexOf(key);
  return index < 0 ? nullptr : m_records[index];
}

bool LQZTempRecordStorage::Add(LDataRecord* record, const char* key) {
  if (!record || !key || !*key) return false;
  if (!Find(key)) {
    LDataRecord* stored = new LDataRecord;
    stored->AttachStorage(new LTempRecordBinding(this));
    stored->SetKeys(key, key);
    int64_t index = m_count;
    Resize(m_count + 1);
    m_records[index] = stored;
  }
  return Load(record, key);
}

bool LQZTempRecordStorage::Load(LDataRecord* record, const char* key) {
  if (!record) return false;
  LDataRecord* stored = Find(key);
  if (!stored || stored == record) return false;
  // The key is copied first: it may be the text of the record about to be reset.
  LShortString keyCopy(key);
  record->Reset();
  record->SetKeys(keyCopy.c_str(), keyCopy.c_str());
  record->CopyFields(*stored);
  record->AttachStorage(new LTempRecordBinding(this));
  return true;
}

bool LQZTempRecordStorage::Remove(const char* key) {
  int64_t index = IndexOf(key);
  if (index < 0) return false;
  RemoveAt(index);
  return true;
}

void LQZTempRecordStorage::RemoveAt(int64_t index) {
  if (index < 0 || index >= m_count) return;
  LDataRecord* record = m_records[index];
  // Out of the array first, so its save-on-destroy cannot find it among the live ones.
  memmove(m_records + index, m_records + index + 1, static_cast<size_t>(m_count - index - 1) * sizeof(LDataRecord*));
  --m_count;
  m_records[m_count] = nullptr;
  delete record;
}

void LQZTempRecordStorage::Resize(int64_t count) {
  if (count < 0) count = 0;
  if (count == m_count) return;
  if (m_capacity < count) {
    int64_t capacity = m_capacity * 2 > count ? m_capacity * 2 : count;
    LDataRecord** grown = new LDataRecord*[static_cast<size_t>(capacity)]();
    if (m_count > 0) memcpy(grown, m_records, static_cast<size_t>(m_count) * sizeof(LDataRecord*));
    delete[] m_records;
    m_records = grown;
    m_capacity = capacity;
  }
  // Records past a smaller count are destroyed one by one from the end, each out of the array
  // before it goes.
  while (m_count > count) {
    LDataRecord* record = m_records[m_count - 1];
    m_records[--m_count] = nullptr;
    delete record;
  }
  for (int64_t i = m_count; i < count; ++i) m_records[i] = nullptr;
  m_count = count;
}
