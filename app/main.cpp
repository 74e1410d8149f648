// Program entry: sets up the process, installs the services that lower layers call upward, then
// runs the role the command line chooses.
#include "app/program_entry.h"

int main(int argc, char** argv) {
  InitProcess(argc, argv);
  LInstallProgramServices();
  return LRunProgramRole();
}
