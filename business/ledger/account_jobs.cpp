// The account maintenance jobs: the balance rebuild (read everything, then write), the account
// renumbering over day files and the reconciliation file, and the progress tasks of all four jobs.
#include "business/ledger/account_jobs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/account_number_index.h"
#include "business/ledger/books_lock.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/ledger_file_rewrite.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/files/csv.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/threads/parallel_parts.h"
#include "foundation/files/text_file_io.h"
#include "foundation/store/record_io.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"

// ---- Rebuilding the balances ---------------------------------------------------------------------

namespace {

// What the ledger says of one account: its lines' sum per month index and in all.
struct LAccountSums {
  std::map<int32_t, int64_t> months;  // in month order, filled from byMonth once all is read
  std::unordered_map<int32_t, int64_t> byMonth;  // while reading (each reader has its own)
  int64_t total = 0;
  bool used = false;
  // The month the last line went to: the lines of one day file share a month (a hash map's
  // elements keep their place).
  int32_t lastIndex = 0;
  int64_t* lastMonth = nullptr;
};

bool IsMonthFieldName(const char* name) {
  if (strncmp(name, "Balance", 7) != 0 || !name[7]) return false;
  for (const char* p = name + 7; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Replaces an account's balances by the rebuilt ones while its file is locked (staged in a
// LRecordBatch, which never creates a record that was deleted meanwhile). Declines when the
// account's OpeningBalance is not a number.
class LRebuiltBalancesChange : public LRecordChange {
 public:
  explicit LRebuiltBalancesChange(const LAccountSums* sums) : m_sums(sums) {}
  bool Apply(LDataRecord& record) override {
    int64_t opening = 0;
    if (!record.ReadInt64ForChange("OpeningBalance", 0, &opening)) return false;
    std::vector<std::string> stale;
    for (const LDataField* field = record.FirstField(); field; field = field->m_next)
      if (field->IsLive() && IsMonthFieldName(field->m_name)) stale.push_back(field->m_name);
    for (const std::string& name : stale) record.DeleteField(name.c_str());
    int64_t total = 0;
    if (__builtin_add_overflow(opening, m_sums ? m_sums->total : 0, &total)) return false;
    record.SetInt64("TotalBalance", total);
    if (!m_sums || m_sums->months.empty()) return true;
    // A field per month of the account's lines, "Balance<index>"; the name is made in place, since
    // every account of a rebuild makes dozens of them.
    char name[32] = "Balance";
    for (const auto& [index, sum] : m_sums->months) {
      *std::to_chars(name + 7, name + sizeof name - 1, index).ptr = 0;
      record.SetInt64(name, sum);
    }
    record.SetInt64("BalanceFirst", m_sums->months.begin()->first);
    if (m_sums->used && !record.GetBool("IsAccountUsed", false)) record.SetString("IsAccountUsed", "1");
    return true;
  }


 private:
  const LAccountSums* m_sums;
};

// The month index of a line of date: its own date, else the date of the day file it stands in.
bool LineMonthIndex(const LShortString& date, const char* fileName, int32_t* index) {
  int year = 0, month = 0;
  LShortString canonical;
  if (LCanonicalLedgerDate(date, canonical, &year, &month)) {
    *index = LAccountMonthIndex(year, month);
    return true;
  }
  LShortString title(fileName);
  if (title.Length() > 4) title.Truncate(title.Length() - 4);  // without ".csv"
  if (!LCanonicalLedgerDate(title, canonical, &year, &month)) return false;
  *index = LAccountMonthIndex(year, month);
  return true;
}

// What one reader of a share of the day files found: the sums of the accounts that exist (lines
// of other accounts reach no balance, as when they were posted), at their places in the index,
// and what it could not count.
struct LRebuildPart {
  std::vector<LAccountSums> sums;
  uint64_t unplaced = 0;  // lines without a usable date
  uint64_t skippedFiles = 0;
  uint64_t malformed = 0;
  bool overflow = false;
};

// Sums the lines of the day files (*files)[first, last) into part. stop() is asked before each
// line; false when it said to stop.
template <typename Stop>
bool SumDayFiles(const char* data, const std::vector<std::string>* files, size_t first, size_t last,
                 const LAccountNumberIndex& accounts, LRebuildPart* part, Stop stop) {
  // The date and account of each line are read where they lie in the day file; a date is copied
  // only when it is not the last one's.
  std::string lastDate;
  int32_t lastIndex = 0;
  LShortString date;
  LLedgerReader reader(LLedgerLineParts::kAmountWithDateAccountInPlace);
  for (bool more = reader.OpenFiles(data, files, first, last); more; more = reader.Next()) {
    if (stop()) return false;
    const LLedgerLine& line = reader.Line();
    if (reader.AccountInPlace().empty()) continue;
    const int32_t place = accounts.Find(reader.AccountInPlace());
    if (place < 0) continue;
    // Lines come day file by day file, so the month of the last date read serves most lines.
    int32_t index = lastIndex;
    if (lastDate.empty() || reader.DateInPlace() != lastDate) {
      date.Assign(reader.DateInPlace());
      if (!LineMonthIndex(date, reader.FileName(), &index)) {
        ++part->unplaced;
        continue;
      }
      // Only a date of the line's own serves the next lines; one taken from the file name does not.
      LShortString canonical;
      if (LCanonicalLedgerDate(date, canonical)) {
        lastDate.assign(reader.DateInPlace());
        lastIndex = index;
      } else {
        lastDate.clear();
      }
    }
    LAccountSums& account = part->sums[static_cast<size_t>(place)];
    if (!account.lastMonth || account.lastIndex != index) {
      account.lastMonth = &account.byMonth[index];
      account.lastIndex = index;
    }
    int64_t& month = *account.lastMonth;
    if (__builtin_add_overflow(month, line.amount, &month) ||
        __builtin_add_overflow(account.total, line.amount, &account.total))
      part->overflow = true;
    account.used = true;
  }
  part->skippedFiles += reader.SkippedFileCount();
  part->malformed += reader.MalformedLineCount();
  return true;
}

// Adds what part found to whole.
void AddPart(const LRebuildPart& part, LRebuildPart* whole) {
  whole->unplaced += part.unplaced;
  whole->skippedFiles += part.skippedFiles;
  whole->malformed += part.malformed;
  whole->overflow = whole->overflow || part.overflow;
  for (size_t place = 0; place < part.sums.size(); ++place) {
    const LAccountSums& sums = part.sums[place];
    if (!sums.used) continue;
    LAccountSums& account = whole->sums[place];
    account.used = true;
    if (__builtin_add_overflow(account.total, sums.total, &account.total)) whole->overflow = true;
    for (const auto& [index, amount] : sums.byMonth) {
      int64_t& month = account.byMonth[index];
      if (__builtin_add_overflow(month, amount, &month)) whole->overflow = true;
    }
  }
}

}  // namespace

int32_t RebuildAccountBalances(LWaitHandler& waiter, const LRecalculateAccountsArgs& args) {
  if (waiter.Idle()) return kAccountJobCancelled;
  waiter.SetProgress(0);
  waiter.SetStatusText("Initializing....", 0);
  LShortString accounts;
  if (!args.business || !args.business->IsOpen() ||
      !LOpenTable(accounts, args.business->DataFolder(), kAccountsTable, "ID")) {
    waiter.ReportError("The business's accounts cannot be opened.");
    return kAccountJobFailed;
  }
  const char* data = args.business->DataFolder();
  // Alone with the books from the first read to the last write: no posting can fall between the
  // reading of its lines and the writing of the sums.
  LBooksLock books;
  if (!books.Acquire(data, LBooksLock::kWholeBooks)) {
    waiter.ReportError("The books are in use by postings that did not finish in time; try the rebuild again.");
    return kAccountJobFailed;
  }

  // The accounts that exist, in table order: their keys only, since the batch reads each account
  // when it stages it.
  std::vector<std::string> keys;
  LListRecordKeys(accounts, keys);
  // Read the whole ledger; nothing is written yet. The day files are shared among a few readers,
  // one on this thread, the others on threads of their own, each summing into its own part.
  waiter.SetStatusText("Recalculating balances....", 0);
  std::vector<std::string> files;
  LListLedgerDayFiles(data, "", "", files);
  // In date order, so each reader meets the months one after another and an account's month
  // changes only at a month's end, not with nearly every file as in the folder's order.
  std::stable_sort(files.begin(), files.end());
  std::vector<LRebuildPart> parts(LParallelPartCount(files.size(), kLLedgerFilesPerReader, kLLedgerReaders));
  const LAccountNumberIndex index(keys);
  for (LRebuildPart& part : parts) part.sums.resize(keys.size());
  // Part 0 runs on this thread and asks the waiter; the others follow what it found.
  std::atomic<bool> cancelled{false};
  bool finished = true;
  LRunParallelRanges(files.size(), parts.size(), [&](size_t i, size_t first, size_t last) {
    if (i > 0) {
      SumDayFiles(data, &files, first, last, index, &parts[i], [&cancelled] { return cancelled.load(); });
      return;
    }
    finished = SumDayFiles(data, &files, first, last, index, &parts[0], [&waiter, &cancelled] {
      if (!waiter.Idle()) return false;
      cancelled = true;
      return true;
    });
  });
  if (!finished) return kAccountJobCancelled;
  LRebuildPart& whole = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) AddPart(parts[i], &whole);
  auto& sums = whole.sums;
  for (LAccountSums& account : sums) {
    account.months.insert(account.byMonth.begin(), account.byMonth.end());
    account.byMonth.clear();
  }
  const uint64_t unplaced = whole.unplaced, skippedFiles = whole.skippedFiles;
  const bool overflow = whole.overflow;
  waiter.SetProgress(0.5);
  if (skippedFiles || unplaced || overflow) {
    if (skippedFiles)
      LWaitHandler::FormatError(&waiter, "%llu ledger files could not be read; the balances were left as they were.",
                                static_cast<unsigned long long>(skippedFiles));
    if (unplaced)
      LWaitHandler::FormatError(&waiter, "%llu ledger lines have no usable date; the balances were left as they were.",
                                static_cast<unsigned long long>(unplaced));
    if (overflow) waiter.ReportError("An account's ledger lines sum beyond the largest amount; the balances were left as they were.");
    LLogErrorFormat("Balance rebuild of %s not written: %llu unreadable ledger files, %llu undated lines, overflow %d",
                    data, static_cast<unsigned long long>(skippedFiles),
                    static_cast<unsigned long long>(unplaced), overflow ? 1 : 0);
    return kAccountJobFailed;
  }
  if (whole.malformed)
    LWaitHandler::FormatError(&waiter, "%llu ledger lines are malformed; they were counted as far as they could be read.",
                              static_cast<unsigned long long>(whole.malformed));

  // Write: every account's new text goes to a temporary file first, and the accounts are replaced
  // only once all of them are on disk, each under its lock (one sync per file, one of the folder).
  // The writing is never stopped halfway.
  std::vector<LRebuiltBalancesChange> changes;
  changes.reserve(keys.size());
  LRecordBatch batch(accounts);
  uint64_t failed = 0, done = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    changes.emplace_back(&sums[static_cast<size_t>(index.PlaceOf(i))]);
    switch (batch.Stage(key.c_str(), changes.back())) {
      case LRecordBatch::kStaged:
      case LRecordBatch::kUnchanged:
      case LRecordBatch::kMissing:     // deleted meanwhile: nothing to rebuild
      case LRecordBatch::kNotARecord:  // no account: table scans pass such a file over
        break;
      case LRecordBatch::kDeclined:
      case LRecordBatch::kFailed:
        ++failed;
        LLogErrorFormat("Balance rebuild: account %s of %s could not be read or holds a damaged number", key.c_str(),
                        data);
        break;
    }
    waiter.SetProgress(0.5 + 0.4 * static_cast<double>(++done) / static_cast<double>(keys.size()));
  }
  if (failed) {
    LWaitHandler::FormatError(&waiter,
                              "%llu accounts could not be read or hold a damaged number; the balances were left as "
                              "they were.",
                              static_cast<unsigned long long>(failed));
    return kAccountJobFailed;
  }
  if (!batch.Commit(&failed)) {
    if (failed) {
      LWaitHandler::FormatError(&waiter, "%llu accounts could not be saved; rebuild the balances again.",
                                static_cast<unsigned long long>(failed));
    } else {
      waiter.ReportError("The rebuilt balances could not be written; the balances were left as they were.");
    }
    LLogErrorFormat("Balance rebuild of %s: %llu accounts not saved", data, static_cast<unsigned long long>(failed));
    return kAccountJobFailed;
  }
  waiter.SetProgress(1.0);
  return kAccountJobDone;
}

// ---- Changing an account number ------------------------------------------------------------------

namespace {

bool IsUsableAccountNumber(const char* number) {
  if (!number || !*number) return false;
  for (const char* p = number; *p; ++p)
    if (static_cast<unsigned char>(*p) <= 32 || *p == '"') return false;
  return true;
}

void NoteFailedFile(LChangeAccountNumberArgs& args, const char* path, const char* why) {
  args.failedFiles.Add(path);
  LLogErrorFormat("Account number change %s to %s: %s %s", args.oldNumber.c_str(), args.newNumber.c_str(), why, path);
}

// Rewrites one day file with the account field of every matching line replaced. A file without
// such a line is left as it is. False when the file could not be locked or rewritten.
bool RenumberDayFile(const char* path, const char* oldNumber, const char* newNumber) {
  LCsvRowWriter row;
  std::vector<std::string> fields;
  return EditLedgerFileLines(
      path,
      [&](const char* line, std::string& replacement) {
        fields.clear();
        for (LCsvFieldTokenizer t(line); !t.AtEnd(); t.Next()) fields.emplace_back(t.Field());
        if (fields.size() < 4 || fields[3] != oldNumber) return false;
        fields[3] = newNumber;
        row.Clear();
        for (const std::string& field : fields) row.AddField(field.c_str());
        (void)row.EndRow(-1);
        replacement.assign(row.Row(), row.Length());
        return true;
      },
      false);
}

// Moves the reconciliation file of the old number to the new number while holding its lock, so no
// reconciliation is appended to it halfway. "" when done or when there is nothing to move; else why not.
// Moves an account's file of one kind (its reconciliations, its recorded statement lines) from the
// old number's name to the new one's under the file's lock; "" when it moved or there was none,
// else why not.
const char* MoveAccountFile(const char* oldPath, const char* newPath, const char* lockFailed, const char* newExists,
                            const char* moveFailed) {
  if (!LFileExists(oldPath)) return "";
  const LRecordFileCalls& calls = LRecordFileCallTable();
  int fd = LOpenLockedFile(calls, oldPath, O_RDWR, 0600, LOCK_EX, kLedgerWriteTimeoutMs);
  if (fd < 0) return lockFailed;
  const char* why = "";
  // Both files lie in one folder of the business: a rename there only fails on a fault.
  if (calls.renameNoReplace(oldPath, newPath) != 0) why = errno == EEXIST ? newExists : moveFailed;
  calls.close(fd);
  return why;
}

const char* MoveReconcileFile(const char* data, const char* oldNumber, const char* newNumber, LShortString& oldPath,
                              LShortString& newPath) {
  if (!GetReconcileFilePath(data, oldPath, oldNumber) || !GetReconcileFilePath(data, newPath, newNumber))
    return "no reconciliation file path for";
  return MoveAccountFile(oldPath, newPath, "could not lock the reconciliation file",
                         "left the reconciliation file because the new number has one already:",
                         "could not move the reconciliation file");
}

// The recorded statement lines follow the account, so a statement imported again after the
// renumbering finds its lines recorded.
const char* MoveStatementLinesFile(const char* data, const char* oldNumber, const char* newNumber,
                                   std::string& oldPath) {
  std::string newPath;
  if (!LStatementLinesPath(data, oldNumber, oldPath, nullptr) || !LStatementLinesPath(data, newNumber, newPath, nullptr))
    return "no statement lines file path for";
  return MoveAccountFile(oldPath.c_str(), newPath.c_str(), "could not lock the recorded statement lines",
                         "left the recorded statement lines because the new number has them already:",
                         "could not move the recorded statement lines");
}

}  // namespace

int32_t ChangeLedgerAccountNumber(LWaitHandler& waiter, LChangeAccountNumberArgs& args) {
  args.failedFiles.RemoveAll();
  if (waiter.Idle()) return kAccountJobCancelled;
  if (!args.business || !args.business->IsOpen() || !IsUsableAccountNumber(args.oldNumber) ||
      !IsUsableAccountNumber(args.newNumber) || args.oldNumber == args.newNumber) {
    waiter.ReportError("The account numbers cannot be used.");
    return kAccountJobFailed;
  }
  const char* data = args.business->DataFolder();
  // Alone with the books, so no posting appends a line of the old number to a file already done.
  LBooksLock books;
  if (!books.Acquire(data, LBooksLock::kWholeBooks)) {
    waiter.ReportError("The books are in use by postings that did not finish in time; the account number was not "
                       "changed.");
    return kAccountJobFailed;
  }
  LShortString folder;
  if (GetLedgerFolder(data, folder)) {
    // The names first: the rewrites rename files into the folder that is being scanned.
    std::vector<std::string> names;
    LDirectoryScanner scan;
    for (bool more = scan.FindFirstIn(folder, "*.csv"); more; more = scan.FindNext()) names.push_back(scan.GetName());
    size_t done = 0;
    for (const std::string& name : names) {
      LShortString path;
      if (!LJoinPathIfFits(path, folder, name.c_str())) continue;
      LWaitHandler::FormatStatusText(&waiter, 0, "Changing account %s to %s in %s", args.oldNumber.c_str(),
                                     args.newNumber.c_str(), name.c_str());
      if (!RenumberDayFile(path, args.oldNumber, args.newNumber)) NoteFailedFile(args, path, "could not rewrite");
      waiter.SetProgress(static_cast<double>(++done) / static_cast<double>(names.size() + 1));
    }
  }
  LShortString oldPath, newPath;
  const char* why = MoveReconcileFile(data, args.oldNumber, args.newNumber, oldPath, newPath);
  if (*why) NoteFailedFile(args, oldPath.IsEmpty() ? args.oldNumber.c_str() : oldPath.c_str(), why);
  std::string linesPath;
  why = MoveStatementLinesFile(data, args.oldNumber, args.newNumber, linesPath);
  if (*why) NoteFailedFile(args, linesPath.empty() ? args.oldNumber.c_str() : linesPath.c_str(), why);
  waiter.SetProgress(1.0);
  if (args.failedFiles.Count() == 0) return kAccountJobDone;
  for (uint64_t i = 0; i < args.failedFiles.Count(); ++i)
    LWaitHandler::FormatError(&waiter, "The account number was not changed in %s.", args.failedFiles[i]);
  return kAccountJobFailed;
}

// ---- The tasks -----------------------------------------------------------------------------------

LRecalculateAccountsTask::LRecalculateAccountsTask(const LRecalculateAccountsArgs* args)
    : LProgressTask("Recalculating account balances"), m_args(args) {}

bool LRecalculateAccountsTask::Work() {
  result = m_args ? RebuildAccountBalances(*this, *m_args) : kAccountJobFailed;
  return true;
}

LChangeAccountNumberTask::LChangeAccountNumberTask(LChangeAccountNumberArgs* args)
    : LProgressTask("Changing account number"), m_args(args) {}

bool LChangeAccountNumberTask::Work() {
  result = m_args ? ChangeLedgerAccountNumber(*this, *m_args) : kAccountJobFailed;
  return true;
}
