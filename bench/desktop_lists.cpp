// Every desktop list window of the sales, purchases and cheque books, opened headless over one
// book at two sizes, beside the invoice list of the same book:
//
//   - the book of 10,000 invoices and the book of 50,000 (1,000 a month), each with 2,000
//     customers, payments and refunds of 40% of its invoices (20,000 beside 50,000), cheques as
//     many, a tenth as many credit notes, bills, bill payments, purchase orders and items, a fifth
//     as many orders, a tenth as many quotes, a twenty-fifth as many recurring invoices, 200
//     suppliers;
//   - each list with its filter at "All" (the whole book): the time from the command until its
//     modal loop runs with its rows filled, first in 5 fresh processes of their own, so that each
//     first opening finds nothing the process kept (the look-up tables are on disk: a process
//     before them opened every list once), then the median of 9 openings after the first in the
//     last of them; target: within 30 ms, the highest first opening included.
//
// Prints, for each size and list, the rows, the median and the highest of the first openings, the
// median of their page faults, the median of the later openings, the invoice list's median and
// the ratio of the two, and the machine's load at the end. Runs in a temporary HOME made at start
// and removed at the end. Arguments name the lists to run (by their names below). For profiling
// and repeated runs, QM_DESKTOP_LISTS_HOME names a HOME kept between runs (its books made only
// when missing), QM_DESKTOP_LISTS_SIZES the books' sizes ("50000"; both by default) and
// QM_DESKTOP_LISTS_FRESH the number of fresh processes (5).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_windows.h"
#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "ui/controls/list_view.h"
#include "windows/ledger/cheque_list_window.h"
#include "windows/preview/recurring_lists.h"
#include "windows/purchases/bill_list_window.h"
#include "windows/purchases/purchase_order_list_window.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/item_list_window.h"
#include "windows/sales/payment_list_window.h"
#include "windows/sales/sales_document_list_window.h"

namespace {

constexpr int kCustomers = 2000;
constexpr int kSuppliers = 200;
constexpr int kOpenings = 9;
constexpr int kFreshProcesses = 5;  // QM_DESKTOP_LISTS_FRESH may ask for more

struct DesktopList {
  const char* name;
  int list;  // the list control's id
  void (*show)(LProfile&);
};

const DesktopList kDesktopLists[] = {
    {"invoices", LInvoiceListIds::kList, [](LProfile& p) { ShowInvoiceList(nullptr, p); }},
    {"credit notes", LCreditNoteListIds::kList, [](LProfile& p) { ShowCreditNoteList(nullptr, p); }},
    {"payments", LPaymentListIds::kList, [](LProfile& p) { ShowPaymentList(nullptr, p, false); }},
    {"refunds", LPaymentListIds::kList, [](LProfile& p) { ShowPaymentList(nullptr, p, true); }},
    {"orders", LSalesListIds::kList, [](LProfile& p) { ShowSalesOrderList(nullptr, p); }},
    {"quotes", LSalesListIds::kList, [](LProfile& p) { ShowQuoteList(nullptr, p); }},
    {"recurring invoices", 0, [](LProfile& p) { ShowRecurringList(p, LDocumentKind::kInvoice, nullptr); }},
    {"customers", LCustomerListIds::kList, [](LProfile& p) { ShowCustomerList(nullptr, p); }},
    {"items", LItemListIds::kList, [](LProfile& p) { ShowItemList(nullptr, p); }},
    {"suppliers", LSupplierListIds::kList, [](LProfile& p) { ShowSupplierList(nullptr, p); }},
    {"bills", LBillListIds::kBillList, [](LProfile& p) { ShowBillList(nullptr, p, LBillListKind::kBills); }},
    {"bill payments", LBillListIds::kPaymentList, [](LProfile& p) { ShowBillList(nullptr, p, LBillListKind::kBillPayments); }},
    {"purchase orders", LPurchaseOrderListIds::kList, [](LProfile& p) { ShowPurchaseOrderList(nullptr, p); }},
    {"cheques", LCheckListIds::kList, [](LProfile& p) { ShowChequeList(nullptr, p); }},
};

// The date of the i-th record of a table of 1,000 a month, newest month first.
std::string DesktopListsDate(int i) {
  char text[16];
  snprintf(text, sizeof text, "%s-%02d", LBenchMonthBack(i / 1000).c_str(), 1 + i % 28);
  return text;
}

void MakeDesktopListsBook(const std::string& business, int invoices) {
  for (const char* table : {"Misc", "Accounts", "Customers", "Invoices", "InvoicesDrafts", "InvoicesRecurring",
                            "CreditNotes", "CreditNotesDrafts", "Payments", "Orders", "OrdersDrafts", "Quotes",
                            "QuotesDrafts", "Items", "Suppliers", "Bills", "BillsDrafts", "BillPayments", "POrders",
                            "POrdersDrafts", "Checks", "CustomerGroups"})
    mkdir((business + "/" + table).c_str(), 0700);
  LBenchWriteFile(business + "/Misc/Options.dat", "Init=1&DefAccount7Number=2110");
  LBenchWriteFile(business + "/Misc/Company.dat", "Name=Harbour%20Lane%20Supplies");
  LBenchWriteFile(business + "/Misc/Tax.dat", "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0");
  LBenchWriteFile(business + "/Accounts/1110.dat", "Description=Bank&Type=1&Cash=1");
  LBenchWriteFile(business + "/Accounts/1210.dat", "Description=Accounts%20Receivable&Type=1");
  LBenchWriteFile(business + "/Accounts/2110.dat", "Description=Accounts%20Payable&Type=2");
  LBenchWriteFile(business + "/Accounts/4110.dat", "Description=Sales&Type=4");
  char text[512];
  for (int c = 1; c <= kCustomers; ++c) {
    snprintf(text, sizeof text,
             "Active=%d&Balance=%d&OldestDue=2026-%02d-%02d&LastInvoice=%d&SalesPerson=Jo&Phone=555-%04d"
             "&Address=%d%%20Quay%%20Street&City=Leeds",
             c % 50 != 0, (c * 7919) % 900000, 1 + c % 12, 1 + c % 28, 10000 + c, c, c);
    LBenchWriteFile(business + "/Customers/Customer%20" + std::to_string(c) + ".dat", text);
  }
  for (int s = 1; s <= kSuppliers; ++s)
    LBenchWriteFile(business + "/Suppliers/" + std::to_string(s) + ".dat",
                    "Name=Supplier%20" + std::to_string(s) + "&Balance=" + std::to_string(s * 100));
  for (int i = 0; i < invoices; ++i) {
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s&Total=%d&AmountPaid=%d&AmountRefunded=0&SalesPerson=Jo&ItemCount=1"
             "&Item1Code=I1&Item1Qty=1&Item1UnitValue=%d&Item1Description=Oak%%20board",
             1 + i % kCustomers, DesktopListsDate(i).c_str(), 1000 + (i * 7919) % 900000, i % 3 == 0 ? 1000 : 0,
             1000 + (i * 7919) % 900000);
    LBenchWriteFile(business + "/Invoices/" + std::to_string(10000 + i) + ".dat", text);
  }
  const int payments = invoices * 2 / 5;
  for (int p = 0; p < payments; ++p) {
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s&Amount=1000&IsRefund=%d&InvoiceNumber=%d&InvoiceAmounts=1000"
             "&PaymentMethod=Cash&DepositAccount=1110",
             1 + p % kCustomers, DesktopListsDate(p).c_str(), p % 10 == 9, 10000 + p);
    LBenchWriteFile(business + "/Payments/" + std::to_string(1 + p) + ".dat", text);
  }
  for (int i = 0; i < invoices / 10; ++i) {
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s&Total=%d&SalesPerson=Jo&InvoiceNumbers=%d&InvoiceAmounts=%d&ItemCount=1"
             "&Item1Code=I1&Item1Qty=1&Item1UnitValue=500",
             1 + i % kCustomers, DesktopListsDate(i * 10).c_str(), 500 + i % 700, 10000 + i, i % 2 ? 500 : 0);
    LBenchWriteFile(business + "/CreditNotes/" + std::to_string(1 + i) + ".dat", text);
  }
  for (int i = 0; i < invoices / 5; ++i) {
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s&Total=2706&Status=0&SalesPerson=Jo&IsDraft=0&ItemCount=1&Item1Qty=2"
             "&Item1Code=I1&Item1Description=Item&Item1UnitValue=1250",
             1 + i % kCustomers, DesktopListsDate(i * 5).c_str());
    LBenchWriteFile(business + "/Orders/" + std::to_string(10000 + i) + ".dat", text);
    if (i % 2 == 0) LBenchWriteFile(business + "/Quotes/" + std::to_string(10000 + i / 2) + ".dat", text);
  }
  for (int i = 0; i < invoices / 25; ++i) {
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=%s&Total=1083&RecurInterval=2&RecurStart=%s&ItemCount=1&Item1Code=I1"
             "&Item1Qty=1&Item1UnitValue=1000",
             1 + i % kCustomers, DesktopListsDate(i).c_str(), DesktopListsDate(i).c_str());
    LBenchWriteFile(business + "/InvoicesRecurring/" + std::to_string(1 + i) + ".dat", text);
  }
  for (int i = 1; i <= invoices / 10; ++i) {
    snprintf(text, sizeof text,
             "Description=Oak%%20board%%20%d%%20mm&Value=%d&Cost=%d&TaxRate=%d&ManageInventory=1&Quantity=%d"
             "&WarnQuantity=5&LastUsed=2026-%02d-%02d",
             i, 100 + (i * 7919) % 90000, 50 + (i * 104729) % 40000, i % 3, (i * 31) % 500, 1 + i % 12, 1 + i % 28);
    LBenchWriteFile(business + "/Items/ITEM" + std::to_string(100000 + i) + ".dat", text);
  }
  for (int i = 0; i < invoices / 10; ++i) {
    const std::string supplier = "Supplier%20" + std::to_string(1 + i % kSuppliers), date = DesktopListsDate(i * 10);
    LBenchWriteFile(business + "/Bills/" + std::to_string(10000 + i) + ".dat",
                    "Supplier=" + supplier + "&Date=" + date + "&DueDate=" + date + "&Total=10000&AmountPaid=" +
                        (i % 4 ? "10000" : "0") + "&ItemCount=0");
    LBenchWriteFile(business + "/BillPayments/" + std::to_string(1 + i) + ".dat",
                    "Supplier=" + supplier + "&Date=" + date + "&Amount=10000&BillPaymentMethod=Cash&BillNumber=" +
                        std::to_string(10000 + i) + "&BillAmounts=%2210000%22&DepositAccount=Bank");
    LBenchWriteFile(business + "/POrders/" + std::to_string(5000 + i) + ".dat",
                    "Supplier=" + supplier + "&Date=" + date + "&Total=" + std::to_string(1000 + i) +
                        "&Status=" + (i % 3 == 0 ? "1" : "0") + "&ItemCount=1&Item1Code=BOLT&Item1Qty=2");
  }
  for (int i = 0; i < payments; ++i) LBenchWriteCheque(business, i, DesktopListsDate(i), kSuppliers);
  LBenchSettleOnDisk(business);
}

// Seconds from the list's command until its modal loop ran; *rows gets its rows.
double DesktopListsOpen(LHeadlessBackend& backend, LProfile& profile, const DesktopList& list, int* rows) {
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  backend.ScriptModalStep([&] {
    seconds = LBenchSecondsSince(start);
    LWindow* w = LBenchModal();
    if (w && list.list) *rows = LListViewGetRowCount(w, list.list);
    if (w && w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  list.show(profile);
  return seconds;
}

struct DesktopListFigures {
  int rows = -1;
  double firstMs = 0, medianMs = 0;
  long firstFaults = 0;  // the page faults of the first opening
};

// The figures of one list over its fresh processes: the first openings' median and highest.
struct DesktopListRun {
  int rows = -1;
  double firstMedianMs = 0, firstHighestMs = 0, medianMs = 0, firstFaults = 0;
};

// The page faults this process took so far, its threads' included.
long DesktopListsFaults() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Opens the list first in fresh processes of book, the last of them opening it kOpenings times
// more for the median.
DesktopListRun DesktopListsRun(const std::string& book, const DesktopList& list, int freshProcesses) {
  DesktopListRun run;
  std::vector<double> firsts, faults;
  for (int process = 0; process < freshProcesses; ++process) {
    const bool last = process + 1 == freshProcesses;
    const DesktopListFigures f = LBenchInChild<DesktopListFigures>([&] {
      DesktopListFigures out;
      LProfile profile;
      if (!profile.Open(book.c_str())) return out;
      LBenchHeadless headless;
      int rows = 0;
      const long faultsBefore = DesktopListsFaults();
      out.firstMs = DesktopListsOpen(headless.backend, profile, list, &rows) * 1000;
      out.firstFaults = DesktopListsFaults() - faultsBefore;
      if (last) {
        std::vector<double> seconds;
        for (int i = 0; i < kOpenings; ++i) seconds.push_back(DesktopListsOpen(headless.backend, profile, list, &rows));
        out.medianMs = LBenchMedian(seconds) * 1000;
      }
      out.rows = list.list ? rows : 0;
      return out;
    });
    if (f.rows < 0) return DesktopListRun{};
    firsts.push_back(f.firstMs);
    faults.push_back(static_cast<double>(f.firstFaults));
    run.firstHighestMs = std::max(run.firstHighestMs, f.firstMs);
    if (last) {
      run.rows = f.rows;
      run.medianMs = f.medianMs;
    }
  }
  run.firstMedianMs = LBenchMedian(firsts);
  run.firstFaults = LBenchMedian(faults);
  return run;
}

bool DesktopListWanted(int argc, char** argv, const char* name) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], name) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  std::string home, first;
  const char* keptHomeName = getenv("QM_DESKTOP_LISTS_HOME");
  const bool keptHome = keptHomeName && *keptHomeName;
  if (keptHome) {
    home = keptHomeName;
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    const std::string shared = LGetSharedFolderCached();
    if (shared.empty()) abort();
    mkdir((shared + "/MultiBus").c_str(), 0700);
    first = shared + "/MultiBus/Bench";
  } else {
    LBenchMakeBusiness(&home, &first, {});
  }
  std::vector<int> sizes = {10000, 50000};
  if (const char* wanted = getenv("QM_DESKTOP_LISTS_SIZES"); wanted && *wanted) {
    sizes.clear();
    for (const char* at = wanted; *at;) {
      char* end = nullptr;
      const long size = strtol(at, &end, 10);
      if (end == at || size <= 0) break;
      sizes.push_back(static_cast<int>(size));
      at = *end == ',' ? end + 1 : end;
    }
  }
  std::vector<std::string> books;
  for (int invoices : sizes) {
    books.push_back(first + "-" + std::to_string(invoices));
    struct stat made;
    if (keptHome && stat((books.back() + "/Misc/Options.dat").c_str(), &made) == 0) continue;
    mkdir(books.back().c_str(), 0700);
    MakeDesktopListsBook(books.back(), invoices);
  }
  int freshProcesses = kFreshProcesses;
  if (const char* fresh = getenv("QM_DESKTOP_LISTS_FRESH"); fresh && atoi(fresh) > 0) freshProcesses = atoi(fresh);
  printf("%-20s %7s %8s %12s %12s %8s %10s %14s %8s   %s\n", "desktop list", "book", "rows", "first med ms",
         "first max ms", "faults", "median ms", "invoices ms", "ratio", "target <= 30 ms");
  for (size_t b = 0; b < books.size(); ++b) {
    const std::string& book = books[b];
    // The look-up tables made on disk, as an earlier session of the program leaves them.
    (void)LBenchInChild<DesktopListFigures>([&] {
      LProfile profile;
      if (!profile.Open(book.c_str())) return DesktopListFigures{};
      LBenchHeadless headless;
      int rows = 0;
      for (const DesktopList& list : kDesktopLists) (void)DesktopListsOpen(headless.backend, profile, list, &rows);
      return DesktopListFigures{0, 0, 0};
    });
    std::vector<DesktopListRun> runs;
    for (const DesktopList& list : kDesktopLists) {
      const bool wanted = DesktopListWanted(argc, argv, list.name) || strcmp(list.name, "invoices") == 0;
      runs.push_back(wanted ? DesktopListsRun(book, list, freshProcesses) : DesktopListRun{});
    }
    const double invoicesMs = runs[0].medianMs;
    for (size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].rows < 0) continue;
      const DesktopListRun& r = runs[i];
      printf("%-20s %7d %8d %12.2f %12.2f %8.0f %10.2f %14.2f %8.2f   %s\n", kDesktopLists[i].name, sizes[b], r.rows,
             r.firstMedianMs, r.firstHighestMs, r.firstFaults, r.medianMs, invoicesMs, invoicesMs > 0 ? r.medianMs / invoicesMs : 0.0,
             r.firstHighestMs <= 30 && r.medianMs <= 30 ? "within" : "OVER");
    }
  }
  printf("load: %s\n", LBenchLoadAverage().c_str());
  if (!keptHome) LBenchRemoveHome(home);
  return 0;
}
