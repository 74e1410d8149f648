// Journal entries and cash payments by cheque recorded into generated books of 1,000,000
// postings (bench/ledger_books.h, balances made by the rebuild): 10,000 entries, then 10,000
// cheques, each timed alone (wall clock and processor time), with the median of the first and of
// the last thousand and their ratio, once as they came and once side by side with the first
// thousand of a copy of the books, taken in turns with the last thousand (the machine's load
// drifts over minutes, which the first figure cannot tell from the books' growth); then one entry replaced (on its day and moved to another day) and one transaction read
// back by date and reference, as medians of repeated runs. Run it Release, on two cores
// (taskset -c 0,1).
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/account_jobs.h"
#include "business/documents/cash_transactions.h"
#include "business/ledger/journal_entries.h"
#include "business/ledger/ledger_entries.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The calling thread's processor time in ms: what the code costs, without the waits for the disk.
double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The median of the first thousand of early against that of the last thousand of late.
void Report(const char* what, const std::vector<double>& early, const std::vector<double>& late) {
  const long n = long(std::min<size_t>({1000, early.size(), late.size()}));
  const double first = Median(std::vector<double>(early.begin(), early.begin() + n));
  const double last = Median(std::vector<double>(late.end() - n, late.end()));
  const double worst = std::max(*std::max_element(early.begin(), early.end()), *std::max_element(late.begin(), late.end()));
  printf("  %-28s first 1000 median %7.3f ms  last 1000 median %7.3f ms  ratio %.2f  max %7.2f ms\n", what, first,
         last, last / first, worst);
}

std::string Day(int i) {
  char text[16];
  snprintf(text, sizeof text, "2024-%.2d-%.2d", 1 + (i / 28) % 12, 1 + i % 28);
  return text;
}

LAnswers Yes() {
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  return answers;
}

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  const int64_t postings = getenv("QM_LEDGER_BENCH_POSTINGS") ? atoll(getenv("QM_LEDGER_BENCH_POSTINGS")) : 1000000;
  const int count = getenv("QM_LEDGER_ENTRIES") ? atoi(getenv("QM_LEDGER_ENTRIES")) : 10000;
  const LBenchBooks books = LBenchMakeBooks(postings, [](const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& part : command) line += "'" + part + "' ";
    if (system(line.c_str()) != 0) abort();
  });
  LProfile profile;
  if (!profile.Open(books.folder.c_str())) abort();
  {
    LRecalculateAccountsArgs args;
    args.business = &profile;
    LBlockingWaitHandler waiter;
    if (RebuildAccountBalances(waiter, args) != kAccountJobDone) abort();
  }
  // The first asset account is the bank; the first expense account takes the payments.
  const std::string bank = LBenchAccountNumber(0), expense = LBenchAccountNumber(350);
  {
    LShortString accounts;
    if (!profile.m_dataStore->OpenTable(accounts, "Accounts")) abort();
    LDataRecord record;
    if (!record.Load(accounts, bank.c_str())) abort();
    record.SetString("Cash", "1");
    if (!record.Commit()) abort();
  }
  LShortString bankName;
  GetAccountDescription(profile, bank.c_str(), bankName);

  // A copy of the books as they are before the first entry: its first thousand entries and
  // cheques are recorded one by one between the last thousand of the books, so that both see the
  // same load of the machine and their ratio shows what the growing books cost.
  const std::string freshFolder = books.folder + "Fresh";
  if (system(("cp -a '" + books.folder + "' '" + freshFolder + "'").c_str()) != 0) abort();
  LProfile fresh;
  if (!fresh.Open(freshFolder.c_str())) abort();

  struct Timed {
    std::vector<double> wall, cpu;
  };
  auto entry = [&](LProfile& profile, int i, Timed& into) {
    LJournalEntryValues values;
    values.date = Day(i).c_str();
    values.journal = "General";
    values.reference = "GJ[AUTO]";
    values.memo.AssignText("Accrual");
    values.lines = {{expense.c_str(), 1000 + i}, {bank.c_str(), -1000 - i}};
    values.userName = "bench";
    LJournalEntryResult result;
    const double cpu = CpuMs();
    const auto start = Clock::now();
    if (!RecordJournalEntry(profile, values, Yes(), result).IsSaved()) abort();
    into.wall.push_back(Ms(start, Clock::now()));
    into.cpu.push_back(CpuMs() - cpu);
  };
  auto cheque = [&](LProfile& profile, int i, Timed& into) {
    LCashTransactionValues payment;
    payment.date = Day(i).c_str();
    payment.account = bankName;
    payment.method = "Check";
    payment.amount = "12.00";
    payment.reference = "PMT[AUTO]";
    payment.payee = "Lumber Yard";
    payment.memo.AssignText("Shelving");
    payment.rows = {{expense.c_str(), 1200, "None"}};
    LFormatShortText(payment.chequeNumber, "%d", 1000 + i);
    payment.userName = "bench";
    LCashTransactionResult result;
    const double cpu = CpuMs();
    const auto start = Clock::now();
    const LOperationOutcome outcome = RecordCashTransaction(profile, payment, Yes(), result);
    if (!outcome.IsSaved()) {
      fprintf(stderr, "%s\n", outcome.message.c_str());
      abort();
    }
    into.wall.push_back(Ms(start, Clock::now()));
    into.cpu.push_back(CpuMs() - cpu);
  };
  // The books take count of each; the copy its first thousand, alternating with their last.
  const int side = std::min(1000, count / 2);
  Timed entries, cheques, freshEntries, freshCheques;
  for (int i = 0; i < count - side; ++i) entry(profile, i, entries);
  for (int i = 0; i < side; ++i) {
    entry(fresh, i, freshEntries);
    entry(profile, count - side + i, entries);
  }
  for (int i = 0; i < count - side; ++i) cheque(profile, i, cheques);
  for (int i = 0; i < side; ++i) {
    cheque(fresh, i, freshCheques);
    cheque(profile, count - side + i, cheques);
  }
  printf("\nbooks of %lld postings, %s\n", static_cast<long long>(postings), books.folder.c_str());
  printf("one after another in the books (first and last thousand minutes apart):\n");
  Report("journal entries", entries.wall, entries.wall);
  Report("cheque payments", cheques.wall, cheques.wall);
  Report("journal entries, processor", entries.cpu, entries.cpu);
  Report("cheque payments, processor", cheques.cpu, cheques.cpu);
  printf("side by side (first thousand in the copy, alternating with the last thousand in the books):\n");
  Report("journal entries", freshEntries.wall, entries.wall);
  Report("cheque payments", freshCheques.wall, cheques.wall);
  Report("journal entries, processor", freshEntries.cpu, entries.cpu);
  Report("cheque payments, processor", freshCheques.cpu, cheques.cpu);

  // Replacing one entry: its amount changed on its day, then moved to the next day and back.
  std::vector<double> sameDay, moved, reads;
  LShortString reference;
  LFormatShortText(reference, "GJ%d", 10000 + count / 2);
  std::string date = Day(count / 2);
  for (int round = 0; round < 21; ++round) {
    LJournalEntryValues edit;
    if (!LoadJournalEntry(profile, date.c_str(), reference, edit)) abort();
    edit.lines = {{expense.c_str(), 5000 + round}, {bank.c_str(), -5000 - round}};
    const bool move = round % 2 == 1;
    const std::string to = move ? (date == Day(count / 2) ? Day(count / 2 + 1) : Day(count / 2)) : date;
    edit.date = to.c_str();
    LJournalEntryResult result;
    const auto start = Clock::now();
    if (!RecordJournalEntry(profile, edit, Yes(), result).IsSaved()) abort();
    (move ? moved : sameDay).push_back(Ms(start, Clock::now()));
    date = to;
  }
  for (int round = 0; round < 201; ++round) {
    LLedgerTransaction found;
    const auto start = Clock::now();
    if (!ReadLedgerTransaction(profile, found, date.c_str(), reference)) abort();
    reads.push_back(Ms(start, Clock::now()));
  }
  printf("%-28s median %7.3f ms\n", "replace on its day", Median(sameDay));
  printf("%-28s median %7.3f ms\n", "replace moved to another day", Median(moved));
  printf("%-28s median %7.3f ms\n", "ReadLedgerTransaction", Median(reads));
  if (system(("rm -rf '" + home + "'").c_str()) != 0) return 1;
  (void)argc;
  (void)argv;
  return 0;
}
