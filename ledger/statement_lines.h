#pragma once
// The bank statement lines recorded into the books, so that no line is posted twice: for each
// cash account one file, StatementLines/<account>.txt in the business folder, which only ever
// grows. A store step that posts statement lines appends one line of the file for each of them in
// the step itself (LKeepAppendInStoreStep), so the lines of the file and their postings reach the
// disk together or not at all, and a kill or a power loss part-way leaves whole steps only (the
// step's journal completes or drops the append with the rest). Each line is a record text
// (record_file.h) ending in a line feed: Key (LStatementLineKey) first, then Account, Date,
// Amount, FITID, Description and Reference, the posting's reference.
//
// Books written before kept one record per line in the table BankLines, keyed alike; those
// records are read as well, and nothing is written there any more.
//
// A reader inside a store step holds the business's step lock from its read to the commit
// (Refresh takes it), so no other step can record a line in between. A reader outside a step may
// see the first part of a step that is being committed, or one a failed commit then takes back:
// it reads whole lines only, and what it finds is a hint (the reconciliation's "recorded" mark),
// never the decision to post.
//
// Thread safety: an object belongs to its thread; the file is shared with other processes through
// the store's locks.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/text/string.h"

inline constexpr const char* kStatementLinesFolder = "StatementLines";
// The table of one record per imported line that older books keep.
inline constexpr const char* kBankLinesTable = "BankLines";

// One recorded statement line.
struct LRecordedStatementLine {
  LShortString key;  // LStatementLineKey
  LShortString account;
  LShortString date;
  int64_t amount = 0;
  LShortString id;  // FITID; empty for a line without one
  LLongString description;
  LShortString reference;  // the posting's
};

// The recorded lines of one cash account, as far as they were read, with the lines this object
// keeps in the open store step.
class LRecordedStatementLines {
 public:
  LRecordedStatementLines(const char* dataFolder, const char* account);

  // Reads what the account's file gained since the last read (all of it the first time, or again
  // from its start when the file was replaced). In an open store step it first takes the step lock
  // (LTakeStoreStepLock), held to the commit. False when the file or the lock could not be had, or
  // the account gives no file name.
  [[nodiscard]] bool Refresh();

  // True when the key was read from the file, added here, or has a record in BankLines.
  bool Has(const char* key) const;

  // Counts the line as recorded and adds it to the lines KeepInStep hands to the step.
  void Add(const LRecordedStatementLine& line);
  // Keeps the lines added since the last call as one append to the account's file in the open
  // store step. True when there were none. False, with nothing kept, when no step is open or the
  // folder could not be made; the step must then be dropped.
  [[nodiscard]] bool KeepInStep();

 private:
  bool ReadFrom(int fd, off_t from, off_t size);

  std::string m_dataFolder;
  std::string m_account;
  std::string m_path;      // the account's file; empty when the account gives no name
  std::string m_oldTable;  // the BankLines table when the books have one
  std::unordered_set<std::string> m_keys;   // read from the file
  std::unordered_set<std::string> m_added;  // added here
  std::string m_pending;   // lines added, not yet kept
  off_t m_read = 0;        // where the next read of the file starts (after the last whole line)
  ino_t m_inode = 0;
  bool m_readOnce = false;
};

// Every recorded line of the account, in the order recorded: the records of BankLines first (in
// table-scan order), then the lines of the file. False when the file could not be read.
[[nodiscard]] bool LListRecordedStatementLines(const char* dataFolder, const char* account,
                                               std::vector<LRecordedStatementLine>& lines);
