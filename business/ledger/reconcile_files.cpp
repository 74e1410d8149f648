/*
 * Turns an account number into the path of its reconciliation file, and appends, rolls back,
 * reads, searches and removes the lines kept there. The functions share no state except the files
 * themselves. Those that work on a reconciliation file get its path from GetReconcileFilePath, so
 * the account check and the escaping sit in one place. AppendReconciliation leaves the previous
 * content in the backup, which RollBackReconciliation later moves back over the file.
 * LStatementLinesPath stands apart and names a file in another folder.
 */
#include "business/ledger/reconcile_files.h"

#include <cstdio>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_file_rewrite.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/files/csv.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/files/text_file_reader.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_files.h"
#include "foundation/text/format.h"

namespace {

// The cast matters where char is signed: a byte such as 0xC3 would otherwise compare as negative
// and be refused as a control byte, and with it any account with non-ASCII letters.
bool IsUsableAccount(const char* account) {
  if (!account || !*account) return false;
  for (const char* p = account; *p; ++p)
    if (static_cast<unsigned char>(*p) < 32) return false;
  return true;
}

}  // namespace

void LParseReconciledLineText(const char* text, LReconciledLine& line) {
  LCsvFieldTokenizer fields(text);
  LShortString amount;
  // The fields are taken by position, so the order must stay that of LAppendReconciledLineText:
  // date, reference, amount.
  fields.TakeFields(&line.date, &line.reference, &amount);
  line.amount = ParseLedgerAmount(amount);
}

void LAppendReconciledLineText(const LReconciledLine& line, std::string& out) {
  LShortString amount;
  FormatLedgerAmount(line.amount, amount);
  LCsvRowWriter row;
  row.AddField(line.date);
  row.AddField(line.reference);
  row.AddField(amount);
  (void)row.EndRow(-1);
  out.append(row.Row(), row.Length());
}

bool GetReconcileFilePath(const char* dataFolder, LShortString& path, const char* account) {
  // Cleared first, so that each failure below leaves an empty path.
  path.Clear();
  LShortString folder, name;
  if (!IsUsableAccount(account) || !dataFolder || !*dataFolder || !LJoinPathIfFits(folder, dataFolder, "Reconcile"))
    return false;
  (void)LRecordFileCallTable().mkdir(folder, 0700);
  // The result of mkdir is ignored because the folder usually exists already. What counts is that
  // a directory is there now.
  if (!LDirectoryExists(folder)) return false;
  // Escaping can triple the length, as a byte outside the kept set becomes three characters. The
  // test below adds 4 for ".csv" and also refuses a name that exactly fills the buffer, since that
  // one cannot be told from a cut one.
  LAppendEscapedKey(name, account);
  // A name that was cut would be another account's file.
  if (name.Length() + 4 >= LShortString::kSize - 1) return false;
  name.Append(".csv");
  if (!LJoinPathIfFits(path, folder, name)) {
    path.Clear();
    return false;
  }
  return true;
}

bool GetReconcileFilePaths(const char* dataFolder, LShortString& path, LShortString& backup, const char* account) {
  backup.Clear();
  if (!GetReconcileFilePath(dataFolder, path, account)) return false;
  LFormatShortText(backup, "%s.bak", path.c_str());
  // The backup must be exactly four characters longer than the path. A shorter result means ".bak"
  // was cut, and the name could then even equal the file's own.
  if (backup.Length() == path.Length() + 4) return true;
  path.Clear();
  backup.Clear();
  return false;
}

bool LStatementLinesPath(const char* dataFolder, const char* account, std::string& path, std::string* folder) {
  path.clear();
  if (!dataFolder || !*dataFolder || !account || !*account) return false;
  LShortString where, name;
  LAppendRecordFileName(name, account);
  name.Append(".txt");
  if (!LJoinPathIfFits(where, dataFolder, kStatementLinesFolder)) return false;
  // The folder is handed out before the file name is joined, so it can be filled although the
  // function then returns false. Nothing is created on disk here.
  if (folder) folder->assign(where.c_str());
  LShortString file;
  if (!LJoinPathIfFits(file, where.c_str(), name.c_str())) return false;
  path.assign(file.c_str());
  return true;
}

bool AppendReconciliation(const char* dataFolder, const char* account, const std::vector<LReconciledLine>& lines) {
  LShortString path, backup;
  if (!GetReconcileFilePaths(dataFolder, path, backup, account)) return false;
  // The backup and the longer file are one store step: a crash leaves both old or both new.
  LRecordStoreStep step;
  LStepFileRewrite file, copy;
  if (file.Open(path, LStepFileRewrite::Missing::kCreate) != LStepFileRewrite::Opened::kOpened ||
      copy.Open(backup, LStepFileRewrite::Missing::kCreate) != LStepFileRewrite::Opened::kOpened)
    return false;
  // The backup receives the old text before the new lines are added to the same string. With three
  // lines in the file and two new ones, the backup holds three and the file five.
  std::string text(file.Text());
  if (!copy.Keep(text)) return false;
  for (const LReconciledLine& line : lines) LAppendReconciledLineText(line, text);
  return file.Keep(text) && step.Commit();
}

bool RollBackReconciliation(const char* dataFolder, const char* account) {
  LShortString path, backup;
  // The rename uses the backup up, so a second rollback returns false until another reconciliation
  // is appended. After an account's first reconciliation the backup is empty, and rolling back
  // leaves an empty file.
  if (!GetReconcileFilePaths(dataFolder, path, backup, account) || !LFileExists(backup))
    return false;
  // rename replaces the file in one step; both lie in the same folder.
  return LRecordFileCallTable().rename(backup, path) == 0;
}

bool ReadReconciledLines(const char* dataFolder, const char* account, std::vector<LReconciledLine>& lines) {
  lines.clear();
  LShortString path;
  if (!GetReconcileFilePath(dataFolder, path, account)) return false;
  // No file means nothing was reconciled yet, which is a success with no lines. The folder may
  // still have been created by the path lookup above.
  if (!LFileExists(path)) return true;
  LTextFileReader reader;
  if (!reader.Open(path, kLedgerWriteTimeoutMs)) return false;
  for (; reader.HasLine(); reader.NextLine()) {
    LReconciledLine line;
    LParseReconciledLineText(reader.GetLine(), line);
    lines.push_back(line);
  }
  return true;
}

bool IsLedgerLineReconciled(const char* dataFolder, const char* account, const char* date, const char* reference,
                            int64_t amount) {
  std::vector<LReconciledLine> lines;
  // False also covers a file that could not be read. The date and reference must not be null, as
  // strcasecmp reads both.
  if (!ReadReconciledLines(dataFolder, account, lines)) return false;
  for (const LReconciledLine& line : lines)
    if (strcasecmp(line.date, date) == 0 && strcasecmp(line.reference, reference) == 0 && line.amount == amount)
      return true;
  return false;
}

bool RemoveReconciledLines(const char* dataFolder, const char* account, const char* date, const char* reference,
                           int64_t amount) {
  LShortString path;
  // An account that can have no file has no lines to drop, so this counts as done, like a missing
  // file.
  if (!GetReconcileFilePath(dataFolder, path, account)) return true;
  if (!LFileExists(path)) return true;
  // The test marks the lines to drop by the same three values IsLedgerLineReconciled compares. If
  // several lines are equal in all three, they all go.
  return RewriteLedgerFileLines(
      path,
      [&](const char* text) {
        LReconciledLine line;
        LParseReconciledLineText(text, line);
        return strcasecmp(line.date, date) == 0 && strcasecmp(line.reference, reference) == 0 && line.amount == amount;
      },
      false);
}
