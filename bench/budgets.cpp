// Budgets and mileage at realistic sizes: the budget vs actual report of a 2024 budget over the
// 1,000,000-posting books of the ledger benchmark (500 accounts, 2022-2024), in this process and
// as a whole process beside the independent journal tool's budget report on the same books with
// the budget as its periodic transactions; saving a budget of 500 accounts from the editor; the
// three mileage reports over 100,000 trips of 50 vehicles; renaming a vehicle with 20,000 trips, its
// store steps made durable by syncing the file system and, for the comparison, each file, beside
// the bare floors of as many files changed in place and rewritten whole through temporary files.
// QM_BUDGET_BENCH_POSTINGS=N builds books of N postings instead (a quick run); QM_BUDGET_BENCH_TRIPS=N
// makes N trips, a fifth of them the renamed vehicle's, and 0 leaves the mileage benchmarks out.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "business/ledger/account_jobs.h"
#include "foundation/store/step_files.h"
#include "ledger/budgets.h"
#include "ledger/mileage.h"
#include "reports/budget_vs_actual.h"
#include "reports/mileage_reports.h"

namespace {

LBenchBooks g_books;
std::string g_budget;          // the key of the 2024 budget of the books
std::string g_budgetJournal;   // the books' journal with the budget as periodic transactions
std::string g_mileage;         // the business of the trips
constexpr int kVehicles = 50;
// QM_BUDGET_BENCH_TRIPS=N makes N trips instead, a fifth of them the renamed vehicle's.
int g_trips = 100000;
int g_renamedTrips = 20000;
std::vector<double> g_renameSeconds[2];  // each rename's wall time: syncing file systems, each file

// Reads a whole file (the benchmark's own journal).
std::string ReadWhole(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) abort();
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  return text;
}

// The budget of every account for 2024: account i gets i + 1 units each month.
void MakeBudget(LProfile& profile) {
  LBudgetCreateValues values;
  values.startDate = "2024-01-01";
  LShortString key;
  if (!CreateBudget(profile, values, key).IsSaved()) abort();
  g_budget = key.c_str();
  LDataRecord budget;
  if (!budget.Load(profile.m_budgets->Folder(), key.c_str())) abort();
  std::string periodic = "~ yearly from 2024-01-01\n";
  LShortString name;
  for (int i = 0; i < kBenchAccounts; ++i) {
    const int row = i + 1;
    const std::string number = LBenchAccountNumber(i);
    LBudgetRowField(row, "Number", name);
    budget.SetString(name.c_str(), number.c_str());
    LBudgetRowField(row, "Description", name);
    budget.SetString(name.c_str(), ("Account " + number).c_str());
    for (int m = 0; m < 12; ++m) {
      LBudgetRowField(row, kBudgetMonthNames[m], name);
      budget.SetInt64(name.c_str(), (i + 1) * 100);
    }
    LShortString amount;
    FormatLedgerAmount(12LL * (i + 1) * 100, amount);
    periodic += "    (" + number + ")    " + (amount.c_str() + (amount.c_str()[0] == '+')) + "\n";
  }
  budget.SetInt("Count", kBenchAccounts);
  if (!budget.Commit() || !RecalculateBudgetTotals(budget)) abort();
  g_budgetJournal = g_books.folder + "/budget.journal";
  const std::string journal = periodic + "\n" + ReadWhole(g_books.journal);
  LBenchWriteFile(g_budgetJournal, journal);
}

void BudgetVsActual(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_books.folder.c_str())) abort();
  LDataRecord budget;
  if (!budget.Load(profile.m_budgets->Folder(), g_budget.c_str())) abort();
  for (auto _ : state) {
    LBudgetVsActualReport report(&profile, budget);
    if (!report.Regenerate(nullptr)) abort();
    benchmark::DoNotOptimize(report.ListedRowCount());
  }
}

// The editor's OK after one cell changed, on a budget of 500 rows (balance sheet and profit and
// loss accounts alike: the budget holds every account).
void SaveBudget(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_books.folder.c_str())) abort();
  LBudgetEditor editor;
  if (!editor.Open(profile, g_budget.c_str()).IsSaved() || editor.Rows().size() != kBenchAccounts) abort();
  int64_t n = 0;
  for (auto _ : state) {
    ++n;
    editor.CommitCell(static_cast<int>(n % kBenchAccounts), 1, std::to_string(n).c_str());
    if (!editor.Save().IsSaved()) abort();
  }
}

void MakeTrips() {
  g_mileage = std::string(LGetSharedFolderCached()) + "/MultiBus/Trips";
  if (mkdir(g_mileage.c_str(), 0700) != 0) abort();
  for (const char* table : {"Vehicles", "Mileage"}) mkdir((g_mileage + "/" + table).c_str(), 0700);
  for (int v = 0; v < kVehicles; ++v) LBenchWriteFile(g_mileage + "/Vehicles/V" + std::to_string(v) + ".dat", "Description=van");
  const std::vector<std::string> days = LBenchDaysOfYears(2024, 2024);
  for (int t = 1; t <= g_trips; ++t) {
    // Vehicle V0 carries the trips the rename moves; the others share the rest.
    const int vehicle = t <= g_renamedTrips ? 0 : 1 + t % (kVehicles - 1);
    const std::string& day = days[static_cast<size_t>(t) % days.size()];
    LBenchWriteFile(g_mileage + "/Mileage/" + std::to_string(t) + ".dat",
                    "Vehicle=V" + std::to_string(vehicle) + "&StartDate=" + day + "&EndDate=" + day +
                        "&OdometerStart=1&OdometerEnd=" + std::to_string(2 + t % 300) +
                        "&OdometerTotal=" + std::to_string(1 + t % 300) + "&Customer=C" + std::to_string(t % 200) +
                        "&JobCode=J" + std::to_string(t % 7));
  }
}

template <typename Report>
void MileageReport(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_mileage.c_str())) abort();
  LReportPeriod period;
  LParseDateTime(&period.start, "2024-01-01", "00:00:00");
  LParseDateTime(&period.end, "2024-12-31", "23:59:59");
  for (auto _ : state) {
    Report report(&profile, period);
    report.Regenerate(nullptr);
    benchmark::DoNotOptimize(report.ListedRowCount());
  }
}

// Renames V0 (20,000 trips) back and forth; each iteration is one rename. With eachFile, the store
// steps sync each of their files instead of the file system, as small steps do.
void RenameVehicle(benchmark::State& state, bool eachFile) {
  LProfile profile;
  if (!profile.Open(g_mileage.c_str())) abort();
  // The first rename's sync would otherwise also write the trips the set-up just made.
  LBenchSettleOnDisk(g_mileage);
  LSetStoreStepFileSystemSyncFrom(eachFile ? SIZE_MAX : 0);
  bool forth = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    LOperationOutcome outcome = forth ? RenameVehicle(profile, "V0", "Renamed") : RenameVehicle(profile, "Renamed", "V0");
    g_renameSeconds[eachFile].push_back(LBenchSecondsSince(start));
    if (!outcome.IsSaved()) {
      fprintf(stderr, "The rename failed: %s\n", outcome.message.c_str());
      abort();
    }
    forth = !forth;
  }
  LSetStoreStepFileSystemSyncFrom(0);
}

// The report as a whole process: open, generate, print the rows.
int RunChild(const char* folder, const char* key) {
  LProfile profile;
  if (!profile.Open(folder)) return 3;
  LDataRecord budget;
  if (!budget.Load(profile.m_budgets->Folder(), key)) return 4;
  LBudgetVsActualReport report(&profile, budget);
  if (!report.Regenerate(nullptr)) return 5;
  for (const auto& row : report.Rows()) {
    for (int c = 0; c < row->CellCount(); ++c) printf("%s%s", c ? "," : "", row->CellText(c));
    printf("\n");
  }
  return 0;
}

double Median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty() || seconds.front() < 0) return -1;
  return seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3]);
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  int64_t postings = 1000000;
  if (const char* only = getenv("QM_BUDGET_BENCH_POSTINGS")) postings = atoll(only);
  g_books = LBenchMakeBooks(postings, [](const std::vector<std::string>& a) { LBenchRunSeconds(a); });
  {
    LProfile profile;
    if (!profile.Open(g_books.folder.c_str())) abort();
    LRecalculateAccountsArgs args;
    args.business = &profile;
    LBlockingWaitHandler never;
    if (RebuildAccountBalances(never, args) != kAccountJobDone) abort();
    MakeBudget(profile);
  }
  benchmark::RegisterBenchmark("BudgetVsActual", BudgetVsActual)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SaveBudgetOf500Accounts", SaveBudget)->Unit(benchmark::kMillisecond);
  // QM_BUDGET_BENCH_TRIPS=0 leaves the mileage benchmarks out (their 100,000 trip files take long to make).
  const char* trips = getenv("QM_BUDGET_BENCH_TRIPS");
  if (!trips || strcmp(trips, "0") != 0) {
    if (trips) {
      g_trips = atoi(trips);
      g_renamedTrips = g_trips / 5;
    }
    MakeTrips();
    {
      // The trip files above were written by hand, so the first reading builds the trips'
      // look-up table from them; the reports measured below read it as every later reading does.
      LProfile profile;
      if (!profile.Open(g_mileage.c_str())) abort();
      // The second reading is what a process reads after a change of the trips made elsewhere: the
      // whole trip summary from the look-up table.
      for (const char* what : {"built from the trip records", "read whole"}) {
        const auto begin = std::chrono::steady_clock::now();
        if (LReadTripSummaries(profile)->size() != static_cast<size_t>(g_trips)) abort();
        printf("Trip look-up table of %d trips %s: %.3f s\n", g_trips, what,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
      }
    }
    benchmark::RegisterBenchmark("MileageSummary", MileageReport<LVehicleMileageSummaryReport>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MileageDetailed", MileageReport<LDetailedMileageReport>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MileageCustomer", MileageReport<LMileageCustomerReport>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RenameVehicleWith20000Trips", [](benchmark::State& s) { RenameVehicle(s, false); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("RenameVehicleWith20000TripsSyncingEachFile",
                                 [](benchmark::State& s) { RenameVehicle(s, true); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (!g_renameSeconds[0].empty() || !g_renameSeconds[1].empty()) {
    // The floors: as many files of a trip's size changed in place, and the renamed vehicle's trip
    // files rewritten whole as the store must (see LBenchReplaceFiles), each with one syncfs; the
    // latter plain and with the replaced files closed on 4 and on 16 threads (as many as a commit
    // may close on), by turns, twice each.
    const double inPlace = LBenchBareFilesSeconds(g_mileage + "/../BareFiles", g_renamedTrips, 150, true);
    std::vector<std::string> trips;
    for (int t = 1; t <= g_renamedTrips; ++t) trips.push_back(g_mileage + "/Mileage/" + std::to_string(t) + ".dat");
    const int closers[] = {0, 4, 16};
    std::vector<double> replaced[3];
    for (int run = 0; run < 6; ++run) {
      LBenchSettleOnDisk(g_mileage);
      const auto start = std::chrono::steady_clock::now();
      LBenchReplaceFiles(trips, std::vector<size_t>(trips.size(), 150), closers[run % 3]);
      replaced[run % 3].push_back(LBenchSecondsSince(start));
    }
    double floor = 1e9;
    for (const auto& seconds : replaced) floor = std::min(floor, LBenchMedian(seconds));
    printf("\nFloors of %d trip-sized files with one syncfs (medians of 2): changed in place %.3f s; rewritten whole "
           "through mkstemp and rename %.3f s, the replaced files closed on 4 threads %.3f s, on 16 threads %.3f s\n",
           g_renamedTrips, inPlace, LBenchMedian(replaced[0]), LBenchMedian(replaced[1]), LBenchMedian(replaced[2]));
    for (int eachFile = 0; eachFile < 2; ++eachFile) {
      const double rename = LBenchMedian(g_renameSeconds[eachFile]);
      printf("Renaming a vehicle of %d trips (%s), median of %zu: %.3f s (target 2 s)   floor rewritten whole %.3f s   "
             "ratio %.2fx   (in place %.3f s: ratio %.2fx)\n",
             g_renamedTrips, eachFile ? "syncing each file" : "as committed", g_renameSeconds[eachFile].size(), rename,
             floor, floor > 0 ? rename / floor : 0.0, inPlace, inPlace > 0 ? rename / inPlace : 0.0);
    }
  }

  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) abort();
  self[n] = 0;
  std::vector<double> ours, tool;
  for (int run = 0; run < 5; ++run) {
    ours.push_back(LBenchRunSeconds({self, "--child", g_books.folder, g_budget}));
    tool.push_back(LBenchRunSeconds({"/usr/bin/hledger", "-f", g_budgetJournal, "bal", "--budget", "--flat", "-b",
                                     "2024-01-01", "-e", "2025-01-01"}));
  }
  const double mine = Median(ours), theirs = Median(tool);
  printf("\nBudget vs actual as whole processes, median of 5 (%lld postings): quillmere %.3f s   hledger bal --budget "
         "%.3f s   ratio %.1fx\n",
         static_cast<long long>(postings), mine, theirs, mine > 0 && theirs > 0 ? theirs / mine : 0.0);
  LBenchRemoveHome(home);
  return 0;
}
