// The invoice list window over a book of 50,000 invoices (1,000 a month over 50 months, this month
// among them) and 2,000 customers, each figure beside what the web invoice list reads for the same
// rows (the invoices' figures from their look-up table, parsed into records: the same reading its
// pages start from): the list of this month and of the whole book opened headless until its modal
// loop runs with its rows filled (target 30 ms each), and sorting the whole book by amount
// (target 50 ms) beside sorting the same amounts read directly. Prints the medians and ratios, the
// whole book's first opening in the process (its look-up file on disk, nothing of it kept yet)
// beside the first web reading, and the machine's load at the end. Runs in a temporary HOME made
// at start and removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_windows.h"
#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "ui/controls/list_view.h"
#include "windows/sales/invoice_list_window.h"

namespace {

namespace L = LInvoiceListIds;

constexpr int kInvoices = 50000;
constexpr int kMonths = 50;
constexpr int kCustomers = 2000;
std::string g_home, g_business;
std::map<std::string, std::vector<double>> g_seconds;

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Customers", "Invoices", "InvoicesDrafts"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  for (int c = 1; c <= kCustomers; ++c)
    LBenchWriteFile(g_business + "/Customers/Customer%20" + std::to_string(c) + ".dat", "Active=1");
  char text[256];
  for (int i = 0; i < kInvoices; ++i) {
    const std::string month = LBenchMonthBack(i % kMonths);
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s-%02d&Total=%d&AmountPaid=%d&AmountRefunded=0&SalesPerson=Jo",
             1 + i % kCustomers, month.c_str(), 1 + i % 28, 1000 + (i * 7919) % 900000, i % 3 == 0 ? 1000 : 0);
    LBenchWriteFile(g_business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
  }
  LBenchSettleOnDisk(g_business);
}

void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

// The list opened with the period kept in Options; seconds until its modal loop ran (its rows
// filled), then step works it.
double TimeList(LHeadlessBackend& backend, LProfile& profile, int period,
                const std::function<void(LWindow*)>& step = {}) {
  LBenchWriteFile(g_business + "/Misc/Options.dat",
                  "Init=1&InvoiceListFilterType=Recorded&InvoiceListFilterPeriod=" + std::to_string(period));
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  backend.ScriptModalStep([&] {
    seconds = LBenchSecondsSince(start);
    LWindow* w = LBenchModal();
    if (step) step(w);
    if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  ShowInvoiceList(nullptr, profile);
  return seconds;
}

void BM_ListOfThisMonth(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  for (auto _ : state)
    Keep(state, "list of a month", TimeList(b.backend, profile, 6, [&](LWindow* w) {
           rows = LListViewGetRowCount(w, L::kList);
         }));
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ListOfThisMonth)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ListOfTheBook(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  for (auto _ : state)
    Keep(state, "list of the book", TimeList(b.backend, profile, 0, [&](LWindow* w) {
           rows = LListViewGetRowCount(w, L::kList);
         }));
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ListOfTheBook)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_SortTheBookByAmount(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  for (auto _ : state) {
    double seconds = 0;
    (void)TimeList(b.backend, profile, 0, [&](LWindow* w) {
      const auto start = std::chrono::steady_clock::now();
      LListViewSortByColumn(w, L::kList, L::kColAmount, false);
      seconds = LBenchSecondsSince(start);
    });
    Keep(state, "sort the book by amount", seconds);
  }
}
BENCHMARK(BM_SortTheBookByAmount)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// What the web list reads for the same rows: the figures of the months (or of the book) parsed
// into records.
double ReadFigures(const char* start, const char* end, std::vector<int64_t>* totals) {
  const std::string folder = g_business + "/Invoices";
  const auto began = std::chrono::steady_clock::now();
  LFigureList figures;
  if (!(start && LReadDocumentFiguresInMonths(folder.c_str(), start, end, figures)))
    (void)LReadDocumentFigures(folder.c_str(), figures);
  LInvoiceRecord invoice;
  for (const LDocumentFigures& entry : figures) {
    invoice.Reset();
    if (!LParseRecordText(entry.text, &invoice)) continue;
    if (totals) totals->push_back(invoice.GetInt64("Total", 0));
  }
  return LBenchSecondsSince(began);
}

void BM_WebReadingOfThisMonth(benchmark::State& state) {
  const std::string month = LBenchMonthBack(0);
  for (auto _ : state)
    Keep(state, "web reading of a month", ReadFigures((month + "-01").c_str(), (month + "-28").c_str(), nullptr));
}
BENCHMARK(BM_WebReadingOfThisMonth)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_WebReadingOfTheBook(benchmark::State& state) {
  for (auto _ : state) Keep(state, "web reading of the book", ReadFigures(nullptr, nullptr, nullptr));
}
BENCHMARK(BM_WebReadingOfTheBook)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_WebSortOfTheBook(benchmark::State& state) {
  std::vector<int64_t> totals;
  (void)ReadFigures(nullptr, nullptr, &totals);
  for (auto _ : state) {
    std::vector<int64_t> sorted = totals;
    const auto start = std::chrono::steady_clock::now();
    std::stable_sort(sorted.begin(), sorted.end(), [](int64_t a, int64_t b) { return a > b; });
    Keep(state, "sort the amounts directly", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_WebSortOfTheBook)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PrintRatios() {
  const auto ms = [](const char* name) { return LBenchMedian(g_seconds[name]) * 1000; };
  const auto line = [&](const char* what, const char* window, const char* peer, const char* target) {
    if (g_seconds[window].empty() || g_seconds[peer].empty()) return;
    printf("%-26s window %9.2f ms  web reading %9.2f ms  ratio %6.2f  %s\n", what, ms(window), ms(peer),
           ms(window) / ms(peer), target);
  };
  line("list of a month (1,000)", "list of a month", "web reading of a month", "target <= 30 ms");
  line("list of the book (50,000)", "list of the book", "web reading of the book", "target <= 30 ms");
  line("sort the book by amount", "sort the book by amount", "sort the amounts directly", "target <= 50 ms");
  // The book's first opening in this process: its look-up file is on disk (the month's list
  // before it made it), nothing of it is kept yet.
  if (!g_seconds["list of the book"].empty() && !g_seconds["web reading of the book"].empty())
    printf("%-26s window %9.2f ms  web reading %9.2f ms  ratio %6.2f  %s\n", "first opening of the book",
           g_seconds["list of the book"].front() * 1000, g_seconds["web reading of the book"].front() * 1000,
           g_seconds["list of the book"].front() / g_seconds["web reading of the book"].front(), "target <= 30 ms");
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  PrintRatios();
  return result;
}
