// Recording invoices from plain values into a large business: 50,000 recorded invoices, 500
// customers and 2,000 items on file, then 1,000 invoices of 20 lines recorded one after another
// through RecordInvoice (number, Balance, stock, posting). Reports the median time of one
// invoice over the first and the last hundred and their ratio (recording should not slow down
// as the business and the day's ledger file grow), and the CPU time of one invoice.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_invoices.h"
#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "foundation/formats/date_time.h"

namespace {

constexpr int kOnFile = 50000;
constexpr int kCustomers = 500;
constexpr int kItems = 2000;
constexpr int kRecorded = 1000;
constexpr int kLines = 20;

void BM_RecordInvoicesIntoALargeBusiness(benchmark::State& state) {
  std::string home, business;
  LBenchMakeBusiness(&home, &business, {"Misc", "Accounts", "Customers", "Items", "Invoices"});
  LBenchWriteSalesBusiness(business, kOnFile, kCustomers, kItems);
  LBenchSettleOnDisk(business);
  LProfile profile;
  if (!profile.Open(business.c_str())) abort();
  LShortString today;
  LFormatDate(time(nullptr), today);
  std::vector<double> millis;
  double cpu = 0, user = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRecorded; ++i) {
      LInvoiceValues values;
      LBenchFillStockInvoice(&values, LBenchKey("C", i % kCustomers), today.c_str(), kLines, "2", i * kLines, kItems);
      LAnswers answers;
      LBenchFillRecordingAnswers(&answers);
      LInvoiceResult result;
      const auto start = std::chrono::steady_clock::now();
      double userStart = 0, userEnd = 0;
      const double cpuStart = LBenchProcessCpuMillis(&userStart);
      const LOperationOutcome outcome = RecordInvoice(profile, values, answers, result);
      cpu += LBenchProcessCpuMillis(&userEnd) - cpuStart;
      user += userEnd - userStart;
      millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (!outcome.IsSaved()) {
        state.SkipWithError(outcome.message.c_str());
        break;
      }
    }
  }
  if (millis.size() == size_t(kRecorded)) {
    const double first = LBenchMedian(std::vector<double>(millis.begin(), millis.begin() + 100));
    const double last = LBenchMedian(std::vector<double>(millis.end() - 100, millis.end()));
    state.counters["first100_median_ms"] = first;
    state.counters["last100_median_ms"] = last;
    state.counters["last_over_first"] = last / first;
    state.counters["median_ms"] = LBenchMedian(millis);
    state.counters["cpu_ms_per_invoice"] = cpu / kRecorded;
    state.counters["user_cpu_ms_per_invoice"] = user / kRecorded;
  }
  LBenchRemoveHome(home);
}
BENCHMARK(BM_RecordInvoicesIntoALargeBusiness)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
