// The customer list window over a book of 2,000 customers and 50,000 invoices (1,000 a month over
// 50 months, payments of every third): each figure beside its peer.
//  - the list opened headless until its modal loop runs with its rows filled (target 200 ms)
//    beside the web customer list's reading of the same rows (every record parsed into its summary);
//  - the refresh after another writer changed one customer (what the folder watch starts) beside
//    the full reading again;
//  - sorting by balance (target 50 ms) beside sorting the balances directly;
//  - statements of 200 customers saved as PDFs from the list's "Save Statement as PDF" (period and
//    save panel answered) beside the statement composer writing the same files (targets 10 s and
//    1.5 times the composer);
//  - recalculating the balances of all customers from the list (target 2 s) beside
//    RecalculateCustomerBalances called directly.
// Prints the medians, the ratios and the machine's load at the end. Runs in a temporary HOME made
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
#include "business/context/profile.h"
#include "business/records/record_rows.h"
#include "contacts/customer_balances.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"
#include "layout/document_composers.h"
#include "output/document_job.h"
#include "output/document_kinds.h"
#include "ui/controls/list_view.h"
#include "ui/window/progress_window.h"
#include "windows/sales/customer_list_output.h"
#include "windows/sales/customer_list_window.h"

namespace {

namespace L = LCustomerListIds;

// Several ranges hang on these counts: invoice i goes to customer 1 + i % kCustomers, so each
// customer gets 25 invoices, and kStatements must not exceed kCustomers because statements are
// made for customers 1 to kStatements.
constexpr int kInvoices = 50000;
constexpr int kCustomers = 2000;
constexpr int kStatements = 200;
// Both paths are filled by MakeBook, so a benchmark can open the business only after that has run.
std::string g_home, g_business;
// Samples in seconds under the name given to Keep. Repetitions add to the same vector, so 5
// iterations times 3 repetitions leave 15 samples under "list opened".
std::map<std::string, std::vector<double>> g_seconds;

// Gives the key in its plain form, while the files and the Customer fields hold it
// percent-encoded: "Customer 77" is the record in Customer%2077.dat.
std::string Name(int c) { return "Customer " + std::to_string(c); }

// Writes the record files directly as text instead of committing them through the store. All
// values derive from the loop counters, so two runs work on the same book.
void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Customers", "Invoices", "Payments", "CreditNotes", "Accounts"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Harbour%20Lane%20Supplies");
  // Shared by the three record formats below. snprintf cuts a longer text without complaint, so a
  // format that gains fields must still fit in 320 bytes.
  char text[320];
  for (int c = 1; c <= kCustomers; ++c) {
    // The multiplier scatters the balances so that name order is not balance order: customer 1
    // gets 7919, customer 200 gets 1583800 % 900000 = 683800. Month and day stay within 1-12 and
    // 1-28, so every date exists.
    snprintf(text, sizeof text,
             "Active=1&Balance=%d&OldestDue=2026-%02d-%02d&LastInvoice=%d&SalesPerson=Jo&Group=Trade&Phone=555-%04d"
             "&Address=%d%%20Quay%%20Street&City=Leeds",
             (c * 7919) % 900000, 1 + c % 12, 1 + c % 28, 10000 + c, c, c);
    LBenchWriteFile(g_business + "/Customers/Customer%20" + std::to_string(c) + ".dat", text);
  }
  for (int i = 0; i < kInvoices; ++i) {
    // Invoice i = 3 belongs to Customer 4, is dated 2026-04-04 and totals 1000 + 23757 = 24757,
    // with 1000 paid. No total is below 1000, so the fixed payment never exceeds its invoice.
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=2026-%02d-%02d&Total=%d&AmountPaid=%d&AmountRefunded=0&SalesPerson=Jo"
             "&ItemCount=1&Item1Code=OAK&Item1Qty=1&Item1UnitValue=%d&Item1Description=Oak%%20board",
             1 + i % kCustomers, 1 + i % 12, 1 + i % 28, 1000 + (i * 7919) % 90000, i % 3 == 0 ? 1000 : 0,
             1000 + (i * 7919) % 90000);
    LBenchWriteFile(g_business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
    // Matches the AmountPaid written above: the same third of the invoices gets a payment record
    // of 1000. i / 3 numbers them without gaps, so i = 0, 3, 6 become payments 1, 2, 3.
    if (i % 3 == 0) {
      snprintf(text, sizeof text, "Customer=Customer%%20%d&Date=2026-%02d-%02d&Amount=1000&IsRefund=0&InvoiceNumber=%d",
               1 + i % kCustomers, 1 + i % 12, 1 + i % 28, 10000 + i);
      LBenchWriteFile(g_business + "/Payments/" + std::to_string(1 + i / 3) + ".dat", text);
    }
  }
  LBenchSettleOnDisk(g_business);
}

// Hands one measured time to both consumers: the library, which takes it as the iteration's time
// under UseManualTime, and the map that PrintRatios reads. Work outside the measured span counts
// in neither.
void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

// The list opened; seconds until its modal loop ran (its rows filled), then step works it.
double TimeList(LHeadlessBackend& backend, LProfile& profile, const std::function<void(LWindow*)>& step = {}) {
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  // Scripted before the list is shown, because ShowCustomerList returns only after the modal loop
  // has ended. The step runs inside that call, so the locals it captures by reference are still
  // alive.
  backend.ScriptModalStep([&] {
    // Read before anything else in the step, so the caller's work on the window does not count as
    // opening time.
    seconds = LBenchSecondsSince(start);
    LWindow* w = LBenchModal();
    if (step) step(w);
    // Ends the modal loop so that ShowCustomerList can return. The check covers a step that has
    // already closed the window.
    if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  ShowCustomerList(nullptr, profile);
  return seconds;
}

// Selects the first count rows and clears the rest, so an earlier selection does not survive. With
// count = kCustomers the whole list is selected.
void SelectAll(LWindow* w, int count) {
  for (int row = 0; row < LListViewGetRowCount(w, L::kList); ++row)
    LListViewSetRowSelected(w, L::kList, row, row < count);
}

void BM_ListOpened(benchmark::State& state) {
  // The profile and the headless backend are set up once and shared by the iterations, so the
  // figure covers opening the list, not opening the business.
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  for (auto _ : state)
    Keep(state, "list opened", TimeList(b.backend, profile, [&](LWindow* w) { rows = LListViewGetRowCount(w, L::kList); }));
  // The row count of the last opening, reported so that a fast time over a list that was not
  // filled shows up.
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ListOpened)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// What the web customer list reads: every customer record parsed into its summary.
double WebReading(std::vector<int64_t>* balances) {
  // Opened anew for each reading but before the clock starts, so only the scan and the parsing are
  // timed.
  LProfile profile;
  if (!profile.Open(g_business.c_str())) return 0;
  const auto start = std::chrono::steady_clock::now();
  LDataTableScan scan(profile.m_customers->Folder());
  // The scan stands on its first record once constructed, so the loop tests before it advances; an
  // empty table gives no passes.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LContactSummary summary;
    LReadContactSummary(scan.Record(), summary);
    if (balances) balances->push_back(summary.balance);
  }
  return LBenchSecondsSince(start);
}

void BM_WebReading(benchmark::State& state) {
  for (auto _ : state) Keep(state, "web reading", WebReading(nullptr));
}
BENCHMARK(BM_WebReading)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_RefreshAfterOneChange(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int round = 0;
  for (auto _ : state) {
    double seconds = 0;
    (void)TimeList(b.backend, profile, [&](LWindow* w) {
      LDataRecord customer;
      if (!customer.Load(profile.m_customers->Folder(), "Customer 77")) abort();
      // A new value in each iteration (1001, 1002, ...) makes every commit a real change of the
      // record.
      customer.SetInt64("Balance", 1000 + ++round);
      if (!customer.Commit()) abort();
      // The clock starts after the commit and the handler is called directly, so neither the write
      // nor the delay of a folder notification is in the figure.
      const auto start = std::chrono::steady_clock::now();
      static_cast<LCustomerListWindow*>(w)->OnCustomersChanged();
      seconds = LBenchSecondsSince(start);
    });
    Keep(state, "refresh after one change", seconds);
  }
}
BENCHMARK(BM_RefreshAfterOneChange)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_SortByBalance(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  for (auto _ : state) {
    double seconds = 0;
    (void)TimeList(b.backend, profile, [&](LWindow* w) {
      const auto start = std::chrono::steady_clock::now();
      LListViewSortByColumn(w, L::kList, L::kColBalance, false);
      seconds = LBenchSecondsSince(start);
      // Puts the list back in customer order after the time has been taken, so this second sort is
      // not measured.
      LListViewSortByColumn(w, L::kList, L::kColCustomer, true);
    });
    Keep(state, "sort by balance", seconds);
  }
}
BENCHMARK(BM_SortByBalance)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_SortBalancesDirectly(benchmark::State& state) {
  std::vector<int64_t> balances;
  (void)WebReading(&balances);
  for (auto _ : state) {
    // A fresh copy for each iteration, made before the clock starts; sorting balances itself would
    // give later iterations input already in order.
    std::vector<int64_t> sorted = balances;
    const auto start = std::chrono::steady_clock::now();
    std::stable_sort(sorted.begin(), sorted.end(), [](int64_t a, int64_t b) { return a > b; });
    Keep(state, "sort balances directly", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_SortBalancesDirectly)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// 200 statements saved as PDFs from the list: for each customer, select its row and run "Save
// Statement as PDF" with the period dialog's OK and the save panel's file scripted.
void BM_StatementsFromTheList(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LRegisterDocumentComposers();
  LBenchHeadless b;
  LInstallProgressWindow();
  // The folder is shared by the repetitions: a later mkdir fails because it exists, which is
  // harmless, and the same file names are written again.
  const std::string folder = g_home + "/pdf-list";
  (void)mkdir(folder.c_str(), 0700);
  for (auto _ : state) {
    double seconds = 0;
    (void)TimeList(b.backend, profile, [&](LWindow* w) {
      // The rows of the customers, found before the clock starts (a user clicks them).
      std::vector<int> rows;
      for (int c = 1; c <= kStatements; ++c) rows.push_back(LListViewFindRow(w, L::kList, 0, Name(c).c_str(), 0));
      const auto start = std::chrono::steady_clock::now();
      for (int c = 1; c <= kStatements; ++c) {
        // Keeps one customer selected at a time: for c = 2 it clears rows[0] before rows[1] is
        // selected. Nothing precedes c = 1.
        if (c > 1) LListViewSetRowSelected(w, L::kList, rows[static_cast<size_t>(c - 2)], false);
        LListViewSetRowSelected(w, L::kList, rows[static_cast<size_t>(c - 1)], true);
        // Both answers are scripted before the command is sent, since the period dialog and the
        // save panel come up while SendCommandNow is running.
        b.backend.ScriptModalStep([] {
          LWindow* period = LBenchModal();
          if (period) period->SendCommandNow(kLCmdOK, 0);
        });
        b.backend.ScriptFilePanel(true, folder + "/" + Name(c) + ".pdf");
        w->SendCommandNow(L::kCmdSaveStatementPdf, 0);
      }
      seconds = LBenchSecondsSince(start);
    });
    Keep(state, "statements from the list", seconds);
  }
  // Withdraws the process-wide composer table, so the benchmarks that need it register it
  // themselves.
  LSetDocumentComposers(nullptr);
}
BENCHMARK(BM_StatementsFromTheList)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_StatementsDirectly(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LRegisterDocumentComposers();
  const LDocumentComposers* table = LGetDocumentComposers();
  const std::string folder = g_home + "/pdf-direct";
  (void)mkdir(folder.c_str(), 0700);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int c = 1; c <= kStatements; ++c) {
      LStatementJob job;
      job.business = &profile;
      job.customer = Name(c).c_str();
      // Aborts instead of going on, because a statement that was not written would make the
      // composer look faster than it is.
      if (!table->writeStatementPdf(job, (folder + "/" + Name(c) + ".pdf").c_str())) abort();
    }
    Keep(state, "statements directly", LBenchSecondsSince(start));
  }
  LSetDocumentComposers(nullptr);
}
BENCHMARK(BM_StatementsDirectly)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_RecalculateFromTheList(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  LInstallProgressWindow();
  for (auto _ : state) {
    double seconds = 0;
    (void)TimeList(b.backend, profile, [&](LWindow* w) {
      // Selecting 2,000 rows is preparation and stays outside the clock; the alert's answer must
      // also be waiting before the command asks for it.
      SelectAll(w, kCustomers);
      b.backend.ScriptAlertAnswer(0);  // "Recalculate"
      const auto start = std::chrono::steady_clock::now();
      w->SendCommandNow(L::kCmdRecalculate, 0);
      seconds = LBenchSecondsSince(start);
    });
    Keep(state, "recalculate from the list", seconds);
  }
}
BENCHMARK(BM_RecalculateFromTheList)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_RecalculateDirectly(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LStringList names;
  // The same customers the list selects, built once, so the timed span holds only the
  // recalculation.
  for (int c = 1; c <= kCustomers; ++c) names.Add(Name(c).c_str());
  for (auto _ : state) {
    LBlockingWaitHandler waiter;
    const auto start = std::chrono::steady_clock::now();
    (void)RecalculateCustomerBalances(waiter, profile, names);
    Keep(state, "recalculate directly", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_RecalculateDirectly)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PrintRatios() {
  // The names must match those passed to Keep letter for letter: operator[] creates an empty entry
  // for an unknown one, as it does for a benchmark left out by a filter.
  const auto ms = [](const char* name) { return LBenchMedian(g_seconds[name]) * 1000; };
  printf("%-48s %10s %10s %9s\n", "medians (ms)", "window", "peer", "ratio");
  LBenchPrintRow("list of 2,000 customers opened / web reading", ms("list opened"), ms("web reading"),
                 "target <= 200 ms");
  // Has no peer benchmark of its own; it is set against the same full reading as the row above.
  LBenchPrintRow("refresh after one change / web reading", ms("refresh after one change"), ms("web reading"), "");
  LBenchPrintRow("sort by balance / sorted directly", ms("sort by balance"), ms("sort balances directly"),
                 "target <= 50 ms");
  LBenchPrintRow("200 statement PDFs from the list / composer", ms("statements from the list"),
                 ms("statements directly"), "target <= 10 s, ratio <= 1.5");
  LBenchPrintRow("recalculate 2,000 balances / directly", ms("recalculate from the list"), ms("recalculate directly"),
                 "target <= 2 s");
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The ratios can be printed only after this returns, when the samples are in g_seconds. The
  // result is kept so that printing does not change the exit code.
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  PrintRatios();
  return result;
}
