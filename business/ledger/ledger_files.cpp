#include "business/ledger/ledger_files.h"

#include <strings.h>
#include <sys/stat.h>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/files/csv.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/files/text_file_rewriter.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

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
  mkdir(path, 0700);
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

bool AppendLedgerTransactionLines(const char* dataFolder, const LLedgerTransaction& transaction) {
  LShortString path;
  if (!GetLedgerDayFilePath(dataFolder, path, transaction.m_date)) return false;
  LStringLongTemplate<char> text;
  for (const LLedgerLine* line = transaction.m_lines; line; line = line->next) FormatLedgerLine(*line, text);
  if (text.IsEmpty()) return true;
  return LAppendToFile(path, text.c_str(), text.Length(), kLedgerWriteTimeoutMs);
}

bool PostLedgerTransaction(const char* dataFolder, const LLedgerTransaction& transaction, LShortString& error) {
  error.Clear();
  if (!transaction.m_lines) return true;
  LShortString canonical;
  if (!LCanonicalLedgerDate(transaction.m_date, canonical)) {
    LFormatShortText(error, "The transaction %s has no valid date (\"%s\").", transaction.m_reference.c_str(),
                     transaction.m_date.c_str());
    return false;
  }
  LShortString accounts;
  if (!LJoinPathIfFits(accounts, dataFolder, kAccountsTable)) {
    error = "The business folder cannot be used.";
    return false;
  }
  int index = 0;
  for (const LLedgerLine* line = transaction.m_lines; line; line = line->next) {
    ++index;
    if (line->account.IsEmpty()) {
      LFormatShortText(error, "Line %d of transaction %s (\"%s\") has no account: set up the missing account first.",
                       index, transaction.m_reference.c_str(), line->description.c_str());
      return false;
    }
    if (!LRecordExists(accounts, line->account)) {
      LFormatShortText(error, "The account %s of transaction %s does not exist.", line->account.c_str(),
                       transaction.m_reference.c_str());
      return false;
    }
    if (line->amount > kLedgerMaxAmount || line->amount < -kLedgerMaxAmount) {
      LFormatShortText(error, "Line %d of transaction %s has an amount too large for the ledger.", index,
                       transaction.m_reference.c_str());
      return false;
    }
  }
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
  return true;
}

bool PostLedgerTransaction(const LProfile& business, const LLedgerTransaction& transaction, LShortString& error) {
  if (!business.IsOpen()) {
    error = "No business is open.";
    return false;
  }
  return PostLedgerTransaction(business.DataFolder(), transaction, error);
}

bool TakeLedgerTransactionFromDayFile(const char* dataFolder, LLedgerTransaction& transaction, const char* date,
                                      const char* reference) {
  LShortString path, canonical;
  if (!reference || !*reference || !LCanonicalLedgerDate(date, canonical) ||
      !GetLedgerDayFilePath(dataFolder, path, canonical))
    return false;
  struct stat st;
  if (stat(path, &st) != 0) return false;  // no day file: nothing to take, and none is made
  LTextFileRewriter rewriter;
  if (!rewriter.Open(path, kLedgerWriteTimeoutMs)) return false;
  LLedgerTransaction taken;
  for (; rewriter.HasLine(); rewriter.NextLine()) {
    LCsvFieldTokenizer fields(rewriter.Reader());
    fields.Next();  // the reference is the second field
    if (strcasecmp(fields.Field(), reference) != 0) {
      rewriter.KeepLine();
      continue;
    }
    LLedgerLine* line = new LLedgerLine;
    (void)ParseLedgerLine(*line, rewriter.Reader());
    taken.AppendLine(line);
    rewriter.SkipLine();
  }
  if (!taken.m_lines || !rewriter.Commit()) return false;
  transaction.FreeLines();
  transaction.m_lines = taken.m_lines;
  taken.m_lines = nullptr;
  transaction.m_date = canonical;
  transaction.m_reference = reference;
  for (const LLedgerLine* line = transaction.m_lines; line; line = line->next) transaction.m_journal = line->journal;
  return true;
}

bool UnpostLedgerTransaction(const char* dataFolder, const char* date, const char* reference) {
  LLedgerTransaction transaction;
  if (!TakeLedgerTransactionFromDayFile(dataFolder, transaction, date, reference)) return false;
  for (const LLedgerLine* line = transaction.m_lines; line; line = line->next)
    (void)RemoveReconciledLines(dataFolder, line->account, transaction.m_date, transaction.m_reference, line->amount);
  // Every line is taken off under the transaction's date, which is the day it was posted under.
  for (LLedgerLine* line = transaction.m_lines; line; line = line->next) line->date = transaction.m_date;
  (void)ApplyLedgerTransactionToBalances(dataFolder, transaction, -1, nullptr);
  transaction.FreeLines();
  return true;
}

bool UnpostLedgerTransaction(const LProfile& business, const char* date, const char* reference) {
  return business.IsOpen() && UnpostLedgerTransaction(business.DataFolder(), date, reference);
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

bool NewLedgerReference(const char* dataFolder, LLedgerJournal journal, LShortString& reference) {
  reference.Clear();
  const JournalKeys& keys = KeysOf(journal);
  LShortString misc;
  if (!LOpenTable(misc, dataFolder, kMiscTable, "ID")) return false;
  int64_t next = 0;
  if (!LAddToRecordInt64(misc, kMiscOptions, keys.counterKey, 1, 10000, &next)) return false;
  LDataRecord options;
  LShortString prefix;
  if (options.Load(misc, kMiscOptions)) options.GetString(keys.prefixKey, keys.prefixDefault, prefix);
  else prefix = keys.prefixDefault;
  options.Reset();
  LFormatShortText(reference, "%s%lld", prefix.c_str(), static_cast<long long>(next - 1));
  return true;
}
