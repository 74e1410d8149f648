// The web user pages under load, with a peer for each figure:
//   - the logged-on main page with 1,000 live sessions and 200 accounts (ab with the session cookie,
//     16 at once, medians of five runs; and with keep-alive, wrk on 64 connections, medians of three),
//     against nginx serving the same page's bytes as a static file;
//   - one logon's key derivation (PBKDF2-HMAC-SHA-256, the stored iteration count), against
//     python's hashlib (OpenSSL) deriving the same;
//   - the main page's p99 while a storm of 40 logons a second runs, against its p99 without one.
// Everything runs in a temporary HOME on 127.0.0.1.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_web.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/support/net_peers.h"
#include "tests/support/web_client.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"
#include "web/server/web_session.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kAccounts = 200;
constexpr int kSessions = 1000;

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct AbFigures {
  double rps = -1, p99 = -1, failed = -1;
};

AbFigures RunAb(const std::string& url, const std::string& cookie, int requests, const std::string& folder) {
  std::vector<std::string> argv = {"ab", "-q", "-n", std::to_string(requests), "-c", "16"};
  if (!cookie.empty()) argv.insert(argv.end(), {"-C", cookie});
  argv.push_back(url);
  std::string out = RunCapture(argv, folder);
  if (out.find("Requests per second") == std::string::npos) fprintf(stderr, "ab said:\n%s\n", out.c_str());
  return {NumberAfter(out, "Requests per second", false), NumberAfter(out, "  99%", false), NumberAfter(out, "Failed requests", false)};
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  char folderBuffer[] = "/tmp/qmusersbench.XXXXXX";
  if (!mkdtemp(folderBuffer)) return 1;
  const std::string folder = folderBuffer;
  chmod(folder.c_str(), 0755);
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);

  LShortString shared, misc, table;
  if (!LGetSharedFolder(shared) || !LOpenTable(misc, shared.c_str(), "Misc", "ID") || !LOpenWebAccountsTable(table)) {
    fprintf(stderr, "the Shared data folder cannot be made\n");
    return 1;
  }
  {
    LDataRecord company;
    company.Get(misc.c_str(), "Company");
    company.SetString("Name", "Main Books");
    if (!company.Commit()) return 1;
  }
  // 200 accounts; one stored password serves them all, so setting up costs one derivation.
  LShortString stored;
  if (!LHashWebPassword("secret1", &stored)) return 1;
  std::vector<std::string> keys;
  for (int i = 0; i < kAccounts; ++i) {
    keys.push_back("user" + std::to_string(i) + "@example.com");
    LDataRecord account;
    account.Bind(table.c_str(), keys.back().c_str());
    account.SetString("DisplayName", ("User " + std::to_string(i)).c_str());
    account.SetString("Password", stored.c_str());
    account.SetString("Enabled", "1");
    account.SetString("Administrator", i == 0 ? "1" : "0");
    account.SetInt("Priviligies", i == 0 ? 1 : 2);
    account.SetString("Profiles", "\"Main Books\",");
    account.SetString("LastUsedProfiles", "Main Books");
    if (!account.Commit()) return 1;
  }

  LWebPageRegistry pages;
  LRegisterWebUserPages(pages);
  mkdir((folder + "/www").c_str(), 0700);
  LWebServerSettings settings = LBenchSessionServerSettings(folder, &pages);
  LWebServer server(settings);
  if (!server.Start()) {
    fprintf(stderr, "our server did not start\n");
    return 1;
  }
  const uint16_t port = server.Port();
  // 1,000 live sessions spread over the accounts.
  std::string cookie;
  for (int i = 0; i < kSessions; ++i) {
    LWebSession session(server.Sessions());
    const std::string made = LBenchLogOn(session, keys[static_cast<size_t>(i % kAccounts)].c_str(), shared.c_str());
    if (made.empty()) return 1;
    if (i == 1) cookie = made;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/main";
  std::string page = LTestExchange(port, "GET /main HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n");
  if (page.rfind("HTTP/1.1 200", 0) != 0 || page.find("Log Off") == std::string::npos) {
    fprintf(stderr, "the main page did not answer:\n%s\n", page.substr(0, 400).c_str());
    return 1;
  }

  // The peer: nginx serving the same page bytes as a static file.
  LBenchPublishPage(folder, "main.html", page);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  const bool haveNginx = StartNginx(&nginx, folder, &nginxPort);

  // Medians of five runs, ours and nginx's in turn so that both meet the same load of a shared
  // machine.
  const std::string peerUrl = "http://127.0.0.1:" + std::to_string(nginxPort) + "/main.html";
  RunAb(url, cookie, 2000, folder);  // warm-up
  if (haveNginx) RunAb(peerUrl, "", 2000, folder);
  std::vector<double> rps, p99, peerRps, peerP99;
  AbFigures ours, theirs;
  ours.failed = theirs.failed = 0;
  for (int run = 0; run < 5; ++run) {
    AbFigures one = RunAb(url, cookie, 8000, folder);
    rps.push_back(one.rps);
    p99.push_back(one.p99);
    ours.failed += one.failed;
    if (!haveNginx) continue;
    one = RunAb(peerUrl, "", 8000, folder);
    peerRps.push_back(one.rps);
    peerP99.push_back(one.p99);
    theirs.failed += one.failed;
  }
  ours.rps = Median(rps);
  ours.p99 = Median(p99);
  if (haveNginx) {
    theirs.rps = Median(peerRps);
    theirs.p99 = Median(peerP99);
  }

  // The same page with keep-alive (wrk, 4 threads, 64 connections, as browsers keep theirs):
  // medians of three runs each, ours and nginx's in turn.
  auto runWrk = [&](const std::string& target, const std::string& cookieValue, double* errors) {
    std::vector<std::string> argv = {"wrk", "-t4", "-c64", "-d4s", "--latency"};
    if (!cookieValue.empty()) argv.insert(argv.end(), {"-H", "Cookie: " + cookieValue});
    argv.push_back(target);
    const std::string out = RunCapture(argv, folder);
    if (out.find("Requests/sec") == std::string::npos) fprintf(stderr, "wrk said:\n%s\n", out.c_str());
    if (out.find("Non-2xx") != std::string::npos) *errors += NumberAfter(out, "Non-2xx or 3xx responses:", false);
    return NumberAfter(out, "Requests/sec", false);
  };
  double keptErrors = 0, peerKeptErrors = 0;
  std::vector<double> kept, peerKept;
  for (int run = 0; run < 3; ++run) {
    kept.push_back(runWrk(url, cookie, &keptErrors));
    if (haveNginx) peerKept.push_back(runWrk(peerUrl, "", &peerKeptErrors));
  }
  const double keptRps = Median(kept), peerKeptRps = haveNginx ? Median(peerKept) : -1;

  // One logon's key derivation: ours and python's hashlib on the same parameters.
  std::vector<double> derivations;
  for (int i = 0; i < 21; ++i) {
    auto start = std::chrono::steady_clock::now();
    bool plain = false;
    (void)LVerifyWebPassword(stored.c_str(), "secret1", &plain);
    derivations.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::string python = RunCapture(
      {"python3", "-c",
       "import hashlib,time,statistics\nt=[]\nfor i in range(21):\n s=time.perf_counter()\n"
       " hashlib.pbkdf2_hmac('sha256',b'secret1',b'0123456789abcdef',150000)\n t.append((time.perf_counter()-s)*1000)\n"
       "print(statistics.median(t))"},
      folder);
  const double pythonMs = strtod(python.c_str(), nullptr);

  // The main page while 40 logons a second arrive for 8 seconds from other addresses.
  std::atomic<bool> storming{true};
  std::atomic<int> logons{0}, logonsRefused{0};
  std::thread storm([&] {
    auto next = std::chrono::steady_clock::now();
    std::vector<std::thread> inFlight;
    for (int i = 0; storming && i < 320; ++i) {
      next += std::chrono::milliseconds(25);
      std::this_thread::sleep_until(next);
      inFlight.emplace_back([&, i] {
        std::string source = "127.0.1." + std::to_string(1 + i % 200);
        std::string reply = LTestSubmitLogon(
            port, "101=" + LTestUrlEncode(keys[static_cast<size_t>(i % kAccounts)]) + "&102=secret1", source.c_str());
        (reply.find("Set-Cookie: quillmere_sess=") != std::string::npos ? logons : logonsRefused)++;
      });
    }
    for (auto& t : inFlight) t.join();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  AbFigures duringStorm = RunAb(url, cookie, 8000, folder);
  storming = false;
  storm.join();

  printf("%-44s %12s %12s %9s   %s\n", "", "ours", "peer", "ratio", "target");
  printf("%-44s %12.0f %12.0f %9.2f   %s\n", "main page requests/s (ab -c 16, 1,000 sessions)", ours.rps, theirs.rps,
         theirs.rps > 0 ? ours.rps / theirs.rps : 0.0, ">= 2,000 on 2 cores (peer: nginx, same bytes)");
  printf("%-44s %12.0f %12.0f %9.2f   %s\n", "main page requests/s, keep-alive (wrk -c 64)", keptRps, peerKeptRps,
         peerKeptRps > 0 ? keptRps / peerKeptRps : 0.0, ">= 40,000 on 8 cores, ratio >= 0.50");
  printf("%-44s %12.1f %12.1f %9.2f   %s\n", "main page p99 ms", ours.p99, theirs.p99,
         theirs.p99 > 0 ? ours.p99 / theirs.p99 : 0.0, "<= 20 ms");
  printf("%-44s %12.1f %12.1f %9.2f   %s\n", "one logon's key derivation, median ms", Median(derivations), pythonMs,
         pythonMs > 0 ? Median(derivations) / pythonMs : 0.0, "<= 80 ms (peer: python hashlib)");
  printf("%-44s %12.1f %12.1f %9.2f   %s\n", "main page p99 ms during 40 logons/s", duringStorm.p99, ours.p99,
         ours.p99 > 0 ? duringStorm.p99 / ours.p99 : 0.0, "<= 50 ms (peer: the same without the storm)");
  printf("logons in the storm: %d accepted, %d refused; failed main pages: %.0f, %.0f, %.0f; not 2xx with "
         "keep-alive: %.0f, %.0f\n",
         logons.load(), logonsRefused.load(), ours.failed, duringStorm.failed, theirs.failed, keptErrors,
         peerKeptErrors);
  server.Stop();
  RunCapture({"rm", "-rf", folder}, folder);
  return 0;
}
