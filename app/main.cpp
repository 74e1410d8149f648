// Program entry: sets up the process, then chooses its role from the command line.
#include <cstdio>
#include <cstring>

#include "business/recurring/recurring_runs.h"
#include "net/mail/mail_services.h"
#include "platform/os/process_setup.h"

int main(int argc, char** argv) {
  LOsSetUpProcess("quillmere");
  LInstallMailServices();
  // Recording a draft that carries a recurring number runs that template.
  LInstallRecurringRunRecorders();
  if (argc > 1 && strcmp(argv[1], "--version") == 0) {
    printf("Quillmere 0.1.0\n");
    return 0;
  }
  printf("Quillmere 0.1.0: the desktop application and the background service are not built yet.\n");
  return 0;
}
