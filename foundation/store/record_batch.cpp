// The clean-up of temporary record files that killed writers left behind, and batches of locked
// changes (LRecordBatch) staged one record at a time and committed together.
#include "foundation/store/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/files/directory_scanner.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/store/record_file_parts.h"
#include "foundation/store/record_io.h"
#include "foundation/store/record_read_scope.h"
#include "foundation/store/step_files.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_index.h"
#include "foundation/store/url_codec.h"
#include "foundation/threads/parallel_parts.h"

using namespace lrecord_store;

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
