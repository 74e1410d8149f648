// A second process standing for the background service: it runs recurring invoices of one
// business on request, one template at a time, started by the recurring run tests.
//
//   recurring_service_run BUSINESS DATE NUMBER...
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), marks itself as the
// service, waits for the file BUSINESS/go, then runs each numbered recurring invoice for the run
// date DATE (a stored date text). Prints one line per template: its number and "created",
// "already" or "failed"; exit 0 when no run failed, 1 otherwise, 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "business/context/profile.h"
#include "business/documents/recurring_runs.h"
#include "foundation/log/program_log.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  LSetServiceProcess(true);
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  int status = 0;
  for (int i = 3; i < argc; ++i) {
    LShortString made;
    const LRecurringRun run = RunRecurringByNumber(LDocumentKind::kInvoice, profile, argv[i], argv[2], made);
    const char* outcome = run == LRecurringRun::kCreated      ? "created"
                          : run == LRecurringRun::kAlreadyRun ? "already"
                                                              : "failed";
    if (run != LRecurringRun::kCreated && run != LRecurringRun::kAlreadyRun) status = 1;
    printf("%s %s\n", argv[i], outcome);
  }
  return status;
}
