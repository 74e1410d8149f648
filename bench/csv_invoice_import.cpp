// The CSV import of invoice lines into a set-up business (200 customers, 50 items), five lines an
// invoice, 10,000 and 50,000 lines, beside LibreOffice reading the same file headless (converted to
// a spreadsheet: the nearest its command line comes to a bare read). Each import runs in a child
// process of its own from a copy of the set-up business, timed from the fork to the child's exit;
// LibreOffice as a whole process, once before to make its profile. Target: at most LibreOffice's
// time at every size. Medians of three.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_books.h"
#include "foundation/files/data_folders.h"
#include "foundation/threads/wait_handler.h"
#include "imports/document_csv.h"

namespace {

// count invoice lines in the columns Code, Customer, Date, Qty, Item, Description, Price.
std::string InvoiceLinesCsv(int count) {
  std::string csv = "Code,Customer,Date,Qty,Item,Description,Price\r\n";
  const int invoices = count / 5, perMonth = (invoices + kBenchBookMonths - 1) / kBenchBookMonths;
  char line[256];
  for (int i = 0; i < count; ++i) {
    const int invoice = i / 5;
    snprintf(line, sizeof line, "%d,Customer %d,%s-%.2d,%d,ITEM%d,Item line %d,12.50\r\n", 50000 + invoice,
             invoice % kBenchBookCustomers, LBenchMonthBack(kBenchBookMonths - 1 - invoice / perMonth).c_str(),
             10 + invoice % 18, 1 + i % 5, (invoice + i % 5 * 7) % kBenchBookItems, i);
    csv += line;
  }
  return csv;
}

// The import of the file into the default business in a child process: its seconds from the fork
// to its exit, or -1 when not every line was imported.
double ImportInChild(const std::string& path, int lines) {
  const auto start = std::chrono::steady_clock::now();
  const int imported = LBenchInChild<int>([&] {
    LProfile profile;
    if (!profile.IsOpen()) return 0;
    LDocumentCsvImportTarget target(profile, LDocumentKind::kInvoice, "");
    const int fields[] = {LDocumentCsvImportTarget::kCode, LDocumentCsvImportTarget::kCustomer,
                          LDocumentCsvImportTarget::kDate, LDocumentCsvImportTarget::kQuantity,
                          LDocumentCsvImportTarget::kItem, LDocumentCsvImportTarget::kDescription,
                          LDocumentCsvImportTarget::kUnitValue};
    for (int column = 0; column < 7; ++column) target.Assign(fields[column], column);
    target.SetFilePath(path.c_str());
    LBlockingWaitHandler waiter;
    (void)target.RunImport(waiter);
    if (target.SuccessfulRows() != lines && target.ResultLog().Count())
      fprintf(stderr, "%d of %d lines: %s\n", target.SuccessfulRows(), lines, target.ResultLog()[0]);
    return target.SuccessfulRows();
  });
  const double seconds = LBenchSecondsSince(start);
  return imported == lines ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  // One size may be given, and "alone" after it to leave LibreOffice out (for a profile).
  std::vector<int> sizes = {10000, 50000};
  if (argc > 1) sizes = {atoi(argv[1])};
  const bool alone = argc > 2 && std::string(argv[2]) == "alone";
  if (sizes[0] < 5) return 2;
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  if (!LBenchSetUpBusiness(QM_PROGRAM, home)) return 1;
  const std::string shared = LGetSharedFolderCached();
  const std::string pristine = home + "/SetUp";
  const std::string office = "-env:UserInstallation=file://" + home + "/office";
  if (LBenchRunSeconds({"/bin/cp", "-a", shared, pristine}) < 0) abort();
  printf("\nCSV import of invoice lines into the set-up business; medians of 3; load %s", LBenchLoadAverage().c_str());
  printf("%-48s %10s %10s %9s\n", "", "ours s", "office s", "ratio");
  bool warmed = false;
  for (int lines : sizes) {
    const std::string path = home + "/lines" + std::to_string(lines) + ".csv";
    LBenchWriteFile(path, InvoiceLinesCsv(lines));
    const std::vector<std::string> convert = {"/usr/bin/soffice", office, "--headless", "--convert-to", "ods",
                                              "--outdir", home + "/converted", path};
    if (!warmed && !alone && LBenchRunSeconds(convert) < 0) {
      fprintf(stderr, "soffice could not convert the file\n");
      return 1;
    }
    warmed = true;
    std::vector<double> ours, theirs;
    for (int run = 0; run < 3; ++run) {
      if (LBenchRunSeconds({"/bin/rm", "-rf", shared}) < 0 || LBenchRunSeconds({"/bin/cp", "-a", pristine, shared}) < 0)
        abort();
      ours.push_back(ImportInChild(path, lines));
      if (ours.back() < 0) {
        fprintf(stderr, "the import of %d lines failed\n", lines);
        return 1;
      }
      theirs.push_back(alone ? 0 : LBenchRunSeconds(convert));
    }
    char what[64];
    snprintf(what, sizeof what, "%d lines (%d invoices)", lines, lines / 5);
    LBenchPrintRow(what, LBenchMedian(ours), LBenchMedian(theirs), "target ratio <= 1");
  }
  LBenchRemoveHome(home);
  return 0;
}
