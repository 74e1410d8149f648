// The reconciliation page of a bank account with 20,000 open ledger entries over three years and
// a session's OFX statement of 5,000 lines (half of them matching an entry), asked by a logged-on
// session one request at a time on 127.0.0.1 (target: within 1 s). The page loads the entries
// from the ledger and the reconciliation file, reads the statement and matches it on every
// request. The peer: nginx serving the same page's bytes as a static file.
//
// The figure is the median (and the 99th percentile) of the requests' times; the ratio is ours
// over nginx's.
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/formats/date_time.h"
#include "tests/support/web_client.h"
#include "web/pages/upload_page.h"

namespace {

constexpr int kEntries = 20000;
constexpr int kStatementLines = 5000;

// Entry i on day i % 1,096 from 2022-01-01, of amount 100 + i cents, paid out when i is odd.
void WriteBooks(const std::string& shared, std::string* ofx) {
  for (const char* folder : {"/Accounts"}) mkdir((shared + folder).c_str(), 0700);
  LBenchWriteFile(shared + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  LBenchWriteFile(shared + "/Accounts/3999.dat", "Description=Historical%20Balancing&Type=3");
  LShortString ledger;
  if (!GetLedgerFolder(shared.c_str(), ledger)) abort();
  std::vector<std::string> days;
  for (int y = 2022; y <= 2024; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= LGetDaysInMonth(y, m); ++d) {
        char text[32];
        snprintf(text, sizeof text, "%.4d-%.2d-%.2d", y, m, d);
        days.push_back(text);
      }
  std::map<std::string, std::string> dayText;
  std::string lines;
  for (int i = 0; i < kEntries; ++i) {
    const std::string& day = days[static_cast<size_t>(i) % days.size()];
    const int64_t amount = (i % 2 ? -1 : 1) * (100 + i);
    LShortString reference;
    LFormatShortText(reference, "GJ%d", 10000 + i);
    LLedgerTransaction txn(day.c_str(), reference, "General");
    txn.AddLine("1110", "entry", amount, "bench", "", "");
    txn.AddLine("3999", "entry", -amount, "bench", "", "");
    LStringLongTemplate<char> text;
    for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text);
    dayText[day] += text.c_str();
    // Every eighth entry is on the statement, and as many lines of less than any entry, which
    // the books do not hold.
    if (i % 8 == 0) {
      char row[200];
      const std::string posted = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
      const long long magnitude = amount < 0 ? -amount : amount;
      snprintf(row, sizeof row, "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>%s<TRNAMT>%s%lld.%02lld<FITID>A%d<NAME>Entry %d</STMTTRN>\r\n",
               posted.c_str(), amount < 0 ? "-" : "", magnitude / 100, magnitude % 100, i, i);
      lines += row;
      snprintf(row, sizeof row, "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>%s<TRNAMT>-0.%02d<FITID>B%d<NAME>Card %d</STMTTRN>\r\n",
               posted.c_str(), 50 + i % 50, i, i);
      lines += row;
    }
  }
  for (const auto& [day, text] : dayText) LBenchWriteFile(std::string(ledger.c_str()) + "/" + day + ".csv", text);
  *ofx = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
         "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
         "<CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>77<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>\r\n" +
         lines + "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20241231</LEDGERBAL></STMTRS></STMTTRNRS>"
                 "</BANKMSGSRSV1></OFX>\r\n";
}

}  // namespace

int main() {
  std::string home, shared, ofx;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  WriteBooks(shared, &ofx);

  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  // The session's statement, as the start page keeps it.
  LShortString folder;
  if (!LGetUploadFolder(&folder)) return 1;
  const std::string statement = std::string(folder.c_str()) + "/statement-bench";
  LBenchWriteFile(statement, ofx);
  LWebSession& session = server.Session();
  session.SetValue("BankAccount", "Bank");
  session.SetValue("BSFilePath", statement.c_str());
  session.SetValue("BSFileName", "bench.ofx");
  if (!session.Save()) return 1;

  std::string page;
  const LBenchFigures recon = LBenchMeasure(server.Port(), 10, 1,
                                            [&](int) { return LBenchGet("/recon?date=2024-12-31", server.Cookie()); }, &page);
  size_t rows = 0, ticked = 0;
  for (size_t at = page.find("aria-label='Reconciled'"); at != std::string::npos; at = page.find("aria-label='Reconciled'", at + 1)) {
    ++rows;
    if (page.compare(at + 23, 8, " checked") == 0) ++ticked;
  }
  size_t statementRows = 0;
  for (size_t at = page.find("data-index="); at != std::string::npos; at = page.find("data-index=", at + 1)) ++statementRows;
  if (rows != kEntries || statementRows != kStatementLines || ticked != kStatementLines / 2) {
    fprintf(stderr, "the page shows %zu entries (%zu matched) and %zu statement lines\n", rows, ticked, statementRows);
    return 1;
  }

  LBenchPublishPage(home, "recon.html", page);
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  LBenchFigures peer;
  if (StartNginx(&nginx, home, &nginxPort)) peer = LBenchMeasure(nginxPort, 10, 1, [&](int) { return LBenchGet("/recon.html", ""); }, nullptr);

  printf("reconciliation page, %d open entries and a %d-line statement (%zu bytes a page)\n", kEntries, kStatementLines,
         recon.bytes);
  printf("%-52s %10s %10s %9s\n", "", "ours", "nginx", "ratio");
  LBenchPrintRow("reconciliation page vs nginx file, median ms", recon.median, peer.median, "target <= 1000 ms", 52);
  LBenchPrintRow("reconciliation page vs nginx file, p99 ms", recon.p99, peer.p99, "", 52);
  server.Stop();
  unlink(statement.c_str());
  LBenchRemoveHome(home);
  return 0;
}
