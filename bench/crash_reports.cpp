// The fatal-signal handler in a real crashing process: from the fault to the report written and the
// process gone (target 50 ms), and from the fault to the report process started and running (target
// 200 ms). Each run forks a child that installs the handler with this program as its report process
// ("--started FILE" writes the clock) and writes through a bad pointer.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bench/target_reporter.h"
#include "foundation/os/crash_signal.h"

namespace {

std::string g_folder;
std::string g_self;

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

__attribute__((noinline)) void WriteThroughBadPointer(volatile int* where) { *where = 1; }

// Forks a crashing child; gives the fault's time, and the time the child was seen gone.
double Crash(const char* startedFile, double* goneAt) {
  auto* faultAt = static_cast<double*>(mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  const pid_t child = fork();
  if (child == 0) {
    static const char* arguments[4];
    arguments[0] = g_self.c_str();
    arguments[1] = "--started";
    arguments[2] = startedFile;
    arguments[3] = nullptr;
    LCrashSignalSetup setup;
    setup.reportFolder = g_folder.c_str();
    setup.handlerArguments = startedFile ? arguments : nullptr;
    setup.version = "13.00";
    LInstallCrashSignalHandler(setup);
    *faultAt = Now();
    volatile uintptr_t bad = 16;  // a page nothing is mapped at
    WriteThroughBadPointer(reinterpret_cast<volatile int*>(bad));
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  *goneAt = Now();
  const double fault = *faultAt;
  munmap(faultAt, sizeof(double));
  return fault;
}

void ClearReports() {
  if (DIR* dir = opendir(g_folder.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') unlink((g_folder + "/" + entry->d_name).c_str());
    }
    closedir(dir);
  }
}

void BM_SignalToReportWritten(benchmark::State& state) {
  for (auto _ : state) {
    double gone = 0;
    const double fault = Crash(nullptr, &gone);
    state.SetIterationTime(gone - fault);
    state.PauseTiming();
    ClearReports();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SignalToReportWritten)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SignalToReportProcessStarted(benchmark::State& state) {
  const std::string started = g_folder + "/started";
  for (auto _ : state) {
    unlink(started.c_str());
    double gone = 0;
    const double fault = Crash(started.c_str(), &gone);
    double at = 0;
    for (int i = 0; i < 2000 && at == 0; ++i) {
      if (FILE* f = fopen(started.c_str(), "r")) {
        if (fscanf(f, "%lf", &at) != 1) at = 0;
        fclose(f);
      }
      if (at == 0) usleep(500);
    }
    state.SetIterationTime(at > 0 ? at - fault : 10.0);
    ClearReports();
  }
}
BENCHMARK(BM_SignalToReportProcessStarted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--started") == 0) {
    const std::string temp = std::string(argv[2]) + ".tmp";
    FILE* f = fopen(temp.c_str(), "w");
    if (!f) return 1;
    fprintf(f, "%.6f\n", Now());
    fclose(f);
    return rename(temp.c_str(), argv[2]) == 0 ? 0 : 1;
  }
  char folder[] = "/tmp/qm-crash-bench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  g_folder = folder;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  g_self = self;
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    r.Line("fault to report written, process gone, ms", "BM_SignalToReportWritten", 50);
    r.Line("fault to report process running, ms", "BM_SignalToReportProcessStarted", 200);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  ClearReports();
  rmdir(g_folder.c_str());
  return 0;
}
