// Recording on the books of the benchmark cases: the 1k book (made here) and the 50k book
// (today's, made once a day as bench_books.h says, copied so that the run leaves it as it was).
// In a fresh process for each book, one after another: count customer payments through the
// payment operation, each paying one open invoice in full, the oldest open numbers first; count
// invoices of 20 lines recorded through RecordInvoice; and count quotes of the same 20 lines, each
// recorded (untimed) and then converted to a sales order and that order to an invoice
// (ConvertQuotesToOrder, ConvertOrderToInvoice). Printed: the median of each on each book and the
// 50k's over the 1k's (target for payments: at most 1.2, recording does not slow down as the book
// grows), the median of the last hundred over the first hundred, and the conversion beside
// RecordInvoice, its peer (target: at most 1.5).
//
//   bench_book_recording [COUNT]   (default 1000)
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
#include "business/documents/document_conversion.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"

namespace {

struct RecordingFigures {
  int recorded = 0;
  double median = 0, first = 0, last = 0;  // milliseconds of one: all, the first and last 100
  double cpu = 0;                           // processor milliseconds of one, the median
};

// What one process records on a book.
struct BookFigures {
  RecordingFigures payments, invoices, conversions;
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

RecordingFigures FiguresOf(const std::vector<double>& millis, const std::vector<double>& cpu) {
  RecordingFigures figures;
  const size_t part = std::min<size_t>(100, millis.size());
  figures.recorded = static_cast<int>(millis.size());
  if (millis.empty()) return figures;
  figures.median = MedianOf(millis);
  figures.cpu = MedianOf(cpu);
  figures.first = MedianOf(std::vector<double>(millis.begin(), millis.begin() + part));
  figures.last = MedianOf(std::vector<double>(millis.end() - part, millis.end()));
  return figures;
}

// Times one call of step (true when it did what it should) into millis and cpu.
template <typename Step>
bool TimeOne(std::vector<double>& millis, std::vector<double>& cpu, Step step) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuMs();
  if (!step()) return false;
  millis.push_back(LBenchSecondsSince(start) * 1000);
  cpu.push_back(ProcessCpuMs() - cpuStart);
  return true;
}

// The 20 lines of the n-th invoice or quote: items of the book in turn, quantities 1 to 3.
std::vector<LInvoiceLine> TwentyLines(int n) {
  std::vector<LInvoiceLine> lines;
  for (int l = 0; l < 20; ++l) {
    LInvoiceLine line;
    line.quantity = std::to_string(1 + l % 3).c_str();
    line.code = ("ITEM" + std::to_string((n + l * 3) % kBenchBookItems)).c_str();
    line.description.AssignText("Item line");
    line.unitPrice = "12.50";
    line.taxName = "Default";
    lines.push_back(line);
  }
  return lines;
}

// Records count payments, then count invoices, then count quote conversions into the default
// business of this process's HOME, in a child process.
BookFigures RecordOnBook(int count) {
  return LBenchInChild<BookFigures>([count] {
    BookFigures figures;
    LProfile profile;
    if (!profile.Open("")) return figures;
    const std::string bank = LBenchBookBankAccount(profile);
    // A book made by an earlier build may have look-up tables to rebuild: untimed.
    (void)LForEachCustomerInvoiceSummary(profile.m_invoices->Folder(), "Customer 0",
                                         [](const char*, const LDataRecord&) {});
    std::vector<double> millis, cpu;
    for (const std::string& number : LBenchBookInvoiceNumbers(profile)) {
      if (static_cast<int>(millis.size()) == count) break;
      int made = 0;
      (void)TimeOne(millis, cpu, [&] { return (made = LBenchPayInvoice(profile, bank, number)) == 1; });
      if (made < 0) {
        fprintf(stderr, "the payment of invoice %s was refused\n", number.c_str());
        return figures;
      }
    }
    figures.payments = FiguresOf(millis, cpu);
    LShortString today;
    LFormatDate(time(nullptr), today);
    const auto invoiceValues = [&](int n) {
      LInvoiceValues values;
      FillNewDocumentDefaults(profile, LDocumentKind::kInvoice, time(nullptr), values);
      values.customer = ("Customer " + std::to_string(n % kBenchBookCustomers)).c_str();
      values.date = today;
      values.useNextNumber = true;
      values.lines = TwentyLines(n);
      values.userName = "bench";
      return values;
    };
    millis.clear();
    cpu.clear();
    for (int n = 0; n < count; ++n) {
      const LInvoiceValues values = invoiceValues(n);
      LInvoiceResult result;
      if (!TimeOne(millis, cpu, [&] { return RecordInvoice(profile, values, LBenchNoCreditOffers(), result).IsSaved(); })) {
        fprintf(stderr, "invoice %d was refused\n", n);
        return figures;
      }
    }
    figures.invoices = FiguresOf(millis, cpu);
    millis.clear();
    cpu.clear();
    for (int n = 0; n < count; ++n) {
      LSalesDocumentValues quote;
      FillNewSalesDocumentDefaults(profile, time(nullptr), quote);
      quote.customer = ("Customer " + std::to_string(n % kBenchBookCustomers)).c_str();
      quote.date = today;
      quote.lines = TwentyLines(n);
      LSalesDocumentResult quoted;
      if (!RecordQuote(profile, quote, LAnswers(), quoted).IsSaved()) {
        fprintf(stderr, "quote %d was refused\n", n);
        return figures;
      }
      const bool converted = TimeOne(millis, cpu, [&] {
        LSalesDocumentResult order;
        LInvoiceResult invoice;
        return ConvertQuotesToOrder(profile, quoted.number.c_str(), "", today.c_str(), LAnswers(), order).IsSaved() &&
               ConvertOrderToInvoice(profile, order.number.c_str(), today.c_str(), LBenchNoCreditOffers(), invoice,
                                     "bench").IsSaved();
      });
      if (!converted) {
        fprintf(stderr, "quote %s was not converted\n", quoted.number.c_str());
        return figures;
      }
    }
    figures.conversions = FiguresOf(millis, cpu);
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
  const BookFigures one = RecordOnBook(count);
  LBenchUseHome(large);
  const BookFigures fifty = RecordOnBook(count);
  for (const BookFigures* book : {&one, &fifty}) {
    if (book->payments.recorded < count || book->invoices.recorded < count || book->conversions.recorded < count) {
      fprintf(stderr, "recorded %d payments, %d invoices and %d conversions of %d\n", book->payments.recorded,
              book->invoices.recorded, book->conversions.recorded, count);
      return 1;
    }
  }
  printf("\nrecording %d of each, one process a book; load %s", count, LBenchLoadAverage().c_str());
  printf("%-48s %10s %10s %9s\n", "", "50k book", "1k book", "ratio");
  LBenchPrintRow("one payment, median ms", fifty.payments.median, one.payments.median, "target <= 1.2");
  LBenchPrintRow("one payment, median processor ms", fifty.payments.cpu, one.payments.cpu, "");
  LBenchPrintRow("payments, the last 100 over the first 100", fifty.payments.last / fifty.payments.first,
                 one.payments.last / one.payments.first, "");
  LBenchPrintRow("invoice of 20 lines, median ms", fifty.invoices.median, one.invoices.median, "");
  LBenchPrintRow("invoices, the last 100 over the first 100", fifty.invoices.last / fifty.invoices.first,
                 one.invoices.last / one.invoices.first, "");
  LBenchPrintRow("quote -> order -> invoice, median ms", fifty.conversions.median, one.conversions.median, "");
  LBenchPrintRow("conversions, the last 100 over the first 100", fifty.conversions.last / fifty.conversions.first,
                 one.conversions.last / one.conversions.first, "");
  printf("%-48s %10s %10s %9s\n", "", "convert", "invoice", "ratio");
  LBenchPrintRow("50k book: conversion beside RecordInvoice, ms", fifty.conversions.median, fifty.invoices.median,
                 "target <= 1.5");
  LBenchPrintRow("1k book: conversion beside RecordInvoice, ms", one.conversions.median, one.invoices.median,
                 "target <= 1.5");
  LBenchPrintRow("50k book: the same, processor ms", fifty.conversions.cpu, fifty.invoices.cpu, "");
  LBenchRemoveHome(home);
  return 0;
}
