#pragma once
// The books the whole-process benchmarks run on, made as a user makes them: a business set up by
// the program's own terminal set-up (country US, the default chart of accounts), 200 customers
// and 50 items added through their operations, then invoices of five lines imported with
// --createinvoice.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_business.h"
#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "contacts/customers.h"
#include "contacts/items.h"

inline constexpr int kBenchBookCustomers = 200, kBenchBookItems = 50, kBenchBookMonths = 50;

// Sets the default business up in the current HOME with program's -setup, answering on its
// standard input; then adds the customers "Customer 0".. and the items ITEM0.. through their
// operations. Ends the benchmark, saying why, when any step fails.
inline void LBenchSetUpBusiness(const std::string& program) {
  const auto fail = [](const char* what, const char* why) {
    fprintf(stderr, "the set-up business could not be made: %s %s\n", what, why);
    abort();
  };
  fflush(stdout);
  FILE* setup = popen((program + " -setup >/dev/null").c_str(), "w");
  if (!setup) fail("-setup", "could not start");
  fputs("\nBench Books\n1 Main St\nSpringfield\n\n\n1\n1\nyes\n1,000.00\n250\n1\nBoss\nboss@example.com\n"
        "secret1-long\nsecret1-long\n1\n1\n\n",
        setup);
  if (pclose(setup) != 0) fail("-setup", "failed");
  LProfile profile;
  if (!profile.IsOpen()) fail("the business", "does not open");
  LAnswers answers;
  for (int c = 0; c < kBenchBookCustomers; ++c) {
    LCustomerSheetValues values;
    values.customer.name = ("Customer " + std::to_string(c)).c_str();
    values.customer.address.AssignText((std::to_string(c + 1) + " High Street\nSpringfield").c_str());
    LShortString name;
    const LOperationOutcome saved = SaveCustomer(nullptr, profile, values, answers, name);
    if (!saved.IsSaved()) fail("a customer", saved.message.c_str());
  }
  for (int i = 0; i < kBenchBookItems; ++i) {
    LItemPageValues item;
    item.code = ("ITEM" + std::to_string(i)).c_str();
    item.description.AssignText(("Item " + std::to_string(i)).c_str());
    item.price = (std::to_string(5 + i) + ".50").c_str();
    item.cost = "2.00";
    NewItemAccounts(profile, item.incomeAccount, item.expenseAccount);
    LShortString code;
    const LOperationOutcome saved = SaveItem(profile, item, LItemInventoryValues(), code);
    if (!saved.IsSaved()) fail("an item", saved.message.c_str());
  }
}

// A --createinvoice file of count invoices of five lines, spread evenly over the last 50 months
// (the oldest first) and over the customers and items of LBenchSetUpBusiness; first numbers the
// invoices so that files for one book do not repeat a pattern.
inline std::string LBenchBookInvoiceXml(int count, int first = 0) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const int perMonth = (count + kBenchBookMonths - 1) / kBenchBookMonths;
  for (int i = 0; i < count; ++i) {
    const int n = first + i;
    const std::string day = std::to_string(10 + i % 18);
    xml += "<invoice><customer>Customer " + std::to_string(n % kBenchBookCustomers) + "</customer><date>" +
           LBenchMonthBack(kBenchBookMonths - 1 - i / perMonth) + "-" + day + "</date><items>";
    for (int line = 0; line < 5; ++line) {
      xml += "<item><itemcode>ITEM" + std::to_string((n + line * 7) % kBenchBookItems) + "</itemcode><itemqty>" +
             std::to_string(1 + line) + "</itemqty><itemunitvalue>12.50</itemunitvalue></item>";
    }
    xml += "</items></invoice>\n";
  }
  return xml;
}

// Imports count invoices of LBenchBookInvoiceXml into the default business with program's
// --createinvoice as one process, from a file in home; answers its seconds (-1 when it failed)
// and its peak resident memory in *megabytes.
inline double LBenchImportBookInvoices(const std::string& program, const std::string& home, int count, int first,
                                       double* megabytes) {
  const std::string path = home + "/import" + std::to_string(first) + ".xml";
  LBenchWriteFile(path, LBenchBookInvoiceXml(count, first));
  const double seconds = LBenchRunSeconds({program, "--createinvoice", path}, megabytes);
  remove(path.c_str());
  return seconds;
}
