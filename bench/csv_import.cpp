// The CSV imports and exports at the sizes a business brings over from another program: customers
// and items row by row (is the time of a row flat over the file?), invoice rows gathered into
// invoices, journal rows posted beside hledger reading the same file, and the customer export.
//
// Every case works in a business folder of its own under one temporary HOME (the program keeps the
// Shared folder it found first). Counters: rows_per_s; for the row-by-row imports first_ms and
// last_ms (mean time of a row over the first and the last thousand rows, the store steps' commits
// included), last_over_first, max_row_ms and max_save_ms; for the journal hledger_s and
// ours_over_hledger.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "foundation/files/folder_tree.h"
#include "foundation/threads/wait_handler.h"
#include "imports/contact_csv.h"
#include "imports/document_csv.h"
#include "imports/journal_csv.h"

namespace {

std::string g_home, g_firstBusiness;

std::string MakeCaseBusiness() {
  static int run = 0;
  const std::string business = g_firstBusiness + std::to_string(++run);
  if (mkdir(business.c_str(), 0700) != 0) abort();
  for (const char* table : {"Accounts", "Customers", "Items", "Invoices", "Misc", "SalesPerson"})
    mkdir((business + "/" + table).c_str(), 0700);
  LBenchWriteSalesBusiness(business, 0, 10, 20);
  // The expense account new items take.
  LBenchWriteFile(business + "/Accounts/6110.dat", "Description=Purchases&Type=5&Header=0&Cash=0");
  return business;
}

// Times every row of the target it wraps: from the end of the row before (the first from its
// BeginRow, after the counting pass) to the end of its SaveRow, so a row's time holds its reading and, for the row after a
// store step ends, that step's commit (which the framework makes between rows).
template <class Target>
class TimedTarget : public Target {
 public:
  using Target::Target;
  int BeginRow(LWaitHandler& waiter) override {
    if (times.empty() && !m_begun) m_last = std::chrono::steady_clock::now();
    m_begun = true;
    return Target::BeginRow(waiter);
  }
  int SaveRow(LWaitHandler& waiter) override {
    const auto start = std::chrono::steady_clock::now();
    const int result = Target::SaveRow(waiter);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - m_last).count());
    saves.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    m_last = end;
    return result;
  }
  std::vector<double> times;  // whole rows
  std::vector<double> saves;  // SaveRow alone

 private:
  std::chrono::steady_clock::time_point m_last;
  bool m_begun = false;
};

// first_ms and last_ms: the mean time of a row over the first and the last thousand rows, commits
// included; last_over_first their ratio; max_row_ms the slowest row (mostly one that follows a
// store step's commit); max_save_ms the slowest SaveRow alone and save_last_over_first the ratio
// of SaveRow alone over the same rows.
template <class Target>
void RowCounters(benchmark::State& state, const TimedTarget<Target>& target) {
  const auto& t = target.times;
  if (t.size() < 2000) return;
  const auto& saves = target.saves;
  double first = 0, last = 0, most = 0, mostSave = 0, firstSave = 0, lastSave = 0;
  for (size_t i = 0; i < 1000; ++i) {
    first += t[i];
    last += t[t.size() - 1000 + i];
    firstSave += saves[i];
    lastSave += saves[saves.size() - 1000 + i];
  }
  for (double v : t) most = v > most ? v : most;
  for (double v : target.saves) mostSave = v > mostSave ? v : mostSave;
  state.counters["first_ms"] = first / 1000;
  state.counters["last_ms"] = last / 1000;
  state.counters["last_over_first"] = last / first;
  state.counters["max_row_ms"] = most;
  state.counters["max_save_ms"] = mostSave;
  state.counters["save_last_over_first"] = lastSave / firstSave;
}

void Finish(benchmark::State& state, const LCsvImportTarget& target, int rows) {
  if (target.SuccessfulRows() != rows) {
    fprintf(stderr, "%d of %d rows imported; %s\n", target.SuccessfulRows(), rows,
            target.ResultLog().Count() ? target.ResultLog()[0] : "");
    state.counters["failed_rows"] = rows - target.SuccessfulRows();
  }
}

// The case business opened.
std::unique_ptr<LProfile> OpenCase(const std::string& business) {
  auto profile = std::make_unique<LProfile>();
  if (!profile->Open(business.c_str())) abort();
  return profile;
}

// Runs target, its columns assigned, over the file at path once the business is settled on disk;
// the seconds of the run alone.
double TimeImport(LCsvImportTarget& target, const std::string& business, const std::string& path) {
  target.SetFilePath(path.c_str());
  LBenchSettleOnDisk(business);
  LBlockingWaitHandler waiter;
  const auto start = std::chrono::steady_clock::now();
  (void)target.RunImport(waiter);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Closes the business and removes it with the files beside it.
void RemoveCase(std::unique_ptr<LProfile>& profile, const std::string& business, std::initializer_list<std::string> files) {
  profile.reset();
  if (!LDeleteFolderTreePlain(business.c_str())) abort();
  for (const std::string& file : files)
    if (remove(file.c_str()) != 0) abort();
}

void BM_ImportCustomers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const std::string business = MakeCaseBusiness();
    std::string csv = "Name,Phone,Email,Address\r\n";
    char line[256];
    for (int i = 0; i < count; ++i) {
      snprintf(line, sizeof line, "Customer %d,0113 496 %d,c%d@example.test,\"%d Long Road\nLeeds\"\r\n", i, i % 10000,
               i, i);
      csv += line;
    }
    const std::string path = business + ".csv";
    LBenchWriteFile(path, csv);
    auto profile = OpenCase(business);
    TimedTarget<LCustomerCsvImportTarget> target(*profile);
    target.Assign(0, 0);
    target.Assign(5, 1);
    target.Assign(8, 2);
    target.Assign(3, 3);
    state.SetIterationTime(TimeImport(target, business, path));
    Finish(state, target, count);
    RowCounters(state, target);
    RemoveCase(profile, business, {path});
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportCustomers)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

void BM_ImportItems(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const std::string business = MakeCaseBusiness();
    std::string csv = "Code,Description,Price,Cost,Quantity\r\n";
    char line[256];
    for (int i = 0; i < count; ++i) {
      snprintf(line, sizeof line, "CODE%d,Item %d,12.50,7.25,%d\r\n", i, i, i % 50);
      csv += line;
    }
    const std::string path = business + ".csv";
    LBenchWriteFile(path, csv);
    auto profile = OpenCase(business);
    TimedTarget<LItemCsvImportTarget> target(*profile);
    for (int i = 0; i < 5; ++i) target.Assign(i, i);
    state.SetIterationTime(TimeImport(target, business, path));
    Finish(state, target, count);
    RowCounters(state, target);
    RemoveCase(profile, business, {path});
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportItems)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

// Invoice rows, five lines an invoice, over ten customers and twenty managed items.
void BM_ImportInvoiceRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const std::string business = MakeCaseBusiness();
    std::string csv = "Code,Customer,Date,Qty,Item,Description,Price\r\n";
    char line[256];
    for (int i = 0; i < rows; ++i) {
      snprintf(line, sizeof line, "%d,C%d,2026-03-%d,1,I%d,Line,12.50\r\n", 50000 + i / 5, i / 5 % 10, 10 + i / 5 % 18,
               i % 20);
      csv += line;
    }
    const std::string path = business + ".csv";
    LBenchWriteFile(path, csv);
    auto profile = OpenCase(business);
    LDocumentCsvImportTarget target(*profile, LDocumentKind::kInvoice, "2026-03-10");
    const int fields[] = {LDocumentCsvImportTarget::kCode, LDocumentCsvImportTarget::kCustomer,
                          LDocumentCsvImportTarget::kDate, LDocumentCsvImportTarget::kQuantity,
                          LDocumentCsvImportTarget::kItem, LDocumentCsvImportTarget::kDescription,
                          LDocumentCsvImportTarget::kUnitValue};
    for (int column = 0; column < 7; ++column) target.Assign(fields[column], column);  // invoice indexes
    state.SetIterationTime(TimeImport(target, business, path));
    Finish(state, target, rows);
    state.counters["invoices"] = double(target.Recorded().size());
    RemoveCase(profile, business, {path});
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportInvoiceRows)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

// Journal rows, two a transaction, beside hledger reading the same file with a rules file.
void BM_ImportJournalRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  double hledger = 0;
  for (auto _ : state) {
    const std::string business = MakeCaseBusiness();
    std::string csv = "Date,Journal,Ref,Description,Account,Account Description,Debit,Credit,User\r\n";
    char line[256];
    for (int i = 0; i < rows / 2; ++i) {
      snprintf(line, sizeof line,
               "2026-%.2d-%.2d,General,J%d,Entry,4110,Sales,,12.50,bench\r\n"
               "2026-%.2d-%.2d,General,J%d,Entry,1110,Bank,12.50,,bench\r\n",
               1 + i % 12, 1 + i % 28, i, 1 + i % 12, 1 + i % 28, i);
      csv += line;
    }
    const std::string path = business + ".csv";
    LBenchWriteFile(path, csv);
    const std::string rules = business + ".rules";
    LBenchWriteFile(rules,
                    "skip 1\nfields date, journal, code, description, account1, accdesc, debit, credit, user\n"
                    "date-format %Y-%m-%d\namount1-in %debit\namount1-out %credit\naccount2 balancing\n");
    setenv("LC_ALL", "C.UTF-8", 1);
    hledger = LBenchRunSeconds({"/usr/bin/hledger", "-f", path, "--rules-file", rules, "balance", "--flat", "-N"});
    auto profile = OpenCase(business);
    LJournalCsvImportTarget target(*profile, "2026-03-10", "bench");
    for (int i = 0; i < 9; ++i) target.Assign(i, i);
    const double ours = TimeImport(target, business, path);
    state.SetIterationTime(ours);
    Finish(state, target, rows);
    state.counters["hledger_s"] = hledger;
    if (hledger > 0) state.counters["ours_over_hledger"] = ours / hledger;
    RemoveCase(profile, business, {path, rules});
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportJournalRows)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

void BM_ExportCustomers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string business = MakeCaseBusiness();
  std::vector<std::string> names;
  char text[128];
  for (int i = 0; i < count; ++i) {
    snprintf(text, sizeof text, "Customer %d", i);
    names.emplace_back(text);
    snprintf(text, sizeof text, "/Customers/Customer%%20%d.dat", i);
    LBenchWriteFile(business + text,
                    "Contact=Jo&Phone=0113&Email=c@example.test&Address=1%20Long%20Road&City=Leeds&ZIPCode=LS1");
  }
  auto profile = OpenCase(business);
  const std::string path = business + ".csv";
  for (auto _ : state) {
    LShortString error;
    if (!ExportCustomersToCsv(*profile, names, path.c_str(), error)) state.SkipWithError(error.c_str());
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
  profile.reset();
  (void)LDeleteFolderTreePlain(business.c_str());
  (void)remove(path.c_str());
}
BENCHMARK(BM_ExportCustomers)->Arg(50000)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return LBenchMainOverBooks(
      argc, argv, [] { LBenchMakeBusiness(&g_home, &g_firstBusiness, {}); }, g_home);
}
