// Bill payments in a business of 50,000 documents: 5,000 open bills of one supplier among 25,000
// bills of 500 suppliers, 10,000 bill payments and 15,000 purchase orders. Spreading a payment
// over the supplier's open bills (the list the payment dialog shows), and recording a payment
// that pays the ten oldest of them. Runs in a temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/bill_payment_entry.h"

namespace {

constexpr int kOpenBills = 5000;
constexpr int kOtherBills = 20000;
constexpr int kPayments = 10000;
constexpr int kOrders = 15000;
std::string g_home;
std::string g_business;

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Suppliers", "Bills", "BillPayments", "POrders"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1&DefAccount7Number=2100");
  LBenchWriteFile(g_business + "/Misc/Bill.dat", "AccountsPayable=Payables");
  LBenchWriteFile(g_business + "/Accounts/2100.dat", "Description=Payables&Type=2");
  LBenchWriteFile(g_business + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  LBenchWriteFile(g_business + "/Suppliers/1.dat", "Name=Acme&Balance=500000000");
  for (int s = 2; s <= 500; ++s)
    LBenchWriteFile(g_business + "/Suppliers/" + std::to_string(s) + ".dat", "Name=Supplier%20" + std::to_string(s));
  char text[256];
  for (int i = 0; i < kOpenBills + kOtherBills; ++i) {
    const bool acme = i % 5 == 0;
    snprintf(text, sizeof text, "Supplier=%s&Date=2026-%02d-%02d&Total=%d&AmountPaid=0", acme ? "Acme" : "Supplier%202",
             1 + i % 11, 1 + i % 28, 10000 + i % 997);
    LBenchWriteFile(g_business + "/Bills/PRC" + std::to_string(10000 + i) + ".dat", text);
  }
  for (int i = 0; i < kPayments; ++i) {
    snprintf(text, sizeof text, "Supplier=Supplier%%20%d&Date=2026-03-01&Amount=100&BillNumber=&BillAmounts=",
             2 + i % 499);
    LBenchWriteFile(g_business + "/BillPayments/" + std::to_string(i + 1) + ".dat", text);
  }
  for (int i = 0; i < kOrders; ++i) {
    snprintf(text, sizeof text, "Supplier=Supplier%%20%d&Date=2026-03-01&Total=500&Status=0", 2 + i % 499);
    LBenchWriteFile(g_business + "/POrders/" + std::to_string(10000 + i) + ".dat", text);
  }
}

LBillPaymentValues Payment(const char* amount) {
  LBillPaymentValues values;
  values.supplier = "Acme";
  values.date = "2026-12-01";
  values.account = "Bank";
  values.method = "Cash";
  values.amount = amount;
  values.userName = "bench";
  return values;
}

// The supplier's 5,000 bills loaded and a payment of half their total spread over them.
void BM_AllocateOverOpenBills(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  const LBillPaymentValues values = Payment("25000000.00");
  size_t rows = 0;
  for (auto _ : state) {
    LBillPaymentPreview preview;
    if (!PreviewBillPayment(profile, values, preview).IsSaved()) state.SkipWithError("refused");
    rows = preview.rows.size();
  }
  state.counters["bills"] = static_cast<double>(rows);
}
BENCHMARK(BM_AllocateOverOpenBills)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Recording a payment that pays the ten oldest open bills (each iteration the next ten).
void BM_RecordPaymentOfTenBills(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  for (auto _ : state) {
    LBillPaymentValues values = Payment("1000.00");
    if (!SaveBillPayment(profile, values, {}).IsSaved()) state.SkipWithError("refused");
  }
}
BENCHMARK(BM_RecordPaymentOfTenBills)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return LBenchMainOverBooks(argc, argv, MakeBook, g_home); }
