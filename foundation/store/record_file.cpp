// Record files: key escaping and paths, the text format both ways, the locked read, the locked
// save (merge, rename, atomic replace) with automatic numbering, deletion, and the locked change.
#include "foundation/store/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/files/directory_scanner.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/log/program_log.h"
#include "foundation/os/file_write.h"
#include "foundation/store/record_io.h"
#include "foundation/store/record_read_scope.h"
#include "foundation/store/record_table.h"
#include "foundation/store/step_files.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_index.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/format.h"
#include "foundation/text/linked_list.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/parallel_parts.h"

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
// the lock makes this false, and the caller starts again on the new file. The status of fd goes to
// *status when given (for ReadAll, which then needs no fstat of its own).
bool IsSameFile(int fd, const char* path, struct stat* status = nullptr) {
  struct stat open {}, named {};
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (calls.fstat(fd, &open) != 0 || calls.stat(path, &named) != 0) return false;
  if (status) *status = open;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino && open.st_nlink > 0;
}

// Reads the whole file behind fd into out: one read of its size (from *status when the caller has
// just taken it with the lock held, else from an fstat), repeated only for the rest of a short read.
// False on a read error or a file too large to be a record.
bool ReadAll(int fd, LLongString& out, const struct stat* known = nullptr) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  struct stat status {};
  if (known) {
    status = *known;
  } else if (calls.fstat(fd, &status) != 0) {
    status.st_size = 0;
  }
  uint64_t size = status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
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
  return LWriteAll(fd, bytes.data(), bytes.size(), LRecordFileCallTable().write);
}

// True when a file made without a name can be given one: through its descriptor's name in
// /proc/self/fd, which needs no privilege. Looked at once per process.
bool RecordStoreCanNameUnnamedFiles() {
  static const bool can = [] {
    struct stat status {};
    return LRecordFileCallTable().stat("/proc/self/fd", &status) == 0 && S_ISDIR(status.st_mode);
  }();
  return can;
}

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
bool SyncFolder(const char* folder) { return LSyncStoreFolder(folder); }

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

thread_local LStepState t_step;

void AddStepEntry(std::unique_ptr<LStepEntry> entry) {
  ++t_step.changes;
  if (entry->kind != LStepEntry::kAppend) t_step.latest[entry->path.c_str()] = entry.get();
  if (entry->kind == LStepEntry::kCreate) {
    LShortString folder;
    LGetFolderPath(folder, entry->path.c_str());
    ++t_step.creationFolders[folder.c_str()];
  }
  t_step.entries.push_back(std::move(entry));
}

void ClearStepEntries(LStepState& step) {
  step.latest.clear();
  step.creationFolders.clear();
  step.entries.clear();
}

// The entry that the next save of path merges into: the latest replacement or creation of path.
LStepEntry* LatestStaged(const char* path) {
  if (t_step.depth == 0) return nullptr;
  const auto found = t_step.latest.find(path);
  return found == t_step.latest.end() ? nullptr : found->second;
}

// What this thread sees of a record that the open step keeps: *kept is set when the step keeps
// it; the result is its text, or null when the record has no file (yet). While the step commits,
// what is on disk: the text of the last entry made visible, else what was there before.
const LLongString* StagedText(const char* path, bool* kept) {
  *kept = false;
  if (t_step.depth == 0) return nullptr;
  if (!t_step.committing) {
    const LStepEntry* latest = LatestStaged(path);
    if (!latest) return nullptr;
    *kept = true;
    return latest->kind == LStepEntry::kDelete ? nullptr : &latest->text;
  }
  const LStepEntry* first = nullptr;
  const LStepEntry* lastDone = nullptr;
  for (const auto& entry : t_step.entries) {
    if (entry->kind == LStepEntry::kAppend || strcmp(entry->path.c_str(), path) != 0) continue;
    if (!first || entry->firstSave < first->firstSave) first = entry.get();
    if (entry->done && (!lastDone || entry->Place() > lastDone->Place())) lastDone = entry.get();
  }
  if (!first) return nullptr;
  *kept = true;
  if (lastDone) return lastDone->kind == LStepEntry::kDelete ? nullptr : &lastDone->text;
  return first->kind == LStepEntry::kCreate ? nullptr : &first->disk;
}

bool CommitStep();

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

LReplacedFileCloser& Closer() {
  // Never destroyed: the thread may still run while the process exits.
  static LReplacedFileCloser* closer = new LReplacedFileCloser;
  return *closer;
}

void CloseReplacedFile(int fd) { LCloseReplacedFile(fd); }

// ---- Lock waits ----
//
// A store step holds the locks of the records it changes from their first save to its commit, and
// the thread may take them again at once for its next step; a plain back-off would let it win
// every time against another process that waits. So record locks are waited for in turn (see
// LLockFileInTurn) at the turnstile of the business: the open-file-description lock of the file
// "Records.lock" beside its table folders.
//
// Steps of one business also exclude each other, through the flock of that same file (the step
// lock), taken before the first record lock of the outermost step and held until it commits: a
// step whose saves force commits on their way (a counter's first use, a deletion) lets its record
// locks go and takes others after them, and two steps taking turns like that would each hold what
// the other waits for. A step waits for the step lock in turn too, after passing the turnstile, so
// a process that steps again and again cannot starve another one, nor readers outside a step.

// Locked regions of saves, deletions and batch commits outside a step on this thread: their
// changes may read other records while they hold one.
thread_local int t_lockedSaves = 0;

// The record locks that the batches of this thread hold from their Stage to their Commit.
thread_local size_t t_batchLocks = 0;

// The step lock an LStoreQuietScope of this thread holds (-1 for none), and its business folder.
thread_local int t_quietLock = -1;
thread_local std::string t_quietBusiness;

class LLockedSaveScope {
 public:
  LLockedSaveScope() { ++t_lockedSaves; }
  ~LLockedSaveScope() { --t_lockedSaves; }
  LLockedSaveScope(const LLockedSaveScope&) = delete;
  LLockedSaveScope& operator=(const LLockedSaveScope&) = delete;
};

// True while this thread may hold a record lock that a waiter at the turnstile waits for: it must
// then never wait for the turnstile itself.
bool HoldsRecordLocks() {
  // A held step lock is waited for by steps that may stand in the turnstile meanwhile.
  if (t_lockedSaves > 0 || t_quietLock >= 0 || t_batchLocks > 0) return true;
  if (t_step.depth == 0) return false;
  if (t_step.stepLock >= 0 || t_step.committing || !t_step.holds.empty()) return true;
  // Kept creations hold no lock until the commit.
  return std::any_of(t_step.entries.begin(), t_step.entries.end(), [](const auto& entry) { return entry->fd >= 0; });
}

// The turnstile of the business the record file at path belongs to; false when the path has no
// folder above its table folder.
bool TurnstileOf(const char* recordPath, LShortString& out) {
  LShortString table;
  LGetFolderPath(table, recordPath);
  LGetFolderPath(out, table.c_str());
  if (out.IsEmpty() || table.IsEmpty() || out == table.c_str()) return false;
  LShortString business(out);
  return LJoinPathIfFits(out, business.c_str(), "Records.lock");
}

// Takes the lock of a record file (operation LOCK_SH or LOCK_EX) within the record lock time-out,
// in turn when it is taken. 0 when held, -1 otherwise.
int LockRecordFile(int fd, int operation, const char* path) {
  if (fd < 0) return -1;
  if (flock(fd, operation | LOCK_NB) == 0) return 0;
  LShortString turnstile;
  const bool haveTurnstile = TurnstileOf(path, turnstile);
  return LLockFileInTurn(fd, operation, haveTurnstile ? turnstile.c_str() : nullptr,
                         HoldsRecordLocks() ? LTurnstileWait::kIfFree : LTurnstileWait::kQueue,
                         LGetRecordLockTimeout());
}

// Takes the step lock of the business whose turnstile is at turnstile: passes the turnstile first,
// so as to queue behind a process that waits for a lock this thread held in its previous step,
// unless this thread holds locks a waiter may wait for (then it waits for the lock only). -1 when
// a wait timed out or the file cannot be opened (errno tells which).
int LockStepLockFile(const char* turnstile, bool mayQueue) {
  int fd = LRecordFileCallTable().open(turnstile, O_RDWR | O_CREAT | O_NOFOLLOW, kLFileMode);
  if (fd < 0) return -1;
  if ((mayQueue && !LPassTurnstile(turnstile, LGetRecordLockTimeout())) ||
      LLockFileInTurn(fd, LOCK_EX, turnstile, mayQueue ? LTurnstileWait::kQueue : LTurnstileWait::kIfFree,
                      LGetRecordLockTimeout()) != 0) {
    close(fd);
    errno = ETIMEDOUT;
    return -1;
  }
  return fd;
}

// Before the first record lock or kept change of the outermost step: takes the step lock of the
// record's business and completes a journal a dead step left there (see step_journal.h), before
// this step reads or changes anything of it. False when a wait timed out.
bool TakeStepLock(const char* path) {
  if (t_step.stepLock >= 0) return true;
  LShortString turnstile;
  if (!TurnstileOf(path, turnstile)) return true;
  if (t_quietLock >= 0) {
    LShortString business;
    LGetFolderPath(business, turnstile.c_str());
    if (t_quietBusiness == business.c_str()) return true;  // held by the quiet scope around the step
  }
  int fd = LockStepLockFile(turnstile.c_str(), !HoldsRecordLocks());
  if (fd < 0) return errno != ETIMEDOUT;  // a business that cannot hold the file (read-only) has no other writer
  t_step.stepLock = fd;
  LShortString business;
  LGetFolderPath(business, turnstile.c_str());
  t_step.stepBusiness = business.c_str();
  (void)LRepairStepJournalLocked(business.c_str());
  return true;
}

void ReleaseStepLock() {
  if (t_step.stepLock >= 0) close(t_step.stepLock);
  t_step.stepLock = -1;
  t_step.stepBusiness.clear();
}

// Before a change that a step does not keep: commits what it keeps, so the change comes after it.
bool FlushStep() {
  if (t_step.depth == 0 || t_step.committing) return true;
  // A step that drops commits nothing on its way.
  if (t_step.doomed) {
    t_step.failed = true;
    return false;
  }
  if (t_step.entries.empty()) return true;
  if (CommitStep()) return true;
  t_step.failed = true;
  return false;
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
  // Looked at first: a table is opened far more often than made, and a refused mkdir takes the
  // data folder's lock, which every thread opening a table of it would wait for.
  if (LDirectoryExists(out.c_str())) return true;
  if (LRecordFileCallTable().mkdir(out.c_str(), kLFolderMode) == 0) return true;
  return errno == EEXIST && LDirectoryExists(out.c_str());
}

namespace {

// The bytes of the character at key that a record file name keeps as they are: 1 for a safe byte,
// the length of a well-formed UTF-8 character from U+00A0 on, else 0 (the byte is escaped).
int KeptInFileName(const unsigned char* key) {
  if (IsSafeByte(*key)) return 1;
  if (*key < 0x80) return 0;
  char32_t codePoint = 0;
  const int length = LDecodeUtf8Char(reinterpret_cast<const char*>(key), &codePoint);
  return length > 1 && codePoint >= 0xA0 ? length : 0;
}

// Appends key's record file name in the current form (utf8) or the earlier one.
void AppendKeyName(LShortString& out, const char* key, bool utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  char* buffer = out.Buffer();
  size_t len = out.Length();
  for (const unsigned char* k = reinterpret_cast<const unsigned char*>(key); *k && len < LShortString::kMaxLength;) {
    const int kept = utf8 ? KeptInFileName(k) : IsSafeByte(*k);
    if (kept > 0) {
      if (len + static_cast<size_t>(kept) > LShortString::kMaxLength) break;
      memcpy(buffer + len, k, static_cast<size_t>(kept));
      len += static_cast<size_t>(kept);
      k += kept;
      continue;
    }
    buffer[len++] = '%';
    if (len < LShortString::kMaxLength) buffer[len++] = kHex[*k >> 4];
    if (len < LShortString::kMaxLength) buffer[len++] = kHex[*k & 15];
    ++k;
  }
  buffer[len] = 0;
}

size_t KeyNameLength(const char* key, size_t keyLength, bool utf8) {
  size_t length = 0;
  for (size_t i = 0; i < keyLength;) {
    const int kept = utf8 ? KeptInFileName(reinterpret_cast<const unsigned char*>(key + i)) : IsSafeByte(key[i]);
    length += kept > 0 ? static_cast<size_t>(kept) : 3;
    i += kept > 0 ? static_cast<size_t>(kept) : 1;
  }
  return length;
}

// The path of key's file in the current or the earlier form; false when it does not fit.
bool KeyPath(LShortString& out, const char* tableFolder, const char* key, size_t keyLength, bool utf8) {
  const size_t folderLength = strnlen(tableFolder, LShortString::kSize);
  const size_t separator = folderLength > 0 && tableFolder[folderLength - 1] != '/' && tableFolder[folderLength - 1] != '\\';
  // Refuse every key whose path would be cut: cut names of two keys could be the same file.
  if (folderLength > 258 || folderLength + separator + KeyNameLength(key, keyLength, utf8) + 4 > LShortString::kMaxLength)
    return false;
  LShortString name;
  AppendKeyName(name, key, utf8);
  LJoinPath(out, tableFolder, name.c_str(), ".dat");
  return true;
}

}  // namespace

void LAppendEscapedKey(LShortString& out, const char* key) { AppendKeyName(out, key, false); }

void LAppendRecordFileName(LShortString& out, const char* key) { AppendKeyName(out, key, true); }

size_t LRecordFileNameLength(const char* key) { return KeyNameLength(key ? key : "", key ? strlen(key) : 0, true); }

bool LRecordKeyFits(const char* tableFolder, const char* key) {
  if (!key || !*key || !tableFolder) return false;
  const size_t keyLength = strnlen(key, LShortString::kSize);
  LShortString path;
  return keyLength <= LShortString::kMaxLength && KeyPath(path, tableFolder, key, keyLength, true);
}

bool LGetRecordFilePath(LShortString& out, const char* tableFolder, const char* key) {
  out.Clear();
  if (!key || !*key || !tableFolder) return false;
  size_t keyLength = strnlen(key, LShortString::kSize);
  if (keyLength > LShortString::kMaxLength) return false;
  if (!KeyPath(out, tableFolder, key, keyLength, true)) {
    out.Clear();
    return false;
  }
  // A record written before names kept UTF-8 is found under its escaped name, and stays there;
  // only a key with such characters has two forms.
  const bool twoForms = std::any_of(key, key + keyLength, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (!twoForms || LFileExists(out.c_str())) return true;
  LShortString earlier;
  if (KeyPath(earlier, tableFolder, key, keyLength, false) && !(earlier == out.c_str()) && LFileExists(earlier.c_str()))
    out = earlier;
  return true;
}

bool LRecordExists(const char* tableFolder, const char* key) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  bool kept = false;
  const LLongString* text = StagedText(path.c_str(), &kept);
  if (kept) return text != nullptr;
  if (LScopedRecordText(path.c_str())) return true;
  return LFileExists(path.c_str());
}

namespace {

// Opens the record file at path (with O_CREAT in flags, made when missing) and takes its exclusive
// lock, starting again when a writer replaced the file meanwhile. The descriptor, or -1 when there
// is no file or the lock was not granted within the time-out.
int OpenLockedRecordFile(const char* path, int flags = 0) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  for (int attempt = 0; attempt < kMaxReplacedRetries; ++attempt) {
    int fd = calls.open(path, O_RDWR | flags, kLFileMode);
    if (fd < 0) return -1;
    if (LockRecordFile(fd, LOCK_EX, path) != 0) {
      CloseFd(fd);
      return -1;
    }
    if (IsSameFile(fd, path)) return fd;
    CloseFd(fd);
  }
  return -1;
}

bool DeleteRecordFile(const char* tableFolder, const char* key) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  int fd = OpenLockedRecordFile(path.c_str());
  if (fd < 0) return false;
  bool removed = LRecordFileCallTable().unlink(path.c_str()) == 0;
  CloseFd(fd);
  return removed;
}

// A deletion kept by the open store step: the record file is locked exclusively and its text
// kept, and the commit removes it in its place. False when the record has no file (in the step
// either) or could not be locked.
bool KeepDeletionInStep(const char* tableFolder, const char* key) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  if (!TakeStepLock(path.c_str())) return false;
  auto entry = std::make_unique<LStepEntry>();
  entry->kind = LStepEntry::kDelete;
  if (const LStepEntry* latest = LatestStaged(path.c_str())) {
    if (latest->kind == LStepEntry::kDelete) return false;
    entry->disk = latest->text;  // its lock is held by the entry before
  } else {
    entry->fd = OpenLockedRecordFile(path.c_str());
    if (entry->fd < 0 || !ReadAll(entry->fd, entry->disk)) return false;
  }
  entry->folderCopy = tableFolder;
  entry->key = key;
  entry->path = path;
  entry->firstSave = entry->lastSave = ++t_step.saves;
  AddStepEntry(std::move(entry));
  return true;
}

}  // namespace

// Every change of a record file is counted for the table's look-up tables after it is visible,
// whether or not the operation then reports success (see table_index.h).
bool LDeleteRecord(const char* tableFolder, const char* key) {
  if (t_step.depth > 0 && !t_step.committing) return KeepDeletionInStep(tableFolder, key);
  LScopedRecordsChange scoped(tableFolder);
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

void LDecodeRecordTextValue(std::string_view value, LLongString& out) {
  if (!LHasUrlEscapes(value)) {
    out.AssignText(value);
    return;
  }
  const std::string copy(value);
  out.Clear();
  (void)LUrlDecodeUntilChar(out, copy.c_str(), '\0');
}

std::string_view LRecordTextValue(std::string_view written, bool found, LLongString& scratch) {
  if (!found || written.empty()) return std::string_view("");  // never a null view: callers copy from it
  if (!LHasUrlEscapes(written)) return written;
  LDecodeRecordTextValue(written, scratch);
  return std::string_view(scratch.c_str());
}

namespace {

// Calls each(name, value, hasValue) for every pair of a record text in turn, the name decoded
// (one without escapes as it stands), the value as written, until each answers false.
template <typename Each>
void ForEachRecordTextPair(std::string_view text, const Each& each) {
  thread_local LLongString decoded;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('&', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(at, end - at);
    at = end + 1;
    const size_t equals = pair.find('=');
    std::string_view field = pair.substr(0, equals);
    if (LHasUrlEscapes(field)) {
      LDecodeRecordTextValue(field, decoded);
      field = decoded.View();
    }
    const bool hasValue = equals != std::string_view::npos;
    if (!each(field, hasValue ? pair.substr(equals + 1) : std::string_view(), hasValue)) return;
  }
}
}  // namespace

bool LRecordTextWrittenField(std::string_view text, const char* name, std::string_view* written) {
  *written = std::string_view();
  const std::string_view wanted(name ? name : "");
  // A name of letters and digits stands in the text as it is: its "name=" is looked for at the
  // start of a pair, without walking the pairs before it.
  bool plain = !wanted.empty() && wanted.size() < 64;
  for (char c : wanted) plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  if (plain) {
    char needle[72];
    std::memcpy(needle, wanted.data(), wanted.size());
    needle[wanted.size()] = '=';
    const std::string_view find(needle, wanted.size() + 1);
    for (size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, at + 1)) {
      if (at != 0 && text[at - 1] != '&') continue;
      const size_t start = at + find.size();
      const size_t end = std::min(text.find('&', start), text.size());
      *written = text.substr(start, end - start);
      return true;
    }
    // A pair of the name alone ("name" without "=") is the field with an empty value.
  }
  bool found = false;
  ForEachRecordTextPair(text, [&](std::string_view field, std::string_view value, bool hasValue) {
    if (field != wanted) return true;
    if (hasValue) *written = value;
    found = true;
    return false;
  });
  return found;
}

bool LRecordTextField(std::string_view text, const char* name, LLongString& out) {
  out.Clear();
  std::string_view written;
  if (!LRecordTextWrittenField(text, name, &written)) return false;
  if (!written.empty()) LDecodeRecordTextValue(written, out);
  return true;
}

bool LRecordTextWrittenFields(std::string_view text, const std::string_view* names, size_t count,
                              std::string_view* written, bool* found) {
  for (size_t i = 0; i < count; ++i) {
    found[i] = false;
    written[i] = std::string_view();
  }
  if (!LIsWellFormedUrlEncoding(text)) return false;
  ForEachRecordTextPair(text, [&](std::string_view field, std::string_view value, bool) {
    // A pair without a name is no field.
    if (field.empty()) return true;
    for (size_t i = 0; i < count; ++i) {
      if (found[i] || names[i] != field) continue;
      found[i] = true;
      written[i] = value;
      break;
    }
    return true;
  });
  return true;
}

bool LRecordTextFields(std::string_view text, const std::string_view* names, size_t count, LLongString* values,
                       bool* found) {
  constexpr size_t kOnStack = 16;
  std::string_view onStack[kOnStack];
  std::vector<std::string_view> more(count > kOnStack ? count : 0);
  std::string_view* written = count > kOnStack ? more.data() : onStack;
  for (size_t i = 0; i < count; ++i) values[i].Clear();
  if (!LRecordTextWrittenFields(text, names, count, written, found)) return false;
  for (size_t i = 0; i < count; ++i)
    if (found[i] && !written[i].empty()) LDecodeRecordTextValue(written[i], values[i]);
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

namespace {

// Replaces the record's fields by those of a well-formed record text. The nodes of the fields it
// held serve the new fields (their texts keep their room), so loading record after record into
// one record, as a table scan does, allocates only for fields beyond those of the record before.
void TakeFields(LDataRecord* record, const char* text, uint64_t length) {
  LDataField* spare = LRecordFileAccess::DetachFields(*record);
  if (length > 0)
    ForEachPair(text, length, [record, &spare](const LLongString& name) {
      if (!spare) return &record->AppendField(name.c_str())->m_value;
      LDataField* field = spare;
      spare = spare->m_next;
      field->SetName(name.c_str());
      field->m_binary = false;
      delete[] field->m_blockData;
      field->m_blockData = nullptr;
      field->m_blockSize = 0;
      field->m_modified = field->m_deleted = field->m_mergeSeen = false;
      if (field->m_value.IsSet()) field->m_value.Clear();  // ForEachPair assigns only a value that is not empty
      LRecordFileAccess::AppendNode(*record, field);
      return &field->m_value;
    });
  LFreeLinked<LDataField, &LDataField::m_next>(spare);
}

// LReadRecordFileAt; with scoped, a reading that an open LRecordReadScope kept serves, and a new
// reading is kept for it.
bool ReadRecordFile(const char* path, LDataRecord* record, bool scoped) {
  bool staged = false;
  if (const LLongString* kept = StagedText(path, &staged)) {
    TakeFields(record, kept->c_str(), kept->Length());
    return true;
  }
  if (staged) return false;  // a new record the step has not created yet
  if (const std::string* read = scoped ? LScopedRecordText(path) : nullptr) {
    TakeFields(record, read->c_str(), read->size());  // checked when it was read
    return true;
  }
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(path, O_RDONLY, 0);
  if (fd < 0) return false;
  if (LockRecordFile(fd, LOCK_SH, path) != 0) {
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
    TakeFields(record, text.c_str(), text.Length());
    if (scoped) LKeepScopedRecordText(path, text.View());
  }
  if (text.Capacity() > 65536) text = LLongString();
  return parsed;
}

}  // namespace

bool LDataRecord::ReadFile(const char* tableFolder, const char* key, LDataRecord* record) {
  LShortString path;
  if (!LGetRecordFilePath(path, tableFolder, key)) return false;
  return ReadRecordFile(path.c_str(), record, true);
}

bool LReadRecordFileAt(const char* path, LDataRecord* record) { return ReadRecordFile(path, record, false); }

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

// A save kept by the open store step: 1 when kept (the record as after a save), 0 when it failed
// (nothing kept), -1 when it is not one a step keeps (no key, a key change), -2 when it is made at
// once without committing what the step keeps (a new counter of an early scope).
int StageInStep(const char* folder, LDataRecord& record, LRecordChange* change) {
  const LShortString& key = LRecordFileAccess::Key(record);
  const LShortString& fileKey = LRecordFileAccess::FileKey(record);
  if (key.IsEmpty() || (!fileKey.IsEmpty() && !(fileKey == key))) return -1;
  LShortString path;
  if (!LGetRecordFilePath(path, folder, key.c_str())) return 0;
  LStepEntry* entry = LatestStaged(path.c_str());
  std::unique_ptr<LStepEntry> fresh;
  if (!TakeStepLock(path.c_str())) return 0;
  if (entry && entry->kind == LStepEntry::kDelete) {
    // Saved again after its deletion in the step: made anew once the deletion is done.
    fresh = std::make_unique<LStepEntry>();
    fresh->kind = LStepEntry::kCreate;
    entry = fresh.get();
  } else if (!entry) {
    const LRecordFileCalls& calls = LRecordFileCallTable();
    for (int attempt = 0; attempt < kMaxReplacedRetries && !fresh; ++attempt) {
      int fd = calls.open(path.c_str(), O_RDWR, 0);
      if (fd < 0) {
        if (errno != ENOENT) return 0;
        // A read-modify-write of a record without a file (a counter's first use) is made at once
        // by exclusive creation: kept, it would hold no lock against another writer's. A counter
        // of an early scope is on disk before the step's records anyway, and stays when the step
        // drops: it is made without committing what the step keeps.
        if (change && !change->OnlyCreates()) return t_step.earlyDepth > 0 ? -2 : -1;
        fresh = std::make_unique<LStepEntry>();
        fresh->kind = LStepEntry::kCreate;
        fresh->onlyCreates = change != nullptr;
        break;
      }
      if (LockRecordFile(fd, LOCK_EX, path.c_str()) != 0) {
        CloseFd(fd);
        return 0;
      }
      struct stat status {};
      if (!IsSameFile(fd, path.c_str(), &status)) {
        CloseFd(fd);
        continue;
      }
      fresh = std::make_unique<LStepEntry>();
      fresh->fd = fd;
      if (!ReadAll(fd, fresh->disk, &status)) return 0;
      fresh->text = fresh->disk;
    }
    if (!fresh) return 0;
    entry = fresh.get();
  }
  if (!MergeDisk(record, entry->text)) return 0;
  LFieldSnapshot snapshot;
  if (!ApplyChange(record, change, snapshot)) return 0;
  LLongString text;
  LAppendRecordText(text, record);
  entry->text = text;
  FinishSave(record, key.c_str());
  ++t_step.changes;
  const uint64_t save = ++t_step.saves;
  entry->lastSave = save;
  if (t_step.earlyDepth > 0) entry->early = true;
  if (fresh && (fresh->kind == LStepEntry::kCreate || !(fresh->text.View() == fresh->disk.View()))) {
    fresh->folderCopy = folder;
    fresh->key = key;
    fresh->path = path;
    fresh->firstSave = save;
    AddStepEntry(std::move(fresh));
  }
  return 1;
}

// The change of a new numbered record kept by a step: it declines once a file has its number.
class LNumberedCreation : public LRecordChange {
 public:
  explicit LNumberedCreation(const char* path) : m_path(path) {}
  bool Apply(LDataRecord&) override {
    struct stat status {};
    return LRecordFileCallTable().stat(m_path, &status) != 0 && errno == ENOENT;
  }
  bool OnlyCreates() const override { return true; }

 private:
  const char* m_path;
};

// A new numbered record (one without a key) kept by the open store step, as StageInStep keeps a
// save: it takes the lowest number that has no file and that the step does not keep already, and
// is created exclusively at the commit, so a file another writer makes under that number meanwhile
// fails the commit rather than taking the new record's fields. -1 for a save with a change of its
// own, which is made at once.
int StageNumberedInStep(const char* folder, LDataRecord& record, LRecordChange* change) {
  if (change) return -1;
  LShortString number, path;
  for (unsigned n = 1; n != 0; ++n) {
    LFormatToBuffer(number.Buffer(), LShortString::kSize, "%u", n);
    if (!LGetRecordFilePath(path, folder, number.c_str())) return 0;
    if (LatestStaged(path.c_str())) continue;
    LNumberedCreation creation(path.c_str());
    struct stat status {};
    if (LRecordFileCallTable().stat(path.c_str(), &status) == 0) continue;
    if (errno != ENOENT) return 0;
    LRecordFileAccess::Key(record) = number;
    if (StageInStep(folder, record, &creation) == 1) return 1;
    LRecordFileAccess::Key(record).Clear();
    // Made by another writer between the look and the save: the next number.
    if (LRecordFileCallTable().stat(path.c_str(), &status) != 0) return 0;
  }
  return 0;
}

// Runs the syncs together (see LSyncTogether). False when any failed.
bool SyncTogether(const std::vector<std::function<bool()>>& syncs) {
  return LSyncTogether(syncs.size(), [&syncs](size_t i) { return syncs[i](); });
}

// Syncs the files together (see LSyncTogether). False when any sync failed.
bool SyncTempFiles(const std::vector<LTempRecordFile*>& files) {
  return LSyncTogether(files.size(), [&files](size_t i) { return files[i]->Sync(); });
}

// Creates the record file of a kept new record from its synced temporary file. The temporary
// file's lock (its writer holds it) is the new file's lock too, so the saves that follow in the
// step replace it with no other writer between. A file that another writer created meanwhile gets
// the kept fields merged in, as a later save would.
bool CreateKeptRecord(LStepEntry& entry, LTempRecordFile& temp) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (temp.IsUnnamed()) {
    if (temp.NameUnnamed(entry.path.c_str())) return true;
    if (errno != EEXIST) return false;
  } else if (calls.link(temp.Path(), entry.path.c_str()) == 0) {
    temp.Remove();  // the name only: the descriptor and its lock stay
    return true;
  } else if (LinkUnsupported(errno)) {
    if (MoveNoReplace(temp.Path(), entry.path.c_str())) {
      temp.Forget();
      return true;
    }
  } else if (errno != EEXIST) {
    return false;
  }
  if (entry.onlyCreates || !LFileExists(entry.path.c_str())) return false;
  LDataRecord kept;
  if (!LParseRecordText(entry.text.View(), &kept)) return false;
  for (LDataField* field = LRecordFileAccess::Fields(kept); field; field = field->m_next) field->m_modified = true;
  for (int attempt = 0; attempt < kMaxReplacedRetries; ++attempt) {
    int fd = calls.open(entry.path.c_str(), O_RDWR, 0);
    if (fd < 0) return false;
    if (LockRecordFile(fd, LOCK_EX, entry.path.c_str()) != 0) {
      CloseFd(fd);
      return false;
    }
    struct stat status {};
    if (!IsSameFile(fd, entry.path.c_str(), &status)) {
      CloseFd(fd);
      continue;
    }
    LLongString disk, text;
    LTempRecordFile merged;
    bool ok = ReadAll(fd, disk, &status) && MergeDisk(kept, disk);
    if (ok) {
      LAppendRecordText(text, kept);
      ok = merged.Write(entry.folderCopy.c_str(), text.View()) &&
           calls.rename(merged.Path(), entry.path.c_str()) == 0;
    }
    // The saves that follow in the step replace the merged file: it stays locked by this thread.
    if (ok) {
      temp.TakeLockOf(merged);
      entry.text = text;
      entry.merged = true;
    } else {
      merged.Remove();
      temp.Remove();
    }
    CloseFd(fd);
    return ok;
  }
  return false;
}

// Takes back what a failed commit made visible of entry: a replaced record gets the text it had
// (written, synced and renamed as any save), a created one is removed (this thread still holds
// its lock), a deleted one comes back, an append is cut off again through appendedFd. A creation
// that was merged into another writer's file stays. False when the record or file could not be
// put back.
bool TakeBackFromDisk(LStepEntry& entry, int appendedFd) {
  if (entry.kind == LStepEntry::kAppend) {
    const bool cut = appendedFd >= 0 && LRecordFileCallTable().ftruncate(appendedFd, entry.appendedAt) == 0;
    LNoteTableChange(entry.folderCopy.c_str());
    return cut;
  }
  if (entry.merged) return false;
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (entry.plainFile) {
    LTempRecordFile old;
    if (!old.Write(entry.folderCopy.c_str(), entry.disk.View())) return false;
    if (calls.rename(old.Path(), entry.path.c_str()) != 0) {
      old.Remove();
      return false;
    }
    old.Forget();
    LNoteTableChange(entry.folderCopy.c_str());
    return true;
  }
  LTableIndexKeeper keeper(entry.folderCopy.c_str(), entry.kind == LStepEntry::kDelete ? nullptr : entry.key.c_str());
  bool ok = false;
  if (entry.kind == LStepEntry::kCreate) {
    ok = calls.unlink(entry.path.c_str()) == 0;
    if (ok) keeper.Changed(nullptr, nullptr);
  } else {
    LTempRecordFile old;
    ok = old.Write(entry.folderCopy.c_str(), entry.disk.View());
    if (ok && entry.kind == LStepEntry::kDelete) {
      ok = calls.link(old.Path(), entry.path.c_str()) == 0;
      old.Remove();
    } else if (ok) {
      ok = calls.rename(old.Path(), entry.path.c_str()) == 0;
      if (ok) old.Forget();
    }
    if (ok) {
      LDataRecord was;
      if (!entry.plainFile && LParseRecordText(entry.disk.View(), &was)) keeper.Changed(entry.key.c_str(), &was);
    } else {
      old.Remove();
    }
  }
  if (ok) LNoteTableChange(entry.folderCopy.c_str());
  return ok;
}

// The business folder of a record file or appended file (the folder above its folder), and the
// file's path relative to it with single '/' between its parts. False when the path has no such
// folder or the relative path is not one a journal may name.
bool JournalPlaceOf(const char* path, LShortString& business, std::string& relative) {
  LShortString folder;
  LGetFolderPath(folder, path);
  LGetFolderPath(business, folder.c_str());
  if (business.IsEmpty() || folder.IsEmpty() || business == folder.c_str()) return false;
  const size_t length = business.Length();
  if (strncmp(path, business.c_str(), length) != 0 || (path[length] != '/' && business.c_str()[length - 1] != '/'))
    return false;
  relative.clear();
  for (const char* p = path + length; *p; ++p)
    if (*p != '/' || (!relative.empty() && relative.back() != '/')) relative.push_back(*p);
  return LIsSafeStepJournalPath(relative);
}

// The journal of one business within a commit.
struct LCommitJournal {
  LShortString business;
  std::vector<LStepJournalEntry> entries;
  LStepJournalFile file;
};

// Builds the journals of the commit's entries in their order (appends with the offsets found in
// appendedAt). False, with the reason in why, when an entry cannot be named in a journal.
bool BuildJournals(const std::vector<LStepEntry*>& order, std::vector<std::unique_ptr<LCommitJournal>>& journals,
                   std::string& why) {
  // What each record holds at each place of the order, for the hash of what an entry replaces.
  std::unordered_map<std::string, const LLongString*> current;
  for (const LStepEntry* entry : order) {
    LShortString business;
    LStepJournalEntry out;
    if (!JournalPlaceOf(entry->path.c_str(), business, out.path)) {
      LLogErrorFormat("A store step cannot journal %s; nothing of the step was written", entry->path.c_str());
      why = "A file of the step lies outside a business folder.";
      return false;
    }
    LCommitJournal* journal = nullptr;
    for (const auto& j : journals)
      if (j->business == business.c_str()) journal = j.get();
    if (!journal) {
      journals.push_back(std::make_unique<LCommitJournal>());
      journal = journals.back().get();
      journal->business = business;
    }
    if (entry->kind == LStepEntry::kAppend) {
      out.kind = LStepJournalEntry::kAppend;
      out.offset = static_cast<uint64_t>(entry->appendedAt);
      out.bytes.assign(entry->text.View());
    } else {
      auto [it, fresh] = current.try_emplace(entry->path.c_str(), entry->kind == LStepEntry::kCreate ? nullptr : &entry->disk);
      (void)fresh;
      out.before = it->second ? LStepJournalHash(it->second->View()) : 0;
      if (entry->kind == LStepEntry::kDelete) {
        out.kind = LStepJournalEntry::kDelete;
        it->second = nullptr;
      } else {
        out.kind = entry->kind == LStepEntry::kCreate ? LStepJournalEntry::kCreate : LStepJournalEntry::kReplace;
        out.bytes.assign(entry->text.View());
        it->second = &entry->text;
      }
    }
    journal->entries.push_back(std::move(out));
  }
  return true;
}

// Whether commits write their journal: always, but for the benchmark that compares a step with
// and without it.
std::atomic<bool> g_journalSteps{true};

// From how many written files on a commit syncs whole file systems (see
// LSetStoreStepFileSystemSyncFrom).
std::atomic<size_t> g_fileSystemSyncFrom{kLStoreStepFileSystemSyncFrom};

// Makes what the step keeps visible: every kept text written to a temporary file, the journal
// of the whole written, everything synced, then the creations, replacements, deletions and appends
// in their order, then one sync of each folder and appended file, then the journal emptied; the
// locks and holds are released at the end. The step is empty afterwards, whatever the outcome.
bool CommitStep() {
  LScopedRecordsChange scoped(nullptr);  // any table's records may change
  LStepState& step = t_step;
  step.failure.clear();
  if (step.entries.empty()) {
    step.holds.clear();
    return true;
  }
  // A step of creations and appends only has not taken the step lock yet: the journal needs it.
  if (!TakeStepLock(step.entries.front()->path.c_str())) {
    step.failure = "The business is busy with another change; nothing was written.";
    ClearStepEntries(step);
    step.holds.clear();
    return false;
  }
  step.committing = true;
  const size_t count = step.entries.size();
  std::vector<LStepEntry*> order;
  for (const auto& entry : step.entries) order.push_back(entry.get());
  std::stable_sort(order.begin(), order.end(),
                   [](const LStepEntry* a, const LStepEntry* b) { return a->Place() < b->Place(); });
  const LRecordFileCalls& calls = LRecordFileCallTable();
  std::vector<LTempRecordFile> temps(count);
  std::vector<LTempRecordFile*> toSync;
  std::vector<const char*> folders;
  std::vector<std::pair<const char*, int>> appended;  // each appended file, open and locked once
  auto appendedFd = [&appended](const char* path) {
    for (const auto& file : appended)
      if (strcmp(file.first, path) == 0) return file.second;
    return -1;
  };
  bool ok = true;
  int error = 0;
  // The appended files are locked first and each append's offset fixed, for the journal.
  std::vector<std::pair<int, off_t>> ends;  // the end of each appended file as the order goes
  for (size_t i = 0; i < count && ok; ++i) {
    LStepEntry& entry = *order[i];
    if (entry.kind != LStepEntry::kAppend) continue;
    int fd = appendedFd(entry.path.c_str());
    if (fd < 0) {
      fd = LOpenLockedFile(calls, entry.path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600, LOCK_EX,
                           LGetRecordLockTimeout());
      struct stat st {};
      ok = fd >= 0 && calls.fstat(fd, &st) == 0;
      error = errno;
      if (fd >= 0) appended.emplace_back(entry.path.c_str(), fd);
      if (!ok) break;
      ends.emplace_back(fd, st.st_size);
    }
    for (auto& end : ends)
      if (end.first == fd) {
        entry.appendedAt = end.second;
        end.second += static_cast<off_t>(entry.text.Length());
      }
  }
  // A commit of many files syncs the file systems that hold them, once each, instead of each file
  // (see LSetStoreStepFileSystemSyncFrom); their folders and the businesses' are watched before
  // anything is written, so that the sync reports a write-back error of any of the files.
  size_t written = 0;
  for (const LStepEntry* entry : order) written += entry->kind != LStepEntry::kAppend && entry->kind != LStepEntry::kDelete;
  LFileSystemSync fileSystems;
  bool wholeFileSystems = ok && written >= g_fileSystemSyncFrom.load(std::memory_order_relaxed);
  std::vector<const char*> watched;
  for (size_t i = 0; i < count && wholeFileSystems; ++i) {
    const char* folder = order[i]->folderCopy.c_str();
    if (std::any_of(watched.begin(), watched.end(), [folder](const char* f) { return strcmp(f, folder) == 0; }))
      continue;
    watched.push_back(folder);
    LShortString business;  // where the journal is
    LGetFolderPath(business, folder);
    wholeFileSystems = fileSystems.Watch(folder) && (business.IsEmpty() || fileSystems.Watch(business.c_str()));
  }
  // All written before the first sync: the file system makes them durable together. Starting each
  // file's write-back here only costs this thread the device's submissions when the sync of the
  // whole file system writes them all anyway.
  const LTempRecordFile::SyncMode writeMode =
      wholeFileSystems ? LTempRecordFile::kLeaveToFileSystemSync : LTempRecordFile::kStartSync;
  // A new record's file is made without a name, which its creation gives it.
  for (size_t i = 0; i < count && ok; ++i) {
    if (order[i]->kind == LStepEntry::kAppend || order[i]->kind == LStepEntry::kDelete) continue;
    ok = order[i]->kind == LStepEntry::kCreate
             ? temps[i].WriteUnnamed(order[i]->folderCopy.c_str(), order[i]->text.View(), writeMode)
             : temps[i].Write(order[i]->folderCopy.c_str(), order[i]->text.View(), writeMode);
    error = errno;
    toSync.push_back(&temps[i]);
  }
  std::vector<std::unique_ptr<LCommitJournal>> journals;
  if (ok && g_journalSteps.load(std::memory_order_relaxed)) {
    std::string why;
    ok = BuildJournals(order, journals, why);
    for (size_t j = 0; j < journals.size() && ok; ++j) {
      std::string text;
      LFormatStepJournal(journals[j]->entries, text);
      ok = journals[j]->file.WriteUnsynced(journals[j]->business.c_str(), text, why);
    }
    if (!ok) {
      for (const auto& journal : journals) journal->file.Clear();
      step.failure = why;
    }
  }
  if (ok && wholeFileSystems) {
    // The journals and the new texts are durable together; nothing is visible before all are.
    ok = fileSystems.Sync();
    error = errno;
    if (!ok)
      for (const auto& journal : journals) journal->file.Clear();
  } else if (ok) {
    // The journals and the new texts are synced together; nothing is visible before all are.
    std::vector<std::function<bool()>> syncs;
    std::vector<std::string> whys(journals.size());
    for (size_t j = 0; j < journals.size(); ++j)
      syncs.emplace_back([&journals, &whys, j] { return journals[j]->file.Sync(whys[j]); });
    std::atomic<int> tempError{0};
    for (LTempRecordFile* temp : toSync)
      syncs.emplace_back([temp, &tempError] {
        if (temp->Sync()) return true;
        tempError = errno;
        return false;
      });
    ok = SyncTogether(syncs);
    error = tempError;
    for (const std::string& journalWhy : whys)
      if (!journalWhy.empty() && step.failure.empty()) step.failure = journalWhy;
    // A journal synced for a step that stops here names nothing visible: it goes again.
    if (!ok)
      for (const auto& journal : journals) journal->file.Clear();
  }
  if (!ok && step.failure.empty()) step.failure = LStoreWriteFailure(error);
  auto noteFolder = [&folders](const char* folder) {
    if (std::none_of(folders.begin(), folders.end(), [folder](const char* f) { return strcmp(f, folder) == 0; }))
      folders.push_back(folder);
  };
  // From here on the journal is on disk: whatever a kill stops, the next step lock completes.
  bool madeVisible = false;
  // A run of record changes of one table keeps its look-up table under one hold of the index
  // lock, from the texts the step has in hand; one table's lock is held at a time.
  std::unique_ptr<LTableIndexChanges> indexed;
  bool mergedCreation = false;  // from then on what a record held before its change is not known here
  for (size_t i = 0; i < count && ok; ++i) {
    LStepEntry& entry = *order[i];
    if (entry.kind == LStepEntry::kAppend) {
      const int fd = appendedFd(entry.path.c_str());
      struct stat st {};
      ok = fd >= 0 && calls.fstat(fd, &st) == 0 && st.st_size == entry.appendedAt;
      if (ok && !WriteAll(fd, entry.text.View())) {
        // A failed append leaves nothing of itself.
        if (calls.ftruncate(fd, st.st_size) == 0) (void)calls.fdatasync(fd);
        ok = false;
      }
      if (fd >= 0) LNoteTableChange(entry.folderCopy.c_str());
      if (ok && st.st_size == 0) noteFolder(entry.folderCopy.c_str());
      entry.done = ok;
      madeVisible = madeVisible || ok;
      continue;
    }
    if (entry.plainFile) {
      ok = calls.rename(temps[i].Path(), entry.path.c_str()) == 0;
      if (!ok) break;
      temps[i].Forget();
      entry.done = true;
      madeVisible = true;
      LNoteTableChange(entry.folderCopy.c_str());
      noteFolder(entry.folderCopy.c_str());
      continue;
    }
    if (!indexed || !(indexed->Folder() == entry.folderCopy.c_str())) {
      indexed.reset();
      indexed = std::make_unique<LTableIndexChanges>(entry.folderCopy.c_str());
    }
    if (entry.kind == LStepEntry::kCreate) {
      ok = CreateKeptRecord(entry, temps[i]);
    } else if (entry.kind == LStepEntry::kDelete) {
      ok = calls.unlink(entry.path.c_str()) == 0;
    } else {
      ok = calls.rename(temps[i].Path(), entry.path.c_str()) == 0;
      // The replaced file's lock stays with the renamed temporary file until the end.
      if (ok) temps[i].Forget();
    }
    if (!ok) break;
    entry.done = true;
    madeVisible = true;
    LNoteTableChange(entry.folderCopy.c_str());
    // The file held what the entry found on disk, or an earlier entry of the step wrote; a creation
    // merged into another writer's file held that writer's fields.
    LDataRecord was, written;
    const bool wasKnown = !mergedCreation && !entry.merged &&
                          (entry.kind == LStepEntry::kCreate || LParseRecordText(entry.disk.View(), &was));
    mergedCreation = mergedCreation || entry.merged;
    const char* oldKey = entry.kind == LStepEntry::kCreate && !entry.merged ? nullptr : entry.key.c_str();
    if (entry.kind == LStepEntry::kDelete)
      indexed->Changed(oldKey, wasKnown ? &was : nullptr, nullptr, nullptr);
    else if (LParseRecordText(entry.text.View(), &written))
      indexed->Changed(oldKey, wasKnown ? &was : nullptr, entry.key.c_str(), &written);
    else
      indexed->Changed(entry.key.c_str(), nullptr, nullptr, nullptr);  // not told: the table is rebuilt
    noteFolder(entry.folderCopy.c_str());
  }
  indexed.reset();
  // A commit that failed on its way takes back what it made visible, newest first, so that what
  // stays is always a prefix of the step's order (a counter is never put back behind a record
  // that carries its number), and as a rule nothing of the step.
  bool takenBack = true;
  for (size_t i = count; !ok && i-- > 0;) {
    if (!order[i]->done) continue;
    if (!TakeBackFromDisk(*order[i], appendedFd(order[i]->path.c_str()))) {
      takenBack = false;
      break;
    }
    order[i]->done = false;
  }
  std::vector<std::function<bool()>> durable;
  for (const char* folder : folders) durable.emplace_back([folder] { return SyncFolder(folder); });
  for (const auto& file : appended) {
    const int fd = file.second;
    durable.emplace_back([&calls, fd] { return calls.fdatasync(fd) == 0; });
  }
  const bool synced = SyncTogether(durable);
  for (const auto& file : appended) close(file.second);
  if (ok && !synced) {
    ok = false;
    step.failure = "The changes could not be made durable on the disk holding the business.";
  }
  // The journal goes once what it names is durable, or once nothing it names is visible; one of
  // a step that stopped half visible stays, for the next step lock to complete.
  if (synced && (ok || takenBack)) {
    for (const auto& journal : journals) journal->file.Clear();
  } else if (madeVisible) {
    step.failure = "The change could not be written completely; it is completed the next time the business is opened.";
  }
  for (LTempRecordFile& temp : temps) temp.Remove();  // those not made visible
  temps.clear();              // releases the locks of the new files
  for (const auto& entry : step.entries) {
    // The replaced files: their locks go now, their descriptors a moment later.
    if (entry->fd < 0) continue;
    CloseReplacedFile(entry->fd);
    entry->fd = -1;
  }
  ClearStepEntries(step);
  step.holds.clear();
  step.committing = false;
  return ok;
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
  LTempRecordFile temp;
  if (!temp.Write(folder, text.View())) {
    snapshot.Restore(record);
    return false;
  }
  LShortString number, path;
  bool saved = false;
  for (unsigned n = 1; n != 0; ++n) {
    LFormatToBuffer(number.Buffer(), LShortString::kSize, "%u", n);
    if (!LGetRecordFilePath(path, folder, number.c_str())) break;
    if (calls.link(temp.Path(), path.c_str()) == 0) {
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
  temp.Remove();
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
  LScopedRecordSave scoped(tableFolder, *record);
  LSweepStaleTempRecordFiles(tableFolder);
  if (t_step.depth > 0 && !t_step.committing) {
    const int kept = record->m_key.IsEmpty() ? StageNumberedInStep(tableFolder, *record, change)
                                              : StageInStep(tableFolder, *record, change);
    if (kept >= 0) return kept == 1;
    if (kept == -1 && !FlushStep()) return false;
  }
  const LShortString& oldKey = record->m_fileKey.IsEmpty() ? record->m_key : record->m_fileKey;
  LTableIndexKeeper keeper(tableFolder, oldKey.c_str());
  const bool saved = SaveRecordFile(tableFolder, record, change);
  // A failed save may still have replaced the file (a failed folder sync): it counts as a change.
  LNoteTableChange(tableFolder);
  if (saved) {
    keeper.Changed(record->m_fileKey.c_str(), record);
    scoped.Saved();
  }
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
      LTempRecordFile temp;
      if (!temp.Write(tableFolder, text.View())) {
        snapshot.Restore(*record);
        return false;
      }
      int linked = calls.link(temp.Path(), path.c_str());
      int linkError = errno;
      temp.Remove();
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
    if (LockRecordFile(fd, LOCK_EX, path.c_str()) != 0) {
      CloseFd(fd);
      return false;
    }
    struct stat status {};
    if (!IsSameFile(fd, path.c_str(), &status)) {
      CloseFd(fd);
      continue;
    }
    LLockedSaveScope locked;
    LLongString disk;
    if (!ReadAll(fd, disk, &status) || !MergeDisk(*record, disk)) {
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
    LTempRecordFile temp;
    bool written = temp.Write(tableFolder, text.View());
    if (written && calls.rename(temp.Path(), target->c_str()) != 0) {
      temp.Remove();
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

const char* LRecordTableFolder(const LDataRecord& record) {
  const LRecordStorage* storage = record.Storage();
  return storage ? storage->TableFolder() : nullptr;
}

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
    int64_t value = 0;
    if (!record.ReadInt64ForChange(m_name, m_default, &value)) return false;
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

// ---- Temporary files left behind --------------------------------------------------------------

namespace {

std::atomic<int> g_sweepIntervalSeconds{600};
std::mutex g_sweptMutex;
std::unordered_map<std::string, int64_t>* g_sweptFolders = nullptr;  // folder -> time of its last sweep

// Removes path when it is an old regular file whose lock nobody holds. The lock is taken on the
// very file found at path (opened without following links, checked to be still there), so a
// writer that still holds its temporary file keeps it.
bool RemoveIfStale(const char* path, time_t now) {
  struct stat named {};
  if (lstat(path, &named) != 0 || !S_ISREG(named.st_mode)) return false;
  if (now - named.st_mtime < kLStaleTempRecordAgeSeconds) return false;
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = calls.open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
  if (fd < 0) return false;
  bool removed = false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && IsSameFile(fd, path)) removed = calls.unlink(path) == 0;
  calls.close(fd);
  return removed;
}

}  // namespace

void LSetStaleTempSweepInterval(int seconds) { g_sweepIntervalSeconds.store(seconds, std::memory_order_relaxed); }

int LRemoveStaleTempRecordFiles(const char* tableFolder) {
  if (!tableFolder || !*tableFolder) return 0;
  // The names first: removing entries while the folder is read may make it skip others.
  std::vector<std::string> names;
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(tableFolder, ".record-*"); more; more = scan.FindNext())
    names.push_back(scan.GetName());
  return LRemoveStaleTempRecordFilesNamed(tableFolder, names);
}

int LRemoveStaleTempRecordFilesNamed(const char* tableFolder, const std::vector<std::string>& names) {
  if (!tableFolder || !*tableFolder) return 0;
  const time_t now = time(nullptr);
  int removed = 0;
  for (const std::string& name : names) {
    // The scan compares without letter case; the prefix is written in lower case.
    if (name.compare(0, sizeof kLTempRecordPrefix - 1, kLTempRecordPrefix) != 0) continue;
    LShortString path;
    if (LJoinPathIfFits(path, tableFolder, name.c_str()) && RemoveIfStale(path.c_str(), now)) ++removed;
  }
  return removed;
}

bool LStaleTempSweepDue(const char* tableFolder) {
  if (!tableFolder || !*tableFolder) return false;
  const int64_t now = static_cast<int64_t>(time(nullptr));
  std::lock_guard<std::mutex> hold(g_sweptMutex);
  if (!g_sweptFolders) g_sweptFolders = new std::unordered_map<std::string, int64_t>;
  auto [it, fresh] = g_sweptFolders->try_emplace(tableFolder, now);
  if (!fresh) {
    if (now - it->second < g_sweepIntervalSeconds.load(std::memory_order_relaxed)) return false;
    it->second = now;
  }
  return true;
}

void LSweepStaleTempRecordFiles(const char* tableFolder) {
  if (LStaleTempSweepDue(tableFolder)) (void)LRemoveStaleTempRecordFiles(tableFolder);
}

// ---- Batches of locked changes ----------------------------------------------------------------

namespace {

// A commit writes its temporary files on a thread for every kBatchFilesPerWriter files, on at most
// kBatchWriters threads and one per processor the process may run on.
constexpr size_t kBatchFilesPerWriter = 64;
constexpr size_t kBatchWriters = 4;

// A batch keeps at most this many descriptors open at once, its temporary files and the record
// files it holds locked together: a quarter of the process's soft open-file limit, between 64 and
// 4096, so that the other threads of the process keep room. Past it, a temporary file is closed
// once written and opened again for its sync, and a record is read under a shared lock that is
// let go at once, to be locked and read again at the commit.
size_t BatchFileBudget() {
  rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 64;
  const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? 16384 : limit.rlim_cur;
  return std::clamp<size_t>(static_cast<size_t>(soft / 4), 64, 4096);
}

}  // namespace

struct LRecordBatch::Staged {
  Staged* next = nullptr;
  LShortString key;
  LShortString path;
  LLongString disk;  // the file's text the staged text was made from
  LRecordChange* change = nullptr;
  LLongString text;  // the record's new text, until the commit writes it to temp
  LTempRecordFile temp;
  bool tempStaysOpen = false;  // temp keeps its descriptor once written (within the file budget)
  int fd = -1;  // the record file, locked exclusively from Stage on; -1 when it is not held
  bool synced = false;
};

LRecordBatch::LRecordBatch(const char* tableFolder)
    : m_tableFolder(tableFolder), m_fileSystem(std::make_unique<LFileSystemSync>()), m_fileBudget(BatchFileBudget()) {
  if (!m_fileSystem->Watch(tableFolder)) m_fileSystem.reset();
}

LRecordBatch::~LRecordBatch() {
  ReleaseHeldRecords();
  for (Staged& s : m_staged) s.temp.Remove();
}

void LRecordBatch::Hold(Staged& staged, int fd) {
  staged.fd = fd;
  ++m_heldRecords;
  ++m_openFiles;
  ++t_batchLocks;
}

int LRecordBatch::Unhold(Staged& staged) {
  const int fd = staged.fd;
  if (fd < 0) return -1;
  staged.fd = -1;
  --m_heldRecords;
  --m_openFiles;
  --t_batchLocks;
  return fd;
}

void LRecordBatch::ReleaseHeldRecords() {
  if (m_heldRecords == 0) return;
  for (Staged& s : m_staged) CloseFd(Unhold(s));
}

int LRecordBatch::LockWithoutHolding(int fd, int operation, const char* path) {
  if (fd < 0) return -1;
  if (flock(fd, operation | LOCK_NB) == 0) return 0;
  // Whoever holds this lock may wait for one the batch holds: the batch lets go of them all
  // before it waits, so it never waits while holding (they are read again at the commit).
  ReleaseHeldRecords();
  return LockRecordFile(fd, operation, path);
}

namespace {

// The record text of disk with change applied; false when the change declined or the disk text
// is not a record file.
bool ApplyToText(const LLongString& disk, LRecordChange& change, LLongString& out) {
  LDataRecord record;
  if (!LParseRecordText(disk.View(), &record)) return false;
  if (!change.Apply(record)) return false;
  out.SetLength(0);
  LAppendRecordText(out, record);
  return true;
}

}  // namespace

LRecordBatch::StageResult LRecordBatch::Stage(const char* key, LRecordChange& change) {
  if (!FlushStep()) return kFailed;

  const LRecordFileCalls& calls = LRecordFileCallTable();
  auto staged = std::make_unique<Staged>();
  if (!LGetRecordFilePath(staged->path, m_tableFolder, key)) return kFailed;
  int fd = calls.open(staged->path.c_str(), O_RDONLY, 0);
  if (fd < 0) return errno == ENOENT ? kMissing : kFailed;
  // Held under its exclusive lock from here to the commit while there is room for it and for its
  // temporary file, so that the commit need not lock and read it again; else read under a shared
  // lock as any reader.
  const bool hold = m_openFiles + 2 <= m_fileBudget;
  if (LockWithoutHolding(fd, hold ? LOCK_EX : LOCK_SH, staged->path.c_str()) != 0) {
    CloseFd(fd);
    return kFailed;
  }
  if (hold) Hold(*staged, fd);
  const bool read = ReadAll(fd, staged->disk);
  if (!hold) CloseFd(fd);
  if (!read || !LIsWellFormedUrlEncoding(staged->disk.View())) {
    CloseFd(Unhold(*staged));
    return read ? kNotARecord : kFailed;
  }
  LLongString text;
  StageResult unstaged = kStaged;
  if (!ApplyToText(staged->disk, change, text)) {
    unstaged = kDeclined;
  } else if (text.View() == staged->disk.View()) {
    unstaged = kUnchanged;
  }
  if (unstaged != kStaged) {
    CloseFd(Unhold(*staged));
    return unstaged;
  }
  // The temporary file the commit writes stays open when there is room for it.
  staged->tempStaysOpen = m_openFiles < m_fileBudget;
  if (staged->tempStaysOpen) ++m_openFiles;
  std::swap(staged->text, text);
  staged->key = key;
  staged->change = &change;
  Staged* entry = staged.release();
  m_staged.InsertAfter(m_last, entry);
  m_last = entry;
  ++m_count;
  return kStaged;
}

bool LRecordBatch::Commit(uint64_t* failed) {
  LScopedRecordsChange scoped(m_tableFolder);
  if (!FlushStep()) {
    ReleaseHeldRecords();
    if (failed) *failed = m_count;
    return false;
  }
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (failed) *failed = 0;
  // Everything on disk first; a single failure replaces nothing. Few files are synced each by
  // itself, which never waits for what other programs wrote to the disk; many with one sync of the
  // file system, which on a busy disk waits once instead of once a file.
  std::vector<Staged*> unsynced;
  for (Staged* s = m_staged.First(); s; s = s->next)
    if (!s->synced) unsynced.push_back(s);
  const bool wholeFileSystem = m_fileSystem && unsynced.size() >= g_fileSystemSyncFrom.load(std::memory_order_relaxed);
  // Writing a file is mostly the file system's work of making it (an inode found and filled), which
  // a few threads share. A file synced by itself has its write-back started at once; the sync of
  // the whole file system writes back the others together.
  const LTempRecordFile::SyncMode mode = wholeFileSystem ? LTempRecordFile::kLeaveToFileSystemSync : LTempRecordFile::kStartSync;
  const size_t writers = LParallelPartCount(unsynced.size(), kBatchFilesPerWriter, kBatchWriters);
  std::atomic<bool> written{true};
  LRunParallelRanges(unsynced.size(), writers, [&](size_t, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      Staged& s = *unsynced[i];
      if (!s.temp.Write(m_tableFolder, s.text.View(), mode)) {
        written = false;
        continue;
      }
      if (!s.tempStaysOpen) s.temp.CloseKeepingFile();
      LLongString none;
      std::swap(s.text, none);
    }
  });
  if (!written) {
    ReleaseHeldRecords();
    for (Staged* s = m_staged.First(); s; s = s->next) s->temp.Remove();
    return false;
  }
  std::vector<LTempRecordFile*> files;
  for (Staged* s : unsynced) files.push_back(&s->temp);
  if (wholeFileSystem ? !m_fileSystem->Sync() : !SyncTempFiles(files)) {
    ReleaseHeldRecords();
    for (Staged* s = m_staged.First(); s; s = s->next) s->temp.Remove();
    return false;
  }
  for (Staged* s : unsynced) s->synced = true;
  uint64_t notDone = 0;
  bool replacedAny = false;
  for (Staged* s = m_staged.First(); s; s = s->next) {
    bool done = false, gone = false;
    for (int attempt = 0; attempt < kMaxReplacedRetries && !done && !gone; ++attempt) {
      // A record held since Stage is locked already (and read to its end once); the others are
      // opened and locked now.
      if (s->fd >= 0) {
        if (lseek(s->fd, 0, SEEK_SET) != 0) {
          CloseFd(Unhold(*s));
          continue;
        }
      } else {
        const int fd = calls.open(s->path.c_str(), O_RDWR, 0);
        if (fd < 0) {
          gone = errno == ENOENT;  // deleted since it was staged: it stays deleted
          break;
        }
        if (LockWithoutHolding(fd, LOCK_EX, s->path.c_str()) != 0) {
          CloseFd(fd);
          break;
        }
        Hold(*s, fd);
      }
      // Even a held record is checked: a file replaced before Stage took its lock, or changed by
      // a program that takes no lock, is read again here.
      struct stat status {};
      if (!IsSameFile(s->fd, s->path.c_str(), &status)) {
        CloseFd(Unhold(*s));
        continue;
      }
      LLockedSaveScope locked;
      LLongString disk;
      if (ReadAll(s->fd, disk, &status)) {
        if (disk.View() == s->disk.View()) {
          done = calls.rename(s->temp.Path(), s->path.c_str()) == 0;
        } else {
          // Another writer changed the record since it was staged: the change is made again on
          // what is there now.
          LLongString text;
          LTempRecordFile again;
          done = ApplyToText(disk, *s->change, text) && again.Write(m_tableFolder, text.View()) &&
                 calls.rename(again.Path(), s->path.c_str()) == 0;
          if (done) {
            s->temp.Remove();
          } else {
            again.Remove();
          }
        }
      }
      const int fd = Unhold(*s);
      if (done) {
        CloseReplacedFile(fd);
      } else {
        CloseFd(fd);
      }
      break;
    }
    if (done) {
      s->temp.Release();  // the renamed file is the record now (or was replaced by the new one)
      replacedAny = true;
    } else {
      s->temp.Remove();
      if (!gone) ++notDone;
    }
  }
  // The last close of a replaced file frees its blocks, which on a disk that discards freed blocks
  // waits for the disk: the closer's threads close the batch's replaced files while it replaces
  // the next ones, and the batch is done once they are closed.
  if (replacedAny) Closer().WaitUntilClosed();
  if (replacedAny && !SyncFolder(m_tableFolder)) notDone = m_count;
  // A batch does not keep the table's look-up tables: counting the change makes readers rebuild.
  if (replacedAny) LNoteTableChange(m_tableFolder);
  if (failed) *failed = notDone;
  return notDone == 0;
}

// ---- Store steps ------------------------------------------------------------------------------

LStoreStepEarlyScope::LStoreStepEarlyScope() { ++t_step.earlyDepth; }

LStoreStepEarlyScope::~LStoreStepEarlyScope() { --t_step.earlyDepth; }

bool LIsStoreStepOpen() { return t_step.depth > 0 && !t_step.committing; }

bool LTakeStoreStepLock(const char* path) { return LIsStoreStepOpen() && path && *path && TakeStepLock(path); }

LStoreQuietScope::LStoreQuietScope(const char* businessFolder) {
  if (!businessFolder || !*businessFolder || t_quietLock >= 0 || t_step.stepLock >= 0 || t_step.depth > 0) return;
  LShortString turnstile;
  if (!LJoinPathIfFits(turnstile, businessFolder, "Records.lock")) return;
  const int fd = LockStepLockFile(turnstile.c_str(), !HoldsRecordLocks());
  if (fd < 0) return;
  t_quietLock = fd;
  t_quietBusiness = businessFolder;
  m_held = true;
  (void)LRepairStepJournalLocked(businessFolder);
}

LStoreQuietScope::~LStoreQuietScope() {
  if (!m_held) return;
  close(t_quietLock);
  t_quietLock = -1;
  t_quietBusiness.clear();
}

bool LKeepAppendInStoreStep(const char* path, std::string_view bytes) {
  if (!LIsStoreStepOpen() || !path || !*path) return false;
  if (!TakeStepLock(path)) return false;
  // A file whose rewrite the step keeps (and holds locked) gets the bytes at the end of its text.
  if (LStepEntry* rewrite = LatestStaged(path); rewrite && rewrite->plainFile) {
    rewrite->text.Append(bytes);
    ++t_step.changes;
    return true;
  }
  auto entry = std::make_unique<LStepEntry>();
  entry->kind = LStepEntry::kAppend;
  entry->path = path;
  LGetFolderPath(entry->folderCopy, path);
  entry->text.AssignText(bytes);
  entry->firstSave = entry->lastSave = ++t_step.saves;
  AddStepEntry(std::move(entry));
  return true;
}

namespace {

// How many changes the open store step keeps for the file at path.
size_t StepChangesOf(const char* path) {
  size_t count = 0;
  for (const auto& entry : t_step.entries)
    if (strcmp(entry->path.c_str(), path) == 0) ++count;
  return count;
}

}  // namespace

LStepFileRewrite::~LStepFileRewrite() { Release(); }

void LStepFileRewrite::Release() {
  CloseFd(m_fd);
  m_fd = -1;
  m_open = false;
}

LStepFileRewrite::Opened LStepFileRewrite::Open(const char* path, Missing missing) {
  Release();
  m_text.clear();
  m_path.clear();
  m_disk.SetLength(0);
  if (!LIsStoreStepOpen() || !path || !*path || strlen(path) > LShortString::kMaxLength) return Opened::kNoStep;
  LShortString business;
  std::string relative;
  if (!JournalPlaceOf(path, business, relative)) return Opened::kNoStep;
  if (!TakeStepLock(path)) return Opened::kFailed;
  if (const LStepEntry* kept = LatestStaged(path)) {
    // The step keeps a rewrite already, and holds the file's lock with it.
    if (!kept->plainFile) return Opened::kFailed;
    m_text.assign(kept->text.View());
  } else {
    m_fd = OpenLockedRecordFile(path, missing == Missing::kCreate ? O_CREAT : 0);
    if (m_fd < 0) return missing == Missing::kRefuse && !LFileExists(path) ? Opened::kMissing : Opened::kFailed;
    if (!ReadAll(m_fd, m_disk)) {
      Release();
      return Opened::kFailed;
    }
    // Appends the step keeps for the file are part of the text, and of the rewrite.
    m_text.assign(m_disk.View());
    for (const auto& entry : t_step.entries)
      if (entry->kind == LStepEntry::kAppend && strcmp(entry->path.c_str(), path) == 0)
        m_text.append(entry->text.View());
  }
  m_path = path;
  m_changes = StepChangesOf(path);
  m_open = true;
  return Opened::kOpened;
}

bool LStepFileRewrite::Keep(std::string_view text) {
  const char* path = m_path.c_str();
  if (!m_open || !LIsStoreStepOpen() || StepChangesOf(path) != m_changes) {
    Release();
    return false;
  }
  if (text == m_text) {
    Release();
    return true;
  }
  if (LStepEntry* kept = LatestStaged(path)) {
    kept->text.AssignText(text);
    ++t_step.changes;
    Release();
    return true;
  }
  // The rewrite takes the place of the first append it folds in.
  uint64_t place = 0;
  for (const auto& entry : t_step.entries)
    if (entry->kind == LStepEntry::kAppend && strcmp(entry->path.c_str(), path) == 0) {
      place = entry->firstSave;
      break;
    }
  t_step.entries.erase(std::remove_if(t_step.entries.begin(), t_step.entries.end(),
                                      [path](const auto& entry) {
                                        return entry->kind == LStepEntry::kAppend &&
                                               strcmp(entry->path.c_str(), path) == 0;
                                      }),
                       t_step.entries.end());
  auto entry = std::make_unique<LStepEntry>();
  entry->kind = LStepEntry::kReplace;
  entry->plainFile = true;
  entry->early = true;  // at the place of its first change
  entry->fd = m_fd;
  m_fd = -1;
  entry->path = path;
  LGetFolderPath(entry->folderCopy, path);
  entry->disk = m_disk;
  entry->text.AssignText(text);
  entry->firstSave = entry->lastSave = place ? place : ++t_step.saves;
  AddStepEntry(std::move(entry));
  Release();
  return true;
}

bool LReadStepFileText(const char* path, std::string& text) {
  if (!LIsStoreStepOpen() || !path || !*path) return false;
  if (const LStepEntry* kept = LatestStaged(path)) {
    if (!kept->plainFile) return false;
    text.assign(kept->text.View());
    return true;
  }
  std::string appended;
  bool any = false;
  for (const auto& entry : t_step.entries)
    if (entry->kind == LStepEntry::kAppend && strcmp(entry->path.c_str(), path) == 0) {
      appended.append(entry->text.View());
      any = true;
    }
  if (!any) return false;
  LLongString disk;
  const int fd = LRecordFileCallTable().open(path, O_RDONLY, 0);
  if (fd >= 0) {
    const bool read = LockRecordFile(fd, LOCK_SH, path) == 0 && ReadAll(fd, disk);
    CloseFd(fd);
    if (!read) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  text.assign(disk.View());
  text.append(appended);
  return true;
}

void LListKeptNewRecords(const char* tableFolder, std::vector<std::string>& out) {
  out.clear();
  if (!LIsStoreStepOpen() || !tableFolder) return;
  LShortString probe, folder, entryFolder;
  // The folder as record paths name it (LGetRecordFilePath joins without a doubled separator).
  if (!LGetRecordFilePath(probe, tableFolder, "x")) return;
  LGetFolderPath(folder, probe.c_str());
  if (t_step.creationFolders.find(folder.c_str()) == t_step.creationFolders.end()) return;
  for (const auto& entry : t_step.entries) {
    if (entry->kind != LStepEntry::kCreate) continue;
    LGetFolderPath(entryFolder, entry->path.c_str());
    if (!(entryFolder == folder.c_str()) || LatestStaged(entry->path.c_str())->kind == LStepEntry::kDelete) continue;
    if (LFileExists(entry->path.c_str())) continue;  // the directory scan finds it
    if (std::find(out.begin(), out.end(), entry->key.c_str()) == out.end()) out.emplace_back(entry->key.c_str());
  }
}

void LListKeptRecords(const char* tableFolder, std::vector<std::pair<std::string, const LLongString*>>& out) {
  out.clear();
  if (!LIsStoreStepOpen() || !tableFolder || t_step.latest.empty()) return;
  LShortString probe, folder, entryFolder;
  if (!LGetRecordFilePath(probe, tableFolder, "x")) return;
  LGetFolderPath(folder, probe.c_str());
  for (const auto& [path, entry] : t_step.latest) {
    if (entry->plainFile || entry->kind == LStepEntry::kAppend) continue;
    LGetFolderPath(entryFolder, path.c_str());
    if (!(entryFolder == folder.c_str())) continue;
    out.emplace_back(entry->key.c_str(), entry->kind == LStepEntry::kDelete ? nullptr : &entry->text);
  }
}

bool LHoldUntilStoreStepCommit(LStoreStepHold* hold) {
  std::unique_ptr<LStoreStepHold> owned(hold);
  if (!LIsStoreStepOpen()) return false;
  t_step.holds.push_back(std::move(owned));
  return true;
}

namespace {

// Drops what the open step keeps (see LRecordStoreStep): the counters saved in an early scope are
// committed, everything else is let go. The step is empty afterwards.
void DropStep() {
  LStepState& step = t_step;
  // Reads served from a read scope forget the texts that the dropped saves left there.
  LScopedRecordsChange scoped(nullptr);
  std::vector<LStepState::BeforeCommit> pending = std::move(step.beforeCommit);
  step.beforeCommit.clear();
  for (const auto& work : pending)
    if (work.dropped) work.dropped(work.data);
  // The counters stay: a number handed out is used up, whether or not what carried it is written.
  std::vector<std::unique_ptr<LStepEntry>> counters;
  for (auto& entry : step.entries)
    if (entry->early && !entry->plainFile && entry->kind == LStepEntry::kReplace) counters.push_back(std::move(entry));
  ClearStepEntries(step);  // lets go of every other lock the step holds
  step.holds.clear();
  if (!counters.empty()) {
    for (auto& entry : counters) AddStepEntry(std::move(entry));
    const std::string failure = step.failure;
    if (!CommitStep())
      LLogErrorFormat("The counters of a dropped store step could not be written (%s)", LStoreStepFailure());
    step.failure = failure;
  }
  ClearStepEntries(step);
  step.holds.clear();
}

}  // namespace

LRecordStoreStep::LRecordStoreStep() {
  // A step opened by the work of a commit (the look-up tables' bookkeeping) keeps nothing: saves
  // during a commit go to disk at once.
  m_inert = t_step.committing;
  m_outer = !m_inert && t_step.depth == 0;
  if (m_outer) {
    t_step.failed = false;
    t_step.doomed = false;
  }
  m_changesAtStart = t_step.changes;
  ++t_step.depth;
}

LRecordStoreStep::~LRecordStoreStep() {
  Abandon();
  --t_step.depth;
}

void LRecordStoreStep::Abandon() {
  if (m_inert) return;
  if (!m_outer) {
    if (!m_ended && t_step.changes != m_changesAtStart) t_step.doomed = true;
    m_ended = true;
    return;
  }
  const bool kept = !t_step.entries.empty() || !t_step.holds.empty() || !t_step.beforeCommit.empty();
  if (kept) DropStep();
  ReleaseStepLock();
  t_step.failed = false;
  t_step.doomed = false;
}

bool LRecordStoreStep::Commit() {
  if (m_inert) return true;
  if (!m_outer) {
    m_ended = true;
    return !t_step.failed && !t_step.doomed;
  }
  if (t_step.doomed) {
    DropStep();
    ReleaseStepLock();
    t_step.failed = false;
    t_step.doomed = false;
    t_step.failure = "Part of the change failed; nothing of it was written.";
    return false;
  }
  // What they save is staged in this step: a function may add another, which runs as well.
  for (size_t i = 0; i < t_step.beforeCommit.size(); ++i) t_step.beforeCommit[i].run(t_step.beforeCommit[i].data);
  t_step.beforeCommit.clear();
  const bool committed = CommitStep();
  ReleaseStepLock();
  const bool ok = committed && !t_step.failed;
  t_step.failed = false;
  return ok;
}

bool LFlushRecordStoreStep() { return FlushStep(); }

bool LRunBeforeStoreStepCommit(void (*run)(void*), void* data, void (*dropped)(void*)) {
  if (t_step.depth == 0 || t_step.committing) return false;
  for (const auto& pending : t_step.beforeCommit)
    if (pending.run == run && pending.data == data) return true;
  t_step.beforeCommit.push_back({run, data, dropped});
  return true;
}

void LCloseReplacedFile(int fd) {
  if (fd < 0) return;
  Closer().CloseLater(fd);
}

const char* LStoreStepFailure() { return t_step.failure.c_str(); }

void LSetStoreStepJournalForBenchmark(bool on) { g_journalSteps.store(on, std::memory_order_relaxed); }

void LSetStoreStepFileSystemSyncFrom(size_t files) {
  g_fileSystemSyncFrom.store(files == 0 ? kLStoreStepFileSystemSyncFrom : files, std::memory_order_relaxed);
}

LStepJournalRepair LRepairStepJournal(const char* businessFolder) {
  if (!businessFolder || !*businessFolder) return LStepJournalRepair::kNone;
  if (t_step.stepLock >= 0) {
    // This thread's open step holds a step lock: its business was repaired when it was taken.
    if (t_step.stepBusiness == businessFolder) return LRepairStepJournalLocked(businessFolder);
    return LStepJournalRepair::kFailed;
  }
  if (t_quietLock >= 0 && t_quietBusiness == businessFolder) return LRepairStepJournalLocked(businessFolder);
  // Every opening of a business asks (each page of the web server): only a journal left behind
  // is worth the step lock, which would make the openings wait for each other and for steps.
  if (LStepJournalIsEmpty(businessFolder)) return LStepJournalRepair::kNone;
  LShortString turnstile;
  if (!LJoinPathIfFits(turnstile, businessFolder, "Records.lock")) return LStepJournalRepair::kFailed;
  const int fd = LockStepLockFile(turnstile.c_str(), !HoldsRecordLocks());
  if (fd < 0 && errno == ETIMEDOUT) return LStepJournalRepair::kFailed;
  const LStepJournalRepair repaired = LRepairStepJournalLocked(businessFolder);
  if (fd >= 0) close(fd);
  return repaired;
}
