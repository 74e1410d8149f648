// Benchmarks of the drawing layer at report sizes: a 200-page report of 50 rows by 6 columns
// written to PDF (time, file size, peak resident memory), and 100,000 text measurements of table
// cells.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "graphics/paint_device.h"
#include "graphics/text.h"
#include "tests/graphics/report_page.h"

static void BM_ReportToPdf(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  char folder[] = "/tmp/qmbench.XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string path = std::string(folder) + "/report.pdf";
  double bytes = 0;
  for (auto _ : state) {
    // The device is made and closed inside the loop, so opening and finishing the file are part of
    // the time.
    LPdfPaintDevice device(path.c_str(), 0);
    for (int page = 1; page <= pages; ++page) {
      device.StartPage();
      LDrawReportPage(device.m_context, device.m_pageWidth, device.m_pageHeight, 1.0f, page);
      device.EndPage();
    }
    if (!device.Close()) state.SkipWithError("the PDF was not written");
    struct stat info;
    if (stat(path.c_str(), &info) == 0) bytes = static_cast<double>(info.st_size);
  }
  struct rusage usage;
  // The peak belongs to the whole process and never falls, so a later repetition reports at least
  // the figure of an earlier one. Linux gives it in kilobytes, hence the division by 1024.
  getrusage(RUSAGE_SELF, &usage);
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * pages);
  unlink(path.c_str());
  rmdir(folder);
}
// One iteration is a whole 200-page report; the five repetitions show the spread.
BENCHMARK(BM_ReportToPdf)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

static void BM_MeasureText(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LGuiFont font;
  font.CreateFont("Helvetica", false, false, 0, 9);
  char cells[64][32];
  // Alternates numbers and words: cell 1 is "Customer 37", cell 2 is "74.02". The text format
  // ignores the spare argument.
  for (int i = 0; i < 64; ++i) snprintf(cells[i], sizeof cells[i], i % 2 ? "Customer %d" : "%d.%02d", i * 37, i);
  LDrawTextFormat format;
  format.horizontal = 2;
  format.trimming = 3;
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < count; ++i) {
      float w = 0, h = 0;
      // The mask walks round the 64 cells and relies on that count being a power of two.
      LMeasureText(font, cells[i & 63], 0, 0, 80, 14, format, &w, &h);
      sum += w;
    }
    // Keeps the compiler from dropping the sum as an unused result.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MeasureText)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

BENCHMARK_MAIN();
