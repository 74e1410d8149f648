// The bill list, the bill payment list and Pay Bills over a book of 5,000 bills and 5,000 bill
// payments (100 a month over 50 months) of 200 suppliers, one of whom has 500 open bills; each
// figure beside what the web lists and the web payment form read for the same rows (the tables'
// figures from their look-up tables, parsed into records; the operation's preview of the
// supplier's bills): each list of the whole book opened headless until its modal loop runs with
// its rows filled (target 30 ms each), and Pay Bills opened for the supplier of 500 bills until
// its bills show (target 100 ms); and the purchase order list of 5,000 orders beside the web list's
// scan of the same orders (target 30 ms). Prints the medians and ratios and the machine's load at
// the end.
// Runs in a temporary HOME made at start and removed at the end.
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
#include "business/documents/bill_list_rows.h"
#include "business/documents/bill_payment_entry.h"
#include "business/records/record_rows.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "ui/controls/list_view.h"
#include "windows/purchases/bill_list_window.h"
#include "windows/purchases/bill_payment_window.h"
#include "windows/purchases/purchase_order_list_window.h"

namespace {

constexpr int kBills = 5000;
constexpr int kPayments = 5000;
constexpr int kSuppliers = 200;
constexpr int kOpenBills = 500;  // of the first supplier, unpaid
constexpr int kMonths = 50;
constexpr int kOrders = 5000;
std::string g_home, g_business;
std::map<std::string, std::vector<double>> g_seconds;

std::string DateOf(int i) {
  const int month = i % kMonths;
  char text[16];
  snprintf(text, sizeof text, "%04d-%02d-%02d", 2022 + month / 12, month % 12 + 1, 1 + i % 28);
  return text;
}

std::string SupplierOf(int i) { return "Supplier%20" + std::to_string(1 + i % kSuppliers); }

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Suppliers", "Bills", "BillsDrafts", "BillPayments", "POrders", "POrdersDrafts"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1&DefAccount7Number=2110");
  LBenchWriteFile(g_business + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  LBenchWriteFile(g_business + "/Accounts/2110.dat", "Description=Accounts%20Payable&Type=2");
  for (int s = 0; s < kSuppliers; ++s)
    LBenchWriteFile(g_business + "/Suppliers/" + std::to_string(s + 1) + ".dat",
                    "Name=" + SupplierOf(s) + "&Balance=" + std::to_string(s == 0 ? kOpenBills * 10000 : 0));
  // The first supplier's 500 bills are open; every other bill is paid by the payment of its number.
  for (int i = 0; i < kBills; ++i) {
    const bool open = i < kOpenBills;
    const std::string supplier = open ? SupplierOf(0) : SupplierOf(1 + i % (kSuppliers - 1));
    LBenchWriteFile(g_business + "/Bills/" + std::to_string(10000 + i) + ".dat",
                    "Supplier=" + supplier + "&Date=" + DateOf(i) + "&DueDate=" + DateOf(i) +
                        "&Total=10000&AmountPaid=" + (open ? "0" : "10000") + "&ItemCount=0");
  }
  for (int p = 0; p < kPayments; ++p) {
    const int bill = kOpenBills + p % (kBills - kOpenBills);
    LBenchWriteFile(g_business + "/BillPayments/" + std::to_string(p + 1) + ".dat",
                    "Supplier=" + SupplierOf(1 + bill % (kSuppliers - 1)) + "&Date=" + DateOf(p) +
                        "&Amount=10000&BillPaymentMethod=Cash&BillNumber=" + std::to_string(10000 + bill) +
                        "&BillAmounts=%2210000%22&DepositAccount=Bank");
  }
  for (int i = 0; i < kOrders; ++i)
    LBenchWriteFile(g_business + "/POrders/" + std::to_string(5000 + i) + ".dat",
                    "Supplier=" + SupplierOf(i) + "&Date=" + DateOf(i) + "&Total=" + std::to_string(1000 + i) +
                        "&Status=" + (i % 3 == 0 ? "1" : "0") + "&ItemCount=1&Item1Code=BOLT&Item1Qty=2");
  LBenchSettleOnDisk(g_business);
}

void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

// Seconds from the opening until the modal loop ran (its rows filled); then step works it.
double TimeModal(LHeadlessBackend& backend, const std::function<void()>& open,
                 const std::function<void(LWindow*)>& step) {
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  backend.ScriptModalStep([&] {
    seconds = LBenchSecondsSince(start);
    LWindow* w = LBenchModal();
    if (step) step(w);
    if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  open();
  return seconds;
}

void TimeList(benchmark::State& state, LBillListKind kind, const char* name) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  const int list = kind == LBillListKind::kBillPayments ? LBillListIds::kPaymentList : LBillListIds::kBillList;
  for (auto _ : state)
    Keep(state, name,
         TimeModal(
             b.backend, [&] { ShowBillList(nullptr, profile, kind); },
             [&](LWindow* w) { rows = LListViewGetRowCount(w, list); }));
  state.counters["rows"] = rows;
}

void BM_BillListOfTheBook(benchmark::State& state) { TimeList(state, LBillListKind::kBills, "bill list"); }
BENCHMARK(BM_BillListOfTheBook)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_BillPaymentListOfTheBook(benchmark::State& state) {
  TimeList(state, LBillListKind::kBillPayments, "bill payment list");
}
BENCHMARK(BM_BillPaymentListOfTheBook)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_PayBillsOfASupplierOf500(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  for (auto _ : state)
    Keep(state, "pay bills",
         TimeModal(
             b.backend,
             [&] {
               LShortString key;
               (void)RunBillPaymentDlg(nullptr, profile, key, "Supplier 1", "");
             },
             [&](LWindow* w) { rows = LListViewGetRowCount(w, LBillPaymentIds::kBills); }));
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PayBillsOfASupplierOf500)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_PurchaseOrderListOfTheBook(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  int rows = 0;
  for (auto _ : state)
    Keep(state, "purchase order list",
         TimeModal(
             b.backend, [&] { ShowPurchaseOrderList(nullptr, profile); },
             [&](LWindow* w) { rows = LListViewGetRowCount(w, LPurchaseOrderListIds::kList); }));
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PurchaseOrderListOfTheBook)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The web purchase order list's reading of the same rows: every order scanned, its list row read.
void BM_WebReadingOfTheOrders(benchmark::State& state) {
  const std::string folder = g_business + "/POrders";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int rows = 0;
    LDocumentListRow shown;
    LDataTableScan scan(folder.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      LReadDocumentListRow(scan.Record(), shown);
      ++rows;
    }
    Keep(state, "web reading of the orders", LBenchSecondsSince(start));
    state.counters["rows"] = rows;
  }
}
BENCHMARK(BM_WebReadingOfTheOrders)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// What the web lists read for the same rows.
void WebReading(benchmark::State& state, const char* table, const char* name) {
  const std::string folder = g_business + "/" + table;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int rows = 0;
    LForEachBillListRecord(
        folder.c_str(), [](const char*, LTime, const char*) { return true; }, [&](const LDataRecord&) { ++rows; });
    Keep(state, name, LBenchSecondsSince(start));
    state.counters["rows"] = rows;
  }
}

void BM_WebReadingOfTheBills(benchmark::State& state) { WebReading(state, "Bills", "web reading of the bills"); }
BENCHMARK(BM_WebReadingOfTheBills)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_WebReadingOfThePayments(benchmark::State& state) {
  WebReading(state, "BillPayments", "web reading of the payments");
}
BENCHMARK(BM_WebReadingOfThePayments)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_PreviewOfASupplierOf500(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  for (auto _ : state) {
    LBillPaymentValues values;
    values.supplier = "Supplier 1";
    values.amount = "50000.00";
    LBillPaymentPreview preview;
    const auto start = std::chrono::steady_clock::now();
    (void)PreviewBillPayment(profile, values, preview);
    Keep(state, "preview of the bills", LBenchSecondsSince(start));
    state.counters["rows"] = static_cast<double>(preview.rows.size());
  }
}
BENCHMARK(BM_PreviewOfASupplierOf500)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PrintRatios() {
  const auto ms = [](const char* name) { return LBenchMedian(g_seconds[name]) * 1000; };
  const auto line = [&](const char* what, const char* window, const char* peer, const char* target) {
    if (g_seconds[window].empty() || g_seconds[peer].empty()) return;
    printf("%-34s window %9.2f ms  web reading %9.2f ms  ratio %6.2f  %s\n", what, ms(window), ms(peer),
           ms(window) / ms(peer), target);
  };
  line("bill list (5,000)", "bill list", "web reading of the bills", "target <= 30 ms");
  line("bill payment list (5,000)", "bill payment list", "web reading of the payments", "target <= 30 ms");
  line("pay bills, supplier of 500 bills", "pay bills", "preview of the bills", "target <= 100 ms");
  line("purchase order list (5,000)", "purchase order list", "web reading of the orders", "target <= 30 ms");
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  PrintRatios();
  return result;
}
