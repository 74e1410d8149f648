#pragma once
// Scans over all records of one table, in directory order (unsorted).
//
// The calling pattern: create the iterator with a record; while the record is bound, use it
// (reading and changing fields) and call Next; then delete the iterator and destroy the record.
// Changes made to a record during a scan are saved when Next moves on.
//
// Thread safety: an iterator, its record and a scan belong to one thread. Each record is read
// under its file's shared lock; a record changed by another process after it was read is merged
// when it is saved.

#include <string>
#include <vector>

#include "foundation/files/directory_scanner.h"
#include "foundation/store/data_record.h"

// The key of the record file called name (a "*.dat" name of a table folder): true only when name
// is exactly that key's record file name with ".dat", in the current or the earlier form, as the
// record store names its files.
[[nodiscard]] bool LRecordKeyOfFileName(const char* name, LShortString& key);

class LDataRecordIterator {
 public:
  // Starts the scan of tableFolder (the caller's text, which must outlive the iterator) for
  // "*.dat", binds record to the folder and loads the first record into it. When the table has no
  // readable record, the record is left unbound.
  LDataRecordIterator(const char* tableFolder, LDataRecord* record);
  LDataRecordIterator(const LDataRecordIterator&) = delete;
  LDataRecordIterator& operator=(const LDataRecordIterator&) = delete;
  virtual ~LDataRecordIterator();

  // A new iterator, owned by the caller.
  static LDataRecordIterator* Create(const char* tableFolder, LDataRecord* record);

  // Saves the record when it is dirty, then loads the next readable record into it (after the
  // files, the new records that this thread's open store step keeps for the table). Files that
  // vanished, stay locked past the time-out, are not whole record files, or whose names are not
  // the escaped form of a key are skipped. At the end the record is reset (unbound).
  virtual void Next(LDataRecord* record);

  // True once a save made by Next failed; that record's changes were not written.
  bool HadSaveFailure() const { return m_saveFailed; }

 private:
  const char* m_tableFolder;
  LDirectoryScanner m_scanner;
  bool m_saveFailed = false;
  // The records that the open store step of this thread creates in the table and that have no
  // file yet: the scan yields them after the files.
  std::vector<std::string> m_kept;
  size_t m_nextKept = 0;
};

// A scan with a record of its own: Record() is bound while a record is loaded; move on with
// Iterator().Next(&Record()). Destruction deletes the iterator, then destroys the record (which
// saves it when it is dirty).
class LDataTableScan {
 public:
  explicit LDataTableScan(const char* tableFolder);
  LDataTableScan(const LDataTableScan&) = delete;
  LDataTableScan& operator=(const LDataTableScan&) = delete;
  ~LDataTableScan();

  LDataRecordIterator& Iterator() { return *m_iterator; }
  LDataRecord& Record() { return m_record; }
  // Loads the next record; false at the end of the table.
  bool Next() {
    m_iterator->Next(&m_record);
    return m_record.IsBound();
  }

 private:
  LDataRecordIterator* m_iterator = nullptr;
  LDataRecord m_record;
};

// The keys of the records of tableFolder in the order a scan meets them (the record files in
// directory order, then the new records that the open store step of this thread keeps for the
// table), without reading them: a file that a scan would pass over as unreadable or not a whole
// record is listed as well. Removes the folder's stale temporary files as a scan does. keys is
// emptied first.
void LListRecordKeys(const char* tableFolder, std::vector<std::string>& keys);

// True when no record of the table can be loaded (also for a missing folder).
bool IsTableEmpty(const char* tableFolder);
