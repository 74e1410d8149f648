// Opening a business: a context on the default business, switching a context to a business under
// MultiBus whose Invoices table holds 50,000 invoices, resolving a business folder, and formatting
// money with the business's regional settings. Runs in a temporary HOME made at start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "bench/bench_business.h"
#include "foundation/files/data_folders.h"

namespace {

constexpr int kInvoices = 50000;

std::string g_home;
std::string g_business;


// Handed to LBenchMainOverBooks as the set-up step. It fills g_home and g_business, which the
// benchmarks read only in their bodies, so it has to run before any of them.
void MakeBusiness() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc"});
  // Fields are joined by &, so symbols are written percent-escaped: %2C is the decimal comma,
  // beside a plain point for thousands.
  LBenchWriteFile(g_business + "/Misc/Options.dat",
            "Init=1&CurrencySymbol=%E2%82%AC&CurrencyOrder=1&CurrencyDigits=2&DecimalSymbol=%2C&"
            "ThousandsSymbol=.&MeasurementUnits=0&PaperSize=2");
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Bench%20Ltd");
  mkdir((g_business + "/Invoices").c_str(), 0700);
  char text[256];
  for (int i = 0; i < kInvoices; ++i) {
    // The doubled %% leaves a literal %20 in the record. Invoice i = 998 gets Customer%201 and
    // Total=1998, in file 10998.dat; customers repeat after 997.
    snprintf(text, sizeof text, "Customer=Customer%%20%d&Date=20260101&Total=%d&AmountPaid=0&Status=0", i % 997,
             1000 + i);
    LBenchWriteFile(g_business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
  }
}

// The profile lives inside the loop, so its destruction is timed along with its construction.
void BM_ConstructOnDefaultBusiness(benchmark::State& state) {
  for (auto _ : state) {
    LProfile profile;
    benchmark::DoNotOptimize(profile.m_invoices.get());
  }
}
BENCHMARK(BM_ConstructOnDefaultBusiness);

// One profile serves all iterations: the first leaves the default business, later ones open the
// same folder again.
void BM_OpenMultiBusBusiness(benchmark::State& state) {
  LProfile profile;
  for (auto _ : state) {
    bool ok = profile.Open(g_business.c_str());
    if (!ok) state.SkipWithError("open refused");
    benchmark::DoNotOptimize(profile.m_invoices.get());
  }
}
BENCHMARK(BM_OpenMultiBusBusiness);

void BM_ResolveBusinessFolder(benchmark::State& state) {
  LShortString out;
  for (auto _ : state) {
    bool ok = LResolveBusinessFolder(g_business.c_str(), out);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_ResolveBusinessFolder);

void BM_HasOtherBusinesses(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(HasOtherBusinesses());
}
BENCHMARK(BM_HasOtherBusinesses);

// Opening happens once, untimed; each iteration then formats the amount and parses that same text
// back.
void BM_FormatAndParseMoney(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LShortString text;
  int64_t amount = 123456789;
  for (auto _ : state) {
    profile.FormatMoney(amount, text);
    benchmark::DoNotOptimize(profile.ParseMoney(text));
  }
}
BENCHMARK(BM_FormatAndParseMoney);

}  // namespace

// g_home is still empty when this call is made; MakeBusiness gives it its value.
int main(int argc, char** argv) { return LBenchMainOverBooks(argc, argv, MakeBusiness, g_home); }
