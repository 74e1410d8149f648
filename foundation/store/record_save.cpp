// Saving record files: the merge with what is on disk, the changes a store step keeps and their
// commit, automatic numbering, the locked save and the locked change of a table's storage.
#include "foundation/store/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/log/program_log.h"
#include "foundation/store/record_file_parts.h"
#include "foundation/store/record_io.h"
#include "foundation/store/record_read_scope.h"
#include "foundation/store/record_table.h"
#include "foundation/store/step_files.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_index.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/format.h"

using namespace lrecord_store;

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
  // The file holds what the step wrote, unless the step deleted it.
  LTableIndexKeeper keeper(entry.folderCopy.c_str());
  const std::string_view written = entry.text.View();
  keeper.Begin(entry.kind == LStepEntry::kDelete ? nullptr : entry.key.c_str(), &written);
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

}  // namespace

namespace lrecord_store {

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

}  // namespace lrecord_store

namespace {

// Saves a record without a key: its text goes into a temporary file, which is then linked under
// the first free number 1, 2, 3 ... (a link never replaces a file, so two writers can never take
// the same number, and a number's file appears whole or not at all).
bool SaveNumbered(const char* folder, LDataRecord& record, LRecordChange* change, LTableIndexKeeper& keeper) {
  const LRecordFileCalls& calls = LRecordFileCallTable();
  LFieldSnapshot snapshot;
  if (!ApplyChange(record, change, snapshot)) return false;
  keeper.Begin(nullptr, nullptr);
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
  LTableIndexKeeper keeper(tableFolder);
  const bool saved = SaveRecordFile(tableFolder, record, change, keeper);
  // A failed save may still have replaced the file (a failed folder sync): it counts as a change.
  LNoteTableChange(tableFolder);
  if (saved) {
    keeper.Changed(record->m_fileKey.c_str(), record);
    scoped.Saved();
  }
  return saved;
}

bool LDataRecord::SaveRecordFile(const char* tableFolder, LDataRecord* record, LRecordChange* change,
                                 LTableIndexKeeper& keeper) {
  if (record->m_key.IsEmpty()) return SaveNumbered(tableFolder, *record, change, keeper);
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
      keeper.Begin(nullptr, nullptr);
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
    // After the change, which may save other records itself.
    const std::string_view held = disk.View();
    keeper.Begin(fileKey.c_str(), &held);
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
