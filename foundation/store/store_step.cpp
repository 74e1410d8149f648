// Store steps (LRecordStoreStep): the early and quiet scopes, the appends and file rewrites a step
// keeps, what a step keeps listed for table scans, and opening, committing and dropping a step.
#include "foundation/store/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_file_parts.h"
#include "foundation/store/record_io.h"
#include "foundation/store/record_read_scope.h"
#include "foundation/store/step_files.h"
#include "foundation/store/step_journal.h"

using namespace lrecord_store;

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
  LShortString probe, folder;
  if (!LGetRecordFilePath(probe, tableFolder, "x")) return;
  LGetFolderPath(folder, probe.c_str());
  const auto paths = t_step.latestByFolder.find(folder.c_str());
  if (paths == t_step.latestByFolder.end()) return;
  for (const std::string& path : paths->second) {
    const LStepEntry* entry = t_step.latest.at(path);
    if (entry->plainFile || entry->kind == LStepEntry::kAppend) continue;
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
