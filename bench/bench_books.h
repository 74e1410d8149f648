#pragma once
// The books of the benchmark cases, made as a user makes them: a business set up by the program's
// own terminal set-up (country US, the default chart of accounts and tax rates), 200 customers and
// 50 items saved through their operations, then invoices of five lines imported with
// --createinvoice over the last 50 months.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "bench/bench_business.h"
#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/documents/customer_payments.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "contacts/customers.h"
#include "contacts/items.h"

inline constexpr int kBenchBookCustomers = 200, kBenchBookItems = 50, kBenchBookMonths = 50;

// Runs argv with standard input from the file input and its output into log; true on exit 0.
inline bool LBenchRunWithInput(const std::vector<std::string>& argv, const std::string& input, const std::string& log) {
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    LBenchExecChild(argv);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets the default business up in home (HOME and the XDG folders already point there) with
// program's -setup, answering on its standard input (the web account clerk@example.com, password
// "secret1-long"); then saves the customers "Customer 0".. and the items ITEM0.. through their
// operations. False, having said why on standard error, when a step fails.
inline bool LBenchSetUpBusiness(const std::string& program, const std::string& home) {
  const auto fail = [](const char* what) {
    fprintf(stderr, "making the set-up business: %s\n", what);
    return false;
  };
  const std::string answers = home + "/setup-answers.txt";
  LBenchWriteFile(answers,
                  "\nMain Books\n1 Main St\nSpringfield\n\n\n1\n1\nyes\n1,000.00\n250\n1\nClerk\nclerk@example.com\n"
                  "secret1-long\nsecret1-long\n1\n1\n\n");
  if (!LBenchRunWithInput({program, "-setup"}, answers, home + "/setup.log")) return fail("-setup failed (see setup.log)");
  LProfile profile;
  if (!profile.Open("")) return fail("the business does not open");
  for (int c = 0; c < kBenchBookCustomers; ++c) {
    LCustomerSheetValues values;
    values.customer.name = ("Customer " + std::to_string(c)).c_str();
    values.customer.email = ("customer" + std::to_string(c) + "@example.com").c_str();
    values.customer.address = (std::to_string(c + 1) + " High Street\nSpringfield").c_str();
    LShortString name;
    if (!SaveCustomer(nullptr, profile, values, LAnswers(), name).IsSaved()) return fail("a customer was refused");
  }
  for (int i = 0; i < kBenchBookItems; ++i) {
    LItemPageValues item;
    item.code = ("ITEM" + std::to_string(i)).c_str();
    item.description = ("Item number " + std::to_string(i)).c_str();
    item.price = "12.50";
    item.cost = "6.00";
    item.incomeAccount = "General Sales";  // of the default chart
    item.expenseAccount = "General Products Purchased";
    LShortString code;
    if (!SaveItem(profile, item, LItemInventoryValues(), code).IsSaved()) return fail("an item was refused");
  }
  return true;
}

// A --createinvoice file of count invoices of five lines, perMonth in each of the last 50 months
// (the oldest first), the customers and items of LBenchSetUpBusiness taken in turn from the
// invoice first on.
inline std::string LBenchBookInvoiceXml(int count, int perMonth, int first) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  for (int i = 0; i < count; ++i) {
    const int n = first + i;
    const std::string month = LBenchMonthBack(kBenchBookMonths - 1 - i / perMonth);
    char day[4];
    snprintf(day, sizeof day, "%02d", 1 + n % 28);
    xml += "<invoice><customer>Customer " + std::to_string(n % kBenchBookCustomers) + "</customer><date>" + month +
           "-" + day + "</date><items>";
    for (int line = 0; line < 5; ++line)
      xml += "<item><itemcode>ITEM" + std::to_string((n + line * 7) % kBenchBookItems) + "</itemcode><itemqty>" +
             std::to_string(1 + line) + "</itemqty><itemunitvalue>" + std::to_string(10 + (n + line) % 40) +
             ".50</itemunitvalue></item>";
    xml += "</items></invoice>\n";
  }
  return xml;
}

// Imports count invoices of LBenchBookInvoiceXml (spread evenly over the 50 months) into the
// default business with program's --createinvoice as one process, from a file in home; answers
// its seconds (-1 when it failed) and, when asked, its peak resident memory in *megabytes.
inline double LBenchImportBookInvoices(const std::string& program, const std::string& home, int count, int first,
                                       double* megabytes = nullptr) {
  const std::string path = home + "/import.xml";
  LBenchWriteFile(path, LBenchBookInvoiceXml(count, (count + kBenchBookMonths - 1) / kBenchBookMonths, first));
  const double seconds = LBenchRunSeconds({program, "--createinvoice", path}, megabytes);
  remove(path.c_str());
  return seconds;
}

// The description of the book's bank account (1110 of the default chart), "" when it has none.
inline std::string LBenchBookBankAccount(const LProfile& profile) {
  LShortString accounts, bank;
  LDataRecord account;
  if (!LOpenTable(accounts, profile.DataFolder(), "Accounts", "ID") || !account.Load(accounts.c_str(), "1110"))
    return "";
  account.GetString("Description", "", bank);
  return bank.c_str();
}

// The numbers of the book's invoices in number order.
inline std::vector<std::string> LBenchBookInvoiceNumbers(const LProfile& profile) {
  std::vector<std::string> numbers;
  LListRecordKeys(profile.m_invoices->Folder(), numbers);
  std::sort(numbers.begin(), numbers.end(), LRecordKeyBefore);
  return numbers;
}

// The payment of the whole of invoice number, received today into the book's bank account,
// through the payment operation: 1 when recorded, 0 when the invoice has something paid or nothing
// to pay, -1 when it cannot be read or the payment was refused.
inline int LBenchPayInvoice(LProfile& profile, const std::string& bank, const std::string& number) {
  LDataRecord invoice;
  if (!invoice.Load(profile.m_invoices->Folder(), number.c_str())) return -1;
  const long long total = invoice.GetInt64("Total", 0);
  if (total <= 0 || invoice.GetInt64("AmountPaid", 0) != 0) return 0;
  LCustomerPaymentValues values;
  invoice.GetString("Customer", "", values.customer);
  invoice.Reset();
  LFormatDate(time(nullptr), values.date);
  char amount[32];
  snprintf(amount, sizeof amount, "%lld.%02lld", total / 100, total % 100);
  values.amount = amount;
  values.method = "Cash";
  values.depositAccount = bank.c_str();
  values.presetInvoices = number.c_str();
  values.userName = "bench";
  return RecordPayment(profile, values, LAnswers()).IsSaved() ? 1 : -1;
}

inline constexpr int kBenchBookPayments = 20000;

// Makes the 50k book in home (HOME and the XDG folders already point there): the set-up
// business, 1,000 invoices imported, then 49,000 in one file, then 20,000 payments recorded today,
// each paying an open invoice in full, the oldest numbers first. False, having said why, when a
// step fails.
inline bool LBenchMake50kBook(const std::string& program, const std::string& home) {
  const auto fail = [](const char* what) {
    fprintf(stderr, "making the 50k book: %s\n", what);
    return false;
  };
  if (!LBenchSetUpBusiness(program, home)) return false;
  const int imports[][2] = {{1000, 0}, {49000, 1000}};
  for (const auto& [count, first] : imports) {
    const double seconds = LBenchImportBookInvoices(program, home, count, first);
    if (seconds < 0) return fail("--createinvoice failed");
    fprintf(stderr, "imported %d invoices in %.1f s\n", count, seconds);
  }
  LProfile profile;
  if (!profile.Open("")) return fail("the business does not open");
  const std::string bank = LBenchBookBankAccount(profile);
  if (bank.empty()) return fail("no account 1110");
  int paid = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& number : LBenchBookInvoiceNumbers(profile)) {
    if (paid == kBenchBookPayments) break;
    const int made = LBenchPayInvoice(profile, bank, number);
    if (made < 0) return fail("a payment was refused");
    if (made == 0) continue;
    if (++paid % 2000 == 0) fprintf(stderr, "%d payments in %.1f s\n", paid, LBenchSecondsSince(start));
  }
  if (paid < kBenchBookPayments) return fail("too few open invoices");
  return true;
}

// Points HOME and the XDG folders at home.
inline void LBenchUseHome(const std::string& home) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
}

// The home of today's 50k book, made once a day (minutes) into QM_BENCH_BOOK (default
// /tmp/qm-web-cases-<uid>) under today's date and used again while it is there; HOME and the XDG
// folders then point at it. The book is made by a child, so that this process has read nothing
// of it. "" when it could not be made.
inline std::string LBenchDay50kBookHome(const std::string& program) {
  LShortString today;
  LFormatDate(time(nullptr), today);
  const char* given = getenv("QM_BENCH_BOOK");
  const std::string books = given && *given ? given : "/tmp/qm-web-cases-" + std::to_string(getuid());
  mkdir(books.c_str(), 0700);
  const std::string home = books + "/" + today.c_str();
  mkdir(home.c_str(), 0700);
  LBenchUseHome(home);
  struct stat made {};
  if (stat((home + "/made").c_str(), &made) == 0) return home;
  fprintf(stderr, "making the 50k book in %s (minutes)\n", home.c_str());
  fflush(stdout);
  const pid_t child = fork();
  if (child == 0) _exit(LBenchMake50kBook(program, home) ? 0 : 1);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  LBenchWriteFile(home + "/made", "");
  return home;
}
