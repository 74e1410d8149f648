#include "business/ledger/ledger_files.h"

#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/ledger_file_rewrite.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/files/csv.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_files.h"
#include "foundation/text/format.h"

namespace {

// True when the account's record exists and every balance field a posting in monthIndex moves
// holds a number; otherwise error says why and nothing may be written.
bool CheckAccountBalances(const char* accounts, const char* account, int32_t monthIndex, const char* reference,
                          LShortString& error) {
  LDataRecord record;
  if (!record.Load(accounts, account)) {
    LFormatShortText(error, "The account %s of transaction %s does not exist.", account, reference);
    return false;
  }
  LShortString month;
  LFormatShortText(month, "Balance%d", monthIndex);
  int64_t unused = 0;
  for (const char* name : {month.c_str(), "BalanceFirst", "TotalBalance"}) {
    if (!record.ReadInt64ForChange(name, 0, &unused)) {
      LFormatShortText(error, "The field %s of account %s holds no number; transaction %s was not posted.", name,
                       account, reference);
      record.Reset();
      return false;
    }
  }
  record.Reset();
  return true;
}

// Reads 1 to 4 digits; false for none or more.
bool ReadNumber(const char*& p, int maxDigits, int* value) {
  int n = 0, v = 0;
  while (*p >= '0' && *p <= '9') {
    if (++n > maxDigits) return false;
    v = v * 10 + (*p++ - '0');
  }
  *value = v;
  return n > 0;
}

}  // namespace

bool LCanonicalLedgerDate(const char* text, LShortString& out, int* yearOut, int* monthOut, int* dayOut) {
  out.Clear();
  if (!text) return false;
  const char* p = text;
  int year = 0, month = 0, day = 0;
  if (!ReadNumber(p, 4, &year) || *p++ != '-') return false;
  if (!ReadNumber(p, 2, &month) || *p++ != '-') return false;
  if (!ReadNumber(p, 2, &day) || *p != 0) return false;
  if (year < 1970 || year > 2999 || month < 1 || month > 12 || day < 1 || day > LGetDaysInMonth(year, month))
    return false;
  LFormatShortText(out, "%.4d-%.2d-%.2d", year, month, day);
  if (yearOut) *yearOut = year;
  if (monthOut) *monthOut = month;
  if (dayOut) *dayOut = day;
  return true;
}

bool GetLedgerFolder(const char* dataFolder, LShortString& path) {
  if (!dataFolder || !*dataFolder || !LJoinPathIfFits(path, dataFolder, "Ledger")) {
    path.Clear();
    return false;
  }
  // Looked at first: every posting asks for the folder, which is made once.
  if (LDirectoryExists(path)) return true;
  (void)LRecordFileCallTable().mkdir(path, 0700);
  if (!LDirectoryExists(path)) {
    path.Clear();
    return false;
  }
  return true;
}

bool GetLedgerDayFilePath(const char* dataFolder, LShortString& path, const char* date) {
  LShortString canonical, folder;
  path.Clear();
  if (!LCanonicalLedgerDate(date, canonical) || !GetLedgerFolder(dataFolder, folder)) return false;
  canonical.Append(".csv");
  if (!LJoinPathIfFits(path, folder, canonical)) {
    path.Clear();
    return false;
  }
  return true;
}

namespace {

// The books lock held for the open store step of this thread, for the business whose folder it
// names; released when the step commits.
thread_local const char* t_stepBooksFolder = nullptr;

class LStepBooksHold : public LStoreStepHold {
 public:
  LBooksLock lock;
  LShortString folder;
  ~LStepBooksHold() override {
    if (t_stepBooksFolder == folder.c_str()) t_stepBooksFolder = nullptr;
  }
};

}  // namespace

bool HoldBooksForStoreStep(const char* dataFolder) {
  if (!LIsStoreStepOpen()) return false;
  if (t_stepBooksFolder && strcmp(t_stepBooksFolder, dataFolder) == 0) return true;
  auto hold = std::make_unique<LStepBooksHold>();
  if (!hold->lock.Acquire(dataFolder, LBooksLock::kPosting, 0)) return false;
  hold->folder = dataFolder;
  const char* folder = hold->folder.c_str();
  if (!LHoldUntilStoreStepCommit(hold.release())) return false;
  t_stepBooksFolder = folder;
  return true;
}

bool AppendLedgerTransactionLines(const char* dataFolder, const LLedgerTransaction& transaction) {
  LShortString path, date;
  if (!LCanonicalLedgerDate(transaction.m_date, date) || !GetLedgerDayFilePath(dataFolder, path, date)) return false;
  LStringLongTemplate<char> text;
  // Every line carries the date in its stored form, whatever form the caller typed it in.
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text, date);
  if (text.IsEmpty()) return true;
  // In an open store step the lines wait for its commit, in their place after the reference
  // counter's step, while the step holds the books for posting: a balance rebuild then runs
  // wholly before the step's lines and balance moves or wholly after them.
  if (HoldBooksForStoreStep(dataFolder) && LKeepAppendInStoreStep(path, text.View())) return true;
  // Otherwise the step's saves reach the disk before these lines.
  if (!LFlushRecordStoreStep()) return false;
  return LAppendToFile(LRecordFileCallTable(), path, text.c_str(), text.Length(), kLedgerWriteTimeoutMs);
}

namespace {

// True when no line of the day file of date has the transaction's reference, as the open store
// step sees the file. Reading it through a step rewrite takes the business's step lock, which the
// step then holds to its commit: another process's step, and so its check of the same day, comes
// wholly before this one or wholly after its commit, when the lines kept now are in the file.
// False with error set, and *taken when the reference is there.
bool ReferenceIsNewOnDay(const char* dataFolder, const LLedgerTransaction& transaction, const char* date,
                         LShortString& error, bool* taken) {
  LShortString path;
  LStepFileRewrite day;  // only read: destroyed without Keep, it lets the file's lock go
  if (!GetLedgerDayFilePath(dataFolder, path, date) ||
      day.Open(path, LStepFileRewrite::Missing::kCreate) != LStepFileRewrite::Opened::kOpened) {
    LFormatShortText(error, "The ledger file of %s could not be read; transaction %s was not posted.", date,
                     transaction.m_reference.c_str());
    return false;
  }
  const std::string_view text = day.Text();
  const char* reference = transaction.m_reference.c_str();
  // Most lines do not hold the reference anywhere: only the others are split into fields. (A
  // quote in the reference is doubled in the file: every line is split then.)
  const bool quoted = strchr(reference, '"') != nullptr;
  std::string line;
  for (size_t at = 0; at < text.size();) {
    const size_t stop = std::min(text.find_first_of("\r\n", at), text.size());
    line.assign(text.substr(at, stop - at));
    at = stop + 1;
    if (line.empty() || (!quoted && !strcasestr(line.c_str(), reference))) continue;
    LCsvFieldTokenizer fields(line.c_str());
    fields.Next();  // the reference is the second field
    if (strcasecmp(fields.Field(), reference) == 0) {
      if (taken) *taken = true;
      LFormatShortText(error, "The ledger already has a transaction %s on %s; it was not changed.",
                       transaction.m_reference.c_str(), date);
      return false;
    }
  }
  return true;
}

// The checks of a posting that need nothing on disk: its date (canonical, year and month set),
// an account on every line, amounts within the ledger's bound, debits equal to credits. False
// with error saying which.
bool CheckPostedLines(const LLedgerTransaction& transaction, LShortString& canonical, int& year, int& month,
                      LShortString& error) {
  if (!LCanonicalLedgerDate(transaction.m_date, canonical, &year, &month)) {
    LFormatShortText(error, "The transaction %s has no valid date (\"%s\").", transaction.m_reference.c_str(),
                     transaction.m_date.c_str());
    return false;
  }
  int index = 0;
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) {
    ++index;
    if (line->account.IsEmpty()) {
      LFormatShortText(error, "Line %d of transaction %s (\"%s\") has no account: set up the missing account first.",
                       index, transaction.m_reference.c_str(), line->description.c_str());
      return false;
    }
    if (line->amount > kLedgerMaxAmount || line->amount < -kLedgerMaxAmount) {
      LFormatShortText(error, "Line %d of transaction %s has an amount too large for the ledger.", index,
                       transaction.m_reference.c_str());
      return false;
    }
  }
  // Double entry: the debits equal the credits, or nothing is posted.
  int64_t sum = 0;
  if (!transaction.Sum(&sum) || sum != 0) {
    LShortString amount("beyond the largest amount");
    if (sum != 0) FormatLedgerAmount(sum, amount);
    LFormatShortText(error, "Transaction %s does not balance: its lines sum to %s instead of zero. It was not posted.",
                     transaction.m_reference.c_str(), amount.c_str());
    return false;
  }
  return true;
}

bool TakePostingBooksLock(LBooksLock& books, const char* dataFolder, const char* reference, LShortString& error) {
  if (books.Acquire(dataFolder, LBooksLock::kPosting)) return true;
  LFormatShortText(error,
                   "The books are in use by a balance rebuild or an account number change; transaction %s was "
                   "not posted. Try again when it has finished.",
                   reference);
  return false;
}

// PostLedgerTransaction, and with once PostNewLedgerTransaction.
bool PostTransaction(const char* dataFolder, const LLedgerTransaction& transaction, LShortString& error, bool once,
                     bool* taken) {
  error.Clear();
  if (taken) *taken = false;
  if (transaction.m_lines.IsEmpty()) return true;
  LShortString canonical;
  int year = 0, month = 0;
  if (!CheckPostedLines(transaction, canonical, year, month, error)) return false;
  LShortString accounts;
  if (!LJoinPathIfFits(accounts, dataFolder, kAccountsTable)) {
    error = "The business folder cannot be used.";
    return false;
  }
  // A posting of a new reference is checked and written in a store step: the caller's, or one of
  // its own that commits on return.
  std::unique_ptr<LRecordStoreStep> step;
  if (once) step = std::make_unique<LRecordStoreStep>();
  // Postings share the books lock from the append to the last balance move, so a balance rebuild
  // runs either wholly before or wholly after this transaction.
  LBooksLock books;
  if (!TakePostingBooksLock(books, dataFolder, transaction.m_reference, error)) return false;
  // Each account once: a document's lines mostly share their accounts.
  std::vector<const LShortString*> checked;
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) {
    if (std::any_of(checked.begin(), checked.end(), [&](const LShortString* a) { return *a == line->account; }))
      continue;
    if (!CheckAccountBalances(accounts, line->account, LAccountMonthIndex(year, month), transaction.m_reference, error))
      return false;
    checked.push_back(&line->account);
  }
  if (once && !ReferenceIsNewOnDay(dataFolder, transaction, canonical.c_str(), error, taken)) return false;
  if (!AppendLedgerTransactionLines(dataFolder, transaction)) {
    LFormatShortText(error, "The ledger file of %s could not be written; transaction %s was not posted.",
                     canonical.c_str(), transaction.m_reference.c_str());
    return false;
  }
  LShortString failedAccount;
  if (!ApplyLedgerTransactionToBalances(dataFolder, transaction, +1, &failedAccount)) {
    LFormatShortText(error,
                     "Transaction %s is in the ledger, but the balance of account %s could not be updated: "
                     "rebuild the balances.",
                     transaction.m_reference.c_str(), failedAccount.c_str());
    return false;
  }
  if (step && !step->Commit()) {
    LFormatShortText(error, "Transaction %s could not be written to disk.", transaction.m_reference.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool PostLedgerTransactionsInStep(const char* dataFolder, const std::vector<const LLedgerTransaction*>& transactions,
                                  LShortString& error) {
  error.Clear();
  if (!LIsStoreStepOpen()) {
    error = "The transactions were not posted: no store step is open.";
    return false;
  }
  LShortString accounts;
  if (!LJoinPathIfFits(accounts, dataFolder, kAccountsTable)) {
    error = "The business folder cannot be used.";
    return false;
  }
  // Every check first, each account's record once for all the months it is posted in; the lines
  // of each day gathered for one append.
  struct Posted {
    std::vector<int32_t> months;
    const char* reference;  // of the first transaction that posts to it
  };
  std::map<std::string, Posted> byAccount;
  std::map<std::string, LStringLongTemplate<char>> dayLines;
  const char* firstReference = nullptr;
  for (const LLedgerTransaction* transaction : transactions) {
    if (transaction->m_lines.IsEmpty()) continue;
    LShortString canonical;
    int year = 0, month = 0;
    if (!CheckPostedLines(*transaction, canonical, year, month, error)) return false;
    if (!firstReference) firstReference = transaction->m_reference.c_str();
    const int32_t index = LAccountMonthIndex(year, month);
    LStringLongTemplate<char>& text = dayLines[canonical.c_str()];
    for (const LLedgerLine* line = transaction->m_lines.First(); line; line = line->next) {
      Posted& posted = byAccount.try_emplace(line->account.c_str(), Posted{{}, transaction->m_reference.c_str()})
                           .first->second;
      if (std::find(posted.months.begin(), posted.months.end(), index) == posted.months.end())
        posted.months.push_back(index);
      FormatLedgerLine(*line, text, canonical);
    }
  }
  if (!firstReference) return true;
  LBooksLock books;
  if (!TakePostingBooksLock(books, dataFolder, firstReference, error)) return false;
  for (const auto& [account, posted] : byAccount)
    for (int32_t index : posted.months)
      if (!CheckAccountBalances(accounts, account.c_str(), index, posted.reference, error)) return false;
  // The lines wait for the step's commit while it holds the books for posting, as one
  // transaction's do.
  if (!HoldBooksForStoreStep(dataFolder)) {
    LFormatShortText(error, "The books could not be held for posting; transaction %s was not posted.", firstReference);
    return false;
  }
  for (const auto& [date, text] : dayLines) {
    LShortString path;
    if (!GetLedgerDayFilePath(dataFolder, path, date.c_str()) || !LKeepAppendInStoreStep(path, text.View())) {
      LFormatShortText(error, "The ledger file of %s could not be written; the transactions were not posted.",
                       date.c_str());
      return false;
    }
  }
  LShortString failedAccount;
  if (!ApplyLedgerTransactionsToBalances(dataFolder, transactions, +1, &failedAccount)) {
    LFormatShortText(error, "The balance of account %s could not be updated; the transactions were not posted.",
                     failedAccount.c_str());
    return false;
  }
  return true;
}

bool PostLedgerTransaction(const char* dataFolder, const LLedgerTransaction& transaction, LShortString& error) {
  return PostTransaction(dataFolder, transaction, error, false, nullptr);
}

bool PostLedgerTransaction(const LProfile& profile, const LLedgerTransaction& transaction, LShortString& error) {
  if (!profile.IsOpen()) {
    error = "No business is open.";
    return false;
  }
  return PostLedgerTransaction(profile.DataFolder(), transaction, error);
}

bool PostNewLedgerTransaction(const LProfile& profile, const LLedgerTransaction& transaction, LShortString& error,
                              bool* taken) {
  if (taken) *taken = false;
  if (!profile.IsOpen()) {
    error = "No business is open.";
    return false;
  }
  return PostTransaction(profile.DataFolder(), transaction, error, true, taken);
}

bool EditLedgerFileLines(const char* path, const std::function<bool(const char* line, std::string& replacement)>& edit,
                         bool mustChange) {
  // Outside a store step the rewrite is a step of its own.
  std::unique_ptr<LRecordStoreStep> own;
  if (!LIsStoreStepOpen()) own = std::make_unique<LRecordStoreStep>();
  LStepFileRewrite kept;
  if (kept.Open(path, LStepFileRewrite::Missing::kRefuse) != LStepFileRewrite::Opened::kOpened) return false;
  int changed = 0;
  const std::string_view text = kept.Text();
  std::string next, line, replacement;
  next.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view raw = text.substr(at, end - at);
    at = end;
    line.assign(raw);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty()) continue;
    replacement.clear();
    const bool edited = edit(line.c_str(), replacement);
    if (edited) ++changed;
    const std::string_view out = edited ? std::string_view(replacement) : raw;
    if (out.empty()) continue;
    next.append(out);
    if (next.back() != '\n') next.push_back('\n');
  }
  if (changed == 0 && mustChange) return false;
  return kept.Keep(next) && (!own || own->Commit());
}

bool RewriteLedgerFileLines(const char* path, const std::function<bool(const char* line)>& drop, bool mustDrop) {
  return EditLedgerFileLines(
      path, [&drop](const char* line, std::string&) { return drop(line); }, mustDrop);
}

bool TakeLedgerTransactionFromDayFile(const char* dataFolder, LLedgerTransaction& transaction, const char* date,
                                      const char* reference) {
  LShortString path, canonical;
  if (!reference || !*reference || !LCanonicalLedgerDate(date, canonical) ||
      !GetLedgerDayFilePath(dataFolder, path, canonical))
    return false;
  struct stat st;
  if (stat(path, &st) != 0) return false;  // no day file: nothing to take, and none is made
  // In a step the lines leave with the step's other changes, while it holds the books.
  if (LIsStoreStepOpen() && !HoldBooksForStoreStep(dataFolder)) return false;
  LLedgerTransaction taken;
  const bool rewritten = RewriteLedgerFileLines(
      path,
      [&](const char* line) {
        LCsvFieldTokenizer fields(line);
        fields.Next();  // the reference is the second field
        if (strcasecmp(fields.Field(), reference) != 0) return false;
        LLedgerLine* parsed = new LLedgerLine;
        (void)ParseLedgerLine(*parsed, line);
        taken.AppendLine(parsed);
        return true;
      },
      true);
  if (!rewritten || taken.m_lines.IsEmpty()) return false;
  transaction.m_lines = std::move(taken.m_lines);
  transaction.m_date = canonical;
  transaction.m_reference = reference;
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) transaction.m_journal = line->journal;
  return true;
}

bool UnpostLedgerTransaction(const char* dataFolder, const char* date, const char* reference) {
  LBooksLock books;
  if (!books.Acquire(dataFolder, LBooksLock::kPosting)) {
    LLogErrorFormat("Transaction %s of %s was not removed: the books lock was not granted", reference ? reference : "",
                    date ? date : "");
    return false;
  }
  LLedgerTransaction transaction;
  if (!TakeLedgerTransactionFromDayFile(dataFolder, transaction, date, reference)) return false;
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next)
    (void)RemoveReconciledLines(dataFolder, line->account, transaction.m_date, transaction.m_reference, line->amount);
  // Every line is taken off under the transaction's date, which is the day it was posted under.
  for (LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) line->date = transaction.m_date;
  (void)ApplyLedgerTransactionToBalances(dataFolder, transaction, -1, nullptr);
  transaction.FreeLines();
  return true;
}

bool UnpostLedgerTransaction(const LProfile& profile, const char* date, const char* reference) {
  return profile.IsOpen() && UnpostLedgerTransaction(profile.DataFolder(), date, reference);
}

namespace {

struct JournalKeys {
  const char* name;
  const char* prefixKey;
  const char* prefixDefault;
  const char* counterKey;
};

const JournalKeys& KeysOf(LLedgerJournal journal) {
  static const JournalKeys kKeys[] = {
      {"Sales", "RefPrefixSales", "SLS", "RefNumberSales"},
      {"Receipts", "RefPrefixReceipt", "REC", "RefNumberReceipt"},
      {"Purchases", "RefPrefixPurchases", "PRC", "RefNumberPurchases"},
      {"Payments", "RefPrefixPayment", "PMT", "RefNumberPayment"},
      {"General", "RefPrefixGenJournal", "GJ", "RefNumberGenJournal"},
  };
  return kKeys[static_cast<int>(journal)];
}

}  // namespace

const char* LedgerJournalName(LLedgerJournal journal) { return KeysOf(journal).name; }

bool LedgerJournalFromName(const char* name, LLedgerJournal* journal) {
  for (LLedgerJournal j : {LLedgerJournal::kSales, LLedgerJournal::kReceipts, LLedgerJournal::kPurchases,
                           LLedgerJournal::kPayments, LLedgerJournal::kGeneral}) {
    if (name && strcmp(name, KeysOf(j).name) == 0) {
      *journal = j;
      return true;
    }
  }
  return false;
}

void ReadLedgerJournalPrefix(const char* dataFolder, LLedgerJournal journal, LShortString& prefix) {
  const JournalKeys& keys = KeysOf(journal);
  LShortString misc;
  LDataRecord options;
  if (LOpenTable(misc, dataFolder, kMiscTable, "ID") && options.Load(misc, kMiscOptions))
    options.GetString(keys.prefixKey, keys.prefixDefault, prefix);
  else
    prefix = keys.prefixDefault;
  options.Reset();
}

bool TakeLedgerReferenceNumber(const char* dataFolder, LLedgerJournal journal, int64_t* number) {
  LShortString misc;
  if (!LOpenTable(misc, dataFolder, kMiscTable, "ID")) return false;
  int64_t next = 0;
  // Every reference handed out is on disk before the lines that carry it.
  LStoreStepEarlyScope early;
  if (!LAddToRecordInt64(misc, kMiscOptions, KeysOf(journal).counterKey, 1, 10000, &next)) return false;
  *number = next - 1;
  return true;
}

namespace {

// Takes count references of the journal's counter: the last is next - 1, the first next - count;
// prefix is the journal's reference prefix.
bool TakeLedgerReferences(const char* dataFolder, LLedgerJournal journal, size_t count, int64_t* next,
                          LShortString& prefix) {
  if (count > static_cast<size_t>(INT32_MAX)) return false;
  LShortString misc;
  if (!LOpenTable(misc, dataFolder, kMiscTable, "ID")) return false;
  {
    // Every reference handed out is on disk before the lines that carry it.
    LStoreStepEarlyScope early;
    if (!LAddToRecordInt64(misc, kMiscOptions, KeysOf(journal).counterKey, static_cast<int64_t>(count), 10000, next))
      return false;
  }
  ReadLedgerJournalPrefix(dataFolder, journal, prefix);
  return true;
}

}  // namespace

bool NewLedgerReferences(const char* dataFolder, LLedgerJournal journal, size_t count,
                         std::vector<LShortString>& references) {
  references.clear();
  if (count == 0) return true;
  int64_t next = 0;
  LShortString prefix;
  if (!TakeLedgerReferences(dataFolder, journal, count, &next, prefix)) return false;
  references.resize(count);
  for (size_t i = 0; i < count; ++i)
    LFormatShortText(references[i], "%s%lld", prefix.c_str(), static_cast<long long>(next - static_cast<int64_t>(count - i)));
  return true;
}

bool NewLedgerReference(const char* dataFolder, LLedgerJournal journal, LShortString& reference) {
  reference.Clear();
  int64_t next = 0;
  LShortString prefix;
  if (!TakeLedgerReferences(dataFolder, journal, 1, &next, prefix)) return false;
  LFormatShortText(reference, "%s%lld", prefix.c_str(), static_cast<long long>(next - 1));
  return true;
}
