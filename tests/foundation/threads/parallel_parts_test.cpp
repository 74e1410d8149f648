// The parts of LRunParallelParts: each runs once, part 0 on the calling thread, and the others'
// threads, which start on processors of their own, may run on every processor the caller may.
#include "foundation/threads/parallel_parts.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool ParallelPartsSameMask(const cpu_set_t& a, const cpu_set_t& b) { return CPU_EQUAL(&a, &b) != 0; }

}  // namespace

TEST(ParallelPartsTest, EveryPartRunsOnceAndItsThreadKeepsTheCallersProcessors) {
  cpu_set_t callers;
  CPU_ZERO(&callers);
  ASSERT_EQ(sched_getaffinity(0, sizeof callers, &callers), 0);
  const std::thread::id caller = std::this_thread::get_id();
  for (size_t parts : {1u, 2u, 5u}) {
    SCOPED_TRACE(parts);
    std::vector<std::atomic<int>> runs(parts);
    std::mutex mutex;
    std::vector<bool> sameMask(parts, false);
    bool zeroHere = false;
    LRunParallelParts(parts, [&](size_t part) {
      ++runs[part];
      cpu_set_t mask;
      CPU_ZERO(&mask);
      const bool read = pthread_getaffinity_np(pthread_self(), sizeof mask, &mask) == 0;
      std::lock_guard<std::mutex> hold(mutex);
      sameMask[part] = read && ParallelPartsSameMask(mask, callers);
      if (part == 0) zeroHere = std::this_thread::get_id() == caller;
    });
    EXPECT_TRUE(zeroHere);
    for (size_t part = 0; part < parts; ++part) {
      EXPECT_EQ(runs[part], 1) << part;
      EXPECT_TRUE(sameMask[part]) << part;
    }
  }
}
