// The options sheet in GTK against its targets: the sheet opened from ShowOptionsSheet until its
// Business page is laid out on screen (target 200 ms), and a switch to another page until that
// page is shown (target 50 ms; each page built and filled from the business's records on its first
// visit, then visited again built). Peer: the bare paged settings dialog with pages of one field
// each (bench_settings_dialog's figures), here as the same dialog run with the sheet's page count.
// The document pages the program registers (the Page Styles page among them), each opened on its
// first visit (target 200 ms). The business is a fresh one in a temporary HOME.
#include <benchmark/benchmark.h>
#include <gdk/gdk.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_options_sheet.h"
#include "bench/target_reporter.h"
#include "business/context/profile.h"
#include "platform/backend/backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/associated_data.h"
#include "platform/views/event_performer.h"
#include "platform/views/window.h"
#include "tests/ui/window/settings_pages.h"
#include "windows/options/options_sheet.h"
#include "windows/options/page_styles_page.h"

namespace {

LProfile* g_business = nullptr;

void EachRun(benchmark::State& state, const std::function<double(LOptionsSheet&, LBenchClock::time_point)>& inside) {
  LBenchEachOptionsSheetRun(state, *g_business, kOptionsBusiness, inside);
}

void BM_OptionsSheetOpensGtk(benchmark::State& state) {
  EachRun(state, [](LOptionsSheet&, LBenchClock::time_point opened) { return LBenchSeconds(opened); });
}
BENCHMARK(BM_OptionsSheetOpensGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5);

// Visits every other page in order (building and filling each) and back (built); the mean switch.
void BM_OptionsPageSwitchGtk(benchmark::State& state) {
  EachRun(state, [](LOptionsSheet& sheet, LBenchClock::time_point) {
    double took = 0;
    int switches = 0;
    auto visit = [&](int i) {
      LSettingsPage* page = sheet.PageAt(i);
      const auto start = LBenchClock::now();
      sheet.SelectPageOfTreeItem(page->TreeItem());
      LRunLoopWaitUntil([&] { return LBenchShown(page->m_scrollView); }, true, 10000);
      gdk_display_sync(gdk_display_get_default());
      took += LBenchSeconds(start);
      ++switches;
    };
    for (int i = 1; i < sheet.PageCount(); ++i) visit(i);
    for (int i = sheet.PageCount() - 2; i >= 0; --i) visit(i);
    return took / switches;
  });
}
BENCHMARK(BM_OptionsPageSwitchGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5);

// The document pages (page layout to cheques) the program registers, each opened on its first visit
// (built from its template and filled from the records) until it is on screen; the slowest of them.
void BM_OptionsDocumentPageOpensGtk(benchmark::State& state) {
  EachRun(state, [&state](LOptionsSheet& sheet, LBenchClock::time_point) {
    double slowest = 0;
    for (unsigned index = kOptionsPageLayout; index < kOptionsStatements; ++index) {
      LOptionsPage* page = sheet.PageOfIndex(index);
      if (!page) continue;
      const auto start = LBenchClock::now();
      sheet.SelectPageOfTreeItem(page->TreeItem());
      LRunLoopWaitUntil([&] { return LBenchShown(page->m_scrollView); }, true, 10000);
      gdk_display_sync(gdk_display_get_default());
      slowest = std::max(slowest, LBenchSeconds(start));
    }
    if (slowest == 0) state.SkipWithError("no document page is registered");
    return slowest;
  });
}
BENCHMARK(BM_OptionsDocumentPageOpensGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  char home[] = "/tmp/qm-bench-options-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) unsetenv(name);
  LProfile business;
  if (!business.IsOpen()) return 1;
  g_business = &business;
  LRegisterOptionsPage(kOptionsPageStyles, &LMakePageStylesOptionsPage);
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    r.Line("options sheet opened, GTK", "BM_OptionsSheetOpensGtk", 200);
    r.Line("options page switch, GTK", "BM_OptionsPageSwitchGtk", 50);
    r.Line("options document page opened, slowest, GTK", "BM_OptionsDocumentPageOpensGtk", 200);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
