#include "foundation/threads/allocate.h"

#include <gtest/gtest.h>

#include <memory>

TEST(LAllocateChecked, RulesOnGivenFigures) {
  struct Case {
    uint64_t size, available;
    bool allowed;
  } cases[] = {
      {1000000, 0, true},        // small requests are always tried
      {1000001, 0, false},       // statistics unreadable: every large request refused
      {1000001, 2000002, true},  // exactly half
      {1000001, 2000001, false}, // half rounded down is below the request
      {0, 0, true},
      {UINT64_MAX, UINT64_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(LAllocationAllowed(c.size, c.available), c.allowed);
  }
}

TEST(LGetAvailableMemory, LimitVirtualSizeAndPhysicalMemory) {
  const uint64_t G = 1ull << 30;
  EXPECT_EQ(LComputeAvailableMemory(false, 0, 50 * G, 3 * G), 3 * G);  // no limit: physical only
  EXPECT_EQ(LComputeAvailableMemory(true, 8 * G, 6 * G, 3 * G), 2 * G);
  EXPECT_EQ(LComputeAvailableMemory(true, 8 * G, 1 * G, 3 * G), 3 * G);
  // Over its limit the process has nothing left (not a huge number from a negative difference).
  EXPECT_EQ(LComputeAvailableMemory(true, 4 * G, 6 * G, 3 * G), 0u);
  EXPECT_EQ(LComputeAvailableMemory(true, UINT64_MAX - 1, 1 * G, 3 * G), 3 * G);
}

TEST(LAllocateChecked, RealFiguresAndAllocations) {
  const uint64_t physical = LGetFreePhysicalMemory();
  EXPECT_GT(physical, 0u);
  EXPECT_GT(LGetFreeMemory(), 0u);
  EXPECT_LE(LGetFreeMemory(), physical + (64ull << 20));  // read at different moments
  EXPECT_GT(LGetAvailableMemory(), 0u);

  std::unique_ptr<uint8_t[]> small(LAllocateChecked(1000000));
  ASSERT_NE(small, nullptr);
  small[999999] = 1;
  std::unique_ptr<uint8_t[]> medium(LAllocateChecked(8 << 20));
  EXPECT_NE(medium, nullptr);
  // More than the machine has: refused before anything is allocated.
  EXPECT_EQ(LAllocateChecked(2 * physical + (1ull << 40)), nullptr);
  EXPECT_EQ(LAllocateChecked(UINT64_MAX), nullptr);
}
