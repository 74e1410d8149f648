#pragma once
// A record of the record store in memory (LDataRecord), its fields (LDataField) and its binding
// to the place it is saved (LRecordStorage).
//
// Thread safety: a record, its fields and its storage belong to the thread that uses them; nothing
// here locks in memory. Between processes and threads, every read and save of a record file is
// guarded by file locks (see record_file.h).
//
// Lifecycle: a record is unbound after construction, Reset, a failed Load, Bind with an empty key
// and the end of a table scan; bound otherwise. It is dirty from its first change until a save
// succeeds. Every path that drops a bound dirty record (Reset, destruction, loading another record
// into it, the next step of a scan) saves it first, so a caller that wants to discard changes must
// not let a dirty bound record be reset or destroyed.

#include <cstdint>
#include <string_view>

#include "foundation/text/string.h"

class LDataRecord;
class LTableIndexKeeper;
struct LDataFieldIndex;

// One field of a record in memory, a node of the record's singly linked field list.
struct LDataField {
  static constexpr size_t kMaxNameLength = 63;

  LDataField* m_next = nullptr;
  char m_name[kMaxNameLength + 1] = {};
  bool m_binary = false;
  LLongString m_value;              // the text; empty for a binary field
  uint8_t* m_blockData = nullptr;  // owned bytes of a binary field
  int64_t m_blockSize = 0;
  bool m_modified = false;  // set or deleted in memory since the last save
  bool m_deleted = false;   // deleted in memory; readers treat the field as absent
  bool m_mergeSeen = false;  // used by a save while it merges the file's fields

  LDataField() = default;
  LDataField(const LDataField&) = delete;
  LDataField& operator=(const LDataField&) = delete;
  ~LDataField() { delete[] m_blockData; }

  // Stores name cut to 63 bytes, never inside a UTF-8 character.
  void SetName(const char* name);
  bool IsLive() const { return !m_deleted; }
};

// A change made to a record while its file is held under an exclusive lock, from the re-read of
// the file through the write: the one way to change counters and balances that two processes
// change (document numbers, Balance, AmountPaid) without handing out a number twice or losing an
// increment.
class LRecordChange {
 public:
  virtual ~LRecordChange() = default;
  // Called with the record as it is on disk, merged with the record's own unsaved changes. Sets
  // fields through the record's setters. Returning false abandons the save: nothing is written.
  virtual bool Apply(LDataRecord& record) = 0;
  // True for a change that only lets a record be created (it declines whenever the record's file
  // exists): an open store step may then keep the new record until its commit, where a file that
  // appeared meanwhile makes the creation fail. Any other change of a record that has no file is
  // made at once, by exclusive creation, so that two writers' read-modify-writes never meet.
  virtual bool OnlyCreates() const { return false; }
};

// Where a bound record is saved: a table folder (LFileRecordStorage) or an in-memory store.
class LRecordStorage {
 public:
  virtual ~LRecordStorage() = default;
  // Writes the record. True only when it was written; on false the record keeps its changes.
  [[nodiscard]] virtual bool SaveRecord(LDataRecord* record) = 0;
  // Applies change and saves the record as one step that no other writer can interleave with.
  // The default, for stores that live in one thread's memory, applies and then saves.
  [[nodiscard]] virtual bool SaveRecordWithChange(LDataRecord* record, LRecordChange& change);
  // Where records are saved, for messages and the log (a table folder, or "" for a store in memory).
  virtual const char* Location() const { return ""; }
  // The table folder of a store of record files; null for any other store.
  virtual const char* TableFolder() const { return nullptr; }
};

class LDataRecord {
 public:
  LDataRecord() = default;
  LDataRecord(const LDataRecord&) = delete;
  LDataRecord& operator=(const LDataRecord&) = delete;
  // Saves a bound dirty record (the result is lost; call Commit to see it), then frees everything.
  ~LDataRecord();

  // ---- Binding and lifecycle. Table folders are paths made by LOpenTable; the record refers to
  // the caller's text, which must outlive the binding.

  // Saves a bound dirty record, drops the binding, empties key and file key, frees all fields.
  void Reset();
  // Reset, then binds to the folder with an empty key: the first save numbers the record (1, 2,
  // ...) unless SetKey gave it a key before. Returns the new storage (owned by the record).
  LRecordStorage* CreateIn(const char* tableFolder);
  // Reset; a non-empty key binds the record under that key without reading its file (a save then
  // merges into an existing file of that key); an empty key leaves the record unbound.
  void Bind(const char* tableFolder, const char* key);
  // Reset, then reads the key's file. True and bound under the key when it was read; otherwise
  // false with the record unbound and empty.
  [[nodiscard]] bool Load(const char* tableFolder, const char* key);
  // Reset, read the key's file, and bind under the key whether or not the file was read (the file
  // key is set only when it was). Reads a record or starts a new one under a known key.
  void Get(const char* tableFolder, const char* key);
  // Saves a bound dirty record through its storage. True when the record was clean, unbound or
  // saved; false when the save failed, and the record then stays dirty with all its changes.
  [[nodiscard]] bool Commit();
  // Saves the record with change applied under the exclusive lock of its file (see
  // LRecordChange). False when the record is unbound, the change declined or the save failed.
  [[nodiscard]] bool CommitWithChange(LRecordChange& change);

  // The key the record is saved under. An empty key is ignored; a different key (259 bytes at
  // most) makes the record dirty and the next save renames its file.
  void SetKey(const char* key);
  void GetKey(LShortString& out) const { out = m_key; }
  const char* Key() const { return m_key.c_str(); }
  // The key of the file the record was read from or last saved to; empty before the first save.
  const char* FileKey() const { return m_fileKey.c_str(); }
  bool IsBound() const { return m_storage != nullptr; }
  bool IsDirty() const { return m_dirty; }
  LRecordStorage* Storage() const { return m_storage; }

  // For stores other than table folders: binds the record to storage (owned from now on; a
  // previous storage is deleted without saving) and sets key and file key, without a reset.
  void AttachStorage(LRecordStorage* storage);
  void SetKeys(const char* key, const char* fileKey);

  // ---- Field operations. Names are compared byte for byte with the stored (cut) names; the
  // first field of a name counts. Getters never fail: absent, deleted or binary values give the
  // defaults documented here.

  // A binary field is left unchanged; an equal live value changes nothing; otherwise the value is
  // replaced (the field becomes modified and live); a new field is appended at the end.
  void SetString(const char* name, const char* value);
  void SetString(const char* name, std::string_view value);
  void SetInt(const char* name, int value);          // "%d"
  void SetInt64(const char* name, int64_t value);    // "%lld"
  void SetDouble(const char* name, double value);    // the stored real-number text
  // Deletes the field when value equals defaultValue, else SetInt.
  void SetIntOrDelete(const char* name, int value, int defaultValue);
  // Stores a byte block in a binary field (created at the end when missing). Binary fields live in
  // memory only: a record file stores them as an empty text.
  void SetBinary(const char* name, const void* data, int64_t size);
  // Marks the first field of that name deleted and modified; nothing when there is none.
  void DeleteField(const char* name);
  bool HasField(const char* name) const;
  // The highest n for which a live field is named prefix followed by the digits of n (and anything
  // after them): how far a stored count of numbered fields can reach. 0 when there is none.
  int LastNumberedField(const char* prefix) const;

  // The live text value, else defaultValue; a binary field gives "". At most 259 bytes.
  void GetString(const char* name, const char* defaultValue, LShortString& out) const;
  // The same without a length limit; a binary field empties out.
  void GetLongString(const char* name, const char* defaultValue, LLongString& out) const;
  // defaultValue unless a live text field has a non-empty value; then strtol base 10, cut to 32 bits.
  int GetInt(const char* name, int defaultValue) const;
  bool GetBool(const char* name, bool defaultValue) const { return GetInt(name, defaultValue ? 1 : 0) != 0; }
  // The stored real-number text read with '.' as decimal point; a missing field gives 0.
  double GetDouble(const char* name) const { return GetDoubleOr(name, 0.0); }
  // The same, but an empty or missing value gives defaultValue.
  double GetDoubleOr(const char* name, double defaultValue) const;
  // An empty or missing value gives defaultValue; otherwise the saturating 64-bit integer parse.
  int64_t GetInt64(const char* name, int64_t defaultValue) const;
  int64_t GetInt64Or(const char* name, int64_t defaultValue) const { return GetInt64(name, defaultValue); }
  // Read a number that a locked change (LRecordChange) writes back. An absent or empty field
  // gives defaultValue; a value in its stored form (an optional sign and decimal digits within 64
  // bits; for the real number also a '.' and fraction digits) gives that number. Any other value
  // ("abc", "12abc", " 12", a number beyond 64 bits) is a damaged number: the result is false with
  // *value untouched, and the field and the record are named in the program log, so that the
  // change declines instead of writing a guess over what was stored.
  [[nodiscard]] bool ReadInt64ForChange(const char* name, int64_t defaultValue, int64_t* value) const;
  [[nodiscard]] bool ReadDoubleForChange(const char* name, double defaultValue, double* value) const;
  // Replaces this record's fields by modified copies of the source's live fields, in order. Key,
  // file key and binding stay; the record becomes dirty.
  void CopyFields(const LDataRecord& source);

  // The first field of the list (deleted fields included), for code that walks all fields.
  const LDataField* FirstField() const { return m_fields; }

  // ---- The file side (record_file.cpp).

  // Reads the key's file under a shared lock into the record's field list (key, file key, binding
  // and dirty flag untouched). False, with the fields as they were, for an empty key, a key too
  // long for a file name, a missing or unreadable file, a lock not granted within the time-out,
  // or a file that is not a well-formed record file. An empty file is a record with no fields.
  [[nodiscard]] static bool ReadFile(const char* tableFolder, const char* key, LDataRecord* record);
  // Writes the record into the table folder under an exclusive lock, merging what another process
  // changed meanwhile; renames on a key change and numbers a record without a key. True only when
  // the record's content is on disk; on false nothing was written and the record keeps its changes.
  [[nodiscard]] static bool SaveToTable(const char* tableFolder, LDataRecord* record);
  // SaveToTable with change applied while the file is locked (null change: a plain save).
  [[nodiscard]] static bool SaveToTableWithChange(const char* tableFolder, LDataRecord* record, LRecordChange* change);

  // ---- For the file side: the field list.
  // The first field of the name (deleted ones included), or null. A record with many fields keeps
  // an index from name to field beside the list, so a look-up does not walk the list; the first
  // look-up that walks far builds it, so even const look-ups belong to the record's own thread.
  LDataField* FindField(const char* name) const;
  LDataField* AppendField(const char* name);  // a new live, unmodified text field at the end
  void FreeFields();

 private:
  friend class LDataRecordIterator;
  // SaveToTableWithChange without the look-up tables' bookkeeping.
  // keeper begins once the record's file is locked.
  [[nodiscard]] static bool SaveRecordFile(const char* tableFolder, LDataRecord* record, LRecordChange* change,
                                           LTableIndexKeeper& keeper);
  void DropStorage();
  void RemoveDeletedFields();
  // Forgets the index after fields were taken out of the list; the next look-up that walks far
  // builds it again.
  void DropFieldIndex();

  LRecordStorage* m_storage = nullptr;
  LShortString m_key;
  LShortString m_fileKey;
  LDataField* m_fields = nullptr;
  LDataField* m_lastField = nullptr;
  mutable LDataFieldIndex* m_fieldIndex = nullptr;  // null until a look-up walked far
  bool m_dirty = false;

  friend struct LRecordFileAccess;
};

// A field's value read as the getters read it, for a reader that takes values from a record text
// without parsing it (LRecordTextFields): GetInt's, GetInt64's and GetDoubleOr's number of the
// value, defaultValue for an empty one.
int LRecordValueInt(std::string_view value, int defaultValue);
int64_t LRecordValueInt64(std::string_view value, int64_t defaultValue);
double LRecordValueDouble(std::string_view value, double defaultValue);
