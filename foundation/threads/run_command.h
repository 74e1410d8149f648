#pragma once
// Running a program on a worker thread of its own while the caller waits through a wait handler.
// The program is given as an argument vector and started directly (never through a shell), so no
// name or path in it can change what runs. Its standard input is empty (/dev/null); its standard
// output and error are the process's own unless the caller redirects them.

#include <sys/types.h>

#include "foundation/text/string.h"
#include "foundation/threads/signal_object.h"

class LWaitHandler;

// Shared by LRunCommandDetached and its worker thread; the worker frees it once the program has
// ended and the caller has let go of it (release signal).
struct LRunCommandJob {
  LRunCommandJob();
  ~LRunCommandJob();
  LRunCommandJob(const LRunCommandJob&) = delete;
  LRunCommandJob& operator=(const LRunCommandJob&) = delete;

  // The argument vector; its item array ends with a null entry. The first text names the program
  // (looked up in PATH when it holds no slash).
  LStringList arguments;
  // Descriptor that becomes the program's standard output and error; -1 keeps the process's own.
  // Owned by the job (closed with it).
  int outputFd = -1;
  // Set by the worker when the program has ended.
  LSignalObject done;
  // Set by the caller when it no longer looks at the job.
  LSignalObject release;
  // 0 ok, 2 failure; 1 until the worker has run.
  int result = 1;
  // The program's exit code, -1 when it did not exit normally.
  int exitStatus = -1;
};

// Runs the program argv[0] with the arguments argv (ended by a null entry) on a thread of its own
// and waits for it through the wait handler (a blocking wait when none is given). Returns 0 when the
// program ran (*exitStatus is then its exit code, or -1 when it was ended by a signal), 1 when the
// wait handler cancelled, 2 when it could not be started or the time-out (ms, -1 = no limit) passed.
// With a time-out of 0 it does not wait and gives 0; the program then runs on unobserved. When the
// wait ends early the program runs on and the worker cleans up after it.
// When outputPath is given, the program's standard output and error go to that file (created 0600
// or truncated); otherwise they are the process's own.
[[nodiscard]] int LRunCommandDetached(LWaitHandler* waitHandler, const char* const* argv, int timeoutMs,
                                      int* exitStatus, const char* outputPath = nullptr);

// The worker's entry: runs the job's program, sets done, waits for release, frees the job.
void* LRunCommandThreadMain(void* job);
