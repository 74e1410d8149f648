// Program entry: sets up the process, installs the business layer's services, then runs the role
// the command line chooses.
#include "app/program_entry.h"
#include "business/documents/recurring_runs.h"
#include "business/setup/new_business.h"
#include "contacts/customer_rename.h"
#include "net/mail/mail_services.h"

int main(int argc, char** argv) {
  InitProcess(argc, argv);
  LInstallMailServices();
  LInstallRecurringRunRecorders();
  LInstallInvoiceCustomerRename();
  LInstallBusinessSetUp();
  return LRunProgramRole();
}
