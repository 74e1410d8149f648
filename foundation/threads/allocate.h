#pragma once
// Memory-aware allocation of large blocks: a large request is refused while the machine is short
// of memory, so that the caller can report it instead of the process failing. Any thread may call
// these functions.

#include <cstdint>

// A byte array of size bytes (free it with delete[]), or null when the allocator fails. A request
// of at most 1000000 bytes is always tried; a larger one is refused (null, nothing allocated) when
// it is greater than half of LGetAvailableMemory.
[[nodiscard]] uint8_t* LAllocateChecked(uint64_t size);

// Bytes the process can still use: the smaller of what its data limit leaves beside its virtual
// size (0 when the process is over its limit) and the machine's free and inactive memory. With no
// data limit only the machine's memory counts; when the limit can't be read, 2^64 - 1 (nothing is
// refused). 0 when the machine's statistics can't be read.
uint64_t LGetAvailableMemory();
// (free pages + inactive pages) x page size; 0 when the statistics can't be read.
uint64_t LGetFreePhysicalMemory();
// free pages x page size; 0 when the statistics can't be read.
uint64_t LGetFreeMemory();

// The rules above over given figures, for callers that have them already (and for tests).
// limitKnown is false when the data limit is unlimited; a limit below the virtual size leaves 0.
uint64_t LComputeAvailableMemory(bool limitKnown, uint64_t softLimit, uint64_t virtualSize, uint64_t freePhysical);
// True when a request of size bytes may be tried with that much memory available.
bool LAllocationAllowed(uint64_t size, uint64_t available);
