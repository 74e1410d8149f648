// The web server against nginx serving the same folder on 127.0.0.1, in the same run: static files
// of 10 KB and 100 KB with keep-alive (wrk, 2 threads, 8 and 64 connections), a new connection for every
// request (wrk with "Connection: close" at 8 and 64 connections, and ab at 32; all medians of three
// runs), and a normal request's latency while 1,000 slowloris connections (slowhttptest) are open.
// Both servers' figures and the ratios are printed side by side. Our server runs with its limits
// raised for the load tools (they connect from one address many times a second); the slowloris run
// keeps the default per-address bound, which is what protects it; so does the run of 100,000
// connections opened at once and dropped (QM_WEB_BENCH_FLOOD_ONLY=1 runs only that one;
// QM_WEB_BENCH_NO_ATTACKS=1 leaves out the slowloris and flood runs). QM_WEB_BENCH_SERVE=<seconds>
// only serves: our server (shipped priority) and nginx on the same folder, their ports printed, for
// profiling by hand with the load tools. QM_WEB_BENCH_LOAD_CORES=<list> runs the load tools on
// those cores (taskset -c), so that with the bench itself pinned elsewhere the servers and the
// load tools never share a processor.
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_web.h"
#include "tests/support/net_peers.h"
#include "tests/support/web_client.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"

namespace {

struct Figures {
  double keepAliveRps = 0, keepAliveP99Ms = 0;
  double largeKeepAliveRps = 0;
  double keepAlive8Rps = 0, largeKeepAlive8Rps = 0;
  double close8Rps = 0, close64Rps = 0, close64P99Ms = 0;
  double churnRps = 0, churnP99Ms = 0;
  double slowlorisP99Ms = 0, slowlorisMedianMs = 0;
  int slowlorisServed = 0, slowlorisAsked = 0;
  int floodOpened = 0, floodServed = 0, floodAsked = 0;
  double floodSeconds = 0, floodMedianMs = 0, floodP99Ms = 0, floodFirstMs = 0;
};

// A normal client from 127.0.0.2: one request per new connection, its time in milliseconds.
double TimedRequest(uint16_t port, bool* ok) {
  auto start = std::chrono::steady_clock::now();
  int fd = LTestConnect(port, "127.0.0.2");
  std::string reply;
  if (fd >= 0) {
    LTestSendAll(fd, "GET /file10k.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    reply = LTestReadReply(fd, 5000);
    close(fd);
  }
  *ok = reply.rfind("HTTP/1.1 200", 0) == 0;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The load tools count any reply: make sure the file itself is what they get.
bool ServesTheFile(uint16_t port) {
  bool ok = false;
  TimedRequest(port, &ok);
  if (!ok) fprintf(stderr, "the server on port %u does not answer 200 for the file\n", port);
  return ok;
}

// A load tool's command line, on the cores of QM_WEB_BENCH_LOAD_CORES when it is set.
std::vector<std::string> WebBenchLoadTool(std::vector<std::string> argv) {
  const char* cores = getenv("QM_WEB_BENCH_LOAD_CORES");
  if (cores && *cores) argv.insert(argv.begin(), {"taskset", "-c", cores});
  return argv;
}

// Requests/s and p99 ms of one wrk run of 3 s.
void RunWrk(const std::vector<std::string>& argv, const std::string& folder, std::vector<double>* rps,
            std::vector<double>* p99) {
  std::string wrk = RunCapture(WebBenchLoadTool(argv), folder);
  if (wrk.find("Requests/sec") == std::string::npos) fprintf(stderr, "wrk said:\n%s\n", wrk.c_str());
  rps->push_back(NumberAfter(wrk, "Requests/sec", false));
  if (p99) p99->push_back(NumberAfter(wrk, "99%", true));
}

// Medians of three runs of each load tool on each server, the servers taking turns at every run so
// that a change in the machine's load meets them alike.
void Measure(const std::vector<uint16_t>& ports, const std::string& folder, const std::vector<Figures*>& figures) {
  struct Runs {
    std::vector<double> keptRps, keptP99, largeRps, kept8, large8, close8, close64, close64P99, churnRps, churnP99;
  };
  std::vector<Runs> runs(ports.size());
  const auto urlOf = [](uint16_t port, const char* file) {
    return "http://127.0.0.1:" + std::to_string(port) + file;
  };
  for (uint16_t port : ports) {
    if (!ServesTheFile(port)) exit(1);
    RunCapture(WebBenchLoadTool({"wrk", "-t2", "-c64", "-d1s", urlOf(port, "/file10k.bin")}), folder);  // warm-up
  }
  for (int run = 0; run < 3; ++run) {
    for (size_t i = 0; i < ports.size(); ++i) {
      const std::string url = urlOf(ports[i], "/file10k.bin"), large = urlOf(ports[i], "/file100k.bin");
      Runs& r = runs[i];
      RunWrk({"wrk", "-t2", "-c64", "-d3s", "--latency", url}, folder, &r.keptRps, &r.keptP99);
      RunWrk({"wrk", "-t2", "-c64", "-d3s", large}, folder, &r.largeRps, nullptr);
      RunWrk({"wrk", "-t2", "-c8", "-d3s", url}, folder, &r.kept8, nullptr);
      RunWrk({"wrk", "-t2", "-c8", "-d3s", large}, folder, &r.large8, nullptr);
      RunWrk({"wrk", "-t2", "-c8", "-d3s", "-H", "Connection: close", url}, folder, &r.close8, nullptr);
      RunWrk({"wrk", "-t2", "-c64", "-d3s", "--latency", "-H", "Connection: close", url}, folder, &r.close64,
             &r.close64P99);
      std::string ab = RunCapture(WebBenchLoadTool({"ab", "-q", "-n", "20000", "-c", "32", url}), folder);
      r.churnRps.push_back(NumberAfter(ab, "Requests per second", false));
      r.churnP99.push_back(NumberAfter(ab, "  99%", false));
      if (ab.find("Requests per second") == std::string::npos) fprintf(stderr, "ab said:\n%s\n", ab.c_str());
    }
  }
  for (size_t i = 0; i < ports.size(); ++i) {
    const Runs& r = runs[i];
    Figures* f = figures[i];
    f->keepAliveRps = Percentile(r.keptRps, 0.5);
    f->keepAliveP99Ms = Percentile(r.keptP99, 0.5);
    f->largeKeepAliveRps = Percentile(r.largeRps, 0.5);
    f->keepAlive8Rps = Percentile(r.kept8, 0.5);
    f->largeKeepAlive8Rps = Percentile(r.large8, 0.5);
    f->close8Rps = Percentile(r.close8, 0.5);
    f->close64Rps = Percentile(r.close64, 0.5);
    f->close64P99Ms = Percentile(r.close64P99, 0.5);
    f->churnRps = Percentile(r.churnRps, 0.5);
    f->churnP99Ms = Percentile(r.churnP99, 0.5);
  }
}

void MeasureUnderSlowloris(uint16_t port, const std::string& folder, Figures* f) {
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/file10k.bin";
  std::atomic<bool> done{false};
  std::thread attack([&] {
    RunCapture(WebBenchLoadTool({"slowhttptest", "-H", "-c", "1000", "-r", "500", "-i", "5", "-l", "12", "-x", "16", "-u", url}),
               folder);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the 1,000 connections are being opened
  std::vector<double> times;
  while (!done && times.size() < 2000) {
    bool ok = false;
    double ms = TimedRequest(port, &ok);
    ++f->slowlorisAsked;
    if (ok) {
      ++f->slowlorisServed;
      times.push_back(ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  attack.join();
  f->slowlorisP99Ms = Percentile(times, 0.99);
  f->slowlorisMedianMs = Percentile(times, 0.5);
}

// 100,000 connections opened at once and dropped without a request, then the normal client's
// requests for 2 s: how many it got, how fast, and how long the first took after the drop. The
// connections come from six child processes (a process may hold 20,000 descriptors here), each
// from an address of its own from 127.0.0.3 up, non-blocking; all six hold theirs open until the
// parent has heard from each, then drop them together.
void MeasureUnderFlood(uint16_t port, Figures* f) {
  constexpr int kProcesses = 6, kPerProcess = 16667;
  struct Child {
    pid_t pid = -1;
    int ready = -1, drop = -1;
  } children[kProcesses];
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < kProcesses; ++c) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return;
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      close(up[0]);
      close(down[1]);
      struct rlimit limit {};
      getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_NOFILE, &limit);
      std::vector<int> fds;
      for (int i = 0; i < kPerProcess; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        const int one = 1;
        setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7f000003u + static_cast<uint32_t>(c));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(0x7f000001u);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
          close(fd);
          continue;
        }
        fds.push_back(fd);
      }
      const int opened = static_cast<int>(fds.size());
      if (write(up[1], &opened, sizeof opened) != sizeof opened) _exit(1);
      char go = 0;
      if (read(down[0], &go, 1) != 1) _exit(1);
      for (int fd : fds) close(fd);
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    children[c] = {pid, up[0], down[1]};
  }
  for (Child& child : children) {
    int opened = 0;
    if (read(child.ready, &opened, sizeof opened) == sizeof opened) f->floodOpened += opened;
  }
  f->floodSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (Child& child : children) {
    if (write(child.drop, "x", 1) != 1) fprintf(stderr, "a flood process did not take its drop\n");
  }
  for (Child& child : children) {
    waitpid(child.pid, nullptr, 0);
    close(child.ready);
    close(child.drop);
  }
  std::vector<double> times;
  const auto after = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - after < std::chrono::seconds(2)) {
    bool ok = false;
    const double ms = TimedRequest(port, &ok);
    ++f->floodAsked;
    if (!ok) continue;
    if (times.empty()) f->floodFirstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - after).count();
    ++f->floodServed;
    times.push_back(ms);
  }
  f->floodMedianMs = Percentile(times, 0.5);
  f->floodP99Ms = Percentile(times, 0.99);
}

void Print(const char* what, double ours, double theirs, const char* unit, const char* target) {
  printf("%-34s %12.2f %12.2f %9.2f   %s\n", what, ours, theirs, theirs > 0 ? ours / theirs : 0.0, target);
  (void)unit;
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  char folderBuffer[] = "/tmp/qmwebbench.XXXXXX";
  if (!mkdtemp(folderBuffer)) return 1;
  std::string folder = folderBuffer;
  // nginx's workers run as another user: the served folder must be readable by them.
  chmod(folder.c_str(), 0755);
  mkdir((folder + "/www").c_str(), 0755);
  std::string body(10240, 'x');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7) % 26);
  LPeerWriteFile(folder + "/www/file10k.bin", body);
  chmod((folder + "/www/file10k.bin").c_str(), 0644);
  std::string largeBody;
  for (int i = 0; i < 10; ++i) largeBody += body;
  LPeerWriteFile(folder + "/www/file100k.bin", largeBody);
  chmod((folder + "/www/file100k.bin").c_str(), 0644);
  // The files of a web root are old when they are asked for: a file changed a moment ago is not
  // yet kept in memory (static_files.h).
  std::this_thread::sleep_for(std::chrono::milliseconds(LWebServerLimits().fileSettledMs + 100));

  LWebPageRegistry pages;
  LWebServerSettings settings = LBenchServerSettings(folder, &pages);
  Figures ours, oursNormal, theirs;
  // QM_WEB_BENCH_FLOOD_ONLY=1 runs only the 100,000 dropped connections (a quick run).
  const bool floodOnly = getenv("QM_WEB_BENCH_FLOOD_ONLY") != nullptr;
  const bool attacks = getenv("QM_WEB_BENCH_NO_ATTACKS") == nullptr;
  int floodResidentMb = 0;
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  if (!StartNginx(&nginx, folder, &nginxPort)) {
    fprintf(stderr, "nginx did not start in %s\n", folder.c_str());
    return 1;
  }
  if (const char* serve = getenv("QM_WEB_BENCH_SERVE")) {
    LWebServer server(settings);
    if (!server.Start()) return 1;
    printf("ours %u nginx %u (pid %d) folder %s\n", server.Port(), nginxPort, static_cast<int>(getpid()),
           folder.c_str());
    fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(atoi(serve)));
    server.Stop();
    nginx.Stop();
    LPeerRun({"rm", "-rf", folder});
    return 0;
  }
  if (!floodOnly) {
    LWebServer server(settings);
    // The same at the normal thread priority (nice 0, as nginx runs): the shipped priority 20 is
    // nice 8, which loses the processor to everything else on a busy machine.
    LWebServerSettings normal = settings;
    normal.limits.threadPriority = 31;
    LWebServer normalServer(normal);
    if (!server.Start() || !normalServer.Start()) {
      fprintf(stderr, "our server did not start\n");
      return 1;
    }
    Measure({server.Port(), normalServer.Port(), nginxPort}, folder, {&ours, &oursNormal, &theirs});
  }
  if (attacks) {
    // The slowloris run with the shipped per-address bound, rate limits raised only for the
    // normal client's many connections.
    settings.limits.maxPerAddress = LWebServerLimits().maxPerAddress;
    settings.limits.maxConnections = LWebServerLimits().maxConnections;
    LWebServer server(settings);
    if (!server.Start()) return 1;
    if (!floodOnly) MeasureUnderSlowloris(server.Port(), folder, &ours);
    const int residentBefore = LBenchResidentMb();
    MeasureUnderFlood(server.Port(), &ours);
    floodResidentMb = LBenchResidentMb() - residentBefore;
  }
  if (!floodOnly && attacks) MeasureUnderSlowloris(nginxPort, folder, &theirs);
  if (attacks) MeasureUnderFlood(nginxPort, &theirs);
  nginx.Stop();

  printf("\n%-34s %12s %12s %9s   %s\n", "10 KB file, 127.0.0.1", "ours", "nginx", "ratio", "target");
  Print("keep-alive requests/s (wrk)", ours.keepAliveRps, theirs.keepAliveRps, "", "ratio >= 1.00");
  Print("keep-alive p99 ms (wrk)", ours.keepAliveP99Ms, theirs.keepAliveP99Ms, "", "ours <= 15 ms");
  Print("100 KB keep-alive requests/s (wrk)", ours.largeKeepAliveRps, theirs.largeKeepAliveRps, "", "ratio >= 1.00");
  Print("keep-alive, 8 conns requests/s", ours.keepAlive8Rps, theirs.keepAlive8Rps, "", "ratio >= 1.00");
  Print("100 KB keep-alive, 8 conns", ours.largeKeepAlive8Rps, theirs.largeKeepAlive8Rps, "", "ratio >= 1.00");
  Print("close, 8 conns requests/s (wrk)", ours.close8Rps, theirs.close8Rps, "", "ratio >= 0.50");
  Print("close, 64 conns requests/s (wrk)", ours.close64Rps, theirs.close64Rps, "", "ratio >= 0.50");
  Print("close, 64 conns p99 ms (wrk)", ours.close64P99Ms, theirs.close64P99Ms, "", "");
  Print("churn requests/s (ab -c 32)", ours.churnRps, theirs.churnRps, "", "");
  Print("churn p99 ms (ab -c 32)", ours.churnP99Ms, theirs.churnP99Ms, "", "ours <= 15 ms");
  Print("slowloris 1000: normal p50 ms", ours.slowlorisMedianMs, theirs.slowlorisMedianMs, "", "");
  Print("slowloris 1000: normal p99 ms", ours.slowlorisP99Ms, theirs.slowlorisP99Ms, "", "ours <= 50 ms");
  Print("keep-alive requests/s, priority 31", oursNormal.keepAliveRps, theirs.keepAliveRps, "", "");
  Print("keep-alive p99 ms, priority 31", oursNormal.keepAliveP99Ms, theirs.keepAliveP99Ms, "", "");
  Print("100 KB keep-alive, priority 31", oursNormal.largeKeepAliveRps, theirs.largeKeepAliveRps, "", "");
  Print("keep-alive, 8 conns, priority 31", oursNormal.keepAlive8Rps, theirs.keepAlive8Rps, "", "");
  Print("100 KB keep-alive, 8 conns, prio 31", oursNormal.largeKeepAlive8Rps, theirs.largeKeepAlive8Rps, "", "");
  Print("close, 8 conns, priority 31", oursNormal.close8Rps, theirs.close8Rps, "", "");
  Print("close, 64 conns, priority 31", oursNormal.close64Rps, theirs.close64Rps, "", "");
  Print("churn requests/s, priority 31", oursNormal.churnRps, theirs.churnRps, "", "");
  Print("churn p99 ms, priority 31", oursNormal.churnP99Ms, theirs.churnP99Ms, "", "");
  Print("after 100,000 dropped: first ok ms", ours.floodFirstMs, theirs.floodFirstMs, "", "");
  Print("after 100,000 dropped: normal p50 ms", ours.floodMedianMs, theirs.floodMedianMs, "", "");
  Print("after 100,000 dropped: normal p99 ms", ours.floodP99Ms, theirs.floodP99Ms, "", "ours <= 50 ms");
  printf("100,000 dropped: held open at once ours %d after %.2f s, nginx %d after %.2f s; normal requests served ours %d of %d, "
         "nginx %d of %d in 2 s; our memory grew %d MB\n",
         ours.floodOpened, ours.floodSeconds, theirs.floodOpened, theirs.floodSeconds, ours.floodServed,
         ours.floodAsked, theirs.floodServed, theirs.floodAsked, floodResidentMb);
  printf("load average while measured: %s", LBenchLoadAverage().c_str());
  printf("slowloris 1000: normal requests served: ours %d of %d, nginx %d of %d\n", ours.slowlorisServed,
         ours.slowlorisAsked, theirs.slowlorisServed, theirs.slowlorisAsked);
  LPeerRun({"rm", "-rf", folder});
  return 0;
}
