// A process paying one supplier's bills, started twice at once by the bill payment tests.
//
//   bill_payer BUSINESS SUPPLIER DATE COUNT AMOUNT
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), waits for the file
// BUSINESS/go, then COUNT times records a new cash payment of AMOUNT (as typed) from the account
// "Bank" to SUPPLIER dated DATE, spread over the supplier's bills. Exit 0 when every payment was
// recorded, 1 when one was not (its outcome's text on standard error), 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/documents/bill_payment_entry.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  const int count = atoi(argv[4]);
  for (int i = 0; i < count; ++i) {
    LBillPaymentValues values;
    values.supplier = argv[2];
    values.date = argv[3];
    values.account = "Bank";
    values.method = "Cash";
    values.amount = argv[5];
    values.userName = "payer";
    const LOperationOutcome outcome = SaveBillPayment(profile, values, {});
    if (!outcome.IsSaved()) {
      fprintf(stderr, "%s\n", outcome.message.c_str());
      return 1;
    }
  }
  return 0;
}
