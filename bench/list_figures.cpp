// The figures every list reads of its table (LReadListFigures, from the table's look-up table),
// over the invoices of a book of 10,000 and of 50,000 (the desktop lists' book: 1,000 a month,
// 2,000 customers) and its payments (two for every five invoices): the first reading in a fresh
// process, with the page faults it took (fresh memory: what the process had not touched before),
// then the median of 9 readings after it (LReadDocumentFigures, nothing kept) and their faults. Each first reading
// runs in a process of its own, 5 times, after a process that made the look-up tables on disk.
// Prints each table's entries, the first readings (lowest, median, highest), their faults (median),
// the median of the later readings and the machine's load at the end. Runs in a temporary HOME
// made at start and removed at the end.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/document_index.h"

namespace {

constexpr int kListFiguresCustomers = 2000;
constexpr int kListFiguresFirsts = 5;
constexpr int kListFiguresAgain = 9;

struct ListFiguresRun {
  int entries = -1;
  double firstMs = 0, againMs = 0;
  long faults = 0, againFaults = 0;
};

long ListFiguresMinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}


void MakeListFiguresBook(const std::string& business, int invoices) {
  for (const char* table : {"Invoices", "Payments"}) mkdir((business + "/" + table).c_str(), 0700);
  char text[512];
  for (int i = 0; i < invoices; ++i) {
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s-%02d&Total=%d&AmountPaid=%d&AmountRefunded=0&SalesPerson=Jo&ItemCount=1"
             "&Item1Code=I1&Item1Qty=1&Item1UnitValue=%d&Item1Description=Oak%%20board",
             1 + i % kListFiguresCustomers, LBenchMonthBack(i / 1000).c_str(), 1 + i % 28, 1000 + (i * 7919) % 900000,
             i % 3 == 0 ? 1000 : 0, 1000 + (i * 7919) % 900000);
    LBenchWriteFile(business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
  }
  for (int p = 0; p < invoices * 2 / 5; ++p) {
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s-%02d&Amount=1000&IsRefund=%d&InvoiceNumber=%d&InvoiceAmounts=1000"
             "&PaymentMethod=Cash&DepositAccount=1110",
             1 + p % kListFiguresCustomers, LBenchMonthBack(p / 1000).c_str(), 1 + p % 28, p % 10 == 9, 10000 + p);
    LBenchWriteFile(business + "/Payments/" + std::to_string(1 + p) + ".dat", text);
  }
  LBenchSettleOnDisk(business);
}

}  // namespace

int main() {
  umask(077);
  std::string home, first;
  LBenchMakeBusiness(&home, &first, {});
  printf("%-10s %7s %8s %24s %8s %10s %8s\n", "table", "book", "entries", "first ms (low/med/high)", "faults",
         "again ms", "faults");
  for (int invoices : {10000, 50000}) {
    const std::string book = first + "-" + std::to_string(invoices);
    mkdir(book.c_str(), 0700);
    MakeListFiguresBook(book, invoices);
    for (const char* table : {"Invoices", "Payments"}) {
      const std::string folder = book + "/" + table;
      (void)LBenchInChild<ListFiguresRun>([&] {
        LRegisterDocumentIndexes();
        LFigureList figures;
        return ListFiguresRun{LReadDocumentFigures(folder.c_str(), figures) ? 0 : -1};
      });
      std::vector<double> firsts;
      std::vector<long> faults;
      ListFiguresRun last;
      for (int run = 0; run < kListFiguresFirsts; ++run) {
        last = LBenchInChild<ListFiguresRun>([&] {
          LRegisterDocumentIndexes();
          ListFiguresRun out;
          const long faultsBefore = ListFiguresMinorFaults();
          const auto start = std::chrono::steady_clock::now();
          const auto kept = LReadListFigures(folder.c_str(), nullptr, nullptr);
          out.firstMs = LBenchSecondsSince(start) * 1000;
          out.faults = ListFiguresMinorFaults() - faultsBefore;
          out.entries = static_cast<int>(kept->size());
          std::vector<double> seconds;
          const long againBefore = ListFiguresMinorFaults();
          for (int i = 0; i < kListFiguresAgain; ++i) {
            LFigureList again;
            const auto from = std::chrono::steady_clock::now();
            if (!LReadDocumentFigures(folder.c_str(), again)) return ListFiguresRun{};
            seconds.push_back(LBenchSecondsSince(from));
          }
          out.againMs = LBenchMedian(seconds) * 1000;
          out.againFaults = (ListFiguresMinorFaults() - againBefore) / static_cast<long>(seconds.size());
          return out;
        });
        if (last.entries < 0) break;
        firsts.push_back(last.firstMs);
        faults.push_back(last.faults);
      }
      if (firsts.size() != kListFiguresFirsts) {
        printf("%-10s %7d failed\n", table, invoices);
        continue;
      }
      std::sort(firsts.begin(), firsts.end());
      std::sort(faults.begin(), faults.end());
      printf("%-10s %7d %8d %10.2f/%6.2f/%6.2f %8ld %10.2f %8ld\n", table, invoices, last.entries, firsts.front(),
             firsts[firsts.size() / 2], firsts.back(), faults[faults.size() / 2], last.againMs, last.againFaults);
    }
  }
  printf("load: %s\n", LBenchLoadAverage().c_str());
  LBenchRemoveHome(home);
  return 0;
}
