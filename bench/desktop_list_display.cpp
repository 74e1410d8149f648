// The invoice list window on a real X display (GTK), over the 50k book of the benchmark cases
// (made once a day by LBenchDay50kBookHome), its filter at "All": the time from the command until
// the list's rows are drawn in its window. First in fresh processes of their own
// (QM_DESKTOP_LIST_FRESH, 5 by default), so that each first opening finds nothing the process kept
// (target 1.0 s); then the median of 9 openings after the first in the last of them (target 200
// ms). Prints each first opening with the load, their median and highest, the later openings'
// median, each with the processor time of the opening thread beside (the part of the wall time a
// loaded machine does not add), and the rows shown. Needs DISPLAY.
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_books.h"
#include "bench/bench_business.h"
#include "bench/bench_windows.h"
#include "business/context/profile.h"
#include "platform/backend/backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_list_view.h"
#include "platform/views/event_performer.h"
#include "ui/controls/list_view.h"
#include "windows/sales/invoice_list_window.h"

namespace {

constexpr int kLaterOpenings = 9;

struct ListOpening {
  double ms = -1, cpuMs = -1;  // the wall time, and the processor time of this thread
  int rows = -1;
};

// The processor time of this thread, in milliseconds.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One opening under way: its start, and the list's tree view once its window is there.
struct OpeningWatch {
  std::chrono::steady_clock::time_point start;
  double startCpuMs = 0;
  GtkWidget* tree = nullptr;
  double drawnMs = -1, drawnCpuMs = -1;
  bool closed = false;
  ListOpening result;
};

// The first frame of the rows after the watch began.
gboolean DesktopListDrawn(GtkWidget*, cairo_t*, gpointer data) {
  auto* watch = static_cast<OpeningWatch*>(data);
  if (watch->drawnMs < 0) {
    watch->drawnMs = LBenchSecondsSince(watch->start) * 1000;
    watch->drawnCpuMs = ThreadCpuMs() - watch->startCpuMs;
  }
  return FALSE;
}

// Runs on a 1 ms timer in the list's modal loop: finds the list once its window is there, and
// closes the window once its rows were drawn.
gboolean DesktopListWatchStep(gpointer data) {
  auto* watch = static_cast<OpeningWatch*>(data);
  LWindow* window = LBenchModal();
  if (!window || !LFindListView(window, LInvoiceListIds::kList)) return G_SOURCE_CONTINUE;
  if (!watch->tree) {
    watch->tree = LGtkListTreeView(LFindListView(window, LInvoiceListIds::kList)->ListPeer());
    g_signal_connect_after(watch->tree, "draw", G_CALLBACK(DesktopListDrawn), watch);
    gtk_widget_queue_draw(watch->tree);
    return G_SOURCE_CONTINUE;
  }
  if (watch->drawnMs < 0) return G_SOURCE_CONTINUE;
  watch->result.ms = watch->drawnMs;
  watch->result.cpuMs = watch->drawnCpuMs;
  watch->result.rows = LListViewGetRowCount(window, LInvoiceListIds::kList);
  g_signal_handlers_disconnect_by_data(watch->tree, watch);
  watch->closed = true;
  window->SendCommandNow(kLCmdCancel, 0);
  return G_SOURCE_REMOVE;
}

// Opens the invoice list and answers the time until its rows are drawn, and their number.
ListOpening OpenInvoiceList(LProfile& profile) {
  OpeningWatch watch;
  watch.start = std::chrono::steady_clock::now();
  watch.startCpuMs = ThreadCpuMs();
  const guint timer = g_timeout_add(1, DesktopListWatchStep, &watch);
  ShowInvoiceList(nullptr, profile);
  if (!watch.closed) g_source_remove(timer);
  return watch.result;
}

struct FreshFigures {
  double firstMs = -1, firstCpuMs = -1, laterMs = -1, laterCpuMs = -1;
  int rows = -1;
};

}  // namespace

int main() {
  umask(077);
  if (!getenv("DISPLAY")) {
    printf("no display: the figures are skipped\n");
    return 0;
  }
  const std::string home = LBenchDay50kBookHome(QM_PROGRAM);
  if (home.empty()) {
    fprintf(stderr, "the 50k book could not be made\n");
    return 1;
  }
  const char* asked = getenv("QM_DESKTOP_LIST_FRESH");
  const int fresh = asked && atoi(asked) > 0 ? atoi(asked) : 5;
  std::vector<double> firsts, firstsCpu;
  double later = -1, laterCpu = -1;
  int rows = -1, failed = 0;
  printf("the invoice list on the display, over the 50k book, filter All\n");
  for (int process = 0; process < fresh; ++process) {
    const bool last = process + 1 == fresh;
    const double load = atof(LBenchLoadAverage().c_str());
    const FreshFigures f = LBenchInChild<FreshFigures>([&] {
      FreshFigures out;
      LGtkBackend backend;
      if (!backend.Usable()) return out;
      LInstallBackend(&backend);
      {
        LProfile profile;
        if (profile.Open("")) {
          const ListOpening first = OpenInvoiceList(profile);
          out.firstMs = first.ms;
          out.firstCpuMs = first.cpuMs;
          out.rows = first.rows;
          if (last && first.ms >= 0) {
            std::vector<double> ms, cpu;
            for (int i = 0; i < kLaterOpenings; ++i) {
              const ListOpening later = OpenInvoiceList(profile);
              ms.push_back(later.ms);
              cpu.push_back(later.cpuMs);
            }
            out.laterMs = LBenchMedian(ms);
            out.laterCpuMs = LBenchMedian(cpu);
          }
        }
      }
      LPumpPendingEvents();
      LInstallBackend(nullptr);
      return out;
    });
    if (f.firstMs < 0) {
      ++failed;
      printf("  process %d (load %.1f): the list did not open\n", process + 1, load);
      continue;
    }
    printf("  process %d (load %.1f): first opening %.0f ms (%.0f ms processor), %d rows\n", process + 1, load,
           f.firstMs, f.firstCpuMs, f.rows);
    firsts.push_back(f.firstMs);
    firstsCpu.push_back(f.firstCpuMs);
    rows = f.rows;
    if (last) {
      later = f.laterMs;
      laterCpu = f.laterCpuMs;
    }
  }
  if (!firsts.empty())
    printf("  first opening: median %.0f ms (%.0f ms processor), highest %.0f ms of %zu (target 1000): %s\n",
           LBenchMedian(firsts), LBenchMedian(firstsCpu), *std::max_element(firsts.begin(), firsts.end()), firsts.size(),
           *std::max_element(firsts.begin(), firsts.end()) <= 1000 ? "within" : "OVER");
  if (later >= 0)
    printf("  later openings: median %.0f ms (%.0f ms processor) of %d (target 200): %s\n", later, laterCpu, kLaterOpenings,
           later <= 200 ? "within" : "OVER");
  if (failed) printf("  %d of %d processes failed\n", failed, fresh);
  printf("  rows: %d; load at the end: %s", rows, LBenchLoadAverage().c_str());
  return 0;
}
