// The customer payment page of a customer with 5,000 open invoices, in a business of 25,000
// invoices of 500 customers, 15,000 payments of the others and 500 customers in its drop-down,
// asked by a logged-on session one request at a time on 127.0.0.1:
//
//   - the form opened to pay one of the customer's invoices (target: within 200 ms);
//   - the form's submission recording a payment spread over the customer's oldest open invoices
//     (each submission takes the next ones), through the business layer's recording;
//   - the peer: nginx serving the same form page's bytes as a static file.
//
// Each figure is the median (and the 99th percentile) of the requests' times; the ratio is ours
// over nginx's.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/support/web_client.h"
#include "web/actions/page_table.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kOpenInvoices = 5000;
constexpr int kOtherInvoices = 20000;
constexpr int kPayments = 15000;
constexpr int kCustomers = 500;

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  std::string home, shared;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  {
    LShortString misc;
    if (!LOpenTable(misc, shared.c_str(), "Misc", "ID")) return 1;
    LDataRecord invoice;
    invoice.Get(misc.c_str(), "Invoice");
    invoice.SetString("AccountsReceivable", "Receivables");
    if (!invoice.Commit()) return 1;
  }
  for (const char* folder : {"/Accounts", "/Customers", "/Invoices", "/Payments"}) mkdir((shared + folder).c_str(), 0700);
  LBenchWriteOpenInvoiceBook(shared, kCustomers, kOpenInvoices + kOtherInvoices, kPayments);

  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  const std::string& cookie = server.Cookie();
  const std::string token = server.Session().CsrfToken();

  // The form opened for one of the customer's invoices (the first request builds the look-up tables).
  std::string page;
  const LBenchFigures form = LBenchMeasure(server.Port(), 50, 2, [&](int) { return LBenchGet("/paymentprop?invid=10000", cookie); }, &page);

  // Submissions: 10.00 each, spread over the oldest invoices that are still open.
  LShortString today;
  LFormatDate(time(nullptr), today);
  const std::string body = std::string("id=&1001=") + today.c_str() +
                           "&1005=1%24Acme&1004=&1002=10.00&1003=0%24Cash&1008=&1007=0%24Bank&submit=Record&csrftoken=" +
                           token;
  std::string reply;
  const LBenchFigures record = LBenchMeasure(server.Port(), 20, 0, [&](int) { return LBenchPost("/paymentprop", body, cookie); }, &reply);
  if (reply.find("window.location") == std::string::npos) {
    fprintf(stderr, "the payment was not recorded:\n%.600s\n", reply.c_str());
    return 1;
  }

  // The peer: nginx serving the same form page as a static file.
  LBenchPublishPage(home, "form.html", page);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  LBenchFigures peer;
  if (StartNginx(&nginx, home, &nginxPort))
    peer = LBenchMeasure(nginxPort, 50, 2, [&](int) { return LBenchGet("/form.html", ""); }, nullptr);

  printf("customer payment page, a customer of 5,000 open invoices (%zu bytes a page)\n", form.bytes);
  printf("%-52s %10s %10s %9s\n", "", "ours", "nginx", "ratio");
  LBenchPrintRow("form opened for an invoice vs nginx file, median ms", form.median, peer.median, "target <= 200 ms", 52);
  LBenchPrintRow("form opened for an invoice vs nginx file, p99 ms", form.p99, peer.p99, "", 52);
  LBenchPrintRow("payment recorded over the oldest invoices, median ms", record.median, peer.median, "target <= 200 ms", 52);
  LBenchPrintRow("payment recorded over the oldest invoices, p99 ms", record.p99, peer.p99, "", 52);
  server.Stop();
  LBenchRemoveHome(home);
  return 0;
}
