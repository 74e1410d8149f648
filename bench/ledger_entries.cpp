// Journal entries and cash payments by cheque recorded into generated books of 1,000,000
// postings (bench/ledger_books.h, balances made by the rebuild): 10,000 entries, then 10,000
// cheques, each timed alone, with the median of the first and of the last thousand and their
// ratio; then one entry replaced (on its day and moved to another day) and one transaction read
// back by date and reference, as medians of repeated runs. Run it Release, on two cores
// (taskset -c 0,1).
#include <sys/stat.h>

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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void Report(const char* what, const std::vector<double>& each) {
  const size_t n = std::min<size_t>(1000, each.size());
  const double first = Median(std::vector<double>(each.begin(), each.begin() + long(n)));
  const double last = Median(std::vector<double>(each.end() - long(n), each.end()));
  const double worst = *std::max_element(each.begin(), each.end());
  printf("%-28s %6zu  first 1000 median %7.3f ms  last 1000 median %7.3f ms  ratio %.2f  max %7.2f ms\n", what,
         each.size(), first, last, last / first, worst);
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

  std::vector<double> entries, cheques;
  for (int i = 0; i < count; ++i) {
    LJournalEntryValues entry;
    entry.date = Day(i).c_str();
    entry.journal = "General";
    entry.reference = "GJ[AUTO]";
    entry.memo.AssignText("Accrual");
    entry.lines = {{expense.c_str(), 1000 + i}, {bank.c_str(), -1000 - i}};
    entry.userName = "bench";
    LJournalEntryResult result;
    const auto start = Clock::now();
    if (!RecordJournalEntry(profile, entry, Yes(), result).IsSaved()) abort();
    entries.push_back(Ms(start, Clock::now()));
  }
  for (int i = 0; i < count; ++i) {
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
    const auto start = Clock::now();
    const LOperationOutcome outcome = RecordCashTransaction(profile, payment, Yes(), result);
    if (!outcome.IsSaved()) {
      fprintf(stderr, "%s\n", outcome.message.c_str());
      abort();
    }
    cheques.push_back(Ms(start, Clock::now()));
  }
  printf("\nbooks of %lld postings, %s\n", static_cast<long long>(postings), books.folder.c_str());
  Report("journal entries", entries);
  Report("cheque payments", cheques);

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
