// A second process standing for the desktop application: it runs the batch of recurring
// invoices of one business, started by the recurring run tests.
//
//   recurring_desktop_run BUSINESS
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), waits for the file
// BUSINESS/go, then runs every due recurring invoice. Prints the batch's result; exit 0 when the
// batch ran (result 0 or 2), 1 otherwise, 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "business/context/profile.h"
#include "business/documents/recurring_runs.h"
#include "foundation/threads/wait_handler.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  LBlockingWaitHandler waiter;
  const int result = RunRecurringInvoices(waiter, profile);
  printf("%d\n", result);
  return result == 0 || result == 2 ? 0 : 1;
}
