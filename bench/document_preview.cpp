// Benchmark of the document preview: a 200-page invoice (5,000 lines) previewed through its
// launcher in the headless backend (time until page 1 is shown, each page turn, resident memory
// with the preview open), beside pdftoppm rasterizing page 1 of the same invoice's PDF.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "bench/bench_business.h"
#include "bench/target_reporter.h"
#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "graphics/paint_device.h"
#include "layout/document_composers.h"
#include "layout/invoice_page.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/key_values.h"
#include "platform/views/window.h"
#include "windows/preview/document_preview.h"
#include "windows/preview/preview_launchers.h"

namespace {

constexpr int kLines = 5000;

// The CPU seconds this thread has used: the machine is shared, so wall time alone says little.
double ThreadCpuSeconds() {
  timespec t = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string g_home;
std::string g_business;
std::string g_pdf;
LProfile* g_profile = nullptr;

// The business with invoice INV-200 of kLines lines, and the same invoice drawn as a PDF.
bool Prepare() {
  if (g_profile) return true;
  LBenchMakeBusiness(&g_home, &g_business, {"Invoices", "Customers", "Misc"});
  const std::string table = g_business + "/Invoices";
  {
    LDataRecord invoice;
    invoice.Get(table.c_str(), "INV-200");
    invoice.SetInt64("Total", LBenchSetPineBoardLines(invoice, kLines));
    invoice.SetString("Customer", "Ann Baker");
    invoice.SetString("Date", "2099-01-05");
    if (!invoice.Commit()) return false;
  }
  g_profile = new LProfile;
  if (!g_profile->Open(g_business.c_str())) return false;
  LRegisterDocumentComposers();
  g_pdf = g_home + "/invoice.pdf";
  LDocumentJob job;
  job.business = g_profile;
  job.number = "INV-200";
  LPdfPaintDevice device(g_pdf.c_str(), 18, 0, 72);
  if (!device.IsOpen() || !DrawInvoicePages(&device, job)) return false;
  return device.Close();
}

// The preview through the invoice launcher: page 1 shown is the moment the window's modal loop
// has the first page's image made; then, the recording finished, every page turned with Next.
void BM_PreviewInvoice200Pages(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the invoice could not be prepared");
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  LDocumentJob job;
  job.business = g_profile;
  job.number = "INV-200";
  double firstPage = 0, turn = 0, firstPageCpu = 0, turnCpu = 0;
  int resident = 0, pages = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const double startCpu = ThreadCpuSeconds();
    backend.ScriptModalStep([&] {
      LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
      auto* w = window ? dynamic_cast<LDocumentPreviewWindow*>(
                             static_cast<LWindow*>(LWindowOfContentView(window->ContentView())))
                       : nullptr;
      if (!w) return;
      // Page 1 is rastered before the window shows; should it not be, the show timer puts it on
      // screen, with the recording turns that fall before it, as the real clock would run them.
      for (int ms = 0; ms < 200 && w->Canvas().PageImage().IsEmpty(); ++ms) backend.AdvanceMs(1);
      if (w->Canvas().PageImage().IsEmpty()) state.SkipWithError("page 1 is not shown");
      firstPage = LBenchSecondsSince(start);
      firstPageCpu = ThreadCpuSeconds() - startCpu;
      // The rest is recorded a few pages per turn of the main loop before the pages are turned.
      for (int turns = 0; turns < 100000 && !w->RecordingDone(); ++turns) backend.AdvanceMs(20);
      pages = w->PageCount();
      auto turns = std::chrono::steady_clock::now();
      const double turnsCpu = ThreadCpuSeconds();
      for (int i = 1; i < pages; ++i) LHeadlessDriver::ChooseCommand(w, kLCmdPreviewNext);
      turn = pages > 1 ? LBenchSecondsSince(turns) / (pages - 1) : 0;
      turnCpu = pages > 1 ? (ThreadCpuSeconds() - turnsCpu) / (pages - 1) : 0;
      resident = LBenchResidentMb();
      LHeadlessDriver::PressKey(w->m_platformWindow, kLKeysymEscape);
    });
    (void)ShowInvoicePrintPreview(nullptr, job, false, "Invoice", false, false);
    state.SetIterationTime(firstPage);
  }
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);
  state.counters["pages"] = pages;
  state.counters["page1_ms"] = firstPage * 1000;
  state.counters["turn_ms"] = turn * 1000;
  state.counters["page1_cpu_ms"] = firstPageCpu * 1000;
  state.counters["turn_cpu_ms"] = turnCpu * 1000;
  state.counters["RSS_MB"] = resident;
}
BENCHMARK(BM_PreviewInvoice200Pages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The peer: pdftoppm rasterizing page 1 of the same invoice's PDF at the preview's 1x (72 dpi).
void BM_PdftoppmPage1OfTheSamePdf(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the invoice could not be prepared");
  const std::string out = g_home + "/page";
  for (auto _ : state) {
    const double seconds =
        LBenchRunSeconds({"/usr/bin/pdftoppm", "-f", "1", "-l", "1", "-r", "72", "-png", g_pdf, out});
    if (seconds < 0) state.SkipWithError("pdftoppm failed");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_PdftoppmPage1OfTheSamePdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    std::printf(
        "\nTargets (ms; page turns, RSS and the preview thread's CPU are in the counters above: turn_ms 30, RSS_MB "
        "200; pdftoppm runs as a child, so its CPU column is not its own):\n");
    r.Line("200-page invoice, page 1 shown", "BM_PreviewInvoice200Pages", 500, "pdftoppm page 1",
           "BM_PdftoppmPage1OfTheSamePdf");
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  delete g_profile;
  if (!g_home.empty()) LBenchRemoveHome(g_home);
  return 0;
}
