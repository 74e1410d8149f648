// Document totals on a business under MultiBus: the re-total of one 2,000-line invoice under
// three tax rates (in memory, and recorded on file so that each changed Total is saved and moves
// the customer's Balance), and recording 1,000 ordinary draft invoices (re-totalled, numbered,
// customer Balance moved under its lock, OldestDue and LastInvoice kept) in a business that already
// holds 50,000 invoices. The recording runs in ten batches of 100 in order, so the time per invoice
// of the first batch (the start) and of the last (the end) show whether it stays flat as the book
// grows. Runs in a temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/document_recording.h"
#include "business/records/document_record.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/data_folders.h"

namespace {

constexpr int kInvoices = 50000;
constexpr int kCustomers = 500;

std::string g_home;
std::string g_business;


void MakeBusiness() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Invoices", "InvoicesDrafts", "Customers"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  LBenchWriteFile(g_business + "/Misc/Invoice.dat", "Number=60000&DraftNumber=1");
  LBenchWriteFile(g_business + "/Misc/Tax.dat",
            "TaxSystem=3&DefaultRate=1&TaxName1=VAT&TaxRate1=20.000000%2F0.000000%2F0&TaxName2=GST&"
            "TaxRate2=5.000000%2F0.000000%2F0&TaxName3=QST&TaxRate3=9.975000%2F0.000000%2F0");
  char text[256];
  for (int c = 0; c < kCustomers; ++c) {
    snprintf(text, sizeof text, "Balance=%d&OldestDue=2026-01-01", 1000 * c);
    LBenchWriteFile(g_business + "/Customers/Customer%20" + std::to_string(c) + ".dat", text);
  }
  for (int i = 0; i < kInvoices; ++i) {
    snprintf(text, sizeof text, "Customer=Customer%%20%d&Date=2026-%02d-%02d&PaymentTerms=2&Total=%d",
             i % kCustomers, 1 + i % 12, 1 + i % 28, 1000 + i);
    LBenchWriteFile(g_business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
  }
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Fills a 2,000-line invoice under the three rates, a quarter of the lines untaxed.
void FillLargeInvoice(LInvoiceRecord& invoice) {
  static const char* const kTaxes[] = {"VAT", "GST", "QST", ""};
  for (int line = 1; line <= 2000; ++line) {
    char field[64];
    snprintf(field, sizeof field, "Item%dQty", line);
    invoice.SetDouble(field, 1 + line % 7);
    snprintf(field, sizeof field, "Item%dUnitValue", line);
    invoice.SetInt64(field, 199 + line);
    snprintf(field, sizeof field, "Item%dTaxName", line);
    invoice.SetString(field, kTaxes[line % 4]);
  }
  invoice.SetInt("ItemCount", 2000);
  invoice.SetInt64("ShippingCosts", 1500);
  invoice.SetString("ShippingTaxName", "VAT");
  invoice.SetString("ShippingTaxRate", "20.000000/0.000000/0");
}

void BM_RetotalInvoice2000Lines(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LInvoiceRecord invoice;  // in memory: only the computation is timed
  FillLargeInvoice(invoice);
  for (auto _ : state) {
    if (CalculateInvoiceTotals(profile, invoice) != kTaxOk) abort();
    benchmark::DoNotOptimize(invoice.GetInt64("Total", 0));
  }
}
BENCHMARK(BM_RetotalInvoice2000Lines)->Unit(benchmark::kMillisecond);

// A recorded 2,000-line invoice whose first line changes before every re-total: each iteration
// computes, saves the invoice (merging with its file) and moves the customer's Balance.
void BM_RetotalRecordedInvoice2000Lines(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LInvoiceRecord invoice;
  invoice.Bind(profile.m_invoices->Folder(), "Large");
  invoice.SetString("Customer", "Customer 1");
  FillLargeInvoice(invoice);
  if (!invoice.Commit()) abort();
  int qty = 1;
  for (auto _ : state) {
    invoice.SetDouble("Item1Qty", ++qty);
    bool saved = false;
    if (CalculateInvoiceTotals(profile, invoice, &saved) != kTaxOk || !saved) abort();
  }
}
BENCHMARK(BM_RetotalRecordedInvoice2000Lines)->Unit(benchmark::kMillisecond);

// Each iteration saves a 5-line draft, re-totals and records it. Arg b is the b-th batch of 100 of
// the 1,000 recorded in order; batches run in ascending order.
void BM_RecordInvoiceAmong50000(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  int n = static_cast<int>(state.range(0)) * 100;
  for (auto _ : state) {
    LInvoiceRecord draft;
    char key[32];
    snprintf(key, sizeof key, "DFT%d", n + 1);
    draft.Bind(profile.m_draftInvoices->Folder(), key);
    char customer[32];
    snprintf(customer, sizeof customer, "Customer %d", n % kCustomers);
    draft.SetString("Customer", customer);
    draft.SetString("Date", "2026-06-15");
    for (int line = 1; line <= 5; ++line) {
      char field[32];
      snprintf(field, sizeof field, "Item%dQty", line);
      draft.SetDouble(field, line);
      snprintf(field, sizeof field, "Item%dUnitValue", line);
      draft.SetInt64(field, 1000 + line);
      snprintf(field, sizeof field, "Item%dTaxName", line);
      draft.SetString(field, "VAT");
    }
    draft.SetInt("ItemCount", 5);
    if (CalculateInvoiceTotals(profile, draft) != kTaxOk || !draft.Commit()) abort();
    draft.Reset();
    LShortString number(key);
    if (!RecordInvoiceFromDraft(profile, number, LDraftAfterRecording::kDelete, "")) abort();
    ++n;
  }
  state.counters["invoices_on_file"] = kInvoices + n;
}
BENCHMARK(BM_RecordInvoiceAmong50000)->DenseRange(0, 9)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  MakeBusiness();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  nftw(g_home.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
