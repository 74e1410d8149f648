// The home page over a large book: 50,000 invoices, 5,000 customers, 2,000 suppliers, 500
// accounts and 1,000,000 ledger postings without a payment. Timed: the summary refresh of every
// tab (beside an independent journal tool's balance of the month over the same books, as a
// whole process), the To-Do list's payment check the first time and after, and the command bar
// painted at scale 2 in the headless backend beside bare cairo drawing the same shapes.
//
//   bench_home_page [benchmark flags]; QM_HOME_BENCH_POSTINGS=N makes a smaller ledger.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/command_bar.h"
#include "app/home_summary.h"
#include "app/task_panels.h"
#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/threads/wait_handler.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/cocoa/headless_driver.h"
#include "ui/window/window.h"

namespace {

constexpr int kAccounts = 500;
std::string g_business, g_journal, g_home;
LTime g_now = 0;

std::string AccountNumber(int i) {
  const int type = i < 100 ? 1 : i < 200 ? 2 : i < 250 ? 3 : i < 350 ? 4 : 5;
  return std::to_string(type * 1000 + 100 + i);
}

void MakeBooks(int64_t postings) {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Invoices", "Customers", "Suppliers"});
  g_journal = g_business + "/books.journal";
  LShortString ledger;
  if (!GetLedgerFolder(g_business.c_str(), ledger)) abort();
  const std::vector<std::string> days = LBenchDaysOfYears(2022, 2024);
  std::map<std::string, std::string> dayText;
  std::string journal;
  std::mt19937_64 random(4242);
  for (int64_t t = 0; t < postings / 2; ++t) {
    const std::string& day = days[static_cast<size_t>(t * static_cast<int64_t>(days.size()) / (postings / 2))];
    int a = static_cast<int>(random() % kAccounts), b = static_cast<int>(random() % kAccounts);
    if (a == b) b = (b + 1) % kAccounts;
    const int64_t amount = static_cast<int64_t>(random() % 1000000) + 1;
    const std::string reference = "GJ" + std::to_string(10000 + t);
    LLedgerTransaction txn(day.c_str(), reference.c_str(), "General");
    txn.AddLine(AccountNumber(a).c_str(), "debit", amount, "bench", "", "");
    txn.AddLine(AccountNumber(b).c_str(), "credit", -amount, "bench", "", "");
    LStringLongTemplate<char> text;
    for (LLedgerLine* line = txn.m_lines; line; line = line->next) FormatLedgerLine(*line, text);
    txn.FreeLines();
    dayText[day] += text.c_str();
    LShortString amountText;
    FormatLedgerAmount(amount, amountText);
    journal += "\n" + day + " " + reference + "\n    " + AccountNumber(a) + "    " + (amountText.c_str() + 1) +
               "\n    " + AccountNumber(b) + "    -" + (amountText.c_str() + 1) + "\n";
  }
  for (const auto& [day, text] : dayText) LBenchWriteFile(std::string(ledger.c_str()) + "/" + day + ".csv", text);
  LBenchWriteFile(g_journal, journal);
  LShortString table;
  if (!LOpenTable(table, g_business.c_str(), "Accounts", "ID")) abort();
  for (int i = 0; i < kAccounts; ++i) {
    LDataRecord record;
    record.Bind(table, AccountNumber(i).c_str());
    record.SetString("Description", ("Account " + AccountNumber(i)).c_str());
    record.SetInt("Type", i < 100 ? 1 : i < 200 ? 2 : i < 250 ? 3 : i < 350 ? 4 : 5);
    record.SetString("Header", "0");
    record.SetString("Cash", i < 3 ? "1" : "0");
    if (!record.Commit()) abort();
  }
  for (int n = 0; n < 50000; ++n)
    LBenchWriteFile(g_business + "/Invoices/" + std::to_string(10000 + n) + ".dat",
                    "Customer=C" + std::to_string(n % 5000) + "&Date=2024-06-01&Total=1000");
  for (int n = 0; n < 5000; ++n)
    LBenchWriteFile(g_business + "/Customers/C" + std::to_string(n) + ".dat",
                    "Name=C" + std::to_string(n) + "&Balance=" + std::to_string(1000 + n));
  for (int n = 0; n < 2000; ++n)
    LBenchWriteFile(g_business + "/Suppliers/S" + std::to_string(n) + ".dat",
                    "Name=S" + std::to_string(n) + "&Balance=" + std::to_string(500 + n));
  LProfile business;
  if (!business.Open(g_business.c_str())) abort();
  LRecalculateAccountsArgs args;
  args.business = &business;
  LBlockingWaitHandler never;
  if (RebuildAccountBalances(never, args) != kAccountJobDone) abort();
  LBenchSettleOnDisk(g_business);
  LMakeTime(&g_now, 2024, 6, 15, 12, 0, 0);
}

void Summary(benchmark::State& state) {
  LProfile business;
  if (!business.Open(g_business.c_str())) abort();
  const int tab = static_cast<int>(state.range(0));
  std::vector<LHomeSummaryLine> lines;
  for (auto _ : state) {
    (void)LComputeHomeSummary(business, tab, g_now, lines);
    bool known = false;
    for (int command : {3001, 3002, 3007, 3009, 3302, 3024}) (void)LIsHomeBlockDimmed(business, tab, command, &known);
    benchmark::DoNotOptimize(lines.data());
  }
}

double g_firstToDo = 0;
void ToDoAfterTheFirst(benchmark::State& state) {
  LProfile business;
  if (!business.Open(g_business.c_str())) abort();
  LForgetPaymentScans();
  const auto start = std::chrono::steady_clock::now();
  if (LHasPaymentBeenEntered(business)) abort();
  g_firstToDo = LBenchSecondsSince(start);
  for (auto _ : state) benchmark::DoNotOptimize(LHasPaymentBeenEntered(business));
}

class BenchWindow : public LResizableDialog {
 public:
  void Open() {
    CreateCocoaWindow(1200, 200, 15, false, nullptr);
    m_created = true;
    m_platformWindow->OrderFront();
  }
};

void PaintCommandBar(benchmark::State& state) {
  auto* backend = new LHeadlessBackend;
  LInstallBackend(backend);
  LScreenInfo screen;
  screen.frame = {0, 0, 1440, 900};
  screen.visibleFrame = {0, 25, 1440, 875};
  screen.scale = 2.0;
  backend->SetScreens({screen});
  {
    BenchWindow window;
    window.Open();
    window.m_platformWindow->SetFrame({0, 0, 1200, 200});
    LTabbedToolBarPrivate bar;
    if (!bar.Create(&window, LMainCommandBarTabs(false), nullptr, 0, 1108)) abort();
    int y = 0;
    bar.Relayout(&y, 2400);
    LHeadlessDriver::Settle();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2400, bar.Height());
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
      LPaintContext context;
      context.SetPlatformContext(cr);
      bar.OnPaint(context);
      cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    window.Destroy();
  }
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);
  delete backend;
}

// The floor: the strip, the tabs with their titles, the row's gradient, the buttons' captions
// and the share squares drawn with cairo and pango directly.
void PaintFloor(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2400, 169);
  cairo_t* cr = cairo_create(surface);
  PangoFontDescription* font = pango_font_description_from_string("Sans 26px");
  const char* const tabs[] = {"Accounts", "Sales", "Purchases", "Banking", "Reports", "Suite"};
  const char* const captions[] = {"Invoice", "Receipt", "Journal", "Reports", "View", "Settings", "Varnholt Suite"};
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 211 / 255.0, 213 / 255.0, 215 / 255.0);
    cairo_rectangle(cr, 0, 0, 2400, 52);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.45, 0.48, 0.49);
    cairo_move_to(cr, 0, 51.5);
    cairo_line_to(cr, 2400, 51.5);
    cairo_stroke(cr);
    int x = 8;
    for (const char* tab : tabs) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_rectangle(cr, x, 6, 160, 48);
      cairo_fill(cr);
      PangoLayout* layout = pango_cairo_create_layout(cr);
      pango_layout_set_font_description(layout, font);
      pango_layout_set_text(layout, tab, -1);
      int w = 0, h = 0;
      pango_layout_get_pixel_size(layout, &w, &h);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, x + 10, 10);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
      x += 168;
    }
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 52, 0, 169);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.8, 0.8, 0.8);
    cairo_set_source(cr, gradient);
    cairo_rectangle(cr, 0, 52, 2400, 117);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    x = 0;
    for (const char* caption : captions) {
      PangoLayout* layout = pango_cairo_create_layout(cr);
      pango_layout_set_font_description(layout, font);
      pango_layout_set_text(layout, caption, -1);
      int w = 0, h = 0;
      pango_layout_get_pixel_size(layout, &w, &h);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, x + 8, 130);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
      x += std::max(w + 32, 128);
    }
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgb(cr, 0.2, 0.4, 0.7);
      cairo_rectangle(cr, 2200 + i * 40, 10, 32, 32);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
  }
  pango_font_description_free(font);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double TimeSummary(const LProfile& business, int tab) {
  std::vector<double> runs;
  std::vector<LHomeSummaryLine> lines;
  for (int i = 0; i < 9; ++i) {
    const auto start = std::chrono::steady_clock::now();
    (void)LComputeHomeSummary(business, tab, g_now, lines);
    runs.push_back(LBenchSecondsSince(start));
  }
  return Median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  int64_t postings = 1000000;
  if (const char* only = getenv("QM_HOME_BENCH_POSTINGS")) postings = atoll(only);
  MakeBooks(postings);
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(1.0); };
  ms(benchmark::RegisterBenchmark("HomeSummary/tab", Summary)->DenseRange(0, 4));
  ms(benchmark::RegisterBenchmark("ToDoPaymentCheck/after-the-first", ToDoAfterTheFirst));
  benchmark::RegisterBenchmark("CommandBarPaint/scale2", PaintCommandBar)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("CommandBarPaint/cairo-floor", PaintFloor)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  LProfile business;
  if (!business.Open(g_business.c_str())) abort();
  std::vector<double> tool;
  const std::vector<std::string> toolArgs = {"/usr/bin/hledger", "-f", g_journal, "bal", "-b", "2024-06-01", "-e",
                                             "2024-07-01"};
  for (int run = 0; run < 3; ++run) tool.push_back(access(toolArgs[0].c_str(), X_OK) == 0 ? LBenchRunSeconds(toolArgs) : -1);
  printf("\nHome summary over %lld postings, 50,000 invoices, 5,000 customers, 2,000 suppliers (median of 9, ms):\n",
         static_cast<long long>(postings));
  double worst = 0;
  for (int tab = 0; tab <= 4; ++tab) {
    const double t = TimeSummary(business, tab);
    worst = std::max(worst, t);
    printf("  tab %d  %.2f ms\n", tab, t * 1e3);
  }
  const double theirs = Median(tool);
  printf("  slowest tab %.2f ms   hledger bal for the month %.3f s   ratio %.0fx   target 30 ms\n", worst * 1e3, theirs,
         worst > 0 && theirs > 0 ? theirs / worst : 0.0);
  printf("To-Do payment check, first time: %.3f s (target 1 s)\n", g_firstToDo);
  LBenchRemoveHome(g_home);
  benchmark::Shutdown();
  return 0;
}
