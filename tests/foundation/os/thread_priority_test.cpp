/*
 * Checks the mapping of priorities 0 to 47 onto nice values 19 down to -20, with clamping beyond
 * both ends, and that reading the calling thread's priority works while invalid ids fail.
 */
#include "foundation/os/thread_priority.h"

#include <gtest/gtest.h>

TEST(LOsThreadPriority, PrioritiesInUseSurviveTheTripThroughNiceValues) {
  struct Case {
    int priority, nice;
  } cases[] = {{0, 19}, {4, 19}, {8, 16}, {20, 8}, {31, 0}, {47, -20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    EXPECT_EQ(LOsNiceForPriority(c.priority), c.nice);
  }
  // 0 is left out because it shares nice 19 with 4, and 19 comes back as 4.
  for (int p : {4, 8, 20, 31, 47}) EXPECT_EQ(LOsPriorityForNice(LOsNiceForPriority(p)), p);
  EXPECT_EQ(LOsNiceForPriority(91), -20);  // above the scale: the highest
  EXPECT_EQ(LOsNiceForPriority(-3), 19);
  // Priorities keep their order through the mapping.
  for (int p = 1; p <= 47; ++p) EXPECT_LE(LOsNiceForPriority(p), LOsNiceForPriority(p - 1));
}

TEST(LOsThreadPriority, InvalidThreadIdsAreRefused) {
  int p = 0;
  EXPECT_FALSE(LOsSetThreadPriority(-1, 20));
  EXPECT_FALSE(LOsGetThreadPriority(0, &p));
  EXPECT_GT(LOsCurrentThreadId(), 0);
  EXPECT_TRUE(LOsGetThreadPriority(LOsCurrentThreadId(), &p));
}
