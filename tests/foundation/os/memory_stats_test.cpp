/*
 * Checks how memory figures in kB become page counts, first with a fixed text and then with the
 * running system's own numbers.
 */
#include "foundation/os/memory_stats.h"

#include <gtest/gtest.h>

TEST(LOsMemoryStats, ParsesMeminfo) {
  const char* text =
      "MemTotal:       24682132 kB\n"
      "MemFree:          400000 kB\n"
      "Inactive:         622704 kB\n"
      "Inactive(anon):   100000 kB\n"
      "Inactive(file):   200000 kB\n";
  LOsVmStatistics stats;
  ASSERT_TRUE(LOsParseMeminfo(text, 4096, &stats));
  EXPECT_EQ(stats.pageSize, 4096u);
  // 400000 kB in pages of 4 kB make 100000 pages.
  EXPECT_EQ(stats.freePages, 100000u);
  // This comes from Inactive(file), 200000 / 4; the plain Inactive line would give 155676.
  EXPECT_EQ(stats.inactivePages, 50000u);

  EXPECT_FALSE(LOsParseMeminfo("MemFree: 10 kB\n", 4096, &stats));  // no Inactive(file)
  EXPECT_FALSE(LOsParseMeminfo("Inactive(file): 10 kB\nMemFree: x\n", 4096, &stats));
  EXPECT_FALSE(LOsParseMeminfo(text, 0, &stats));
  EXPECT_FALSE(LOsParseMeminfo(nullptr, 4096, &stats));
}

TEST(LOsMemoryStats, ReadsTheRealFigures) {
  LOsVmStatistics stats;
  ASSERT_TRUE(LOsReadVmStatistics(&stats));
  EXPECT_GT(stats.pageSize, 0u);
  EXPECT_GT(stats.freePages, 0u);
  uint64_t size = 0;
  ASSERT_TRUE(LOsReadVirtualSize(&size));
  // More than 1 MiB, the size being in bytes.
  EXPECT_GT(size, 1u << 20);
}
