// The chart of accounts window over a book of 500 accounts and 1,000,000 postings (three years of
// two-line transactions, the balances rebuilt as a user would): the window opened headless until
// its modal loop runs with every account's row and balance filled (target 200 ms), beside the
// independent journal tool's balance of every account over the same postings (hledger bal on the
// book's plain-text journal, a whole process). Medians of 7 openings and 3 tool runs, the ratio
// and the machine's load. QM_CHART_BENCH_POSTINGS=N makes a smaller book for a quick run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_windows.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/account_list_window.h"

namespace {

namespace L = LAccountListIds;

// Seconds from the command until the window's modal loop runs with its rows; rows gets their count.
double TimeChart(LHeadlessBackend& backend, LProfile& profile, int* rows) {
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  backend.ScriptModalStep([&] {
    seconds = LBenchSecondsSince(start);
    LWindow* w = LBenchModal();
    *rows = w ? LListViewGetRowCount(w, L::kList) : 0;
    if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  LAccountListWindow window(profile);
  window.Run(nullptr);
  return seconds;
}

}  // namespace

int main() {
  umask(077);
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  int64_t postings = 1000000;
  if (const char* only = getenv("QM_CHART_BENCH_POSTINGS")) postings = atoll(only);
  printf("making a book of %d accounts and %lld postings...\n", kBenchAccounts, static_cast<long long>(postings));
  const LBenchBooks books =
      LBenchMakeBooks(postings, [](const std::vector<std::string>& argv) { (void)LBenchRunSeconds(argv); });
  if (LBenchRebuildBalances(books.folder.c_str()) != 0) {
    fprintf(stderr, "the balances could not be rebuilt\n");
    return 1;
  }
  LBenchSettleOnDisk(books.folder);
  LProfile profile;
  if (!profile.Open(books.folder.c_str())) return 1;
  std::vector<double> window, tool;
  int rows = 0;
  {
    LBenchHeadless headless;
    for (int run = 0; run < 7; ++run) window.push_back(TimeChart(headless.backend, profile, &rows));
  }
  if (rows != kBenchAccounts + 5) {
    fprintf(stderr, "the chart showed %d rows, not %d accounts and 5 groups\n", rows, kBenchAccounts);
    return 1;
  }
  for (int run = 0; run < 3; ++run) tool.push_back(LBenchRunSeconds({"/usr/bin/hledger", "-f", books.journal, "bal"}));
  printf("%-48s %10s %10s %9s\n", "medians (ms)", "window", "hledger", "ratio");
  LBenchPrintRow("chart of 500 accounts opened / hledger bal", LBenchMedian(window) * 1000, LBenchMedian(tool) * 1000,
                 "target <= 200 ms");
  printf("load: %s\n", LBenchLoadAverage().c_str());
  (void)LBenchRunSeconds({"/bin/rm", "-rf", home});
  return 0;
}
