#pragma once
// The fixed table of 239 English country names and their two-letter codes, in one order, and the
// exact (case-sensitive) lookups over it. The table is constant: any thread may use it.

#include <cstddef>

struct LCountryEntry {
  const char* name;
  const char* code;
};

// The table in its fixed order (for country lists); count receives the number of entries.
const LCountryEntry* LCountryTable(size_t* count);

// The code of the first entry whose name equals name exactly, or "" (also for null).
const char* LCountryNameToCode(const char* name);
// The name of the first entry whose code equals code exactly, or "" (also for null).
const char* LCountryCodeToName(const char* code);
