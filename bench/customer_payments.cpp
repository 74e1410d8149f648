// Customer payments in a business of 50,000 documents: 5,000 open invoices of one customer among
// 25,000 invoices of 500 customers, 15,000 payments and 10,000 credit notes of the others. The
// spread of a payment over the customer's open invoices (the list the payment window shows), and
// recording a payment spread over the ten oldest of them (each iteration the next ten). Runs in a
// temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/customer_payments.h"
#include "foundation/formats/date_time.h"

namespace {

constexpr int kOpenInvoices = 5000;
constexpr int kOtherInvoices = 20000;
constexpr int kPayments = 15000;
constexpr int kCreditNotes = 10000;
std::string g_home;
std::string g_business;

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Customers", "Invoices", "Payments", "CreditNotes"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  LBenchWriteFile(g_business + "/Misc/Invoice.dat", "AccountsReceivable=Receivables");
  LBenchWriteOpenInvoiceBook(g_business, 500, kOpenInvoices + kOtherInvoices, kPayments);
  char text[256];
  for (int i = 0; i < kCreditNotes; ++i) {
    snprintf(text, sizeof text, "Customer=Customer%%20%d&Date=2026-03-01&Total=500&InvoiceNumbers=&InvoiceAmounts=",
             2 + i % 499);
    LBenchWriteFile(g_business + "/CreditNotes/CN" + std::to_string(10000 + i) + ".dat", text);
  }
}

LCustomerPaymentValues Payment(const char* amount) {
  LCustomerPaymentValues values;
  values.customer = "Acme";
  LFormatDate(time(nullptr), values.date);
  values.depositAccount = "Bank";
  values.method = "Cash";
  values.amount = amount;
  values.userName = "bench";
  return values;
}

// The customer's 5,000 open invoices loaded and a payment of half their total spread over them.
void BM_SpreadOverOpenInvoices(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  const LCustomerPaymentValues values = Payment("25000000.00");
  size_t rows = 0;
  for (auto _ : state) {
    LCustomerPaymentPreview preview;
    if (!PreviewPayment(profile, values, preview).IsSaved()) state.SkipWithError("refused");
    rows = preview.rows.size();
  }
  state.counters["invoices"] = static_cast<double>(rows);
}
BENCHMARK(BM_SpreadOverOpenInvoices)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Recording a payment spread over the ten oldest open invoices (each iteration the next ten).
void BM_RecordPaymentOfTenInvoices(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  for (auto _ : state) {
    LCustomerPaymentValues values = Payment("1000.00");
    if (!RecordPayment(profile, values, {}).IsSaved()) state.SkipWithError("refused");
  }
}
BENCHMARK(BM_RecordPaymentOfTenInvoices)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return LBenchMainOverBooks(argc, argv, MakeBook, g_home); }
