// Reading, comparing and checking whole transactions, then their replacement: on one day, moved
// to another day, and the completion of a move a killed process left.
#include "business/ledger/ledger_entries.h"

#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_reader.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/step_files.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"

namespace {

// Every opening of a business completes a move to another day that a dead process left: any
// process that links the ledger's replacements installs this before main runs.
const bool g_finishedAtOpening = [] {
  LProfile::SetOpenRepair([](const char* dataFolder) { (void)FinishLedgerReplacements(dataFolder); });
  return true;
}();

constexpr const char* kReplacementsTable = "LedgerReplacements";

// The reference field (the second) of a day-file line.
bool LineHasReference(const char* line, const char* reference) {
  LCsvFieldTokenizer fields(line);
  fields.Next();
  return strcasecmp(fields.Field(), reference) == 0;
}

bool LineHasReference(const LTextFileReader& reader, const char* reference) {
  return LineHasReference(reader.GetLine(), reference);
}

bool SameLine(const LLedgerLine& a, const LLedgerLine& b) {
  return a.account == b.account && a.amount == b.amount && a.date == b.date && a.description == b.description &&
         a.journal == b.journal && a.reference == b.reference && a.source == b.source && a.reserved == b.reserved;
}

void AppendLines(const LLedgerTransaction& transaction, const char* date, LStringLongTemplate<char>& text) {
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text, date);
}

// The new text of a day file, locked for the open store step until Keep hands it over.
struct LDayRewrite {
  LStepFileRewrite file;
  std::string text;
  bool Keep(LShortString& error) {
    if (file.Keep(text)) return true;
    error = "The ledger file could not be written; nothing was changed.";
    return false;
  }
};

// The day file without the lines of reference, with text added at the end, into rewrite (whose
// Keep the caller calls once everything is checked, in an open store step); taken receives the
// lines left out (with the date, reference and journal of the day). The lines kept stay byte for
// byte as they were. With expected, the lines left out must equal it. Refused (false, error set)
// when they do not, when clash names a reference whose lines are on the day already, or when the
// file could not be locked or read.
bool RewriteDay(const char* path, const char* date, const char* reference, const char* clash,
                const LStringLongTemplate<char>& text, const LLedgerTransaction* expected,
                LLedgerTransaction& taken, LDayRewrite& rewrite, LShortString& error) {
  if (rewrite.file.Open(path, LStepFileRewrite::Missing::kCreate) != LStepFileRewrite::Opened::kOpened) {
    error = "The ledger file could not be locked; nothing was changed. Try again.";
    return false;
  }
  std::string_view all = rewrite.file.Text();
  std::string& out = rewrite.text;
  out.clear();
  out.reserve(all.size() + text.Length());
  if (all.substr(0, 3) == "\xEF\xBB\xBF") {
    out.append(all.substr(0, 3));
    all.remove_prefix(3);
  }
  std::string line;
  for (size_t at = 0; at < all.size();) {
    const size_t stop = std::min(all.find_first_of("\r\n", at), all.size());
    size_t next = stop;
    if (next < all.size()) next += all.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    line.assign(all.substr(at, stop - at));
    const std::string_view whole = all.substr(at, next - at);
    at = next;
    if (line.empty()) {
      out.append(whole);
      continue;
    }
    if (reference && LineHasReference(line.c_str(), reference)) {
      LLedgerLine* parsed = new LLedgerLine;
      (void)ParseLedgerLine(*parsed, line.c_str());
      taken.m_journal = parsed->journal;
      taken.AppendLine(parsed);
      continue;
    }
    if (clash && LineHasReference(line.c_str(), clash)) {
      LFormatShortText(error,
                       "A transaction with the reference %s is already recorded on this date. Please enter a "
                       "different reference.",
                       clash);
      return false;
    }
    out.append(whole);
  }
  taken.m_date = date;
  if (reference) taken.m_reference = reference;
  if (expected && (taken.m_lines.IsEmpty() || !LedgerTransactionsEqual(taken, *expected))) {
    error = "The transaction was changed or removed meanwhile by someone else. Open it again.";
    return false;
  }
  // A last line without its line end gets one before the new lines.
  if (text.Length() && !out.empty() && out.back() != '\n' && out.back() != '\r') out.append("\r\n");
  out.append(text.View());
  return true;
}

// The balances and reconciliation files after the day files changed: the old lines out (under
// oldDate, the day they were posted under), the new ones in.
void MoveBalances(const char* dataFolder, LLedgerTransaction& old, const char* oldDate,
                  const LLedgerTransaction* replacement) {
  for (LLedgerLine* line = old.m_lines.First(); line; line = line->next) {
    (void)RemoveReconciledLines(dataFolder, line->account, oldDate, old.m_reference, line->amount);
    line->date = oldDate;
  }
  old.m_date = oldDate;
  LShortString failed;
  if (!ApplyLedgerTransactionToBalances(dataFolder, old, -1, &failed))
    LLogErrorFormat("The balance of account %s could not be updated for %s: rebuild the balances", failed.c_str(),
                    old.m_reference.c_str());
  if (replacement && !ApplyLedgerTransactionToBalances(dataFolder, *replacement, +1, &failed))
    LLogErrorFormat("The balance of account %s could not be updated for %s: rebuild the balances", failed.c_str(),
                    replacement->m_reference.c_str());
}

}  // namespace

bool ReadLedgerTransaction(const char* dataFolder, LLedgerTransaction& transaction, const char* date,
                           const char* reference) {
  transaction.FreeLines();
  LShortString path, canonical;
  if (!reference || !*reference || !LCanonicalLedgerDate(date, canonical) ||
      !GetLedgerDayFilePath(dataFolder, path, canonical))
    return false;
  auto take = [&](const char* text) {
    LLedgerLine* line = new LLedgerLine;
    (void)ParseLedgerLine(*line, text);
    transaction.m_journal = line->journal;
    transaction.AppendLine(line);
  };
  // A day file that the open store step of this thread changes is read as the step sees it.
  std::string kept;
  if (LReadStepFileText(path, kept)) {
    std::string line;
    for (size_t at = 0; at < kept.size();) {
      const size_t stop = std::min(kept.find_first_of("\r\n", at), kept.size());
      line.assign(kept, at, stop - at);
      at = stop + 1;
      if (!line.empty() && LineHasReference(line.c_str(), reference)) take(line.c_str());
    }
  } else {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    LTextFileReader reader;
    if (!reader.Open(path, kLedgerWriteTimeoutMs)) return false;
    for (; reader.HasLine(); reader.NextLine())
      if (LineHasReference(reader, reference)) take(reader.GetLine());
  }
  if (transaction.m_lines.IsEmpty()) return false;
  transaction.m_date = canonical;
  transaction.m_reference = reference;
  return true;
}

bool ReadLedgerTransaction(const LProfile& profile, LLedgerTransaction& transaction, const char* date,
                           const char* reference) {
  if (!profile.IsOpen()) {
    transaction.FreeLines();
    return false;
  }
  return ReadLedgerTransaction(profile.DataFolder(), transaction, date, reference);
}

bool LedgerTransactionsEqual(const LLedgerTransaction& a, const LLedgerTransaction& b) {
  if (!(a.m_date == b.m_date) || !(a.m_reference == b.m_reference) || !(a.m_journal == b.m_journal)) return false;
  std::vector<const LLedgerLine*> open;
  for (const LLedgerLine* line = b.m_lines.First(); line; line = line->next) open.push_back(line);
  for (const LLedgerLine* line = a.m_lines.First(); line; line = line->next) {
    auto match = open.end();
    for (auto it = open.begin(); it != open.end(); ++it)
      if (SameLine(*line, **it)) {
        match = it;
        break;
      }
    if (match == open.end()) return false;
    open.erase(match);
  }
  return open.empty();
}

bool LCheckLedgerTransaction(const char* dataFolder, const LLedgerTransaction& transaction, LShortString& error) {
  error.Clear();
  LShortString canonical;
  int year = 0, month = 0;
  if (!LCanonicalLedgerDate(transaction.m_date, canonical, &year, &month)) {
    error = "Please enter a valid date.";
    return false;
  }
  LShortString monthField;
  LFormatShortText(monthField, "Balance%d", LAccountMonthIndex(year, month));
  const char* reference = transaction.m_reference.c_str();
  if (!*reference) {
    error = "You must enter a transaction reference number.";
    return false;
  }
  if (strlen(reference) > kLedgerReferenceMaxBytes) {
    LFormatShortText(error, "The reference may be at most %d bytes long.", static_cast<int>(kLedgerReferenceMaxBytes));
    return false;
  }
  for (const char* p = reference; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) {
      error = "The reference may not contain control characters.";
      return false;
    }
  if (transaction.m_lines.IsEmpty()) {
    error = "No accounts have been applied. Please click here to add an account.";
    return false;
  }
  LShortString accounts;
  if (!LJoinPathIfFits(accounts, dataFolder, kAccountsTable)) {
    error = "The business folder cannot be used.";
    return false;
  }
  // An account is read and checked at its first line: a document's lines often share theirs.
  std::vector<const LShortString*> checked;
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) {
    const bool tooLarge = line->amount > kLedgerMaxAmount || line->amount < -kLedgerMaxAmount;
    if (!line->account.IsEmpty() &&
        std::any_of(checked.begin(), checked.end(), [line](const LShortString* a) { return *a == line->account; })) {
      if (!tooLarge) continue;
      error = "The amount is too large for the ledger.";
      return false;
    }
    LDataRecord account;
    if (line->account.IsEmpty() || !account.Load(accounts, line->account)) {
      LFormatShortText(error, "The account %s does not exist.", line->account.c_str());
      return false;
    }
    if (account.GetBool("Deleted", false)) {
      LFormatShortText(error, "The account %s is deleted. Please choose another account.", line->account.c_str());
      return false;
    }
    if (account.GetBool("Header", false)) {
      LFormatShortText(error, "The account %s is a header account, which takes no postings.", line->account.c_str());
      return false;
    }
    if (tooLarge) {
      error = "The amount is too large for the ledger.";
      return false;
    }
    // The posting refuses to move a balance field that holds no number: refused here, before
    // anything that goes with the posting is written.
    int64_t unused = 0;
    for (const char* name : {monthField.c_str(), "BalanceFirst", "TotalBalance"})
      if (!account.ReadInt64ForChange(name, 0, &unused)) {
        LFormatShortText(error, "The field %s of account %s holds no number. Rebuild the balances first.", name,
                         line->account.c_str());
        return false;
      }
    checked.push_back(&line->account);
  }
  int64_t sum = 0;
  if (!transaction.Sum(&sum) || sum != 0) {
    error = "You can only record a balanced transaction. Please add an account to apply the amount to.";
    return false;
  }
  return true;
}

bool ReplaceLedgerTransaction(const char* dataFolder, const char* oldDate, const char* oldReference,
                              const LLedgerTransaction& replacement, const LLedgerTransaction* expected,
                              LShortString& error) {
  if (!LCheckLedgerTransaction(dataFolder, replacement, error)) return false;
  (void)FinishLedgerReplacements(dataFolder);
  LShortString from, to, fromPath, toPath;
  if (!oldReference || !*oldReference || !LCanonicalLedgerDate(oldDate, from) ||
      !GetLedgerDayFilePath(dataFolder, fromPath, from)) {
    error = "The transaction to replace is not in the ledger.";
    return false;
  }
  (void)LCanonicalLedgerDate(replacement.m_date, to);
  (void)GetLedgerDayFilePath(dataFolder, toPath, to);
  // One store step (the caller's, or one of its own): the day files, the balances and whatever
  // the caller saved become visible together, journalled, so a kill leaves the old or the new
  // transaction. The step holds the books for posting until it commits.
  LRecordStoreStep step;
  {
    LBooksLock books;
    if (!books.Acquire(dataFolder, LBooksLock::kPosting) || !HoldBooksForStoreStep(dataFolder)) {
      error = kBooksInUseText;
      return false;
    }
  }
  LStringLongTemplate<char> text;
  AppendLines(replacement, to, text);
  const bool sameReference = strcasecmp(oldReference, replacement.m_reference) == 0;
  const char* clash = from == to && sameReference ? nullptr : replacement.m_reference.c_str();
  // The old transaction is compared as it is on file with the one the caller read, if given.
  LLedgerTransaction taken, none;
  const LStringLongTemplate<char> nothing;
  LDayRewrite oldDay, newDay;
  if (from == to) {
    if (!RewriteDay(fromPath, from, oldReference, clash, text, expected, taken, oldDay, error)) return false;
  } else if (!RewriteDay(fromPath, from, oldReference, nullptr, nothing, expected, taken, oldDay, error) ||
             !RewriteDay(toPath, to, nullptr, clash, text, nullptr, none, newDay, error)) {
    return false;
  }
  if (taken.m_lines.IsEmpty()) {
    error = "The transaction was changed or removed meanwhile by someone else. Open it again.";
    return false;
  }
  // Checked whole; the new day's lines come before the old day loses its own, so that a reader
  // between the two renames finds the transaction twice rather than not at all.
  if ((!(from == to) && !newDay.Keep(error)) || !oldDay.Keep(error)) return false;
  MoveBalances(dataFolder, taken, from, &replacement);
  if (!step.Commit()) {
    error = "The ledger could not be changed; nothing was changed.";
    return false;
  }
  return true;
}

int FinishLedgerReplacements(const char* dataFolder) {
  LShortString table;
  if (!LJoinPathIfFits(table, dataFolder, kReplacementsTable)) return 0;
  struct stat st;
  if (stat(table, &st) != 0) return 0;
  std::vector<std::string> keys;
  {
    LDataTableScan scan(table);
    for (; scan.Record().IsBound(); scan.Next()) keys.push_back(scan.Record().Key());
  }
  int done = 0;
  for (const std::string& key : keys) {
    LDataRecord note;
    if (!note.Load(table, key.c_str())) continue;
    LShortString oldDate, oldReference, newDate, newReference, path;
    note.GetString("OldDate", "", oldDate);
    note.GetString("OldReference", "", oldReference);
    note.GetString("NewDate", "", newDate);
    note.GetString("NewReference", "", newReference);
    note.Reset();
    LLedgerTransaction added;
    LRecordStoreStep step;
    if (ReadLedgerTransaction(dataFolder, added, newDate, newReference) &&
        GetLedgerDayFilePath(dataFolder, path, oldDate)) {
      {
        LBooksLock books;
        if (!books.Acquire(dataFolder, LBooksLock::kPosting) || !HoldBooksForStoreStep(dataFolder)) continue;
      }
      LLedgerTransaction taken;
      LShortString error;
      const LStringLongTemplate<char> nothing;
      LDayRewrite day;
      if (!RewriteDay(path, oldDate, oldReference, nullptr, nothing, nullptr, taken, day, error) || !day.Keep(error))
        continue;
      // Old lines still on file mean the killed writer moved no balance yet.
      if (!taken.m_lines.IsEmpty()) MoveBalances(dataFolder, taken, oldDate, &added);
    }
    if (LDeleteRecord(table, key.c_str()) && step.Commit()) ++done;
  }
  return done;
}
