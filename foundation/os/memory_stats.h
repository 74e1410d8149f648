#pragma once
// The machine's and the process's memory figures on Linux, read from /proc: free and inactive
// (reclaimable file cache) pages of the machine, and the process's virtual size. Any thread may
// call these functions; each reads afresh.

#include <cstdint>

struct LOsVmStatistics {
  uint64_t pageSize = 0;
  uint64_t freePages = 0;
  // Pages of file cache not used lately, which the kernel hands out again before anything else.
  uint64_t inactivePages = 0;
};

// Reads the machine's statistics; false when they can't be read.
bool LOsReadVmStatistics(LOsVmStatistics* stats);
// Parses the text of /proc/meminfo (MemFree and Inactive(file), in kB) with the given page size;
// false when a figure is missing or the page size is 0.
bool LOsParseMeminfo(const char* text, uint64_t pageSize, LOsVmStatistics* stats);

// The process's virtual size in bytes; false when it can't be read.
bool LOsReadVirtualSize(uint64_t* bytes);
