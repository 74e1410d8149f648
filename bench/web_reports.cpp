// Report and document downloads of the web pages, asked by a logged-on session on 127.0.0.1 one
// request at a time:
//
//   - the invoices report of 10,000 invoices (about 200 landscape pages) built and sent as a PDF
//     (target: within 2 s), beside LibreOffice headless converting the same report's CSV download
//     to PDF (`soffice --convert-to pdf`; target: ours at least 5x faster);
//   - one invoice's PDF download, 200 times (target: 99th percentile within 300 ms);
//   - the consolidated balance sheet over five businesses of 200,000 postings each, as CSV and as
//     PDF (target: within 500 ms).
//
// Medians (and 99th percentiles) of the runs are printed with the peer's figure and the ratio.
//
//   bench_web_reports; QM_WEB_REPORTS_BENCH_POSTINGS=N makes smaller consolidated books,
//   QM_WEB_REPORTS_BENCH_RUNS=N sets the runs of the report and the consolidation (5).
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "bench/ledger_books.h"
#include "foundation/text/string.h"
#include "layout/document_composers.h"
#include "tests/support/web_client.h"

namespace {

constexpr int kInvoices = 10000;
constexpr int kCustomers = 50;

int EnvInt(const char* name, int fallback) {
  const char* text = getenv(name);
  return text && *text ? atoi(text) : fallback;
}

std::string BodyOf(const std::string& reply) {
  const size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

// Stores a report parameter text in the benchmark's session, as the parameter pages do.
void SetSessionValue(LBenchSalesServer& server, const char* name, const std::string& value) {
  server.Session().SetValue(name, value.c_str());
  if (!server.Session().Save()) {
    fprintf(stderr, "the session could not be saved\n");
    exit(1);
  }
}

// The number after "Pages:" in pdfinfo's answer for the file at path.
int PdfPages(const std::string& path, const std::string& folder) {
  const std::string info = RunCapture({"/usr/bin/pdfinfo", path}, folder);
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : atoi(info.c_str() + at + 6);
}

// The invoices of the report, spread over the days of one year and the customers.
void WriteInvoices(const std::string& business) {
  LBenchWriteSalesBusiness(business, 0, kCustomers, 2);
  char text[256];
  for (int n = 0; n < kInvoices; ++n) {
    snprintf(text, sizeof text,
             "Customer=C%d&Date=2025-%02d-%02d&ItemCount=1&Item1Code=I1&Item1Desc=Item&Item1Qty=1&"
             "Item1UnitValue=%d&Total=%d&Status=0&SubTotal=%d",
             n % kCustomers, 1 + n % 12, 1 + n % 28, 1000 + n % 9000, 1083 + n % 9000, 1000 + n % 9000);
    LBenchWriteFile(business + "/Invoices/" + std::to_string(10000 + n) + ".dat", text);
  }
  LBenchWriteFile(business + "/Misc/Invoice.dat", "Number=" + std::to_string(10000 + kInvoices));
}

}  // namespace

int main() {
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  const int runs = EnvInt("QM_WEB_REPORTS_BENCH_RUNS", 5);
  const int64_t postings = EnvInt("QM_WEB_REPORTS_BENCH_POSTINGS", 200000);
  std::string home, shared;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  for (const char* table : {"Invoices", "Customers", "Items", "Accounts", "Misc"})
    mkdir((shared + "/" + table).c_str(), 0700);
  WriteInvoices(shared);
  LRegisterDocumentComposers();

  // Five businesses of generated books: one made, four copies of it, each named and opened to
  // the web account, each with its balances rebuilt as a user would.
  const LBenchBooks books = LBenchMakeBooks(postings, [&](const std::vector<std::string>& argv) { RunCapture(argv, home); });
  std::vector<std::string> folders = {books.folder};
  for (int b = 1; b < 5; ++b) {
    folders.push_back(books.folder + "-" + std::to_string(b));
    RunCapture({"/bin/cp", "-a", books.folder, folders.back()}, home);
  }
  std::string profiles = "\"Main Books\",";
  for (size_t b = 0; b < folders.size(); ++b) {
    const std::string name = "Books " + std::to_string(b + 1);
    LShortString misc;
    if (!LOpenTable(misc, folders[b].c_str(), "Misc", "ID")) return 1;
    LDataRecord company;
    company.Get(misc.c_str(), "Company");
    company.SetString("Name", name.c_str());
    if (!company.Commit() || LBenchRebuildBalances(folders[b].c_str()) != 0) return 1;
    profiles += "\"" + name + "\",";
  }
  {
    LShortString table;
    if (!LOpenWebAccountsTable(table)) return 1;
    LDataRecord account;
    account.Get(table.c_str(), "clerk@example.com");
    account.SetString("Profiles", profiles.c_str());
    if (!account.Commit()) return 1;
  }

  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  const std::string& cookie = server.Cookie();
  // The download of path after the session value name was set to value, as a parameter page does.
  auto measure = [&](const char* name, const std::string& value, const char* path, std::string* reply) {
    SetSessionValue(server, name, value);
    return LBenchMeasure(server.Port(), runs, 1, [&](int) { return LBenchGet(path, cookie); }, reply);
  };

  // ---- The invoices report of 10,000 rows ----
  std::string period = "bShowSecondPeriodGroup=0&bShowWithCustomerList=1&periodStart=2025-01-01&"
                       "periodEnd=2025-12-31&sortColumn=0&sortAscending=1&iCustomers=" +
                       std::to_string(kCustomers) + "&";
  for (int c = 0; c < kCustomers; ++c) period += "multiCus" + std::to_string(c) + "=C" + std::to_string(c) + "&";
  period += "customer=&account=&reportType=3&profile=";
  std::string csvReply;
  const LBenchFigures csv = measure("periodReport", "outputType=csv&" + period, "/generatereportperiod", &csvReply);
  const std::string csvPath = home + "/invoices.csv";
  LBenchWriteFile(csvPath, BodyOf(csvReply));
  std::string pdfReply;
  const LBenchFigures pdf = measure("periodReport", "outputType=pdf&" + period, "/generatereportperiod", &pdfReply);
  const std::string pdfPath = home + "/ours.pdf";
  LBenchWriteFile(pdfPath, BodyOf(pdfReply));
  if (pdfReply.find("Content-Type: application/pdf") == std::string::npos) {
    fprintf(stderr, "the report was not a PDF:\n%.600s\n", pdfReply.c_str());
    return 1;
  }
  const int ourPages = PdfPages(pdfPath, home);

  // LibreOffice converting the same CSV, a fresh profile folder made once before the timed runs.
  const std::string officeProfile = "-env:UserInstallation=file://" + home + "/office-profile";
  const std::string outDir = home + "/office";
  mkdir(outDir.c_str(), 0700);
  const std::vector<std::string> office = {"/usr/bin/soffice", officeProfile, "--headless", "--convert-to", "pdf",
                                           "--outdir", outDir, csvPath};
  (void)LBenchRunSeconds(office);
  std::vector<double> officeMs;
  for (int i = 0; i < runs; ++i) {
    const double seconds = LBenchRunSeconds(office);
    if (seconds < 0) {
      fprintf(stderr, "soffice did not convert the CSV\n");
      officeMs.clear();
      break;
    }
    officeMs.push_back(seconds * 1000);
  }
  const double officeMedian = officeMs.empty() ? 0 : LBenchMedian(officeMs);
  const int officePages = officeMs.empty() ? 0 : PdfPages(outDir + "/invoices.pdf", home);

  // ---- One document's PDF ----
  std::string invoiceReply;
  const LBenchFigures invoice = LBenchMeasure(
      server.Port(), 200, 3,
      [&](int i) { return LBenchGet("/generatepdf?type=1&key=" + std::to_string(10000 + i * 37 % kInvoices), cookie); },
      &invoiceReply);
  if (invoiceReply.find("Content-Type: application/pdf") == std::string::npos) {
    fprintf(stderr, "the invoice was not a PDF:\n%.600s\n", invoiceReply.c_str());
    return 1;
  }

  // ---- The consolidated balance sheet ----
  std::string cons = "type=0&periodDate=2024-12-31&profile=&prCount=5";
  for (size_t b = 0; b < folders.size(); ++b) {
    LLongString pair;
    const int d = static_cast<int>(b);
    pair.AppendFormat("&path%d=%U&rate%d=1.%d", d, folders[b].c_str(), d, d + 1);
    cons += pair.c_str();
  }
  std::string consReply;
  const LBenchFigures consCsv = measure("consReport", "outputType=csv&" + cons, "/generateconsreport", &consReply);
  if (consReply.find("filename=\"balance.csv\"") == std::string::npos) {
    fprintf(stderr, "the consolidated balance sheet was not a file:\n%.600s\n", consReply.c_str());
    return 1;
  }
  size_t consLines = 0;
  for (char c : BodyOf(consReply)) consLines += c == '\n';
  const LBenchFigures consPdf = measure("consReport", "outputType=pdf&" + cons, "/generateconsreport", &consReply);
  server.Stop();

  printf("\nweb report downloads, medians in ms over %d runs (%lld postings in each of 5 businesses)\n", runs,
         static_cast<long long>(postings));
  printf("%-48s %10s %10s %9s   %s\n", "", "ours", "peer", "ratio", "target");
  LBenchPrintRow("invoices report, 10,000 rows, PDF", pdf.median, officeMedian,
                 "ours <= 2000 ms; soffice / ours >= 5");
  printf("  pages: ours %d, soffice's %d; soffice / ours = %.1f; p99 ours %.1f ms; CSV download %.1f ms\n", ourPages,
         officePages, pdf.median > 0 ? officeMedian / pdf.median : 0.0, pdf.p99, csv.median);
  LBenchPrintRow("invoice PDF download (200 runs), p99", invoice.p99, 0, "p99 <= 300 ms");
  printf("  median %.1f ms, %zu bytes\n", invoice.median, invoice.bytes);
  LBenchPrintRow("consolidated balance sheet, 5 businesses, CSV", consCsv.median, 0, "<= 500 ms");
  LBenchPrintRow("consolidated balance sheet, 5 businesses, PDF", consPdf.median, 0, "<= 500 ms");
  printf("  %zu CSV lines; p99 CSV %.1f ms, PDF %.1f ms\n", consLines, consCsv.p99, consPdf.p99);
  LBenchRemoveHome(home);
  return 0;
}
