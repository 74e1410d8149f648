// The options sheet in GTK against its targets: the sheet opened from ShowOptionsSheet until its
// Business page is laid out on screen (target 200 ms), and a switch to another page until that
// page is shown (target 50 ms; each page built and filled from the business's records on its first
// visit, then visited again built), and the document pages each opened for the first time until
// shown (target 200 ms, the slowest of the eight). Peer: the bare paged settings dialog with pages
// of one field each (bench_settings_dialog's figures), here as the same dialog run with the sheet's
// page count.
// The business is a fresh one in a temporary HOME.
#include <benchmark/benchmark.h>
#include <gdk/gdk.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/target_reporter.h"
#include "business/context/profile.h"
#include "options/windows/options_sheet.h"
#include "platform/backend/backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/event_performer.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "tests/ui/window/settings_pages.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

bool Shown(LCocoaView* v) { return v && v->Peer() && v->Peer()->ShownFrame().width > 0; }

struct Soon : LTimerCallback {
  std::function<void()> step;
  void OnTimer(uint64_t) override { step(); }
};

LProfile* g_business = nullptr;

// Runs the sheet once; inside gets the shown sheet and returns the seconds the iteration took.
double RunSheet(LGtkBackend& backend, const std::function<double(LOptionsSheet&, Clock::time_point)>& inside) {
  // The sheet is made by ShowOptionsSheet; the timer finds it as the modal window.
  double took = 0;
  Clock::time_point opened;
  Soon soon;
  soon.step = [&] {
    LOptionsSheet* sheet = nullptr;
    LRunLoopWaitUntil(
        [&] {
          LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
          sheet = modal ? static_cast<LOptionsSheet*>(LWindowOfContentView(modal->ContentView())) : nullptr;
          return sheet && Shown(sheet->PageOfIndex(kOptionsBusiness)->m_scrollView);
        },
        true, 10000);
    gdk_display_sync(gdk_display_get_default());
    took = inside(*sheet, opened);
    sheet->EndDialog(kLCmdCancel);
  };
  backend.AddTimer(0, &soon);
  opened = Clock::now();
  (void)ShowOptionsSheet(*g_business, nullptr, kOptionsBusiness);
  LPumpPendingEvents();
  return took;
}

void EachRun(benchmark::State& state, const std::function<double(LOptionsSheet&, Clock::time_point)>& inside) {
  LGtkBackend backend;
  if (!backend.Usable()) {
    state.SkipWithError("no display");
    return;
  }
  LInstallBackend(&backend);
  for (auto _ : state) state.SetIterationTime(RunSheet(backend, inside));
  LInstallBackend(nullptr);
}

void BM_OptionsSheetOpensGtk(benchmark::State& state) {
  EachRun(state, [](LOptionsSheet&, Clock::time_point opened) { return Seconds(opened); });
}
BENCHMARK(BM_OptionsSheetOpensGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5);

// Visits every other page in order (building and filling each) and back (built); the mean switch.
void BM_OptionsPageSwitchGtk(benchmark::State& state) {
  EachRun(state, [](LOptionsSheet& sheet, Clock::time_point) {
    double took = 0;
    int switches = 0;
    auto visit = [&](int i) {
      LSettingsPage* page = sheet.PageAt(i);
      const auto start = Clock::now();
      sheet.SelectPageOfTreeItem(page->TreeItem());
      LRunLoopWaitUntil([&] { return Shown(page->m_scrollView); }, true, 10000);
      gdk_display_sync(gdk_display_get_default());
      took += Seconds(start);
      ++switches;
    };
    for (int i = 1; i < sheet.PageCount(); ++i) visit(i);
    for (int i = sheet.PageCount() - 2; i >= 0; --i) visit(i);
    return took / switches;
  });
}
BENCHMARK(BM_OptionsPageSwitchGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5);

// Opens each document page of the sheet (Page Layout, Invoice and the six text pages), each built
// and filled from the business's records on this its first visit, until it is shown; the slowest.
void BM_OptionsDocumentPagesOpenGtk(benchmark::State& state) {
  EachRun(state, [](LOptionsSheet& sheet, Clock::time_point) {
    double slowest = 0;
    for (unsigned index : {5u, 7u, 8u, 9u, 10u, 11u, 12u, 13u}) {
      LOptionsPage* page = sheet.PageOfIndex(index);
      if (!page) continue;
      const auto start = Clock::now();
      sheet.SelectPageOfTreeItem(page->TreeItem());
      LRunLoopWaitUntil([&] { return Shown(page->m_scrollView); }, true, 10000);
      gdk_display_sync(gdk_display_get_default());
      slowest = std::max(slowest, Seconds(start));
    }
    return slowest;
  });
}
BENCHMARK(BM_OptionsDocumentPagesOpenGtk)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  char home[] = "/tmp/qm-bench-options-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) unsetenv(name);
  LProfile business;
  if (!business.IsOpen()) return 1;
  g_business = &business;
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    r.Line("options sheet opened, GTK", "BM_OptionsSheetOpensGtk", 200);
    r.Line("options page switch, GTK", "BM_OptionsPageSwitchGtk", 50);
    r.Line("options document page opened (slowest of 8), GTK", "BM_OptionsDocumentPagesOpenGtk", 200);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
