// The sales order list window and the order window's conversion over a book of 50,000 invoices,
// 10,000 sales orders (200 a month over 50 months) and 2,000 customers: the list of every order
// opened headless until its modal loop runs with its rows filled (target 30 ms), beside what a
// list of the same rows reads (the orders' figures from their look-up table, parsed into
// records); and Convert to Invoice pressed in the order window, until the invoice window it opens
// runs, beside ConvertOrderToInvoice called directly for another order of the same kind (target
// within 1.15 times), and the invoice window opened by itself, whose opening the press includes. Prints the medians and ratios and the machine's load at the end. Runs in a
// temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>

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
#include "business/documents/document_conversion.h"
#include "business/records/document_record.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "ui/controls/list_view.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/sales_document_list_window.h"
#include "windows/sales/sales_document_window.h"

namespace {

constexpr int kInvoices = 50000;
constexpr int kOrders = 10000;
constexpr int kMonths = 50;
constexpr int kCustomers = 2000;
// The orders the conversions take, from the end of the book: two for each run of each side.
constexpr int kConversions = 40;
std::string g_home, g_business;
std::map<std::string, std::vector<double>> g_seconds;
int g_nextOrder = kOrders - 1;

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business,
                     {"Misc", "Customers", "Invoices", "InvoicesDrafts", "Orders", "OrdersDrafts", "Items",
                      "Accounts", "Ledger"});
  LBenchWriteSalesBusiness(g_business, kInvoices, kCustomers, 10);
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  LBenchWriteFile(g_business + "/Misc/Order.dat", "FirstTimeUse=0");
  LBenchWriteFile(g_business + "/Misc/Invoice.dat", "FirstTimeUse=0&Number=" + std::to_string(10000 + kInvoices));
  char text[512];
  for (int i = 0; i < kOrders; ++i) {
    const std::string month = LBenchMonthBack(i % kMonths);
    snprintf(text, sizeof text,
             "Customer=C%d&Date=%s-%02d&Total=2706&Status=0&SalesPerson=Jo&IsDraft=0&ItemCount=1&Item1Qty=2"
             "&Item1Code=I1&Item1Description=Item&Item1UnitValue=1250",
             i % kCustomers, month.c_str(), 1 + i % 28);
    LBenchWriteFile(g_business + "/Orders/" + std::to_string(10000 + i) + ".dat", text);
  }
  LBenchSettleOnDisk(g_business);
}

void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

void BM_OrderListOfTheBook(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  for (auto _ : state) {
    LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1&OrderListFilterType=Recorded&OrderListFilterPeriod=0");
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    b.backend.ScriptModalStep([&] {
      seconds = LBenchSecondsSince(start);
      LWindow* w = LBenchModal();
      rows = w ? LListViewGetRowCount(w, LSalesListIds::kList) : 0;
      if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
    ShowSalesOrderList(nullptr, profile);
    Keep(state, "order list of the book", seconds);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_OrderListOfTheBook)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ReadingOfTheOrders(benchmark::State& state) {
  const std::string folder = g_business + "/Orders";
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    LFigureList figures;
    (void)LReadDocumentFigures(folder.c_str(), figures);
    LOrderRecord order;
    for (const LDocumentFigures& entry : figures) {
      order.Reset();
      (void)LParseRecordText(entry.text, &order);
    }
    Keep(state, "reading of the orders", LBenchSecondsSince(began));
  }
}
BENCHMARK(BM_ReadingOfTheOrders)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Convert to Invoice in the window opened on a recorded order: from the press until the invoice
// window it opens runs.
void BM_ConvertFromTheWindow(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  for (auto _ : state) {
    const std::string number = std::to_string(10000 + g_nextOrder--);
    double seconds = 0;
    b.backend.ScriptModalStep([&] {
      LWindow* w = LBenchModal();
      if (!w) return;
      std::chrono::steady_clock::time_point start;
      b.backend.ScriptModalStep([&] {
        seconds = LBenchSecondsSince(start);
        LWindow* invoice = LBenchModal();
        if (invoice && invoice->IsOpen()) invoice->SendCommandNow(kLCmdCancel, 0);
      });
      start = std::chrono::steady_clock::now();
      (void)LHeadlessDriver::ChooseCommand(static_cast<LViewWindow*>(w), 160);
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
    (void)OpenSalesOrderWindow(nullptr, profile, number.c_str(), "", false, true);
    Keep(state, "convert from the window", seconds);
  }
}
BENCHMARK(BM_ConvertFromTheWindow)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_ConvertDirectly(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LShortString today;
  LFormatDate(time(nullptr), today);
  for (auto _ : state) {
    const std::string number = std::to_string(10000 + g_nextOrder--);
    const auto start = std::chrono::steady_clock::now();
    LInvoiceResult result;
    if (!ConvertOrderToInvoice(profile, number.c_str(), today.c_str(), LAnswers(), result).IsSaved())
      state.SkipWithError("conversion refused");
    Keep(state, "convert directly", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_ConvertDirectly)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The invoice window that Convert to Invoice ends in, opened by itself on an invoice the
// conversions made: from the call until its modal loop runs.
void BM_InvoiceWindowOpening(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  const std::string invoice = std::to_string(10000 + kInvoices);  // the first one converted
  for (auto _ : state) {
    double seconds = 0;
    const auto start = std::chrono::steady_clock::now();
    b.backend.ScriptModalStep([&] {
      seconds = LBenchSecondsSince(start);
      LWindow* w = LBenchModal();
      if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
    (void)ShowInvoiceWindow(nullptr, profile, invoice.c_str(), "", kLInvoiceWindowPlain);
    Keep(state, "invoice window opening", seconds);
  }
}
BENCHMARK(BM_InvoiceWindowOpening)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PrintRatios() {
  const auto ms = [](const char* name) { return LBenchMedian(g_seconds[name]) * 1000; };
  const auto line = [&](const char* what, const char* window, const char* peer, const char* target) {
    if (g_seconds[window].empty() || g_seconds[peer].empty()) return;
    printf("%-28s window %9.2f ms  direct %9.2f ms  ratio %6.2f  %s\n", what, ms(window), ms(peer),
           ms(window) / ms(peer), target);
  };
  line("order list (10,000 orders)", "order list of the book", "reading of the orders", "target <= 30 ms");
  line("convert an order", "convert from the window", "convert directly", "with the invoice window's opening");
  if (!g_seconds["invoice window opening"].empty() && !g_seconds["convert directly"].empty()) {
    const double press = ms("convert from the window") - ms("invoice window opening");
    printf("%-28s window %9.2f ms  direct %9.2f ms  ratio %6.2f  target ratio <= 1.15\n", "convert, the press alone",
           press, ms("convert directly"), press / ms("convert directly"));
  }
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  static_assert(kConversions >= 2 * 5 * 3, "enough orders for every conversion run");
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  PrintRatios();
  return result;
}
