// The bill list and the ledger entry forms of a business of 5,000 suppliers and 50,000 bills over
// four years, asked by a logged-on session one request at a time on 127.0.0.1:
//
//   - the bill list of one month (about 1,000 bills; target: within 100 ms): it reads the bills'
//     figures from the Bills look-up table, not the bill files;
//   - the journal entry form's submission of a two-row entry numbered GJ[AUTO], through the
//     journal entry operation (target: p99 within 50 ms);
//   - the cash transaction form's submission of a cheque payment of one row, numbered PMT[AUTO],
//     through the cash transaction operation (target: p99 within 50 ms);
//   - the peer: nginx serving the same list page's bytes as a static file;
//   - the disk's own floor for a recording: one small file replaced durably in the business's folder
//     (written, synced, renamed, its folder synced), which every recording does at least once, and
//     the processor time a recording takes (server and client of this process together), which
//     tells a busy disk or machine apart from slow code.
//
// Each figure is the median (and the 99th percentile) of the requests' times; the ratio is ours
// over nginx's (over the disk's floor for the recordings).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "foundation/formats/date_time.h"
#include "tests/support/web_client.h"

namespace {

// The processor time of this process so far, in ms.
double CpuMs() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Times count replacements of a 4 KB file in folder, each made durable as the record store makes
// its changes durable: written to a temporary file and synced, renamed over, the folder synced.
LBenchFigures DiskFloor(const std::string& folder, int count) {
  const std::string text(4096, 'x'), temp = folder + "/.floor-temp", target = folder + "/floor.dat";
  std::vector<double> ms;
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < count && dir >= 0; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size()) || fdatasync(fd) != 0 || close(fd) != 0 ||
        rename(temp.c_str(), target.c_str()) != 0 || fsync(dir) != 0)
      break;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  if (dir >= 0) close(dir);
  unlink(target.c_str());
  return {Percentile(ms, 0.5), Percentile(ms, 0.99), 0};
}

constexpr int kSuppliers = 5000;
constexpr int kBills = 50000;

void WriteBook(const std::string& shared) {
  for (const char* folder : {"/Accounts", "/Suppliers", "/Bills"}) mkdir((shared + folder).c_str(), 0700);
  LBenchWriteFile(shared + "/Misc/Bill.dat", "AccountsPayable=Payables");
  LBenchWriteFile(shared + "/Accounts/2100.dat", "Description=Payables&Type=2");
  LBenchWriteFile(shared + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  LBenchWriteFile(shared + "/Accounts/6110.dat", "Description=Rent&Type=5");
  char text[256];
  for (int s = 1; s <= kSuppliers; ++s) {
    snprintf(text, sizeof text, "Name=Supplier%%20%d&Balance=100000", s);
    LBenchWriteFile(shared + "/Suppliers/" + std::to_string(s) + ".dat", text);
  }
  // Bill i is of supplier i % 5,000, dated in month i % 48 from January 2023.
  for (int i = 0; i < kBills; ++i) {
    const int month = i % 48;
    snprintf(text, sizeof text,
             "Supplier=Supplier%%20%d&Date=%d-%02d-%02d&DueDate=%d-%02d-28&Total=10000&AmountPaid=%d", 1 + i % kSuppliers,
             2023 + month / 12, 1 + month % 12, 1 + i % 28, 2023 + month / 12, 1 + month % 12, i % 3 == 0 ? 10000 : 0);
    LBenchWriteFile(shared + "/Bills/PRC" + std::to_string(10000 + i) + ".dat", text);
  }
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  std::string home, shared;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  LBenchWriteFile(shared + "/Misc/Options.dat", "Init=1&DefAccount7Number=2100&TrackTaxPaid=0");
  WriteBook(shared);

  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  const std::string& cookie = server.Cookie();
  const std::string token = server.Session().CsrfToken();

  std::string page;
  const char* month = "/billlist?filterperiod=1&filterdatestart=2025-06-01&filterdateend=2025-06-30&filtersupplier=All";
  const LBenchFigures list = LBenchMeasure(server.Port(), 30, 2, [&](int) { return LBenchGet(month, cookie); }, &page);
  if (page.find("PRC") == std::string::npos) {
    fprintf(stderr, "the bill list shows no bills:\n%.600s\n", page.c_str());
    return 1;
  }

  LShortString today;
  LFormatDate(time(nullptr), today);
  const std::string journal = std::string("1001=") + today.c_str() +
                              "&1002=4%24General&1003=GJ%5BAUTO%5D&1004=Accrual&rowscount=2&2001=0%246110&2002=12.00"
                              "&2003=1%24DR&2004=0%241110&2005=12.00&2006=0%24CR&submit=Record&csrftoken=" +
                              token;
  std::string reply;
  const double entryCpu = CpuMs();
  const LBenchFigures entry =
      LBenchMeasure(server.Port(), 60, 2, [&](int) { return LBenchPost("/journalentry", journal, cookie); }, &reply);
  if (reply.find("window.location") == std::string::npos) {
    fprintf(stderr, "the journal entry was not recorded:\n%.600s\n", reply.c_str());
    return 1;
  }
  const std::string payment = std::string("payment=1&1001=") + today.c_str() +
                              "&1012=0%24Supplier%201&1002=0%24Bank&1003=15.00&1004=PMT%5BAUTO%5D&1005=Rent"
                              "&rowscount=1&2001=0%246110&2002=15.00&2003=1%24None&2004=1%24DR&submit=Record&csrftoken=" +
                              token;
  const double chequeCpu = CpuMs(), entryCpuEach = (chequeCpu - entryCpu) / 62;
  const LBenchFigures cheque =
      LBenchMeasure(server.Port(), 60, 2, [&](int) { return LBenchPost("/cashtxn", payment, cookie); }, &reply);
  const double chequeCpuEach = (CpuMs() - chequeCpu) / 62;
  if (reply.find("window.location") == std::string::npos) {
    fprintf(stderr, "the cheque payment was not recorded:\n%.600s\n", reply.c_str());
    return 1;
  }

  const LBenchFigures floor = DiskFloor(shared + "/Misc", 60);

  chmod((home + "/www").c_str(), 0755);
  LPeerWriteFile(home + "/www/list.html", page.substr(page.find("\r\n\r\n") + 4));
  chmod((home + "/www/list.html").c_str(), 0644);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  LBenchFigures peer;
  if (StartNginx(&nginx, home, &nginxPort)) peer = LBenchMeasure(nginxPort, 30, 2, [&](int) { return LBenchGet("/list.html", ""); }, nullptr);

  printf("ledger pages, 5,000 suppliers and 50,000 bills (%zu bytes a list page)\n", list.bytes);
  printf("%-52s %10s %10s %9s\n", "", "ours", "nginx", "ratio");
  LBenchPrintRow("bill list of one month vs nginx file, median ms", list.median, peer.median, "target <= 100 ms", 52);
  LBenchPrintRow("bill list of one month vs nginx file, p99 ms", list.p99, peer.p99, "", 52);
  printf("%-52s %10s %10s %9s\n", "", "ours", "disk", "ratio");
  LBenchPrintRow("journal entry recorded vs durable file, median ms", entry.median, floor.median, "", 52);
  LBenchPrintRow("journal entry recorded vs durable file, p99 ms", entry.p99, floor.p99, "target p99 <= 50 ms", 52);
  LBenchPrintRow("cheque payment recorded vs durable file, median ms", cheque.median, floor.median, "", 52);
  LBenchPrintRow("cheque payment recorded vs durable file, p99 ms", cheque.p99, floor.p99, "target p99 <= 50 ms", 52);
  printf("%-52s %10.2f %10.2f\n", "processor ms a journal entry / a cheque payment", entryCpuEach, chequeCpuEach);
  server.Stop();
  LBenchRemoveHome(home);
  return 0;
}
