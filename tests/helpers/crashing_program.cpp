// A program that installs the fatal-signal handler and then faults, for the crash report tests and
// benchmark:
//   crashing_program segv|abort|fpe FOLDER [HANDLER-ARGUMENT...]
//       installs the handler (reports into FOLDER, the report process from the arguments) and
//       faults in LWriteThroughBadPointer, LAbortOnBrokenInvariant or LDivideByZero;
//   crashing_program started FILE
//       writes the realtime clock (seconds.nanoseconds) into FILE: a report process that says when
//       it began.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "foundation/os/crash_signal.h"

extern "C" {
__attribute__((noinline, no_sanitize("address", "undefined"))) void LWriteThroughBadPointer(volatile int* where) { *where = 42; }
__attribute__((noinline)) void LAbortOnBrokenInvariant() { abort(); }
__attribute__((noinline, no_sanitize("address", "undefined"))) int LDivideByZero(int divisor) {
  volatile int d = divisor;
  return 7 / d;
}
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "started") == 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    FILE* f = fopen(argv[2], "w");
    if (!f) return 1;
    fprintf(f, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    return fclose(f) == 0 ? 0 : 1;
  }
  if (argc < 3) return 2;
  LCrashSignalSetup setup;
  setup.reportFolder = argv[2];
  setup.handlerArguments = argc > 3 ? argv + 3 : nullptr;
  setup.version = "13.00";
  if (!LInstallCrashSignalHandler(setup)) return 3;
  // The moment of the fault, for the benchmark.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  fprintf(stdout, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
  fflush(stdout);
  volatile uintptr_t bad = 16;  // a page nothing is mapped at
  if (strcmp(argv[1], "segv") == 0) LWriteThroughBadPointer(reinterpret_cast<volatile int*>(bad));
  if (strcmp(argv[1], "abort") == 0) LAbortOnBrokenInvariant();
  if (strcmp(argv[1], "fpe") == 0) return LDivideByZero(0);
  return 4;
}
