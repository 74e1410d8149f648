#pragma once
// Benchmark support for the web server: running a load tool and reading its figures, percentiles,
// and nginx as the peer that serves the same files.

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/support/net_peers.h"
#include "tests/support/web_client.h"
#include "web/actions/page_table.h"
#include "web/server/page_registry.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"
#include "web/server/web_server.h"
#include "web/server/web_request.h"
#include "web/server/web_session.h"


// Our server on a free port of 127.0.0.1 serving folder/www, with the connection limits raised for
// load tools, which connect from one address many times a second.
inline LWebServerSettings LBenchServerSettings(const std::string& folder, LWebPageRegistry* pages) {
  LWebServerSettings settings;
  settings.address = htonl(INADDR_LOOPBACK);
  settings.port = 0;
  settings.webRoot = folder + "/www";
  settings.sessionFolder = folder + "/sessions";
  settings.pages = pages;
  settings.limits.maxPerAddress = 4096;
  settings.limits.maxConnections = 4096;
  settings.limits.rates.connectionShort = 100000000;
  settings.limits.rates.connectionLong = 1000000000;
  return settings;
}

// The same for benchmarks that serve logged-on pages: session creation and use and the requests of
// one logged-on session unlimited, and connection threads at the service's priority.
inline LWebServerSettings LBenchSessionServerSettings(const std::string& folder, LWebPageRegistry* pages) {
  LWebServerSettings settings = LBenchServerSettings(folder, pages);
  settings.limits.rates.sessionShort = 100000000;
  settings.limits.rates.sessionLong = 1000000000;
  settings.limits.rates.loggedOnShort = 100000000;
  settings.limits.rates.loggedOnLong = 1000000000;
  settings.limits.threadPriority = 31;
  return settings;
}

// Makes session a saved logged-on session of user on the business profile (empty: the default one);
// its cookie header value, empty when it could not be saved.
inline std::string LBenchLogOn(LWebSession& session, const char* user, const char* profile) {
  if (!session.Create(false)) return "";
  session.SetValue("user", user);
  session.SetValue("profile", profile);
  if (!session.Save()) return "";
  return std::string(kLSessionCookie) + "=" + session.Id();
}

// Our server with the web user and sales pages, serving home/www with the session limits of
// LBenchSessionServerSettings, and a saved logged-on session of a web user (clerk@example.com
// unless named) on the default business.
class LBenchSalesServer {
 public:
  // Starts the server and logs on; false, with the reason on standard error, when either failed.
  bool Start(const std::string& home, const char* user = "clerk@example.com") {
    LRegisterWebUserPages(m_pages);
    LRegisterSalesWebPages(m_pages);
    mkdir((home + "/www").c_str(), 0755);
    m_server = std::make_unique<LWebServer>(LBenchSessionServerSettings(home, &m_pages));
    if (!m_server->Start()) {
      fprintf(stderr, "our server did not start\n");
      return false;
    }
    m_session = std::make_unique<LWebSession>(m_server->Sessions());
    m_cookie = LBenchLogOn(*m_session, user, "");
    if (m_cookie.empty()) fprintf(stderr, "the session could not be saved\n");
    return !m_cookie.empty();
  }
  uint16_t Port() const { return m_server->Port(); }
  // The server's pages, for a benchmark that serves more than the sales pages.
  LWebPageRegistry& Pages() { return m_pages; }
  LWebSession& Session() { return *m_session; }
  // The Cookie header value of the session.
  const std::string& Cookie() const { return m_cookie; }
  void Stop() { m_server->Stop(); }

 private:
  LWebPageRegistry m_pages;
  std::unique_ptr<LWebServer> m_server;
  std::unique_ptr<LWebSession> m_session;
  std::string m_cookie;
};

// Runs a command and returns its standard output (through a file, no shell).
inline std::string RunCapture(const std::vector<std::string>& argv, const std::string& folder) {
  std::string log = folder + "/tool.out";
  LTestPeerProcess process;
  if (!process.Start(argv, log)) return "";
  int status = 0;
  waitpid(process.Pid(), &status, 0);
  FILE* f = fopen(log.c_str(), "r");
  std::string out;
  if (f) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
  }
  return out;
}

// The number after label in text (with an optional unit: us, ms, s), in milliseconds for times.
inline double NumberAfter(const std::string& text, const std::string& label, bool isTime) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  const char* p = text.c_str() + at + label.size();
  while (*p == ' ' || *p == ':' || *p == '\t') ++p;
  char* end = nullptr;
  double value = strtod(p, &end);
  if (!isTime || !end) return value;
  if (strncmp(end, "us", 2) == 0) return value / 1000;
  if (strncmp(end, "ms", 2) == 0) return value;
  if (*end == 's') return value * 1000;
  return value;
}

inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

// The median and 99th percentile (ms) of a series of requests, and the size of the last reply.
struct LBenchFigures {
  double median = 0, p99 = 0;
  size_t bytes = 0;
};

// Times the requests that make(i) builds, one after another on 127.0.0.1:port (after warmUps
// untimed ones); the reply of the last one into *last when given. A reply other than 200 ends
// the benchmark.
template <typename Make>
LBenchFigures LBenchMeasure(uint16_t port, int count, int warmUps, Make make, std::string* last) {
  std::vector<double> ms;
  std::string reply;
  for (int i = -warmUps; i < count; ++i) {
    const std::string request = make(i + warmUps);
    auto start = std::chrono::steady_clock::now();
    reply = LTestExchange(port, request, 60000);
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (reply.rfind("HTTP/1.1 200", 0) != 0) {
      fprintf(stderr, "a request was not answered:\n%.600s\n", reply.c_str());
      exit(1);
    }
    if (i >= 0) ms.push_back(took);
  }
  if (last) *last = reply;
  return {Percentile(ms, 0.5), Percentile(ms, 0.99), reply.size()};
}

// A GET of path with the session cookie (none when empty), and a same-site form POST.
inline std::string LBenchGet(const std::string& path, const std::string& cookie) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") +
         "Connection: close\r\n\r\n";
}
inline std::string LBenchPost(const std::string& path, const std::string& body, const std::string& cookie) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\nCookie: " + cookie +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Puts the body of reply (a whole HTTP reply) into folder/www as name, where nginx's workers, which
// run as another user, can read it.
inline void LBenchPublishPage(const std::string& folder, const std::string& name, const std::string& reply) {
  chmod(folder.c_str(), 0755);
  mkdir((folder + "/www").c_str(), 0755);
  chmod((folder + "/www").c_str(), 0755);
  const std::string path = folder + "/www/" + name;
  LPeerWriteFile(path, reply.substr(reply.find("\r\n\r\n") + 4));
  chmod(path.c_str(), 0644);
}

// nginx in the foreground, serving folder/www on a free port of 127.0.0.1; locations is nginx text
// added to its server block. It runs on the cores this process may run on, a worker for each (its
// "auto" counts every core of the machine).
inline bool StartNginx(LTestPeerProcess* process, const std::string& folder, uint16_t* port,
                       const std::string& locations = "") {
  *port = LTestFreePort();
  mkdir((folder + "/nginx").c_str(), 0700);
  cpu_set_t cores;
  CPU_ZERO(&cores);
  const int workers = sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
  std::string conf = "daemon off;\nworker_processes " + std::to_string(workers) + ";\nworker_rlimit_nofile 8192;\nerror_log " + folder +
                     "/nginx/error.log;\npid " + folder + "/nginx/nginx.pid;\nevents { worker_connections 4096; }\n"
                     "http {\n  access_log off;\n  client_body_temp_path " + folder + "/nginx/body;\n"
                     "  proxy_temp_path " + folder + "/nginx/proxy;\n  fastcgi_temp_path " + folder + "/nginx/fcgi;\n"
                     "  uwsgi_temp_path " + folder + "/nginx/uwsgi;\n  scgi_temp_path " + folder + "/nginx/scgi;\n"
                     "  sendfile on;\n  keepalive_requests 1000000;\n  default_type application/octet-stream;\n"
                     "  server {\n    listen 127.0.0.1:" + std::to_string(*port) + " backlog=4096;\n    root " + folder +
                     "/www;\n" + locations + "  }\n}\n";
  if (!LPeerWriteFile(folder + "/nginx/nginx.conf", conf)) return false;
  if (!process->Start({"nginx", "-p", folder + "/nginx", "-c", folder + "/nginx/nginx.conf"}, folder + "/nginx/out"))
    return false;
  return LTestWaitForPort(*port, 5000);
}

// A generated business named "Main Books" in a new HOME (home) whose Shared folder is shared, set up
// (Misc Options Init), with the web account clerk@example.com of a user who may open it (no
// password); false when a record cannot be written.
inline bool LBenchMakeWebBusiness(std::string* home, std::string* shared) {
  std::string unused;
  LBenchMakeBusiness(home, &unused, {});
  chmod(home->c_str(), 0755);
  *shared = LGetSharedFolderCached();
  LShortString misc, table;
  if (!LOpenTable(misc, shared->c_str(), "Misc", "ID") || !LOpenWebAccountsTable(table)) return false;
  LDataRecord company;
  company.Get(misc.c_str(), "Company");
  company.SetString("Name", "Main Books");
  LDataRecord options;
  options.Get(misc.c_str(), "Options");
  options.SetString("Init", "1");
  LDataRecord account;
  account.Bind(table.c_str(), "clerk@example.com");
  account.SetString("Password", "-");
  account.SetString("Enabled", "1");
  account.SetInt("Priviligies", kLPrivUser);
  account.SetString("Profiles", "\"Main Books\",");
  return company.Commit() && options.Commit() && account.Commit();
}

