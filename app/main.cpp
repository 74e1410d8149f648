// Program entry: sets up the process, then chooses its role from the command line.
#include <cstdio>
#include <cstring>

#include "business/context/new_business.h"
#include "business/import/import_command.h"
#include "business/recurring/recurring_runs.h"
#include "net/mail/mail_services.h"
#include "platform/os/process_setup.h"

int main(int argc, char** argv) {
  LOsSetUpProcess("quillmere");
  LInstallMailServices();
  LInstallRecurringRunRecorders();
  LInstallBusinessSetUp();
  if (argc > 1 && strcmp(argv[1], "--version") == 0) {
    printf("Quillmere 0.1.0\n");
    return 0;
  }
  // Invoices and sales orders from an XML file another program wrote; the outcome is answered on
  // standard output and in the exit status.
  if (argc > 1 && LIsXmlImportOption(argv[1])) {
    LLongString answer;
    const int status = argc == 3 ? LRunXmlImportCommand(argv[1], argv[2], answer)
                                 : LRunXmlImportCommand(argv[1], nullptr, answer);
    printf("%s\n", answer.c_str());
    return status;
  }
  printf("Quillmere 0.1.0: the desktop application and the background service are not built yet.\n");
  return 0;
}
