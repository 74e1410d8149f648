// Store steps that commit and steps that are dropped, in a business of 5,000 invoices, 300
// customers and 1,000 items: recording an invoice of 20 lines, a payment of a customer and a bill
// of two lines, 60 of each in turn (the medians of each, in milliseconds); then the same invoice
// recorded inside an outer step that is abandoned instead of committed, 60 times: the median time
// of the saves the step keeps, of the drop, and of the drop less what it commits of the number's
// counter (a number handed out stays used up).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_invoices.h"
#include "business/context/profile.h"
#include "business/documents/customer_payments.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/purchase_entry.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"

namespace {

// Each benchmark makes kRuns passes over a book of this size. The indexes 0 to 59 stay below
// kCustomers, so within one benchmark no customer is invoiced twice.
constexpr int kOnFile = 5000;
constexpr int kCustomers = 300;
constexpr int kItems = 1000;
constexpr int kLines = 20;
constexpr int kRuns = 60;

// MakeBook fills these, and the benchmarks read g_business to open the profile and g_today to date
// their documents, so the book has to be made before a benchmark runs.
std::string g_home, g_business, g_today;

// Writes the book as plain record files before a profile is opened on it. The names must match
// those in Bill(): supplier Acme, payable account Payables and expense account 6110, or the bills
// would point at records that are not there.
void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business,
                     {"Misc", "Accounts", "Customers", "Items", "Invoices", "Payments", "Suppliers", "Bills"});
  LBenchWriteSalesBusiness(g_business, kOnFile, kCustomers, kItems);
  LBenchWriteFile(g_business + "/Accounts/2100.dat", "Description=Payables&Type=2&Header=0&Cash=0");
  LBenchWriteFile(g_business + "/Accounts/6110.dat", "Description=Rent&Type=5&Header=0&Cash=0");
  LBenchWriteFile(g_business + "/Misc/Bill.dat", "AccountsPayable=Payables");
  // The number here is that of the Payables account written above, so the two must change
  // together.
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1&DefAccount7Number=2100");
  LBenchWriteFile(g_business + "/Suppliers/1.dat", "Name=Acme&Balance=0");
  // Comes after the last file is written, so that setting up the book is kept apart from the timed
  // saves.
  LBenchSettleOnDisk(g_business);
  LShortString today;
  // The date is formatted once, so all documents carry the same day even if a run passes midnight.
  LFormatDate(time(nullptr), today);
  g_today = today.c_str();
}

// Returns a fresh set for each recording. It is called inside the timed lambda, so filling it
// counts in the invoice's time, as building the invoice does.
LAnswers NoQuestions() {
  LAnswers answers;
  LBenchFillRecordingAnswers(&answers);
  return answers;
}

// Spreads the load by run number: run 3 takes customer index 3 and passes 60 as the item offset,
// so consecutive invoices start 20 items apart.
LInvoiceValues Invoice(int i) {
  LInvoiceValues values;
  LBenchFillStockInvoice(&values, LBenchKey("C", i % kCustomers), g_today.c_str(), kLines, "2", i * kLines, kItems);
  return values;
}

// Picks the same customer key as Invoice(i), so in the mixed benchmark each payment comes from the
// customer invoiced just before it.
LCustomerPaymentValues Payment(int i) {
  LCustomerPaymentValues values;
  values.customer = LBenchKey("C", i % kCustomers).c_str();
  values.date = g_today.c_str();
  values.amount = "50.00";
  values.method = "Cash";
  values.depositAccount = "Bank";
  values.userName = "bench";
  return values;
}

// The two lines must add up to the amount of the bill: 20.00 + 10.00 = 30.00. Change one figure
// and the others have to follow.
LBillEntryValues Bill() {
  LBillEntryValues values;
  values.supplier = "Acme";
  values.date = g_today.c_str();
  values.dueDate = g_today.c_str();
  values.payableAccount = "Payables";
  values.amount = "30.00";
  values.memo = "Rent";
  values.userName = "bench";
  for (const char* amount : {"20.00", "10.00"}) {
    LBillAllocationLine line;
    line.account = "6110";
    line.amount = amount;
    line.taxName = "None";
    values.lines.push_back(line);
  }
  return values;
}

// Returns the elapsed milliseconds, or -1 when the callable reports failure. The steady clock
// never runs backwards, so a negative value can only mean a refusal, and callers test for < 0.
template <typename Record>
double TimeMs(Record record) {
  const auto start = std::chrono::steady_clock::now();
  if (!record()) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_RecordInvoicePaymentAndBill(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  std::vector<double> invoices, payments, bills;
  for (auto _ : state) {
    // One document of each kind per pass, so the three medians are taken over the same stretch of
    // a growing book instead of one kind meeting a larger book than another.
    for (int i = 0; i < kRuns; ++i) {
      const double invoice = TimeMs([&] {
        LInvoiceResult result;
        return RecordInvoice(profile, Invoice(i), NoQuestions(), result).IsSaved();
      });
      const double payment = TimeMs([&] {
        LCustomerPaymentValues values = Payment(i);
        return RecordPayment(profile, values, {}).IsSaved();
      });
      const double bill = TimeMs([&] {
        LBillEntryValues values = Bill();
        return RecordBill(profile, values, {}).IsSaved();
      });
      // Tested before anything is stored, so a -1 never enters a median. If several were refused,
      // the message names the first in the order invoice, payment, bill.
      if (invoice < 0 || payment < 0 || bill < 0) {
        state.SkipWithError(invoice < 0 ? "the invoice was refused" : payment < 0 ? "the payment was refused" : "the bill was refused");
        return;
      }
      invoices.push_back(invoice);
      payments.push_back(payment);
      bills.push_back(bill);
    }
  }
  state.counters["invoice_median_ms"] = LBenchMedian(invoices);
  state.counters["payment_median_ms"] = LBenchMedian(payments);
  state.counters["bill_median_ms"] = LBenchMedian(bills);
}
// A single iteration already holds 60 samples of each kind. More iterations would keep adding
// documents to the same book and change what is measured.
BENCHMARK(BM_RecordInvoicePaymentAndBill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DroppedStep(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  std::vector<double> saves, drops;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      // Opened before the recording, so that the invoice's saves fall inside it, and declared in
      // the loop body so that each pass has a step of its own.
      LRecordStoreStep step;
      const double kept = TimeMs([&] {
        LInvoiceResult result;
        return RecordInvoice(profile, Invoice(i), NoQuestions(), result).IsSaved();
      });
      // Times only the drop. The lambda returns true because TimeMs needs a success flag, so this
      // figure is never -1. It runs before the check of kept, so the step is abandoned after a
      // refused recording too.
      const double dropped = TimeMs([&] {
        step.Abandon();
        return true;
      });
      if (kept < 0) {
        state.SkipWithError("the recording was refused");
        return;
      }
      saves.push_back(kept);
      drops.push_back(dropped);
    }
  }
  state.counters["saves_median_ms"] = LBenchMedian(saves);
  state.counters["drop_median_ms"] = LBenchMedian(drops);
}
BENCHMARK(BM_DroppedStep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return LBenchMainOverBooks(argc, argv, MakeBook, g_home); }
