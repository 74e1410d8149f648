// Recording customer payments on the books of the benchmark cases: the 1k book (made here) and
// the 50k book (today's, made once a day as bench_books.h says, copied so that the run leaves it as
// it was). In a fresh process for each book, 1,000 payments are recorded through the payment
// operation one after another, each paying one open invoice in full, the oldest open numbers
// first. Printed: the median of one payment on each book and the 50k's over the 1k's (target: at
// most 1.2, recording does not slow down as the book grows), and the median of the last hundred
// over the first hundred on each book.
//
//   bench_book_recording [PAYMENTS]   (default 1000)
#include <sys/stat.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_books.h"
#include "business/context/document_index.h"

namespace {

struct RecordingFigures {
  int recorded = 0;
  double median = 0, first = 0, last = 0;  // milliseconds of one payment: all, the first and last 100
  double cpu = 0;                           // processor milliseconds of one payment, the median
};

double ProcessCpuMs() {
  timespec now {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Records count payments into the default business of this process's HOME, in a child process.
RecordingFigures RecordPayments(int count) {
  return LBenchInChild<RecordingFigures>([count] {
    RecordingFigures figures;
    LProfile profile;
    if (!profile.Open("")) return figures;
    const std::string bank = LBenchBookBankAccount(profile);
    // A book made by an earlier build may have look-up tables to rebuild: untimed.
    (void)LForEachCustomerInvoiceSummary(profile.m_invoices->Folder(), "Customer 0",
                                         [](const char*, const LDataRecord&) {});
    std::vector<double> millis, cpu;
    for (const std::string& number : LBenchBookInvoiceNumbers(profile)) {
      if (static_cast<int>(millis.size()) == count) break;
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = ProcessCpuMs();
      const int made = LBenchPayInvoice(profile, bank, number);
      if (made < 0) {
        fprintf(stderr, "the payment of invoice %s was refused\n", number.c_str());
        return figures;
      }
      if (made == 0) continue;
      millis.push_back(LBenchSecondsSince(start) * 1000);
      cpu.push_back(ProcessCpuMs() - cpuStart);
    }
    const size_t part = std::min<size_t>(100, millis.size());
    figures.recorded = static_cast<int>(millis.size());
    figures.median = MedianOf(millis);
    figures.cpu = MedianOf(cpu);
    figures.first = MedianOf(std::vector<double>(millis.begin(), millis.begin() + part));
    figures.last = MedianOf(std::vector<double>(millis.end() - part, millis.end()));
    return figures;
  });
}

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  const int count = argc > 1 ? atoi(argv[1]) : 1000;
  if (count < 1) return 2;
  const std::string day = LBenchDay50kBookHome(QM_PROGRAM);
  if (day.empty()) return 1;
  // This process never opens a business: each book is made and used by children, each finding
  // the business of the HOME it is given.
  char folder[] = "/tmp/qmbench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string home = folder, large = home + "/50k", small = home + "/1k";
  if (LBenchRunSeconds({"/bin/cp", "-a", day, large}) < 0) {
    fprintf(stderr, "the 50k book could not be copied from %s\n", day.c_str());
    return 1;
  }
  mkdir(small.c_str(), 0700);
  LBenchUseHome(small);
  if (!LBenchInChild<bool>([&] { return LBenchSetUpBusiness(QM_PROGRAM, small); }) ||
      LBenchImportBookInvoices(QM_PROGRAM, small, 1000, 0) < 0) {
    fprintf(stderr, "the 1k book could not be made in %s\n", small.c_str());
    return 1;
  }
  const RecordingFigures one = RecordPayments(count);
  LBenchUseHome(large);
  const RecordingFigures fifty = RecordPayments(count);
  if (one.recorded < count || fifty.recorded < count) {
    fprintf(stderr, "recorded %d and %d payments of %d\n", one.recorded, fifty.recorded, count);
    return 1;
  }
  printf("\nrecording %d customer payments, one process a book; load %s", count, LBenchLoadAverage().c_str());
  printf("%-48s %10s %10s %9s\n", "", "50k book", "1k book", "ratio");
  LBenchPrintRow("one payment, median ms", fifty.median, one.median, "target <= 1.2");
  LBenchPrintRow("one payment, median processor ms", fifty.cpu, one.cpu, "");
  LBenchPrintRow("the last 100 over the first 100", fifty.last / fifty.first, one.last / one.first, "");
  LBenchRemoveHome(home);
  return 0;
}
