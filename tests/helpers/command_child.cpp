// Child program for the detached-command tests: writes its first argument to standard output
// exactly as received, then exits with the code in its second argument, or is killed by SIGKILL
// when the second argument is "kill".
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  fputs(argv[1], stdout);
  fflush(stdout);
  if (strcmp(argv[2], "kill") == 0) raise(SIGKILL);
  return atoi(argv[2]);
}
