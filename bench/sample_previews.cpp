// The options sheet's document previews and document pages in GTK against their targets: a preview
// command of the sheet (its built pages saved, the sample built in memory, its preview window made
// and its first page drawn) until the preview window is on screen with its page (target 300 ms;
// the statement, the invoice and the cheque), and the sheet opened at each document page (the
// cheque and statement pages, and the other document pages where the sheet has them) until that
// page is laid out on screen (target 200 ms). The business is a fresh one in a temporary HOME.
#include <benchmark/benchmark.h>
#include <gdk/gdk.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <string>

#include "bench/bench_options_sheet.h"
#include "bench/target_reporter.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "layout/document_composers.h"
#include "options/sample_documents.h"
#include "platform/backend/backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/associated_data.h"
#include "platform/views/event_performer.h"
#include "platform/views/window.h"
#include "windows/options/options_sheet.h"
#include "windows/options/sample_previews.h"
#include "windows/preview/document_preview.h"

namespace {

LProfile* g_business = nullptr;
const LOptionsSheet* g_pages = nullptr;  // which indexes the sheet has

void BenchEachRun(benchmark::State& state, unsigned index,
                  const std::function<double(LOptionsSheet&, LBenchClock::time_point)>& inside) {
  LBenchEachOptionsSheetRun(state, *g_business, index, inside);
}

// The sheet's preview command of kind, from the Statements page, until the preview shows its page.
void BM_SamplePreviewGtk(benchmark::State& state, LSampleKind kind) {
  BenchEachRun(state, kOptionsStatements, [&](LOptionsSheet& sheet, LBenchClock::time_point) {
    double took = 0;
    LBenchClock::time_point start;
    LBenchSoon shown;
    shown.step = [&] {
      LDocumentPreviewWindow* preview = nullptr;
      LRunLoopWaitUntil(
          [&] {
            preview = dynamic_cast<LDocumentPreviewWindow*>(LBenchModalWindow());
            return preview && preview->PageCount() > 0 && preview->m_platformWindow &&
                   preview->m_platformWindow->IsVisible();
          },
          true, 10000);
      gdk_display_sync(gdk_display_get_default());
      took = LBenchSeconds(start);
      if (preview) preview->EndDialog(kLCmdCancel);
    };
    LGetBackend()->AddTimer(0, &shown);
    start = LBenchClock::now();
    if (kind == LSampleKind::kCheck) {
      (void)ShowSamplePreview(sheet.Business(), &sheet, kind);
    } else {
      (void)LRunSheetPreview(sheet, kind);
    }
    return took;
  });
}
#define QM_BENCH_PREVIEW(name, kind) \
  BENCHMARK_CAPTURE(BM_SamplePreviewGtk, name, kind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5)
QM_BENCH_PREVIEW(statement, LSampleKind::kStatement);
QM_BENCH_PREVIEW(invoice, LSampleKind::kInvoice);
QM_BENCH_PREVIEW(cheque, LSampleKind::kCheck);
#undef QM_BENCH_PREVIEW

// The sheet opened at a document page until that page is on screen.
void BM_OptionsDocumentPageOpensGtk(benchmark::State& state, unsigned index) {
  if (!g_pages->PageOfIndex(index)) {
    state.SkipWithError("the sheet has no page of this index yet");
    return;
  }
  BenchEachRun(state, index, [](LOptionsSheet&, LBenchClock::time_point opened) { return LBenchSeconds(opened); });
}
#define QM_BENCH_PAGE(index)                                                                                      \
  BENCHMARK_CAPTURE(BM_OptionsDocumentPageOpensGtk, index, index##u)->Unit(benchmark::kMillisecond)->UseManualTime() \
      ->Iterations(10)->Repetitions(5)
QM_BENCH_PAGE(5);
QM_BENCH_PAGE(6);
QM_BENCH_PAGE(7);
QM_BENCH_PAGE(8);
QM_BENCH_PAGE(9);
QM_BENCH_PAGE(10);
QM_BENCH_PAGE(11);
QM_BENCH_PAGE(12);
QM_BENCH_PAGE(13);
QM_BENCH_PAGE(14);
QM_BENCH_PAGE(15);
#undef QM_BENCH_PAGE

}  // namespace

int main(int argc, char** argv) {
  char home[] = "/tmp/qm-bench-previews-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) unsetenv(name);
  LProfile business;
  if (!business.IsOpen()) return 1;
  g_business = &business;
  LRegisterDocumentComposers();
  (void)LSetAsksBeforePreview(business, false);
  // The sheet leaves out the indexes that have no page yet: only the pages it has are timed.
  LOptionsSheet probe(business);
  g_pages = &probe;
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([&](LBenchTargetReporter& r) {
    r.Line("sample statement preview, GTK", "BM_SamplePreviewGtk/statement", 300);
    r.Line("sample invoice preview, GTK", "BM_SamplePreviewGtk/invoice", 300);
    r.Line("sample cheque preview, GTK", "BM_SamplePreviewGtk/cheque", 300);
    for (unsigned index = kOptionsPageLayout; index <= kOptionsStatements; ++index) {
      if (!probe.PageOfIndex(index)) continue;
      r.Line(("options document page " + std::to_string(index) + " opened, GTK").c_str(),
             "BM_OptionsDocumentPageOpensGtk/" + std::to_string(index), 200);
    }
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
