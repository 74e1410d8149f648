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

// An allocator whose large allocations are such blocks (for a vector of many entries). With
// kWholeHugePages (a vector filled at once: a list's rows, the payment summaries) an allocation of 1 MB
// or more is rounded up to whole huge pages, so that filling it takes a fault for every 2 MB even
// below 2 MB (at the price of the rounding's room).
template <typename T, bool kWholeHugePages = false>
struct LLargeBlockAllocator {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = LLargeBlockAllocator<U, kWholeHugePages>;
  };
  LLargeBlockAllocator() = default;
  template <typename U>
  LLargeBlockAllocator(const LLargeBlockAllocator<U, kWholeHugePages>&) {}
  static size_t BlockSize(size_t count) {
    constexpr size_t kHugePage = 2u << 20;
    const size_t bytes = count * sizeof(T);
    if (!kWholeHugePages || bytes < (1u << 20)) return bytes;
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
  }
  T* allocate(size_t count) {
    void* block = LOsTakeLargeBlock(BlockSize(count));
    if (!block) LOsLargeBlockFailed();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) { LOsFreeLargeBlock(block, BlockSize(count)); }
  template <typename U>
  bool operator==(const LLargeBlockAllocator<U, kWholeHugePages>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const LLargeBlockAllocator<U, kWholeHugePages>&) const {
    return false;
  }
};

template <typename T>
using LHugePageAllocator = LLargeBlockAllocator<T, true>;
