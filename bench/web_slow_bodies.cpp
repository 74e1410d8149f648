// The logged-on main page for a normal client while a slow-body flood holds the server: 512
// connections from 16 addresses, each a logon POST of 8,000 declared bytes sent one byte every
// 5 seconds (the server's own limits: 512 connections, 32 per address, 128 kept for addresses with
// few connections, 20 s of grace before the floor rate). Median and p99 of the page, unloaded and
// under the flood, side by side. Target: p99 under the flood within 50 ms.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_web.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/support/web_client.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kRequests = 400;

// kRequests sequential requests of the main page, each on a new connection; the times in ms and
// how many answered 200.
std::vector<double> TimeMainPage(uint16_t port, const std::string& cookie, int* served) {
  std::vector<double> times;
  *served = 0;
  const std::string request = "GET /main HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n";
  for (int i = 0; i < kRequests; ++i) {
    auto start = std::chrono::steady_clock::now();
    const std::string reply = LTestExchange(port, request, 5000, "127.0.0.1");
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (reply.rfind("HTTP/1.1 200", 0) == 0) ++*served;
  }
  return times;
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  char folderBuffer[] = "/tmp/qmslowbench.XXXXXX";
  if (!mkdtemp(folderBuffer)) return 1;
  const std::string folder = folderBuffer;
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  LShortString shared, misc, table;
  if (!LGetSharedFolder(shared) || !LOpenTable(misc, shared.c_str(), "Misc", "ID") || !LOpenWebAccountsTable(table))
    return 1;
  {
    LDataRecord company;
    company.Get(misc.c_str(), "Company");
    company.SetString("Name", "Main Books");
    if (!company.Commit()) return 1;
  }
  LWebAccountInput input;
  input.displayName = "Clerk";
  input.email = "clerk@example.com";
  input.password = input.passwordAgain = "secret1-long";
  input.privilege = kLPrivUser;
  input.profiles = {"Main Books"};
  if (!LSaveWebAccount(input).ok()) return 1;

  LWebPageRegistry pages;
  LRegisterWebUserPages(pages);
  mkdir((folder + "/www").c_str(), 0700);
  LWebServerSettings settings = LBenchSessionServerSettings(folder, &pages);
  const LWebServerLimits defaults;
  settings.limits.maxConnections = defaults.maxConnections;
  settings.limits.maxPerAddress = defaults.maxPerAddress;
  settings.limits.reservedConnections = defaults.reservedConnections;
  LWebServer server(settings);
  if (!server.Start()) return 1;
  const uint16_t port = server.Port();
  LWebSession session(server.Sessions());
  const std::string cookie = LBenchLogOn(session, "clerk@example.com", shared.c_str());
  if (cookie.empty()) return 1;

  int servedQuiet = 0, servedFlood = 0;
  (void)TimeMainPage(port, cookie, &servedQuiet);  // warm-up
  const std::vector<double> quiet = TimeMainPage(port, cookie, &servedQuiet);

  // The flood: every connection sends its head and then a byte every 5 s.
  std::vector<int> flood;
  for (int a = 0; a < 16; ++a) {
    const std::string source = "127.0.3." + std::to_string(a + 1);
    for (int i = 0; i < 32; ++i) {
      int fd = LTestConnect(port, source.c_str());
      if (fd < 0) continue;
      (void)LTestSendAll(fd, "POST /logon HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 8000\r\n\r\n1");
      flood.push_back(fd);
    }
  }
  std::atomic<bool> flooding{true};
  std::thread dribble([&] {
    while (flooding) {
      for (int fd : flood) (void)send(fd, "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      for (int i = 0; i < 50 && flooding; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int held = server.ActiveConnections();
  const std::vector<double> loaded = TimeMainPage(port, cookie, &servedFlood);
  flooding = false;
  dribble.join();
  for (int fd : flood) close(fd);
  server.Stop();

  printf("slow-body flood: %zu connections opened, %d held by the server\n", flood.size(), held);
  printf("%-28s %10s %10s %10s\n", "main page (ms)", "median", "p99", "served");
  printf("%-28s %10.2f %10.2f %6d/%d\n", "unloaded", Percentile(quiet, 0.5), Percentile(quiet, 0.99), servedQuiet,
         kRequests);
  printf("%-28s %10.2f %10.2f %6d/%d\n", "under the flood", Percentile(loaded, 0.5), Percentile(loaded, 0.99),
         servedFlood, kRequests);
  printf("p99 ratio %.2f (target: under the flood within 50 ms)\n", Percentile(loaded, 0.99) / Percentile(quiet, 0.99));
  return Percentile(loaded, 0.99) <= 50 && servedFlood == kRequests ? 0 : 2;
}
