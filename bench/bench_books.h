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

#include "bench/bench_business.h"
#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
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
