// The invoice list of a business with 50,000 invoices (1,000 a month over 50 months), and its sales
// order list with as many orders, each asked for one month by a logged-on session, one request at
// a time on 127.0.0.1:
//
//   - ours: the month's documents found through the look-up table (target: within 100 ms);
//   - the same page with the look-up table switched off, so every document file is read (the list
//     as it would be without the month terms);
//   - the peer: nginx serving the same page bytes as a static file.
//
// Each figure is the median (and the 99th percentile) of the requests' times; the ratios are ours
// over the other's.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "tests/support/web_client.h"
#include "web/actions/page_table.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kInvoices = 50000;
constexpr int kPerMonth = 1000;
constexpr int kCustomers = 200;

struct Figures {
  double median = 0, p99 = 0;
  size_t bytes = 0;
};

// Times requests of path one after another (after two warm-ups); the page of the last one.
Figures Measure(uint16_t port, const std::string& path, const std::string& cookie, int count, std::string* page) {
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + "Connection: close\r\n\r\n";
  std::vector<double> ms;
  std::string reply;
  for (int i = -2; i < count; ++i) {
    auto start = std::chrono::steady_clock::now();
    reply = LTestExchange(port, request, 60000);
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (reply.rfind("HTTP/1.1 200", 0) != 0) {
      fprintf(stderr, "%s did not answer:\n%.400s\n", path.c_str(), reply.c_str());
      exit(1);
    }
    if (i >= 0) ms.push_back(took);
  }
  if (page) *page = reply;
  return {Percentile(ms, 0.5), Percentile(ms, 0.99), reply.size()};
}


}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  std::string home, shared;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  // The books: customers with an e-mail address each, and 1,000 invoices a month from January 2023.
  for (const char* folder : {"/Customers", "/Invoices", "/InvoicesDrafts", "/InvoicesRecurring", "/Orders",
                             "/OrdersDrafts", "/OrdersRecurring", "/Quotes"})
    mkdir((shared + folder).c_str(), 0700);
  for (int c = 0; c < kCustomers; ++c)
    LBenchWriteFile(shared + "/Customers/Customer%20" + std::to_string(c) + ".dat",
                    "Email=c" + std::to_string(c) + "%40example.com&Balance=0");
  for (int i = 0; i < kInvoices; ++i) {
    const int month = i / kPerMonth;
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2023 + month / 12, month % 12 + 1, i % 28 + 1);
    LBenchWriteFile(shared + "/Invoices/" + std::to_string(10000 + i) + ".dat",
                    std::string("Customer=Customer%20") + std::to_string(i % kCustomers) + "&Date=" + date +
                        "&Total=" + std::to_string(1000 + i % 977) + "&AmountPaid=" + std::to_string(i % 3 ? 0 : 500) +
                        "&SalesPerson=Sam&OrderNumber=&CustomerPO=PO" + std::to_string(i) + "&IsTaxInclusive=0");
    LBenchWriteFile(shared + "/Orders/" + std::to_string(10000 + i) + ".dat",
                    std::string("Customer=Customer%20") + std::to_string(i % kCustomers) + "&Date=" + date +
                        "&Total=" + std::to_string(1000 + i % 977) + "&Status=" + std::to_string(i % 2) +
                        "&SalesPerson=Sam&QuoteNumber=Q" + std::to_string(i) + "&IsTaxInclusive=0");
  }

  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  const std::string& cookie = server.Cookie();
  for (const char* list : {"invoicelist", "orderlist"}) {
    const bool invoices = std::string(list) == "invoicelist";
    const std::string month = std::string("/") + list +
                              "?type=recorded&filterperiod=1&filterdatestart=2026-02-01&filterdateend=2026-02-28"
                              "&filtercustomer=All";
    // The first request builds the look-up table from the 50,000 files.
    auto start = std::chrono::steady_clock::now();
    std::string page;
    Measure(server.Port(), month, cookie, 0, nullptr);
    const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const Figures ours = Measure(server.Port(), month, cookie, 50, &page);

    // The same page when every document file is read.
    LRegisterTableIndex(invoices ? "Invoices" : "Orders", nullptr);
    const Figures scanning = Measure(server.Port(), month, cookie, 5, nullptr);

    // The peer: nginx serving the same page bytes as a static file.
    chmod((home + "/www").c_str(), 0755);
    LPeerWriteFile(home + "/www/list.html", page.substr(page.find("\r\n\r\n") + 4));
    chmod((home + "/www/list.html").c_str(), 0644);
    LTestPeerProcess nginx;
    uint16_t nginxPort = 0;
    Figures peer;
    if (StartNginx(&nginx, home, &nginxPort)) peer = Measure(nginxPort, "/list.html", "", 50, nullptr);

    printf("%s list, one month of 50,000 %s (%zu bytes a page)\n", invoices ? "invoice" : "sales order",
           invoices ? "invoices" : "orders", ours.bytes);
    printf("%-48s %10s %10s %9s\n", "", "ours", "other", "ratio");
    LBenchPrintRow("month via look-up table vs every file, median ms", ours.median, scanning.median, "target <= 100 ms");
    LBenchPrintRow("month via look-up table vs every file, p99 ms", ours.p99, scanning.p99, "");
    LBenchPrintRow("month via look-up table vs nginx file, median ms", ours.median, peer.median, "");
    printf("first request (builds the look-up table): %.1f ms\n\n", firstMs);
  }
  server.Stop();
  LBenchRemoveHome(home);
  return 0;
}
