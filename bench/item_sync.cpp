// Client-mode stock synchronisation against the stand-in link server of the tests
// (tests/contacts/link_server.py, python3 on 127.0.0.1):
//   - a full item list of 100,000 items downloaded and applied (target 20 s), beside the bare floor
//     of as many new files, and the same list applied again (no item changed);
//   - 1,000 and 10,000 queued changes sent in one cycle: the time per change of both (flat: ratio
//     near 1), beside the floor of one loopback request to the same server alone;
//   - what queueing adds to a recording: invoices of 5 stock lines recorded in client mode and
//     outside it by turns, the medians compared (target: under 1 ms more), with the files and folders
//     each recording syncs, beside the bare floor of a step of as many new durable files and of five
//     more.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_invoices.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/client_stock_queue.h"
#include "business/documents/invoice_recording.h"
#include "contacts/item_sync.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/step_files.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "tests/support/net_peers.h"

namespace {

std::string g_home, g_business, g_control, g_list, g_log;
LTestPeerProcess g_server;
int g_port = 0;
double g_perChange[2] = {0, 0};  // seconds per change: 1,000 and 10,000 queued
double g_floor = 0;               // seconds of one request alone
double g_recording[2] = {0, 0};   // median seconds of a recording: outside client mode, in it
// What the store did per recording, outside client mode and in it: files synced (fdatasync),
// folders synced (fsync), files renamed or linked into place.
struct DiskWork {
  uint64_t fileSyncs = 0, folderSyncs = 0, placed = 0;
} g_work[2];
std::atomic<uint64_t> g_fileSyncs{0}, g_folderSyncs{0}, g_placed{0};
LRecordFileCalls g_realCalls;
std::vector<double> g_fullList;   // seconds of each application of the full list

void SetOption(LProfile& profile, const char* field, const char* value) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) abort();
  LDataRecord options;
  options.Get(misc.c_str(), "Options");
  options.SetString(field, value);
  if (!options.Commit()) abort();
}

void Control(const std::string& text) { LBenchWriteFile(g_control, text + "\nlist=" + g_list + "\n"); }

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Has the stand-in server send the list file whole and applies it, once per iteration.
void ApplyTheList(benchmark::State& state, std::vector<double>* seconds = nullptr) {
  Control("sync=list");
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LBlockingWaitHandler wait;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    LItemSyncState sync;
    sync.business = &profile;
    if (DownloadItemSync(&wait, sync) != 0) state.SkipWithError(sync.error.c_str());
    if (seconds) seconds->push_back(Seconds(start));
  }
}

void BM_ApplyFullList(benchmark::State& state) {
  std::string list;
  for (int i = 0; i < 100000; ++i)
    list += "ITEM" + std::to_string(i) + ",1.25,2.50,Item number " + std::to_string(i) + "," +
            std::to_string(i % 500) + ",0,10,2\n";
  LBenchWriteFile(g_list, list);
  ApplyTheList(state, &g_fullList);
}

// The same list once more, as the next day's full list of a shop whose items did not change:
// nothing is written.
void BM_ApplyFullListAgain(benchmark::State& state) { ApplyTheList(state); }

void SendQueued(benchmark::State& state, int count, double* perChange) {
  Control("quantity=ok\nsync=nonew");
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LBlockingWaitHandler wait;
  double best = 1e9;
  for (auto _ : state) {
    state.PauseTiming();
    {
      LRecordStoreStep step;
      for (int i = 0; i < count; ++i)
        if (!LSaveClientStockRecord(profile, ("ITEM" + std::to_string(i)).c_str(), 1)) abort();
      if (!step.Commit()) abort();
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    LItemSyncState sync;
    sync.business = &profile;
    sync.lastFullDownload = sync.lastDownload = time(nullptr);  // no download in this cycle
    LLongString notice;
    if (!RunItemSyncCycle(&wait, sync, true, notice) || !notice.IsEmpty()) state.SkipWithError(notice.c_str());
    best = std::min(best, Seconds(start) / count);
  }
  *perChange = best;
}

void BM_Send1000(benchmark::State& state) { SendQueued(state, 1000, &g_perChange[0]); }
void BM_Send10000(benchmark::State& state) { SendQueued(state, 10000, &g_perChange[1]); }

void BM_OneRequestAlone(benchmark::State& state) {
  Control("quantity=ok\nsync=nonew");
  LBlockingWaitHandler wait;
  const std::string url = "127.0.0.1:" + std::to_string(g_port) + "/link-quantitychange?auth=k&item=A&loc=l&qty=1.000000";
  double best = 1e9;
  for (auto _ : state) {
    char reply[260];
    const auto start = std::chrono::steady_clock::now();
    if (LHttpGet(&wait, url.c_str(), reply, sizeof reply, 20000) != 0) state.SkipWithError("no answer");
    best = std::min(best, Seconds(start));
  }
  g_floor = best;
}

// Counts the store's syncs and renames (see g_work) on their way to the system calls.
void CountDiskWork() {
  LRecordFileCalls& calls = LRecordFileCallTable();
  g_realCalls = calls;
  calls.fdatasync = [](int fd) { return ++g_fileSyncs, g_realCalls.fdatasync(fd); };
  calls.fsync = [](int fd) { return ++g_folderSyncs, g_realCalls.fsync(fd); };
  calls.rename = [](const char* from, const char* to) { return ++g_placed, g_realCalls.rename(from, to); };
  calls.renameNoReplace = [](const char* from, const char* to) { return ++g_placed, g_realCalls.renameNoReplace(from, to); };
  calls.link = [](const char* from, const char* to) { return ++g_placed, g_realCalls.link(from, to); };
}

// The floor of a store step that makes that many new files durable, as a commit does: each
// written to a temporary file (mkstemp), all synced (fdatasync) on threads of their own at once,
// then renamed into place, then one sync of the folder. Seconds.
double BareStepSeconds(const std::string& folder, int files) {
  static int named = 0;
  const std::string text(120, 'x');
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> temps(static_cast<size_t>(files), folder + "/step.XXXXXX");
  std::vector<int> fds;
  for (std::string& temp : temps) {
    fds.push_back(mkstemp(temp.data()));
    if (fds.back() < 0 || write(fds.back(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) abort();
  }
  std::vector<std::thread> syncs;
  for (int fd : fds)
    syncs.emplace_back([fd] {
      if (fdatasync(fd) != 0) abort();
    });
  for (std::thread& sync : syncs) sync.join();
  for (size_t i = 0; i < temps.size(); ++i) {
    close(fds[i]);
    if (rename(temps[i].c_str(), (folder + "/" + std::to_string(++named) + ".dat").c_str()) != 0) abort();
  }
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) abort();
  close(dir);
  return Seconds(start);
}

// Invoices of five stock lines recorded through RecordInvoice, in client mode and outside it by
// turns (so both see the same disk and load): the median time of one recording of each.
void BM_RecordInvoiceClientModeOffAndOn(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LShortString today;
  LFormatDate(time(nullptr), today);
  std::vector<double> times[2];
  DiskWork work[2];
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      const int client = i % 2;
      SetOption(profile, "ClientEnabled", client ? "1" : "0");
      LInvoiceValues values;
      LBenchFillStockInvoice(&values, LBenchKey("C", i % 10), today.c_str(), 5, "1", 0, 5);
      LAnswers answers;
      LBenchFillRecordingAnswers(&answers);
      LInvoiceResult result;
      const uint64_t queued = LClientStockRecordsWritten();
      const uint64_t fileSyncs = g_fileSyncs, folderSyncs = g_folderSyncs, placed = g_placed;
      const auto start = std::chrono::steady_clock::now();
      const LOperationOutcome outcome = RecordInvoice(profile, values, answers, result);
      times[client].push_back(Seconds(start));
      work[client].fileSyncs += g_fileSyncs - fileSyncs;
      work[client].folderSyncs += g_folderSyncs - folderSyncs;
      work[client].placed += g_placed - placed;
      if (!outcome.IsSaved() || (LClientStockRecordsWritten() != queued) != (client == 1)) {
        state.SkipWithError(outcome.IsSaved() ? "the queue did not follow client mode" : outcome.message.c_str());
        break;
      }
    }
  }
  for (int client = 0; client < 2; ++client) {
    g_recording[client] = LBenchMedian(times[client]);
    const uint64_t n = std::max<uint64_t>(1, times[client].size());
    g_work[client] = {work[client].fileSyncs / n, work[client].folderSyncs / n, work[client].placed / n};
  }
  state.counters["median_ms_outside_client_mode"] = g_recording[0] * 1e3;
  state.counters["median_ms_client_mode"] = g_recording[1] * 1e3;
  SetOption(profile, "ClientEnabled", "1");
}

BENCHMARK(BM_ApplyFullList)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyFullListAgain)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneRequestAlone)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Send1000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Send10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordInvoiceClientModeOffAndOn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // QM_ITEM_BENCH_SYNC_EACH_FILE=1: the store steps sync each of their files instead of the file
  // system, as small steps do (for the comparison).
  const bool eachFile = getenv("QM_ITEM_BENCH_SYNC_EACH_FILE") != nullptr;
  if (eachFile) LSetStoreStepFileSystemSyncFrom(SIZE_MAX);
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Customers", "Items", "Invoices"});
  LBenchWriteSalesBusiness(g_business, 0, 10, 10);
  {
    LProfile profile;
    if (!profile.Open(g_business.c_str())) abort();
    SetOption(profile, "ClientEnabled", "1");
    SetOption(profile, "ServerAddress", "127.0.0.1");
  }
  const std::string ready = g_home + "/ready";
  g_control = g_home + "/control";
  g_list = g_home + "/list.csv";
  g_log = g_home + "/requests.log";
  if (!g_server.Start({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/contacts/link_server.py", ready,
                       "/dev/null", g_control},
                      g_home + "/python.log"))
    abort();
  for (int i = 0; i < 500 && access(ready.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  FILE* f = fopen(ready.c_str(), "r");
  if (!f || fscanf(f, "%d", &g_port) != 1) abort();
  fclose(f);
  {
    LProfile profile;
    if (!profile.Open(g_business.c_str())) abort();
    SetOption(profile, "ServerPort", std::to_string(g_port).c_str());
  }
  CountDiskWork();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_server.Stop();
  LResetRecordFileCalls();
  // The floor: as many new files of an item's size made and made durable by one syncfs.
  const double floor = LBenchBareFilesSeconds(g_home + "/BareFiles", 100000, 120, false);
  const double full = LBenchMedian(g_fullList);
  printf("\nfull list of 100,000 items applied (%s), median of %zu: %.3f s (target 20 s)   bare floor, 100,000 new "
         "files with one syncfs: %.3f s   ratio %.1fx\n",
         eachFile ? "syncing each file" : "as committed", g_fullList.size(), full, floor, floor > 0 ? full / floor : 0.0);
  printf("per change sent: %.3f ms of 1,000 queued, %.3f ms of 10,000 (ratio %.2f; flat is 1)\n",
         g_perChange[0] * 1e3, g_perChange[1] * 1e3, g_perChange[0] > 0 ? g_perChange[1] / g_perChange[0] : 0);
  printf("one loopback request to the same server alone: %.3f ms (ours per change / floor %.2f)\n", g_floor * 1e3,
         g_floor > 0 ? g_perChange[1] / g_floor : 0);
  printf("recording an invoice of 5 stock lines: %.3f ms outside client mode, %.3f ms queued (+%.3f ms; "
         "target under 1 ms)\n",
         g_recording[0] * 1e3, g_recording[1] * 1e3, (g_recording[1] - g_recording[0]) * 1e3);
  if (g_recording[0] > 0) {
    // The floor of what five more files cost a step of as many files as a recording syncs outside
    // client mode, the two steps by turns.
    const DiskWork& off = g_work[0];
    const DiskWork& on = g_work[1];
    printf("per recording, outside client mode / in it: %llu / %llu files synced, %llu / %llu folders synced, %llu / "
           "%llu files renamed or linked into place\n",
           static_cast<unsigned long long>(off.fileSyncs), static_cast<unsigned long long>(on.fileSyncs),
           static_cast<unsigned long long>(off.folderSyncs), static_cast<unsigned long long>(on.folderSyncs),
           static_cast<unsigned long long>(off.placed), static_cast<unsigned long long>(on.placed));
    const std::string folder = g_home + "/BareStep";
    mkdir(folder.c_str(), 0700);
    const int files = static_cast<int>(off.fileSyncs);
    std::vector<double> bare[2];
    for (int i = 0; i < 200; ++i) bare[i % 2].push_back(BareStepSeconds(folder, files + 5 * (i % 2)));
    const double few = LBenchMedian(bare[0]), more = LBenchMedian(bare[1]);
    printf("bare floor of a step of %d new durable files: %.3f ms, of %d: %.3f ms (+%.3f ms for 5 files; ours "
           "+%.3f ms, ratio %.2f)\n",
           files, few * 1e3, files + 5, more * 1e3, (more - few) * 1e3, (g_recording[1] - g_recording[0]) * 1e3,
           more > few ? (g_recording[1] - g_recording[0]) / (more - few) : 0.0);
  }
  LBenchRemoveHome(g_home);
  return 0;
}
