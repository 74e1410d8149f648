// The invoice list of a business with 50,000 invoices (1,000 a month over 50 months), 2,000 drafts
// and 2,000 recurring templates, its sales order list with as many orders, and its payment list
// over 20,000 payments (1,000 a month over 20 months), each asked for one month by a logged-on
// session on 127.0.0.1:
//
//   - ours: the month's documents found through the look-up table (targets: an invoice month
//     within 30 ms of server time, a payment month within 50 ms, an empty one within 20 ms);
//   - the same rows with the look-up table switched off, so every document file is read (the list
//     as it would be without the month and date terms);
//   - the first page of the views that list the whole book, its drafts or its recurring templates,
//     or order it by a column of figures, beside the same with every file read;
//   - the peer: nginx serving the same page bytes as a static file.
//
// The invoices are written as an older book left them, without AmountPaid and AmountRefunded; the
// first opening keeps them on every invoice from the payments (timed once). Then the invoice month
// is asked by 8 connections at once (ab -c 8) while the server's threads run on two cores, beside
// nginx serving the page file the same way (target: 300 pages/s).
//
// Each figure is the median (and the 99th percentile) of the requests' times; the ratios are ours
// over the other's. Pinning the process to cores (taskset) pins the server; ab runs on the others.
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/documents/document_amounts.h"
#include "foundation/files/data_folders.h"
#include "foundation/os/process_setup.h"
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
constexpr int kPayments = 20000;
constexpr int kDrafts = 2000;
constexpr int kTemplates = 2000;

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

// The processor numbers this process may run on.
std::vector<int> AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  return cores;
}

// Pages/s of ab -c 8 against url, run on the given cores (all when empty): the median of three runs.
double Concurrent(const std::string& url, const std::string& cookie, const std::string& folder,
                  const std::vector<int>& abCores) {
  std::vector<std::string> ab;
  if (!abCores.empty()) {
    std::string list;
    for (int c : abCores) {
      if (!list.empty()) list += ',';
      list += std::to_string(c);
    }
    ab = {"/usr/bin/taskset", "-c", list};
  }
  for (const char* a : {"/usr/bin/ab", "-q", "-k", "-n", "1200", "-c", "8"}) ab.push_back(a);
  if (!cookie.empty()) {
    ab.push_back("-C");
    ab.push_back(cookie);
  }
  ab.push_back(url);
  std::vector<double> rates;
  for (int run = 0; run < 3; ++run) {
    const std::string out = RunCapture(ab, folder);
    if (out.find("Non-2xx responses") != std::string::npos || out.find("Requests per second") == std::string::npos) {
      fprintf(stderr, "ab said:\n%.600s\n", out.c_str());
      exit(1);
    }
    rates.push_back(NumberAfter(out, "Requests per second", false));
  }
  return Percentile(rates, 0.5);
}

}  // namespace

int main() {
  LOsSetUpProcess("bench");  // as the program's entry sets up its process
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
                        "&Total=" + std::to_string(1000 + i % 977) +
                        "&SalesPerson=Sam&OrderNumber=&CustomerPO=PO" + std::to_string(i) + "&IsTaxInclusive=0");
    LBenchWriteFile(shared + "/Orders/" + std::to_string(10000 + i) + ".dat",
                    std::string("Customer=Customer%20") + std::to_string(i % kCustomers) + "&Date=" + date +
                        "&Total=" + std::to_string(1000 + i % 977) + "&Status=" + std::to_string(i % 2) +
                        "&SalesPerson=Sam&QuoteNumber=Q" + std::to_string(i) + "&IsTaxInclusive=0");
  }

  // Invoice drafts (a tenth of them working drafts of a form) and recurring templates, for the
  // "all", draft and recurring views.
  for (int i = 0; i < kDrafts; ++i) {
    char date[16];
    snprintf(date, sizeof date, "2026-%02d-%02d", i % 12 + 1, i % 28 + 1);
    LBenchWriteFile(shared + "/InvoicesDrafts/DFT" + std::to_string(i + 1) + ".dat",
                    std::string("Customer=Customer%20") + std::to_string(i % kCustomers) + "&Date=" + date +
                        "&Total=" + std::to_string(500 + i % 311) + "&SalesPerson=Sam&IsTaxInclusive=0" +
                        (i % 10 == 9 ? "&WorkingDraftOf=gone" + std::to_string(i) : ""));
  }
  for (int i = 0; i < kTemplates; ++i)
    LBenchWriteFile(shared + "/InvoicesRecurring/REC" + std::to_string(i + 1) + ".dat",
                    std::string("Customer=Customer%20") + std::to_string(i % kCustomers) +
                        "&Total=" + std::to_string(700 + i % 97) + "&RecurInterval=" + std::to_string(i % 8) +
                        "&RecurStart=2025-01-" + std::to_string(10 + i % 18) + "&RecurLast=2026-0" +
                        std::to_string(1 + i % 9) + "-15&IsTaxInclusive=0");

  // Payments from January 2025, 1,000 a month; every third pays 500 of the invoice of its number.
  mkdir((shared + "/Payments").c_str(), 0700);
  for (int p = 0; p < kPayments; ++p) {
    const int month = 24 + p / kPerMonth, invoice = 10000 + (p * 3) % kInvoices;
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2023 + month / 12, month % 12 + 1, p % 28 + 1);
    LBenchWriteFile(shared + "/Payments/" + std::to_string(p + 1) + ".dat",
                    std::string("Customer=Customer%20") + std::to_string(invoice % kCustomers) + "&Date=" + date +
                        "&Amount=500&IsRefund=0&PaymentMethod=Cash&InvoiceNumber=" + std::to_string(invoice) +
                        "&InvoiceAmounts=500");
  }
  double keepSeconds = 0;
  {
    LProfile profile;
    if (!profile.Open(shared.c_str())) return 1;
    LRegisterDocumentIndexes();
    const auto start = std::chrono::steady_clock::now();
    if (!KeepInvoicePaymentAmounts(profile)) {
      fprintf(stderr, "the amounts of the invoices could not be kept\n");
      return 1;
    }
    keepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // The server on the first two cores the process may use, ab on the others.
  const std::vector<int> cores = AllowedCores();
  std::vector<int> abCores;
  if (cores.size() > 2) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cores[0], &set);
    CPU_SET(cores[1], &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) abCores.assign(cores.begin() + 2, cores.end());
  }
  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  printf("first opening of the book: the amounts of %d invoices kept from %d payments in %.2f s\n\n", kInvoices,
         kPayments, keepSeconds);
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
    // The whole book ordered by amount, first page: from the figures of the look-up table.
    const std::string byAmount = std::string("/") + list + "?type=recorded&filterperiod=0&filtercustomer=All&iCol=6&bAsc=0";
    Figures oursByAmount;
    if (invoices) oursByAmount = Measure(server.Port(), byAmount, cookie, 20, nullptr);
    double ourRate = 0;
    if (invoices) ourRate = Concurrent("http://127.0.0.1:" + std::to_string(server.Port()) + month, cookie, home, abCores);

    // The views that used to read every document: the whole book with its drafts, the drafts and
    // the recurring templates (of the invoices), the order list by its Quote column; first page.
    struct View {
      const char* what;
      std::string path;
      Figures ours, scanning;
    };
    std::vector<View> views;
    if (invoices) {
      views.push_back({"all: 50,000 invoices and 2,000 drafts by date", "/invoicelist?type=all&filterperiod=0&filtercustomer=All", {}, {}});
      views.push_back({"drafts: 2,000 by amount", "/invoicelist?type=draft&filterperiod=0&filtercustomer=All&iCol=6&bAsc=0", {}, {}});
      views.push_back({"recurring: 2,000 templates", "/invoicelist?type=recurring&filterperiod=0&filtercustomer=All", {}, {}});
    } else {
      views.push_back({"50,000 orders by Quote", "/orderlist?type=recorded&filterperiod=0&filtercustomer=All&iCol=2&bAsc=1", {}, {}});
    }
    for (View& view : views) {
      Measure(server.Port(), view.path, cookie, 0, nullptr);  // the first builds the look-up tables
      view.ours = Measure(server.Port(), view.path, cookie, 10, nullptr);
    }

    // The same page when every document file is read: the look-up table switched off, and the
    // "all" view of this book, which lists the same rows but never from the date order the process
    // keeps of the table.
    LRegisterTableIndex(invoices ? "Invoices" : "Orders", nullptr);
    if (invoices)
      for (const char* table : {"InvoicesDrafts", "InvoicesRecurring"}) LRegisterTableIndex(table, nullptr);
    for (View& view : views) view.scanning = Measure(server.Port(), view.path, cookie, 3, nullptr);
    std::string everyFile = month;
    everyFile.replace(everyFile.find("type=recorded"), 13, "type=all");
    const Figures scanning = Measure(server.Port(), everyFile, cookie, 5, nullptr);
    Figures scanningByAmount;
    if (invoices) {
      std::string everyFileByAmount = byAmount;
      everyFileByAmount.replace(everyFileByAmount.find("type=recorded"), 13, "type=all");
      scanningByAmount = Measure(server.Port(), everyFileByAmount, cookie, 3, nullptr);
    }

    // The peer: nginx serving the same page bytes as a static file.
    LBenchPublishPage(home, "list.html", page);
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
    printf("first request (builds the look-up table): %.1f ms\n", firstMs);
    if (invoices)
      LBenchPrintRow("whole book by amount, page 1, figures vs every file, median ms", oursByAmount.median,
                     scanningByAmount.median, "");
    if (invoices) {
      const double peerRate =
          nginxPort ? Concurrent("http://127.0.0.1:" + std::to_string(nginxPort) + "/list.html", "", home, abCores) : 0;
      LBenchPrintRow(abCores.empty() ? "month, 8 connections, pages/s (server unpinned)"
                                     : "month, 8 connections, server on 2 cores, pages/s",
                     ourRate, peerRate, "target >= 300 pages/s");
    }
    for (const View& view : views)
      LBenchPrintRow((std::string(view.what) + ", page 1, figures vs every file, median ms").c_str(), view.ours.median,
                     view.scanning.median, "");
    printf("\n");
  }

  // The payment list: a month of 1,000 payments and an empty month, through the look-up table,
  // then with it switched off.
  const std::string paymentMonths[2] = {
      "/paymentlist?filterperiod=1&filterdatestart=2026-03-01&filterdateend=2026-03-31&filtercustomer=All",
      "/paymentlist?filterperiod=1&filterdatestart=2030-03-01&filterdateend=2030-03-31&filtercustomer=All"};
  Figures ours[2], scanning[2];
  for (int m = 0; m < 2; ++m) {
    Measure(server.Port(), paymentMonths[m], cookie, 0, nullptr);  // the first builds the look-up table
    ours[m] = Measure(server.Port(), paymentMonths[m], cookie, 30, nullptr);
  }
  LRegisterTableIndex("Payments", nullptr);
  for (int m = 0; m < 2; ++m) scanning[m] = Measure(server.Port(), paymentMonths[m], cookie, 3, nullptr);
  for (int m = 0; m < 2; ++m) {
    printf("payment list, %s month of 20,000 payments (%zu bytes a page)\n", m ? "an empty" : "a 1,000-payment",
           ours[m].bytes);
    printf("%-48s %10s %10s %9s\n", "", "ours", "other", "ratio");
    LBenchPrintRow("month via look-up table vs every file, median ms", ours[m].median, scanning[m].median,
                   m ? "target <= 20 ms" : "target <= 50 ms");
    LBenchPrintRow("month via look-up table vs every file, p99 ms", ours[m].p99, scanning[m].p99, "");
    printf("\n");
  }
  server.Stop();
  LBenchRemoveHome(home);
  return 0;
}
