#pragma once
// The on-disk side of the record store: table folders, key-to-file-name escaping, the record file
// format both ways, and the locked read and save of record files.
//
// A table is a folder (mode 0700); a record is one file in it (mode 0600) named by its escaped key
// and ".dat", holding name=value pairs joined by '&', each byte outside A-Z a-z 0-9 ! - . _ ~
// written as '%' and two upper-case hexadecimal digits.
//
// Coordination between processes and threads is by file locks on the record file only: a read
// holds a shared lock from open to close; a save holds an exclusive lock from its re-read of the
// file through its write; new records are numbered by exclusive creation. A save never changes a
// record file in place: it writes a temporary file in the table folder, syncs it and renames it
// over the record file while still holding the lock on the file it replaces, so a reader or a
// crash sees either the old or the new content, never a part. Every locker checks, once it holds
// the lock, that the locked file is still the one at the record's path, and starts again when a
// writer has replaced it meanwhile.
//
// Thread safety: every function here is reentrant; records belong to their thread.

#include <cstdint>
#include <string_view>

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

// The binding of a record to a table folder. The folder text is the caller's (made by LOpenTable)
// and is not copied: it must outlive every record bound to it.
class LFileRecordStorage : public LRecordStorage {
 public:
  explicit LFileRecordStorage(const char* tableFolder) : m_tableFolder(tableFolder) {}
  [[nodiscard]] bool SaveRecord(LDataRecord* record) override;
  [[nodiscard]] bool SaveRecordWithChange(LDataRecord* record, LRecordChange& change) override;
  const char* TableFolder() const { return m_tableFolder; }

 private:
  const char* m_tableFolder;
};

// Lock time-out of record reads and saves in milliseconds: 10000 unless changed. Tools and tests
// may shorten it; it applies to the whole process.
int LGetRecordLockTimeout();
void LSetRecordLockTimeout(int milliseconds);

// Joins the data folder and the table name into out and creates that folder (mode 0700) when it
// is missing. The key-field name has no effect ("ID" everywhere). False when the folder neither
// exists nor could be made.
bool LOpenTable(LShortString& out, const char* dataFolder, const char* tableName, const char* keyField);

// The path of key's record file. False, with out empty, for an empty key or when the whole path
// does not fit in 259 bytes: such a key is refused by every record operation, so that two long
// keys can never be cut to one file name and merged.
[[nodiscard]] bool LGetRecordFilePath(LShortString& out, const char* tableFolder, const char* key);

// Appends key's escaped file name (without ".dat") to out: A-Z a-z 0-9 ! - . _ ~ as they are,
// every other byte as '%' and two upper-case hexadecimal digits. No cut.
void LAppendEscapedKey(LShortString& out, const char* key);

// True when key's record file exists.
bool LRecordExists(const char* tableFolder, const char* key);

// Deletes key's record file, after taking its exclusive lock so that a save in progress finishes
// first. True when the file was removed; false when it did not exist, the key was refused or the
// lock was not granted within the time-out.
bool LDeleteRecord(const char* tableFolder, const char* key);

// LDataRecord::ReadFile of a record file path made by LGetRecordFilePath (for table scans, which
// have the path already).
[[nodiscard]] bool LReadRecordFileAt(const char* path, LDataRecord* record);

// Parses the text of a record file into record's field list (appended in file order, neither
// modified nor deleted). False, with nothing appended, when the text is not a well-formed record
// file (a raw NUL byte, an escape that is cut or not hexadecimal).
[[nodiscard]] bool LParseRecordText(std::string_view text, LDataRecord* record);

// Appends the record file text of the record's live fields (binary fields as empty texts) to out.
void LAppendRecordText(LLongString& out, const LDataRecord& record);

// Reads key's record, applies change while its file is held under an exclusive lock, and writes
// it: one step for counters and balances. A missing file is created. False when the key is
// refused, the change declined or the save failed; nothing is then written.
[[nodiscard]] bool LChangeRecordLocked(const char* tableFolder, const char* key, LRecordChange& change);

// Adds delta to the 64-bit integer field name of key's record (a missing field counts as
// defaultValue) under the record's exclusive lock and stores the sum in *result. False when the
// sum would overflow or the save failed; nothing is written then. Document numbers are taken
// with delta 1: the number handed out is *result - 1.
[[nodiscard]] bool LAddToRecordInt64(const char* tableFolder, const char* key, const char* name, int64_t delta,
                                     int64_t defaultValue, int64_t* result);
