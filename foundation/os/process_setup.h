#pragma once
// Set-up of the process, called once by the program's entry on the main thread before anything
// else runs (and before any other thread is started, since the locale and umask are per process):
//   - umask 077, so every file and folder the process creates is private to the user;
//   - the locale of the environment for characters, collation, dates and money (LC_ALL ""), with
//     numbers kept in the C locale, so that numbers written into stored texts always use '.';
//     the user's own number and money conventions are read by name (foundation/os/locale.h);
//   - the soft open-file limit raised to kLOsOpenFileLimit, or to the hard limit when that is lower
//     (never lowered);
//   - free heap memory up to 64 MB kept in the process and blocks below 32 MB taken from the heap
//     rather than mapped on their own, so that repeated work (a run of documents drawn and sent)
//     reuses memory instead of returning it to the system after every document;
//   - the name of the main thread (cut to the 15 bytes the system keeps);
//   - TZ set to ":/etc/localtime" when the environment has none: the same zone, whose file the C
//     library then reads once instead of at every local-time conversion under a process-wide
//     lock (which made the requests of the web server wait for each other). A change of the
//     system's zone is seen from the program's next start on.
// Returns true when every step succeeded; a step that fails leaves the rest done.
bool LOsSetUpProcess(const char* mainThreadName);

// The open-file limit the set-up asks for: a large store step keeps each record file it replaces
// open until it commits (a few thousand of them), beside the program's own sockets and logs, and
// a system's usual soft limit of 1024 would stop such a step part-way.
inline constexpr unsigned long kLOsOpenFileLimit = 16384;
// The heap sizes the set-up gives the C library.
inline constexpr int kLOsKeptFreeHeapBytes = 64 << 20;
inline constexpr int kLOsHeapBlockLimit = 32 << 20;
