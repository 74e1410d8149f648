#pragma once
// Records read again within one operation: while an LRecordReadScope is open on a thread, a record
// of one of the scope's tables that the thread reads by key (LDataRecord::ReadFile, and so Load
// and Get) is read from its file once and then parsed again from that reading, and LRecordExists
// of such a record answers from it. An operation that looks up the same settings, accounts and
// items for each of its lines then opens each file once.
//
// What a scope serves stays true to this thread's own changes: every change of a record file the
// record store makes on this thread forgets what the scope read of it (a save or a locked change:
// of that record, whose new text the scope then keeps; a deletion or a batch: of its table; a
// store step's commit: of every table), so the next read gets the change.
// Another thread or process's change made while the scope is open is seen by the next scope, not
// by this one: keep a scope to one operation (one recorded document), so each operation reads
// fresh at its start. The locked read-modify-writes (LRecordChange) always read the file under
// their lock; table scans and the look-up tables never use what a scope read.
//
// Thread safety: a scope and what it read belong to its thread. Scopes nest; what they read of a
// table is forgotten when the last one serving it closes.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class LDataRecord;

class LRecordReadScope {
 public:
  LRecordReadScope();
  // Serves the records of tableFolders at once (see Serve).
  explicit LRecordReadScope(std::initializer_list<const char*> tableFolders);
  ~LRecordReadScope();
  LRecordReadScope(const LRecordReadScope&) = delete;
  LRecordReadScope& operator=(const LRecordReadScope&) = delete;
  // Serves the records of a table folder (as made by LOpenTable) from now on; an empty or null
  // folder is skipped. What the scopes read of a table is forgotten when the last scope serving it
  // closes.
  void Serve(const char* tableFolder);

 private:
  std::vector<std::string> m_served;
};

// For the record store. The text read of the record file at path while a scope serving its table
// holds a reading of it, else null; valid until the next keep or forget on this thread.
const std::string* LScopedRecordText(const char* path);
// Keeps the text just read from the record file at path, when a scope serving its table is open.
void LKeepScopedRecordText(const char* path, std::string_view text);

// A change of a table's record files under way on this thread: forgets what the scopes read of the
// table's records (of every table for null) and, until it goes, serves and keeps nothing, so that
// what the change reads (its re-read of the old record under the lock, a locked change's own
// look-ups) comes from the files.
class LScopedRecordsChange {
 public:
  explicit LScopedRecordsChange(const char* tableFolder);
  ~LScopedRecordsChange();
  LScopedRecordsChange(const LScopedRecordsChange&) = delete;
  LScopedRecordsChange& operator=(const LScopedRecordsChange&) = delete;
};

// The same for a save of one record, which forgets only what was read of the record's own file
// (under its file key and its key). After Saved, a scope serving the table keeps the text the
// save wrote when the guard goes, so the reads that follow on this thread need not open the file
// again. record must outlive the guard.
class LScopedRecordSave {
 public:
  LScopedRecordSave(const char* tableFolder, const LDataRecord& record);
  ~LScopedRecordSave();
  LScopedRecordSave(const LScopedRecordSave&) = delete;
  LScopedRecordSave& operator=(const LScopedRecordSave&) = delete;
  // The record's file now holds the record's live fields, under its file key.
  void Saved() { m_saved = true; }

 private:
  const char* m_folder;
  const LDataRecord& m_record;
  bool m_served = false;
  bool m_saved = false;
};
