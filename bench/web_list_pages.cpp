// The paged invoice list and the invoice page of a business with 50,000 invoices (1,000 a month
// over 50 months, 200 customers), side by side with nginx serving the same page bytes as files:
//
//   - the whole book, one month and one customer, each the first page of 200 rows, and a page in
//     the middle of the whole book: the server's time for one request at a time (ab -c 1, median
//     and 99th percentile; target 50 ms) and pages a second from 8 connections (ab -c 8; target 300);
//   - the invoice page of one invoice, one request at a time, timed to the microsecond from the
//     request's connection to the reply's end (median and 99th percentile of 200);
//   - first contentful paint in Chromium (target 300 ms) of the list's first page, one customer's
//     list and the invoice page, and of the list's first page as nginx serves it.
//
// The ratios are ours over nginx's. QM_WEB_BENCH_EDIT_ONLY=1 measures the invoice page alone (a
// quick run, and the one that an earlier build of the program can be compared on).
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "tests/support/web_client.h"
#include "web/pages/invoice_edit.h"

namespace {

constexpr int kInvoices = 50000;
constexpr int kPerMonth = 1000;
constexpr int kCustomers = 200;

struct AbFigures {
  double medianMs = 0, p99Ms = 0, pagesPerSecond = 0;
};

// One ab run of requests at concurrency against url; ends the benchmark when ab fails or is
// answered with anything but 200.
AbFigures RunAb(const std::string& url, const std::string& cookie, const std::string& folder, int requests,
                int concurrency) {
  std::vector<std::string> ab = {"ab", "-q", "-n", std::to_string(requests), "-c", std::to_string(concurrency)};
  if (!cookie.empty()) {
    ab.push_back("-C");
    ab.push_back(cookie);
  }
  ab.push_back(url);
  const std::string out = RunCapture(ab, folder);
  if (out.find("Requests per second") == std::string::npos || out.find("Non-2xx responses") != std::string::npos) {
    fprintf(stderr, "ab against %s said:\n%s\n", url.c_str(), out.c_str());
    exit(1);
  }
  return {NumberAfter(out, "  50%", false), NumberAfter(out, "  99%", false), NumberAfter(out, "Requests per second", false)};
}

// The median and 99th percentile, in milliseconds, of count requests of path sent one at a time,
// each on its own connection; ends the benchmark when one is answered with anything but 200.
AbFigures TimeRequests(uint16_t port, const std::string& path, const std::string& cookie, int count) {
  const std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + cookie + "\r\n\r\n";
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = LTestExchange(port, request, 120000);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (reply.compare(0, 12, "HTTP/1.1 200") != 0) {
      fprintf(stderr, "%s was answered:\n%.300s\n", path.c_str(), reply.c_str());
      exit(1);
    }
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], 0};
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  setvbuf(stdout, nullptr, _IONBF, 0);
  std::string home, shared;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  for (const char* folder : {"/Customers", "/Invoices", "/InvoicesDrafts", "/InvoicesRecurring", "/Items"})
    mkdir((shared + folder).c_str(), 0700);
  for (int c = 0; c < kCustomers; ++c)
    LBenchWriteFile(shared + "/Customers/Customer%20" + std::to_string(c) + ".dat",
                    "Email=c" + std::to_string(c) + "%40example.com&Balance=0&FullAddress=Unit%20" + std::to_string(c) +
                        "%0D%0AKinsale");
  for (int i = 0; i < kInvoices; ++i) {
    const int month = i / kPerMonth;
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2023 + month / 12, month % 12 + 1, i % 28 + 1);
    LBenchWriteFile(shared + "/Invoices/" + std::to_string(10000 + i) + ".dat",
                    std::string("Customer=Customer%20") + std::to_string(i % kCustomers) + "&Date=" + date +
                        "&Total=" + std::to_string(1000 + i % 977) + "&AmountPaid=" + std::to_string(i % 3 ? 0 : 500) +
                        "&SalesPerson=Sam&OrderNumber=&CustomerPO=PO" + std::to_string(i) +
                        "&IsTaxInclusive=0&ItemsCount=1&Qty0=1&Description0=Consulting&UnitPrice0=1000");
  }

  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  LRegisterInvoiceEditPages(server.Pages());
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
  chmod((home + "/www").c_str(), 0755);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  if (!StartNginx(&nginx, home, &nginxPort)) {
    fprintf(stderr, "nginx did not start in %s\n", home.c_str());
    return 1;
  }
  struct Page {
    const char* what;
    const char* path;
  } pages[] = {
      {"whole book, page 1", "/invoicelist?type=recorded&filterperiod=0&filtercustomer=All"},
      {"whole book, page 120", "/invoicelist?type=recorded&filterperiod=0&filtercustomer=All&page=120"},
      {"one month", "/invoicelist?type=recorded&filterperiod=1&filterdatestart=2026-02-01&filterdateend=2026-02-28"
                    "&filtercustomer=All"},
      {"one customer", "/invoicelist?type=recorded&filterperiod=0&filtercustomer=Customer%207"},
      // Hostile asks: a period of 10,000 years and a page far beyond the last.
      {"period of 10,000 years", "/invoicelist?type=recorded&filterperiod=1&filterdatestart=0001-01-01"
                                 "&filterdateend=9999-12-31&filtercustomer=All"},
      {"page 10^9", "/invoicelist?type=recorded&filterperiod=0&filtercustomer=All&page=1000000000"},
      {"payments, period of 10,000 years", "/paymentlist?filterperiod=1&filterdatestart=0001-01-01"
                                           "&filterdateend=9999-12-31&filtercustomer=All"},
      {"payments, page 10^9", "/paymentlist?filterperiod=0&filtercustomer=All&page=1000000000"},
  };
  const bool editOnly = getenv("QM_WEB_BENCH_EDIT_ONLY") != nullptr;
  if (!editOnly) printf("invoice list of 50,000 invoices, pages of 200 rows; ours, nginx serving the page as a file\n");
  if (!editOnly) printf("%-48s %10s %10s %9s\n", "", "ours", "nginx", "ratio");
  int n = 0;
  for (const Page& page : pages) {
    if (editOnly) break;
    // The first request builds what the list keeps between requests; the page's bytes go to nginx.
    const std::string file = "/page" + std::to_string(n++) + ".html";
    const auto firstStart = std::chrono::steady_clock::now();
    const std::string reply = LTestExchange(server.Port(), std::string("GET ") + page.path +
                                                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " +
                                                               server.Cookie() + "\r\n\r\n",
                                            120000);
    const double firstMs = LBenchSecondsSince(firstStart) * 1000.0;
    const std::string html = reply.substr(reply.find("\r\n\r\n") + 4);
    LPeerWriteFile(home + "/www" + file, html);
    chmod((home + "/www" + file).c_str(), 0644);
    const AbFigures one = RunAb(base + page.path, server.Cookie(), home, 10, 1);
    const AbFigures many = RunAb(base + page.path, server.Cookie(), home, 48, 8);
    const std::string peerUrl = "http://127.0.0.1:" + std::to_string(nginxPort) + file;
    const AbFigures peerOne = RunAb(peerUrl, "", home, 30, 1);
    const AbFigures peerMany = RunAb(peerUrl, "", home, 240, 8);
    printf("%s (%zu bytes, %s, first request %.2f ms)\n", page.what, html.size(), reply.substr(0, reply.find("\r\n")).c_str(),
           firstMs);
    LBenchPrintRow("  one at a time, median ms", one.medianMs, peerOne.medianMs, "target <= 50 ms");
    LBenchPrintRow("  one at a time, p99 ms", one.p99Ms, peerOne.p99Ms, "");
    LBenchPrintRow("  8 connections, pages/s", many.pagesPerSecond, peerMany.pagesPerSecond, "target >= 300");
  }
  (void)TimeRequests(server.Port(), "/invoiceprop?id=10007", server.Cookie(), 20);  // warm caches
  // Processor time beside wall time: on a shared machine the wall time of a page that syncs its
  // working draft to disk swings with the other disk users, its processor time much less.
  struct rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  const AbFigures edit = TimeRequests(server.Port(), "/invoiceprop?id=10007", server.Cookie(), 200);
  getrusage(RUSAGE_SELF, &after);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  const double cpuMs = (seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                        seconds(before.ru_stime)) * 1000.0 / 200;
  printf("invoice page of one invoice: median %.3f ms, p99 %.3f ms, processor %.3f ms a page (both ends)\n",
         edit.medianMs, edit.p99Ms, cpuMs);
  setenv("QM_SOURCE_DIR", QM_SOURCE_DIR, 1);
  std::vector<std::string> paint = {"node", std::string(QM_SOURCE_DIR) + "/bench/first_paint.mjs", "7", server.Cookie(),
                                    base + "/invoiceprop?id=10007"};
  if (!editOnly) {
    paint.push_back(base + pages[0].path);
    paint.push_back(base + pages[3].path);
    paint.push_back("http://127.0.0.1:" + std::to_string(nginxPort) + "/page0.html");
  }
  const std::string paints = RunCapture(paint, home);
  printf("first contentful paint in Chromium, ms (target <= 300): page, first visit, median of 6 later visits, "
         "median response end\n%s",
         paints.c_str());
  server.Stop();
  LBenchRemoveHome(home);
  return 0;
}
