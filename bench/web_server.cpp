// The web server against nginx serving the same folder on 127.0.0.1, in the same run: static files
// of 10 KB and 100 KB with keep-alive (wrk, 2 threads, 8 and 64 connections), a new connection for every
// request (wrk with "Connection: close" at 8 and 64 connections, and ab at 32; all in rounds that take
// turns, see Measure), and a normal request's latency while 1,000 slowloris connections (slowhttptest) are open.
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

// Requests/s and p99 ms of one wrk run.
void RunWrk(const std::vector<std::string>& argv, const std::string& folder, std::vector<double>* rps,
            std::vector<double>* p99) {
  std::string wrk = RunCapture(WebBenchLoadTool(argv), folder);
  if (wrk.find("Requests/sec") == std::string::npos) fprintf(stderr, "wrk said:\n%s\n", wrk.c_str());
  rps->push_back(NumberAfter(wrk, "Requests/sec", false));
  if (p99) p99->push_back(NumberAfter(wrk, "99%", true));
}

// The ratios of the requests/s of one server to another's in each round: the runs of a round are
// seconds apart, so a change of the machine's pace meets both alike, which it does not between
// the medians of the two servers' runs taken apart.
struct WebBenchRatios {
  double median = 0, low = 0, high = 0;
};
WebBenchRatios WebBenchRoundRatios(const std::vector<double>& ours, const std::vector<double>& theirs) {
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    if (ours[i] > 0 && theirs[i] > 0) ratios.push_back(ours[i] / theirs[i]);
  if (ratios.empty()) return {};
  return {Percentile(ratios, 0.5), *std::min_element(ratios.begin(), ratios.end()),
          *std::max_element(ratios.begin(), ratios.end())};
}

// The runs of one row, one figure per round for each server.
struct WebBenchRow {
  const char* label;
  const char* target;
  const char* p99Target;  // null: no p99 line
  std::vector<std::vector<double>> rps;  // [server][round]
  std::vector<std::vector<double>> p99;
};

// Rounds of every load tool on every server: in each round each row is run once on each server,
// one after the other, the order turned by one server each round so that no server always goes
// first after a row of another size. The figures are the medians of the rounds, the ratios the
// median of each round's ratio (QM_WEB_BENCH_ROUNDS rounds, 5 by default, of 2 s runs;
// QM_WEB_BENCH_KEEP_ALIVE_ONLY=1 runs only the four keep-alive rows, for quick comparisons).
void Measure(const std::vector<uint16_t>& ports, const std::string& folder, std::vector<WebBenchRow>* rows) {
  const char* roundsText = getenv("QM_WEB_BENCH_ROUNDS");
  const int rounds = roundsText && atoi(roundsText) > 0 ? atoi(roundsText) : 5;
  const bool keepAliveOnly = getenv("QM_WEB_BENCH_KEEP_ALIVE_ONLY") != nullptr;
  struct Tool {
    const char* label;
    const char* target;
    const char* p99Target;
    std::vector<std::string> wrk;  // the arguments before the URL; empty: ab -c 32
    const char* file;
    bool keepAlive;
  };
  const std::vector<Tool> tools = {
      {"10 KB keep-alive, 64 conns", "ratio >= 1.00", "ours <= 15 ms", {"-c64", "--latency"}, "/file10k.bin", true},
      {"100 KB keep-alive, 64 conns", "ratio >= 1.00", nullptr, {"-c64", "--latency"}, "/file100k.bin", true},
      {"10 KB keep-alive, 8 conns", "ratio >= 1.00", nullptr, {"-c8", "--latency"}, "/file10k.bin", true},
      {"100 KB keep-alive, 8 conns", "ratio >= 1.00", nullptr, {"-c8", "--latency"}, "/file100k.bin", true},
      {"10 KB close, 8 conns", "ratio >= 0.50", nullptr, {"-c8", "--latency", "-H", "Connection: close"}, "/file10k.bin", false},
      {"10 KB close, 64 conns", "ratio >= 0.50", "", {"-c64", "--latency", "-H", "Connection: close"}, "/file10k.bin", false},
      {"10 KB churn (ab -c 32)", "", "ours <= 15 ms", {}, "/file10k.bin", false},
  };
  const auto urlOf = [](uint16_t port, const char* file) {
    return "http://127.0.0.1:" + std::to_string(port) + file;
  };
  for (uint16_t port : ports) {
    if (!ServesTheFile(port)) exit(1);
    RunCapture(WebBenchLoadTool({"wrk", "-t2", "-c64", "-d1s", urlOf(port, "/file10k.bin")}), folder);  // warm-up
  }
  for (const Tool& tool : tools) {
    if (keepAliveOnly && !tool.keepAlive) continue;
    rows->push_back({tool.label, tool.target, tool.p99Target, std::vector<std::vector<double>>(ports.size()),
                     std::vector<std::vector<double>>(ports.size())});
  }
  for (int round = 0; round < rounds; ++round) {
    size_t row = 0;
    for (const Tool& tool : tools) {
      if (keepAliveOnly && !tool.keepAlive) continue;
      WebBenchRow& r = (*rows)[row++];
      for (size_t k = 0; k < ports.size(); ++k) {
        const size_t i = (k + static_cast<size_t>(round)) % ports.size();
        const std::string url = urlOf(ports[i], tool.file);
        if (tool.wrk.empty()) {
          std::string ab = RunCapture(WebBenchLoadTool({"ab", "-q", "-n", "20000", "-c", "32", url}), folder);
          if (ab.find("Requests per second") == std::string::npos) fprintf(stderr, "ab said:\n%s\n", ab.c_str());
          r.rps[i].push_back(NumberAfter(ab, "Requests per second", false));
          r.p99[i].push_back(NumberAfter(ab, "  99%", false));
          continue;
        }
        std::vector<std::string> argv = {"wrk", "-t2", "-d2s"};
        argv.insert(argv.end(), tool.wrk.begin(), tool.wrk.end());
        argv.push_back(url);
        RunWrk(argv, folder, &r.rps[i], &r.p99[i]);
      }
    }
    fprintf(stderr, "round %d of %d done, load %s", round + 1, rounds, LBenchLoadAverage().c_str());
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

void Print(const char* what, double ours, double theirs, const char* target) {
  printf("%-38s %10.2f %10.2f %7.2f              %s\n", what, ours, theirs, theirs > 0 ? ours / theirs : 0.0, target);
}

// One server's row against nginx's (server index theirs): the medians of the rounds and the median
// of the rounds' ratios with their range.
void PrintRow(const WebBenchRow& row, size_t server, size_t theirs, const char* suffix, const char* target) {
  const WebBenchRatios ratios = WebBenchRoundRatios(row.rps[server], row.rps[theirs]);
  char what[96];
  snprintf(what, sizeof what, "%s%s", row.label, suffix);
  printf("%-38s %10.0f %10.0f %7.2f (%4.2f-%4.2f)  %s\n", what, Percentile(row.rps[server], 0.5),
         Percentile(row.rps[theirs], 0.5), ratios.median, ratios.low, ratios.high, target);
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
  Figures ours, theirs;
  std::vector<WebBenchRow> rows;  // servers: ours, ours at priority 31, nginx, QM_WEB_BENCH_ALSO's
  size_t rounds = 0;
  bool alsoMeasured = false;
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
    std::vector<uint16_t> ports = {server.Port(), normalServer.Port(), nginxPort};
    // QM_WEB_BENCH_ALSO=<port>: another server already serving the same file names on 127.0.0.1
    // (another build's, say) takes its turns in the same rounds.
    const char* also = getenv("QM_WEB_BENCH_ALSO");
    if (also && atoi(also) > 0) ports.push_back(static_cast<uint16_t>(atoi(also)));
    Measure(ports, folder, &rows);
    rounds = rows.empty() ? 0 : rows[0].rps[0].size();
    alsoMeasured = ports.size() > 3;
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

  printf("\n%-38s %10s %10s %7s %-13s %s\n", "files of 127.0.0.1, requests/s", "ours", "nginx", "ratio",
         " (rounds)", "target");
  for (const WebBenchRow& row : rows) PrintRow(row, 0, 2, "", row.target);
  for (const WebBenchRow& row : rows) {
    if (!row.p99Target) continue;
    char what[96];
    snprintf(what, sizeof what, "%s p99 ms", row.label);
    Print(what, Percentile(row.p99[0], 0.5), Percentile(row.p99[2], 0.5), row.p99Target);
  }
  for (const WebBenchRow& row : rows) PrintRow(row, 1, 2, ", prio 31", "");
  if (alsoMeasured)
    for (const WebBenchRow& row : rows) PrintRow(row, 3, 2, ", also", "");
  if (rounds) printf("(medians of %zu rounds taking turns; ratio: the median of the rounds' ratios, their range)\n", rounds);
  if (attacks) {
    Print("slowloris 1000: normal p50 ms", ours.slowlorisMedianMs, theirs.slowlorisMedianMs, "");
    Print("slowloris 1000: normal p99 ms", ours.slowlorisP99Ms, theirs.slowlorisP99Ms, "ours <= 50 ms");
    Print("after 100,000 dropped: first ok ms", ours.floodFirstMs, theirs.floodFirstMs, "");
    Print("after 100,000 dropped: normal p50 ms", ours.floodMedianMs, theirs.floodMedianMs, "");
    Print("after 100,000 dropped: normal p99 ms", ours.floodP99Ms, theirs.floodP99Ms, "ours <= 50 ms");
    printf("100,000 dropped: held open at once ours %d after %.2f s, nginx %d after %.2f s; normal requests served ours %d of %d, "
           "nginx %d of %d in 2 s; our memory grew %d MB\n",
           ours.floodOpened, ours.floodSeconds, theirs.floodOpened, theirs.floodSeconds, ours.floodServed,
           ours.floodAsked, theirs.floodServed, theirs.floodAsked, floodResidentMb);
    printf("slowloris 1000: normal requests served: ours %d of %d, nginx %d of %d\n", ours.slowlorisServed,
           ours.slowlorisAsked, theirs.slowlorisServed, theirs.slowlorisAsked);
  }
  printf("load average while measured: %s", LBenchLoadAverage().c_str());
  LPeerRun({"rm", "-rf", folder});
  return 0;
}
