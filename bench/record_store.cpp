// Record store against the bare system calls it makes: record reads, record saves and a scan of a
// 100,000-record table, each next to a loop of the same open/flock/read/close (and, for saves,
// write/sync/rename) calls on the same files. Prints the store/bare ratio of each pair at the end;
// the scans are run in turn, seven of each, and compared by their medians.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"

namespace {

constexpr int kRecords = 1000;
constexpr int kScanRecords = 100000;

std::string g_root;
LShortString g_table;      // kRecords records, keys "C0" ...
LShortString g_scanTable;  // kScanRecords numbered records

std::string RecordText(int i) {
  char text[512];
  snprintf(text, sizeof text,
           "Name=Customer%%20%d&Address1=%d%%20High%%20Street&City=Springfield&Postcode=AB1%%202CD&Country=GB&"
           "Phone=01234%%20567890&Email=c%d%%40example.com&Balance=%d&OldestDue=2026-11-30&LastInvoice=%d&"
           "TaxRate=1&Terms=30&Group=Retail&Notes=",
           i, i, i, i * 137, 10000 + i);
  return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

void MakeTables() {
  char base[] = "/tmp/qmbench.XXXXXX";
  if (!mkdtemp(base)) abort();
  g_root = base;
  if (!LOpenTable(g_table, g_root.c_str(), "Customers", "ID") || !LOpenTable(g_scanTable, g_root.c_str(), "Scan", "ID")) abort();
  char path[300];
  for (int i = 0; i < kRecords; ++i) {
    snprintf(path, sizeof path, "%s/C%d.dat", g_table.c_str(), i);
    WriteFile(path, RecordText(i));
  }
  for (int i = 1; i <= kScanRecords; ++i) {
    snprintf(path, sizeof path, "%s/%d.dat", g_scanTable.c_str(), i);
    WriteFile(path, RecordText(i));
  }
}

void RemoveTables() {
  for (const char* table : {g_table.c_str(), g_scanTable.c_str()}) {
    if (DIR* dir = opendir(table)) {
      while (dirent* e = readdir(dir)) {
        char path[600];
        snprintf(path, sizeof path, "%s/%s", table, e->d_name);
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) unlink(path);
      }
      closedir(dir);
    }
    rmdir(table);
  }
  rmdir(g_root.c_str());
}

// Key "C<i>" and its file (snprintf rather than string concatenation, which trips a false warning
// of the optimiser).
struct LKeyPath {
  char key[32];
  char path[300];
  LKeyPath(const char* table, int i) {
    snprintf(key, sizeof key, "C%d", i);
    snprintf(path, sizeof path, "%s/%s.dat", table, key);
  }
};

// The calls of a record read: open, shared lock, fstat, one read, close.
size_t BareRead(const char* path, std::vector<char>& buffer) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) abort();
  struct stat st;
  fstat(fd, &st);
  if (buffer.size() < static_cast<size_t>(st.st_size) + 1) buffer.resize(st.st_size + 1);
  ssize_t n = read(fd, buffer.data(), st.st_size);
  close(fd);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void StoreRead(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    LDataRecord record;
    LKeyPath kp(g_table.c_str(), i++ % kRecords);
    if (!record.Load(g_table.c_str(), kp.key)) abort();
    benchmark::DoNotOptimize(record.FirstField());
  }
  state.SetItemsProcessed(state.iterations());
}

void BareReadLoop(benchmark::State& state) {
  int i = 0;
  std::vector<char> buffer;
  for (auto _ : state) {
    LKeyPath kp(g_table.c_str(), i++ % kRecords);
    benchmark::DoNotOptimize(BareRead(kp.path, buffer));
  }
  state.SetItemsProcessed(state.iterations());
}

void StoreSave(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    LDataRecord record;
    LKeyPath kp(g_table.c_str(), i % kRecords);
    record.Bind(g_table.c_str(), kp.key);
    record.SetInt("Balance", i++);
    if (!record.Commit()) abort();
  }
  state.SetItemsProcessed(state.iterations());
}

// The calls of a record save: open, exclusive lock, stat of the path, fstat, read; a temporary file
// written and synced; rename over the record; the folder synced; close.
void BareSaveLoop(benchmark::State& state) {
  int i = 0;
  std::vector<char> buffer;
  for (auto _ : state) {
    LKeyPath kp(g_table.c_str(), i % kRecords);
    const char* path = kp.path;
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) abort();
    struct stat st, named;
    fstat(fd, &st);
    stat(path, &named);
    fstat(fd, &st);
    if (buffer.size() < static_cast<size_t>(st.st_size) + 1) buffer.resize(st.st_size + 1);
    ssize_t n = read(fd, buffer.data(), st.st_size);
    std::string text = RecordText(i % kRecords);
    benchmark::DoNotOptimize(n);
    char temp[300];
    snprintf(temp, sizeof temp, "%s/.record-XXXXXX", g_table.c_str());
    int out = mkostemp(temp, O_CLOEXEC);
    if (write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) abort();
    fdatasync(out);
    close(out);
    rename(temp, path);
    int dir = open(g_table.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
    close(fd);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// One scan of the 100,000-record table through the record store; the seconds it took.
double StoreScanOnce() {
  const auto start = std::chrono::steady_clock::now();
  int64_t sum = 0;
  int count = 0;
  for (LDataTableScan scan(g_scanTable.c_str()); scan.Record().IsBound(); scan.Next()) {
    sum += scan.Record().GetInt64("Balance", 0);
    ++count;
  }
  if (count != kScanRecords) abort();
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same files through the bare calls: readdir, then open, shared lock, fstat, read, close.
double BareScanOnce() {
  const auto start = std::chrono::steady_clock::now();
  std::vector<char> buffer;
  size_t bytes = 0;
  int count = 0;
  DIR* dir = opendir(g_scanTable.c_str());
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    char path[600];
    snprintf(path, sizeof path, "%s/%s", g_scanTable.c_str(), e->d_name);
    bytes += BareRead(path, buffer);
    ++count;
  }
  closedir(dir);
  if (count != kScanRecords) abort();
  benchmark::DoNotOptimize(bytes);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::stable_sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The two scans taken in turn, so that both meet the same load of a shared machine and the same
// caches; medians of kScanRuns each, after one warm-up of each.
void CompareScans() {
  constexpr int kScanRuns = 7;
  (void)StoreScanOnce();
  (void)BareScanOnce();
  std::vector<double> store, bare, ratios;
  for (int run = 0; run < kScanRuns; ++run) {
    store.push_back(StoreScanOnce());
    bare.push_back(BareScanOnce());
    ratios.push_back(store.back() / bare.back());
  }
  printf("  %-14s %10.1f ms   %-13s %10.1f ms   ratio %.2fx (median of %d paired runs: %.2fx)\n", "StoreScan100k",
         Median(store) * 1e3, "BareScan100k", Median(bare) * 1e3, Median(store) / Median(bare), kScanRuns,
         Median(ratios));
}

// Keeps the time per iteration of every run, for the ratios printed at the end.
class LRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) m_seconds[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const char* pairs[][2] = {{"StoreRead", "BareRead"}, {"StoreSave", "BareSave"}};
    printf("\nstore / bare system calls (target 1.3x or less):\n");
    for (auto& pair : pairs) {
      auto store = m_seconds.find(pair[0]);
      auto bare = m_seconds.find(pair[1]);
      if (store == m_seconds.end() || bare == m_seconds.end() || bare->second <= 0) continue;
      printf("  %-14s %10.2f us   %-13s %10.2f us   ratio %.2fx\n", pair[0], store->second * 1e6, pair[1],
             bare->second * 1e6, store->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  MakeTables();
  benchmark::RegisterBenchmark("StoreRead", StoreRead);
  benchmark::RegisterBenchmark("BareRead", BareReadLoop);
  benchmark::RegisterBenchmark("StoreSave", StoreSave);
  benchmark::RegisterBenchmark("BareSave", BareSaveLoop);
  benchmark::Initialize(&argc, argv);
  LRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  CompareScans();
  RemoveTables();
  benchmark::Shutdown();
  return 0;
}
