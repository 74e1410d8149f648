// Benchmark of the item-lines editor: one typed cell of a 200-line invoice in the headless
// backend, with the totals the window then shows computed from the editor's lines (the change
// the user waits for), beside the same totals computed from the same lines without the editor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/target_reporter.h"
#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "foundation/store/data_record.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "tests/support/recording_window.h"
#include "ui/item_lines/item_lines_editor.h"

namespace {

constexpr int kLines = 200;

std::string g_home;
std::string g_business;
LProfile* g_profile = nullptr;

bool Prepare() {
  if (g_profile) return true;
  LBenchMakeBusiness(&g_home, &g_business, {"Invoices", "Customers", "Misc", "Items"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1");
  LBenchWriteFile(g_business + "/Misc/Tax.dat",
                  "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
                  "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0");
  g_profile = new LProfile;
  return g_profile->Open(g_business.c_str());
}

// The editor of kLines lines: pine boards under both rates, with a 10 % discount line at the end.
void FillEditor(LItemLinesEditor& editor) {
  char description[96], price[32];
  for (int i = 1; i <= kLines; ++i) {
    std::snprintf(description, sizeof description, "Pine board %d, planed all round, 2400 x 150 x 22 mm", i);
    std::snprintf(price, sizeof price, "%d.%02d", 10 + i, i % 100);
    editor.AddLine("PB22", description, i % 3 ? "Default" : "Reduced", price, 3, 0);
  }
  (void)editor.ApplyDiscountChoice(1, 0, 10);
}

LInvoiceValues ValuesOf(const LItemLinesEditor& editor) {
  LInvoiceValues values;
  values.customer = "Ann Baker";
  values.date = "2099-01-05";
  editor.GetLines(values.lines, &values.fixedPercentageLine);
  return values;
}

// A quantity typed into line 100, the line and discount totals brought up to date, and the
// invoice totals computed from the editor's lines.
void BM_CellEditUpdatesTotals200Lines(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the business could not be prepared");
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  {
    RecordingWindow window;
    window.Open();
    LItemLinesEditor editor(g_profile, "invoice", true, true, 1, false);
    editor.CreateAt(&window, 900, 600);
    FillEditor(editor);
    LHeadlessDriver::Settle();
    int n = 0;
    int64_t total = 0;
    for (auto _ : state) {
      const char* quantity = (n++ % 2) ? "4" : "5";
      editor.SaveLineCells(100);
      (void)editor.OnCellEditEnded(kItemLinesList, 100, kLineQuantity, quantity);
      LInvoiceTotals totals;
      LOperationOutcome outcome;
      if (!CalculateInvoiceValuesTotals(*g_profile, ValuesOf(editor), totals, outcome))
        return state.SkipWithError("the totals could not be computed");
      total = totals.total;
      benchmark::DoNotOptimize(total);
    }
    window.log.clear();
    editor.Destroy();
    window.Destroy();
  }
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);
}
BENCHMARK(BM_CellEditUpdatesTotals200Lines)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The peer: the same totals from the same 200 lines, computed without the editor.
void BM_TotalsOfTheSameLinesAlone(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the business could not be prepared");
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  LInvoiceValues values;
  {
    RecordingWindow window;
    window.Open();
    LItemLinesEditor editor(g_profile, "invoice", true, true, 1, false);
    editor.CreateAt(&window, 900, 600);
    FillEditor(editor);
    values = ValuesOf(editor);
    editor.Destroy();
    window.Destroy();
  }
  for (auto _ : state) {
    LInvoiceTotals totals;
    LOperationOutcome outcome;
    if (!CalculateInvoiceValuesTotals(*g_profile, values, totals, outcome))
      return state.SkipWithError("the totals could not be computed");
    benchmark::DoNotOptimize(totals.total);
  }
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);
}
BENCHMARK(BM_TotalsOfTheSameLinesAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    std::printf("\nTargets (ms):\n");
    r.Line("cell edit, totals of 200 lines", "BM_CellEditUpdatesTotals200Lines", 8, "totals alone",
           "BM_TotalsOfTheSameLinesAlone");
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  delete g_profile;
  if (!g_home.empty()) LBenchRemoveHome(g_home);
  return 0;
}
