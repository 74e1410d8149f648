// The journal list and the general-ledger view over the books of 1,000,000 postings over three
// years (bench/ledger_books.h: 500 accounts, about 2,000 lines each), opened headless:
//
//   - the journal list of one month (June 2023, about 28,000 lines): from the command until its
//     rows show (target: within 200 ms);
//   - the general-ledger view of one account over the three years (about 4,000 lines among the
//     1,000,000): from the command until its rows show (target: within 200 ms), beside
//     `hledger reg ACCOUNT` over the same books' journal, which lists the same postings.
//
// Each figure is the median of its runs; the ratio is the peer's over ours. Prints the machine's
// load at the end. Runs in a temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "bench/bench_windows.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/general_ledger_window.h"
#include "windows/ledger/journal_list_window.h"

namespace {

constexpr int64_t kPostings = 1000000;
std::string g_home, g_business;
LBenchBooks g_books;
const std::string g_account = LBenchAccountNumber(7);
std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, int> g_rows;

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc"});
  g_books = LBenchMakeBooks(kPostings, [](const std::vector<std::string>& argv) { RunCapture(argv, g_home); });
  LBenchSettleOnDisk(g_books.folder);
}

void Keep(benchmark::State& state, const char* name, double seconds, int rows) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
  g_rows[name] = rows;
  state.counters["rows"] = rows;
}

LTime NoonOf(const char* date) {
  LTime day = 0;
  LParseDateTime(&day, date, "12:00:00");
  return day;
}

void BM_JournalListOfAMonth(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_books.folder.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  for (auto _ : state) {
    double seconds = 0;
    int rows = 0;
    const auto start = std::chrono::steady_clock::now();
    b.backend.ScriptModalStep([&] {
      auto* w = dynamic_cast<LJournalListWindow*>(LBenchModal());
      if (!w) return;
      // The user's month: the list shows it as the period's dates change.
      LDatePickerSetTime(w, LJournalListIds::kStart, NoonOf("2023-06-01"));
      LDatePickerSetTime(w, LJournalListIds::kEnd, NoonOf("2023-06-30"));
      w->Refresh();
      seconds = LBenchSecondsSince(start);
      rows = LListViewGetRowCount(w, LJournalListIds::kList);
      w->SendCommandNow(kLCmdCancel, 0);
    });
    ShowJournalList(nullptr, profile);
    Keep(state, "journal list", seconds, rows);
  }
}
BENCHMARK(BM_JournalListOfAMonth)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_GeneralLedgerOfAnAccount(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_books.folder.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  for (auto _ : state) {
    double seconds = 0;
    int rows = 0;
    const auto start = std::chrono::steady_clock::now();
    b.backend.ScriptModalStep([&] {
      seconds = LBenchSecondsSince(start);
      LWindow* w = LBenchModal();
      if (!w) return;
      rows = LListViewGetRowCount(w, 107);
      w->SendCommandNow(kLCmdCancel, 0);
    });
    ShowLedgerTransactionsForAccount(nullptr, profile, g_account.c_str(), "2022-01-01", "2024-12-31");
    Keep(state, "general ledger", seconds, rows);
  }
}
BENCHMARK(BM_GeneralLedgerOfAnAccount)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The independent journal tool listing the same account's postings of the same books.
void BM_JournalToolRegisterOfTheAccount(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = RunCapture({"/usr/bin/hledger", "-f", g_books.journal, "reg", g_account}, g_home);
    const double seconds = LBenchSecondsSince(start);
    int rows = 0;
    for (char c : out) rows += c == '\n';
    if (out.empty()) state.SkipWithError("the journal tool gave nothing");
    Keep(state, "hledger reg", seconds, rows);
  }
}
BENCHMARK(BM_JournalToolRegisterOfTheAccount)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void PrintRatios() {
  const auto ms = [](const char* name) { return LBenchMedian(g_seconds[name]) * 1000; };
  if (!g_seconds["journal list"].empty())
    printf("%-44s %9.2f ms  %6d rows  target <= 200 ms\n", "journal list of June 2023", ms("journal list"),
           g_rows["journal list"]);
  if (!g_seconds["general ledger"].empty() && !g_seconds["hledger reg"].empty())
    printf("%-44s %9.2f ms  %6d rows  hledger reg %9.2f ms  %6d lines  ratio %6.2f  target <= 200 ms\n",
           ("general ledger of account " + g_account + ", 3 years").c_str(), ms("general ledger"),
           g_rows["general ledger"], ms("hledger reg"), g_rows["hledger reg"], ms("hledger reg") / ms("general ledger"));
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  PrintRatios();
  return result;
}
