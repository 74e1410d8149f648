// Converting quotes into invoices in a large business: 48,000 recorded invoices, 1,000 sales
// orders and 1,000 quotes of 20 lines on file (50,000 documents), 500 customers and 2,000 items;
// then each quote converted in turn through ConvertQuotesToInvoice (claim, invoice number,
// Balance, stock, posting, quote marked). Reports the median time of one conversion over the first
// and the last hundred and their ratio (a conversion should not slow down as the business grows),
// the CPU time of one, and, as the peer, the median of recording the same invoices from plain
// values through RecordInvoice into the same business afterwards, with the conversion's ratio to it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/document_conversion.h"
#include "foundation/formats/date_time.h"

namespace {

constexpr int kInvoices = 48000;
constexpr int kOrders = 1000;
constexpr int kQuotes = 1000;
constexpr int kCustomers = 500;
constexpr int kItems = 2000;
constexpr int kLines = 20;

std::string Code(int quote, int line) { return LBenchKey("I", (quote * kLines + line) % kItems); }

void WriteBusiness(const std::string& business) {
  LBenchWriteSalesBusiness(business, kInvoices, kCustomers, kItems);
  for (int n = 0; n < kOrders; ++n)
    LBenchWriteFile(business + "/Orders/" + std::to_string(10000 + n) + ".dat",
                    "Customer=C" + std::to_string(n % kCustomers) +
                        "&Date=2025-06-01&ItemCount=1&Item1Code=I1&Item1Qty=1&Item1UnitValue=1000&Total=1083");
  for (int q = 0; q < kQuotes; ++q) {
    std::string text = "Customer=C" + std::to_string(q % kCustomers) +
                       "&Date=2025-06-01&SalesPerson=&TaxRate=0&Address=1%20Road&IsDraft=0&UseOldTaxRates=0"
                       "&DefaultTaxName=Sales%20Tax&ItemCount=" + std::to_string(kLines);
    for (int l = 1; l <= kLines; ++l) {
      const std::string n = std::to_string(l);
      text += "&Item" + n + "Code=" + Code(q, l - 1) + "&Item" + n + "Description=Item&Item" + n + "Qty=2.000000&Item" +
              n + "UnitValue=1000&Item" + n + "UnitValueDigits=2&Item" + n + "TaxName=Default&Item" + n +
              "TaxRate=8.250000%2F0.000000%2F0";
    }
    LBenchWriteFile(business + "/Quotes/Q" + std::to_string(q) + ".dat", text + "&Total=43300");
  }
}

// The wall time of each step in milliseconds, and their CPU time (the user time alone in *user).
template <typename Step>
std::vector<double> TimeEach(int count, double* cpu, double* user, Step step) {
  std::vector<double> millis;
  *cpu = *user = 0;
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    double userStart = 0, userEnd = 0;
    const double cpuStart = LBenchProcessCpuMillis(&userStart);
    if (!step(i)) return {};
    *cpu += LBenchProcessCpuMillis(&userEnd) - cpuStart;
    *user += userEnd - userStart;
    millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return millis;
}

void BM_ConvertQuotesToInvoicesInALargeBusiness(benchmark::State& state) {
  LShortString today;
  LFormatDate(time(nullptr), today);
  std::vector<double> converted, recorded;
  double convertCpu = 0, recordCpu = 0, convertUser = 0, recordUser = 0;
  for (auto _ : state) {
    std::string home, business;
    LBenchMakeBusiness(&home, &business, {"Misc", "Accounts", "Customers", "Items", "Invoices", "Orders", "Quotes"});
    WriteBusiness(business);
    LBenchSettleOnDisk(business);
    LProfile profile;
    if (!profile.Open(business.c_str())) abort();
    converted = TimeEach(kQuotes, &convertCpu, &convertUser, [&](int q) {
      LInvoiceResult result;
      const std::string number = LBenchKey("Q", q);
      return ConvertQuotesToInvoice(profile, number.c_str(), "", today.c_str(), LBenchNoCreditOffers(), result).IsSaved();
    });
    // The peer: the same invoices recorded from plain values into the same business.
    recorded = TimeEach(kQuotes, &recordCpu, &recordUser, [&](int q) {
      LInvoiceValues values;
      values.customer = LBenchKey("C", q % kCustomers).c_str();
      values.date = today;
      values.useNextNumber = true;
      values.address.AssignText("1 Road");
      for (int l = 0; l < kLines; ++l) {
        LInvoiceLine line;
        line.quantity = "2";
        line.code = Code(q, l).c_str();
        line.description.AssignText("Item");
        line.unitPrice = "10.00";
        line.taxName = "Default";
        values.lines.push_back(line);
      }
      LInvoiceResult result;
      return RecordInvoice(profile, values, LBenchNoCreditOffers(), result).IsSaved();
    });
    LBenchRemoveHome(home);
  }
  if (converted.size() != size_t(kQuotes) || recorded.size() != size_t(kQuotes)) {
    state.SkipWithError("a conversion or recording failed");
    return;
  }
  const double first = LBenchMedian(std::vector<double>(converted.begin(), converted.begin() + 100));
  const double last = LBenchMedian(std::vector<double>(converted.end() - 100, converted.end()));
  state.counters["convert_median_ms"] = LBenchMedian(converted);
  state.counters["convert_first100_median_ms"] = first;
  state.counters["convert_last100_median_ms"] = last;
  state.counters["convert_last_over_first"] = last / first;
  state.counters["record_median_ms"] = LBenchMedian(recorded);
  state.counters["convert_over_record"] = LBenchMedian(converted) / LBenchMedian(recorded);
  state.counters["convert_cpu_ms"] = convertCpu / kQuotes;
  state.counters["record_cpu_ms"] = recordCpu / kQuotes;
  state.counters["convert_user_cpu_ms"] = convertUser / kQuotes;
  state.counters["record_user_cpu_ms"] = recordUser / kQuotes;
}
BENCHMARK(BM_ConvertQuotesToInvoicesInALargeBusiness)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
