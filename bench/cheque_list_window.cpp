// The cheque list over a book of 20,000 cheques (100 a week over 200 weeks) of 200 suppliers,
// beside what the web's cheque list reads for the same rows (every cheque's list fields, the one
// reader both share): the window opened headless until its modal loop runs with its rows filled
// (target 200 ms), and the window's Find over the rows (target 50 ms). Prints the medians and
// ratios and the machine's load at the end. Runs in a temporary HOME made at start and removed at
// the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_windows.h"
#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ledger/cheque_list.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/cheque_list_window.h"

namespace {

constexpr int kCheques = 20000;
constexpr int kSuppliers = 200;
std::string g_home, g_business;
std::map<std::string, std::vector<double>> g_seconds;

std::string DateOf(int i) {
  const int week = i / 100;
  char text[16];
  snprintf(text, sizeof text, "%04d-%02d-%02d", 2023 + week / 52, week % 52 / 5 + 1, 1 + week % 5 * 5 + i % 5);
  return text;
}

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Suppliers", "Checks"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Acme");
  LBenchWriteFile(g_business + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  for (int s = 0; s < kSuppliers; ++s)
    LBenchWriteFile(g_business + "/Suppliers/" + std::to_string(s + 1) + ".dat", "Name=Supplier%20" + std::to_string(s + 1));
  for (int i = 0; i < kCheques; ++i) LBenchWriteCheque(g_business, i, DateOf(i), kSuppliers);
  LBenchSettleOnDisk(g_business);
}

void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

void BM_ChequeListOfTheBook(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  double find = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    b.backend.ScriptModalStep([&] {
      seconds = LBenchSecondsSince(start);
      LWindow* w = LBenchModal();
      if (!w) return;
      rows = LListViewGetRowCount(w, LCheckListIds::kList);
      // Find of a supplier's name near the end, as the prompt would hand it over.
      const int columns[] = {LCheckListIds::kColSupplier, -1};
      const auto searching = std::chrono::steady_clock::now();
      (void)LListViewFindRowInColumns(w, LCheckListIds::kList, columns, "Supplier 199", rows / 2, false);
      find = LBenchSecondsSince(searching);
      w->SendCommandNow(kLCmdCancel, 0);
    });
    ShowChequeList(nullptr, profile);
    Keep(state, "cheque list", seconds);
    g_seconds["find"].push_back(find);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ChequeListOfTheBook)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// What the web's cheque list reads for the same rows.
void BM_WebReadingOfTheCheques(benchmark::State& state) {
  const std::string folder = g_business + "/Checks";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int rows = 0;
    LCheckListRow row;
    for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
      LReadCheckListRow(scan.Record(), row);
      ++rows;
    }
    Keep(state, "web reading", LBenchSecondsSince(start));
    state.counters["rows"] = rows;
  }
}
BENCHMARK(BM_WebReadingOfTheCheques)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PrintRatios() {
  const auto ms = [](const char* name) { return LBenchMedian(g_seconds[name]) * 1000; };
  if (!g_seconds["cheque list"].empty() && !g_seconds["web reading"].empty())
    printf("%-28s window %9.2f ms  web reading %9.2f ms  ratio %6.2f  target <= 200 ms\n", "cheque list (20,000)",
           ms("cheque list"), ms("web reading"), ms("cheque list") / ms("web reading"));
  if (!g_seconds["find"].empty()) printf("%-28s %9.2f ms  target <= 50 ms\n", "find in the list", ms("find"));
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  PrintRatios();
  return result;
}
