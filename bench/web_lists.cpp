// List pages and uploads of the web server, with nginx as the peer on 127.0.0.1 in the same run:
//
//   - a list page of 1,000 rows built by the server for a logged-on session (ab, 2 at once), against
//     nginx serving the same page as a file;
//   - a 50 MB multipart upload into a temporary file, against nginx storing the same bytes by PUT;
//     the server's resident memory is sampled while the upload runs.
//
// Each figure is the median of five runs (the list runs of both servers taken in turn); the ratios
// are ours over nginx's.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_web.h"
#include "tests/support/web_client.h"
#include "tests/web/pages/test_pages.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"

namespace {

constexpr int kRuns = 5;
constexpr size_t kUploadBytes = 50u * 1024 * 1024;

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// The resident set of this process in KB.
long ResidentKb() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmRSS:", 6) == 0) kb = strtol(line + 6, nullptr, 10);
  fclose(f);
  return kb;
}

struct ListFigures {
  double rps = 0, p99Ms = 0;
};

// One ab run against url: pages/s and p99 ms. Ends the benchmark when ab fails or gets other
// replies than 200.
void RunListAb(const std::string& url, const std::string& cookie, const std::string& folder, int requests,
               std::vector<double>* rps, std::vector<double>* p99) {
  std::vector<std::string> ab = {"ab", "-q", "-n", std::to_string(requests), "-c", "2"};
  if (!cookie.empty()) {
    ab.push_back("-C");
    ab.push_back(cookie);
  }
  ab.push_back(url);
  std::string out = RunCapture(ab, folder);
  if (out.find("Requests per second") == std::string::npos) {
    fprintf(stderr, "ab said:\n%s\n", out.c_str());
    exit(1);
  }
  if (out.find("Non-2xx responses") != std::string::npos) {
    fprintf(stderr, "ab got replies other than 200:\n%s\n", out.c_str());
    exit(1);
  }
  if (!rps) return;
  rps->push_back(NumberAfter(out, "Requests per second", false));
  p99->push_back(NumberAfter(out, "  99%", false));
}

// Our list page and the peer's file, one run of each in turn, so that both meet the same load of
// a shared machine; medians of kRuns runs.
void MeasureLists(const std::string& ourUrl, const std::string& cookie, const std::string& peerUrl,
                  const std::string& folder, ListFigures* ours, ListFigures* theirs) {
  RunListAb(ourUrl, cookie, folder, 200, nullptr, nullptr);
  RunListAb(peerUrl, "", folder, 200, nullptr, nullptr);
  std::vector<double> rps, p99, peerRps, peerP99;
  for (int i = 0; i < kRuns; ++i) {
    RunListAb(ourUrl, cookie, folder, 1500, &rps, &p99);
    RunListAb(peerUrl, "", folder, 1500, &peerRps, &peerP99);
  }
  *ours = {Median(rps), Median(p99)};
  *theirs = {Median(peerRps), Median(peerP99)};
}

// Sends head and body over one connection and waits for the reply; the seconds it took, or -1.
double TimedUpload(uint16_t port, const std::string& head, const std::string& body, std::string* reply) {
  auto start = std::chrono::steady_clock::now();
  int fd = LTestConnect(port);
  if (fd < 0) return -1;
  bool sent = LTestSendAll(fd, head);
  for (size_t at = 0; sent && at < body.size(); at += 1 << 20)
    sent = LTestSendAll(fd, body.substr(at, std::min<size_t>(1 << 20, body.size() - at)));
  *reply = sent ? LTestReadAll(fd, 20000) : "";
  close(fd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct UploadFigures {
  double mbPerSecond = 0;
  double residentGrowthKb = 0;
};

UploadFigures MeasureUpload(uint16_t port, const std::string& head, const std::string& body, const char* expect) {
  std::vector<double> rates, growth;
  for (int i = 0; i <= kRuns; ++i) {
    long before = ResidentKb();
    std::atomic<long> peak{before};
    std::atomic<bool> running{true};
    std::thread sampler([&] {
      while (running) {
        long now = ResidentKb();
        if (now > peak) peak = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    std::string reply;
    double seconds = TimedUpload(port, head, body, &reply);
    running = false;
    sampler.join();
    if (seconds <= 0 || reply.find(expect) == std::string::npos) {
      fprintf(stderr, "the upload was not taken:\n%.400s\n", reply.c_str());
      exit(1);
    }
    if (i == 0) continue;  // warm-up
    rates.push_back(static_cast<double>(body.size()) / (1024.0 * 1024.0) / seconds);
    growth.push_back(static_cast<double>(peak - before));
  }
  return {Median(rates), Median(growth)};
}

void Print(const char* what, double ours, double theirs, const char* target) {
  printf("%-36s %12.2f %12.2f %9.2f   %s\n", what, ours, theirs, theirs > 0 ? ours / theirs : 0.0, target);
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  char folderBuffer[] = "/tmp/qmlistbench.XXXXXX";
  if (!mkdtemp(folderBuffer)) return 1;
  std::string folder = folderBuffer;
  // Upload temporary files and settings stay in the benchmark's own folder.
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  chmod(folder.c_str(), 0755);  // nginx's workers read www and write dav as another user
  mkdir((folder + "/www").c_str(), 0755);
  mkdir((folder + "/www/dav").c_str(), 0777);

  LWebPageRegistry pages;
  LRegisterTestPages(pages);
  LWebServerSettings settings = LBenchSessionServerSettings(folder, &pages);
  LWebServer server(settings);
  if (!server.Start()) {
    fprintf(stderr, "our server did not start\n");
    return 1;
  }
  const uint16_t port = server.Port();
  std::string logon = LTestExchange(port, "GET /testlogon HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  size_t at = logon.find("quillmere_sess=");
  if (at == std::string::npos) return 1;
  std::string cookie = logon.substr(at, logon.find(';', at) - at);
  std::string token = logon.substr(logon.find("\r\n\r\n") + 4);

  // The list page, and the same bytes as nginx's file.
  const std::string listPath = "/testlist?rows=1000&iCol=1&bAsc=1";
  std::string page = LTestExchange(port, "GET " + listPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " +
                                             cookie + "\r\n\r\n");
  std::string html = page.substr(page.find("\r\n\r\n") + 4);
  if (page.rfind("HTTP/1.1 200", 0) != 0 || html.find("INV963") == std::string::npos) {
    fprintf(stderr, "the list page did not come:\n%.400s\n", page.c_str());
    return 1;
  }
  LPeerWriteFile(folder + "/www/list1000.html", html);
  chmod((folder + "/www/list1000.html").c_str(), 0644);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  if (!StartNginx(&nginx, folder, &nginxPort,
                  "    location /dav/ { dav_methods PUT; client_max_body_size 200m; client_body_buffer_size 64k; }\n")) {
    fprintf(stderr, "nginx did not start in %s\n", folder.c_str());
    return 1;
  }
  ListFigures oursList, theirsList;
  MeasureLists("http://127.0.0.1:" + std::to_string(port) + listPath, cookie,
               "http://127.0.0.1:" + std::to_string(nginxPort) + "/list1000.html", folder, &oursList, &theirsList);

  // 50 MB in one file part.
  std::string content(kUploadBytes, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string boundary = "----benchBoundary7Q";
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"301\"; filename=\"statement.bin\"\r\n\r\n" +
                     content + "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"submit\"\r\n\r\n  OK  \r\n--" +
                     boundary + "--\r\n";
  content.clear();
  content.shrink_to_fit();
  std::string head = "POST /testupload?uBrowserID=1&nohash=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " +
                     cookie + "\r\nX-CSRF-Token: " + token + "\r\nSec-Fetch-Site: same-origin\r\nContent-Type: " +
                     "multipart/form-data; boundary=" + boundary + "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\n\r\n";
  UploadFigures oursUpload = MeasureUpload(port, head, body, "301:statement.bin:52428800");
  server.Stop();

  std::string put = "PUT /dav/statement.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n";
  UploadFigures theirsUpload = MeasureUpload(nginxPort, put, body, " 20");
  nginx.Stop();

  printf("\nlist page of 1,000 rows (%zu bytes), upload of %zu bytes, 127.0.0.1, medians of %d runs\n", html.size(),
         body.size(), kRuns);
  printf("%-36s %12s %12s %9s   %s\n", "", "ours", "nginx", "ratio", "target");
  Print("list pages/s (ab -c 2)", oursList.rps, theirsList.rps, "ours >= 300");
  Print("list p99 ms (ab -c 2)", oursList.p99Ms, theirsList.p99Ms, "ours <= 40 ms");
  Print("upload MB/s", oursUpload.mbPerSecond, theirsUpload.mbPerSecond, "ours >= 100");
  Print("resident growth during upload, KB", oursUpload.residentGrowthKb, 0, "ours < 2048 KB (nginx: other process)");
  RunCapture({"rm", "-rf", folder}, "/tmp");
  return 0;
}
