// Whole-process look-ups on large books: one customer's outstanding-invoice list, one invoice's
// payments and one customer's documents, on books of 10,000 and 50,000 invoices with 20,000
// payments, with invoices that carry AmountPaid/AmountRefunded and invoices recorded without them.
// Each figure is the median wall time of a fresh process (this program started again in a child
// mode) that opens the business and makes one look-up: through the look-up tables, and by the full
// scans the look-ups made before them, side by side in the same run, with the number of records
// each found (the customer's documents grow with the book here: invoices / 500 of them) and the
// floor of a whole process (start and open the business, no look-up), and the same look-ups made
// while another process saves an invoice and a payment without a pause (as an import by the
// service would). The load average is printed before and after. Books are generated into a temporary HOME made at start and removed at the end.
//
//   bench_customer_lookups [RUNS]     (RUNS per figure, default 7; the quadratic scans run 3 times)
#include <ftw.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/invoice_payment_list.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"

namespace {

constexpr int kPayments = 20000;
constexpr int kCustomers = 500;  // a customer has invoices / 500 invoices and 40 payments
constexpr int kOtherDocuments = 2000;  // orders, quotes and credit notes each
constexpr const char* kCustomer = "Customer 42";
constexpr int kCustomerIndex = 42;

std::string g_home;
std::string g_multiBus;  // the books are businesses of the HOME's MultiBus folder

// ---- The books -----------------------------------------------------------------------------------

std::string InvoiceText(int i, bool withAmounts) {
  char text[256];
  long long total = 1000 + i;
  // Every third invoice is paid in full; the others are partly paid or open.
  long long paid = i % 3 == 0 ? total : (i % 3 == 1 ? total / 2 : 0);
  int length = snprintf(text, sizeof text,
                        "Customer=Customer%%20%d&Date=2026-%02d-%02d&PaymentTerms=2&PaymentTermsDays=30&Total=%lld",
                        i % kCustomers, 1 + i % 12, 1 + i % 28, total);
  if (withAmounts) snprintf(text + length, sizeof text - length, "&AmountPaid=%lld&AmountRefunded=0", paid);
  return text;
}

std::string MakeBooks(int invoices, bool withAmounts) {
  const std::string business = g_multiBus + "/books-" + std::to_string(invoices) + (withAmounts ? "-amounts" : "-bare");
  mkdir(business.c_str(), 0700);
  for (const char* table : {"Misc", "Invoices", "Payments", "Orders", "Quotes", "CreditNotes"})
    mkdir((business + "/" + table).c_str(), 0700);
  LBenchWriteFile(business + "/Misc/Options.dat", "Init=1");
  for (int i = 0; i < invoices; ++i)
    LBenchWriteFile(business + "/Invoices/" + std::to_string(10000 + i) + ".dat", InvoiceText(i, withAmounts));
  char text[256];
  for (int i = 0; i < kPayments; ++i) {
    // Payment i pays invoice (i * 7) mod invoices, of that invoice's customer.
    int invoice = (i * 7) % invoices;
    snprintf(text, sizeof text, "Customer=Customer%%20%d&Amount=500&InvoiceNumber=%d&InvoiceAmounts=500",
             invoice % kCustomers, 10000 + invoice);
    LBenchWriteFile(business + "/Payments/" + std::to_string(i + 1) + ".dat", text);
  }
  for (const char* table : {"Orders", "Quotes", "CreditNotes"})
    for (int i = 0; i < kOtherDocuments; ++i) {
      snprintf(text, sizeof text, "Customer=Customer%%20%d&Date=2026-01-01&Total=%d", i % kCustomers, 100 + i);
      LBenchWriteFile(business + "/" + table + "/" + std::to_string(1 + i) + ".dat", text);
    }
  return business;
}

// Listing writes the amounts it computed into the invoices that lacked them; the bare books get
// their listed invoices back as they were before every run.
void RestoreCustomerInvoices(const std::string& business, int invoices, bool withAmounts) {
  if (withAmounts) return;
  for (int i = kCustomerIndex; i < invoices; i += kCustomers)
    LBenchWriteFile(business + "/Invoices/" + std::to_string(10000 + i) + ".dat", InvoiceText(i, false));
}

// ---- The full scans the look-ups made before their tables ----------------------------------------

int64_t ScanAppliedPayments(const char* payments, const char* customer, const char* number, bool refunds) {
  int64_t sum = 0;
  LDataTableScan scan(payments);
  LShortString payer;
  LLongString numbers, amounts;
  for (; scan.Record().IsBound(); scan.Next()) {
    LDataRecord& payment = scan.Record();
    if (payment.GetBool("IsRefund", false) != refunds) continue;
    payment.GetString("Customer", "", payer);
    if (strcmp(payer.c_str(), customer) != 0) continue;
    payment.GetLongString("InvoiceNumber", "", numbers);
    if (!LCsvListContains(numbers.c_str(), number)) continue;
    payment.GetLongString("InvoiceAmounts", "", amounts);
    LCsvFieldTokenizer n(numbers), a(amounts);
    for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next())
      if (strcasecmp(n.Field(), number) == 0) sum += LParseInt64(a.Field());
  }
  return sum;
}

size_t ScanOutstanding(LProfile& profile, const char* customer) {
  LShortString payments;
  if (!profile.m_dataStore->OpenTable(payments, "Payments")) abort();
  size_t count = 0;
  LInvoiceRecord invoice;
  LDataRecordIterator scan(profile.m_invoices->Folder(), &invoice);
  LShortString name;
  for (; invoice.IsBound(); scan.Next(&invoice)) {
    if (invoice.GetInt64("Total", 0) == 0) continue;
    invoice.GetString("Customer", "", name);
    if (strcmp(name.c_str(), customer) != 0) continue;
    for (const auto& [field, refunds] : {std::pair{"AmountPaid", false}, std::pair{"AmountRefunded", true}})
      if (!invoice.HasField(field))
        invoice.SetInt64(field, ScanAppliedPayments(payments.c_str(), customer, invoice.Key(), refunds));
    ++count;
  }
  return count;
}

size_t ScanPaymentsOf(LProfile& profile, const char* number) {
  LShortString payments;
  if (!profile.m_dataStore->OpenTable(payments, "Payments")) abort();
  size_t count = 0;
  LDataTableScan scan(payments.c_str());
  LLongString numbers;
  for (; scan.Record().IsBound(); scan.Next()) {
    GetPaymentInvoiceNumbers(&scan.Record(), numbers, &profile);
    if (LCsvListContains(numbers.c_str(), number)) ++count;
  }
  return count;
}

size_t ScanDocumentsOf(LProfile& profile, const char* customer) {
  size_t count = 0;
  LShortString name;
  for (const LTableHandle* table : {static_cast<const LTableHandle*>(profile.m_invoices.get()),
                                    static_cast<const LTableHandle*>(profile.m_orders.get()),
                                    static_cast<const LTableHandle*>(profile.m_quotes.get()),
                                    static_cast<const LTableHandle*>(profile.m_creditNotes.get())}) {
    LDataTableScan scan(table->Folder());
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Customer", "", name);
      if (strcasecmp(name.c_str(), customer) == 0) ++count;
    }
  }
  return count;
}

// ---- The child: one look-up in a fresh process ----------------------------------------------------

int RunChild(const char* business, const char* lookup, const char* way) {
  LProfile profile;
  if (!profile.Open(business)) return 2;
  const bool scan = strcmp(way, "scan") == 0;
  size_t found = 0;
  if (strcmp(lookup, "outstanding") == 0) {
    if (scan) {
      found = ScanOutstanding(profile, kCustomer);
    } else {
      LInvoicePaymentList list(&profile);
      list.LoadForCustomer(kCustomer);
      found = list.Count();
    }
  } else if (strcmp(lookup, "payments") == 0) {
    // An invoice of the customer that payments name.
    const std::string number = std::to_string(10000 + kCustomerIndex * 7 % 10000);
    if (scan) {
      found = ScanPaymentsOf(profile, number.c_str());
    } else {
      LInvoiceRecord invoice;
      if (!invoice.Load(profile.m_invoices->Folder(), number.c_str())) return 2;
      LLongString list;
      ListPaymentsForInvoice(&profile, &invoice, list);
      for (LCsvFieldTokenizer t(list); !t.AtEnd(); t.Next()) ++found;
    }
  } else if (strcmp(lookup, "documents") == 0) {
    if (scan) {
      found = ScanDocumentsOf(profile, kCustomer);
    } else {
      LCustomerDocuments documents;
      ListCustomerDocuments(&profile, kCustomer, documents);
      found = documents.invoices.size() + documents.orders.size() + documents.quotes.size() +
              documents.creditNotes.size();
    }
  } else if (strcmp(lookup, "open") == 0) {
    return 0;
  } else {
    return 2;
  }
  if (found == 0) return 3;
  if (const char* out = getenv("QM_BENCH_FOUND")) {
    if (FILE* f = fopen(out, "w")) {
      fprintf(f, "%zu\n", found);
      fclose(f);
    }
  }
  return 0;
}

// ---- The saver: another process that saves until told to stop ------------------------------------

// Saves invoice 10000 and payment 1 (their terms unchanged) one after the other until the file
// stop exists, for two minutes at most, then writes the number of saves into stop. Exit 0 when
// every save went through.
int RunSaver(const char* business, const char* stop) {
  LProfile profile;
  LShortString payments;
  if (!profile.Open(business) || !profile.m_dataStore->OpenTable(payments, "Payments")) return 2;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int saves = 0;
  for (; access(stop, F_OK) != 0 && std::chrono::steady_clock::now() < end; ++saves) {
    LDataRecord record;
    record.Get(saves % 2 ? payments.c_str() : profile.m_invoices->Folder(), saves % 2 ? "1" : "10000");
    record.SetInt("BenchSaves", saves);
    if (!record.Commit()) return 1;
  }
  LBenchWriteFile(stop, std::to_string(saves));
  return 0;
}

// ---- The parent ----------------------------------------------------------------------------------

// Wall seconds of one child run; aborts when the child fails.
double TimeChild(const std::string& business, const char* lookup, const char* way) {
  fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl("/proc/self/exe", "bench_customer_lookups", "--child", business.c_str(), lookup, way, nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "child %s %s %s failed (%d)\n", business.c_str(), lookup, way, status);
    abort();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The number of records the last child run found.
size_t LastFound() {
  size_t found = 0;
  if (FILE* f = fopen(getenv("QM_BENCH_FOUND"), "r")) {
    if (fscanf(f, "%zu", &found) != 1) found = 0;
    fclose(f);
  }
  return found;
}

void PrintLoad(const char* when) { printf("load average %s: %s", when, LBenchLoadAverage().c_str()); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianOf(int runs, const std::string& business, int invoices, bool withAmounts, const char* lookup,
                const char* way) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    RestoreCustomerInvoices(business, invoices, withAmounts);
    times.push_back(TimeChild(business, lookup, way));
  }
  return Median(times);
}

// MedianOf the look-ups through the tables while the saver runs; saves is the number it made.
double MedianWhileSaving(int runs, const std::string& business, int invoices, bool withAmounts, const char* lookup,
                         int& saves) {
  const std::string stop = g_home + "/stop";
  unlink(stop.c_str());
  fflush(stdout);
  pid_t saver = fork();
  if (saver == 0) {
    execl("/proc/self/exe", "bench_customer_lookups", "--saver", business.c_str(), stop.c_str(), nullptr);
    _exit(127);
  }
  usleep(100000);  // the saver has opened the business and saves
  const double median = MedianOf(runs, business, invoices, withAmounts, lookup, "tables");
  LBenchWriteFile(stop, "");
  int status = 0;
  waitpid(saver, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "saver %s failed (%d)\n", business.c_str(), status);
    abort();
  }
  saves = 0;
  if (FILE* f = fopen(stop.c_str(), "r")) {
    if (fscanf(f, "%d", &saves) != 1) saves = 0;
    fclose(f);
  }
  return median;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3], argv[4]);
  if (argc == 4 && strcmp(argv[1], "--saver") == 0) return RunSaver(argv[2], argv[3]);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
  umask(077);
  std::string business;
  LBenchMakeBusiness(&g_home, &business, {});
  g_multiBus = business.substr(0, business.rfind('/'));
  setenv("QM_BENCH_FOUND", (g_home + "/found").c_str(), 1);
  PrintLoad("before");
  printf("Whole process, median of %d runs (3 for the quadratic scans); \"first\" is the first look-up\n"
         "after the books were written, which builds the look-up table; \"open\" starts a process that\n"
         "opens the business and looks nothing up; \"saving\" looks up through the tables while another\n"
         "process saves without a pause (\"saves\" it made meanwhile).\n\n", runs);
  printf("%-9s %-8s %-12s %6s %10s %12s %10s %6s %12s %9s\n", "invoices", "amounts", "look-up", "found", "first ms",
         "tables ms", "saving ms", "saves", "scan ms", "ratio");
  for (int invoices : {10000, 50000}) {
    for (bool withAmounts : {true, false}) {
      const std::string books = MakeBooks(invoices, withAmounts);
      printf("%-9d %-8s %-12s %6s %10s %12.1f\n", invoices, withAmounts ? "stored" : "missing", "open", "", "",
             MedianOf(runs, books, invoices, withAmounts, "open", "tables") * 1e3);
      for (const char* lookup : {"outstanding", "payments", "documents"}) {
        RestoreCustomerInvoices(books, invoices, withAmounts);
        const double first = TimeChild(books, lookup, "tables");
        const double tables = MedianOf(runs, books, invoices, withAmounts, lookup, "tables");
        const size_t found = LastFound();
        int saves = 0;
        const double saving = MedianWhileSaving(runs, books, invoices, withAmounts, lookup, saves);
        const bool quadratic = !withAmounts && strcmp(lookup, "outstanding") == 0;
        const double scan = MedianOf(quadratic ? std::min(runs, 3) : runs, books, invoices, withAmounts, lookup, "scan");
        printf("%-9d %-8s %-12s %6zu %10.1f %12.1f %10.1f %6d %12.1f %8.0fx\n", invoices,
               withAmounts ? "stored" : "missing", lookup, found, first * 1e3, tables * 1e3, saving * 1e3, saves,
               scan * 1e3, scan / tables);
      }
    }
  }
  PrintLoad("after");
  nftw(
      g_home.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path) == 0 ? 0 : 0; },
      32, FTW_DEPTH | FTW_PHYS);
  return 0;
}
