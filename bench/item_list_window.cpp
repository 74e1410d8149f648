// The item list window over a book of 5,000 items, each figure beside its peer:
//  - the list opened headless until its modal loop runs with its rows filled (target 200 ms)
//    beside the web item list's reading of the same rows (every item record parsed into its row);
//  - sorting by selling price beside sorting the prices directly;
//  - a find over the descriptions beside the same search over the rows read.
// Prints the medians, the ratios and the machine's load at the end. Runs in a temporary HOME made
// at start and removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_windows.h"
#include "business/context/profile.h"
#include "business/records/record_rows.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/sales/item_list_window.h"

namespace {

namespace L = LItemListIds;

constexpr int kItems = 5000;
std::string g_home, g_business;
std::map<std::string, std::vector<double>> g_seconds;

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Items", "Accounts"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Harbour%20Lane%20Supplies");
  char text[320];
  for (int i = 1; i <= kItems; ++i) {
    snprintf(text, sizeof text,
             "Description=Oak%%20board%%20%d%%20mm&Value=%d&Cost=%d&TaxRate=%d&ManageInventory=1&Quantity=%d"
             "&WarnQuantity=5&LastUsed=2026-%02d-%02d",
             i, 100 + (i * 7919) % 90000, 50 + (i * 104729) % 40000, i % 3, (i * 31) % 500, 1 + i % 12, 1 + i % 28);
    LBenchWriteFile(g_business + "/Items/ITEM" + std::to_string(100000 + i) + ".dat", text);
  }
  LBenchSettleOnDisk(g_business);
}

void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

// The list opened; seconds until its modal loop ran (its rows filled), then step works it.
double TimeList(LProfile& profile, const std::function<void(LWindow*)>& step = {}) {
  LBenchHeadless b;
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  b.backend.ScriptModalStep([&] {
    seconds = LBenchSecondsSince(start);
    LWindow* w = LBenchModal();
    if (step) step(w);
    if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  ShowItemList(nullptr, profile);
  return seconds;
}

void BM_ListOpened(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  int rows = 0;
  for (auto _ : state)
    Keep(state, "list opened", TimeList(profile, [&](LWindow* w) { rows = LListViewGetRowCount(w, L::kList); }));
  state.counters["rows"] = rows;
  if (rows != kItems) state.SkipWithError("the list does not show every item");
}
BENCHMARK(BM_ListOpened)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// What the web item list reads: every item record parsed into its row.
double WebReading(std::vector<LItemRow>* rows) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) return 0;
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items")) return 0;
  const auto start = std::chrono::steady_clock::now();
  LDataTableScan scan(items.c_str());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LItemRow row;
    LReadItemRow(scan.Record(), row);
    if (rows) rows->push_back(row);
  }
  return LBenchSecondsSince(start);
}

void BM_WebReading(benchmark::State& state) {
  for (auto _ : state) Keep(state, "web reading", WebReading(nullptr));
}
BENCHMARK(BM_WebReading)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_SortByPrice(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  for (auto _ : state) {
    double seconds = 0;
    (void)TimeList(profile, [&](LWindow* w) {
      const auto start = std::chrono::steady_clock::now();
      LListViewSortByColumn(w, L::kList, L::kColPrice, false);
      seconds = LBenchSecondsSince(start);
      LListViewSortByColumn(w, L::kList, L::kColCode, true);
    });
    Keep(state, "sort by price", seconds);
  }
}
BENCHMARK(BM_SortByPrice)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_SortPricesDirectly(benchmark::State& state) {
  std::vector<LItemRow> rows;
  (void)WebReading(&rows);
  std::vector<int64_t> prices;
  for (const LItemRow& row : rows) prices.push_back(row.value);
  for (auto _ : state) {
    std::vector<int64_t> sorted = prices;
    const auto start = std::chrono::steady_clock::now();
    std::stable_sort(sorted.begin(), sorted.end(), [](int64_t a, int64_t b) { return a > b; });
    Keep(state, "sort prices directly", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_SortPricesDirectly)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A find typed into the list: the rows narrowed to the items whose code or description holds it.
void BM_Find(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  int rows = 0;
  for (auto _ : state) {
    double seconds = 0;
    (void)TimeList(profile, [&](LWindow* w) {
      const auto start = std::chrono::steady_clock::now();
      LSetControlText(w, L::kFind, "board 49");
      w->SendCommandNow(L::kCmdFindChanged, 0);
      seconds = LBenchSecondsSince(start);
      rows = LListViewGetRowCount(w, L::kList);
    });
    Keep(state, "find", seconds);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_Find)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_FindDirectly(benchmark::State& state) {
  std::vector<LItemRow> rows;
  (void)WebReading(&rows);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (const LItemRow& row : rows) found += strstr(row.description.c_str(), "board 49") != nullptr;
    benchmark::DoNotOptimize(found);
    Keep(state, "find directly", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_FindDirectly)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PrintRatios() {
  const auto ms = [](const char* name) { return LBenchMedian(g_seconds[name]) * 1000; };
  printf("%-48s %10s %10s %9s\n", "medians (ms)", "window", "peer", "ratio");
  LBenchPrintRow("list of 5,000 items opened / web reading", ms("list opened"), ms("web reading"), "target <= 200 ms");
  LBenchPrintRow("sort by price / sorted directly", ms("sort by price"), ms("sort prices directly"), "");
  LBenchPrintRow("find / searched directly", ms("find"), ms("find directly"), "");
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  PrintRatios();
  return result;
}
