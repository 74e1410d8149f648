// The payment windows in a book of 50,000 invoices, 20,000 payments and 2,000 customers, each
// beside the peer it must keep up with: the payment window opened headless for a customer with
// 500 open invoices (until its modal loop runs, its list filled) against PreviewPayment called
// directly; the payment list of this month to its first rows against the month's summaries read
// directly (what the web list reads); recording a payment from the window against RecordPayment
// called directly with the same values. Prints the medians and the ratios at the end. Runs in a
// temporary HOME made at start and removed at the end.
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
#include "business/documents/customer_payments.h"
#include "business/records/record_rows.h"
#include "foundation/formats/date_time.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "windows/sales/customer_payment_window.h"
#include "windows/sales/payment_list_window.h"

namespace {

// MakeBook builds the book from these sizes, and the text of several benchmarks depends on them.
// Acme counts as one of the 2,000 customers and owns the first 500 invoices; the other 49,500 go
// round the 1,999 numbered customers. PrintRatios has "(500)" written in its label, so a change of
// kAcmeInvoices needs a change there too.
constexpr int kInvoices = 50000;
constexpr int kAcmeInvoices = 500;
constexpr int kPayments = 20000;
constexpr int kCustomers = 2000;
std::string g_home, g_business;
// Seconds of each timed iteration, by the name given to Keep. PrintRatios looks the samples up by
// the same strings, so a name changed in one place only makes its line disappear from the output.
std::map<std::string, std::vector<double>> g_seconds;

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Customers", "Invoices", "Payments"});
  // The names here have to agree with each other: "Bank" is the description of account 1110 and
  // the deposit account in Payment(), and "Receivables" is the description of account 1200.
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1&LastAccountReceipt=Bank");
  LBenchWriteFile(g_business + "/Misc/Invoice.dat", "AccountsReceivable=Receivables");
  LBenchWriteFile(g_business + "/Misc/Payment.dat", "FirstTimeUse=0");
  LBenchWriteFile(g_business + "/Accounts/1200.dat", "Description=Receivables&Type=1");
  LBenchWriteFile(g_business + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  LBenchWriteFile(g_business + "/Customers/Acme.dat", "Active=1&Balance=500000000");
  // Numbering starts at 2 because Acme takes the first place; the invoices and payments below name
  // customers from 2 to 2000 only, so each name they use has its file.
  for (int c = 2; c <= kCustomers; ++c)
    LBenchWriteFile(g_business + "/Customers/Customer%20" + std::to_string(c) + ".dat", "Active=1");
  LShortString today;
  LFormatDate(time(nullptr), today);
  // The first seven characters are the year and month, to which a day is added below.
  const std::string month(today.c_str(), 7);
  char text[256];
  for (int i = 0; i < kInvoices; ++i) {
    const bool acme = i < kAcmeInvoices;
    // The string built for a numbered customer is a temporary that lives until the end of this
    // call, long enough for its c_str(). Invoice 500 belongs to customer 2 + 500 % 1999 = 502.
    // Days stop at 28, so that every month has them.
    snprintf(text, sizeof text, "Customer=%s&Date=2026-%02d-%02d&Total=%d&AmountPaid=0&AmountRefunded=0",
             acme ? "Acme" : ("Customer%20" + std::to_string(2 + i % (kCustomers - 1))).c_str(), 1 + i % 11,
             1 + i % 28, 10000 + i % 997);
    LBenchWriteFile(g_business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
  }
  // The payments spread over twelve months, this one among them.
  for (int i = 0; i < kPayments; ++i) {
    // Every twelfth payment, i = 0, 12 and so on to 19992, is dated the first of this month, which
    // makes 1,667 of them. Of the others, those with an even i fall on 2025-10-15 and those with
    // an odd i on 2025-11-15.
    const std::string date = i % 12 == 0 ? month + "-01" : "2025-" + std::to_string(10 + i % 2) + "-15";
    // The percent sign of "%20" is doubled because it stands in the format itself; in the invoices
    // above it arrives as an argument and needs no doubling.
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s&Amount=100&IsRefund=0&PaymentMethod=Cash&InvoiceNumber=&InvoiceAmounts=",
             2 + i % (kCustomers - 1), date.c_str());
    LBenchWriteFile(g_business + "/Payments/" + std::to_string(i + 1) + ".dat", text);
  }
  LBenchSettleOnDisk(g_business);
}

// Runs open (which shows a modal window) with the clock stopped once the window's modal loop runs;
// then step works the window and it is cancelled. Seconds until the loop ran.
double TimeModal(LHeadlessBackend& backend, const std::function<void()>& open,
                 const std::function<void(LWindow*)>& step = {}) {
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  // The step has to be scripted before open() is called, since open() comes back only when the
  // modal loop has ended, and it is this step that ends it. The clock is read first, so the work
  // of step and the cancelling are not counted. If no modal loop runs, the result stays 0.
  backend.ScriptModalStep([&] {
    seconds = LBenchSecondsSince(start);
    LWindow* w = LBenchModal();
    if (step) step(w);
    if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  open();
  return seconds;
}

LCustomerPaymentValues Payment() {
  LCustomerPaymentValues values;
  values.customer = "Acme";
  LFormatDate(time(nullptr), values.date);
  values.depositAccount = "Bank";
  values.method = "Cash";
  values.amount = "250.00";
  values.userName = "bench";
  return values;
}

// The benchmarks are registered with UseManualTime, so the time set here is the one the library
// reports. The copy in g_seconds gathers the samples of all repetitions: 3 of 5 iterations give
// 15.
void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

void BM_PaymentWindowOpenInvoices(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  for (auto _ : state) {
    LShortString key;
    Keep(state, "window open invoices",
         TimeModal(b.backend, [&] { (void)RunCustomerPaymentDlg(nullptr, profile, key, "Acme", "", false); }));
  }
}
BENCHMARK(BM_PaymentWindowOpenInvoices)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_PreviewDirect(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LCustomerPaymentValues values = Payment();
  LShortString balance;
  // The same figure as Acme's Balance in MakeBook, far above the 5,124,750 that the totals of its
  // 500 invoices add up to. It replaces the 250.00 of Payment().
  profile.FormatMoney(500000000, balance);
  values.amount = balance;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    LCustomerPaymentPreview preview;
    if (!PreviewPayment(profile, values, preview).IsSaved()) state.SkipWithError("refused");
    Keep(state, "preview direct", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_PreviewDirect)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_PaymentListThisMonth(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  // The text repeats the two settings of MakeBook beside the list's period, because the recording
  // benchmarks that run later use the same book.
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1&LastAccountReceipt=Bank&PaymentListFilterPeriod=6");
  LBenchHeadless b;
  int rows = 0;
  for (auto _ : state) {
    Keep(state, "payment list of a month",
         TimeModal(b.backend, [&] { ShowPaymentList(nullptr, profile, false); },
                   [&](LWindow* w) { rows = LListViewGetRowCount(w, LPaymentListIds::kList); }));
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PaymentListThisMonth)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_MonthSummariesDirect(benchmark::State& state) {
  LShortString today;
  LFormatDate(time(nullptr), today);
  const std::string folder = g_business + "/Payments";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Today is given as both ends, so the range is a single month. When this gives no result, the
    // summaries of the folder are asked for without dates, and that time is counted as well.
    auto rows = LPaymentSummariesInMonths(folder.c_str(), today.c_str(), today.c_str());
    if (!rows) rows = LPaymentSummariesOf(folder.c_str());
    benchmark::DoNotOptimize(rows);
    Keep(state, "month summaries direct", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_MonthSummariesDirect)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Recording a payment of 250.00 for Acme: from the window (the amount typed, OK pressed, the
// window's own reading of the amount and its settings included) and the operation alone.
void BM_RecordFromWindow(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LBenchHeadless b;
  for (auto _ : state) {
    LShortString key;
    double seconds = 0;
    // TimeModal would time the opening, so this step keeps its own clock around the OK command
    // alone. Typing the amount and announcing the edit come before it.
    b.backend.ScriptModalStep([&] {
      LWindow* w = LBenchModal();
      LSetControlText(w, LCustomerPaymentIds::kAmount, "250.00");
      w->SendCommandNow(LCustomerPaymentIds::kCmdAmountEdited, 0);
      const auto start = std::chrono::steady_clock::now();
      w->SendCommandNow(kLCmdOK, 0);
      seconds = LBenchSecondsSince(start);
      // A window still open after OK did not accept the payment. It must be cancelled here, or the
      // modal loop would not end and RunCustomerPaymentDlg would not return.
      if (w->IsOpen()) {
        state.SkipWithError("the window refused");
        w->SendCommandNow(kLCmdCancel, 0);
      }
    });
    (void)RunCustomerPaymentDlg(nullptr, profile, key, "Acme", "", false);
    Keep(state, "record from window", seconds);
  }
}
BENCHMARK(BM_RecordFromWindow)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_RecordDirect(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  for (auto _ : state) {
    // The values are built before the clock starts. Each iteration records one more payment for
    // Acme in the same book, after those recorded from the window.
    LCustomerPaymentValues values = Payment();
    const auto start = std::chrono::steady_clock::now();
    if (!RecordPayment(profile, values, {}).IsSaved()) state.SkipWithError("refused");
    Keep(state, "record direct", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_RecordDirect)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Takes a copy, so sorting leaves the samples in their order. With an even count it gives the
// upper of the two middle values: of 1, 2, 3 and 4 it gives 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintRatios() {
  const auto ms = [](const char* name) { return Median(g_seconds[name]) * 1000; };
  const auto line = [&](const char* what, const char* window, const char* peer) {
    // A benchmark left out by a filter has no samples, and the line is then skipped, which also
    // avoids dividing by a median of 0.
    if (g_seconds[window].empty() || g_seconds[peer].empty()) return;
    printf("%-28s %9.2f ms  peer %9.2f ms  ratio %.2f\n", what, ms(window), ms(peer), ms(window) / ms(peer));
  };
  line("open invoices (500)", "window open invoices", "preview direct");
  line("payment list of a month", "payment list of a month", "month summaries direct");
  line("record a payment", "record from window", "record direct");
}

}  // namespace

int main(int argc, char** argv) {
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  // The samples exist only once the benchmarks have run, so the ratios come last; the exit code
  // remains that of the run.
  PrintRatios();
  return result;
}
