// The supplier list and the bill payment form of a business of 5,000 suppliers and 50,000 bills,
// 5,000 of them the open bills of one supplier, asked by a logged-on session one request at a time
// on 127.0.0.1:
//
//   - the supplier list (200 rows a page, sorted over all 5,000; target: within 100 ms);
//   - the bill payment form's submission, spread over the supplier's oldest open bills (each
//     submission takes the next ones), through the bill payment operation (target: p99 within
//     250 ms);
//   - the peer: nginx serving the same list page's bytes as a static file.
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
#include "foundation/formats/date_time.h"
#include "tests/support/web_client.h"

namespace {

constexpr int kSuppliers = 5000;
constexpr int kBills = 50000;
constexpr int kOpenBills = 5000;

// Supplier 1 is Acme with the open bills; the others share the rest, ten each.
void WriteBook(const std::string& shared) {
  for (const char* folder : {"/Accounts", "/Suppliers", "/Bills", "/BillPayments"}) mkdir((shared + folder).c_str(), 0700);
  LBenchWriteFile(shared + "/Misc/Bill.dat", "AccountsPayable=Payables");
  LBenchWriteFile(shared + "/Accounts/2100.dat", "Description=Payables&Type=2");
  LBenchWriteFile(shared + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  char text[256];
  for (int s = 1; s <= kSuppliers; ++s) {
    const int64_t balance = s == 1 ? int64_t(kOpenBills) * 10000 : 10 * 10000;
    if (s == 1)
      snprintf(text, sizeof text, "Name=Acme&Balance=%lld", static_cast<long long>(balance));
    else
      snprintf(text, sizeof text, "Name=Supplier%%20%d&Balance=%lld&OldestDue=2026-%02d-%02d", s,
               static_cast<long long>(balance), 1 + s % 12, 1 + s % 28);
    LBenchWriteFile(shared + "/Suppliers/" + std::to_string(s) + ".dat", text);
  }
  for (int i = 0; i < kBills; ++i) {
    const int supplier = i < kOpenBills ? 1 : 2 + (i - kOpenBills) / 10;
    if (supplier == 1)
      snprintf(text, sizeof text, "Supplier=Acme&Date=2026-%02d-%02d&Total=10000&AmountPaid=0", 1 + i % 11, 1 + i % 28);
    else
      snprintf(text, sizeof text, "Supplier=Supplier%%20%d&Date=2026-%02d-%02d&Total=10000&AmountPaid=0", supplier,
               1 + i % 11, 1 + i % 28);
    LBenchWriteFile(shared + "/Bills/PRC" + std::to_string(10000 + i) + ".dat", text);
  }
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  std::string home, shared;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  LBenchWriteFile(shared + "/Misc/Options.dat", "Init=1&DefAccount7Number=2100");
  WriteBook(shared);

  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  const std::string& cookie = server.Cookie();
  const std::string token = server.Session().CsrfToken();

  std::string page;
  const LBenchFigures list = LBenchMeasure(server.Port(), 30, 2, [&](int) { return LBenchGet("/supplierlist", cookie); }, &page);

  // Submissions: 10.00 each, spread over Acme's oldest bills that are still open.
  LShortString today;
  LFormatDate(time(nullptr), today);
  const std::string body = std::string("1001=") + today.c_str() +
                           "&1005=0%24Acme&1004=&1002=10.00&1003=0%24Cash&1008=&1007=0%24Bank&submit=Record&csrftoken=" +
                           token;
  std::string reply;
  const LBenchFigures record = LBenchMeasure(server.Port(), 30, 1, [&](int) { return LBenchPost("/billpaymentprop", body, cookie); }, &reply);
  if (reply.find("applybillpayment") == std::string::npos) {
    fprintf(stderr, "the payment was not recorded:\n%.600s\n", reply.c_str());
    return 1;
  }

  LBenchPublishPage(home, "list.html", page);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  LBenchFigures peer;
  if (StartNginx(&nginx, home, &nginxPort)) peer = LBenchMeasure(nginxPort, 30, 2, [&](int) { return LBenchGet("/list.html", ""); }, nullptr);

  printf("supplier pages, 5,000 suppliers and 50,000 bills (%zu bytes a list page)\n", list.bytes);
  printf("%-52s %10s %10s %9s\n", "", "ours", "nginx", "ratio");
  LBenchPrintRow("supplier list vs nginx file, median ms", list.median, peer.median, "target <= 100 ms", 52);
  LBenchPrintRow("supplier list vs nginx file, p99 ms", list.p99, peer.p99, "", 52);
  LBenchPrintRow("bill payment over 5,000 open bills, median ms", record.median, peer.median, "", 52);
  LBenchPrintRow("bill payment over 5,000 open bills, p99 ms", record.p99, peer.p99, "target p99 <= 250 ms", 52);
  server.Stop();
  LBenchRemoveHome(home);
  return 0;
}
