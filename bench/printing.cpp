// Benchmarks of printing and the print preview: a 200-page report printed to a real IPP printer
// (ippeveprinter on loopback) through LPrintDocumentPages, beside the drawing alone (the same
// pages into the printer device's PDF) and beside ipptool sending that same PDF and waiting for
// the job (the floor of the sending); and the preview of 200 pages in the headless backend: the
// time until page 1 is shown, each page turn, and the resident memory with the preview open.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_business.h"
#include "graphics/print.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "tests/graphics/report_page.h"
#include "tests/support/ipp_printer.h"
#include "ui/window/print_preview.h"

namespace {

constexpr int kPages = 200;

class Report : public LPrintPageSource {
 public:
  void Draw(LCanvasPageDevice* device) override {
    for (int page = 1; page <= kPages; ++page) {
      device->BeginPage();
      LDrawReportPage(device->m_context, static_cast<float>(device->m_pageWidth),
                      static_cast<float>(device->m_pageHeight), 1.0f, page);
      device->EndPage();
    }
  }
};

class Panel : public LPrintPanel {
 public:
  bool Run(LWindow*, const LPrintPanelRequest&, LPrintPanelAnswer* answer) override {
    answer->destination = uri;
    answer->paperName = "iso_a4_210x297mm";
    answer->firstPage = 1;
    answer->lastPage = kPages;
    return true;
  }
  std::string uri;
};

LTestIppPrinter* g_printer = nullptr;
std::string g_folder;

bool StartPrinter() {
  if (g_printer) return true;
  if (!LTestIppPrinter::Available()) return false;
  char folder[] = "/tmp/qmbench-print.XXXXXX";
  if (!mkdtemp(folder)) return false;
  g_folder = folder;
  g_printer = new LTestIppPrinter;
  return g_printer->Start(g_folder);
}

void BM_Print200PagesToIppPrinter(benchmark::State& state) {
  if (!StartPrinter()) {
    state.SkipWithError("needs root and ippeveprinter, avahi-daemon, dbus-daemon");
    return;
  }
  Panel panel;
  panel.uri = g_printer->Uri();
  LSetPrintPanel(&panel);
  Report report;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    LPrintSettings settings;
    if (!LPrintDocumentPages(nullptr, &settings, &report)) state.SkipWithError(settings.m_failure.c_str());
    state.SetIterationTime(LBenchSecondsSince(start));
  }
  LSetPrintPanel(nullptr);
}
BENCHMARK(BM_Print200PagesToIppPrinter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The drawing alone: the same pages into the printer device's PDF, nothing sent.
void BM_Draw200PagesForThePrinter(benchmark::State& state) {
  Report report;
  for (auto _ : state) {
    LPrinterPaintDevice device;
    if (!device.Open(595.276, 841.89, 18, 18, 559.276, 805.89, 1, kPages)) state.SkipWithError("no print file");
    report.Draw(&device);
    if (!device.Finish()) state.SkipWithError("the print file was not written");
  }
}
BENCHMARK(BM_Draw200PagesForThePrinter)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// ipptool sending the PDF that the printer device wrote (Print-Job; its waiting variant polls
// every few seconds, which would measure its own pause, not the printer).
void BM_IpptoolSendsTheSamePdf(benchmark::State& state) {
  if (!StartPrinter()) {
    state.SkipWithError("needs root and ippeveprinter, avahi-daemon, dbus-daemon");
    return;
  }
  Report report;
  LPrinterPaintDevice device;
  if (!device.Open(595.276, 841.89, 18, 18, 559.276, 805.89, 1, kPages)) return state.SkipWithError("no print file");
  report.Draw(&device);
  if (!device.Finish()) return state.SkipWithError("the print file was not written");
  std::string pdf = g_folder + "/same.pdf";
  if (!LPeerRun({"cp", device.Path(), pdf})) return state.SkipWithError("copy failed");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!LPeerRun({"ipptool", "-f", pdf, "-d", "filetype=application/pdf", g_printer->Uri(),
                   "/usr/share/cups/ipptool/print-job.test"})) {
      state.SkipWithError("ipptool failed");
    }
    state.SetIterationTime(LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_IpptoolSendsTheSamePdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The preview window as the user first sees it: built, with page 1 recorded and rastered; the
// moment its creation returns is the moment it shows.
class TimedPreview : public LPrintPreviewWindow {
 public:
  using LPrintPreviewWindow::LPrintPreviewWindow;
  void OnCreate() override {
    LPrintPreviewWindow::OnCreate();
    shown = std::chrono::steady_clock::now();
  }
  std::chrono::steady_clock::time_point shown;
};

// The preview window over 200 pages: time to page 1 shown (window built, page 1 recorded and
// rastered; the other pages are recorded after it), mean page turn once all are recorded, and
// the resident memory with the preview open.
void BM_Preview200Pages(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  Report report;
  double firstPage = 0;
  double turn = 0;
  int resident = 0;
  for (auto _ : state) {
    TimedPreview w(&report, 0, true);
    auto start = std::chrono::steady_clock::now();
    backend.ScriptModalStep([&] {
      firstPage = std::chrono::duration<double>(w.shown - start).count();
      auto turns = std::chrono::steady_clock::now();
      for (int i = 1; i < kPages; ++i) LHeadlessDriver::ChooseCommand(&w, kLCmdPreviewNext);
      turn = LBenchSecondsSince(turns) / (kPages - 1);
      resident = LBenchResidentMb();
      w.EndDialog(kLCmdCancel);
    });
    w.Show(nullptr);
    state.SetIterationTime(firstPage);
  }
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);
  state.counters["page1_ms"] = firstPage * 1000;
  state.counters["turn_ms"] = turn * 1000;
  state.counters["RSS_MB"] = resident;
}
BENCHMARK(BM_Preview200Pages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_printer;
  if (!g_folder.empty()) LPeerRun({"rm", "-rf", g_folder});
  return 0;
}
