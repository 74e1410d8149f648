// The paged settings dialog in GTK against its targets: the dialog of eighteen pages opened until
// the window is shown with its first page (target 150 ms), and a switch to another page until that
// page is laid out on screen (target 16 ms; each page built on its first visit). Floor: the same
// eighteen pages (a label, an entry and a note each) in a plain GTK window of a GtkTreeView beside
// a GtkStack, every page built up front, shown and switched the same way.
#include <benchmark/benchmark.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/target_reporter.h"
#include "platform/backend/backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/views/event_performer.h"
#include "platform/views/window.h"
#include "tests/ui/window/settings_pages.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPageCount = kTestOptionPageCount;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

bool Shown(LCocoaView* v) { return v && v->Peer() && v->Peer()->ShownFrame().width > 0; }

// Runs step from a timer inside the dialog's modal loop.
struct Soon : LTimerCallback {
  std::function<void()> step;
  void OnTimer(uint64_t) override { step(); }
};

// One run of the dialog: opens it, hands the shown dialog to inside, which ends it.
void RunDialog(LGtkBackend& backend, const std::function<void(LSettingsDialog&, std::vector<std::unique_ptr<TestSettingsPage>>&)>& inside,
               Clock::time_point* opened) {
  LSettingsDialog dialog;
  std::vector<std::unique_ptr<TestSettingsPage>> pages;
  AddTestOptionPages(dialog, pages);
  Soon soon;
  soon.step = [&] {
    LRunLoopWaitUntil([&] { return dialog.m_platformWindow && Shown(pages[0]->m_scrollView); }, true, 10000);
    gdk_display_sync(gdk_display_get_default());
    inside(dialog, pages);
    dialog.EndDialog(kLCmdCancel);
  };
  backend.AddTimer(0, &soon);
  *opened = Clock::now();
  dialog.DoModal(nullptr, "BenchSettings", 90, 30, 20, 12);
  TestPageLog().clear();
  LPumpPendingEvents();
}

// Runs the dialog once per iteration in the GTK backend; inside measures the shown dialog and
// answers the seconds that iteration took.
void EachRunInGtk(benchmark::State& state,
                  const std::function<double(LSettingsDialog&, std::vector<std::unique_ptr<TestSettingsPage>>&,
                                             Clock::time_point opened)>& inside) {
  LGtkBackend backend;
  if (!backend.Usable()) {
    state.SkipWithError("no display");
    return;
  }
  LInstallBackend(&backend);
  for (auto _ : state) {
    Clock::time_point opened;
    double took = 0;
    RunDialog(backend, [&](LSettingsDialog& dialog, auto& pages) { took = inside(dialog, pages, opened); }, &opened);
    state.SetIterationTime(took);
  }
  LInstallBackend(nullptr);
}

void BM_SettingsDialogOpensGtk(benchmark::State& state) {
  EachRunInGtk(state, [](LSettingsDialog&, auto&, Clock::time_point opened) { return Seconds(opened); });
}
BENCHMARK(BM_SettingsDialogOpensGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5);

// Each iteration visits the other seventeen pages in order (building each) and then goes back
// over them (built already); the time is the mean of those 34 switches.
void BM_SettingsPageSwitchGtk(benchmark::State& state) {
  EachRunInGtk(state, [](LSettingsDialog& dialog, auto& pages, Clock::time_point) {
    double took = 0;
    int switches = 0;
    auto visit = [&](int i) {
      const auto start = Clock::now();
      dialog.SelectPageOfTreeItem(pages[i]->TreeItem());
      LRunLoopWaitUntil([&] { return Shown(pages[i]->m_scrollView); }, true, 10000);
      gdk_display_sync(gdk_display_get_default());
      took += Seconds(start);
      ++switches;
    };
    for (int i = 1; i < kPageCount; ++i) visit(i);
    for (int i = kPageCount - 2; i >= 0; --i) visit(i);
    return took / switches;
  });
}
BENCHMARK(BM_SettingsPageSwitchGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5);

// ---- The floor: a plain GTK window with the same pages ----

struct Floor {
  GtkWidget* window = nullptr;
  GtkWidget* stack = nullptr;
  std::vector<GtkWidget*> pages;
};

void Iterate() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

bool Allocated(GtkWidget* w) { return gtk_widget_get_mapped(w) && gtk_widget_get_allocated_width(w) > 1; }

void WaitUntilAllocated(GtkWidget* w) {
  while (!Allocated(w)) g_main_context_iteration(nullptr, TRUE);
  gdk_display_sync(gdk_display_get_default());
}

Floor BuildFloor() {
  Floor f;
  f.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(f.window), "Settings");
  gtk_window_set_default_size(GTK_WINDOW(f.window), 720, 420);
  GtkTreeStore* model = gtk_tree_store_new(1, G_TYPE_STRING);
  GtkTreeIter parent, child;
  for (int i = 0; i < kPageCount; ++i) {
    if (i == 8 || i == 9) {
      gtk_tree_store_append(model, &child, &parent);
      gtk_tree_store_set(model, &child, 0, kTestOptionPages[i], -1);
    } else {
      gtk_tree_store_append(model, &parent, nullptr);
      gtk_tree_store_set(model, &parent, 0, kTestOptionPages[i], -1);
    }
  }
  GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(model));
  g_object_unref(model);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(tree), -1, "", gtk_cell_renderer_text_new(), "text", 0,
                                              nullptr);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
  gtk_tree_view_expand_all(GTK_TREE_VIEW(tree));
  f.stack = gtk_stack_new();
  for (int i = 0; i < kPageCount; ++i) {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_grid_attach(GTK_GRID(grid), gtk_label_new("Business name:"), 0, 0, 1, 1);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), kTestOptionPages[i]);
    gtk_widget_set_hexpand(entry, TRUE);
    gtk_grid_attach(GTK_GRID(grid), entry, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), gtk_label_new("Shown on every document you print or send."), 1, 1, 1, 1);
    gtk_stack_add_named(GTK_STACK(f.stack), grid, kTestOptionPages[i]);
    f.pages.push_back(grid);
  }
  GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_paned_pack1(GTK_PANED(paned), tree, FALSE, FALSE);
  gtk_paned_pack2(GTK_PANED(paned), f.stack, TRUE, FALSE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(box), paned, TRUE, TRUE, 0);
  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  for (const char* label : {"Help", "Cancel", "OK"}) gtk_container_add(GTK_CONTAINER(buttons), gtk_button_new_with_label(label));
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(f.window), box);
  gtk_widget_show_all(f.window);
  return f;
}

void BM_GtkStackOpensFloor(benchmark::State& state) {
  if (!getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    Floor f = BuildFloor();
    WaitUntilAllocated(f.pages[0]);
    state.SetIterationTime(Seconds(start));
    gtk_widget_destroy(f.window);
    Iterate();
  }
}
BENCHMARK(BM_GtkStackOpensFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(5);

void BM_GtkStackSwitchFloor(benchmark::State& state) {
  if (!getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    Floor f = BuildFloor();
    WaitUntilAllocated(f.pages[0]);
    double took = 0;
    int switches = 0;
    auto visit = [&](int i) {
      const auto start = Clock::now();
      gtk_stack_set_visible_child(GTK_STACK(f.stack), f.pages[i]);
      WaitUntilAllocated(f.pages[i]);
      took += Seconds(start);
      ++switches;
    };
    for (int i = 1; i < kPageCount; ++i) visit(i);
    for (int i = kPageCount - 2; i >= 0; --i) visit(i);
    state.SetIterationTime(took / switches);
    gtk_widget_destroy(f.window);
    Iterate();
  }
}
BENCHMARK(BM_GtkStackSwitchFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    r.Line("18-page settings dialog opened, GTK", "BM_SettingsDialogOpensGtk", 150, "GtkStack window",
           "BM_GtkStackOpensFloor");
    r.Line("settings page switch, GTK", "BM_SettingsPageSwitchGtk", 16, "GtkStack switch", "BM_GtkStackSwitchFloor");
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
