#pragma once
// Actions that ask the desktop or the system on the user's behalf: showing a file in the file
// manager (the freedesktop FileManager1 ShowItems call on the session bus, through gdbus) and
// running a program with administrator rights (pkexec, by its absolute path only). Programs run by
// argument vector, never through a shell; paths reach them as one argument whatever they hold.
// Any thread may call; each call blocks until its command ended.

#include <string>

// The file URI of an absolute path: "file://" and the path with every byte but unreserved ones and
// '/' percent-encoded. Empty for a path that is not absolute.
std::string LFileUriOfPath(const char* path);

// What to show for a path: for a folder its first regular file (by name), else the path itself.
std::string LPathToReveal(const char* path);

// Asks the file manager to show the path selected. gdbus is the program used (its absolute path).
// False when the path does not exist or the call failed (no file manager on the session bus).
bool LRevealInFileManager(const char* path, const char* gdbusPath = "/usr/bin/gdbus");

// Results of LOsRunPrivileged.
inline constexpr int kLPrivilegedDone = 0;
inline constexpr int kLPrivilegedCancelled = 1;
inline constexpr int kLPrivilegedFailed = 2;

// Runs argv (argv[0] an absolute path, ended by a null entry) as the administrator through
// pkexecPath, which must be absolute. With wait, waits and stores the program's exit status;
// otherwise exitStatus is -1 and the program goes on alone. pkexec's own answers: 126 (the user
// dismissed the authentication) is cancelled, 127 (not authorised, or pkexec failed) failed.
int LOsRunPrivileged(const char* const* argv, bool wait, int* exitStatus, const char* pkexecPath = "/usr/bin/pkexec");
