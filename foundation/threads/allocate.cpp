/*
 * Weighs a large request against a fresh reading of the process's data limit and the machine's
 * page counts, keeping the arithmetic apart from the system queries.
 */
#include "foundation/threads/allocate.h"

#include <sys/resource.h>

#include <new>

#include "foundation/os/memory_stats.h"

namespace {
constexpr uint64_t kAlwaysTried = 1000000;
}

uint64_t LComputeAvailableMemory(bool limitKnown, uint64_t softLimit, uint64_t virtualSize, uint64_t freePhysical) {
  if (!limitKnown) return freePhysical;
  // Compared first because the unsigned subtraction would wrap: limit 100 with size 150 must leave
  // 0.
  uint64_t left = softLimit > virtualSize ? softLimit - virtualSize : 0;
  return left < freePhysical ? left : freePhysical;
}

bool LAllocationAllowed(uint64_t size, uint64_t available) {
  // With 6000000 available, 3000000 passes and 3000001 does not.
  return size <= kAlwaysTried || size <= available / 2;
}

uint64_t LGetFreePhysicalMemory() {
  LOsVmStatistics stats;
  if (!LOsReadVmStatistics(&stats)) return 0;
  return (stats.freePages + stats.inactivePages) * stats.pageSize;
}

uint64_t LGetFreeMemory() {
  LOsVmStatistics stats;
  if (!LOsReadVmStatistics(&stats)) return 0;
  return stats.freePages * stats.pageSize;
}

uint64_t LGetAvailableMemory() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_DATA, &limit) != 0) return UINT64_MAX;  // nothing is refused
  const bool limitKnown = limit.rlim_cur != RLIM_INFINITY;
  uint64_t virtualSize = 0;
  // An unreadable size counts as 0, leaving the whole soft limit.
  if (limitKnown && !LOsReadVirtualSize(&virtualSize)) virtualSize = 0;
  return LComputeAvailableMemory(limitKnown, limitKnown ? limit.rlim_cur : 0, virtualSize, LGetFreePhysicalMemory());
}

uint8_t* LAllocateChecked(uint64_t size) {
  // Testing the size here first spares small requests the system queries.
  if (size > kAlwaysTried && !LAllocationAllowed(size, LGetAvailableMemory())) return nullptr;
  return new (std::nothrow) uint8_t[size];
}
