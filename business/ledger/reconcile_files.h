#pragma once
// Reconciliation files: one comma-separated file per account in the folder "Reconcile" of the
// business's data folder, each line naming one reconciled ledger line by its date, reference and
// amount (in the ledger amount text). "<file>.bak" holds the file as it was before the last
// reconciliation was appended, for a rollback.
//
// File names come only from an account number that was checked (not empty, no control bytes)
// and escaped as record keys are (A-Z a-z 0-9 ! - . _ ~ kept, every other byte as %XX), so an
// account text from a form or an import can never name a file outside the folder.
//
// Appends hold the file's exclusive lock (10000 ms) and write all lines with one checked write;
// removals rewrite the file atomically under that lock. Any thread may call these functions.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/string.h"

// One reconciled ledger line.
struct LReconciledLine {
  LShortString date;
  LShortString reference;
  int64_t amount = 0;
};

// Appends the file's text of one reconciled line (three quoted fields and CR LF) to out.
void LAppendReconciledLineText(const LReconciledLine& line, std::string& out);
// Reads one line of the file's text.
void LParseReconciledLineText(const char* text, LReconciledLine& line);

// The reconciliation being finished, and the input of its report.
struct LReconciledEntry {
  LShortString date;
  LShortString reference;
  LShortString memo;
  int64_t amount = 0;
};
struct LReconciliation {
  LShortString statementDate;
  LShortString account;
  LShortString lastReconciledDate;
  LShortString previousReconciledDate;
  int64_t newStatementBalance = 0;
  int64_t calculatedBalance = 0;
  int64_t outOfBalance = 0;
  bool postponed = false;
  std::vector<LReconciledEntry> entries;
};

// The reconciliation file of an account (folder created, 0700, when missing). False, path
// empty, for an empty or unusable account number.
[[nodiscard]] bool GetReconcileFilePath(const char* dataFolder, LShortString& path, const char* account);
// The same file and its ".bak" beside it. False as above, or when the backup's name would not fit.
[[nodiscard]] bool GetReconcileFilePaths(const char* dataFolder, LShortString& path, LShortString& backup,
                                         const char* account);

// Records a reconciliation: copies the file to its ".bak" (an empty ".bak" when there is no
// file), then appends one line per reconciled line in one checked write. False when the backup or
// the append failed; the file is then as it was.
[[nodiscard]] bool AppendReconciliation(const char* dataFolder, const char* account,
                                        const std::vector<LReconciledLine>& lines);

// Rolls the last reconciliation back: the ".bak" replaces the file. False, nothing changed, when
// there is no ".bak" or the rename failed.
bool RollBackReconciliation(const char* dataFolder, const char* account);

// Reads the account's reconciled lines (empty lines skipped). False when the file exists but
// cannot be read; a missing file gives true and no lines.
bool ReadReconciledLines(const char* dataFolder, const char* account, std::vector<LReconciledLine>& lines);

// True when the account's file names a line with this date and reference (ASCII case ignored)
// and amount.
bool IsLedgerLineReconciled(const char* dataFolder, const char* account, const char* date, const char* reference,
                            int64_t amount);

// Drops from the account's file every line of this date, reference (ASCII case ignored) and
// amount, keeping the others in order. True when the file is missing or was rewritten; false when
// it could not be locked or rewritten, and it is then as it was.
bool RemoveReconciledLines(const char* dataFolder, const char* account, const char* date, const char* reference,
                           int64_t amount);
