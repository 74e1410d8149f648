// Document lookups on a business under MultiBus with 50,000 invoices and 20,000 payments:
// opening the business and finding an invoice by number (recorded, draft, and an unknown number),
// listing one customer's outstanding invoices, and numbering a new recorded invoice. Runs in a
// temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/invoice_payment_list.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/record_file.h"

namespace {

constexpr int kInvoices = 50000;
constexpr int kPayments = 20000;
constexpr int kCustomers = 500;  // 100 invoices and 40 payments each

// Both paths are empty until MakeBusiness fills them, and the benchmarks open g_business, so the
// book has to be written before any of them runs.
std::string g_home;
std::string g_business;


void MakeBusiness() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Invoices", "InvoicesDrafts", "Payments"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  // The invoices written below are numbered 10000 to 59999, so 60000 is the first number past
  // them, and DFT1 below sits just under the draft number 2.
  LBenchWriteFile(g_business + "/Misc/Invoice.dat", "Number=60000&DraftNumber=2");
  LBenchWriteFile(g_business + "/InvoicesDrafts/DFT1.dat", "Customer=Customer%200&Total=100");
  char text[256];
  for (int i = 0; i < kInvoices; ++i) {
    // Every third invoice is paid in full; the others are partly paid or open.
    long long total = 1000 + i;
    // For example i = 0 gives total 1000 and paid 1000, i = 1 gives 1001 and 500 (integer
    // division), and i = 2 gives 1002 and 0.
    long long paid = i % 3 == 0 ? total : (i % 3 == 1 ? total / 2 : 0);
    // The doubled percent sign leaves a literal %20 in the file, the encoded space of "Customer
    // 42". Days stop at 28, so each date is valid in whichever month it falls.
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=2026-%02d-%02d&PaymentTerms=2&PaymentTermsDays=30&Total=%lld&"
             "AmountPaid=%lld&AmountRefunded=0",
             i % kCustomers, 1 + i % 12, 1 + i % 28, total, paid);
    LBenchWriteFile(g_business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
  }
  for (int i = 0; i < kPayments; ++i) {
    // Since 7 shares no factor with 50,000, the 20,000 payments name 20,000 different invoices.
    // Payment 2 (i = 1) names invoice 10007, the one BM_ListPaymentsForInvoice looks up.
    snprintf(text, sizeof text, "Customer=Customer%%20%d&Amount=%d&InvoiceNumber=%d&InvoiceAmounts=%d",
             i % kCustomers, 500, 10000 + (i * 7) % kInvoices, 500);
    LBenchWriteFile(g_business + "/Payments/" + std::to_string(i + 1) + ".dat", text);
  }
}

void BM_OpenAndFindInvoiceByNumber(benchmark::State& state) {
  // 35000 is a recorded invoice (i = 25000), DFT1 exists only in InvoicesDrafts, and NOSUCH has no
  // file in either folder. The benchmark's Arg values index this array, so they must stay within 0
  // to 2.
  static const char* const kNumbers[] = {"35000", "DFT1", "NOSUCH"};
  const char* number = kNumbers[state.range(0)];
  for (auto _ : state) {
    // The profile is made anew in each iteration, so the time covers opening the business as well
    // as the search.
    LProfile profile;
    if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
    LInvoiceRecord invoice;
    bool found = FindInvoiceByNumber(&profile, &invoice, number);
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(number);
}
BENCHMARK(BM_OpenAndFindInvoiceByNumber)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ListOutstandingInvoices(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  size_t count = 0;
  for (auto _ : state) {
    LInvoicePaymentList list(&profile);
    // Customer 42 has 100 invoices (i = 42, 542, up to 49542), of which 34 are paid in full and 66
    // are not. The entries counter shows what the list made of them.
    list.LoadForCustomer("Customer 42");
    count = list.Count();
  }
  state.counters["entries"] = static_cast<double>(count);
}
BENCHMARK(BM_ListOutstandingInvoices)->Unit(benchmark::kMillisecond);

void BM_ListPaymentsForInvoice(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&profile, &invoice, "10007")) state.SkipWithError("missing invoice");
  LLongString list;
  for (auto _ : state) ListPaymentsForInvoice(&profile, &invoice, list);
}
BENCHMARK(BM_ListPaymentsForInvoice)->Unit(benchmark::kMillisecond);

void BM_NumberRecordedInvoice(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  for (auto _ : state) {
    // A fresh record for each iteration, so none starts out with the number given to the one
    // before.
    LInvoiceRecord invoice;
    invoice.SetString("Customer", "Customer 1");
    if (!AssignRecordedInvoiceNumber(&profile, &invoice, nullptr)) state.SkipWithError("no number");
  }
}
BENCHMARK(BM_NumberRecordedInvoice)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return LBenchMainOverBooks(argc, argv, MakeBusiness, g_home); }
