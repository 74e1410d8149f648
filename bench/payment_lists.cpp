// The payment list beside the invoice list of the same book, each asked for one month by a
// logged-on session on 127.0.0.1, at two sizes: 4,000 payments among 10,000 invoices and 20,000
// among 50,000 (1,000 of each a month). Each size runs in a process of its own, so that its first
// requests find nothing the process kept: the first request of each list (the look-up tables are on
// disk, as the business's opening left them; the list's summaries are read from them) and then
// the median and 99th percentile of 30 requests; targets: within 30 ms, the first one included.
// Beside them: the payment month read from every payment file (the look-up table switched off),
// and the bad requests, a period of 10,000 years and row 10^9 (a page far past the end), timed once
// each, and the month and the whole book asked again after a payment was recorded. Then every other
// list page of the web on the same book (with its customers, items, credit notes, orders, quotes,
// recurring invoices, suppliers, bills, bill payments, purchase orders and cheques), its first
// request and the median of 10 (target: 30 ms).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_web.h"
#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/os/process_setup.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_index.h"
#include "tests/support/web_client.h"

namespace {

constexpr int kPerMonth = 1000;
constexpr int kCustomers = 200;

// The milliseconds of one request of path; the benchmark ends when it is not answered with 200.
double TimedOnce(uint16_t port, const std::string& path, const std::string& cookie) {
  return LBenchMeasure(port, 1, 0, [&](int) { return LBenchGet(path, cookie); }, nullptr).median;
}

int RunBook(int invoices) {
  const int payments = invoices * 2 / 5;
  std::string home, shared;
  if (!LBenchMakeWebBusiness(&home, &shared)) return 1;
  for (const char* folder : {"/Customers", "/Invoices", "/Payments"}) mkdir((shared + folder).c_str(), 0700);
  for (int c = 0; c < kCustomers; ++c)
    LBenchWriteFile(shared + "/Customers/Customer%20" + std::to_string(c) + ".dat", "Balance=0");
  // Invoices from January 2022, payments from January 2023; every third pays part of an invoice.
  for (int i = 0; i < invoices; ++i) {
    const int month = i / kPerMonth;
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2022 + month / 12, month % 12 + 1, i % 28 + 1);
    LBenchWriteFile(shared + "/Invoices/" + std::to_string(10000 + i) + ".dat",
                    "Customer=Customer%20" + std::to_string(i % kCustomers) + "&Date=" + date +
                        "&Total=" + std::to_string(1000 + i % 977) + "&AmountPaid=0&SalesPerson=Sam&IsTaxInclusive=0");
  }
  for (int p = 0; p < payments; ++p) {
    const int month = 12 + p / kPerMonth, invoice = 10000 + (p * 3) % invoices;
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2022 + month / 12, month % 12 + 1, p % 28 + 1);
    LBenchWriteFile(shared + "/Payments/" + std::to_string(p + 1) + ".dat",
                    "Customer=Customer%20" + std::to_string(invoice % kCustomers) + "&Date=" + date +
                        "&Amount=500&IsRefund=0&PaymentMethod=Cash&InvoiceNumber=" + std::to_string(invoice) +
                        "&InvoiceAmounts=500");
  }
  // The rest of the book the other list pages show: 2,000 customers in all, and beside the
  // invoices a tenth as many credit notes, items, bills, bill payments and purchase orders, a fifth
  // as many orders, a tenth as many quotes, a twenty-fifth as many recurring invoices, cheques as
  // many as payments, of 200 suppliers.
  for (const char* folder : {"/CreditNotes", "/Orders", "/Quotes", "/InvoicesRecurring", "/Items", "/Suppliers",
                             "/Bills", "/BillPayments", "/POrders", "/Checks"})
    mkdir((shared + folder).c_str(), 0700);
  for (int c = kCustomers; c < 2000; ++c)
    LBenchWriteFile(shared + "/Customers/Customer%20" + std::to_string(c) + ".dat", "Balance=0&Active=1");
  for (int s = 1; s <= 200; ++s)
    LBenchWriteFile(shared + "/Suppliers/" + std::to_string(s) + ".dat",
                    "Name=Supplier%20" + std::to_string(s) + "&Balance=" + std::to_string(s * 100));
  const auto dayOf = [](int i) {
    const int month = i / kPerMonth;
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", 2022 + month / 12, month % 12 + 1, i % 28 + 1);
    return std::string(date);
  };
  for (int i = 0; i < invoices / 10; ++i) {
    const std::string customer = "Customer%20" + std::to_string(i % kCustomers), day = dayOf(i * 10);
    const std::string supplier = "Supplier%20" + std::to_string(1 + i % 200), number = std::to_string(10000 + i);
    LBenchWriteFile(shared + "/CreditNotes/" + std::to_string(1 + i) + ".dat",
                    "Customer=" + customer + "&Date=" + day + "&Total=500&SalesPerson=Sam&InvoiceNumbers=" + number +
                        "&InvoiceAmounts=" + (i % 2 ? "500" : "0"));
    LBenchWriteFile(shared + "/Items/ITEM" + std::to_string(100000 + i) + ".dat",
                    "Description=Oak%20board%20" + std::to_string(i) + "&Value=" + std::to_string(100 + i % 9000) +
                        "&Cost=50&TaxRate=" + std::to_string(i % 3) + "&ManageInventory=1&Quantity=" +
                        std::to_string(i % 500));
    LBenchWriteFile(shared + "/Bills/" + number + ".dat",
                    "Supplier=" + supplier + "&Date=" + day + "&DueDate=" + day + "&Total=10000&AmountPaid=" +
                        (i % 4 ? "10000" : "0") + "&ItemCount=0");
    LBenchWriteFile(shared + "/BillPayments/" + std::to_string(1 + i) + ".dat",
                    "Supplier=" + supplier + "&Date=" + day + "&Amount=10000&BillPaymentMethod=Cash&BillNumber=" +
                        number + "&BillAmounts=%2210000%22&DepositAccount=Bank");
    LBenchWriteFile(shared + "/POrders/" + std::to_string(5000 + i) + ".dat",
                    "Supplier=" + supplier + "&Date=" + day + "&Total=" + std::to_string(1000 + i) + "&Status=0");
  }
  for (int i = 0; i < invoices / 5; ++i) {
    const std::string text = "Customer=Customer%20" + std::to_string(i % kCustomers) + "&Date=" + dayOf(i * 5) +
                             "&Total=2706&Status=0&SalesPerson=Sam&IsDraft=0";
    LBenchWriteFile(shared + "/Orders/" + std::to_string(10000 + i) + ".dat", text);
    if (i % 2 == 0) LBenchWriteFile(shared + "/Quotes/" + std::to_string(10000 + i / 2) + ".dat", text);
    if (i % 5 == 0)
      LBenchWriteFile(shared + "/InvoicesRecurring/" + std::to_string(1 + i / 5) + ".dat",
                      text + "&RecurInterval=2&RecurStart=" + dayOf(i));
  }
  for (int i = 0; i < payments; ++i) {
    const std::string reference = "PMT" + std::to_string(10000 + i);
    LBenchWriteFile(shared + "/Checks/" + std::to_string(1 + i) + ".dat",
                    "CheckNumber=" + reference + "&JournalTxnRef=" + reference + "&Date=" + dayOf(i) +
                        "&Customer=Supplier%20" + std::to_string(1 + i % 200) + "&Total=" + std::to_string(1000 + i) +
                        "&Account=1110&Status=" + std::to_string(i % 3));
  }
  // The look-up tables on disk, as the business's first opening builds them; nothing is kept in
  // this process beyond where they lie.
  {
    LProfile profile;
    if (!profile.Open(shared.c_str())) return 1;
    LRegisterDocumentIndexes();
    std::vector<std::string> keys;
    // Those of the other tables too (a table without one answers false).
    for (const char* table : {"/CreditNotes", "/Orders", "/Quotes", "/InvoicesRecurring", "/Items", "/Suppliers",
                              "/Bills", "/BillPayments", "/POrders", "/Checks", "/Customers"})
      (void)LFindIndexedKeys((shared + table).c_str(), "x", keys);
    if (!LFindIndexedKeys(profile.m_invoices->Folder(), "customer 0", keys) ||
        !LFindIndexedKeys((shared + "/Payments").c_str(), "1", keys)) {
      fprintf(stderr, "the look-up tables could not be built\n");
      return 1;
    }
  }
  // What the first request reads: every payment's figures from the look-up table.
  const auto figuresStart = std::chrono::steady_clock::now();
  LFigureList figures;
  if (!LReadDocumentFigures((shared + "/Payments").c_str(), figures)) return 1;
  const double figuresMs = LBenchSecondsSince(figuresStart) * 1000;
  LBenchSalesServer server;
  if (!server.Start(home)) return 1;
  const std::string& cookie = server.Cookie();
  // The last month of the payments and of the invoices.
  const auto monthFilter = [](int month) {
    char text[96];
    snprintf(text, sizeof text, "filterperiod=1&filterdatestart=%04d-%02d-01&filterdateend=%04d-%02d-28&filtercustomer=All",
             2022 + month / 12, month % 12 + 1, 2022 + month / 12, month % 12 + 1);
    return std::string(text);
  };
  const std::string paymentMonth = "/paymentlist?" + monthFilter(12 + payments / kPerMonth - 1);
  const std::string invoiceMonth = "/invoicelist?type=recorded&" + monthFilter(invoices / kPerMonth - 1);
  // The server's own first request (its session, the business opened) is not the lists'.
  (void)TimedOnce(server.Port(), "/paymentlistperiod", cookie);
  const double paymentFirst = TimedOnce(server.Port(), paymentMonth, cookie);
  const double invoiceFirst = TimedOnce(server.Port(), invoiceMonth, cookie);
  std::string page;
  const LBenchFigures ours = LBenchMeasure(server.Port(), 30, 2, [&](int) { return LBenchGet(paymentMonth, cookie); }, &page);
  if (page.find("Rows 1 to 200 of") == std::string::npos) {
    fprintf(stderr, "the payment month is not one of 1,000 payments in pages:\n%.600s\n", page.c_str());
    return 1;
  }
  const LBenchFigures peer = LBenchMeasure(server.Port(), 30, 2, [&](int) { return LBenchGet(invoiceMonth, cookie); }, &page);
  if (page.find("Rows 1 to 200 of") == std::string::npos) {
    fprintf(stderr, "the invoice month is not one of 1,000 invoices in pages:\n%.600s\n", page.c_str());
    return 1;
  }
  // Every other list page of the web on the same book: its first request and the median of 10.
  struct OtherList {
    const char* path;
    double first = 0;
    LBenchFigures figures;
  };
  std::vector<OtherList> others = {
      {"/invoicelist?type=recorded&filterperiod=0&filtercustomer=All"},
      {"/invoicelist?type=draft&filterperiod=0&filtercustomer=All"},
      {"/invoicelist?type=recurring"},
      {"/invoicelist?type=recorded&filterperiod=0&filtercustomer=Customer%207"},
      {"/orderlist?filterperiod=0&filtercustomer=All"},
      {"/quotelist?filterperiod=0&filtercustomer=All"},
      {"/creditnotelist?filterperiod=0&filtercustomer=All"},
      {"/customerlist"},
      {"/itemlist"},
      {"/supplierlist"},
      {"/billlist?filterperiod=0&filtersupplier=All"},
      {"/billpaymentlist?filterperiod=0&filtersupplier=All"},
      {"/porderlist?filterperiod=0&filtersupplier=All"},
      {"/checklist"},
      {"/acclist"},
      {"/budgetlist"},
      {"/vehiclelist"},
      {"/vehiclemileagelist"},
  };
  for (OtherList& other : others) {
    other.first = TimedOnce(server.Port(), other.path, cookie);
    other.figures = LBenchMeasure(server.Port(), 10, 0, [&](int) { return LBenchGet(other.path, cookie); }, nullptr);
  }
  const double tenThousandYears = TimedOnce(
      server.Port(), "/paymentlist?filterperiod=1&filterdatestart=0001-01-01&filterdateend=9999-12-31&filtercustomer=All",
      cookie);
  const double bookAgain = TimedOnce(
      server.Port(), "/paymentlist?filterperiod=1&filterdatestart=0001-01-01&filterdateend=9999-12-31&filtercustomer=All",
      cookie);
  const double farPage = TimedOnce(server.Port(), "/paymentlist?filterperiod=0&filtercustomer=All&iCol=4&page=1000000000", cookie);
  // A payment recorded through the record store, as the forms save one: the next request of the
  // month, and of the whole book, read what the change left.
  {
    LProfile profile;
    LShortString folder;
    if (!profile.Open(shared.c_str()) || !profile.m_dataStore->OpenTable(folder, "Payments")) return 1;
    LDataRecord payment;
    payment.Get(folder.c_str(), std::to_string(payments + 1).c_str());
    const int month = 12 + payments / kPerMonth - 1;
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-15", 2022 + month / 12, month % 12 + 1);
    payment.SetString("Customer", "Customer 1");
    payment.SetString("Date", date);
    payment.SetString("Amount", "700");
    payment.SetString("PaymentMethod", "Cash");
    if (!payment.Commit()) {
      fprintf(stderr, "the payment could not be recorded\n");
      return 1;
    }
  }
  const double afterMonth = TimedOnce(server.Port(), paymentMonth, cookie);
  const double afterBook = TimedOnce(
      server.Port(), "/paymentlist?filterperiod=1&filterdatestart=0001-01-01&filterdateend=9999-12-31&filtercustomer=All",
      cookie);
  // Without the look-up table: its terms taken back and the table changed (a refund, which the
  // list leaves out), so that the summaries kept are behind the table and cannot be read again.
  LRegisterTableIndex("Payments", nullptr);
  LBenchWriteFile(shared + "/Payments/R1.dat", "Customer=Customer%200&Date=2020-01-01&Amount=1&IsRefund=1");
  LNoteTableChange((shared + "/Payments").c_str());
  const LBenchFigures everyFile = LBenchMeasure(server.Port(), 3, 0, [&](int) { return LBenchGet(paymentMonth, cookie); }, nullptr);
  server.Stop();

  printf("\n%d payments among %d invoices, one month of 1,000 (%zu bytes a page); load %s", payments, invoices,
         ours.bytes, LBenchLoadAverage().c_str());
  printf("%-48s %10s %10s %9s\n", "", "payments", "other", "ratio");
  LBenchPrintRow("first request: payment vs invoice month, ms", paymentFirst, invoiceFirst, "target <= 30 ms");
  LBenchPrintRow("payment vs invoice month, median ms", ours.median, peer.median, "target <= 30 ms");
  LBenchPrintRow("payment vs invoice month, p99 ms", ours.p99, peer.p99, "");
  LBenchPrintRow("payment month: summaries vs every file, median ms", ours.median, everyFile.median, "");
  LBenchPrintRow("the figures of every payment read, ms", figuresMs, 0, "");
  LBenchPrintRow("10,000 years, whole book by date: first, again, ms", tenThousandYears, bookAgain, "bounded");
  LBenchPrintRow("page 10^9 (the last page shown), ms", farPage, 0, "bounded");
  LBenchPrintRow("after a recorded payment: month, whole book, ms", afterMonth, afterBook, "month <= 30 ms");
  printf("%-48s %10s %10s\n", "the other list pages, ms", "first", "median");
  for (const OtherList& other : others)
    LBenchPrintRow(other.path, other.first, other.figures.median, "target <= 30 ms", 72);
  LBenchRemoveHome(home);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--book") == 0) {
    LOsSetUpProcess("bench");
    struct rlimit files = {16384, 16384};
    setrlimit(RLIMIT_NOFILE, &files);
    return RunBook(atoi(argv[2]));
  }
  for (const char* invoices : {"10000", "50000"}) {
    fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      execl("/proc/self/exe", argv[0], "--book", invoices, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
