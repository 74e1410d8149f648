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
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/text/string.h"

// The table of one record per imported line that older books keep.
inline constexpr const char* kBankLinesTable = "BankLines";

struct LBankStatement;

// The bank account a statement is of, as the lines' keys take it: its BANKID and ACCTID ("" for a
// statement that names neither, such as a CSV file).
void LStatementAccountOf(const LBankStatement& statement, LShortString& out);

// The key of a recorded statement line: a digest of what identifies it within its cash account's
// file. With a FITID that is the statement's bank account (statementAccount) with the FITID, as a
// bank gives a FITID once per account only; without one its date, amount, description and ordinal
// (the count of equal lines up to it in the file's list order, from 1). The ledger account is no
// part of it, so the key outlives a change of the account's number.
void LStatementLineKey(const char* statementAccount, const char* date, const char* id, const char* description,
                       int64_t amount, int ordinal, LShortString& key);
// The key books written before gave the same line: a digest of the ledger account number and the
// FITID (without the bank account), or of the account number and the line's date, amount,
// description and ordinal. Lines recorded under it are still found.
void LOlderStatementLineKey(const char* account, const char* date, const char* id, const char* description,
                            int64_t amount, int ordinal, LShortString& key);

// A set of line keys as compact as they allow: a key of 32 lower-case hexadecimal digits (each
// key LStatementLineKey and LOlderStatementLineKey make) is held in 16 bytes, any other as text.
class LStatementLineKeySet {
 public:
  void Insert(std::string_view key);
  void Erase(std::string_view key);
  bool Contains(std::string_view key) const;
  void Clear();

 private:
  struct Digest {
    uint64_t high = 0, low = 0;
    bool operator==(const Digest& other) const { return high == other.high && low == other.low; }
  };
  struct DigestHash {
    size_t operator()(const Digest& digest) const noexcept { return static_cast<size_t>(digest.low ^ digest.high); }
  };
  static bool DigestOf(std::string_view key, Digest& digest);

  std::unordered_set<Digest, DigestHash> m_digests;
  std::unordered_set<std::string> m_texts;
};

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

  // True when key or olderKey was read from the file, added here, or has a record in BankLines. A
  // line of the file under the older key of the account's earlier number counts as recorded
  // under the older key of its number now.
  bool Has(const char* key, const char* olderKey) const;

  // Counts the line as recorded and adds it to the lines KeepInStep hands to the step.
  void Add(const LRecordedStatementLine& line);
  // Keeps the lines added since the last call as one append to the account's file in the open
  // store step. True when there were none. False, with nothing kept, when no step is open or the
  // folder could not be made; the step must then be dropped.
  [[nodiscard]] bool KeepInStep();

 private:
  bool ReadFrom(int fd, off_t from, off_t size);
  void KeepOlderKeyOfRenumbered(std::string_view line, std::string_view key);

  std::string m_dataFolder;
  std::string m_account;
  std::string m_path;      // the account's file; empty when the account gives no name
  std::string m_oldTable;  // the BankLines table when the books have one
  LStatementLineKeySet m_keys;   // read from the file
  LStatementLineKeySet m_added;  // added here and not read back from the file yet
  std::string m_pending;   // lines added, not yet kept
  off_t m_read = 0;        // where the next read of the file starts (after the last whole line)
  ino_t m_inode = 0;
  bool m_readOnce = false;
};

// Every recorded line of the account, in the order recorded: the records of BankLines first (in
// table-scan order), then the lines of the file. False when the file could not be read.
[[nodiscard]] bool LListRecordedStatementLines(const char* dataFolder, const char* account,
                                               std::vector<LRecordedStatementLine>& lines);
