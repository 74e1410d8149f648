#pragma once
// The on-disk side of the record store: table folders, key-to-file-name escaping, the record file
// format both ways, and the locked read and save of record files.
//
// A table is a folder (mode 0700); a record is one file in it (mode 0600) named by its key and
// ".dat", holding name=value pairs joined by '&', each byte outside A-Z a-z 0-9 ! - . _ ~
// written as '%' and two upper-case hexadecimal digits. The file name escapes the key the same
// way, but keeps well-formed UTF-8 characters from U+00A0 on as they are, so that a name in any
// script fits a path as well as a Latin one; a record whose file was named before, with those
// characters escaped too, is found and kept under that name.
//
// Coordination between processes and threads is by file locks on the record files: a read
// holds a shared lock from open to close; a save holds an exclusive lock from its re-read of the
// file through its write; new records are numbered by exclusive creation. A lock that is taken is
// waited for in turn (LLockFileInTurn) at the turnstile of the business, the file "Records.lock"
// in the folder above the table folders, whose flock is also the step lock that keeps the store
// steps of one business apart (see LRecordStoreStep). A save never changes a
// record file in place: it writes a temporary file in the table folder, syncs it and renames it
// over the record file while still holding the lock on the file it replaces, so a reader or a
// crash sees either the old or the new content, never a part. Every locker checks, once it holds
// the lock, that the locked file is still the one at the record's path, and starts again when a
// writer has replaced it meanwhile.
//
// Thread safety: every function here is reentrant; records belong to their thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/text/list.h"
#include "foundation/text/string.h"

// The binding of a record to a table folder. The folder text is the caller's (made by LOpenTable)
// and is not copied: it must outlive every record bound to it.
class LFileRecordStorage : public LRecordStorage {
 public:
  explicit LFileRecordStorage(const char* tableFolder) : m_tableFolder(tableFolder) {}
  [[nodiscard]] bool SaveRecord(LDataRecord* record) override;
  [[nodiscard]] bool SaveRecordWithChange(LDataRecord* record, LRecordChange& change) override;
  const char* TableFolder() const override { return m_tableFolder; }
  const char* Location() const override { return m_tableFolder; }

 private:
  const char* m_tableFolder;
};

// Saves write a record's new text to a temporary file of the table folder whose name starts with
// this prefix, then rename or link it into place. A writer that was killed in between leaves the
// file behind; such files are removed once they are older than kLStaleTempRecordAgeSeconds and no
// writer holds them (a writer keeps its temporary file locked until it is in place).
inline constexpr char kLTempRecordPrefix[] = ".record-";
inline constexpr int kLStaleTempRecordAgeSeconds = 3600;

// Removes the stale temporary files of a table folder now; returns how many were removed.
int LRemoveStaleTempRecordFiles(const char* tableFolder);
// The same, at most once per interval for each folder in this process (the folder's first save
// or scan does it at once). Saves and table scans call it.
void LSweepStaleTempRecordFiles(const char* tableFolder);
// The interval in seconds: 600 unless changed; 0 sweeps at every save and scan (for tests).
void LSetStaleTempSweepInterval(int seconds);
// For a reader of the folder's names that sweeps as it reads them: whether the folder's sweep is
// due (then it counts as done now), and the sweep itself over the names of the folder it read
// (those not of a temporary file are passed over); returns how many were removed.
bool LStaleTempSweepDue(const char* tableFolder);
int LRemoveStaleTempRecordFilesNamed(const char* tableFolder, const std::vector<std::string>& names);

// Lock time-out of record reads and saves in milliseconds: 10000 unless changed. Tools and tests
// may shorten it; it applies to the whole process.
int LGetRecordLockTimeout();
void LSetRecordLockTimeout(int milliseconds);

// Joins the data folder and the table name into out and creates that folder (mode 0700) when it
// is missing. The key-field name has no effect ("ID" everywhere). False when the folder neither
// exists nor could be made.
bool LOpenTable(LShortString& out, const char* dataFolder, const char* tableName, const char* keyField);

// The path of key's record file: its file name as LAppendRecordFileName writes it, or, when only
// that file is there, the name with every byte outside A-Z a-z 0-9 ! - . _ ~ escaped that records
// were given before (so every process finds a record under the one name it has). False, with out
// empty, for an empty key or when the whole path does not fit in 259 bytes: such a key is refused
// by every record operation, so that two long keys can never be cut to one file name and merged.
[[nodiscard]] bool LGetRecordFilePath(LShortString& out, const char* tableFolder, const char* key);
// True when key is not empty and its record file in tableFolder has a path that fits a short text
// uncut: the keys LGetRecordFilePath takes, told without looking at the disk.
bool LRecordKeyFits(const char* tableFolder, const char* key);

// Appends key's record file name (without ".dat") to out: A-Z a-z 0-9 ! - . _ ~ and well-formed
// UTF-8 characters from U+00A0 on as they are, every other byte ('/', '%', blanks, control bytes,
// C1 controls, bytes of broken UTF-8) as '%' and two upper-case hexadecimal digits. No cut.
void LAppendRecordFileName(LShortString& out, const char* key);
// The length of that name.
size_t LRecordFileNameLength(const char* key);

// Appends key escaped byte by byte (for links and other names outside the table folders): A-Z a-z
// 0-9 ! - . _ ~ as they are, every other byte as '%' and two upper-case hexadecimal digits. No
// cut. Record files written before UTF-8 names were kept are named so.
void LAppendEscapedKey(LShortString& out, const char* key);

// True when key's record file exists.
bool LRecordExists(const char* tableFolder, const char* key);

// Deletes key's record file, after taking its exclusive lock so that a save in progress finishes
// first. True when the file was removed; false when it did not exist, the key was refused or the
// lock was not granted within the time-out.
// In an open store step the deletion is kept in the step (see LRecordStoreStep); true then means
// it will be removed at the commit.
bool LDeleteRecord(const char* tableFolder, const char* key);

// LDataRecord::ReadFile of a record file path made by LGetRecordFilePath (for table scans, which
// have the path already).
[[nodiscard]] bool LReadRecordFileAt(const char* path, LDataRecord* record);
// LReadRecordFileAt without waiting: a file that a writer holds locked is not read, and *busy is
// set (for a reader that holds a lock a writer may be waiting for).
[[nodiscard]] bool LReadRecordFileIfFree(const char* path, LDataRecord* record, bool* busy);

// Parses the text of a record file into record's field list (appended in file order, neither
// modified nor deleted). False, with nothing appended, when the text is not a well-formed record
// file (a raw NUL byte, an escape that is cut or not hexadecimal).
[[nodiscard]] bool LParseRecordText(std::string_view text, LDataRecord* record);

// The value of the first field named name in a record text (as LParseRecordText reads it), without
// parsing the others: a list reading thousands of records' texts takes the few fields it needs.
// False, out empty, when the text has no such field.
bool LRecordTextField(std::string_view text, const char* name, LLongString& out);
// The same with the value as it is written in the text (escaped, a view into text).
bool LRecordTextWrittenField(std::string_view text, const char* name, std::string_view* written);

// The values of the first fields of count names in a record text, as LParseRecordText and the
// record's getters read them, in one pass over its pairs: found[i] tells whether the text has a
// field names[i], values[i] its value (empty when not found). False, nothing found, when the text
// is not a well-formed record text (which LParseRecordText refuses).
bool LRecordTextFields(std::string_view text, const std::string_view* names, size_t count, LLongString* values,
                       bool* found);
// The same with each value as it is written in the text (escaped, a view into text), for a reader
// that decodes only what holds escapes (LDecodeRecordTextValue).
bool LRecordTextWrittenFields(std::string_view text, const std::string_view* names, size_t count,
                              std::string_view* written, bool* found);
// A value as written in a record text, decoded as the record reads it (one without escapes as it
// stands), in place of what out held.
void LDecodeRecordTextValue(std::string_view written, LLongString& out);
// A value that LRecordTextWrittenFields found (written, found) as the record reads it, up to a
// zero byte it decodes to: written itself when it holds no escapes, else decoded into scratch
// (valid until scratch changes); "" when the text has no such field.
std::string_view LRecordTextValue(std::string_view written, bool found, LLongString& scratch);

// Appends the record file text of the record's live fields (binary fields as empty texts) to out.
void LAppendRecordText(LLongString& out, const LDataRecord& record);

// Reads key's record, applies change while its file is held under an exclusive lock, and writes
// it: one step for counters and balances. A missing file is created. False when the key is
// refused, the change declined or the save failed; nothing is then written.
[[nodiscard]] bool LChangeRecordLocked(const char* tableFolder, const char* key, LRecordChange& change);

// Adds delta to the 64-bit integer field name of key's record (a missing or empty field counts as
// defaultValue) under the record's exclusive lock and stores the sum in *result. False when the
// field holds no number (it is named in the log), the sum would overflow or the save failed;
// nothing is written then. Document numbers are taken
// with delta 1: the number handed out is *result - 1.
[[nodiscard]] bool LAddToRecordInt64(const char* tableFolder, const char* key, const char* name, int64_t delta,
                                     int64_t defaultValue, int64_t* result);

// Locked changes of many records of one table made durable together, with one sync of each
// record file and one of the folder: Stage reads a record and applies its change; Commit writes
// every result to a temporary file of the folder (a large batch's on a few threads at once), syncs
// them all, and only when all of them are on disk replaces each record by its file, under the
// record's exclusive lock, then syncs the folder. So nothing is replaced until everything is
// written. A batch of as many files as a store step that syncs whole file systems
// (kLStoreStepFileSystemSyncFrom) syncs the folder's file system once instead of each file, as
// that step does.
//
// Stage takes the record's exclusive lock and keeps it until Commit, as long as the batch's
// descriptors stay within a share of the process's open-file limit, so other writers of a staged
// record wait for the commit. The batch never waits for a lock while it holds any: when a
// record's lock is taken, it first lets go of those it holds. A record that was let go, or never
// held, is locked and read again at the commit, and so is a held one (a program that writes
// without the lock may have changed it): a record changed by another writer between Stage and
// Commit gets the change applied anew to what is there, so no other writer's change is lost.
//
// A batch belongs to one thread. The changes given to Stage must live until Commit or the
// batch's destruction; a batch destroyed without Commit removes its temporary files, lets go of
// its locks and changes nothing.
class LFileSystemSync;

class LRecordBatch {
 public:
  explicit LRecordBatch(const char* tableFolder);
  LRecordBatch(const LRecordBatch&) = delete;
  LRecordBatch& operator=(const LRecordBatch&) = delete;
  ~LRecordBatch();

  enum StageResult { kStaged, kUnchanged, kMissing, kNotARecord, kDeclined, kFailed };
  // Reads key's record and stages change for it. kUnchanged when the change leaves the file as it
  // is (nothing will be written for it); kMissing when the record has no file; kNotARecord when its
  // file is not a whole record file (one that table scans pass over); kDeclined when the change
  // declined; kFailed when the record could not be locked or read.
  [[nodiscard]] StageResult Stage(const char* key, LRecordChange& change);

  // Replaces the staged records. False, with nothing replaced, when a temporary file could not be
  // written or synced; false as well, after the others were replaced, for records that could not be locked
  // or rewritten (counted in *failed, which is set in every case when given). Records deleted
  // since they were staged are left deleted. A batch is committed once.
  [[nodiscard]] bool Commit(uint64_t* failed = nullptr);

 private:
  struct Staged;
  // Records staged's locked descriptor fd as held; Unhold hands it back (-1 when none is held).
  void Hold(Staged& staged, int fd);
  int Unhold(Staged& staged);
  // Closes the descriptors of every record held, letting go of their locks.
  void ReleaseHeldRecords();
  // Takes fd's lock (LOCK_SH or LOCK_EX): at once when it is free, else, after letting go of the
  // records held, in turn within the lock time-out. 0 when held.
  int LockWithoutHolding(int fd, int operation, const char* path);

  const char* m_tableFolder;
  // The folder's file system, watched before the first temporary file is written (null when it
  // cannot be: the files are then synced one by one).
  std::unique_ptr<LFileSystemSync> m_fileSystem;
  LList<Staged> m_staged;     // in the order they were staged
  Staged* m_last = nullptr;   // the last of them, where the next one goes
  size_t m_count = 0;
  size_t m_openFiles = 0;     // temporary files and held records open
  size_t m_heldRecords = 0;
  size_t m_fileBudget;        // the most descriptors the batch keeps open
};

// One durable step of many saves on this thread, such as everything a few recorded documents
// write. While a step is open, a save of a record (LDataRecord::SaveToTable, the locked changes,
// LAddToRecordInt64) does everything a save does but making it visible: a record whose file exists
// has its file's exclusive lock taken, merged, its change applied and the new text kept in the step,
// still holding the lock, so that no other writer can come between and a counter stays one
// read-modify-write; a record with a key but no file yet is kept as a new record, created
// exclusively at the commit. Reads of such a record on this thread (and LRecordExists) see the
// kept text. Appends that a step keeps (LKeepAppendInStoreStep) wait for the commit as well.
//
// Commit writes every kept text to a temporary file and the journal of the whole step (see
// step_journal.h), syncs them all, and only then makes them visible in the order of the saves (a record saved several times in the step takes the place of
// its last save; a new record is created at the place of its first save, with the text of its last
// save (a file made once: replacing it would cost a second file and the freeing of the first); a counter saved in an LStoreStepEarlyScope takes the place of its
// first save, with its last value, so every number it handed out is on file before anything that
// uses the number), appends in their place, then syncs each folder and each appended file once
// and releases the locks and holds, then empties the journal. A kill or a lost power at any point
// after the journal is on disk leaves a prefix of that order, which the next holder of the
// business's step lock completes from the journal; before it, nothing. A commit that fails after
// it made part of the step visible (a rename that fails) takes that part back, newest first,
// while it still holds the locks, so it leaves the records as they were unless putting one back
// fails too (then the journal stays and the step is completed at the next opening).
//
// A new record whose key another writer created between its save and the commit is merged into
// that writer's file (the step's fields win), as a later save of the same record would be; one
// saved with a change that only creates (LRecordChange::OnlyCreates) fails instead. A locked change
// of a record that has no file (a counter's first use) is not kept: it creates the record at once,
// exclusively, and outside an LStoreStepEarlyScope first commits what the step holds.
//
// A new numbered record (saved without a key, LDataRecord::CreateIn) is kept as well: it takes the
// lowest number that has no file and that the step does not keep, at its save, and is created
// exclusively at the commit; a file another writer made under that number meanwhile fails the
// commit. A numbered save with a change of its own is made at once, as below.
//
// A deletion is kept too: the record file is locked, and removed in its place at the commit.
// Every other kind of change on the thread (a key change, a batch) first commits what the step
// holds, so that what it writes comes after it, on disk too.
//
// A step is committed only by its Commit. A step that ends without it, or is abandoned, drops what
// it keeps: its locks and holds are let go, the work registered to run before its commit is not
// run, and the records, day files and appended files stay as they were, but for two kinds of
// change that are on disk already: what a commit forced on the way made visible (the step keeps
// going after it), and the counters saved in an LStoreStepEarlyScope, which are committed as the
// drop lets go of the rest, so that every number a counter handed out, to this step or to a block
// of numbers a process keeps, stays used up. A dropped step leaves no journal behind.
//
// Steps nest: only the outermost one commits. A nested step's Commit only reports how the step is
// doing; a nested step that is dropped after keeping something drops the whole outer step: the
// outer Commit then drops what the step keeps and reports failure, and no commit is forced on the
// way meanwhile (a change that would need one fails). A nested step that kept nothing (a refusal
// before any write) leaves the outer step as it is, so that a batch of operations in one step can
// pass over an operation that refused. Savepoints that drop only a nested step's saves would have
// to undo merges into records the outer step already keeps and the sums that work before the
// commit gathers; an operation is either wholly there or wholly absent either way.
//
// A step belongs to its thread; saves made after its Commit are kept again, and are dropped unless
// Commit is called again. Other threads and processes that want a record the step holds wait for
// its lock until the step is committed or dropped, so keep a step to the saves of a few actions.
// Before its first record lock the outermost step takes the step lock of the record's business and
// holds it until its Commit, so the steps of one business run one after another (a commit forced
// on the way cannot let another step take the locks in between and wait for one this step still
// needs); a step waits for it in turn, after any process that queued for a record this thread held
// in its previous step.
class LRecordStoreStep {
 public:
  LRecordStoreStep();
  LRecordStoreStep(const LRecordStoreStep&) = delete;
  LRecordStoreStep& operator=(const LRecordStoreStep&) = delete;
  // Drops what the step keeps unless Commit was called since its last save (see above).
  ~LRecordStoreStep();

  // Makes what the step holds durable. False when a kept text could not be written or synced
  // (then nothing of it replaced its record), or a rename, link, append or sync failed; false as
  // well when a commit forced earlier in the step (since its last Commit) failed, or a nested step
  // was dropped (then nothing the step kept is written). LStoreStepFailure then says why. A nested
  // step's Commit commits nothing and only reports that.
  [[nodiscard]] bool Commit();

  // Drops what the step keeps now (see above); the step stays open, and saves made after it are
  // kept again. A nested step's Abandon drops the whole outer step once it kept something.
  void Abandon();

 private:
  bool m_outer = false;
  bool m_inert = false;       // opened while a commit ran: saves then go to disk at once
  bool m_ended = false;       // a nested step committed or abandoned
  uint64_t m_changesAtStart = 0;
};

// Within this scope, the records that the open store step of this thread keeps are made visible
// at the place of their first save in the step (see LRecordStoreStep): for counters, whose numbers
// must be on disk before any record that carries one.
class LStoreStepEarlyScope {
 public:
  LStoreStepEarlyScope();
  ~LStoreStepEarlyScope();
  LStoreStepEarlyScope(const LStoreStepEarlyScope&) = delete;
  LStoreStepEarlyScope& operator=(const LStoreStepEarlyScope&) = delete;
};

// True while a store step is open on this thread and not committing.
bool LIsStoreStepOpen();

// Takes the step lock of the business that holds the file at path for the open store step of this
// thread now, as its first record lock would (held until its commit), unless the step or a quiet
// scope around it holds it already: for a step that reads a file no record lock guards (an
// append-only file) before it decides what to keep, so that no other step changes the file in
// between. False when no step is open or the lock was not granted within the record lock time-out.
[[nodiscard]] bool LTakeStoreStepLock(const char* path);

// Work summed over a store step, such as changes that many saves of the step add up: run(data) is
// called once, just before the outermost step open on this thread commits, so that what it saves
// belongs to the step (asking again with the same run and data changes nothing). False, with
// nothing kept, when no step is open (the caller then does the work at once).
// When the step is dropped instead, dropped(data) is called in place of run (when given), so that
// what run would have written is forgotten.
bool LRunBeforeStoreStepCommit(void (*run)(void*), void* data, void (*dropped)(void*) = nullptr);

// Within this scope no store step of the business commits, in any process: the scope takes the
// business's step lock (in turn, within the record lock time-out) and holds it, completing a
// journal a dead step left, so that the records this thread reads meanwhile show one state of the
// books, between two steps. For readers that gather many records into one picture (a statement);
// keep the scope to the reads. Saves outside a step are not held off. A step that this thread
// opens inside the scope runs under the held lock. Held() is false when the lock was not granted
// (the reads then go on unguarded) or when this thread already holds it (in a step or an outer
// scope, which then keeps the books still).
class LStoreQuietScope {
 public:
  explicit LStoreQuietScope(const char* businessFolder);
  ~LStoreQuietScope();
  LStoreQuietScope(const LStoreQuietScope&) = delete;
  LStoreQuietScope& operator=(const LStoreQuietScope&) = delete;
  bool Held() const { return m_held; }

 private:
  bool m_held = false;
};

// The keys of the new records that the open store step of this thread keeps for tableFolder and
// that have no file yet (table scans yield them after the files); out is emptied first.
void LListKeptNewRecords(const char* tableFolder, std::vector<std::string>& out);

// The records of tableFolder that the open store step of this thread keeps a change of: each key
// with the text the step gives it, or null for one it deletes (valid until the step changes
// again); out is emptied first. For readers of what is on disk, such as the look-up tables, to see
// what this thread sees.
void LListKeptRecords(const char* tableFolder, std::vector<std::pair<std::string, const LLongString*>>& out);

// Keeps an append of bytes to the file at path (made with mode 0600 when missing) in the open
// store step of this thread: at the commit it is written, in its place among the saves, under the
// file's exclusive lock, and synced, and counts a change of the file's folder (LNoteFileChange).
// False, with nothing kept, when no step is open; the caller then writes it itself.
[[nodiscard]] bool LKeepAppendInStoreStep(const char* path, std::string_view bytes);

// Something the open store step keeps until its next commit is done, such as a lock that must
// cover the writes the step keeps.
class LStoreStepHold {
 public:
  virtual ~LStoreStepHold() = default;
};
// Gives hold to the open store step of this thread. False, with hold destroyed at once, when no
// step is open.
bool LHoldUntilStoreStepCommit(LStoreStepHold* hold);

// Why the last commit of a store step on this thread failed, as a sentence for the user ("The disk
// holding the business is full." ...); empty when it did not fail or did not say.
const char* LStoreStepFailure();

// For the benchmark that compares a step with and without its journal only: false makes commits
// write no journal (see step_journal.h), so a kill can leave a step half done.
void LSetStoreStepJournalForBenchmark(bool on);

// Commits what the open store step of this thread keeps, if any, before a durable write that the
// record store does not make (an append to a file of another format that is not kept in the
// step), so that the write comes after the step's saves. False when that commit failed; the step
// then reports failure too.
[[nodiscard]] bool LFlushRecordStoreStep();
