// Progress tasks against their floors: a job doing 10 µs of work between Idle calls, 100,000
// steps (one second of work), under the progress window in the headless and the GTK backend
// (floor: the same job under LBlockingWaitHandler; target: within 10%), and 100,000 status
// messages of an -exe helper decoded by a python3 parent (target: within one second; floor:
// python3 decoding the same bytes from a file; the interpreter's start alone is shown beside them).
//
// The benchmark program is its own helper: "bench_progress_tasks -exe flood" runs the helper.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/target_reporter.h"
#include "foundation/threads/helper_task.h"
#include "tests/support/flood_helper_task.h"
#include "foundation/threads/progress_task.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gtk/gtk_backend.h"
#include "tests/support/recording_window.h"
#include "ui/window/progress_window.h"

namespace {

constexpr int kSteps = 100000;

// 10 µs of work, measured on the monotonic clock.
void Work10us() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(10);
  while (std::chrono::steady_clock::now() < until) {
  }
}

bool RunSteps(LWaitHandler* handler) {
  for (int i = 0; i < kSteps; ++i) {
    Work10us();
    if (handler->Idle()) return false;
    if (i % 1000 == 0) handler->SetProgress(i / double(kSteps));
  }
  return true;
}

class StepsTask : public LProgressTask {
 public:
  StepsTask() : LProgressTask("Recalculating") {}
  bool Work() override { return RunSteps(this); }
};

void BM_StepsUnderBlockingHandler(benchmark::State& state) {
  LBlockingWaitHandler handler;
  for (auto _ : state) benchmark::DoNotOptimize(RunSteps(&handler));
}
BENCHMARK(BM_StepsUnderBlockingHandler)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void RunUnderProgressWindow(benchmark::State& state, LBackend* backend) {
  LInstallBackend(backend);
  LInstallProgressWindow();
  {
    RecordingWindow owner;
    owner.Open();
    for (auto _ : state) {
      StepsTask task;
      benchmark::DoNotOptimize(LProgressTask::Run(&task, owner.m_view));
    }
    owner.Destroy();
  }
  LSetProgressTaskRunner(nullptr);
  LInstallBackend(nullptr);
}

void BM_StepsUnderHeadlessProgressWindow(benchmark::State& state) {
  LHeadlessBackend backend;
  RunUnderProgressWindow(state, &backend);
}
BENCHMARK(BM_StepsUnderHeadlessProgressWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_StepsUnderGtkProgressWindow(benchmark::State& state) {
  LGtkBackend backend;
  if (!backend.Usable()) {
    state.SkipWithError("no display");
    for (auto _ : state) {
    }
    return;
  }
  RunUnderProgressWindow(state, &backend);
}
BENCHMARK(BM_StepsUnderGtkProgressWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

const char kParent[] =
    "import struct, subprocess, sys\n"
    "src = open(sys.argv[2], 'rb') if sys.argv[1] == 'file' else "
    "subprocess.Popen([sys.argv[2], '-exe', 'flood'], stdin=subprocess.PIPE, stdout=subprocess.PIPE).stdout\n"
    "n = 0\n"
    "data = b''\n"
    "at = 0\n"
    "while True:\n"
    "    more = src.read(65536)\n"
    "    if not more: break\n"
    "    data = data[at:] + more\n"
    "    at = 0\n"
    "    while at < len(data):\n"
    "        if data[at] == 0x13:\n"
    "            at += 1\n"
    "            continue\n"
    "        if at + 3 > len(data): break\n"
    "        (k,) = struct.unpack_from('<H', data, at + 1)\n"
    "        if at + 3 + k > len(data): break\n"
    "        at += 3 + k\n"
    "        n += 1\n"
    "sys.exit(0 if n == 100000 else 1)\n";

std::string g_self, g_stream;

void RunParent(benchmark::State& state, const char* mode, const std::string& source) {
  for (auto _ : state) {
    std::string command = "python3 -c \"$QM_PARENT\" " + std::string(mode) + " '" + source + "'";
    setenv("QM_PARENT", kParent, 1);
    if (system(command.c_str()) != 0) state.SkipWithError("the parent did not count 100,000 messages");
  }
}

void BM_FloodToPython3Parent(benchmark::State& state) { RunParent(state, "helper", g_self); }
BENCHMARK(BM_FloodToPython3Parent)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
void BM_FloodFromFileFloor(benchmark::State& state) { RunParent(state, "file", g_stream); }
BENCHMARK(BM_FloodFromFileFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
// The interpreter's own start, which both figures above include: on a loaded machine it can
// take longer than the target itself.
void BM_Python3StartFloor(benchmark::State& state) {
  for (auto _ : state)
    if (system("python3 -c 'import struct, subprocess, sys'") != 0) state.SkipWithError("no python3");
}
BENCHMARK(BM_Python3StartFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  static LFloodHelperTask flood;
  LHelperTaskRegistry::Get().Add(&flood);
  if (argc == 3 && strcmp(argv[1], "-exe") == 0) return LRunHelperTask(argv[2]) == 0 ? 0 : 1;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  g_self = self;
  // The floor's input: the same stream, written once to a file.
  g_stream = "/tmp/qm-bench-flood-" + std::to_string(getpid());
  if (system(("'" + g_self + "' -exe flood < /dev/null > '" + g_stream + "' || true").c_str()) < 0) return 1;
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    r.Line("steps, headless progress window", "BM_StepsUnderHeadlessProgressWindow", 1100, "blocking handler",
           "BM_StepsUnderBlockingHandler");
    r.Line("steps, GTK progress window", "BM_StepsUnderGtkProgressWindow", 1100, "blocking handler",
           "BM_StepsUnderBlockingHandler");
    r.Line("100,000 status messages to python3", "BM_FloodToPython3Parent", 1000, "python3 from a file",
           "BM_FloodFromFileFloor");
    r.Line("python3 start alone", "BM_Python3StartFloor", 1000);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  unlink(g_stream.c_str());
  return 0;
}
