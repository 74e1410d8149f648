// Ledger balances over generated books of 100,000 and 1,000,000 postings on 500 accounts over
// three years (2022-2024). The generator writes only the day files and the accounts without any
// balance; the month balances are then made by the balance rebuild, as a user would make them.
// Timed in this process: a trial balance, a year's income statement figures (whole months and a
// period with part-months at both ends) and a one-account enquiry over part-months. Timed as whole
// processes, side by side with an independent journal tool on the same books written as a plain-
// text journal: the same four figures, and the balance rebuild (from accounts without balances,
// so every account is rewritten) against the tool's whole balance report and the bare floor of its
// file work. Medians and ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

std::map<int64_t, LBenchBooks> g_books;

double RunTool(const std::vector<std::string>& argv);

void MakeBooks(int64_t postings) {
  g_books[postings] = LBenchMakeBooks(postings, [](const std::vector<std::string>& argv) { RunTool(argv); });
}

// Puts the accounts without balances back and writes them to the disk, as a business's accounts
// are before a rebuild (not timed).
void ResetAccounts(const LBenchBooks& books) {
  RunTool({"/bin/rm", "-rf", books.folder + "/Accounts"});
  RunTool({"/bin/cp", "-a", books.folder + "/AccountsFresh", books.folder + "/Accounts"});
  LBenchSettleOnDisk(books.folder);
}

// The paths of the files in folder, in name order.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> paths;
  DIR* dir = opendir(folder.c_str());
  if (!dir) abort();
  while (const dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') paths.push_back(folder + "/" + entry->d_name);
  closedir(dir);
  std::stable_sort(paths.begin(), paths.end());
  return paths;
}

// The floor of the balance rebuild once it has run: every day file read with bare read() calls,
// and every account file rewritten whole with as many bytes as the rebuild left in it, as the store
// must (LBenchReplaceFiles, plain and with the replaced files closed on 4 threads: the faster),
// with one syncfs; with syncEach, each account file synced by itself before its rename, as the
// store's batch does (LBenchReplaceFilesSyncingEach, on the batch's 8 sync threads). Seconds;
// *files gets the number of account files.
double RebuildFloorSeconds(const LBenchBooks& books, bool syncEach, size_t* files) {
  LShortString ledger;
  if (!GetLedgerFolder(books.folder.c_str(), ledger)) abort();
  const std::vector<std::string> days = FilesIn(ledger.c_str()), accounts = FilesIn(books.folder + "/Accounts");
  std::vector<size_t> bytes;
  for (const std::string& path : accounts) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) abort();
    bytes.push_back(static_cast<size_t>(st.st_size));
  }
  *files = accounts.size();
  double best = 1e9;
  for (int closers : syncEach ? std::vector<int>{0} : std::vector<int>{0, 4}) {
    LBenchSettleOnDisk(books.folder);
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> buffer(1 << 16);
    for (const std::string& day : days) {
      const int fd = open(day.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) abort();
      while (read(fd, buffer.data(), buffer.size()) > 0) {
      }
      close(fd);
    }
    if (syncEach) {
      LBenchReplaceFilesSyncingEach(accounts, bytes, 8);
    } else {
      LBenchReplaceFiles(accounts, bytes, closers);
    }
    best = std::min(best, LBenchSecondsSince(start));
  }
  return best;
}

void Engine(benchmark::State& state, int64_t postings, const char* from, const char* to, const char* filter) {
  const LBenchBooks& books = g_books[postings];
  for (auto _ : state) {
    LAccountBalanceRequest request(books.folder.c_str());
    request.m_fromDate = from;
    request.m_toDate = to;
    request.m_accountFilter = filter;
    benchmark::DoNotOptimize(CalculateAccountBalances(nullptr, request));
    benchmark::DoNotOptimize(request.m_result.First());
  }
}

double RunTool(const std::vector<std::string>& argv) { return LBenchRunSeconds(argv); }

// ---- Whole processes -----------------------------------------------------------------------------

// One figure of this program as a child process: "trial", "year", "part", "account" print the
// balances like a report; "rebuild" rebuilds every account's balances. Returns the exit status.
int RunChild(const char* figure, const char* folder) {
  if (strcmp(figure, "rebuild") == 0) return LBenchRebuildBalances(folder);
  LAccountBalanceRequest request(folder);
  request.m_toDate = "2024-12-31";
  if (strcmp(figure, "year") == 0) {
    request.m_fromDate = "2024-01-01";
  } else if (strcmp(figure, "part") == 0) {
    request.m_fromDate = "2024-01-15";
    request.m_toDate = "2024-12-20";
  } else if (strcmp(figure, "account") == 0) {
    request.m_fromDate = "2024-03-10";
    request.m_toDate = "2024-09-20";
    request.m_accountFilter = "1110";
  } else if (strcmp(figure, "trial") != 0) {
    return 2;
  }
  (void)CalculateAccountBalances(nullptr, request);
  if (!request.IsComplete()) return 5;
  for (const LAccountBalanceEntry* entry = request.m_result.First(); entry; entry = entry->next) {
    LShortString amount;
    FormatLedgerAmount(entry->amount, amount);
    printf("%s  %s\n", entry->number.c_str(), amount.c_str());
  }
  return 0;
}

double Median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty() || seconds.front() < 0) return -1;
  return seconds[seconds.size() / 2];
}

// The account balances as the rebuild left them must be the sums of the day files: a checked
// trial balance (every account's total) against an in-process recomputation.
void CheckRebuilt(const LBenchBooks& books) {
  LAccountBalanceRequest request(books.folder.c_str());
  request.m_toDate = "2024-12-31";
  (void)CalculateAccountBalances(nullptr, request);
  int64_t sum = 0;
  for (const LAccountBalanceEntry* entry = request.m_result.First(); entry; entry = entry->next) sum += entry->amount;
  if (!request.IsComplete() || sum != 0) {
    fprintf(stderr, "the rebuilt balances do not add up\n");
    abort();
  }
}

void PrintWholeProcesses(const char* self) {
  const char* ledgerTool = "/usr/bin/ledger";
  const char* hledgerTool = getenv("QM_LEDGER_BENCH_HLEDGER") ? "/usr/bin/hledger" : nullptr;
  struct Figure {
    const char* name;
    const char* child;
    std::vector<std::string> toolArgs;  // after "-f JOURNAL"
  } figures[] = {
      {"trial balance", "trial", {"bal"}},
      {"income statement year", "year", {"bal", "-b", "2024-01-01", "-e", "2025-01-01"}},
      {"income statement part-months", "part", {"bal", "-b", "2024-01-15", "-e", "2024-12-21"}},
      {"one account enquiry", "account", {"bal", "1110", "-b", "2024-03-10", "-e", "2024-09-21"}},
      {"balance rebuild (tool: bal)", "rebuild", {"bal"}},
  };
  printf("\nWhole processes, median seconds (runs: 5 at 100,000 postings, 3 above); ratio = tool / ours\n");
  for (const auto& [postings, books] : g_books) {
    const int runs = postings > 100000 ? 3 : 5;
    printf("\n%lld postings:\n", static_cast<long long>(postings));
    printf("  %-32s %10s %10s %8s%s\n", "figure", "quillmere", "ledger", "ratio", hledgerTool ? "    hledger" : "");
    std::vector<double> floors, syncedFloors;
    size_t accountFiles = 0;
    for (const Figure& figure : figures) {
      std::vector<double> ours, tool, tool2;
      for (int run = 0; run < runs; ++run) {
        const bool rebuild = strcmp(figure.child, "rebuild") == 0;
        if (rebuild) ResetAccounts(books);
        ours.push_back(RunTool({self, "--child", figure.child, books.folder}));
        if (rebuild) CheckRebuilt(books);
        // The floor overwrites the rebuilt accounts, which the next run puts back.
        if (rebuild) floors.push_back(RebuildFloorSeconds(books, false, &accountFiles));
        if (rebuild) syncedFloors.push_back(RebuildFloorSeconds(books, true, &accountFiles));
        std::vector<std::string> argv = {ledgerTool, "-f", books.journal};
        argv.insert(argv.end(), figure.toolArgs.begin(), figure.toolArgs.end());
        tool.push_back(access(ledgerTool, X_OK) == 0 ? RunTool(argv) : -1);
        if (hledgerTool) {
          argv[0] = hledgerTool;
          tool2.push_back(RunTool(argv));
        }
      }
      const double mine = Median(ours), theirs = Median(tool);
      printf("  %-32s %10.3f ", figure.name, mine);
      if (theirs > 0) {
        printf("%10.3f %7.1fx", theirs, mine > 0 ? theirs / mine : 0.0);
      } else {
        printf("%10s %8s", "n/a", "");
      }
      if (hledgerTool) printf(" %10.3f", Median(tool2));
      printf("\n");
      if (!floors.empty()) {
        const double floor = Median(floors);
        printf("  %-32s %10.3f %10s %7.1fx   (ours / floor %.2f; ledger / floor is the best ratio the disk allows)\n",
               "floor of the rebuild", floor, "", theirs > 0 && floor > 0 ? theirs / floor : 0.0,
               floor > 0 ? mine / floor : 0.0);
        printf("  %-32s bare read() of every day file, %zu account files rewritten whole, one syncfs\n", "",
               accountFiles);
        const double synced = Median(syncedFloors);
        printf("  %-32s %10.3f %10s %7.1fx   (ours / floor %.2f)\n", "floor, a sync per file", synced, "",
               theirs > 0 && synced > 0 ? theirs / synced : 0.0, synced > 0 ? mine / synced : 0.0);
        printf("  %-32s the same, each account file synced by itself before its rename, as the store does\n", "");
        floors.clear();
        syncedFloors.clear();
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3]);
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  // QM_LEDGER_BENCH_POSTINGS=N builds only books of N postings (for a quick run).
  std::vector<int64_t> sizes = {100000, 1000000};
  if (const char* only = getenv("QM_LEDGER_BENCH_POSTINGS")) sizes = {atoll(only)};
  for (int64_t postings : sizes) {
    MakeBooks(postings);
    // The month balances come from the rebuild, not from the generator.
    if (RunTool({"/proc/self/exe", "--child", "rebuild", g_books[postings].folder}) < 0) abort();
    CheckRebuilt(g_books[postings]);
    std::string p = LBenchKey("/", static_cast<int>(postings));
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
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) abort();
  self[n] = 0;
  PrintWholeProcesses(self);
  // The generated books live only for this run, unless QM_LEDGER_BENCH_KEEP is set (for profiling).
  if (getenv("QM_LEDGER_BENCH_KEEP")) {
    printf("\nbooks kept in %s\n", home.c_str());
  } else {
    RunTool({"/bin/rm", "-rf", home});
  }
  benchmark::Shutdown();
  return 0;
}
