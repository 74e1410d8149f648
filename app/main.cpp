// Program entry: sets up the process, then chooses its role from the command line.
#include <cstdio>
#include <cstring>

#include "net/mail/mail_services.h"
#include "platform/os/process_setup.h"

int main(int argc, char** argv) {
  LOsSetUpProcess("quillmere");
  LInstallMailServices();
  if (argc > 1 && strcmp(argv[1], "--version") == 0) {
    printf("Quillmere 0.1.0\n");
    return 0;
  }
  printf("Quillmere 0.1.0: the desktop application and the background service are not built yet.\n");
  return 0;
}
