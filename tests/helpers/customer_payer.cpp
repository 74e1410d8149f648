// A process recording customer payments, started twice at once by the customer payment tests.
//
//   customer_payer BUSINESS CUSTOMER COUNT AMOUNT
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), waits for the file
// BUSINESS/go, then COUNT times records a payment of AMOUNT (a money text) from CUSTOMER into the
// account "Bank", spread over the customer's open invoices. Exit 0 when every payment was
// recorded, 1 when one was not, 2 on bad arguments.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/documents/customer_payments.h"
#include "foundation/formats/date_time.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  LShortString today;
  LFormatDate(time(nullptr), today);
  const int count = atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    LCustomerPaymentValues values;
    values.customer = argv[2];
    values.date = today;
    values.amount = argv[4];
    values.method = "Cash";
    values.depositAccount = "Bank";
    values.userName = "peer";
    if (!RecordPayment(profile, values, {}).IsSaved()) return 1;
  }
  return 0;
}
