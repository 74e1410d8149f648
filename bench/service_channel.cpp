// The service's local socket and the single-instance channel, against the real program in a
// temporary HOME: ping round trips of one client (p50 and p99) beside a bare AF_UNIX echo round
// trip, pings per second from 4 clients, and the time from a second instance's start to its
// handed-over command's answer beside the start and end of a process that does nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/service/engine_proxy.h"
#include "app/service/local_channel.h"
#include "app/service/service_messages.h"
#include "foundation/settings/settings_store.h"

extern char** environ;

namespace {

std::string g_home;

pid_t Spawn(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {QM_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitForChannel(const char* channel) {
  for (int i = 0; i < 1000; ++i) {
    int fd = -1;
    if (ConnectPipe(&fd, channel)) {
      close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
}

void BM_PingRoundTrip(benchmark::State& state) {
  LEngineProxy proxy;
  if (!proxy.Connect()) {
    state.SkipWithError("no service");
    return;
  }
  std::vector<double> samples;
  samples.reserve(1 << 20);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (proxy.SendRequest(kLServicePing, nullptr, 0) != 1) state.SkipWithError("ping failed");
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["p50_us"] = Percentile(samples, 0.50);
  state.counters["p99_us"] = Percentile(samples, 0.99);
}
BENCHMARK(BM_PingRoundTrip)->MinTime(2.0);

// The same ping without the proxy's reader thread: the caller writes the header and reads the
// reply itself, so only the service's own hand-over to its main thread remains.
void BM_RawPingRoundTrip(benchmark::State& state) {
  int fd = -1;
  if (!ConnectPipe(&fd, kLServiceChannel)) {
    state.SkipWithError("no service");
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::vector<double> samples;
  uint32_t sequence = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    LServiceMessageHeader ping = {kLServiceMagic, kLServiceRequest, kLServicePing, 0, ++sequence};
    LServiceMessageHeader reply;
    if (write(fd, &ping, sizeof ping) != sizeof ping || read(fd, &reply, sizeof reply) != sizeof reply ||
        reply.sequence != sequence) {
      state.SkipWithError("ping failed");
    }
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  close(fd);
  state.counters["p50_us"] = Percentile(samples, 0.50);
  state.counters["p99_us"] = Percentile(samples, 0.99);
}
BENCHMARK(BM_RawPingRoundTrip)->MinTime(2.0);

// The floor under any local request: one 16-byte message to an echo thread and back.
void BM_BareUnixEchoRoundTrip(benchmark::State& state) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  std::thread echo([fd = pair[1]] {
    char buffer[16];
    while (read(fd, buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
      if (write(fd, buffer, sizeof buffer) != static_cast<ssize_t>(sizeof buffer)) break;
    }
  });
  std::vector<double> samples;
  char message[16] = {};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (write(pair[0], message, sizeof message) != 16 || read(pair[0], message, sizeof message) != 16) {
      state.SkipWithError("echo failed");
    }
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  close(pair[0]);
  echo.join();
  close(pair[1]);
  state.counters["p50_us"] = Percentile(samples, 0.50);
  state.counters["p99_us"] = Percentile(samples, 0.99);
}
BENCHMARK(BM_BareUnixEchoRoundTrip)->MinTime(2.0);

void BM_PingsFromFourClients(benchmark::State& state) {
  LEngineProxy proxy;
  if (!proxy.Connect()) {
    state.SkipWithError("no service");
    return;
  }
  for (auto _ : state) {
    if (proxy.SendRequest(kLServicePing, nullptr, 0) != 1) state.SkipWithError("ping failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PingsFromFourClients)->Threads(4)->UseRealTime()->MinTime(2.0);

// A second start whose command the running instance answers ("-testapi"), start to exit.
void BM_SecondInstanceCommand(benchmark::State& state) {
  for (auto _ : state) {
    if (WaitFor(Spawn({"-testapi", "bench"})) != 0) state.SkipWithError("command failed");
  }
}
BENCHMARK(BM_SecondInstanceCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->MinTime(1.0);

// The same process started and ended without any channel ("--version").
void BM_ProcessStartOnly(benchmark::State& state) {
  for (auto _ : state) {
    if (WaitFor(Spawn({"--version"})) != 0) state.SkipWithError("start failed");
  }
}
BENCHMARK(BM_ProcessStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  char templ[] = "/tmp/qmbench.XXXXXX";
  if (!mkdtemp(templ)) return 1;
  g_home = templ;
  setenv("HOME", g_home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (g_home + "/.cache").c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  LSetCurrentUserSetting("Service", "Delay", "0");
  LSetCurrentUserSetting("WebServer", "Enabled", "0");
  const pid_t service = Spawn({"-service"});
  const pid_t desktop = Spawn({});
  int rc = 1;
  if (WaitForChannel(kLServiceChannel) && WaitForChannel(kLDesktopChannel)) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rc = 0;
  } else {
    fprintf(stderr, "the service or the desktop instance did not start\n");
  }
  kill(service, SIGTERM);
  kill(desktop, SIGTERM);
  WaitFor(service);
  WaitFor(desktop);
  std::string remove = g_home;
  const char* argvRm[] = {"rm", "-rf", remove.c_str(), nullptr};
  pid_t pid;
  posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char**>(argvRm), environ);
  WaitFor(pid);
  return rc;
}
