// The invoice window in a business of 50,000 invoices: opening a recorded invoice of 200 lines
// headless (creation, filling, layout and totals, until its modal loop runs) and in GTK until its
// first frame is on screen, one line edit with the totals computed again, and recording a new
// 20-line invoice from the window against RecordInvoice called directly with the same values.
// Prints medians and the p99 of recording.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "foundation/formats/date_time.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_text_views.h"
#include "platform/views/associated_data.h"
#include "platform/views/event_performer.h"
#include "platform/views/window.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/item_lines/item_lines_editor.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/window_ok.h"

namespace {

constexpr int kOnFile = 50000;
constexpr int kCustomers = 500;
constexpr int kItems = 2000;

std::string g_home, g_business;
LProfile* g_profile = nullptr;
std::string g_bigInvoice;

LInvoiceValues Values(int seed, int lines) {
  LInvoiceValues values;
  values.customer = LBenchKey("C", seed % kCustomers).c_str();
  LShortString today;
  LFormatDate(time(nullptr), today);
  values.date = today;
  values.useNextNumber = true;
  for (int l = 0; l < lines; ++l) {
    LInvoiceLine line;
    line.quantity = "2";
    line.code = LBenchKey("I", (seed * lines + l) % kItems).c_str();
    line.description.AssignText("Item");
    line.unitPrice = "10.00";
    line.taxName = "Default";
    values.lines.push_back(line);
  }
  return values;
}

bool Prepare() {
  if (g_profile) return true;
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Customers", "Items", "Invoices"});
  LBenchWriteSalesBusiness(g_business, kOnFile, kCustomers, kItems);
  LBenchWriteFile(g_business + "/Misc/Invoice.dat", "Number=" + std::to_string(10000 + kOnFile) + "&FirstTimeUse=0");
  LBenchSettleOnDisk(g_business);
  g_profile = new LProfile;
  if (!g_profile->Open(g_business.c_str())) return false;
  LInvoiceResult result;
  LAnswers answers;
  answers.Set(LQuestion::kInvoiceApplyCredit, false);
  answers.Set(LQuestion::kInvoiceApplyPayments, false);
  if (!RecordInvoice(*g_profile, Values(1, 200), answers, result).IsSaved()) return false;
  g_bigInvoice = result.number.c_str();
  return true;
}

LInvoiceWindow* Modal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? dynamic_cast<LInvoiceWindow*>(static_cast<LWindow*>(LWindowOfContentView(window->ContentView())))
                : nullptr;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Percentile(std::vector<double> values, double p) {
  std::stable_sort(values.begin(), values.end());
  return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(p * values.size()))];
}

// Opening the 200-line invoice until the window's modal loop runs; then one quantity changed and
// the totals computed again.
void BM_OpenA200LineInvoice(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the business could not be prepared");
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  double opened = 0, edit = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    backend.ScriptModalStep([&] {
      opened = Ms(start);
      LInvoiceWindow* w = Modal();
      if (!w) return state.SkipWithError("no window");
      std::vector<LInvoiceLine> lines;
      w->ReadLines(lines);
      lines[100].quantity = "3";
      const auto edited = std::chrono::steady_clock::now();
      w->SetLines(lines);
      edit = Ms(edited);
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    });
    (void)ShowInvoiceWindow(nullptr, *g_profile, g_bigInvoice.c_str(), "", kLInvoiceWindowPlain);
    state.SetIterationTime(opened / 1000);
  }
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);
  state.counters["open_ms"] = opened;
  state.counters["line_edit_totals_ms"] = edit;
}
BENCHMARK(BM_OpenA200LineInvoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

// Runs step from a timer inside the window's modal loop.
struct Soon : LTimerCallback {
  std::function<void()> step;
  void OnTimer(uint64_t) override { step(); }
};

// The 200-line invoice opened in GTK until its first frame is on screen: from the opening call
// until the window is shown with its totals panel placed and a paint of the whole window has
// finished. The paint is asked for once the modal loop runs, so the figure bounds the first
// frame from above.
void BM_OpenA200LineInvoiceFirstGtkFrame(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the business could not be prepared");
  LGtkBackend backend;
  if (!backend.Usable()) return state.SkipWithError("no display");
  LInstallBackend(&backend);
  double framed = 0;
  for (auto _ : state) {
    std::chrono::steady_clock::time_point start;
    Soon soon;
    soon.step = [&] {
      LInvoiceWindow* w = nullptr;
      LRunLoopWaitUntil([&] {
        w = Modal();
        LCocoaView* totals = w ? LFindControl(w->m_view, LInvoiceWindow::kTotals) : nullptr;
        return totals && totals->Peer() && totals->Peer()->ShownFrame().width > 0;
      }, true, 10000);
      if (!w) return state.SkipWithError("no window");
      GtkWidget* top = gtk_widget_get_toplevel(LGtkWidgetOfPeer(w->m_platformWindow->ContentView()->Peer()));
      bool drawn = false;
      const gulong handler = g_signal_connect_after(top, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return FALSE;
      }), &drawn);
      gtk_widget_queue_draw(top);
      LRunLoopWaitUntil([&] { return drawn; }, true, 10000);
      g_signal_handler_disconnect(top, handler);
      framed = Ms(start);
      w->EndDialog(kLCmdCancel);
    };
    backend.AddTimer(0, &soon);
    start = std::chrono::steady_clock::now();
    (void)ShowInvoiceWindow(nullptr, *g_profile, g_bigInvoice.c_str(), "", kLInvoiceWindowPlain);
    LPumpPendingEvents();
    state.SetIterationTime(framed / 1000);
  }
  LInstallBackend(nullptr);
  state.counters["first_frame_ms"] = framed;
}
BENCHMARK(BM_OpenA200LineInvoiceFirstGtkFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

// Recording a 20-line invoice from the window (the OK command until the recording returned) and
// the same values through RecordInvoice and through InvoiceWindowOK, alternately, 200 times each.
void BM_RecordFromTheWindowAgainstRecordInvoice(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the business could not be prepared");
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  std::vector<double> window, direct, windowOk;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      LInvoiceValues gathered;
      backend.ScriptModalStep([&] {
        LInvoiceWindow* w = Modal();
        if (!w) return state.SkipWithError("no window");
        LInvoiceValues values = Values(i, 20);
        LComboBoxSetText(w, LInvoiceWindow::kCustomer, values.customer.c_str());
        w->SetLines(values.lines);
        w->GatherValues(gathered);
        const auto start = std::chrono::steady_clock::now();
        LHeadlessDriver::ChooseCommand(w, kLCmdOK);
        window.push_back(Ms(start));
        if (w->IsOpen()) {
          std::fprintf(stderr, "not recorded: %s %s (%zu alerts)\n", w->BubbleTipText().c_str(),
                       w->Editor() ? w->Editor()->BubbleTipText().c_str() : "", backend.ShownAlerts().size());
          state.SkipWithError("the window did not record");
          LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
        }
      });
      (void)ShowInvoiceWindow(nullptr, *g_profile, "", "", kLInvoiceWindowPlain);
      gathered.typedNumber.Clear();
      gathered.useNextNumber = true;
      LInvoiceResult result;
      const auto start = std::chrono::steady_clock::now();
      if (!RecordInvoice(*g_profile, gathered, LAnswers(), result).IsSaved())
        return state.SkipWithError("RecordInvoice refused");
      direct.push_back(Ms(start));
      // The window's own operation, called directly, for the share of the window layer.
      const auto okStart = std::chrono::steady_clock::now();
      if (!InvoiceWindowOK(*g_profile, gathered, LAnswers(), result).IsSaved())
        return state.SkipWithError("InvoiceWindowOK refused");
      windowOk.push_back(Ms(okStart));
    }
  }
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);
  const double w = LBenchMedian(window), d = LBenchMedian(direct);
  state.counters["window_median_ms"] = w;
  state.counters["window_p99_ms"] = Percentile(window, 0.99);
  state.counters["direct_median_ms"] = d;
  state.counters["direct_p99_ms"] = Percentile(direct, 0.99);
  state.counters["window_over_direct"] = d > 0 ? w / d : 0;
  state.counters["windowok_median_ms"] = LBenchMedian(windowOk);
  state.counters["window_over_windowok"] = LBenchMedian(windowOk) > 0 ? w / LBenchMedian(windowOk) : 0;
}
BENCHMARK(BM_RecordFromTheWindowAgainstRecordInvoice)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nTargets: open_ms 100 (median), first_frame_ms 250 (median), line_edit_totals_ms 8, window_over_direct 1.15, window_p99_ms 50.\n");
  benchmark::Shutdown();
  delete g_profile;
  LBenchRemoveHome(g_home);
  return 0;
}
