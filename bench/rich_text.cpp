// Rich text: a 1 MB RTF document of 5,000 formatted runs read and written by our own code, beside
// unrtf turning the same file into plain text; then a keystroke into a real GTK edit view that
// holds 1 MB of text (plain, and rich with the same 5,000 runs), from the key to the redrawn view,
// beside a bare GtkTextView taking the same key. Prints our medians, the peers' and the ratios at
// the end.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/formats/rtf.h"
#include "platform/backend/backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_text_views.h"
#include "platform/views/edit_view.h"
#include "platform/views/event_performer.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/window.h"

namespace {

// 5,000 runs of about 200 bytes in turn plain, bold, italic, underlined, struck out, coloured
// and sized, ten runs to a paragraph: about 1 MB of text.
LRichText Document() {
  LRichText text;
  const std::string words = "The quarterly statement lists every invoice, payment and credit note of the customer "
                            "with its date, number and amount; totals follow at the end of each page, and the balance due below them. ";
  for (int i = 0; i < 5000; ++i) {
    LCharAttributes a;
    switch (i % 7) {
      case 1: a.bold = true; break;
      case 2: a.italic = true; break;
      case 3: a.underline = true; break;
      case 4: a.strikeOut = true; break;
      case 5: a.hasColor = true; a.color = {200, 30, 30}; break;
      case 6: a.points = 14; a.family = "Liberation Serif"; break;
      default: break;
    }
    std::string piece = words;
    if (i % 10 == 9) piece.back() = '\n';
    text.Append(piece, a);
  }
  return text;
}

const std::string& RtfFile() {
  static std::string path;
  if (path.empty()) {
    char name[] = "/tmp/qm-bench-rtf-XXXXXX";
    int fd = mkstemp(name);
    std::string rtf = LWriteRtf(Document());
    if (fd < 0 || write(fd, rtf.data(), rtf.size()) != static_cast<ssize_t>(rtf.size())) abort();
    close(fd);
    path = name;
  }
  return path;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) abort();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

void BM_RtfRead1MB(benchmark::State& state) {
  std::string rtf = ReadAll(RtfFile());
  for (auto _ : state) {
    LRichText text;
    if (LReadRtf(rtf.data(), rtf.size(), &text) != kLRtfOk) abort();
    benchmark::DoNotOptimize(text.Runs().size());
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(rtf.size()), benchmark::Counter::kDefaults,
                                               benchmark::Counter::kIs1024);
}
BENCHMARK(BM_RtfRead1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RtfWrite1MB(benchmark::State& state) {
  LRichText doc = Document();
  for (auto _ : state) benchmark::DoNotOptimize(LWriteRtf(doc).size());
}
BENCHMARK(BM_RtfWrite1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: unrtf's plain-text output of the same file into /dev/null, one process a time.
void BM_UnrtfText1MB(benchmark::State& state) {
  std::string command = "unrtf --text " + RtfFile() + " > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("unrtf failed");
}
BENCHMARK(BM_UnrtfText1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

class EditWindow : public LResizableDialog {
 public:
  void Build(bool rich) {
    CreateCocoaWindow(600, 400, 15, false, nullptr);
    m_created = true;
    LEditFlags flags;
    flags.flags[kLEditViewVScroller] = flags.flags[kLEditViewBorder] = true;
    flags.flags[kLEditViewRichText] = rich;
    LCreateEditView(this, 10, flags, {10, 10, 560, 360});
  }
};

// One key typed into the middle of 1 MB of text: the edit reaches the model (its checks, the
// undo step, the change report) and the view is drawn again.
void Keystroke(benchmark::State& state, bool rich) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  {
    EditWindow window;
    window.Build(rich);
    window.m_platformWindow->MakeKeyAndOrderFront();
    LCocoaEditViewImpl* edit = LFindEditView(&window, 10);
    LRichText doc = Document();
    if (rich) {
      std::string rtf = LWriteRtf(doc);
      if (!edit->SetRTFText(rtf.data(), rtf.size())) abort();
    } else {
      LSetControlText(&window, 10, doc.Text().c_str());
    }
    GtkWidget* view = LGtkTextViewOf(LGtkWidgetOfPeer(edit->Peer()));
    gtk_widget_grab_focus(view);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter middle;
    gtk_text_buffer_get_iter_at_offset(buffer, &middle, gtk_text_buffer_get_char_count(buffer) / 2);
    gtk_text_buffer_place_cursor(buffer, &middle);
    LRunLoopWaitUntil([&] { return gtk_widget_get_mapped(view); }, true, 10000);
    LPumpPendingEvents();
    size_t length = edit->Text().size();
    for (auto _ : state) {
      gtk_text_buffer_insert_interactive_at_cursor(buffer, "x", 1, TRUE);
      if (edit->Text().size() != ++length) abort();
      gtk_widget_queue_draw(view);
      LPumpPendingEvents();
    }
    window.Destroy();
    LPumpPendingEvents();
  }
  LInstallBackend(nullptr);
}

void BM_KeystrokeGtk1MBPlain(benchmark::State& state) { Keystroke(state, false); }
BENCHMARK(BM_KeystrokeGtk1MBPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
void BM_KeystrokeGtk1MBRich(benchmark::State& state) { Keystroke(state, true); }
BENCHMARK(BM_KeystrokeGtk1MBRich)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// The floor: the same key into a bare GtkTextView holding the same 1 MB of plain text, in a
// window of the same size, with nothing of ours between the key and the redraw.
void BM_KeystrokeGtkTextViewFloor(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  LGtkBackend backend;
  LInstallBackend(&backend);
  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(top), 600, 400);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* view = gtk_text_view_new();
  gtk_container_add(GTK_CONTAINER(scroller), view);
  gtk_container_add(GTK_CONTAINER(top), scroller);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  const std::string text = Document().Text();
  gtk_text_buffer_set_text(buffer, text.data(), static_cast<int>(text.size()));
  gtk_widget_show_all(top);
  gtk_widget_grab_focus(view);
  GtkTextIter middle;
  gtk_text_buffer_get_iter_at_offset(buffer, &middle, gtk_text_buffer_get_char_count(buffer) / 2);
  gtk_text_buffer_place_cursor(buffer, &middle);
  LRunLoopWaitUntil([&] { return gtk_widget_get_mapped(view); }, true, 10000);
  LPumpPendingEvents();
  for (auto _ : state) {
    gtk_text_buffer_insert_interactive_at_cursor(buffer, "x", 1, TRUE);
    gtk_widget_queue_draw(view);
    LPumpPendingEvents();
  }
  gtk_widget_destroy(top);
  LPumpPendingEvents();
  LInstallBackend(nullptr);
}
BENCHMARK(BM_KeystrokeGtkTextViewFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// Keeps the medians of the runs (or the single run's time) to print the comparison at the end.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      std::string name = run.benchmark_name();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      name = name.substr(0, name.find('/'));
      name = name.substr(0, name.find("_median"));
      medians[name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto m = reporter.medians;
  double peer = m["BM_UnrtfText1MB"];
  if (peer > 0) {
    printf("RTF 1 MB, 5,000 runs (medians): read %.1f ms, write %.1f ms, unrtf --text %.1f ms; "
           "read/unrtf %.2f, write/unrtf %.2f (target: 100 ms each, ahead of unrtf)\n",
           m["BM_RtfRead1MB"], m["BM_RtfWrite1MB"], peer, m["BM_RtfRead1MB"] / peer, m["BM_RtfWrite1MB"] / peer);
  }
  if (m.count("BM_KeystrokeGtk1MBPlain"))
    printf("GTK keystroke in 1 MB: plain %.2f ms, rich %.2f ms (target: 16 ms); bare GtkTextView %.2f ms; "
           "plain/bare %.2f\n",
           m["BM_KeystrokeGtk1MBPlain"], m["BM_KeystrokeGtk1MBRich"], m["BM_KeystrokeGtkTextViewFloor"],
           m["BM_KeystrokeGtkTextViewFloor"] > 0 ? m["BM_KeystrokeGtk1MBPlain"] / m["BM_KeystrokeGtkTextViewFloor"] : 0);
  benchmark::Shutdown();
  return 0;
}
