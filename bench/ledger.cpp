// Ledger balances over generated books of 100,000 and 1,000,000 postings on 500 accounts over
// three years (2022-2024): a trial balance, a year's income statement figures (whole months and
// a period with part-months at both ends), a one-account enquiry over part-months, and a rebuild of
// every account's balances from the day files. The same
// books are written as a plain-text journal, and an independent journal tool's balance report is
// timed on identical data when it is installed; all figures are printed side by side at the end.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

constexpr int kAccounts = 500;

struct Books {
  std::string folder;
  std::string journal;
};
std::map<int64_t, Books> g_books;

std::string AccountNumber(int i) {
  // 100 asset, 100 liability, 50 equity, 100 income and 150 expense accounts.
  int type = i < 100 ? 1 : i < 200 ? 2 : i < 250 ? 3 : i < 350 ? 4 : 5;
  return std::to_string(type * 1000 + 100 + i);
}
int AccountType(int i) { return i < 100 ? 1 : i < 200 ? 2 : i < 250 ? 3 : i < 350 ? 4 : 5; }

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Writes the day files, the account records with their month balances, and the journal.
void MakeBooks(int64_t postings) {
  // Each book is a business of its own under the benchmark's MultiBus folder.
  const std::string folder = std::string(LGetSharedFolderCached()) + "/MultiBus/Books" + std::to_string(postings);
  if (mkdir(folder.c_str(), 0700) != 0) abort();
  const char* base = folder.c_str();
  Books books{base, folder + "/books.journal"};
  LShortString ledger;
  if (!GetLedgerFolder(base, ledger)) abort();
  std::vector<std::string> days;
  for (int y = 2022; y <= 2024; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= LGetDaysInMonth(y, m); ++d) {
        char text[40];
        snprintf(text, sizeof text, "%.4d-%.2d-%.2d", y, m, d);
        days.push_back(text);
      }
  std::map<std::string, std::string> dayText;
  std::vector<std::map<int32_t, int64_t>> months(kAccounts);
  std::vector<int64_t> totals(kAccounts);
  std::string journal;
  uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  for (int64_t t = 0; t < postings / 2; ++t) {
    const std::string& day = days[static_cast<size_t>(t * static_cast<int64_t>(days.size()) / (postings / 2))];
    int a = static_cast<int>(next() % kAccounts), b = static_cast<int>(next() % kAccounts);
    if (a == b) b = (b + 1) % kAccounts;
    int64_t amount = static_cast<int64_t>(next() % 1000000) + 1;
    LShortString reference;
    LFormatShortText(reference, "GJ%lld", static_cast<long long>(10000 + t));
    LLedgerTransaction txn(day.c_str(), reference, "General");
    txn.AddLine(AccountNumber(a).c_str(), "debit", amount, "bench", "", "");
    txn.AddLine(AccountNumber(b).c_str(), "credit", -amount, "bench", "", "");
    LStringLongTemplate<char> text;
    for (LLedgerLine* line = txn.m_lines; line; line = line->next) FormatLedgerLine(*line, text);
    dayText[day] += text.c_str();
    int32_t index = LAccountMonthIndex(atoi(day.c_str()), atoi(day.c_str() + 5));
    months[a][index] += amount;
    months[b][index] -= amount;
    totals[a] += amount;
    totals[b] -= amount;
    LShortString amountText;
    FormatLedgerAmount(amount, amountText);
    journal += "\n" + day + " " + reference.c_str() + "\n    " + AccountNumber(a) + "    " + (amountText.c_str() + 1) +
               "\n    " + AccountNumber(b) + "    -" + (amountText.c_str() + 1) + "\n";
  }
  for (const auto& [day, text] : dayText) WriteFile(std::string(ledger.c_str()) + "/" + day + ".csv", text);
  WriteFile(books.journal, journal);
  LShortString table;
  if (!LOpenTable(table, base, "Accounts", "ID")) abort();
  for (int i = 0; i < kAccounts; ++i) {
    LDataRecord record;
    record.Bind(table, AccountNumber(i).c_str());
    record.SetString("Description", ("Account " + AccountNumber(i)).c_str());
    record.SetInt("Type", AccountType(i));
    record.SetString("Header", "0");
    record.SetInt64("TotalBalance", totals[i]);
    for (const auto& [index, sum] : months[i]) {
      LShortString name;
      LFormatShortText(name, "Balance%d", index);
      record.SetInt64(name, sum);
    }
    if (!months[i].empty()) record.SetInt64("BalanceFirst", months[i].begin()->first);
    if (!record.Commit()) abort();
  }
  g_books[postings] = books;
}

void Engine(benchmark::State& state, int64_t postings, const char* from, const char* to, const char* filter) {
  const Books& books = g_books[postings];
  for (auto _ : state) {
    LAccountBalanceRequest request(books.folder.c_str());
    request.m_fromDate = from;
    request.m_toDate = to;
    request.m_accountFilter = filter;
    benchmark::DoNotOptimize(CalculateAccountBalances(nullptr, request));
    benchmark::DoNotOptimize(request.m_result);
  }
}

void Rebuild(benchmark::State& state, int64_t postings) {
  LProfile business;
  if (!business.Open(g_books[postings].folder.c_str())) abort();
  LRecalculateAccountsArgs args;
  args.business = &business;
  LBlockingWaitHandler never;
  for (auto _ : state)
    if (RebuildAccountBalances(never, args) != kAccountJobDone) abort();
}

double RunTool(const std::vector<std::string>& argv) {
  fflush(stdout);  // the child must not write the parent's buffered output again
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class LSideBySideReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;  // ms units
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintSideBySide() {
    const char* tools[] = {"/usr/bin/hledger", "/usr/bin/ledger"};
    for (const auto& [postings, books] : g_books) {
      printf("\n%lld postings:\n", static_cast<long long>(postings));
      // The faster tool's time for each figure: trial balance, year, one account.
      double fastest[3] = {-1, -1, -1};
      for (const char* tool : tools) {
        if (access(tool, X_OK) != 0) {
          printf("  %-40s not installed\n", tool);
          continue;
        }
        double trial = RunTool({tool, "-f", books.journal, "bal"});
        double year = RunTool({tool, "-f", books.journal, "bal", "-b", "2024-01-01", "-e", "2025-01-01"});
        double one = RunTool({tool, "-f", books.journal, "bal", "1110", "-b", "2024-03-10", "-e", "2024-09-21"});
        printf("  %-40s trial %.3f s, year %.3f s, one account %.3f s\n", tool, trial, year, one);
        double times[3] = {trial, year, one};
        for (int i = 0; i < 3; ++i)
          if (times[i] > 0 && (fastest[i] < 0 || times[i] < fastest[i])) fastest[i] = times[i];
      }
      for (const auto& [name, seconds] : m_seconds) {
        // The size is the name's second part: "TrialBalance/100000" is not one of 1,000,000.
        std::string size = name.substr(name.find('/') + 1);
        if (size.substr(0, size.find('/')) != std::to_string(postings)) continue;
        printf("  %-40s %.6f s", name.c_str(), seconds);
        int figure = name.rfind("Trial", 0) == 0 ? 0 : name.rfind("OneAccount", 0) == 0 ? 2 : 1;
        // The rebuild reads every line and rewrites every account: no tool does the same.
        if (name.rfind("Rebuild", 0) == 0) figure = -1;
        if (figure >= 0 && fastest[figure] > 0) printf("  (%.0fx faster than the faster tool)", fastest[figure] / seconds);
        printf("\n");
      }
    }
  }

 private:
  std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  // QM_LEDGER_BENCH_POSTINGS=N builds only books of N postings (for a quick run).
  std::vector<int64_t> sizes = {100000, 1000000};
  if (const char* only = getenv("QM_LEDGER_BENCH_POSTINGS")) sizes = {atoll(only)};
  for (int64_t postings : sizes) {
    MakeBooks(postings);
    std::string p = "/" + std::to_string(postings);
    benchmark::RegisterBenchmark(("TrialBalance" + p).c_str(), Engine, postings, "", "2024-12-31", "")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("IncomeStatementYear" + p).c_str(), Engine, postings, "2024-01-01", "2024-12-31", "")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("IncomeStatementPartMonths" + p).c_str(), Engine, postings, "2024-01-15",
                                 "2024-12-20", "")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("OneAccountEnquiry" + p).c_str(), Engine, postings, "2024-03-10", "2024-09-20",
                                 "1110")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RebuildBalances" + p).c_str(), Rebuild, postings)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(postings >= 1000000 ? 1 : 3);
  }
  benchmark::Initialize(&argc, argv);
  LSideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSideBySide();
  // The generated books live only for this run.
  RunTool({"/bin/rm", "-rf", home});
  benchmark::Shutdown();
  return 0;
}
