// The reconciliation model: loading the account's rows, ticks and totals, finishing and rolling
// back in store steps, and the transactions added while reconciling. The statement side is in
// statement_matching.cpp.
#include "ledger/reconciliation.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/files/file_ops.h"
#include "foundation/formats/md5.h"
#include "foundation/store/record_file.h"
#include "foundation/store/step_files.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "ledger/bank_import.h"

namespace {

constexpr int32_t kStatementDateControl = 107;
constexpr int32_t kLedgerListControl = 113;
constexpr int32_t kRollbackControl = 130;
// "1" when a finish wrote the ".bak", "2" when a postponed one did, "0" once a rollback used it,
// each in the same store step as the file, so a ".bak" that a rollback cut off after its step left
// behind is never used twice, and rolling back a postponement leaves the dates alone.
constexpr const char* kBackupField = "ReconcileBackup";

// A missing file is a success with empty text and existed false, so an account that was never
// reconciled still loads. False means the file is there but could not be read, which callers must
// not take for an empty one.
bool ReadFileText(const char* path, std::string& text, bool& existed) {
  text.clear();
  existed = LFileExists(path);
  if (!existed) return true;
  LLongString bytes;
  if (!LReadWholeFile(path, bytes)) return false;
  text.assign(bytes.View());
  return true;
}

// Breaks at either CR or LF and drops empty pieces, so "a\r\nb" gives "a" and "b": the empty piece
// between the two marks is skipped. A last line without a line end is still passed on.
template <typename Fn>
void ForEachLine(const std::string& text, Fn fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) fn(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

// Everything that can fail is worked out in locals first, and the account's members are replaced
// together at the end, so a false return leaves the rows and totals of the account loaded before.
// The statement list is the exception: it is emptied at once, whatever the result.
bool LReconcileModel::Load(const char* description, const char* statementDate, bool force, bool clearStatement) {
  if (clearStatement) {
    m_statement.clear();
    m_matched = 0;
  }
  LShortString number, date;
  if (!LFindCashAccount(m_business, description, number) || !LCanonicalLedgerDate(statementDate, date)) return false;
  // Returning here keeps the ticks and the typed statement balance when the same account and date
  // are asked for again. After a write the caller must pass force, since neither value has changed
  // then.
  if (!force && number == m_account && date == m_statementDate) return true;
  LShortString accounts, path;
  LDataRecord account;
  if (!LOpenTable(accounts, m_business.DataFolder(), kAccountsTable, "ID") || !account.Load(accounts, number) ||
      !GetReconcileFilePath(m_business.DataFolder(), path, number))
    return false;
  std::string text;
  bool existed = false;
  if (!ReadFileText(path, text, existed)) return false;

  // The reconciled rows: the set that hides ledger lines and the sum up to the statement date.
  std::set<std::tuple<std::string, std::string, int64_t>> reconciled;
  int64_t reconciledSum = 0;
  ForEachLine(text, [&](const std::string& row) {
    LReconciledLine line;
    LParseReconciledLineText(row.c_str(), line);
    LShortString canonical;
    // Canonical dates are YYYY-MM-DD, so strcmp orders them by time. A row dated after the
    // statement date stays out of the sum but still goes into the set below.
    if (LCanonicalLedgerDate(line.date, canonical) && strcmp(canonical.c_str(), date.c_str()) <= 0)
      reconciledSum += line.amount;
    reconciled.emplace(LCanonicalLedgerDate(line.date, canonical) ? canonical.c_str() : line.date.c_str(),
                       line.reference.c_str(), line.amount);
  });

  std::vector<LReconcileLedgerRow> rows;
  int64_t moved = 0;
  LLedgerReader reader;
  for (bool more = reader.Open(m_business, "", date); more; more = reader.Next()) {
    const LLedgerLine& line = reader.Line();
    if (strcmp(line.account.c_str(), number.c_str()) != 0) continue;
    LShortString lineDate;
    if (!LCanonicalLedgerDate(line.date, lineDate) || strcmp(lineDate.c_str(), date.c_str()) > 0) continue;
    // Added before the reconciled check, because the ledger balance covers hidden and listed lines
    // alike.
    moved += line.amount;
    if (reconciled.count({lineDate.c_str(), line.reference.c_str(), line.amount})) continue;
    LReconcileLedgerRow row;
    row.date = lineDate;
    row.reference = line.reference;
    row.description = line.description;
    row.amount = line.amount;
    rows.push_back(row);
  }
  // A skipped file would leave lines out of both the list and the balance, so the load fails
  // rather than show partial totals.
  if (reader.SkippedFileCount() > 0) return false;
  // The ledger's order: by date, then as the day file holds them.
  std::stable_sort(rows.begin(), rows.end(), [](const LReconcileLedgerRow& a, const LReconcileLedgerRow& b) {
    return strcmp(a.date.c_str(), b.date.c_str()) < 0;
  });

  m_account = number;
  m_description.Assign(description);
  m_statementDate = date;
  account.GetString("LastReconciledDate", "", m_lastReconciled);
  account.GetString("PrevReconciledDate", "", m_prevReconciled);
  const int64_t opening = account.GetInt64("OpeningBalance", 0);
  // Example: opening 1000, a file row of 200, and ledger lines of 200 and 50, all dated in time.
  // The base is 1200, the ledger balance 1250, and only the 50 is listed. Before any tick the
  // calculated balance is 1200, which is 50 below the preset statement balance; ticking the row
  // brings the difference to 0.
  m_reconciledBase = opening + reconciledSum;
  m_ledgerBalance = opening + moved;
  m_newStatementBalance = m_ledgerBalance;
  // Finish compares this exact text with the file under the step lock, so it must stay as read,
  // without any normalising.
  m_fileText = std::move(text);
  m_ledger = std::move(rows);
  return true;
}

std::string LReconcileModel::LoadedState() const {
  std::string text = m_fileText;
  text.append("\n").append(m_lastReconciled.c_str()).append("\n").append(m_prevReconciled.c_str());
  // Room for 32 hex digits and the terminating null.
  char digest[33];
  LMd5String(text.data(), static_cast<int>(text.size()), digest);
  return digest;
}

// Summed anew from the ticks on each call, so code that changes a row through LedgerRows() has no
// stored total to update.
int64_t LReconcileModel::CalculatedBalance() const {
  int64_t total = m_reconciledBase;
  for (const LReconcileLedgerRow& row : m_ledger)
    if (row.ticked) total += row.amount;
  return total;
}

// A row out of range is ignored. Ticking only marks the row, while unticking goes through
// UnlinkLedgerRow so that a linked statement row is released too.
void LReconcileModel::SetLedgerTick(size_t row, bool ticked) {
  if (row >= m_ledger.size()) return;
  if (ticked) {
    m_ledger[row].ticked = true;
    m_ledger[row].colour = LReconcileColour::kGrey;
  } else {
    UnlinkLedgerRow(row);
  }
}

void LReconcileModel::SetStatementTick(size_t row, bool ticked) {
  if (row >= m_statement.size() || ticked) return;  // a statement row is ticked only by a match
  UnlinkStatementRow(row);
}

void LReconcileModel::SetAllLedgerTicks(bool ticked) {
  for (size_t i = 0; i < m_ledger.size(); ++i) SetLedgerTick(i, ticked);
}

// The balance question and the entries are settled from the loaded rows first; the lambda then
// checks the store and writes. With kAsk an unbalanced account returns a question and nothing is
// written, and the caller calls again with the chosen mode.
LOperationOutcome LReconcileModel::Finish(LReconcileFinish mode, LReconciliation& done) {
  done = LReconciliation();
  // With no account loaded the result is Saved and done stays empty.
  if (!IsLoaded()) return LOperationOutcome::Saved();
  // The same date is allowed: after 2024-03-31, a statement of 2024-03-31 passes and one of
  // 2024-03-30 is refused. An account without a last date skips the check.
  if (!m_lastReconciled.IsEmpty() && strcmp(m_statementDate.c_str(), m_lastReconciled.c_str()) < 0)
    return LOperationOutcome::Refused(kStatementDateControl, "StatementDate",
                                      "Bank statement date can not be earlier than last reconciled date.");
  const int64_t outOfBalance = OutOfBalance();
  bool postponed = false;
  if (outOfBalance != 0) {
    if (mode == LReconcileFinish::kAsk) {
      LOperationOutcome ask = LOperationOutcome::Ask(
          LQuestion::kReconcileUnbalanced,
          "The reconciliation does not balance. Would you like to postpone or continue the reconciliation process?",
          "Unbalanced", "Postpone", "Cancel");
      ask.choices.push_back({1, "Postpone"});
      ask.choices.push_back({2, "Continue"});
      return ask;
    }
    // Reached only when out of balance, so kPostpone on a balanced account finishes normally and
    // moves the dates.
    postponed = mode == LReconcileFinish::kPostpone;
  }
  // Filled before anything is written, so done describes a recorded reconciliation only if the
  // outcome is Saved.
  done.statementDate = m_statementDate;
  done.account = m_account;
  done.lastReconciledDate = m_lastReconciled;
  done.newStatementBalance = m_newStatementBalance;
  done.calculatedBalance = CalculatedBalance();
  done.outOfBalance = outOfBalance;
  done.postponed = postponed;
  std::string appended;
  for (const LReconcileLedgerRow& row : m_ledger) {
    if (!row.ticked) continue;
    done.entries.push_back({row.date, row.reference, row.description, row.amount});
    LReconciledLine line{row.date, row.reference, row.amount};
    LAppendReconciledLineText(line, appended);
  }

  LShortString path, backup, accounts;
  if (!GetReconcileFilePaths(m_business.DataFolder(), path, backup, m_account) ||
      !LOpenTable(accounts, m_business.DataFolder(), kAccountsTable, "ID"))
    return LOperationOutcome::Refused(kLedgerListControl, "Rows", "Unable to record bank statements.");
  bool changed = false;
  // The lambda's end closes the files, the step and the quiet scope before the reload below reads
  // the file again.
  const LOperationOutcome outcome = [&]() {
    // The step lock is held from the checks to the commit: another reconciliation of the
    // account is either on file already, and refused here, or waits for this one.
    LStoreQuietScope quiet(m_business.DataFolder());
    LRecordStoreStep step;
    LDataRecord account;
    if (!account.Load(accounts, m_account))
      return LOperationOutcome::Refused(kLedgerListControl, "Rows", "Unable to record bank statements.");
    LShortString last;
    account.GetString("LastReconciledDate", "", last);
    LStepFileRewrite file, copy;
    // Asked before the opens, since kCreate allows the file to come into being there.
    const bool existed = LFileExists(path);
    if (file.Open(path, LStepFileRewrite::Missing::kCreate) != LStepFileRewrite::Opened::kOpened ||
        copy.Open(backup, LStepFileRewrite::Missing::kCreate) != LStepFileRewrite::Opened::kOpened)
      return LOperationOutcome::Refused(kLedgerListControl, "Rows", "Unable to record bank statements.");
    // Both comparisons are needed: a postponed finish elsewhere adds rows but leaves the dates
    // alone, so only the text shows it.
    if (last != m_lastReconciled || file.Text() != m_fileText) {
      changed = true;
      return LOperationOutcome::Refused(
          kLedgerListControl, "Rows",
          "This account was reconciled elsewhere since its entries were listed. Nothing was recorded; the entries "
          "are listed again.");
    }
    // Without an earlier file there is no reconciliation to go back to, so the previous date is
    // left empty.
    done.previousReconciledDate = existed ? last : LShortString();
    const std::string before(file.Text());
    // The backup takes the text without the new rows, which is what Rollback puts back.
    if (!copy.Keep(before) || !file.Keep(before + appended))
      return LOperationOutcome::Refused(kLedgerListControl, "Rows", "Unable to record bank statements.");
    // Example: last date 2024-02-29, finishing 2024-03-31. Last becomes 2024-03-31 and previous
    // 2024-02-29; a rollback then sets last to 2024-02-29 and empties previous.
    if (!postponed) {
      account.SetString("LastReconciledDate", m_statementDate.c_str());
      account.SetString("PrevReconciledDate", done.previousReconciledDate.c_str());
    }
    account.SetString(kBackupField, postponed ? "2" : "1");
    // The record goes first: if its commit fails, the step is not committed.
    if (!account.Commit() || !step.Commit())
      return LOperationOutcome::NotDurable("The reconciliation could not be recorded.");
    return LOperationOutcome::Saved();
  }();
  // Other refusals skip the reload, so the user's ticks and matches survive for another try.
  if (outcome.IsSaved() || changed) (void)Load(m_description, m_statementDate, true, true);
  return outcome;
}

// Goes back one reconciliation only: the backup is used up and the previous date emptied, so
// another finish must come before the next rollback.
LOperationOutcome LReconcileModel::Rollback() {
  LShortString path, backup, accounts;
  if (!IsLoaded() || !GetReconcileFilePaths(m_business.DataFolder(), path, backup, m_account) ||
      !LOpenTable(accounts, m_business.DataFolder(), kAccountsTable, "ID"))
    return LOperationOutcome::Refused(kRollbackControl, "Rollback", "Cannot rollback further.");
  {
    LStoreQuietScope quiet(m_business.DataFolder());
    LRecordStoreStep step;
    LDataRecord account;
    if (!account.Load(accounts, m_account))
      return LOperationOutcome::Refused(kRollbackControl, "Rollback", "Cannot rollback further.");
    LShortString used;
    account.GetString(kBackupField, "", used);
    if (!LFileExists(backup) || used == "0") {
      if (used == "0") unlink(backup);  // a rollback was cut off after its step
      return LOperationOutcome::Refused(kRollbackControl, "Rollback", "Cannot rollback further.");
    }
    LStepFileRewrite copy, file;
    // The backup must exist, hence kRefuse, while the reconciliation file may be created anew from
    // it.
    if (copy.Open(backup, LStepFileRewrite::Missing::kRefuse) != LStepFileRewrite::Opened::kOpened ||
        file.Open(path, LStepFileRewrite::Missing::kCreate) != LStepFileRewrite::Opened::kOpened ||
        !file.Keep(copy.Text()))
      return LOperationOutcome::Failed("The reconciliation file could not be rolled back.");
    // Rolling back a postponed reconciliation takes its rows out; the dates of the reconciliation
    // finished before it stay.
    if (used != "2") {
      LShortString previous;
      account.GetString("PrevReconciledDate", "", previous);
      account.SetString("LastReconciledDate", previous.c_str());
      account.SetString("PrevReconciledDate", "");
    }
    account.SetString(kBackupField, "0");
    if (!account.Commit() || !step.Commit())
      return LOperationOutcome::NotDurable("The reconciliation could not be rolled back.");
  }
  // Removed only after the commit. Any earlier, a failed step would have lost the one copy of the
  // earlier text.
  unlink(backup);
  (void)Load(m_description, m_statementDate, true, true);
  return LOperationOutcome::Saved();
}

void LReconcileModel::AddTransactionPresets(bool payment, LCashTransactionValues& values) const {
  values = LCashTransactionValues();
  values.payment = payment;
  values.account = m_description;
  values.reference = payment ? "PMT[AUTO]" : "REC[AUTO]";
}

// A transaction can have several lines on the account, and each becomes its own row at the end of
// the list, outside the date order. Being ticked, the rows count in the calculated balance at once
// and are written by the next Finish; m_ledgerBalance keeps its value from Load.
void LReconcileModel::AddRecordedTransaction(const LLedgerTransaction& transaction) {
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) {
    if (strcmp(line->account.c_str(), m_account.c_str()) != 0) continue;
    LReconcileLedgerRow row;
    row.ticked = true;
    row.colour = LReconcileColour::kGrey;
    row.date = transaction.m_date;
    row.reference = transaction.m_reference;
    row.description = line->description;
    row.amount = line->amount;
    m_ledger.push_back(row);
  }
}

// The index is not checked, so it must be below StatementRows().size().
LStatementLineIdentity LReconcileModel::LineIdentity(size_t index) const {
  const LReconcileStatementRow& line = StatementRows()[index];
  LStatementLineIdentity identity;
  identity.key = line.lineKey.c_str();
  // Both keys go along because a line may be on file under either; LRecordedStatementLines::Has
  // tries the two in turn.
  identity.olderKey = line.olderKey.c_str();
  identity.account = Account();
  identity.date = line.date.c_str();
  identity.id = line.id.c_str();
  identity.description = line.description.c_str();
  identity.amount = line.amount;
  return identity;
}
