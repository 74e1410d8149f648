// List views at 100,000 rows of 7 columns: headless filling, reloading, sorting by an amount
// column and a full iteration; in GTK (when a display is there) the first frame after a model
// swap and a scroll step, each beside a GtkListStore holding the same rows.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/formats/amount_sorter.h"
#include "foundation/formats/date_time.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/cocoa/event_performer.h"
#include "platform/cocoa/headless_driver.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_list_view.h"
#include "ui/controls/list_view.h"
#include "ui/window/window.h"

namespace {

constexpr int kRows = 100000;
constexpr int kList = 10;

const LVColDynamicGlobal kColumns[] = {{"Invoice", 8, 0, false}, {"Date", 9, 0, false},  {"Customer", 14, 0, true},
                                       {"Reference", 9, 0, false}, {"Total", 10, 1, false}, {"Paid", 10, 1, false},
                                       {"Status", 8, 0, false},   {nullptr, 0, 0, false}};

// The rows' texts, made once.
const std::vector<std::string>& Texts() {
  static std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    t.reserve(kRows * 7);
    char buffer[64];
    for (int i = 0; i < kRows; ++i) {
      t.push_back(std::to_string(100000 + i));
      snprintf(buffer, sizeof buffer, "%02d/%02d/25", 1 + i % 12, 1 + i % 28);
      t.push_back(buffer);
      t.push_back("Customer " + std::to_string(i % 977));
      t.push_back("R-" + std::to_string(i));
      snprintf(buffer, sizeof buffer, "$%d,%03d.%02d", (i * 7919) % 100, (i * 31) % 1000, i % 100);
      t.push_back(buffer);
      t.push_back("$0.00");
      t.push_back(i % 3 ? "Open" : "Paid");
    }
    return t;
  }();
  return texts;
}

class ListWindow : public LResizableDialog {
 public:
  void Build() {
    CreateCocoaWindow(800, 500, 15, false, nullptr);
    m_created = true;
    LCreateListView(this, kList, LListFlags{{true}}, {0, 0, 800, 500});
    LListViewSetColumns(this, kList, kColumns, nullptr);
  }
  void Fill() {
    const std::vector<std::string>& t = Texts();
    LCocoaListViewManager* m = LFindListManager(this, kList);
    const char* row[7];
    for (int i = 0; i < kRows; ++i) {
      for (int c = 0; c < 7; ++c) row[c] = t[i * 7 + c].c_str();
      m->AddRow(row, 7);
    }
    m->ReloadAndRestoreSelectionsNow(true);
  }
};

void BM_FillHundredThousandRows(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  Texts();
  for (auto _ : state) {
    state.PauseTiming();
    ListWindow window;
    window.Build();
    state.ResumeTiming();
    window.Fill();
    state.PauseTiming();
    window.Destroy();
    LHeadlessDriver::Settle();
    state.ResumeTiming();
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_FillHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(10);

// The plain floor: the same texts copied into vectors of strings.
void BM_FillHundredThousandRowsPlainVectors(benchmark::State& state) {
  const std::vector<std::string>& t = Texts();
  for (auto _ : state) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) rows.emplace_back(t.begin() + i * 7, t.begin() + i * 7 + 7);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_FillHundredThousandRowsPlainVectors)->Unit(benchmark::kMillisecond)->Iterations(10);

class HeadlessList : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State&) override {
    backend = new LHeadlessBackend;
    LInstallBackend(backend);
    window = new ListWindow;
    window->Build();
    window->Fill();
    manager = LFindListManager(window, kList);
  }
  void TearDown(benchmark::State&) override {
    window->Destroy();
    LHeadlessDriver::Settle();
    delete window;
    LInstallBackend(nullptr);
    delete backend;
  }
  LHeadlessBackend* backend = nullptr;
  ListWindow* window = nullptr;
  LCocoaListViewManager* manager = nullptr;
};

BENCHMARK_DEFINE_F(HeadlessList, ReloadKeepingASelection)(benchmark::State& state) {
  LListViewSelectRow(window, kList, 777);
  for (auto _ : state) manager->ReloadAndRestoreSelections();
}
BENCHMARK_REGISTER_F(HeadlessList, ReloadKeepingASelection)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_DEFINE_F(HeadlessList, SortByAnAmountColumn)(benchmark::State& state) {
  LRegionalSettings dollars;
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear, -1);
  sorter.AddAmountColumn(4);
  LListViewSorterSetList(&sorter, window, kList);
  bool ascending = true;
  for (auto _ : state) {
    LListViewSortByColumn(window, kList, 4, ascending);
    ascending = !ascending;
  }
  LListViewClearSorter(window, kList);
}
BENCHMARK_REGISTER_F(HeadlessList, SortByAnAmountColumn)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_DEFINE_F(HeadlessList, FullIteration)(benchmark::State& state) {
  for (auto _ : state) {
    uint64_t sum = 0;
    for (LVIterator it(window, kList); it.IsValid(); it.Next()) sum += manager->GetItemData(it.GetRow(), 0);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK_REGISTER_F(HeadlessList, FullIteration)->Unit(benchmark::kMillisecond)->Iterations(50);

// ---- GTK ----

// Waits until the widget has drawn a frame since the flag was cleared.
void WaitForDraw(GtkWidget* widget, bool* drawn) {
  *drawn = false;
  gtk_widget_queue_draw(widget);
  LRunLoopWaitUntil([&] { return *drawn; }, true, 10000);
}

gboolean MarkDrawn(GtkWidget*, cairo_t*, gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return FALSE;
}

void BM_GtkFirstFrameAfterModelSwap(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  ListWindow window;
  window.Build();
  window.m_platformWindow->MakeKeyAndOrderFront();
  window.Fill();
  GtkWidget* tree = LGtkListTreeView(LFindListView(&window, kList)->ListPeer());
  bool drawn = false;
  g_signal_connect_after(tree, "draw", G_CALLBACK(MarkDrawn), &drawn);
  LRunLoopWaitUntil([&] { return gtk_widget_get_mapped(tree); }, true, 10000);
  WaitForDraw(tree, &drawn);
  LCocoaListViewManager* m = LFindListManager(&window, kList);
  for (auto _ : state) {
    m->ReloadAndRestoreSelections();  // a new model of 100,000 rows
    WaitForDraw(tree, &drawn);
  }
  g_signal_handlers_disconnect_by_data(tree, &drawn);
  window.Destroy();
  LPumpPendingEvents();
  LInstallBackend(nullptr);
}
BENCHMARK(BM_GtkFirstFrameAfterModelSwap)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GtkScrollFrame(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  ListWindow window;
  window.Build();
  window.m_platformWindow->MakeKeyAndOrderFront();
  window.Fill();
  GtkWidget* tree = LGtkListTreeView(LFindListView(&window, kList)->ListPeer());
  bool drawn = false;
  g_signal_connect_after(tree, "draw", G_CALLBACK(MarkDrawn), &drawn);
  LRunLoopWaitUntil([&] { return gtk_widget_get_mapped(tree); }, true, 10000);
  WaitForDraw(tree, &drawn);
  GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(tree));
  double step = gtk_adjustment_get_page_size(v) / 2;
  for (auto _ : state) {
    double next = gtk_adjustment_get_value(v) + step;
    if (next > gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v)) next = 0;
    drawn = false;
    gtk_adjustment_set_value(v, next);
    LRunLoopWaitUntil([&] { return drawn; }, true, 10000);
  }
  g_signal_handlers_disconnect_by_data(tree, &drawn);
  window.Destroy();
  LPumpPendingEvents();
  LInstallBackend(nullptr);
}
BENCHMARK(BM_GtkScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

// The peer: a GtkListStore with the same rows, set on a tree view in fixed-height mode.
void BM_GtkListStoreFirstFrameAfterModelSwap(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(top), 800, 500);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* tree = gtk_tree_view_new();
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(tree), TRUE);
  for (int c = 0; c < 7; ++c) {
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(kColumns[c].title, gtk_cell_renderer_text_new(),
                                                                         "text", c, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, 100);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), column);
  }
  gtk_container_add(GTK_CONTAINER(scrolled), tree);
  gtk_container_add(GTK_CONTAINER(top), scrolled);
  gtk_widget_show_all(top);
  const std::vector<std::string>& t = Texts();
  GtkListStore* store = gtk_list_store_new(7, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                           G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
  for (int i = 0; i < kRows; ++i)
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, t[i * 7].c_str(), 1, t[i * 7 + 1].c_str(), 2,
                                      t[i * 7 + 2].c_str(), 3, t[i * 7 + 3].c_str(), 4, t[i * 7 + 4].c_str(), 5,
                                      t[i * 7 + 5].c_str(), 6, t[i * 7 + 6].c_str(), -1);
  bool drawn = false;
  g_signal_connect_after(tree, "draw", G_CALLBACK(MarkDrawn), &drawn);
  LRunLoopWaitUntil([&] { return gtk_widget_get_mapped(tree); }, true, 10000);
  for (auto _ : state) {
    gtk_tree_view_set_model(GTK_TREE_VIEW(tree), nullptr);
    gtk_tree_view_set_model(GTK_TREE_VIEW(tree), GTK_TREE_MODEL(store));
    WaitForDraw(tree, &drawn);
  }
  g_signal_handlers_disconnect_by_data(tree, &drawn);
  gtk_widget_destroy(top);
  g_object_unref(store);
  LPumpPendingEvents();
  LInstallBackend(nullptr);
}
BENCHMARK(BM_GtkListStoreFirstFrameAfterModelSwap)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
