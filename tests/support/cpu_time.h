#pragma once
// Test support: the CPU time of this thread that a piece of work takes, for tests that hold one
// input's cost to a multiple of another's (a ratio, which load beside the test hardly moves, where a
// time limit would fail on a loaded machine).

#include <time.h>

#include <algorithm>
#include <functional>

// The least CPU time of this thread that three runs of work take.
inline double LTestLeastCpuSeconds(const std::function<void()>& work) {
  double least = 1e9;
  for (int run = 0; run < 3; ++run) {
    timespec a, b;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    least = std::min(least, double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9);
  }
  return least;
}
