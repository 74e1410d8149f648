// The home page over a large book: 50,000 invoices, 5,000 customers, 2,000 suppliers, 500
// accounts and 1,000,000 ledger postings without a payment. Timed: the summary refresh of every
// tab, with the figures kept and right after a posting (beside an independent journal tool's
// balance of the month over the same books, as a whole process), the To-Do list's payment check
// the first time and after, the command bar painted at scale 2 in the headless backend beside
// bare cairo drawing the same shapes, and, on a display, a tab switch of the real main window
// from the command to its frame painted beside a GtkStack switching pages of like content.
//
//   bench_home_page [benchmark flags]; QM_HOME_BENCH_POSTINGS=N makes a smaller ledger.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gtk/gtk.h>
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

#include "app/desktop/command_bar.h"
#include "app/desktop/home_summary.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/task_panels.h"
#include "bench/bench_business.h"
#include "bench/target_reporter.h"
#include "business/context/profile.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/store/data_record.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/threads/wait_handler.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/views/event_performer.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/gtk/gtk_backend.h"
#include "ui/window/window.h"
// Last: Xlib's macros (ScreenCount among them) would rename the declarations of the headers above.
#include <gdk/gdkx.h>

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
    for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text);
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
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LRecalculateAccountsArgs args;
  args.business = &profile;
  LBlockingWaitHandler never;
  if (RebuildAccountBalances(never, args) != kAccountJobDone) abort();
  LBenchSettleOnDisk(g_business);
  LMakeTime(&g_now, 2024, 6, 15, 12, 0, 0);
}

void Summary(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  const int tab = static_cast<int>(state.range(0));
  std::vector<LHomeSummaryLine> lines;
  for (auto _ : state) {
    (void)LComputeHomeSummary(profile, tab, g_now, lines);
    bool known = false;
    for (int command : {3001, 3002, 3007, 3009, 3302, 3024}) (void)LIsHomeBlockDimmed(profile, tab, command, &known);
    benchmark::DoNotOptimize(lines.data());
  }
}

// A posting counts a change of the account records and of the ledger, in any process: the next
// refresh takes the figures over those tables again.
void NoteAPosting() {
  LNoteTableChange((g_business + "/Accounts").c_str());
  LNoteTableChange((g_business + "/Ledger").c_str());
}

void SummaryAfterAPosting(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  const int tab = static_cast<int>(state.range(0));
  std::vector<LHomeSummaryLine> lines;
  for (auto _ : state) {
    NoteAPosting();
    (void)LComputeHomeSummary(profile, tab, g_now, lines);
    benchmark::DoNotOptimize(lines.data());
  }
}

double g_firstToDo = 0;
void ToDoAfterTheFirst(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  LForgetPaymentScans();
  const auto start = std::chrono::steady_clock::now();
  if (LHasPaymentBeenEntered(profile)) abort();
  g_firstToDo = LBenchSecondsSince(start);
  for (auto _ : state) benchmark::DoNotOptimize(LHasPaymentBeenEntered(profile));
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

// ---- GTK: a tab switch to its frame painted ----

// Watches a toplevel's frames: Arm, then Painted() turns true at the end of the first frame whose
// paint drew the window; Took() is the time from Arm to that end, Work() the frame's own time
// from its layout to the end of its paint (apart from the wait for the frame clock's tick).
class FrameWatch {
 public:
  explicit FrameWatch(GtkWidget* toplevel) : m_widget(toplevel), m_clock(gtk_widget_get_frame_clock(toplevel)) {
    g_signal_connect_after(m_widget, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer self) -> gboolean {
      static_cast<FrameWatch*>(self)->m_drawn = true;
      return FALSE;
    }), this);
    g_signal_connect(m_clock, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
      auto* watch = static_cast<FrameWatch*>(self);
      if (!watch->m_frameStart) watch->m_frameStart = g_get_monotonic_time();
    }), this);
    g_signal_connect(m_clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
      auto* watch = static_cast<FrameWatch*>(self);
      if (watch->m_armed && watch->m_drawn && !watch->m_painted) {
        watch->m_painted = true;
        watch->m_end = g_get_monotonic_time();
        watch->m_work = watch->m_end - watch->m_frameStart;
      }
      watch->m_frameStart = 0;
    }), this);
  }
  ~FrameWatch() {
    g_signal_handlers_disconnect_by_data(m_widget, this);
    g_signal_handlers_disconnect_by_data(m_clock, this);
  }
  void Arm() {
    m_armed = true;
    m_drawn = m_painted = false;
    m_start = g_get_monotonic_time();
  }
  // Runs the loop until the frame is painted; false after 5 s without it.
  bool WaitPainted() { return LRunLoopWaitUntil([this] { return m_painted; }, true, 5000) == 1; }
  double Took() const { return (m_end - m_start) / 1e6; }
  double Work() const { return m_work / 1e6; }

 private:
  GtkWidget* m_widget;
  GdkFrameClock* m_clock;
  bool m_armed = false, m_drawn = false, m_painted = false;
  gint64 m_start = 0, m_end = 0, m_frameStart = 0, m_work = 0;
};

// The GtkWindow whose X window is xid.
GtkWidget* ToplevelOf(uint64_t xid) {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = all; l && !found; l = l->next) {
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(l->data));
    if (w && GDK_IS_X11_WINDOW(w) && gdk_x11_window_get_xid(w) == xid) found = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  return found;
}

// Lets the frame clock go idle between two switches, as between two clicks of a user, so that a
// switch's frame starts at once rather than at the next tick of a clock kept running.
void Idle() { (void)LRunLoopWaitUntil([] { return false; }, true, 60); }

// Times switches to the next tab, round the six, each to its frame painted; frame_work_ms is the
// frames' own work.
double Median(std::vector<double> v);

// The medians of the switches (ms), by benchmark: to the frame painted, and the frame's own work.
std::map<std::string, std::pair<double, double>> g_switchMedians;

template <typename Switch>
void TimeSwitches(benchmark::State& state, const char* name, FrameWatch& watch, Switch next) {
  std::vector<double> took, work;
  int tab = 0;
  for (auto _ : state) {
    Idle();
    tab = (tab + 1) % 6;
    watch.Arm();
    next(tab);
    if (!watch.WaitPainted()) return state.SkipWithError("the switch was not painted");
    state.SetIterationTime(watch.Took());
    took.push_back(watch.Took() * 1e3);
    work.push_back(watch.Work() * 1e3);
  }
  double sum = 0;
  for (double w : work) sum += w;
  state.counters["frame_work_ms"] = work.empty() ? 0 : sum / static_cast<double>(work.size());
  g_switchMedians[name] = {Median(took), Median(work)};
}

// The main window of the program over the big book on the display: its command bar's tab
// commands, as a click on a tab sends them.
void GtkMainWindowTabSwitch(benchmark::State& state) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no display");
  LGtkBackend backend;
  if (!backend.Usable()) return state.SkipWithError("no display");
  LInstallBackend(&backend);
  LRegisterMainDialogCommands();
  (void)LSetCurrentUserSetting("MultipleBusiness", "WorkingFolder", g_business.c_str());
  {
    MainDialog window;
    if (!window.CreateMainWindow(true)) {
      LInstallBackend(nullptr);
      return state.SkipWithError("no main window");
    }
    (void)LRunLoopWaitUntil([&] { return window.m_platformWindow->IsVisible(); }, true, 5000);
    GtkWidget* toplevel = ToplevelOf(window.m_platformWindow->Peer()->NativeId());
    if (!toplevel || !window.HomePage().IsCreated()) {
      window.ShutDown();
      LInstallBackend(nullptr);
      return state.SkipWithError("no home page on the display");
    }
    (void)LRunLoopWaitUntil([&] { return gtk_widget_get_mapped(toplevel); }, true, 5000);
    {
      FrameWatch watch(toplevel);
      // Every tab once before the timing: the figures are taken and kept.
      for (int tab = 0; tab < 6; ++tab) {
        watch.Arm();
        window.OnCommand(1300 + tab, 0);
        (void)watch.WaitPainted();
      }
      window.OnCommand(1300, 0);
      TimeSwitches(state, "GtkTabSwitch/main-window", watch, [&](int tab) { window.OnCommand(1300 + tab, 0); });
    }
    window.ShutDown();
  }
  LPumpPendingEvents();
  LInstallBackend(nullptr);
}

// The floor: a GtkStack of six pages switched without a transition in a window of the main
// window's size, under a drawn strip of tabs and buttons. Each page holds what a home tab shows:
// a column of a dozen links and a drawn diagram of fourteen captioned blocks with a summary.
gboolean DrawStrip(GtkWidget* widget, cairo_t* cr, gpointer) {
  const int width = gtk_widget_get_allocated_width(widget);
  cairo_set_source_rgb(cr, 211 / 255.0, 213 / 255.0, 215 / 255.0);
  cairo_rectangle(cr, 0, 0, width, 26);
  cairo_fill(cr);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 26, 0, 84);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.8, 0.8, 0.8);
  cairo_set_source(cr, gradient);
  cairo_rectangle(cr, 0, 26, width, 58);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
  const char* const titles[] = {"Accounts", "Sales", "Purchases", "Banking", "Reports", "Suite",
                                "Invoice", "Receipt", "Journal", "Reports", "View", "Settings"};
  for (int i = 0; i < 12; ++i) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 8 + (i % 6) * 90, i < 6 ? 5 : 60);
    pango_layout_set_text(layout, titles[i], -1);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
  return FALSE;
}

gboolean DrawDiagram(GtkWidget* widget, cairo_t* cr, gpointer page) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
  for (int i = 0; i < 14; ++i) {
    const double x = 20 + (i % 4) * 150, y = 20 + (i / 4) * 90;
    cairo_set_source_rgb(cr, 0.85, 0.9, 0.97);
    cairo_rectangle(cr, x, y, 120, 60);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.3, 0.45, 0.7);
    cairo_stroke(cr);
    const std::string caption = "Block " + std::to_string(GPOINTER_TO_INT(page) * 14 + i);
    pango_layout_set_text(layout, caption.c_str(), -1);
    cairo_move_to(cr, x + 8, y + 20);
    pango_cairo_show_layout(cr, layout);
  }
  cairo_set_source_rgb(cr, 70 / 255.0, 130 / 255.0, 180 / 255.0);
  cairo_rectangle(cr, 20, 390, 300, 110);
  cairo_fill(cr);
  g_object_unref(layout);
  return FALSE;
}

void GtkStackSwitch(benchmark::State& state) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no display");
  LGtkBackend backend;
  if (!backend.Usable()) return state.SkipWithError("no display");
  LInstallBackend(&backend);
  {
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(top), 1100, 760);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* strip = gtk_drawing_area_new();
    gtk_widget_set_size_request(strip, -1, 84);
    g_signal_connect(strip, "draw", G_CALLBACK(DrawStrip), nullptr);
    GtkWidget* stack = gtk_stack_new();
    gtk_stack_set_transition_type(GTK_STACK(stack), GTK_STACK_TRANSITION_TYPE_NONE);
    for (int page = 0; page < 6; ++page) {
      GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      GtkWidget* links = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
      gtk_widget_set_size_request(links, 260, -1);
      for (int i = 0; i < 12; ++i) {
        const std::string text = "Link " + std::to_string(page * 12 + i);
        gtk_box_pack_start(GTK_BOX(links), gtk_link_button_new_with_label("http://localhost/", text.c_str()), FALSE,
                           FALSE, 0);
      }
      GtkWidget* diagram = gtk_drawing_area_new();
      g_signal_connect(diagram, "draw", G_CALLBACK(DrawDiagram), GINT_TO_POINTER(page));
      gtk_box_pack_start(GTK_BOX(row), links, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(row), diagram, TRUE, TRUE, 0);
      gtk_stack_add_named(GTK_STACK(stack), row, std::to_string(page).c_str());
    }
    gtk_box_pack_start(GTK_BOX(column), strip, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), stack, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(top), column);
    gtk_widget_show_all(top);
    (void)LRunLoopWaitUntil([&] { return gtk_widget_get_mapped(top); }, true, 5000);
    {
      FrameWatch watch(top);
      watch.Arm();
      (void)watch.WaitPainted();
      // The strip shows the new current tab: it is drawn again with the page.
      TimeSwitches(state, "GtkTabSwitch/gtk-stack-floor", watch, [&](int tab) {
        gtk_stack_set_visible_child_name(GTK_STACK(stack), std::to_string(tab).c_str());
        gtk_widget_queue_draw(strip);
      });
    }
    gtk_widget_destroy(top);
  }
  LPumpPendingEvents();
  LInstallBackend(nullptr);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median of 9 refreshes of the tab, each after a posting when afterAPosting is set.
double TimeSummary(const LProfile& profile, int tab, bool afterAPosting) {
  std::vector<double> runs;
  std::vector<LHomeSummaryLine> lines;
  for (int i = 0; i < 9; ++i) {
    if (afterAPosting) NoteAPosting();
    const auto start = std::chrono::steady_clock::now();
    (void)LComputeHomeSummary(profile, tab, g_now, lines);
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
  ms(benchmark::RegisterBenchmark("HomeSummaryAfterAPosting/tab", SummaryAfterAPosting)->DenseRange(0, 4));
  ms(benchmark::RegisterBenchmark("ToDoPaymentCheck/after-the-first", ToDoAfterTheFirst));
  benchmark::RegisterBenchmark("CommandBarPaint/scale2", PaintCommandBar)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("CommandBarPaint/cairo-floor", PaintFloor)->Unit(benchmark::kMicrosecond);
  for (auto* b : {benchmark::RegisterBenchmark("GtkTabSwitch/main-window", GtkMainWindowTabSwitch),
                  benchmark::RegisterBenchmark("GtkTabSwitch/gtk-stack-floor", GtkStackSwitch)})
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
  benchmark::Initialize(&argc, argv);
  LBenchTargetReporter reporter([](LBenchTargetReporter& r) {
    printf("\nThe command bar and a tab switch (median ms):\n");
    r.Line("command bar painted at scale 2", "CommandBarPaint/scale2", 2, "cairo", "CommandBarPaint/cairo-floor");
    r.Line("tab switch to its frame painted", "GtkTabSwitch/main-window", 16, "GtkStack switch",
           "GtkTabSwitch/gtk-stack-floor");
    const auto ours = g_switchMedians.find("GtkTabSwitch/main-window"),
               floor = g_switchMedians.find("GtkTabSwitch/gtk-stack-floor");
    if (ours != g_switchMedians.end() && floor != g_switchMedians.end() && floor->second.first > 0)
      printf("  tab switch medians: %.2f ms to the frame painted (%.2f ms frame work); GtkStack switch %.2f ms "
             "(%.2f ms); ratio %.2f; target 16 ms\n",
             ours->second.first, ours->second.second, floor->second.first, floor->second.second,
             ours->second.first / floor->second.first);
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);

  LProfile profile;
  if (!profile.Open(g_business.c_str())) abort();
  std::vector<double> tool;
  const std::vector<std::string> toolArgs = {"/usr/bin/hledger", "-f", g_journal, "bal", "-b", "2024-06-01", "-e",
                                             "2024-07-01"};
  for (int run = 0; run < 3; ++run) tool.push_back(access(toolArgs[0].c_str(), X_OK) == 0 ? LBenchRunSeconds(toolArgs) : -1);
  printf("\nHome summary over %lld postings, 50,000 invoices, 5,000 customers, 2,000 suppliers (median of 9, ms):\n",
         static_cast<long long>(postings));
  double worst = 0;
  for (int tab = 0; tab <= 4; ++tab) {
    const double kept = TimeSummary(profile, tab, false), fresh = TimeSummary(profile, tab, true);
    worst = std::max(worst, std::max(kept, fresh));
    printf("  tab %d  %.3f ms kept, %.2f ms right after a posting\n", tab, kept * 1e3, fresh * 1e3);
  }
  const double theirs = Median(tool);
  printf("  slowest tab %.2f ms   hledger bal for the month %.3f s   ratio %.0fx   target 30 ms\n", worst * 1e3, theirs,
         worst > 0 && theirs > 0 ? theirs / worst : 0.0);
  printf("To-Do payment check, first time: %.3f s (target 1 s)\n", g_firstToDo);
  LBenchRemoveHome(g_home);
  benchmark::Shutdown();
  return 0;
}
