// The web pages on the users' cases, on the 50k book as a user comes to have it: a business set up
// by "quillmere -setup" (country US, the default chart and tax rates), 200 customers and 50 items
// saved through their operations, 1,000 invoices of 5 lines imported with --createinvoice over the
// last 50 months, then 49,000 more in one file (1,000 invoices a month in all), then 20,000
// customer payments recorded today through the payment operation, each paying an open invoice.
// The book takes minutes to make: it is made once a day into QM_BENCH_BOOK (default
// /tmp/qm-web-cases-<uid>/<today>) and used again while it is there.
//
// Timed by a process that has read nothing of the book before its server starts:
//   - month list: the payment list of today's month (all 20,000 payments) and an invoice list of one
//     month (200 rows a page): the first request, then the median and 99th percentile of 30
//     (target: 30 ms, the first request included);
//   - sorted whole book: the invoice list of every invoice by Amount, Due, Customer and Status, page
//     1 and page 125: the first request and the median of 10, and page 1 again after an edit of one
//     invoice (target: page 1 within 50 ms);
//   - logged-on page: the main page with the session cookie, keep-alive on 64 connections (wrk -t4),
//     and a new connection for each request at 8, 16 and 64; static files: the shipped s.css and
//     itemtable.js, keep-alive at -t2 and -t4 and a new connection each, 64 connections. The peer,
//     nginx (a stock configuration) serving the same bytes, runs in the same rounds; the ratio is the
//     median of each round's (target: 0.8 for the main page, 1.0 for the static files kept alive).
//
// Pin the benchmark to cores (taskset -c) and give the load tool others in QM_WEB_BENCH_LOAD_CORES:
// nginx, started by the benchmark, runs on the same cores as our server, a worker a core, the two
// taking turns. QM_WEB_BENCH_ROUNDS rounds (3
// by default) of 2 s runs. QM_WEB_BENCH_SERVE=<seconds> only serves, after the timed lists: both
// servers' addresses and the session cookie are printed, for profiling by hand.
// QM_WEB_BENCH_LOADS_ONLY=1 leaves the timed lists out (the load rounds only).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_books.h"
#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/documents/customer_payments.h"
#include "contacts/customers.h"
#include "contacts/items.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "web/install/web_root_install.h"

namespace {

// The web account -setup made (the only one).
std::string WebAccountKey() {
  LShortString table;
  if (!LOpenWebAccountsTable(table)) return "";
  LDataTableScan scan(table.c_str());
  return scan.Record().IsBound() ? scan.Record().Key() : "";
}

double TimedGet(uint16_t port, const std::string& path, const std::string& cookie, std::string* reply = nullptr) {
  return LBenchMeasure(port, 1, 0, [&](int) { return LBenchGet(path, cookie); }, reply).median;
}

// nginx's whole reply to a GET of path.
std::string LBenchGetReply(uint16_t port, const char* path) {
  return LTestExchange(port, std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// A load tool's command line, on the cores of QM_WEB_BENCH_LOAD_CORES when it is set.
std::vector<std::string> LoadTool(std::vector<std::string> argv) {
  const char* cores = getenv("QM_WEB_BENCH_LOAD_CORES");
  if (cores && *cores) argv.insert(argv.begin(), {"taskset", "-c", cores});
  return argv;
}

// Requests a second of one 2 s wrk run; the replies other than 2xx counted into *errors.
double WrkRps(std::vector<std::string> argv, const std::string& url, const std::string& folder, double* errors) {
  argv.insert(argv.begin(), {"wrk", "-d2s"});
  argv.push_back(url);
  const std::string out = RunCapture(LoadTool(argv), folder);
  if (out.find("Requests/sec") == std::string::npos) fprintf(stderr, "wrk said:\n%s\n", out.c_str());
  if (out.find("Non-2xx") != std::string::npos) *errors += NumberAfter(out, "Non-2xx or 3xx responses:", false);
  return NumberAfter(out, "Requests/sec", false);
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  umask(077);
  const std::string home = LBenchDay50kBookHome(QM_PROGRAM);
  if (home.empty()) return 1;
  const std::string books = home.substr(0, home.rfind('/'));
  const std::string account = WebAccountKey();
  if (account.empty()) {
    fprintf(stderr, "the book has no web account\n");
    return 1;
  }
  // nginx's workers read the web root as another user: the folders on the way are open to them
  // (the business itself stays in the private data folder).
  chmod(books.c_str(), 0755);
  mkdir((home + "/www").c_str(), 0755);
  if (LInstallWebRoot((home + "/www").c_str()) < 0) return 1;
  chmod(home.c_str(), 0755);
  for (const char* file : {"s.css", "itemtable.js"}) chmod((home + "/www/" + file).c_str(), 0644);

  LBenchSalesServer server;
  if (!server.Start(home, account.c_str())) return 1;
  const uint16_t port = server.Port();
  const std::string& cookie = server.Cookie();

  const char* loadsOnlyText = getenv("QM_WEB_BENCH_LOADS_ONLY");
  const bool loadsOnly = loadsOnlyText && atoi(loadsOnlyText) > 0;
  // Month lists: the first request of each, then 30 more.
  const std::string month = LBenchMonthBack(0), earlier = LBenchMonthBack(7);
  struct ListCase {
    const char* label;
    std::string path;
    double first = 0;
    LBenchFigures then = {};
  };
  std::vector<ListCase> lists = {
      {"payment list, today's month (20,000)",
       "/paymentlist?filterperiod=1&filterdatestart=" + month + "-01&filterdateend=" + month + "-31&filtercustomer=All"},
      {"invoice list, one month (page of 200)", "/invoicelist?type=recorded&filterperiod=1&filterdatestart=" + earlier +
                                                    "-01&filterdateend=" + earlier + "-28&filtercustomer=All"}};
  std::string reply;
  if (loadsOnly) lists.clear();
  for (ListCase& list : lists) {
    list.first = TimedGet(port, list.path, cookie, &reply);
    list.then = LBenchMeasure(port, 30, 0, [&](int) { return LBenchGet(list.path, cookie); }, nullptr);
  }
  if (!loadsOnly && reply.find("of 20000") == std::string::npos && lists[0].then.bytes < 100000)
    fprintf(stderr, "the payment list is short: %zu bytes\n", lists[0].then.bytes);

  // The whole book by a column of figures.
  struct SortCase {
    const char* label;
    int column;
    double first[2] = {0, 0};
    double median[2] = {0, 0};
    double changed = 0;  // page 1 after an invoice was edited
  } sorts[] = {{"by Amount", 6}, {"by Due", 7}, {"by Customer", 4}, {"by Status", 8}};
  const auto sortPath = [](int column, bool last) {
    return "/invoicelist?type=recorded&filterperiod=0&filtercustomer=All&iCol=" + std::to_string(column) +
           "&bAsc=1&page=" + (last ? "125" : "1");
  };
  for (SortCase& sort : sorts) {
    if (loadsOnly) break;
    for (int page = 0; page < 2; ++page) {
      const std::string path = sortPath(sort.column, page == 1);
      sort.first[page] = TimedGet(port, path, cookie);
      sort.median[page] = LBenchMeasure(port, 10, 0, [&](int) { return LBenchGet(path, cookie); }, nullptr).median;
    }
  }
  // Each list once more after an edit of one invoice's figures (its customer's PO), as a user's
  // save in the desktop window would make it.
  if (!loadsOnly) {
    LProfile profile;
    if (!profile.Open("")) {
      fprintf(stderr, "the business does not open\n");
      return 1;
    }
    for (SortCase& sort : sorts) {
      LDataRecord invoice;
      if (!invoice.Load(profile.m_invoices->Folder(), "10100")) {
        fprintf(stderr, "the book has no invoice 10100\n");
        return 1;
      }
      invoice.SetString("CustomerPO", ("PO" + std::to_string(time(nullptr)) + std::to_string(sort.column)).c_str());
      if (!invoice.Commit()) {
        fprintf(stderr, "the edit of invoice 10100 was not saved\n");
        return 1;
      }
      sort.changed = TimedGet(port, sortPath(sort.column, false), cookie);
    }
  }

  // The main page and the static files beside nginx serving the same bytes.
  std::string main = LTestExchange(port, "GET /main HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n");
  if (main.rfind("HTTP/1.1 200", 0) != 0 || main.find("Log Off") == std::string::npos) {
    fprintf(stderr, "the main page did not answer:\n%.400s\n", main.c_str());
    return 1;
  }
  LBenchPublishPage(home, "main.html", main);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  if (!StartNginx(&nginx, home, &nginxPort)) {
    fprintf(stderr, "nginx did not start\n");
    return 1;
  }
  for (const char* file : {"/main.html", "/s.css", "/itemtable.js"}) {
    const std::string peerReply = LBenchGetReply(nginxPort, file);
    if (peerReply.rfind("HTTP/1.1 200", 0) != 0) {
      fprintf(stderr, "nginx does not serve %s:\n%.300s\n", file, peerReply.c_str());
      return 1;
    }
  }
  const auto url = [](uint16_t p, const char* path) { return "http://127.0.0.1:" + std::to_string(p) + path; };
  if (const char* serve = getenv("QM_WEB_BENCH_SERVE")) {
    // Only serves, for profiling by hand with the load tools.
    printf("ours %s (Cookie: %s), nginx %s; serving for %s s\n", url(port, "/main").c_str(), cookie.c_str(),
           url(nginxPort, "/main.html").c_str(), serve);
    fflush(stdout);
    sleep(static_cast<unsigned>(atoi(serve)));
    return 0;
  }
  const std::string cookieHeader = "Cookie: " + cookie;
  struct LoadCase {
    const char* label;
    std::vector<std::string> wrk;
    const char* ours;  // our path; nginx's is the file
    const char* theirs;
    bool session;
    const char* target;
    std::vector<double> rps[2] = {};
    double errors[2] = {0, 0};  // replies other than 2xx
  };
  std::vector<LoadCase> loads = {
      {"main page, keep-alive, 64 (-t4)", {"-t4", "-c64"}, "/main", "/main.html", true, ">= 0.80"},
      {"main page, new connection, 8 (-t2)", {"-t2", "-c8", "-H", "Connection: close"}, "/main", "/main.html", true, ">= 0.80"},
      {"main page, new connection, 16 (-t4)", {"-t4", "-c16", "-H", "Connection: close"}, "/main", "/main.html", true, ">= 0.80"},
      {"main page, new connection, 64 (-t4)", {"-t4", "-c64", "-H", "Connection: close"}, "/main", "/main.html", true, ">= 0.80"},
      {"s.css, keep-alive, 64 (-t2)", {"-t2", "-c64"}, "/s.css", "/s.css", false, ">= 1.00"},
      {"s.css, keep-alive, 64 (-t4)", {"-t4", "-c64"}, "/s.css", "/s.css", false, ">= 1.00"},
      {"itemtable.js, keep-alive, 64 (-t2)", {"-t2", "-c64"}, "/itemtable.js", "/itemtable.js", false, ">= 1.00"},
      {"itemtable.js, keep-alive, 64 (-t4)", {"-t4", "-c64"}, "/itemtable.js", "/itemtable.js", false, ">= 1.00"},
      {"s.css, new connection, 64 (-t4)", {"-t4", "-c64", "-H", "Connection: close"}, "/s.css", "/s.css", false, ""},
  };
  const char* roundsText = getenv("QM_WEB_BENCH_ROUNDS");
  const int rounds = roundsText && atoi(roundsText) > 0 ? atoi(roundsText) : 3;
  for (int round = 0; round < rounds; ++round) {
    for (LoadCase& load : loads) {
      // Each round turns which server goes first.
      for (int turn = 0; turn < 2; ++turn) {
        const int which = (turn + round) % 2;
        std::vector<std::string> argv = load.wrk;
        if (which == 0 && load.session) argv.insert(argv.end(), {"-H", cookieHeader});
        load.rps[which].push_back(
            WrkRps(argv, which == 0 ? url(port, load.ours) : url(nginxPort, load.theirs), home, &load.errors[which]));
      }
    }
  }
  nginx.Stop();
  server.Stop();

  printf("\nweb pages on the 50k book (%s); load %s", home.c_str(), LBenchLoadAverage().c_str());
  printf("%-44s %10s %10s %10s   %s\n", "", "first ms", "median ms", "p99 ms", "target");
  for (const ListCase& list : lists)
    printf("%-44s %10.1f %10.1f %10.1f   %s\n", list.label, list.first, list.then.median, list.then.p99,
           "<= 30 ms from the first request");
  printf("%-44s %10s %10s %10s %10s %10s   %s\n", "whole book, page 1 | page 125 | page 1 after", "first", "median",
         "first", "median", "an edit", "target");
  for (const SortCase& sort : sorts)
    if (!loadsOnly)
      printf("%-44s %10.1f %10.1f %10.1f %10.1f %10.1f   %s\n", sort.label, sort.first[0], sort.median[0], sort.first[1],
           sort.median[1], sort.changed, "page 1 <= 50 ms");
  printf("%-44s %10s %10s %9s   %-8s %s\n", "requests/s, medians of rounds", "ours", "nginx", "ratio", "target",
         "not 2xx: ours, nginx");
  for (const LoadCase& load : loads) {
    std::vector<double> ratios;
    for (size_t i = 0; i < load.rps[0].size() && i < load.rps[1].size(); ++i)
      if (load.rps[1][i] > 0) ratios.push_back(load.rps[0][i] / load.rps[1][i]);
    printf("%-44s %10.0f %10.0f %9.2f   %-8s %.0f, %.0f\n", load.label, LBenchMedian(load.rps[0]),
           LBenchMedian(load.rps[1]), Percentile(ratios, 0.5), load.target, load.errors[0], load.errors[1]);
  }
  return 0;
}
