#pragma once
// The parts that the record store's own sources (record_file.cpp, record_save.cpp, record_batch.cpp,
// store_step.cpp) share: the file helpers and the temporary record file, the state of the open store
// step of a thread with its entries, the closing of replaced files, the lock waits, and the parsing
// of record texts. Nothing outside foundation/store includes it.
//
// Those sources use its names unqualified (using namespace lrecord_store), so a name added here must
// not be one that another source of foundation keeps to itself.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_files.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/format.h"
#include "foundation/text/string.h"

// Private access of the file side to a record's state.
struct LRecordFileAccess {
  static void SetDirty(LDataRecord& record, bool dirty) { record.m_dirty = dirty; }
  static LShortString& Key(LDataRecord& record) { return record.m_key; }
  static LShortString& FileKey(LDataRecord& record) { return record.m_fileKey; }
  static void RemoveDeletedFields(LDataRecord& record) { record.RemoveDeletedFields(); }
  static LDataField* Fields(LDataRecord& record) { return record.m_fields; }
  // Takes the record's fields out of it (the record is then empty) and answers their list.
  static LDataField* DetachFields(LDataRecord& record) {
    record.DropFieldIndex();
    LDataField* fields = record.m_fields;
    record.m_fields = record.m_lastField = nullptr;
    return fields;
  }
  // Appends a field node that belongs to no list (the record must carry no field index).
  static void AppendNode(LDataRecord& record, LDataField* field) {
    field->m_next = nullptr;
    (record.m_lastField ? record.m_lastField->m_next : record.m_fields) = field;
    record.m_lastField = field;
  }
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

namespace lrecord_store {

// How often a save or deletion starts again because another writer replaced the file between
// its open and its lock. Each new start means another writer made progress.
constexpr int kMaxReplacedRetries = 1000;

bool IsSafeByte(unsigned char c);

// Appends text to out with the record file escaping: runs of safe bytes at once, the others
// through the text library's encoder.
void AppendEncoded(LLongString& out, std::string_view text);

void CloseFd(int fd);

// True when fd is still the file at path: a writer that replaced or removed it while we waited for
// the lock makes this false, and the caller starts again on the new file. The status of fd goes to
// *status when given (for ReadAll, which then needs no fstat of its own).
bool IsSameFile(int fd, const char* path, struct stat* status = nullptr);

// Reads the whole file behind fd into out: one read of its size (from *status when the caller has
// just taken it with the lock held, else from an fstat), repeated only for the rest of a short read.
// False on a read error or a file too large to be a record.
bool ReadAll(int fd, LLongString& out, const struct stat* known = nullptr);

bool WriteAll(int fd, std::string_view bytes);

// True when a file made without a name can be given one: through its descriptor's name in
// /proc/self/fd, which needs no privilege. Looked at once per process.
bool RecordStoreCanNameUnnamedFiles();

// A temporary file of a table folder, written whole and synced. Its writer holds an exclusive
// lock on it until the file is renamed or linked into place and the object is destroyed, so the
// clean-up of stale temporary files never removes one that a live writer may still use.
class LTempRecordFile {
 public:
  LTempRecordFile() = default;
  LTempRecordFile(const LTempRecordFile&) = delete;
  LTempRecordFile& operator=(const LTempRecordFile&) = delete;
  ~LTempRecordFile() {
    if (m_fd >= 0) LRecordFileCallTable().close(m_fd);
  }

  // Writes bytes into a new temporary file (mode 0600) and syncs it (with kStartSync the sync is
  // only started: Sync finishes it; with kLeaveToFileSystemSync nothing is started, for a writer
  // that syncs the whole file system afterwards). The name starts with ".record-" and does not end
  // in ".dat", so table scans never take it for a record. On failure nothing is left behind.
  enum SyncMode { kSync, kStartSync, kLeaveToFileSystemSync };
  bool Write(const char* folder, std::string_view bytes, SyncMode mode = kSync) {
    const LRecordFileCalls& calls = LRecordFileCallTable();
    LJoinPath(m_path, folder, kLTempRecordPrefix, "XXXXXX");
    if (m_path.Length() < 6 || strcmp(m_path.c_str() + m_path.Length() - 6, "XXXXXX") != 0) return false;
    m_fd = calls.mkstemp(m_path.Buffer());
    if (m_fd < 0) return false;
    // A fresh file: no one else can hold its lock yet.
    bool ok = flock(m_fd, LOCK_EX | LOCK_NB) == 0 && WriteAll(m_fd, bytes);
    if (ok && mode == kSync) ok = calls.fdatasync(m_fd) == 0;
    // Starting the write-back is only a hint; Sync makes it durable.
    if (ok && mode == kStartSync) (void)sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!ok) Remove();
    return ok;
  }
  // Writes bytes as Write does, but into a file without a name in folder (O_TMPFILE), which only
  // CreateKeptRecord names: a new record's file appears under its own name at once, with no
  // temporary name made and removed again in a folder of many records, and a writer killed before
  // that leaves nothing behind. Where the file system makes no such files, a named one as Write.
  bool WriteUnnamed(const char* folder, std::string_view bytes, SyncMode mode) {
    if (!RecordStoreCanNameUnnamedFiles()) return Write(folder, bytes, mode);
    const LRecordFileCalls& calls = LRecordFileCallTable();
    m_fd = calls.open(folder, O_TMPFILE | O_RDWR, kLFileMode);
    if (m_fd < 0) {
      if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return Write(folder, bytes, mode);
      return false;
    }
    m_path.Clear();
    m_unnamed = true;
    bool ok = flock(m_fd, LOCK_EX | LOCK_NB) == 0 && WriteAll(m_fd, bytes);
    if (ok && mode == kSync) ok = calls.fdatasync(m_fd) == 0;
    if (ok && mode == kStartSync) (void)sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!ok) Release();
    return ok;
  }
  // Gives the file of WriteUnnamed the name path; false (errno EEXIST when path exists) when it
  // could not. The file keeps its lock.
  bool NameUnnamed(const char* path) {
    if (!m_unnamed || m_fd < 0) return false;
    char from[32];
    LFormatToBuffer(from, sizeof from, "/proc/self/fd/%d", m_fd);
    if (LRecordFileCallTable().link(from, path) != 0) return false;
    m_unnamed = false;
    return true;
  }
  bool IsUnnamed() const { return m_unnamed; }
  // Closes the descriptor of a file written with kStartSync, keeping the file for a later Sync.
  // The file then no longer counts as held by its writer: only its age (seconds, against the
  // clean-up's hour) protects it.
  void CloseKeepingFile() {
    if (m_fd >= 0) LRecordFileCallTable().close(m_fd);
    m_fd = -1;
  }
  // Makes the file's content durable (through a new descriptor after CloseKeepingFile).
  bool Sync() {
    const LRecordFileCalls& calls = LRecordFileCallTable();
    if (m_fd >= 0) return calls.fdatasync(m_fd) == 0;
    if (m_path.IsEmpty()) return false;
    int fd = calls.open(m_path.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    bool ok = calls.fdatasync(fd) == 0;
    calls.close(fd);
    return ok;
  }
  bool IsOpen() const { return m_fd >= 0; }
  const char* Path() const { return m_path.c_str(); }
  // Unlinks the file (after a failure, or once it was linked under its record's name).
  void Remove() {
    if (!m_path.IsEmpty()) LRecordFileCallTable().unlink(m_path.c_str());
    m_path.Clear();
  }
  // Forgets the name of a file that was renamed into place, keeping its lock until destruction.
  void Forget() { m_path.Clear(); }
  // Gives up this file (removed) and holds other's renamed file and its lock instead.
  void TakeLockOf(LTempRecordFile& other) {
    Remove();
    if (m_fd >= 0) LRecordFileCallTable().close(m_fd);
    m_fd = other.m_fd;
    m_unnamed = other.m_unnamed;
    other.m_fd = -1;
    other.m_path.Clear();
    other.m_unnamed = false;
  }
  // Forgets a file that was renamed into place, releasing its lock (a file without a name goes).
  void Release() {
    if (m_fd >= 0) LRecordFileCallTable().close(m_fd);
    m_fd = -1;
    m_path.Clear();
    m_unnamed = false;
  }

 private:
  LShortString m_path;
  int m_fd = -1;
  bool m_unnamed = false;  // written by WriteUnnamed and not named yet
};

// Makes a rename, link or unlink in the folder durable. File systems that cannot sync a folder
// (EINVAL) count as done.
bool SyncFolder(const char* folder);

bool LinkUnsupported(int error);

// Moves the file at from to to unless a file exists at to. True when it was moved.
bool MoveNoReplace(const char* from, const char* to);

// What an open store step of this thread keeps (see LRecordStoreStep). A replacement holds its
// record file under an exclusive lock, with the text read from it and the text it is to get; a
// creation holds a key that had no file, and its text; a deletion holds its record file under an
// exclusive lock, with the text read from it; an append holds a path and the bytes.
struct LStepEntry {
  enum Kind { kReplace, kCreate, kDelete, kAppend };
  LStepEntry() = default;
  LStepEntry(const LStepEntry&) = delete;
  LStepEntry& operator=(const LStepEntry&) = delete;
  ~LStepEntry() { CloseFd(fd); }
  Kind kind = kReplace;
  LShortString folderCopy;  // the table folder (for an append, the file's folder)
  LShortString key;
  LShortString path;
  int fd = -1;       // a replacement's or deletion's locked record file (-1 for one that follows a creation)
  LLongString disk;  // on disk now (empty for a creation)
  LLongString text;  // what the commit writes
  uint64_t firstSave = 0;
  uint64_t lastSave = 0;
  bool early = false;  // made visible at its first save's place
  bool done = false;   // visible already, while the step commits
  bool onlyCreates = false;  // a creation that fails, rather than merges, when the file appeared
  bool merged = false;       // a creation merged into another writer's file
  bool plainFile = false;    // a rewrite of a text file that is no record (LStepFileRewrite)
  off_t appendedAt = 0;      // an append's file size before it
  // The place of the entry in the commit's order.
  uint64_t Place() const { return early || kind != kReplace ? firstSave : lastSave; }
  bool IsRecord() const { return kind != kAppend; }
};

struct LStepState {
  int depth = 0;
  int earlyDepth = 0;
  uint64_t saves = 0;
  bool failed = false;      // a commit forced within the open step failed
  bool doomed = false;      // a nested step was dropped: the whole step drops
  uint64_t changes = 0;     // kept changes so far, for a nested step to see whether it kept any
  bool committing = false;  // reads see what is on disk, for the look-up tables' bookkeeping
  int stepLock = -1;        // the business's step lock, held until the outermost step commits
  std::string stepBusiness;  // the folder of the business whose step lock is held
  std::string failure;       // why the last commit failed, in words (empty when it did not say)
  std::vector<std::unique_ptr<LStepEntry>> entries;
  // The latest replacement, creation or deletion of each path among the entries: a step of
  // thousands of saves finds a record's kept text at once.
  std::unordered_map<std::string, LStepEntry*> latest;
  // The paths of latest by their folder, each once: the look-up of a table within a step reads its
  // own records among the kept ones without going through every other table's.
  std::unordered_map<std::string, std::vector<std::string>> latestByFolder;
  // The folders of the kept creations, with how many each has: a table scan asks for the new
  // records of its folder, most often of one where the step creates none.
  std::unordered_map<std::string, size_t> creationFolders;
  std::vector<std::unique_ptr<LStoreStepHold>> holds;
  // Run by the outermost Commit; the third is called instead when the step is dropped.
  struct BeforeCommit {
    void (*run)(void*);
    void* data;
    void (*dropped)(void*);
  };
  std::vector<BeforeCommit> beforeCommit;
};

extern thread_local LStepState t_step;

void AddStepEntry(std::unique_ptr<LStepEntry> entry);

void ClearStepEntries(LStepState& step);

// The entry that the next save of path merges into: the latest replacement or creation of path.
LStepEntry* LatestStaged(const char* path);

// What this thread sees of a record that the open step keeps: *kept is set when the step keeps
// it; the result is its text, or null when the record has no file (yet). While the step commits,
// what is on disk: the text of the last entry made visible, else what was there before.
const LLongString* StagedText(const char* path, bool* kept);

// The last close of a record file that a commit replaced frees the file's inode and blocks, which
// on a busy disk costs about a millisecond each, far more than writing the file did. A commit lets
// go of the lock of such a file at once and leaves the closing to threads of their own: one is
// started at the first use, and another each time kFilesPerThread closes wait for each thread
// there is, up to kMaxThreads, since the file system frees many files at once in about the time
// of one. A run of big steps can still outpace them, and the descriptors they have yet to close
// would exhaust the process's limit: past kMaxPending waiting closes, the caller closes the file
// itself.
class LReplacedFileCloser {
 public:
  static constexpr size_t kMaxPending = 1024;
  static constexpr size_t kMaxThreads = 16;
  static constexpr size_t kFilesPerThread = 32;

  void CloseLater(int fd) {
    flock(fd, LOCK_UN);
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (m_pending < kMaxPending) {
        ++m_pending;
        m_fds.push_back(fd);
        if (m_threads < kMaxThreads && m_fds.size() > m_threads * kFilesPerThread) {
          ++m_threads;
          std::thread([this] { Run(); }).detach();
        }
        m_ready.notify_one();
        return;
      }
    }
    close(fd);
  }

  // Waits until no descriptor handed over waits to be closed (those other threads hand over
  // meanwhile included).
  void WaitUntilClosed() {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_done.wait(hold, [this] { return m_pending == 0; });
  }

 private:
  void Run() {
    for (;;) {
      int fd = -1;
      {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_ready.wait(hold, [this] { return !m_fds.empty(); });
        fd = m_fds.back();
        m_fds.pop_back();
      }
      close(fd);
      std::lock_guard<std::mutex> hold(m_mutex);
      if (--m_pending == 0) m_done.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::condition_variable m_done;
  std::vector<int> m_fds;
  size_t m_pending = 0;  // handed over and not closed yet (waiting, or in a thread's hands)
  size_t m_threads = 0;
};

LReplacedFileCloser& Closer();

void CloseReplacedFile(int fd);

// Locked regions of saves, deletions and batch commits outside a step on this thread: their
// changes may read other records while they hold one.
extern thread_local int t_lockedSaves;

// The record locks that the batches of this thread hold from their Stage to their Commit.
extern thread_local size_t t_batchLocks;

// The step lock an LStoreQuietScope of this thread holds (-1 for none), and its business folder.
extern thread_local int t_quietLock;
extern thread_local std::string t_quietBusiness;

class LLockedSaveScope {
 public:
  LLockedSaveScope() { ++t_lockedSaves; }
  ~LLockedSaveScope() { --t_lockedSaves; }
  LLockedSaveScope(const LLockedSaveScope&) = delete;
  LLockedSaveScope& operator=(const LLockedSaveScope&) = delete;
};

// True while this thread may hold a record lock that a waiter at the turnstile waits for: it must
// then never wait for the turnstile itself.
bool HoldsRecordLocks();

// The turnstile of the business the record file at path belongs to; false when the path has no
// folder above its table folder.
bool TurnstileOf(const char* recordPath, LShortString& out);

// Takes the lock of a record file (operation LOCK_SH or LOCK_EX) within the record lock time-out,
// in turn when it is taken. 0 when held, -1 otherwise.
int LockRecordFile(int fd, int operation, const char* path);

// Takes the step lock of the business whose turnstile is at turnstile: passes the turnstile first,
// so as to queue behind a process that waits for a lock this thread held in its previous step,
// unless this thread holds locks a waiter may wait for (then it waits for the lock only). -1 when
// a wait timed out or the file cannot be opened (errno tells which).
int LockStepLockFile(const char* turnstile, bool mayQueue);

// Before the first record lock or kept change of the outermost step: takes the step lock of the
// record's business and completes a journal a dead step left there (see step_journal.h), before
// this step reads or changes anything of it. False when a wait timed out.
bool TakeStepLock(const char* path);

void ReleaseStepLock();

// Before a change that a step does not keep: commits what it keeps, so the change comes after it.
bool FlushStep();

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

// Opens the record file at path (with O_CREAT in flags, made when missing) and takes its exclusive
// lock, starting again when a writer replaced the file meanwhile. The descriptor, or -1 when there
// is no file or the lock was not granted within the time-out.
int OpenLockedRecordFile(const char* path, int flags = 0);

// Syncs the files together (see LSyncTogether). False when any sync failed.
bool SyncTempFiles(const std::vector<LTempRecordFile*>& files);

// The business folder of a record file or appended file (the folder above its folder), and the
// file's path relative to it with single '/' between its parts. False when the path has no such
// folder or the relative path is not one a journal may name.
bool JournalPlaceOf(const char* path, LShortString& business, std::string& relative);

// Whether commits write their journal: always, but for the benchmark that compares a step with
// and without it.
extern std::atomic<bool> g_journalSteps;

// From how many written files on a commit syncs whole file systems (see
// LSetStoreStepFileSystemSyncFrom).
extern std::atomic<size_t> g_fileSystemSyncFrom;

// Makes what the step keeps visible: every kept text written to a temporary file, the journal
// of the whole written, everything synced, then the creations, replacements, deletions and appends
// in their order, then one sync of each folder and appended file, then the journal emptied; the
// locks and holds are released at the end. The step is empty afterwards, whatever the outcome.
bool CommitStep();

}  // namespace lrecord_store
