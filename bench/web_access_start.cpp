// Turning web access on where no user manager runs, against the real program in a temporary
// HOME: from the switch (the setting written, the service started by the desktop side's watcher)
// to the service answering a ping, and to its web server answering HTTP; beside the start and end
// of the same program doing nothing ("--version"). Target: under 300 ms to the ping.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/service/engine_proxy.h"
#include "app/service/launch_agent.h"
#include "foundation/settings/settings_store.h"

extern char** environ;

namespace {

uint16_t g_port = 0;

bool HttpAnswers(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
  if (ok) {
    const char request[] = "GET / HTTP/1.0\r\n\r\n";
    char reply[16] = "";
    ok = send(fd, request, sizeof request - 1, MSG_NOSIGNAL) > 0 && recv(fd, reply, sizeof reply - 1, 0) > 0 &&
         std::string(reply).rfind("HTTP/1.", 0) == 0;
  }
  close(fd);
  return ok;
}

// One switch-on: the time to the ping (range 0) or to the first HTTP answer (range 1).
void BM_WebAccessOnTo(benchmark::State& state) {
  const bool toHttp = state.range(0) == 1;
  for (auto _ : state) {
    LServiceWatcherLimits limits;
    limits.firstBackoffMs = 1;
    LServiceWatcher watcher(limits);
    const auto start = std::chrono::steady_clock::now();
    if (!LSetCurrentUserSetting("WebServer", "Enabled", "1") || !watcher.StartService(QM_PROGRAM)) {
      state.SkipWithError("the service did not start");
      return;
    }
    bool answered = false;
    for (int i = 0; i < 100000 && !answered; ++i) answered = toHttp ? HttpAnswers(g_port) : IsAgentRunning(1000);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    watcher.StopService();
    if (!answered) state.SkipWithError("no answer");
  }
}
BENCHMARK(BM_WebAccessOnTo)->Arg(0)->Arg(1)->ArgName("http")->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// The peer: the same program started and ended without doing anything.
void BM_ProgramStartOnly(benchmark::State& state) {
  for (auto _ : state) {
    const char* argv[] = {QM_PROGRAM, "--version", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_ProgramStartOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  char templ[] = "/tmp/qmbench.XXXXXX";
  if (!mkdtemp(templ)) return 1;
  const std::string home = templ;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  mkdir((home + "/run").c_str(), 0700);
  // A port that was free a moment ago.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<struct sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<struct sockaddr*>(&address), &length);
  g_port = ntohs(address.sin_port);
  close(probe);
  char port[16];
  snprintf(port, sizeof port, "%u", static_cast<unsigned>(g_port));
  LSetCurrentUserSetting("WebServer", "Port", port);
  LSetCurrentUserSetting("Service", "Delay", "0");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const char* remove[] = {"rm", "-rf", home.c_str(), nullptr};
  pid_t pid = -1;
  posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char**>(remove), environ);
  int status = 0;
  waitpid(pid, &status, 0);
  return 0;
}
