// List views at 100,000 rows of 7 columns: headless filling, reloading, sorting by an amount
// column and a full iteration; in GTK (when a display is there) the first frame after a model
// swap and a scroll step, each beside a GtkListStore holding the same rows. The figures are
// printed at the end beside their targets and peers, with the ratios.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/target_reporter.h"
#include "foundation/formats/amount_sorter.h"
#include "foundation/formats/date_time.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_list_view.h"
#include "platform/views/event_performer.h"
#include "ui/controls/list_view.h"
#include "ui/window/window.h"

namespace {

// Texts() packs the cells flat, so column c of row i sits at i * 7 + c: the Customer of row 2 is
// element 16. The 7 is written out in Texts(), Fill(), the plain vectors benchmark and ShownRows,
// so a change to the number of columns has to reach each of them.
constexpr int kRows = 100000;
constexpr int kList = 10;

// Column indexes count from 0 here, so the amount sort's column 4 is Total. The entry with the
// null title ends the table, which is handed over without a count; the GTK peer reads just the
// first seven titles.
const LVColDynamicGlobal kColumns[] = {{"Invoice", 8, 0, false}, {"Date", 9, 0, false},  {"Customer", 14, 0, true},
                                       {"Reference", 9, 0, false}, {"Total", 10, 1, false}, {"Paid", 10, 1, false},
                                       {"Status", 8, 0, false},   {nullptr, 0, 0, false}};

// The rows' texts, made once.
const std::vector<std::string>& Texts() {
  // Built on the first call and kept until the process ends, so the c_str() pointers that Fill()
  // hands out stay valid.
  static std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    t.reserve(kRows * 7);
    char buffer[64];
    // Row 1 becomes 100001, 02/02/25, Customer 1, R-1, $19,031.01, $0.00, Open. Days stop at 28,
    // so each date exists in its month.
    for (int i = 0; i < kRows; ++i) {
      t.push_back(std::to_string(100000 + i));
      snprintf(buffer, sizeof buffer, "%02d/%02d/25", 1 + i % 12, 1 + i % 28);
      t.push_back(buffer);
      t.push_back("Customer " + std::to_string(i % 977));
      t.push_back("R-" + std::to_string(i));
      // The amounts jump about instead of rising with the rows, which gives the sort real work.
      // They repeat every 1,000 rows, so each amount is shared by 100 rows. The largest product,
      // 99,999 * 7919 = 791,892,081, still fits an int.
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
  // Needs Build() first, since it looks the list up by its id. Nothing here empties the list
  // beforehand, so each window is filled once. The reload comes once after the last row, and its
  // cost is part of the fill being timed.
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
  // Makes the texts before the loop; otherwise the first iteration would also be timed building
  // 700,000 strings.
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
  // The backend is a local, so it is uninstalled before the function's end destroys it.
  LInstallBackend(nullptr);
}
BENCHMARK(BM_FillHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(10);

// The plain floor: the same texts copied into vectors of strings.
void BM_FillHundredThousandRowsPlainVectors(benchmark::State& state) {
  const std::vector<std::string>& t = Texts();
  for (auto _ : state) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(kRows);
    // Row i copies the elements from i * 7 up to but not including i * 7 + 7; row 2 takes 14 to
    // 20. Freeing the rows of one iteration falls inside the timing too.
    for (int i = 0; i < kRows; ++i) rows.emplace_back(t.begin() + i * 7, t.begin() + i * 7 + 7);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_FillHundredThousandRowsPlainVectors)->Unit(benchmark::kMillisecond)->Iterations(10);

// SetUp and TearDown run outside the timed loop, so each benchmark starts from its own freshly
// filled list and times just its own operation.
class HeadlessList : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State&) override {
    // The backend has to be installed before the window is built on it, and the manager can be
    // found only once Build() has made the list.
    backend = new LHeadlessBackend;
    LInstallBackend(backend);
    window = new ListWindow;
    window->Build();
    window->Fill();
    manager = LFindListManager(window, kList);
  }
  void TearDown(benchmark::State&) override {
    // Takes things down in the reverse order of SetUp: the window is destroyed and settled while
    // its object and the backend still exist, and the backend is deleted only after it is
    // uninstalled. The manager is not deleted here, as it was merely looked up.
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
  // Selected once before the loop, so that the reloads have a selection to carry over.
  LListViewSelectRow(window, kList, 777);
  for (auto _ : state) manager->ReloadAndRestoreSelections();
}
BENCHMARK_REGISTER_F(HeadlessList, ReloadKeepingASelection)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_DEFINE_F(HeadlessList, SortByAnAmountColumn)(benchmark::State& state) {
  LRegionalSettings dollars;
  LAmountListViewSorter sorter(&dollars, kDateOrderMonthDayYear, -1);
  sorter.AddAmountColumn(4);
  LListViewSorterSetList(&sorter, window, kList);
  // The direction flips after each sort, so no pass asks for the order the previous one has just
  // made; the ten iterations are five ascending and five descending.
  bool ascending = true;
  for (auto _ : state) {
    LListViewSortByColumn(window, kList, 4, ascending);
    ascending = !ascending;
  }
  // The sorter is a local of this body, so the list has to let go of it before it goes out of
  // scope; TearDown still uses the window afterwards.
  LListViewClearSorter(window, kList);
}
BENCHMARK_REGISTER_F(HeadlessList, SortByAnAmountColumn)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_DEFINE_F(HeadlessList, FullIteration)(benchmark::State& state) {
  for (auto _ : state) {
    // The sum gives the loop a result, and DoNotOptimize keeps the compiler from dropping the
    // reads as unused.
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
  // Asks for a redraw even if nothing has changed; without it an idle widget might not draw, and
  // the wait would run to its limit.
  gtk_widget_queue_draw(widget);
  LRunLoopWaitUntil([&] { return *drawn; }, true, 10000);
}

gboolean MarkDrawn(GtkWidget*, cairo_t*, gpointer flag) {
  *static_cast<bool*>(flag) = true;
  // FALSE lets the draw signal go on to other handlers.
  return FALSE;
}

// Counts the time the window's frames take from their layout to the end of their paint, the
// work of a frame apart from the wait for the frame clock's next tick (60 a second).
struct FrameWork {
  // The widget must be realized by now, since GTK gives no frame clock before that. ShownRows sees
  // to it by waiting until its tree is mapped.
  explicit FrameWork(GtkWidget* widget) : clock(gtk_widget_get_frame_clock(widget)) {
    g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
      static_cast<FrameWork*>(self)->start = g_get_monotonic_time();
    }), this);
    g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
      auto* work = static_cast<FrameWork*>(self);
      // A start of 0 means that no before-paint was seen, as when the handlers were connected in
      // the middle of a frame; such a frame is counted but adds no time.
      if (work->start) work->totalUs += g_get_monotonic_time() - work->start;
      work->start = 0;
      ++work->frames;
    }), this);
  }
  // Both handlers carry this object as their data, so one call removes the two; a later frame
  // would otherwise write into a dead object.
  ~FrameWork() { g_signal_handlers_disconnect_by_data(clock, this); }
  void Report(benchmark::State& state) const {
    // Microseconds to mean milliseconds a frame: 12,000 us over 3 frames gives 4.0. Without frames
    // it reports 0 instead of dividing by zero.
    state.counters["frame_work_ms"] = frames ? totalUs / 1000.0 / frames : 0;
  }
  GdkFrameClock* clock;
  gint64 start = 0, totalUs = 0;
  int frames = 0;
};

// A shown tree view of 100,000 rows and its draw flag: our list in a list window, or the peer,
// a GtkListStore holding the same rows in a tree view in fixed-height mode.
class ShownRows {
 public:
  // Returns only after the wait for a first drawn frame, so creating, filling and first showing
  // the rows stay out of the benchmark's loop.
  explicit ShownRows(bool ours) {
    if (ours) {
      m_window = new ListWindow;
      m_window->Build();
      m_window->m_platformWindow->MakeKeyAndOrderFront();
      m_window->Fill();
      tree = LGtkListTreeView(LFindListView(m_window, kList)->ListPeer());
    } else {
      m_top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_default_size(GTK_WINDOW(m_top), 800, 500);
      GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
      tree = gtk_tree_view_new();
      gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(tree), TRUE);
      for (int c = 0; c < 7; ++c) {
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
            kColumns[c].title, gtk_cell_renderer_text_new(), "text", c, nullptr);
        // Fixed-height mode accepts only columns of fixed sizing, so this has to be set before the
        // column is appended.
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(column, 100);
        gtk_tree_view_append_column(GTK_TREE_VIEW(tree), column);
      }
      gtk_container_add(GTK_CONTAINER(scrolled), tree);
      gtk_container_add(GTK_CONTAINER(m_top), scrolled);
      gtk_widget_show_all(m_top);
      const std::vector<std::string>& t = Texts();
      store = gtk_list_store_new(7, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                 G_TYPE_STRING, G_TYPE_STRING);
      for (int i = 0; i < kRows; ++i)
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, t[i * 7].c_str(), 1, t[i * 7 + 1].c_str(), 2,
                                          t[i * 7 + 2].c_str(), 3, t[i * 7 + 3].c_str(), 4, t[i * 7 + 4].c_str(), 5,
                                          t[i * 7 + 5].c_str(), 6, t[i * 7 + 6].c_str(), -1);
      // Set after the store is full, so the view does not have to follow 100,000 single
      // insertions. The view takes its own reference; the one from gtk_list_store_new stays with
      // this object.
      gtk_tree_view_set_model(GTK_TREE_VIEW(tree), GTK_TREE_MODEL(store));
    }
    // Connected after the tree's own handler, so the flag rises once the rows are painted. The
    // signal keeps the address of drawn, so the object must stay where it is.
    g_signal_connect_after(tree, "draw", G_CALLBACK(MarkDrawn), &drawn);
    LRunLoopWaitUntil([&] { return gtk_widget_get_mapped(tree); }, true, 10000);
    WaitForDraw(tree, &drawn);
  }
  ~ShownRows() {
    // Comes first, while the tree is still alive: destroying either window takes the tree with it.
    g_signal_handlers_disconnect_by_data(tree, &drawn);
    if (m_window) {
      m_window->Destroy();
      delete m_window;
    }
    if (m_top) gtk_widget_destroy(m_top);
    if (store) g_object_unref(store);
    LPumpPendingEvents();
  }
  // A new model of all the rows, shown: ours reloads from its rows, the peer's store is set again.
  void SwapModel() {
    if (m_window) {
      LFindListManager(m_window, kList)->ReloadAndRestoreSelections();
    } else {
      // GTK ignores a model that is already set, so the view is emptied first to make it take up
      // the same store anew.
      gtk_tree_view_set_model(GTK_TREE_VIEW(tree), nullptr);
      gtk_tree_view_set_model(GTK_TREE_VIEW(tree), GTK_TREE_MODEL(store));
    }
    WaitForDraw(tree, &drawn);
  }
  // Half a page further down (back to the top at the end), shown.
  void ScrollHalfAPage() {
    GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(tree));
    double next = gtk_adjustment_get_value(v) + gtk_adjustment_get_page_size(v) / 2;
    // With a height of 1000 and a page of 400 the positions run 0, 200, 400, 600; the next, 800,
    // lies beyond the last full page at 600 and goes back to 0.
    if (next > gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v)) next = 0;
    // Cleared before the move so that an earlier draw cannot end the wait. No redraw is requested
    // here: the frame awaited is the one the scrolling itself causes.
    drawn = false;
    gtk_adjustment_set_value(v, next);
    LRunLoopWaitUntil([&] { return drawn; }, true, 10000);
  }

  GtkWidget* tree = nullptr;
  GtkListStore* store = nullptr;
  bool drawn = false;

 private:
  // Just one of m_window and m_top is set, by the constructor's argument; SwapModel() and the
  // destructor tell the two kinds apart by it.
  ListWindow* m_window = nullptr;
  GtkWidget* m_top = nullptr;
};

// Runs the GTK benchmark body on a display, with the GTK backend installed.
template <typename Body>
void OnDisplay(benchmark::State& state, Body body) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  // The body has to destroy its widgets before it returns, because the backend is uninstalled
  // right after; the callers do so by keeping ShownRows local to the body.
  body();
  LInstallBackend(nullptr);
}

void GtkFirstFrameAfterModelSwap(benchmark::State& state, bool ours) {
  OnDisplay(state, [&] {
    ShownRows shown(ours);
    // Declared after the rows, so it is destroyed before them and disconnects while the window's
    // clock still exists.
    FrameWork work(shown.tree);
    // The iteration time includes the wait for the frame clock; the frame_work_ms counter gives
    // the work without it.
    for (auto _ : state) shown.SwapModel();
    work.Report(state);
  });
}

void GtkScrollFrame(benchmark::State& state, bool ours) {
  OnDisplay(state, [&] {
    ShownRows shown(ours);
    FrameWork work(shown.tree);
    for (auto _ : state) shown.ScrollHalfAPage();
    work.Report(state);
  });
}

void BM_GtkFirstFrameAfterModelSwap(benchmark::State& state) { GtkFirstFrameAfterModelSwap(state, true); }
BENCHMARK(BM_GtkFirstFrameAfterModelSwap)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GtkScrollFrame(benchmark::State& state) { GtkScrollFrame(state, true); }
BENCHMARK(BM_GtkScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

// The peers: a GtkListStore with the same rows.
void BM_GtkListStoreFirstFrameAfterModelSwap(benchmark::State& state) { GtkFirstFrameAfterModelSwap(state, false); }
BENCHMARK(BM_GtkListStoreFirstFrameAfterModelSwap)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GtkListStoreScrollFrame(benchmark::State& state) { GtkScrollFrame(state, false); }
BENCHMARK(BM_GtkListStoreScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    std::printf("\nList views of 100,000 rows, 7 columns (median ms):\n");
    // The benchmarks are named here as strings, the fixture's as class/method, so renaming one
    // means changing its line as well.
    r.Line("fill", "BM_FillHundredThousandRows", 150, "plain vectors", "BM_FillHundredThousandRowsPlainVectors");
    r.Line("reload", "HeadlessList/ReloadKeepingASelection", 50);
    r.Line("amount sort", "HeadlessList/SortByAnAmountColumn", 200);
    r.Line("full iteration", "HeadlessList/FullIteration", 5);
    r.Line("GTK first frame after a model swap", "BM_GtkFirstFrameAfterModelSwap", 300, "GtkListStore",
           "BM_GtkListStoreFirstFrameAfterModelSwap");
    r.Line("GTK scroll frame", "BM_GtkScrollFrame", 16, "GtkListStore", "BM_GtkListStoreScrollFrame");
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
