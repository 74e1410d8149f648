// The cost of the store step's journal. Recording an invoice of 20 lines (number, Balance, stock,
// posting) into a business of 5,000 invoices, 300 customers and 1,000 items, 400 times, every other
// one with the journal switched off (the step as it was before the journal), so both run under
// the same conditions: the median time of each, their ratio, and the syncs each step makes. Then
// the repair of a journal left by a step stopped at its first rename: the median time of
// completing it on a business where nothing of the step is visible, and its syncs (its files are
// written first and synced together, then put in place, then each folder synced once).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_journal.h"

namespace {

constexpr int kOnFile = 5000;
constexpr int kCustomers = 300;
constexpr int kItems = 1000;
constexpr int kRecorded = 400;
constexpr int kLines = 20;
constexpr int kRepairs = 20;

std::atomic<int> g_syncs{0};
LRecordFileCalls g_real;
int CountingFdatasync(int fd) {
  ++g_syncs;
  return g_real.fdatasync(fd);
}
int CountingFsync(int fd) {
  ++g_syncs;
  return g_real.fsync(fd);
}

LInvoiceValues InvoiceValues(int i, const char* today) {
  LInvoiceValues values;
  values.customer = LBenchKey("C", i % kCustomers).c_str();
  values.date = today;
  values.useNextNumber = true;
  for (int l = 0; l < kLines; ++l) {
    LInvoiceLine line;
    line.quantity = "2";
    line.code = LBenchKey("I", (i * kLines + l) % kItems).c_str();
    line.description.AssignText("Item");
    line.unitPrice = "10.00";
    line.taxName = "Default";
    values.lines.push_back(line);
  }
  return values;
}

void BM_RecordInvoiceWithAndWithoutTheJournal(benchmark::State& state) {
  std::string home, business;
  LBenchMakeBusiness(&home, &business, {"Misc", "Accounts", "Customers", "Items", "Invoices"});
  LBenchWriteSalesBusiness(business, kOnFile, kCustomers, kItems);
  LBenchSettleOnDisk(business);
  LProfile profile;
  if (!profile.Open(business.c_str())) abort();
  LShortString today;
  LFormatDate(time(nullptr), today);
  g_real = LRecordFileCallTable();
  LRecordFileCallTable().fdatasync = CountingFdatasync;
  LRecordFileCallTable().fsync = CountingFsync;
  std::vector<double> with, without, syncsWith, syncsWithout;
  for (auto _ : state) {
    for (int i = 0; i < kRecorded; ++i) {
      const bool journal = i % 2 == 0;
      LSetStoreStepJournalForBenchmark(journal);
      LInvoiceValues values = InvoiceValues(i, today.c_str());
      LInvoiceResult result;
      g_syncs = 0;
      const auto start = std::chrono::steady_clock::now();
      const LOperationOutcome outcome = RecordInvoice(profile, values, LBenchNoCreditOffers(), result);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!outcome.IsSaved()) {
        state.SkipWithError(outcome.message.c_str());
        break;
      }
      (journal ? with : without).push_back(ms);
      (journal ? syncsWith : syncsWithout).push_back(g_syncs.load());
    }
  }
  LSetStoreStepJournalForBenchmark(true);
  LResetRecordFileCalls();
  if (!with.empty() && !without.empty()) {
    state.counters["with_journal_median_ms"] = LBenchMedian(with);
    state.counters["without_journal_median_ms"] = LBenchMedian(without);
    state.counters["with_over_without"] = LBenchMedian(with) / LBenchMedian(without);
    state.counters["syncs_with_journal"] = LBenchMedian(syncsWith);
    state.counters["syncs_without_journal"] = LBenchMedian(syncsWithout);
  }
  LBenchRemoveHome(home);
}
BENCHMARK(BM_RecordInvoiceWithAndWithoutTheJournal)->Iterations(1)->Unit(benchmark::kMillisecond);

// The journal as it stands at the commit's first rename, and the rename then refused, so the
// recording stops with nothing of it visible.
std::string* g_captured = nullptr;
std::string g_journalPath;
int CapturingRename(const char* from, const char* to) {
  if (g_captured->empty()) {
    int fd = open(g_journalPath.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[65536];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) g_captured->append(buffer, size_t(n));
    if (fd >= 0) close(fd);
  }
  errno = EIO;
  return -1;
}

void BM_RepairOfALeftJournal(benchmark::State& state) {
  std::string home, business;
  LBenchMakeBusiness(&home, &business, {"Misc", "Accounts", "Customers", "Items", "Invoices"});
  LBenchWriteSalesBusiness(business, kOnFile, kCustomers, kItems);
  LBenchSettleOnDisk(business);
  LShortString today;
  LFormatDate(time(nullptr), today);
  std::string journal;
  {
    LProfile profile;
    if (!profile.Open(business.c_str())) abort();
    LInvoiceResult warm;
    (void)RecordInvoice(profile, InvoiceValues(0, today.c_str()), LBenchNoCreditOffers(), warm);
    g_captured = &journal;
    g_journalPath = business + "/" + kLStepJournalName;
    g_real = LRecordFileCallTable();
    LRecordFileCallTable().rename = CapturingRename;
    LInvoiceResult result;
    (void)RecordInvoice(profile, InvoiceValues(1, today.c_str()), LBenchNoCreditOffers(), result);
    LResetRecordFileCalls();
  }
  if (journal.empty()) {
    state.SkipWithError("no journal was left");
    return;
  }
  std::vector<LStepJournalEntry> parsed;
  std::string why;
  if (LParseStepJournal(journal, parsed, why) != LStepJournalParse::kOk) abort();
  const size_t entries = parsed.size();
  const std::string copy = home + "/pristine";
  if (system(("cp -a '" + business + "' '" + copy + "'").c_str()) != 0) abort();
  std::vector<double> millis, syncs;
  for (auto _ : state) {
    for (int i = 0; i < kRepairs; ++i) {
      state.PauseTiming();
      if (system(("rm -rf '" + business + "' && cp -a '" + copy + "' '" + business + "'").c_str()) != 0) abort();
      LBenchWriteFile(g_journalPath, journal);
      LBenchSettleOnDisk(business);
      state.ResumeTiming();
      g_real = LRecordFileCallTable();
      LRecordFileCallTable().fdatasync = CountingFdatasync;
      LRecordFileCallTable().fsync = CountingFsync;
      g_syncs = 0;
      const auto start = std::chrono::steady_clock::now();
      const LStepJournalRepair repaired = LRepairStepJournal(business.c_str());
      millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      LResetRecordFileCalls();
      syncs.push_back(g_syncs.load());
      if (repaired != LStepJournalRepair::kCompleted) {
        state.SkipWithError("the journal was not completed");
        break;
      }
    }
  }
  state.counters["repair_median_ms"] = LBenchMedian(millis);
  state.counters["repair_syncs"] = LBenchMedian(syncs);
  state.counters["journal_entries"] = double(entries);
  state.counters["journal_bytes"] = double(journal.size());
  LBenchRemoveHome(home);
}
BENCHMARK(BM_RepairOfALeftJournal)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
