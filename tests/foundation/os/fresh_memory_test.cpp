#include "foundation/os/fresh_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Blocks on both sides of the huge page size are whole and writable, large ones start on a huge
// page, and each is freed for the size it was taken for; a vector grows through them.
TEST(LOsLargeBlocks, EveryBlockIsWholeAndLargeOnesStartOnAHugePage) {
  constexpr size_t kHuge = 2u << 20;
  for (size_t size : {size_t{1}, size_t{4096}, kHuge - 1, kHuge, kHuge + 1, 5 * kHuge + 123}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(LOsTakeLargeBlock(size));
    ASSERT_NE(block, nullptr);
    memset(block, 0xA5, size);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[size - 1], 0xA5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    if (size >= kHuge) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHuge, 0u);
    }
    LOsFreeLargeBlock(block, size);
  }
  std::vector<uint64_t, LLargeBlockAllocator<uint64_t>> values;
  for (uint64_t i = 0; i < 600000; ++i) values.push_back(i * 7);  // grows past the huge page size
  uint64_t sum = 0;
  for (uint64_t value : values) sum += value;
  EXPECT_EQ(sum, 7ull * 599999 * 600000 / 2);
}

}  // namespace
