#pragma once
// Process utilities of the program entry: the program argument list, the locale set once from the
// user's environment, the program look-up along PATH, and the reading of a version text.

#include <cstdint>

#include "foundation/text/string.h"

// The process-wide copy of the command line: the platform's arguments without a "-psn" entry at
// index 1, ending in a null entry. Written once by CopyCommandLine.
struct LProgramArguments {
  int count = 0;
  const char** items = nullptr;
};
const LProgramArguments& LGetProgramArguments();
void CopyCommandLine(int argc, char** argv);

// A name that begins with "/" is copied unchanged; otherwise the first executable file of that
// name in the folders of PATH, found without a shell. Empty when there is none; false then.
bool FindProgramPath(LShortString& out, const char* name);

// Runs a command line with administrator rights through pkexec (/usr/bin/pkexec only). The line is
// split into words (blanks separate, a quoted stretch is one word, a backslash keeps a blank); the
// first word is the program, found by FindProgramPath, the others its arguments, each handed over
// as one argument. 0 done (with wait the program's exit status in *exitStatus, else -1), 1 the
// user dismissed the authentication, 2 failed.
int LRunPrivileged(const char* commandLine, bool wait, int* exitStatus);
// The same through another pkexec (an absolute path; for tests).
int LRunPrivilegedThrough(const char* pkexecPath, const char* commandLine, bool wait, int* exitStatus);

// Shows the path in the file manager: a folder's first regular file, else the path itself.
bool LRevealInFinder(const char* path);

// Reads a version text: "V" and a blank before the numbers are skipped (a "V" without a blank
// leaves nothing), the major number is the digits before the first ".", the minor those after it
// (0 without a "."). False only for an empty text.
bool LParseVersionText(const char* text, int32_t* major, int32_t* minor);
