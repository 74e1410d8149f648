// The journal view in the books of 1,000,000 postings over three years (bench/ledger_books.h),
// asked by a logged-on session one request at a time on 127.0.0.1:
//
//   - the journal view page of one month (about 28,000 lines read, sorted and paged; the page
//     shows the first of them; target: within 200 ms); its peer is nginx serving the same page's
//     bytes as a static file;
//   - the CSV export of one year (about 333,000 lines) beside `hledger reg -O csv` over the same
//     year of the same books' journal (target: at least 2x faster), both as whole answers.
//
// Each figure is the median (and the 99th percentile) of the runs; the ratio is ours over the
// peer's for the page, the peer's over ours for the export.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "bench/ledger_books.h"
#include "business/ledger/ledger_files.h"
#include "tests/support/web_client.h"

namespace {

constexpr int64_t kPostings = 1000000;

double Seconds(const std::vector<std::string>& argv, const std::string& folder) {
  const auto start = std::chrono::steady_clock::now();
  const std::string out = RunCapture(argv, folder);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out.empty() ? -1 : took;
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  std::string home, shared;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  const LBenchBooks books = LBenchMakeBooks(kPostings, [&](const std::vector<std::string>& argv) { RunCapture(argv, home); });
  // The generated books become the web business's: its ledger and its chart of accounts.
  LShortString from, to, fromTable, toTable;
  if (!GetLedgerFolder(books.folder.c_str(), from) || !GetLedgerFolder(shared.c_str(), to) ||
      !LOpenTable(fromTable, books.folder.c_str(), "Accounts", "ID") || !LOpenTable(toTable, shared.c_str(), "Accounts", "ID"))
    return 1;
  RunCapture({"/bin/rm", "-rf", to.c_str(), toTable.c_str()}, home);
  if (rename(from.c_str(), to.c_str()) != 0 || rename(fromTable.c_str(), toTable.c_str()) != 0) return 1;

  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  const std::string& cookie = server.Cookie();
  std::string page;
  const LBenchFigures month = LBenchMeasure(
      server.Port(), 20, 2, [&](int) { return LBenchGet("/viewjournal?period=0&start=2023-06-01&end=2023-06-30", cookie); },
      &page);
  size_t rows = 0;
  for (size_t at = page.find("journalentry?type="); at != std::string::npos; at = page.find("journalentry?type=", at + 1)) ++rows;
  if (rows < 100) {
    fprintf(stderr, "the month shows %zu lines\n", rows);
    return 1;
  }
  const std::string token = server.Session().CsrfToken();
  std::string csv;
  const LBenchFigures year = LBenchMeasure(
      server.Port(), 5, 1,
      [&](int) { return LBenchPost("/jvexprt?type=All&start=2023-01-01&end=2023-12-31", "csrftoken=" + token, cookie); },
      &csv);

  std::vector<double> tool;
  for (int run = 0; run < 3; ++run)
    tool.push_back(Seconds({"/usr/bin/hledger", "-f", books.journal, "reg", "-O", "csv", "-b", "2023-01-01", "-e", "2024-01-01"},
                           home) * 1000);
  const double hledger = Percentile(tool, 0.5);

  LBenchPublishPage(home, "journal.html", page);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  LBenchFigures peer;
  if (StartNginx(&nginx, home, &nginxPort))
    peer = LBenchMeasure(nginxPort, 20, 2, [&](int) { return LBenchGet("/journal.html", ""); }, nullptr);

  printf("journal view, %lld postings (%zu lines and %zu bytes on a month's first page; %zu bytes a year's CSV)\n",
         static_cast<long long>(kPostings), rows, month.bytes, year.bytes);
  printf("%-52s %10s %10s %9s\n", "", "ours", "peer", "ratio");
  LBenchPrintRow("month's page vs nginx file, median ms", month.median, peer.median, "target <= 200 ms", 52);
  LBenchPrintRow("month's page vs nginx file, p99 ms", month.p99, peer.p99, "", 52);
  printf("%-52s %10.2f %10.2f %9.2f   %s\n", "year's CSV export vs hledger reg -O csv, median ms", year.median, hledger,
         year.median > 0 ? hledger / year.median : 0.0, "target: hledger / ours >= 2");
  server.Stop();
  LBenchRemoveHome(home);
  return 0;
}
