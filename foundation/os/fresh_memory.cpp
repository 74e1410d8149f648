// Large blocks: a mapping of their own, aligned on a huge page, whose whole huge pages ask for
// transparent huge pages; smaller blocks from the heap.
#include "foundation/os/fresh_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kFreshHugePage = 2u << 20;
constexpr size_t kFreshPage = 4096;

size_t FreshMappedSize(size_t size) { return (size + kFreshPage - 1) / kFreshPage * kFreshPage; }

}  // namespace

void* LOsTakeLargeBlock(size_t size) {
  if (size < kFreshHugePage) return malloc(size ? size : 1);
  const size_t length = FreshMappedSize(size);
  // Mapped a huge page longer, then trimmed, so that the block starts on a huge page.
  char* area = static_cast<char*>(
      mmap(nullptr, length + kFreshHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (area == MAP_FAILED) return nullptr;
  const uintptr_t at = reinterpret_cast<uintptr_t>(area);
  char* block = reinterpret_cast<char*>((at + kFreshHugePage - 1) / kFreshHugePage * kFreshHugePage);
  if (block > area) munmap(area, static_cast<size_t>(block - area));
  char* const end = area + length + kFreshHugePage;
  if (end > block + length) munmap(block + length, static_cast<size_t>(end - (block + length)));
  // A request only: without huge pages the block serves in ordinary pages.
  (void)madvise(block, length / kFreshHugePage * kFreshHugePage, MADV_HUGEPAGE);
  return block;
}

void LOsFreeLargeBlock(void* block, size_t size) {
  if (!block) return;
  if (size < kFreshHugePage)
    free(block);
  else
    munmap(block, FreshMappedSize(size));
}

void LOsLargeBlockFailed() { abort(); }
