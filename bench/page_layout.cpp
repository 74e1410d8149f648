// Benchmarks of the invoice composer: a 2,000-line invoice and a 200-page invoice (5,000 lines)
// written to PDF, beside the office suite's headless converter turning the same lines, as CSV,
// into a PDF (time of each, the ratio, peak resident memory), a one-page invoice, and an invoice
// whose one description is 1 MB of text; a report of 5,000 rows written as a PDF file; an invoice
// log of 10 MB printed on canvas pages (a print stream that keeps the last page only).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "graphics/paint_device.h"
#include "layout/invoice_log_page.h"
#include "layout/invoice_page.h"
#include "layout/report_pages.h"
#include "reports/report_table.h"

namespace {

// Times documents on their way to PDF files or canvas pages, using records stored in a temporary
// business. Setup fills these two paths and writes the shared invoices once; the benchmarks call
// it first, then open a profile on the business and hand it to a job that the drawing code reads.
// Page counts and the office converter's time are taken after the timed loops. The paths stay set
// until main removes the home.
std::string g_home;
std::string g_business;

// Writes invoice number with lines item lines into the business (and the same lines as CSV).
void WriteInvoice(const char* number, int lines, const std::string& csvPath) {
  const std::string table = g_business + "/Invoices";  // outlives the record bound to it
  LDataRecord invoice;
  invoice.Get(table.c_str(), number);
  const int64_t total = LBenchSetPineBoardLines(invoice, lines);
  std::string csv = "Qty,Item,Description,Unit Price,Total\n";
  char text[160];
  for (int i = 1; i <= lines; ++i) {
    snprintf(text, sizeof text, "3,PB22,\"Pine board %d, planed all round, 2400 x 150 x 22 mm\",%d.%02d,%lld.%02lld\n", i,
             (1000 + i) / 100, (1000 + i) % 100, static_cast<long long>(3 * (1000 + i) / 100),
             static_cast<long long>(3 * (1000 + i) % 100));
    csv += text;
  }
  invoice.SetInt64("Total", total);
  invoice.SetString("Customer", "Ann Baker");
  invoice.SetString("Address", "3 Mill Road\r\nLeeds LS1 4AA");
  invoice.SetString("Date", "2099-01-05");
  if (!invoice.Commit()) abort();
  LBenchWriteFile(csvPath, csv);
}

// On Linux ru_maxrss is in kilobytes, hence the division. It is the highest value since the
// process began and never falls, so a benchmark's reading includes peaks left by those run before
// it; filter to a single benchmark to see its own. Child processes such as the converter are not
// counted.
double PeakResidentMb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Gives 0 when pdfinfo is absent or cannot read the file, because awk then prints nothing and
// fscanf finds no number.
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

// Seconds the office suite's headless converter takes for the CSV (0 when it is not installed).
double OfficeSeconds(const std::string& csv) {
  if (access("/usr/bin/soffice", X_OK) != 0) return 0;
  std::string out = g_home + "/office";
  mkdir(out.c_str(), 0700);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  // The child gets a profile folder of its own under the temporary home, so the conversion does
  // not depend on the user's settings or on an instance already running.
  if (child == 0) {
    std::string profile = "-env:UserInstallation=file://" + g_home + "/office-profile";
    execl("/usr/bin/soffice", "soffice", profile.c_str(), "--headless", "--convert-to", "pdf", "--outdir", out.c_str(),
          csv.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit ends the child without running the parent's exit handlers
    // or flushing its copied output buffers, and 127 makes the function return 0.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : 0;
}

// An invoice of one line whose description is a megabyte of text.
void WriteLongInvoice(const char* number) {
  const std::string table = g_business + "/Invoices";
  LDataRecord invoice;
  invoice.Get(table.c_str(), number);
  std::string text;
  while (text.size() < (1 << 20)) text += "Carefully seasoned oak, kiln dried and planed on four sides. ";
  invoice.SetString("Item1Description", text.c_str());
  invoice.SetString("Item1Qty", "1");
  invoice.SetInt("Item1UnitValue", 100);
  invoice.SetInt("ItemCount", 1);
  invoice.SetInt64("Total", 100);
  if (!invoice.Commit()) abort();
}

// The library calls a benchmark function again for repetitions and to choose an iteration count,
// so a non-empty g_home marks the work as done. Invoice numbers equal the line count, except that
// the five-line invoice is "1" and the long description is "1048576"; BM_InvoiceToPdf relies on
// this naming.
void Setup() {
  if (!g_home.empty()) return;
  LBenchMakeBusiness(&g_home, &g_business, {"Invoices", "Misc"});
  // The record is name=value pairs joined by &, with spaces written as %20.
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Harbour%20Lane%20Supplies&Address=12%20Harbour%20Lane");
  WriteInvoice("1", 5, g_home + "/one.csv");
  WriteInvoice("2000", 2000, g_home + "/lines2000.csv");
  WriteInvoice("5000", 5000, g_home + "/lines5000.csv");
  WriteLongInvoice("1048576");
}

// An invoice whose records log holds megabytes of event lines.
void WriteLoggedInvoice(const char* number, size_t megabytes) {
  const std::string table = g_business + "/Invoices";
  LDataRecord invoice;
  invoice.Get(table.c_str(), number);
  std::string log;
  char line[160];
  // Lines are added until the log reaches the size, so it may run over by part of a line. The day
  // stays within 1 to 28, valid in any month, and the running number makes the lines differ.
  for (int i = 0; log.size() < (megabytes << 20); ++i) {
    snprintf(line, sizeof line, "03/%02d/2099 10:%02d Invoice %s was e-mailed to accounts@example.com (%d).\r\n",
             1 + i % 28, i % 60, number, i);
    log += line;
  }
  invoice.SetString("InvLog", log.c_str());
  invoice.SetString("Customer", "Ann Baker");
  if (!invoice.Commit()) abort();
}

void BM_InvoiceLogOnCanvas(benchmark::State& state) {
  Setup();
  const size_t megabytes = static_cast<size_t>(state.range(0));
  const std::string number = "log" + std::to_string(megabytes);
  WriteLoggedInvoice(number.c_str(), megabytes);
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LDocumentJob job;
  job.business = &profile;
  job.number = number.c_str();
  int pages = 0;
  for (auto _ : state) {
    // A new device for each iteration starts the page count from zero, so the counter shows one
    // printing of the log.
    LBitmapPageDevice device(612, 792, 72);
    device.SetPagesKept(1);
    DrawInvoiceLogPage(&device, job);
    pages = device.PageCount();
  }
  state.counters["pages"] = pages;
  state.counters["peak_RSS_MB"] = PeakResidentMb();
}
// The 1 MB log runs before the 10 MB one because peak memory cannot go down; in the other order
// the small log would show the large one's peak.
BENCHMARK(BM_InvoiceLogOnCanvas)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_InvoiceToPdf(benchmark::State& state) {
  Setup();
  const int lines = static_cast<int>(state.range(0));
  std::string number = lines == 5 ? "1" : std::to_string(lines);  // 1048576: the 1 MB description
  std::string csv = g_home + (lines == 5 ? "/one.csv" : "/lines" + number + ".csv");
  std::string path = g_home + "/invoice.pdf";
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LDocumentJob job;
  job.business = &profile;
  job.number = number.c_str();
  double seconds = 0;
  double closing = 0;  // of which finishing, syncing and renaming the file
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    LPdfPaintDevice device(path.c_str(), 1);
    DrawInvoicePages(&device, job);
    auto drawn = std::chrono::steady_clock::now();
    // Closed explicitly so that failure is seen and the finishing work is timed apart from the
    // drawing. The total in seconds includes both.
    if (!device.Close()) state.SkipWithError("the PDF was not written");
    auto end = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(end - start).count();
    closing += std::chrono::duration<double>(end - drawn).count();
  }
  seconds /= static_cast<double>(state.iterations());
  state.counters["close_ms"] = closing * 1000 / static_cast<double>(state.iterations());
  state.counters["pages"] = PdfPages(path);
  state.counters["peak_RSS_MB"] = PeakResidentMb();
  // Only the 2,000 and 5,000 line invoices are compared with the converter.
  if (lines > 5 && lines < 1048576) {
    double office = OfficeSeconds(csv);
    state.counters["office_s"] = office;
    // Above 1 means the composer was faster: 4 s for the converter against 0.5 s here gives 8. It
    // is 0 when the converter gave no time.
    state.counters["ratio"] = office > 0 ? office / seconds : 0;
  }
}
BENCHMARK(BM_InvoiceToPdf)->Arg(5)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_InvoiceToPdf)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_InvoiceToPdf)->Arg(1048576)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// The closing entry ends the list. Rows added below pass five values, in the order of these five
// columns.
const LReportColumn kReportColumns[] = {
    {"Date", 10, 0, kReportAlignLeft, 0},     {"Invoice", 8, 0, kReportAlignLeft, 0},
    {"Customer", 24, 0, kReportAlignLeft, 1}, {"Total", 12, 0, kReportAlignRight, 0},
    {"Balance", 12, 0, kReportAlignRight, 0}, kReportColumnsEnd,
};

// The table is filled once before the loop, so the time is that of writing the file. Row 123 is
// invoice 1123 with $123.23 in both amount columns; the total row is fixed text, not a sum of the
// rows.
void BM_ReportToPdf(benchmark::State& state) {
  Setup();
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LReportTable report(&profile, kReportColumns, true, true);
  report.Title = "Invoices Report";
  report.Subtitle = "01/01/2099 to 12/31/2099";
  char number[32];
  char customer[64];
  char amount[32];
  for (int i = 1; i <= state.range(0); ++i) {
    snprintf(number, sizeof number, "%d", 1000 + i);
    snprintf(customer, sizeof customer, "Customer %d of the harbour", i % 700);
    snprintf(amount, sizeof amount, "$%d.%02d", i % 9000, i % 100);
    report.AddRow(kReportRowData, 0, 0, false, {"03/05/2099", number, customer, amount, amount});
  }
  report.AddRow(kReportRowTotal, 0, 0, true, {"Total", "", "", "$1,234,567.00", "$1,234,567.00"});
  LReportPrintJob job;
  job.business = &profile;
  job.report = &report;
  std::string path = g_home + "/report.pdf";
  for (auto _ : state) {
    if (!WriteReportPdfFile(job, path.c_str())) state.SkipWithError("the PDF was not written");
  }
  state.counters["pages"] = PdfPages(path);
  state.counters["peak_RSS_MB"] = PeakResidentMb();
}
BENCHMARK(BM_ReportToPdf)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Empty when no benchmark that calls Setup has run, for example when a filter matches nothing;
  // there is then no folder to remove.
  if (!g_home.empty()) LBenchRemoveHome(g_home);
  return 0;
}
