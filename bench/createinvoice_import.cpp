// The program's --createinvoice import as its user runs it, one process per file, on the books
// of the benchmark cases: a set-up business with 200 customers and 50 items gets 1,000 invoices of
// five lines over 50 months (the 1k book; the base), then 49,000 more (1,000 a month) in one file.
// The import reads the file a document at a time, so its peak memory stays that of the base
// whatever the file's length. Targets for the 49,000: at most 20 s and 64 MB. Each figure is the
// wall time, the child's processor time and its peak resident memory; the ratios are the 49,000
// over the base.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_books.h"

int main(int argc, char** argv) {
  umask(077);
  // The second size may be given (for a profile of a shorter run), and another build of the
  // program (to run two builds one after the other on the same machine).
  const int large = argc > 1 ? atoi(argv[1]) : 49000;
  const std::string program = argc > 2 ? argv[2] : QM_PROGRAM;
  if (large < 1) return 2;
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  if (!LBenchSetUpBusiness(program, home)) return 1;
  struct Run {
    int invoices, first;
    double seconds = 0, megabytes = 0, cpu = 0;
  } runs[] = {{1000, 0}, {large, 1000}};
  for (Run& run : runs) {
    const double cpuBefore = LBenchChildrenCpuSeconds();
    run.seconds = LBenchImportBookInvoices(program, home, run.invoices, run.first, &run.megabytes);
    run.cpu = LBenchChildrenCpuSeconds() - cpuBefore;
    if (run.seconds < 0) {
      fprintf(stderr, "the import of %d invoices failed\n", run.invoices);
      return 1;
    }
  }
  printf("\n--createinvoice into the set-up business, one process each; load %s", LBenchLoadAverage().c_str());
  printf("%-48s %10s %10s %9s\n", "", "49,000", "1,000", "ratio");
  LBenchPrintRow("seconds (49,000 into the 1k book)", runs[1].seconds, runs[0].seconds, "target <= 20 s");
  LBenchPrintRow("processor seconds (user + system)", runs[1].cpu, runs[0].cpu, "");
  LBenchPrintRow("peak resident MB", runs[1].megabytes, runs[0].megabytes, "target <= 64 MB, ratio ~1");
  LBenchPrintRow("invoices/s", runs[1].invoices / runs[1].seconds, runs[0].invoices / runs[0].seconds, "");
  LBenchRemoveHome(home);
  return 0;
}
