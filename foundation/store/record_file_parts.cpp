// The parts the record store's sources share (see record_file_parts.h): the file helpers, the
// open store step's state with its entries, the closing of replaced files, and the lock waits.
#include "foundation/store/record_file_parts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/os/file_write.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_files.h"
#include "foundation/store/step_journal.h"
#include "foundation/text/format.h"

namespace lrecord_store {

// A record file larger than this is not one this system wrote; it is refused rather than read.
constexpr uint64_t kMaxRecordFileSize = LLongString::kMaxCapacity - 1;

bool IsSafeByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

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

bool IsSameFile(int fd, const char* path, struct stat* status) {
  struct stat open {}, named {};
  const LRecordFileCalls& calls = LRecordFileCallTable();
  if (calls.fstat(fd, &open) != 0 || calls.stat(path, &named) != 0) return false;
  if (status) *status = open;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino && open.st_nlink > 0;
}

bool ReadAll(int fd, LLongString& out, const struct stat* known) {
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

bool RecordStoreCanNameUnnamedFiles() {
  static const bool can = [] {
    struct stat status {};
    return LRecordFileCallTable().stat("/proc/self/fd", &status) == 0 && S_ISDIR(status.st_mode);
  }();
  return can;
}

bool SyncFolder(const char* folder) { return LSyncStoreFolder(folder); }

bool LinkUnsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK; }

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

thread_local LStepState t_step;

void AddStepEntry(std::unique_ptr<LStepEntry> entry) {
  ++t_step.changes;
  LShortString folder;
  LGetFolderPath(folder, entry->path.c_str());
  if (entry->kind != LStepEntry::kAppend && t_step.latest.insert_or_assign(entry->path.c_str(), entry.get()).second)
    t_step.latestByFolder[folder.c_str()].emplace_back(entry->path.c_str());
  if (entry->kind == LStepEntry::kCreate) ++t_step.creationFolders[folder.c_str()];
  t_step.entries.push_back(std::move(entry));
}

void ClearStepEntries(LStepState& step) {
  step.latest.clear();
  step.latestByFolder.clear();
  step.creationFolders.clear();
  step.entries.clear();
}

LStepEntry* LatestStaged(const char* path) {
  if (t_step.depth == 0) return nullptr;
  const auto found = t_step.latest.find(path);
  return found == t_step.latest.end() ? nullptr : found->second;
}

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

thread_local int t_lockedSaves = 0;
thread_local size_t t_batchLocks = 0;
thread_local int t_quietLock = -1;
thread_local std::string t_quietBusiness;

bool HoldsRecordLocks() {
  // A held step lock is waited for by steps that may stand in the turnstile meanwhile.
  if (t_lockedSaves > 0 || t_quietLock >= 0 || t_batchLocks > 0) return true;
  if (t_step.depth == 0) return false;
  if (t_step.stepLock >= 0 || t_step.committing || !t_step.holds.empty()) return true;
  // Kept creations hold no lock until the commit.
  return std::any_of(t_step.entries.begin(), t_step.entries.end(), [](const auto& entry) { return entry->fd >= 0; });
}

bool TurnstileOf(const char* recordPath, LShortString& out) {
  LShortString table;
  LGetFolderPath(table, recordPath);
  LGetFolderPath(out, table.c_str());
  if (out.IsEmpty() || table.IsEmpty() || out == table.c_str()) return false;
  LShortString business(out);
  return LJoinPathIfFits(out, business.c_str(), "Records.lock");
}

int LockRecordFile(int fd, int operation, const char* path) {
  if (fd < 0) return -1;
  if (flock(fd, operation | LOCK_NB) == 0) return 0;
  LShortString turnstile;
  const bool haveTurnstile = TurnstileOf(path, turnstile);
  return LLockFileInTurn(fd, operation, haveTurnstile ? turnstile.c_str() : nullptr,
                         HoldsRecordLocks() ? LTurnstileWait::kIfFree : LTurnstileWait::kQueue,
                         LGetRecordLockTimeout());
}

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

int OpenLockedRecordFile(const char* path, int flags) {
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

bool SyncTempFiles(const std::vector<LTempRecordFile*>& files) {
  return LSyncTogether(files.size(), [&files](size_t i) { return files[i]->Sync(); });
}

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

std::atomic<bool> g_journalSteps{true};
std::atomic<size_t> g_fileSystemSyncFrom{kLStoreStepFileSystemSyncFrom};

}  // namespace lrecord_store
