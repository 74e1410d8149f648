#pragma once
// Look-up tables of the record store: for a table, which records carry a given term (the
// customer of an invoice, the invoice numbers a payment names), so that a look-up reads what it
// returns and not the whole table.
//
// The contract between writers and readers:
//  - The record files are the only truth. A look-up table is derived from them, is never the only
//    copy of anything, and is rebuilt from the records whenever it cannot be shown current.
//  - Every change of a record file made by the record store (LDataRecord::SaveToTable and
//    everything built on it, LDeleteRecord) counts one change of its table in the table's change
//    counter, after the change is visible. Nothing a writer does, or forgets to do, can keep the
//    counter still.
//  - A table's terms are named once per process by LRegisterTableIndex. While they are named, the
//    record store keeps the table's look-up table current itself: the save holds the table's
//    index lock from before it reads the old record to after it appended the difference, and
//    stamps the table with the counter value its own change produced. The one API for writers is
//    therefore the ordinary save; no writer updates a look-up table by hand.
//  - A reader takes the index lock shared and uses the look-up table only when its stamp equals
//    the counter; a reader whose copy (below) already took in every counted change searches it
//    without the lock, as a look-up made just before the next change would. A change the table did not take in (a process that never named the terms, a
//    save that could not get the index lock, a write that failed half-way, a change in the same
//    table made while another save of this thread held the lock) leaves the stamp behind the
//    counter, and the next reader rebuilds the table by a full scan. Such a writer costs time,
//    never correctness.
//  - After a restart of the machine the counter may have lost changes that never reached the disk,
//    and a counter copied with its folder (a backup, a copied business) says nothing of the copy's
//    records; in both cases its epoch is renewed, which makes the table's look-up table stale.
//  - A table's first save that keeps it builds its look-up table, so its first reader reads no
//    record. The stamps of a table so built count its record files, and the saves keep that count:
//    the first reader of a process counts the folder's record files once and rebuilds the table
//    when they differ, so a record file placed or removed by hand before then is seen. Other than
//    that, record files changed other than through the record store (written by hand) are not seen
//    until the table's next rebuild.
//  - A look-up reads what it returns, not the whole table: the look-up file holds a base sorted by
//    term, in checked blocks that a reader finds by binary search and reads alone, followed by the
//    differences appended by saves, which a reader applies to what it found. Once the differences
//    pass a share of the base, the next reader merges them into a new base. A rebuild or a merge
//    writes the new file whole (a temporary file, synced and renamed). A file of another version,
//    or one whose header, a block it reads, or the differences fail their checks, is rebuilt,
//    never trusted.
//
// Files in the table folder (their names start with '.', so table scans never take them for
// records): ".changes" (the counter, mapped into every process that uses it) and ".lookup" (the
// look-up table).
//
// Thread safety: every function may be called from any thread. Each process keeps, of every
// look-up table it read, where its base lies and the appended differences, checked against the
// counter at every look-up; the base stays on disk. Look-ups of one table from several threads
// run at once while that copy is current.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LDataRecord;

// The terms of a record for its table's look-up table. Must only read the record (no file, no
// other record, no lock): it runs while the table's index lock is held.
using LTableIndexTerms = void (*)(const LDataRecord& record, std::vector<std::string>& terms);

// Names the terms of the tables called tableName (the last part of the table folder's path) for
// the rest of the process; null takes them back (saves then leave the look-up table behind, and
// readers rebuild it). Idempotent.
void LRegisterTableIndex(const char* tableName, LTableIndexTerms terms);

// The key order of look-ups: shorter keys first, then byte by byte (numbered records in number
// order).
bool LRecordKeyBefore(const std::string& a, const std::string& b);

// The keys of the records of tableFolder whose terms include term, in key order (shorter keys
// first, so numbered records come in number order). False, keys empty, when the table has no
// registered terms or its look-up table cannot be used (a folder that cannot be written, a lock
// not granted in time); the caller then scans the table.
[[nodiscard]] bool LFindIndexedKeys(const char* tableFolder, std::string_view term, std::vector<std::string>& keys);

// Every (term, key) of the records of tableFolder whose term starts with prefix, in term order (by
// bytes), a term's keys in key order. Reads the part of the look-up table those terms stand in.
// False, entries empty, as LFindIndexedKeys.
[[nodiscard]] bool LFindIndexedRange(const char* tableFolder, std::string_view prefix,
                                     std::vector<std::pair<std::string, std::string>>& entries);

// The entries LFindIndexedRange finds, handed to each as they are read, in no set order (mostly
// term order), each once: a reader that keeps a part of each term copies that part alone. The
// views are valid during the call only. restart is called first, and again whenever the look-up
// has to read the table anew: each's entries before it are then to be dropped. Both run while the
// look-up holds the table's locks, so they must not look up anything themselves. False as
// LFindIndexedRange (restart was then called last).
[[nodiscard]] bool LForEachIndexedEntry(const char* tableFolder, std::string_view prefix, const std::function<void()>& restart,
                                        const std::function<void(std::string_view term, std::string_view key)>& each);

// The entries LForEachIndexedEntry hands out, read in parts at once where the range is long
// (a few threads, each on a share of the blocks): restart(parts, partBytes) is called first, and
// again whenever the look-up starts over (each's entries before it are then to be dropped), with
// partBytes about the bytes of look-up text each part reads (0 when not reckoned), for a reader
// that makes room for what it keeps of them; each(part,
// term, key) is called for each part's entries while the other parts run, each part on a thread of
// its own, so it must only touch what that part owns. Every entry of part p comes before those of
// part p + 1 in the order LForEachIndexedEntry gives them; the entries the base does not have the
// last word on come in the last part, last, once the other parts are done. Neither function may
// look up anything. False as LForEachIndexedEntry.
//
// mark, when given, is set to where the reading stood in the look-up file (left unset when this
// thread's open store step holds records of the table, whose entries the file does not have).
struct LIndexTailMark;
[[nodiscard]] bool LForEachIndexedEntryInParts(
    const char* tableFolder, std::string_view prefix, const std::function<void(size_t parts, size_t partBytes)>& restart,
    const std::function<void(size_t part, std::string_view term, std::string_view key)>& each,
    LIndexTailMark* mark = nullptr);

// Where a reading of a look-up table stood: the file it read and the end of the last group of
// differences it took in, with that group's stamp. A reader that keeps what it made of the entries
// brings it up to the table's changes from there (LForEachIndexedChangeSince) rather than reading
// the whole range again.
struct LIndexTailMark {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t offset = 0;  // 0: not set
  uint64_t check = 0;
  std::string epoch;
  unsigned long long count = 0;  // the change count the reading stood for
  bool IsSet() const { return offset != 0; }
};

// Hands each(present, term, key), in the order they were made, the differences of the entries
// whose term starts with prefix that the table's saves appended since mark (present: the record
// key now has term; else no longer), and moves mark on to the table's current change count. False,
// each never called and mark unchanged, when the differences cannot be had so: the look-up file was
// rebuilt or merged since the mark, the table took a change its look-up table did not (it is then
// behind its counter), a check fails, or this thread's open store step holds records of the table;
// the caller then reads the range whole.
[[nodiscard]] bool LForEachIndexedChangeSince(
    const char* tableFolder, std::string_view prefix, LIndexTailMark& mark,
    const std::function<void(bool present, std::string_view term, std::string_view key)>& each);

// The table's change stamp: the epoch and count of its change counter, for a reader that keeps
// what it derived from the records between uses. The table gets a counter file when it has none,
// so that every later change of its records is counted. Read the stamp before reading the
// records: a change visible to that reading counted before it, or counts after it and leaves the
// kept copy behind the next stamp. False when the counter cannot be had (a folder that cannot be
// written); the caller then reads the records each time.
[[nodiscard]] bool LReadTableChangeStamp(const char* tableFolder, std::string& epoch, unsigned long long& count);

// While a scope is open on this thread, LReadTableChangeStamp of a table whose counter it already
// found reads the count of that counter at once, without looking up its file again: a loop that
// reads many records of a few tables (the rows of a list's page) looks at each counter file once.
// Every change is still seen, the count being shared by every process that maps the counter; only
// a counter file replaced during the scope (the business folder restored or moved) is not. Scopes
// nest; only the outermost one keeps counters.
class LTableStampScope {
 public:
  LTableStampScope();
  ~LTableStampScope();
  LTableStampScope(const LTableStampScope&) = delete;
  LTableStampScope& operator=(const LTableStampScope&) = delete;

 private:
  bool m_outermost;
};

// Counts one change of the table's records. Called by the record store after every record file it
// renamed, replaced, created or removed; nothing happens for a table that never had a look-up
// table (no counter file).
void LNoteTableChange(const char* tableFolder);
// Counts one change of the folder that holds the file at path, as LNoteTableChange. The writers of
// text files that are no records (LAppendToFile, LTextFileRewriter, a store step's appends and
// rewrites) call it once a change of theirs is visible, so that a folder of such files whose
// stamp a reader keeps (the ledger's day files) counts every change they make, as a table does.
void LNoteFileChange(const char* path);

// Keeps the table's look-up table current across a run of changes of its record files made one
// after another by one thread (the commit of a store step): the index lock is taken once, at
// construction, and held to the destruction; the differences of all the changes are appended
// together with one stamp by Finish (or the destructor). The caller tells each change with the
// record's former fields, which it has in hand, so that no record file is read again. Every change
// must be counted (LNoteTableChange) before it is told; a change counted but not told, or counted
// by another writer meanwhile, leaves the look-up table behind the counter, to be rebuilt by its
// next reader. Does nothing for a table without registered terms; a table that has no look-up
// table yet gets one, built from its records by Finish.
class LTableIndexChanges {
 public:
  explicit LTableIndexChanges(const char* tableFolder);
  ~LTableIndexChanges();
  LTableIndexChanges(const LTableIndexChanges&) = delete;
  LTableIndexChanges& operator=(const LTableIndexChanges&) = delete;

  // One counted change: the record file oldKey (null for a new record) held the fields of old, and
  // now newKey (null for a deletion) holds those of record. oldKey with a null old says that its
  // former fields are unknown: the look-up table is then left behind.
  void Changed(const char* oldKey, const LDataRecord* old, const char* newKey, const LDataRecord* record);
  // Appends the differences told so far with their stamp. Changes told after it leave the look-up
  // table behind. The lock stays held until the destruction.
  void Finish();
  const std::string& Folder() const { return m_folder; }

 private:
  friend class LTableIndexKeeper;
  // The lines of one change, given the old record's terms.
  void Add(const char* oldKey, const std::vector<std::string>& oldTerms, const char* newKey, const LDataRecord* record);

  std::string m_folder;
  int m_lockFd = -1;
  bool m_current = false;  // the look-up table was current when the lock was taken, and every change was told
  bool m_first = false;    // the table had no look-up table: Finish builds it
  int64_t m_records = -1;  // the record files the look-up file's last stamp counts (-1: none)
  int64_t m_recordChange = 0;  // record files added less those removed by the changes told
  LTableIndexTerms m_terms = nullptr;
  unsigned long long m_countBefore = 0;
  unsigned long long m_told = 0;   // changes told
  unsigned long long m_check = 0;  // of the look-up file's last stamp, which the appended one continues
  std::string m_lines;             // the differences told, not yet appended
};

// Keeps the table's look-up table current across one change of a record file. Made by the record
// store before the change; Begin takes the index lock once the record's file is locked (or, for a
// new record, before its file is made): a writer never waits for a record's lock while it holds an
// index lock, since a store step's commit takes the index locks while it holds its records' locks.
// Changed is called when the change is done (newKey null for a deletion, record null then too).
// The destructor releases the lock. Does nothing for a table without registered terms.
class LTableIndexKeeper {
 public:
  explicit LTableIndexKeeper(const char* tableFolder);
  LTableIndexKeeper(const LTableIndexKeeper&) = delete;
  LTableIndexKeeper& operator=(const LTableIndexKeeper&) = delete;

  // The file oldKey (null for a new record) held the record text oldText, read under its lock; a
  // null oldText for oldKey says it is unknown, and the look-up table is then left behind. Called
  // again (a save that starts over), it forgets the earlier call.
  void Begin(const char* oldKey, const std::string_view* oldText);
  void Changed(const char* newKey, const LDataRecord* record);

 private:
  std::string m_folder;
  std::unique_ptr<LTableIndexChanges> m_changes;
  std::string m_oldKey;
  std::vector<std::string> m_oldTerms;
};
