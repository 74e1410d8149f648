// Record files: key escaping and paths, the text format both ways, the locked read, the locked
// save (merge, rename, atomic replace) with automatic numbering, deletion, and the locked change.
#include "foundation/store/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/store/record_io.h"
#include "foundation/store/table_index.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/format.h"

// Private access of the file side to a record's state.
struct LRecordFileAccess {
  static void SetDirty(LDataRecord& record, bool dirty) { record.m_dirty = dirty; }
  static LShortString& Key(LDataRecord& record) { return record.m_key; }
  static LShortString& FileKey(LDataRecord& record) { return record.m_fileKey; }
  static void RemoveDeletedFields(LDataRecord& record) { record.RemoveDeletedFields(); }
  static LDataField* Fields(LDataRecord& record) { return record.m_fields; }
  // Removes the unmodified fields that the merge did not meet on disk.
  static void RemoveFieldsGoneFromDisk(LDataRecord& record) {
    record.DropFieldIndex();
    LDataField* prev = nullptr;
    LDataField* f = record.m_fields;
    while (f) {
      LDataField* next = f->m_next;
      if (!f->m_mergeSeen && !f->m_modified) {
        (prev ? prev->m_next : record.m_fields) = next;
        delete f;
      } else {
        prev = f;
      }
      f = next;
    }
    record.m_lastField = prev;
  }
};

namespace {

std::atomic<int> g_lockTimeoutMs{10000};

// A record file larger than this is not one this system wrote; it is refused rather than read.
constexpr uint64_t kMaxRecordFileSize = LLongString::kMaxCapacity - 1;

// How often a save or deletion starts again because another writer replaced the file between
// its open and its lock. Each new start means another writer made progress.
constexpr int kMaxReplacedRetries = 1000;

bool IsSafeByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Appends text to out with the record file escaping: runs of safe bytes at once, the others
// through the text library's encoder.
void AppendEncoded(LLongString& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && IsSafeByte(static_cast<unsigned char>(text[run]))) ++run;
    if (run > i) {
      out.Append(text.substr(i, run - i));
      i = run;
    }
    if (i < text.size()) LAppendUrlEncodedChar(out, static_cast<unsigned char>(text[i++]));
  }
}

void CloseFd(int fd) {
  if (fd >= 0) LRecordFileCallTable().close(fd);
}

// True when fd is still the file at path: a writer that replaced or removed it while we waited for
// the lock makes this false, and the caller starts again on the new file.
bool IsSameFile(int fd, const char* path) {
  struct stat open {}, named {};
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (calls.fstat(fd, &open) != 0 || calls.stat(path, &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino && open.st_nlink > 0;
}

// Reads the whole file behind fd into out: one read of its fstat size, repeated only for the rest
// of a short read. False on a read error or a file too large to be a record.
bool ReadAll(int fd, LLongString& out) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  struct stat status {};
  uint64_t size = calls.fstat(fd, &status) == 0 && status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
  if (size > kMaxRecordFileSize) return false;
  out.Reserve(size + 1);
  out.SetLength(0);
  uint64_t got = 0;
  while (got < size) {
    ssize_t n = calls.read(fd, out.Data() + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;  // the file became shorter
    got += static_cast<uint64_t>(n);
  }
  out.SetLength(got);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes bytes into a new temporary file of the table folder (mode 0600) and syncs it. The name
// starts with '.' and does not end in ".dat", so table scans never take it for a record. On
// failure nothing is left behind.
bool WriteTempFile(const char* folder, std::string_view bytes, LShortString& tempPath) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  LJoinPath(tempPath, folder, ".record-", "XXXXXX");
  if (tempPath.Length() < 6 || strcmp(tempPath.c_str() + tempPath.Length() - 6, "XXXXXX") != 0) return false;
  int fd = calls.mkstemp(tempPath.Buffer());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && calls.fdatasync(fd) == 0;
  if (calls.close(fd) != 0) ok = false;
  if (!ok) calls.unlink(tempPath.c_str());
  return ok;
}

// Makes a rename, link or unlink in the folder durable. File systems that cannot sync a folder
// (EINVAL) count as done.
bool SyncFolder(const char* folder) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(folder, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return false;
  bool ok = calls.fsync(fd) == 0 || errno == EINVAL;
  calls.close(fd);
  return ok;
}

bool LinkUnsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK; }

// Moves the file at from to to unless a file exists at to. True when it was moved.
bool MoveNoReplace(const char* from, const char* to) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (calls.renameNoReplace(from, to) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // The file system cannot rename without replacing: a hard link is just as exclusive.
  if (calls.link(from, to) == 0) {
    calls.unlink(from);
    return true;
  }
  if (!LinkUnsupported(errno)) return false;
  if (LFileExists(to)) return false;
  return calls.rename(from, to) == 0;
}

// The record's fields and flags, kept while an LRecordChange runs so that a change that is
// declined or not written leaves the record as it was before the change.
class LFieldSnapshot {
 public:
  void Take(const LDataRecord& record) {
    m_copy.FreeFields();
    for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
      LDataField* c = m_copy.AppendField(f->m_name);
      CopyField(*f, c);
    }
    m_dirty = record.IsDirty();
    m_taken = true;
  }
  void Restore(LDataRecord& record) {
    if (!m_taken) return;
    record.FreeFields();
    for (const LDataField* f = m_copy.FirstField(); f; f = f->m_next) CopyField(*f, record.AppendField(f->m_name));
    LRecordFileAccess::SetDirty(record, m_dirty);
  }

 private:
  static void CopyField(const LDataField& from, LDataField* to) {
    to->m_binary = from.m_binary;
    to->m_value.AssignText(from.m_value.View());
    if (from.m_blockSize > 0) {
      to->m_blockData = new uint8_t[static_cast<size_t>(from.m_blockSize)];
      memcpy(to->m_blockData, from.m_blockData, static_cast<size_t>(from.m_blockSize));
      to->m_blockSize = from.m_blockSize;
    }
    to->m_modified = from.m_modified;
    to->m_deleted = from.m_deleted;
  }

  LDataRecord m_copy;
  bool m_dirty = false;
  bool m_taken = false;
};

// Parses pairs of text, calling take(name) for each pair with a non-empty name; take returns the
// text that receives the pair's value, or null to drop it. The text
// must have passed LIsWellFormedUrlEncoding (so it holds no NUL byte and reads as a C string).
template <typename Take>
void ForEachPair(const char* text, uint64_t length, Take take) {
  const char* p = text;
  const char* end = text + length;
  // Scratch texts of this thread, reused from record to record (the callbacks never parse).
  thread_local LLongString name;
  thread_local LLongString value;
  while (p < end) {
    name.Clear();
    value.Clear();
    p += LUrlDecodeUntilAnyOf(name, p, "=&");
    if (p < end && *p == '=') {
      ++p;
      p += LUrlDecodeUntilChar(value, p, '&');
    }
    if (p < end && *p == '&') ++p;
    // The value is copied at its exact size (fields live long; the scratch text is reused).
    LLongString* target = name.IsEmpty() ? nullptr : take(name);
    if (!target) continue;
    if (!value.IsEmpty()) {
      target->AssignText(value.View());
    } else if (target->IsSet()) {
      target->Clear();
    }
  }
}

}  // namespace

// ---- Settings, tables, paths ----------------------------------------------------------------

int LGetRecordLockTimeout() { return g_lockTimeoutMs.load(std::memory_order_relaxed); }

void LSetRecordLockTimeout(int milliseconds) { g_lockTimeoutMs.store(milliseconds, std::memory_order_relaxed); }

bool LOpenTable(LShortString& out, const char* dataFolder, const char* tableName, const char* keyField) {
  (void)keyField;
  LJoinPath(out, dataFolder, tableName, "");
  if (mkdir(out.c_str(), kLFolderMode) == 0) return true;
  return errno == EEXIST && LDirectoryExists(out.c_str());
}

void LAppendEscapedKey(LShortString& out, const char* key) {
  static const char kHex[] = "0123456789ABCDEF";
  char* buffer = out.Buffer();
  size_t len = out.Length();
  for (const unsigned char* k = reinterpret_cast<const unsigned char*>(key); *k && len < LShortString::kMaxLength; ++k) {
    if (IsSafeByte(*k)) {
      buffer[len++] = static_cast<char>(*k);
    } else {
      buffer[len++] = '%';
      if (len < LShortString::kMaxLength) buffer[len++] = kHex[*k >> 4];
      if (len < LShortString::kMaxLength) buffer[len++] = kHex[*k & 15];
    }
  }
  buffer[len] = 0;
}

bool LGetRecordFilePath(LShortString& out, const char* tableFolder, const char* key) {
  out.Clear();
  if (!key || !*key || !tableFolder) return false;
  size_t keyLength = strnlen(key, LShortString::kSize);
  if (keyLength > LShortString::kMaxLength) return false;
  size_t escapedLength = 0;
  for (size_t i = 0; i < keyLength; ++i) escapedLength += IsSafeByte(static_cast<unsigned char>(key[i])) ? 1 : 3;
  size_t folderLength = strnlen(tableFolder, LShortString::kSize);
  size_t separator = folderLength > 0 && tableFolder[folderLength - 1] != '/' && tableFolder[folderLength - 1] != '\\';
  // Refuse every key whose path would be cut: cut names of two keys could be the same file.
  if (folderLength > 258 || folderLength + separator + escapedLength + 4 > LShortString::kMaxLength) return false;
  LShortString name;
  LAppendEscapedKey(name, key);
  LJoinPath(out, tableFolder, name.c_str(), ".dat");
  return true;
}

bool LRecordExists(const char* tableFolder, const char* key) {
  LShortString path;
  return LGetRecordFilePath(path, tableFolder, key) && LFileExists(path.c_str());
}

namespace {

bool DeleteRecordFile(const char* tableFolder, const char* key) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  const LRecordFileCalls& calls = LRecordFileCallTable();
  for (int attempt = 0; attempt < kMaxReplacedRetries; ++attempt) {
    int fd = calls.open(path.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    if (LLockFile(fd, LOCK_EX | LOCK_NB, LGetRecordLockTimeout()) != 0) {
      CloseFd(fd);
      return false;
    }
    if (!IsSameFile(fd, path.c_str())) {
      CloseFd(fd);
      continue;
    }
    bool removed = calls.unlink(path.c_str()) == 0;
    CloseFd(fd);
    return removed;
  }
  return false;
}

}  // namespace

// Every change of a record file is counted for the table's look-up tables after it is visible,
// whether or not the operation then reports success (see table_index.h).
bool LDeleteRecord(const char* tableFolder, const char* key) {
  LTableIndexKeeper keeper(tableFolder, key);
  const bool removed = DeleteRecordFile(tableFolder, key);
  if (removed) {
    LNoteTableChange(tableFolder);
    keeper.Changed(nullptr, nullptr);
  }
  return removed;
}

// ---- The text format --------------------------------------------------------------------------

bool LParseRecordText(std::string_view text, LDataRecord* record) {
  if (!LIsWellFormedUrlEncoding(text)) return false;
  // The checked text holds no NUL byte; the decoders read a terminated copy of it.
  if (text.empty()) return true;
  LLongString copy;
  copy.AssignText(text);
  const char* data = copy.c_str();
  ForEachPair(data, text.size(), [record](const LLongString& name) { return &record->AppendField(name.c_str())->m_value; });
  return true;
}

void LAppendRecordText(LLongString& out, const LDataRecord& record) {
  bool first = true;
  for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
    if (f->m_deleted) continue;
    if (!first) out.AppendChar('&');
    first = false;
    AppendEncoded(out, f->m_name);
    out.AppendChar('=');
    AppendEncoded(out, f->m_binary ? std::string_view() : f->m_value.View());
  }
}

// ---- Reading ----------------------------------------------------------------------------------

bool LDataRecord::ReadFile(const char* tableFolder, const char* key, LDataRecord* record) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  return LReadRecordFileAt(path.c_str(), record);
}

bool LReadRecordFileAt(const char* path, LDataRecord* record) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(path, O_RDONLY, 0);
  if (fd < 0) return false;
  if (LLockFile(fd, LOCK_SH | LOCK_NB, LGetRecordLockTimeout()) != 0) {
    CloseFd(fd);
    return false;
  }
  // The file's bytes go into a buffer of this thread that is reused by the next read, unless it
  // grew large.
  thread_local LLongString text;
  bool read = ReadAll(fd, text);
  CloseFd(fd);
  bool parsed = read && LIsWellFormedUrlEncoding(text.View());
  if (parsed) {
    record->FreeFields();
    ForEachPair(text.c_str(), text.Length(),
                [record](const LLongString& name) { return &record->AppendField(name.c_str())->m_value; });
  }
  if (text.Capacity() > 65536) text = LLongString();
  return parsed;
}

// ---- Saving -----------------------------------------------------------------------------------

namespace {

// Takes what another process changed on disk into the record: fields not modified in memory get
// the disk value, fields only on disk are appended, and fields read from disk earlier that are
// gone from it now (deleted by another process) are dropped. Fields modified in memory win.
// False for a file that is not a well-formed record file.
bool MergeDisk(LDataRecord& record, const LLongString& disk) {
  if (!LIsWellFormedUrlEncoding(disk.View())) return false;
  for (LDataField* f = LRecordFileAccess::Fields(record); f; f = f->m_next) f->m_mergeSeen = false;
  ForEachPair(disk.c_str(), disk.Length(), [&record](const LLongString& name) -> LLongString* {
    LDataField cut;
    cut.SetName(name.c_str());
    // The k-th pair of a name on disk meets the k-th field of that name in memory.
    LDataField* field = record.FindField(cut.m_name);  // no field before it has the name
    while (field && (field->m_mergeSeen || strcmp(field->m_name, cut.m_name) != 0)) field = field->m_next;
    if (!field) field = record.AppendField(cut.m_name);
    field->m_mergeSeen = true;
    if (field->m_modified) return nullptr;  // the memory version wins
    return &field->m_value;
  });
  // An unmodified field is one that came from disk; when it is no longer there, another writer
  // deleted it, and writing it back would undo that deletion.
  LRecordFileAccess::RemoveFieldsGoneFromDisk(record);
  return true;
}

// After a successful write: modified flags cleared, deleted fields gone, the file key is the key
// the file was written under.
void FinishSave(LDataRecord& record, const char* writtenKey) {
  LRecordFileAccess::RemoveDeletedFields(record);
  for (LDataField* f = LRecordFileAccess::Fields(record); f; f = f->m_next) f->m_modified = false;
  LRecordFileAccess::FileKey(record) = writtenKey;
}

bool ApplyChange(LDataRecord& record, LRecordChange* change, LFieldSnapshot& snapshot) {
  if (!change) return true;
  snapshot.Take(record);
  if (change->Apply(record)) return true;
  snapshot.Restore(record);
  return false;
}

// Saves a record without a key: its text goes into a temporary file, which is then linked under
// the first free number 1, 2, 3 ... (a link never replaces a file, so two writers can never take
// the same number, and a number's file appears whole or not at all).
bool SaveNumbered(const char* folder, LDataRecord& record, LRecordChange* change) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  LFieldSnapshot snapshot;
  if (!ApplyChange(record, change, snapshot)) return false;
  LLongString text;
  LAppendRecordText(text, record);
  LShortString temp;
  if (!WriteTempFile(folder, text.View(), temp)) {
    snapshot.Restore(record);
    return false;
  }
  LShortString number, path;
  bool saved = false;
  for (unsigned n = 1; n != 0; ++n) {
    LFormatToBuffer(number.Buffer(), LShortString::kSize, "%u", n);
    if (!LGetRecordFilePath(path, folder, number.c_str())) break;
    if (calls.link(temp.c_str(), path.c_str()) == 0) {
      saved = true;
      break;
    }
    if (errno == EEXIST) continue;
    if (!LinkUnsupported(errno)) break;
    // No hard links here: exclusive creation, then the text written under the lock.
    int fd = calls.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, kLFileMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    saved = flock(fd, LOCK_EX | LOCK_NB) == 0 && WriteAll(fd, text.View()) && calls.fdatasync(fd) == 0;
    if (!saved) calls.unlink(path.c_str());
    if (calls.close(fd) != 0 && saved) {
      calls.unlink(path.c_str());
      saved = false;
    }
    break;
  }
  calls.unlink(temp.c_str());
  if (saved && !SyncFolder(folder)) saved = false;
  if (!saved) {
    snapshot.Restore(record);
    return false;
  }
  LRecordFileAccess::Key(record) = number;
  FinishSave(record, number.c_str());
  return true;
}

}  // namespace

bool LDataRecord::SaveToTable(const char* tableFolder, LDataRecord* record) {
  return SaveToTableWithChange(tableFolder, record, nullptr);
}

bool LDataRecord::SaveToTableWithChange(const char* tableFolder, LDataRecord* record, LRecordChange* change) {
  if (!tableFolder || !record) return false;
  const LShortString& oldKey = record->m_fileKey.IsEmpty() ? record->m_key : record->m_fileKey;
  LTableIndexKeeper keeper(tableFolder, oldKey.c_str());
  const bool saved = SaveRecordFile(tableFolder, record, change);
  // A failed save may still have replaced the file (a failed folder sync): it counts as a change.
  LNoteTableChange(tableFolder);
  if (saved) keeper.Changed(record->m_fileKey.c_str(), record);
  return saved;
}

bool LDataRecord::SaveRecordFile(const char* tableFolder, LDataRecord* record, LRecordChange* change) {
  if (record->m_key.IsEmpty()) return SaveNumbered(tableFolder, *record, change);
  const LRecordFileCalls& calls = LRecordFileCallTable();

  // The file the record belongs to, and the key it should move to.
  LShortString fileKey = record->m_fileKey.IsEmpty() ? record->m_key : record->m_fileKey;
  const bool keyChange = !record->m_fileKey.IsEmpty() && !(record->m_fileKey == record->m_key);
  LShortString path, newPath;
  if (!LGetRecordFilePath(path, tableFolder, fileKey.c_str())) return false;
  if (keyChange && !LGetRecordFilePath(newPath, tableFolder, record->m_key.c_str())) return false;

  for (int attempt = 0; attempt < kMaxReplacedRetries; ++attempt) {
    int fd = calls.open(path.c_str(), O_RDWR, 0);
    if (fd < 0) {
      if (errno != ENOENT) return false;
      // No file yet: it appears whole through a link, which fails when another writer made the
      // file meanwhile; then the save starts again and merges into that file.
      LFieldSnapshot snapshot;
      if (!ApplyChange(*record, change, snapshot)) return false;
      LLongString text;
      LAppendRecordText(text, *record);
      LShortString temp;
      if (!WriteTempFile(tableFolder, text.View(), temp)) {
        snapshot.Restore(*record);
        return false;
      }
      int linked = calls.link(temp.c_str(), path.c_str());
      int linkError = errno;
      calls.unlink(temp.c_str());
      if (linked == 0) {
        if (!SyncFolder(tableFolder)) {
          snapshot.Restore(*record);
          return false;
        }
        FinishSave(*record, fileKey.c_str());
        return true;
      }
      snapshot.Restore(*record);
      if (linkError == EEXIST) continue;
      if (!LinkUnsupported(linkError)) return false;
      // No hard links: make an empty file exclusively and go on as for an existing one.
      fd = calls.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, kLFileMode);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
    }
    if (LLockFile(fd, LOCK_EX | LOCK_NB, LGetRecordLockTimeout()) != 0) {
      CloseFd(fd);
      return false;
    }
    if (!IsSameFile(fd, path.c_str())) {
      CloseFd(fd);
      continue;
    }
    LLongString disk;
    if (!ReadAll(fd, disk) || !MergeDisk(*record, disk)) {
      CloseFd(fd);
      return false;
    }
    // A key change moves the locked file, unless a file of the new key exists; then the record
    // is written under its old key and keeps the new key in memory for the next save.
    LShortString* target = &path;
    LShortString writtenKey = fileKey;
    if (keyChange && MoveNoReplace(path.c_str(), newPath.c_str())) {
      target = &newPath;
      writtenKey = record->m_key;
      record->m_fileKey = record->m_key;  // the file is under the new key from now on
    }
    LFieldSnapshot snapshot;
    if (!ApplyChange(*record, change, snapshot)) {
      CloseFd(fd);
      return false;
    }
    LLongString text;
    LAppendRecordText(text, *record);
    LShortString temp;
    bool written = WriteTempFile(tableFolder, text.View(), temp);
    if (written && calls.rename(temp.c_str(), target->c_str()) != 0) {
      calls.unlink(temp.c_str());
      written = false;
    }
    if (written && !SyncFolder(tableFolder)) written = false;
    CloseFd(fd);
    if (!written) {
      snapshot.Restore(*record);
      return false;
    }
    FinishSave(*record, writtenKey.c_str());
    return true;
  }
  return false;
}

// ---- Storage and the locked change ------------------------------------------------------------

bool LFileRecordStorage::SaveRecord(LDataRecord* record) { return LDataRecord::SaveToTable(m_tableFolder, record); }

bool LFileRecordStorage::SaveRecordWithChange(LDataRecord* record, LRecordChange& change) {
  return LDataRecord::SaveToTableWithChange(m_tableFolder, record, &change);
}

bool LChangeRecordLocked(const char* tableFolder, const char* key, LRecordChange& change) {
  if (!key || !*key) return false;
  LDataRecord record;
  record.Bind(tableFolder, key);
  return record.CommitWithChange(change);
}

namespace {

class LAddInt64Change : public LRecordChange {
 public:
  LAddInt64Change(const char* name, int64_t delta, int64_t defaultValue)
      : m_name(name), m_delta(delta), m_default(defaultValue) {}
  bool Apply(LDataRecord& record) override {
    int64_t value = record.GetInt64(m_name, m_default);
    if (__builtin_add_overflow(value, m_delta, &m_result)) return false;
    record.SetInt64(m_name, m_result);
    return true;
  }
  int64_t Result() const { return m_result; }

 private:
  const char* m_name;
  int64_t m_delta;
  int64_t m_default;
  int64_t m_result = 0;
};

}  // namespace

bool LAddToRecordInt64(const char* tableFolder, const char* key, const char* name, int64_t delta, int64_t defaultValue,
                       int64_t* result) {
  LAddInt64Change change(name, delta, defaultValue);
  if (!LChangeRecordLocked(tableFolder, key, change)) return false;
  if (result) *result = change.Result();
  return true;
}
