#pragma once
// The fatal-signal handler: on a bad access, bad instruction, arithmetic fault, bus error or abort
// it runs on an alternate stack, writes a crash report (the signal, its code and fault address, the
// faulting instruction and the backtrace as module offsets that addr2line resolves) into the crash
// folder, starts the crash report process, and lets the process die by the signal's default action.
//
// The handler makes only async-signal-safe calls: everything it needs (the folder's descriptor,
// the argument vector of the report process, the loaded modules, the unwinder) is prepared by
// LInstallCrashSignalHandler. A fault inside the handler kills the process at once by the default
// action (the fatal signals are blocked while it runs). Reports are 0600.
//
// Install and remove on the main thread, before other threads start and after they ended.

#include <cstddef>

// The first line of every report, and the report files' name prefix and extension.
inline constexpr const char* kLCrashReportTitle = "Quillmere crash report";
inline constexpr const char* kLCrashReportPrefix = "Quillmere-";
inline constexpr const char* kLCrashReportExtension = ".crash";

struct LCrashSignalSetup {
  // The folder the report goes to (made 0700 when missing). Without a usable folder the handler
  // still starts the report process and dies.
  const char* reportFolder = nullptr;
  // The report process's argument vector, ended by a null entry; its first entry is the program
  // path. Null: no process is started.
  const char* const* handlerArguments = nullptr;
  // The version written into the report.
  const char* version = "";
};

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP and SIGABRT and an alternate
// stack for the calling thread. Again replaces the set-up. False when the handler could not be
// installed (the process then dies without a report).
bool LInstallCrashSignalHandler(const LCrashSignalSetup& setup);

// Gives the calling thread its own alternate stack, so that a stack overflow on it still reaches
// the handler. The stack stays until the thread ends.
bool LInstallCrashSignalStackForThread();

// The name of a fatal signal ("SIGSEGV"), "SIG?" for others.
const char* LCrashSignalName(int signalNumber);
