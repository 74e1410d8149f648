// Benchmarks of the report, quote and supplier statement composers: the invoices report's eight
// columns over 2,389 and 12,000 rows written as the web download's landscape Letter PDF (target:
// 12,000 rows within 1.5 s), each beside the same rows printed to PDF by headless Chromium from the
// report's own HTML and by the office suite's headless converter from the report's own CSV
// (medians of three runs, page counts of all three); a 2,000-line quote written as PDF beside the
// converter on its lines as CSV; a custom report text of a megabyte, in lines and as one unbroken
// run; and the statement of a supplier with 500 rows in a book of 50,000 bills, gathered through
// the bills look-up table beside a scan of every bill.
#include <benchmark/benchmark.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "graphics/paint_device.h"
#include "layout/document_pages.h"
#include "layout/report_pages.h"
#include "layout/supplier_statement_page.h"
#include "reports/report_html.h"
#include "reports/report_table.h"

namespace {

std::string g_home;
std::string g_business;
LProfile g_profile;

constexpr int kReportRows = 12000;
constexpr int kReportQuarterRows = 2389;  // ten weeks of a book of 50,000 invoices
constexpr int kQuoteLines = 2000;
constexpr int kBills = 50000;
constexpr int kBillPayments = 2000;
constexpr int kSuppliers = 250;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

int PdfPages(const std::string& path) {
  std::string command = "pdfinfo '" + path + "' 2>/dev/null | awk '/^Pages:/ {print $2}'";
  FILE* pipe = popen(command.c_str(), "r");
  int pages = 0;
  if (pipe) {
    if (fscanf(pipe, "%d", &pages) != 1) pages = 0;
    pclose(pipe);
  }
  return pages;
}

// The median of three runs of the command (0 when its program is not installed or it fails).
double PeerSeconds(const std::vector<std::string>& argv) {
  if (access(argv[0].c_str(), X_OK) != 0) return 0;
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) {
    const double s = LBenchRunSeconds(argv);
    if (s < 0) return 0;
    runs.push_back(s);
  }
  return Median(runs);
}

// The office suite's headless converter on the CSV; the PDF lands in g_home/office.
double OfficeSeconds(const std::string& csv) {
  const std::string out = g_home + "/office";
  mkdir(out.c_str(), 0700);
  const std::string profile = "-env:UserInstallation=file://" + g_home + "/office-profile";
  return PeerSeconds({"/usr/bin/soffice", profile, "--headless", "--convert-to", "pdf", "--outdir", out, csv});
}

// Headless Chromium printing the HTML file to pdf.
double ChromiumSeconds(const std::string& html, const std::string& pdf) {
  return PeerSeconds({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                      "--disable-background-networking", "--user-data-dir=" + g_home + "/chromium-profile",
                      "--no-pdf-header-footer", "--print-to-pdf=" + pdf, "file://" + html});
}

// The invoices report's column table.
const LReportColumn kInvoiceColumns[] = {
    {"Date", 11, 0, kReportAlignLeft, 0},     {"Invoice", 7, 0, kReportAlignLeft, 0},
    {"Customer", 7, 0, kReportAlignLeft, 1},  {"Salesperson", 11, 0, kReportAlignLeft, 1},
    {"Status", 10, 0, kReportAlignLeft, 0},   {"Shipping", 9, 0, kReportAlignLeft, 0},
    {"Tax", 12, 0, kReportAlignRight, 0},     {"Amount", 10, 0, kReportAlignRight, 1},
    kReportColumnsEnd,
};

void Setup() {
  if (!g_home.empty()) return;
  LBenchMakeBusiness(&g_home, &g_business, {"Bills", "BillPayments", "Suppliers", "Quotes", "Misc"});
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Harbour%20Lane%20Supplies&Address=12%20Harbour%20Lane");
  // The quote, and its lines as CSV.
  std::string quote = "Customer=Ann%20Baker&Date=2099-01-05&ItemCount=" + std::to_string(kQuoteLines);
  std::string csv = "Qty,Item,Description,Unit Price,Total\n";
  char text[256];
  for (int i = 1; i <= kQuoteLines; ++i) {
    snprintf(text, sizeof text,
             "&Item%dDescription=Pine%%20board%%20%d%%20planed%%20all%%20round&Item%dQty=3&Item%dUnitValue=%d"
             "&Item%dCode=PB22",
             i, i, i, i, 1000 + i, i);
    quote += text;
    snprintf(text, sizeof text, "3,PB22,Pine board %d planed all round,%d.%02d,%d.%02d\n", i, (1000 + i) / 100,
             (1000 + i) % 100, 3 * (1000 + i) / 100, 3 * (1000 + i) % 100);
    csv += text;
  }
  LBenchWriteFile(g_business + "/Quotes/Q1.dat", quote);
  LBenchWriteFile(g_home + "/quote.csv", csv);
  // The suppliers; "Timber Mills" has 400 of the bills (March 2026) and 100 of the payments.
  char path[512], body[256];
  for (int s = 0; s < kSuppliers; ++s) {
    snprintf(path, sizeof path, "%s/Suppliers/S%d.dat", g_business.c_str(), s);
    snprintf(body, sizeof body, "Name=%s&Balance=1000", s == 0 ? "Timber%20Mills" : ("Supplier%20" + std::to_string(s)).c_str());
    LBenchWriteFile(path, body);
  }
  for (int i = 0; i < kBills; ++i) {
    const bool ours = i % (kBills / 400) == 0;
    snprintf(path, sizeof path, "%s/Bills/B%d.dat", g_business.c_str(), 100000 + i);
    snprintf(body, sizeof body, "Supplier=%s&Date=2026-%02d-%02d&Total=%d&SupplierPO=PO%d",
             ours ? "Timber%20Mills" : ("Supplier%20" + std::to_string(1 + i % (kSuppliers - 1))).c_str(),
             ours ? 3 : 1 + i % 12, 1 + i % 28, 1000 + i % 977, i);
    LBenchWriteFile(path, body);
  }
  for (int i = 0; i < kBillPayments; ++i) {
    const bool ours = i % (kBillPayments / 100) == 0;
    snprintf(path, sizeof path, "%s/BillPayments/P%d.dat", g_business.c_str(), 10000 + i);
    snprintf(body, sizeof body, "Supplier=%s&Date=2026-%02d-%02d&Amount=%d&PayRefNumber=R%d",
             ours ? "Timber%20Mills" : ("Supplier%20" + std::to_string(1 + i % (kSuppliers - 1))).c_str(),
             ours ? 3 : 1 + i % 12, 1 + i % 28, 500 + i % 311, i);
    LBenchWriteFile(path, body);
  }
  if (!g_profile.Open(g_business.c_str())) abort();
}

void BM_ReportPagesToPdf(benchmark::State& state) {
  Setup();
  LBenchWriteFile(g_business + "/Misc/Options.dat", "PaperSize=1");  // Letter
  LReportTable report(&g_profile, kInvoiceColumns, true, true);
  report.Title = "Invoices Report";
  report.SubtitleLabel = "Period:";
  report.Subtitle = "01/01/2022 to 03/11/2022";
  report.Landscape = true;
  static const char* const statuses[] = {"Paid", "Not Paid", "Partially Paid"};
  char date[16], number[32], customer[64], amount[32];
  const int rowCount = static_cast<int>(state.range(0));
  for (int i = 0; i < rowCount; ++i) {
    snprintf(date, sizeof date, "2022-%02d-%02d", 1 + i * 12 / rowCount, 1 + i % 28);
    snprintf(number, sizeof number, "%d", 10000 + i);
    snprintf(customer, sizeof customer, "Customer %d", 1 + i % 200);
    snprintf(amount, sizeof amount, "$%d.%02d", 10 + i * 7919 % 9000, i % 100);
    report.AddRow(kReportRowData, 0, 0, false,
                  {date, number, customer, i % 5 ? "Ann Baker" : "", statuses[i % 3], "$0.00", "$0.00", amount});
  }
  report.AddTotalRow({"Total", "", "", "", "", "", "$0.00", "$12,345,678.00"});
  LReportPrintJob job;
  job.business = &g_profile;
  job.report = &report;
  const std::string path = g_home + "/report.pdf";
  std::vector<double> runs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!WriteBrowserReportPdfFile(job, path.c_str())) state.SkipWithError("the PDF was not written");
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const double ours = Median(runs);
  state.counters["median_s"] = ours;
  state.counters["pages"] = PdfPages(path);
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;  // the whole program's, books included

  // The peers on the report's own CSV and HTML.
  const std::string stem = g_home + "/invoices" + std::to_string(rowCount);
  if (!report.WriteCsvFile((stem + ".csv").c_str())) state.SkipWithError("the CSV was not written");
  LLongString html;
  html.Append("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>");
  WriteReportHtml(report, html);
  html.Append("</body></html>");
  LBenchWriteFile(stem + ".html", html.c_str());
  const double office = OfficeSeconds(stem + ".csv");
  const double chromium = ChromiumSeconds(stem + ".html", stem + "-chromium.pdf");
  state.counters["office_median_s"] = office;
  state.counters["office_pages"] = office > 0 ? PdfPages(g_home + "/office/invoices" + std::to_string(rowCount) + ".pdf") : 0;
  state.counters["chromium_median_s"] = chromium;
  state.counters["chromium_pages"] = chromium > 0 ? PdfPages(stem + "-chromium.pdf") : 0;
  state.counters["ours_per_chromium"] = chromium > 0 ? ours / chromium : 0;
  unlink((g_business + "/Misc/Options.dat").c_str());
}
BENCHMARK(BM_ReportPagesToPdf)->Arg(kReportQuarterRows)->Arg(kReportRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_QuoteToPdf(benchmark::State& state) {
  Setup();
  LDocumentJob job;
  job.business = &g_profile;
  job.number = "Q1";
  const std::string path = g_home + "/quote.pdf";
  std::vector<double> runs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!WriteDocumentPdfFile(LDocumentOutputKind::kQuote, job, path.c_str())) state.SkipWithError("the PDF was not written");
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const double ours = Median(runs);
  const double office = OfficeSeconds(g_home + "/quote.csv");
  state.counters["median_s"] = ours;
  state.counters["office_median_s"] = office;
  state.counters["ratio"] = office > 0 && ours > 0 ? office / ours : 0;
  state.counters["pages"] = PdfPages(path);
}
BENCHMARK(BM_QuoteToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// A custom report text of the given kilobytes: lines of words, or one run without a break.
void BM_CustomReportToPdf(benchmark::State& state) {
  Setup();
  const size_t bytes = static_cast<size_t>(state.range(0)) << 10;
  const bool unbroken = state.range(1) != 0;
  std::string text;
  while (text.size() < bytes) text += unbroken ? "xxxxxxxxxx" : "Shelf 12, bay 4: 36 boards of pine, 2400 mm\n";
  LCustomReportJob job;
  job.business = &g_profile;
  job.text = text.c_str();
  const std::string path = g_home + "/custom.pdf";
  for (auto _ : state) {
    if (!WriteCustomReportPdfFile(job, path.c_str())) state.SkipWithError("the PDF was not written");
  }
  state.counters["pages"] = PdfPages(path);
}
BENCHMARK(BM_CustomReportToPdf)->Args({1024, 0})->Args({1024, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

LSupplierStatementJob TimberJob() {
  LSupplierStatementJob job;
  job.business = &g_profile;
  job.supplier = "S0";
  job.periodFlag = 1;
  LParseDateTime(&job.periodStart, "2026-03-01", "00:00:00");
  LParseDateTime(&job.periodEnd, "2026-03-31", "23:59:59");
  return job;
}

void BM_SupplierStatementByLookup(benchmark::State& state) {
  Setup();
  LDataRecord supplier;
  (void)LDataRecord::ReadFile(g_profile.m_suppliers->Folder(), "S0", &supplier);
  const LSupplierStatementJob job = TimberJob();
  SupplierStatementData data;
  size_t rows = 0;
  {
    LReportTable first(&g_profile, SupplierStatementColumns(), true, true);
    GatherSupplierStatement(job, supplier, first, &data);  // the first look-up builds the look-up table
  }
  for (auto _ : state) {
    LReportTable table(&g_profile, SupplierStatementColumns(), true, true);
    GatherSupplierStatement(job, supplier, table, &data);
    rows = table.ListedRowCount();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SupplierStatementByLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What a statement costs that reads every bill and every bill payment to find the supplier's.
void BM_SupplierStatementByScan(benchmark::State& state) {
  Setup();
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const char* table : {"Bills", "BillPayments"}) {
      LShortString supplier, folder;
      if (!g_profile.m_dataStore->TablePath(folder, table)) abort();
      LDataTableScan scan(folder.c_str());
      for (; scan.Record().IsBound(); scan.Next()) {
        scan.Record().GetString("Supplier", "", supplier);
        if (strcasecmp(supplier.c_str(), "Timber Mills") == 0) ++found;
      }
    }
  }
  state.counters["records"] = static_cast<double>(found);
}
BENCHMARK(BM_SupplierStatementByScan)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_home.empty()) LBenchRemoveHome(g_home);
  return 0;
}
