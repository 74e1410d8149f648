#pragma once
// Large blocks of memory for a reader that fills megabytes at once and keeps them (the figures of
// every record of a large table). A block of 2 MB or more is mapped on its own, starting on a huge
// page, and its whole huge pages ask for transparent huge pages, which the system grants on such a
// request when it has them: filling it then takes a page fault for every 2 MB instead of one for
// every 4 KB. The rest of the block, and smaller blocks, come in ordinary pages, so that room a
// reader reserved and never used costs no memory.
//
// Thread safety: any thread.

#include <cstddef>

// A block of size bytes, aligned for any type; null when the system has no memory for it.
void* LOsTakeLargeBlock(size_t size);
// Frees a block that LOsTakeLargeBlock gave for the same size.
void LOsFreeLargeBlock(void* block, size_t size);

// Ends the process, as operator new does when the memory is not there.
[[noreturn]] void LOsLargeBlockFailed();

// An allocator whose large allocations are such blocks (for a vector of many entries).
template <typename T>
struct LLargeBlockAllocator {
  using value_type = T;
  LLargeBlockAllocator() = default;
  template <typename U>
  LLargeBlockAllocator(const LLargeBlockAllocator<U>&) {}
  T* allocate(size_t count) {
    void* block = LOsTakeLargeBlock(count * sizeof(T));
    if (!block) LOsLargeBlockFailed();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) { LOsFreeLargeBlock(block, count * sizeof(T)); }
  template <typename U>
  bool operator==(const LLargeBlockAllocator<U>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const LLargeBlockAllocator<U>&) const {
    return false;
  }
};
