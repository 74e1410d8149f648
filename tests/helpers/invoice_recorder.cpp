// A second process recording invoices for one customer, started by the customer balance tests.
//
//   invoice_recorder BUSINESS CUSTOMER COUNT BASE
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), waits for the file
// BUSINESS/go, then COUNT times saves a new numbered Invoices record {Customer, Total = BASE + i}
// and adds its Total to the customer's Balance. Exit 0 when every save and move succeeded, 1 when
// one failed, 2 on bad arguments.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "foundation/store/data_record.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  const int count = atoi(argv[3]);
  const long long base = atoll(argv[4]);
  for (int i = 0; i < count; ++i) {
    LDataRecord invoice;
    invoice.CreateIn(profile.m_invoices->Folder());
    invoice.SetString("Customer", argv[2]);
    invoice.SetInt64("Total", base + i);
    if (!invoice.Commit()) return 1;
    if (AddInvoiceToCustomerBalance(profile, invoice) != LBalanceMove::kMoved) return 1;
  }
  return 0;
}
