#pragma once
// Process utilities of the program entry: the locale set once from the user's environment, the
// program look-up along PATH, and the reading of a version text.

#include <cstdint>

#include "foundation/text/string.h"

// A name that begins with "/" is copied unchanged; otherwise the first executable file of that
// name in the folders of PATH, found without a shell. Empty when there is none; false then.
bool FindProgramPath(LShortString& out, const char* name);

// Reads a version text: "V" and a blank before the numbers are skipped (a "V" without a blank
// leaves nothing), the major number is the digits before the first ".", the minor those after it
// (0 without a "."). False only for an empty text.
bool LParseVersionText(const char* text, int32_t* major, int32_t* minor);
