// Trees and combo boxes: a tree of 10,000 items five levels deep filled, collapsed and expanded
// again, and searched, headless; its first GTK frame (when a display is there) beside a
// GtkTreeStore holding the same items, expanded, in a tree view; 5,000 combo-box entries filled.
// The figures are printed at the end beside their targets and peers, with the ratios.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/target_reporter.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_list_view.h"
#include "platform/views/combo_box.h"
#include "platform/views/event_performer.h"
#include "platform/views/tree_view.h"
#include "ui/controls/choice_controls.h"
#include "ui/window/window.h"

namespace {

constexpr int kItems = 10000;
constexpr int kDepth = 5;
constexpr int kBranching = 7;  // 7 + 49 + 343 + 2401 + 16807 > 10,000: filled depth first
constexpr int kTree = 10;
constexpr int kEntries = 5000;

// The items in the order they are added: each one's text and its parent's place in the list
// (-1 for the top level), depth first.
struct Plan {
  std::vector<std::string> texts;
  std::vector<int> parents;
};
const Plan& Items() {
  static Plan plan = [] {
    Plan p;
    std::function<void(int, int)> add = [&](int parent, int depth) {
      for (int i = 0; i < kBranching && static_cast<int>(p.texts.size()) < kItems; ++i) {
        int at = static_cast<int>(p.texts.size());
        p.texts.push_back("Account " + std::to_string(at));
        p.parents.push_back(parent);
        if (depth + 1 < kDepth) add(at, depth + 1);
      }
    };
    add(-1, 0);
    return p;
  }();
  return plan;
}

class TreeWindow : public LResizableDialog {
 public:
  void Build() {
    CreateCocoaWindow(400, 600, 15, false, nullptr);
    m_created = true;
    tree = LMakeTreeView(this, kTree, 0, {0, 0, 400, 600});
  }
  void Fill() {
    const Plan& plan = Items();
    LCocoaTreeViewManager* m = tree->TreeManager();
    items.assign(plan.texts.size(), nullptr);
    for (size_t i = 0; i < plan.texts.size(); ++i)
      items[i] = m->AddItemLast(plan.texts[i].c_str(), plan.parents[i] < 0 ? nullptr : items[plan.parents[i]], -1, i);
  }
  // Every branch closed, then opened again, then the view shown as it is.
  void CollapseAndExpand() {
    LCocoaTreeViewManager* m = tree->TreeManager();
    for (LCocoaTreeViewRowModel* item : items) m->CollapseItem(item);
    for (LCocoaTreeViewRowModel* item : items) m->ExpandItem(item);
    m->ReloadAndRestoreSelectionsNow(true);
  }
  // Finds 100 items by text and their rows; the sum of the rows.
  long Search() {
    LCocoaTreeViewManager* m = tree->TreeManager();
    long sum = 0;
    for (int k = 0; k < 100; ++k) {
      const std::string& text = Items().texts[(k * 9973) % kItems];
      auto* found = static_cast<LCocoaTreeViewRowModel*>(m->TreeNodeOfRowWithText(text.c_str(), 0, nullptr));
      sum += m->GetItemIndex(found);
    }
    return sum;
  }
  LCocoaTreeViewImpl* tree = nullptr;
  std::vector<LCocoaTreeViewRowModel*> items;
};

// Ends a window of a headless iteration outside the timing.
void DestroyUntimed(benchmark::State& state, LResizableDialog* window) {
  state.PauseTiming();
  window->Destroy();
  LHeadlessDriver::Settle();
  delete window;
  state.ResumeTiming();
}

void BM_TreeFillExpandSearch(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  Items();
  for (auto _ : state) {
    state.PauseTiming();
    auto* window = new TreeWindow;
    window->Build();
    state.ResumeTiming();
    window->Fill();
    window->CollapseAndExpand();
    benchmark::DoNotOptimize(window->Search());
    DestroyUntimed(state, window);
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_TreeFillExpandSearch)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ComboFill(benchmark::State& state) {
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  std::vector<std::string> texts;
  for (int i = 0; i < kEntries; ++i) texts.push_back("mail" + std::to_string(i) + ".example.org");
  for (auto _ : state) {
    state.PauseTiming();
    auto* window = new LResizableDialog;
    window->CreateCocoaWindow(400, 300, 15, false, nullptr);
    LCocoaComboBoxImpl* combo = LCreateComboBox(window, 11, 10, 10, 200);
    state.ResumeTiming();
    LCocoaComboBoxManager* m = combo->Manager();
    for (const std::string& t : texts) m->AddItem(t.c_str());
    LHeadlessDriver::Settle();
    DestroyUntimed(state, window);
  }
  LInstallBackend(nullptr);
}
BENCHMARK(BM_ComboFill)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- GTK ----

// A frame that shows rows: the tree view drew with a model that has some.
gboolean MarkDrawn(GtkWidget* view, cairo_t*, gpointer flag) {
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  if (model && gtk_tree_model_iter_n_children(model, nullptr) > 0) *static_cast<bool*>(flag) = true;
  return FALSE;
}

// From nothing to the first frame of the shown tree: ours filled through its manager, or the
// peer, a GtkTreeStore filled with the same items and expanded in a tree view in fixed-height
// mode.
void GtkFirstFrame(benchmark::State& state, bool ours) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  const Plan& plan = Items();
  for (auto _ : state) {
    bool drawn = false;
    TreeWindow* window = nullptr;
    GtkWidget* top = nullptr;
    GtkTreeStore* store = nullptr;
    GtkWidget* view = nullptr;
    if (ours) {
      window = new TreeWindow;
      window->Build();
      window->Fill();
      view = LGtkListTreeView(window->tree->ListPeer());
      g_signal_connect_after(view, "draw", G_CALLBACK(MarkDrawn), &drawn);
      window->m_platformWindow->MakeKeyAndOrderFront();
    } else {
      top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_default_size(GTK_WINDOW(top), 400, 600);
      GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
      view = gtk_tree_view_new();
      gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
      gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
      GtkTreeViewColumn* column =
          gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, nullptr);
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(column, 200);
      gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
      store = gtk_tree_store_new(1, G_TYPE_STRING);
      std::vector<GtkTreeIter> iters(plan.texts.size());
      for (size_t i = 0; i < plan.texts.size(); ++i)
        gtk_tree_store_insert_with_values(store, &iters[i], plan.parents[i] < 0 ? nullptr : &iters[plan.parents[i]],
                                          -1, 0, plan.texts[i].c_str(), -1);
      gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
      gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
      gtk_container_add(GTK_CONTAINER(scrolled), view);
      gtk_container_add(GTK_CONTAINER(top), scrolled);
      g_signal_connect_after(view, "draw", G_CALLBACK(MarkDrawn), &drawn);
      gtk_widget_show_all(top);
    }
    LRunLoopWaitUntil([&] { return drawn; }, true, 10000);
    state.PauseTiming();
    g_signal_handlers_disconnect_by_data(view, &drawn);
    if (window) {
      window->Destroy();
      delete window;
    }
    if (top) gtk_widget_destroy(top);
    if (store) g_object_unref(store);
    LPumpPendingEvents();
    state.ResumeTiming();
  }
  LInstallBackend(nullptr);
}

void BM_GtkTreeFirstFrame(benchmark::State& state) { GtkFirstFrame(state, true); }
BENCHMARK(BM_GtkTreeFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
void BM_GtkTreeStoreFirstFrame(benchmark::State& state) { GtkFirstFrame(state, false); }
BENCHMARK(BM_GtkTreeStoreFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    std::printf("\nTrees and combo boxes (median ms; the GTK frames wait for the window manager and the frame "
                "clock, so CPU is the steadier figure on a busy machine):\n");
    r.Line("tree of 10,000: fill, expand, search", "BM_TreeFillExpandSearch", 50);
    r.Line("GTK first frame of the tree", "BM_GtkTreeFirstFrame", 300, "GtkTreeStore", "BM_GtkTreeStoreFirstFrame");
    r.Line("5,000 combo entries", "BM_ComboFill", 20);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
