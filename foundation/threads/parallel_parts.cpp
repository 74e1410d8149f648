// The part count from the processors this process may run on, and the parts' threads.
#include "foundation/threads/parallel_parts.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <vector>

namespace {

struct Part {
  const std::function<void(size_t)>* work;
  size_t part;
};

void* RunPart(void* argument) {
  const Part* part = static_cast<const Part*>(argument);
  (*part->work)(part->part);
  return nullptr;
}

}  // namespace

size_t LParallelPartCount(size_t items, size_t itemsPerPart, size_t maxParts) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const size_t processors = sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<size_t>(CPU_COUNT(&set)) : 1;
  const size_t worth = itemsPerPart == 0 ? items : (items + itemsPerPart - 1) / itemsPerPart;
  return std::max<size_t>(1, std::min({processors, maxParts, worth}));
}

void LRunParallelParts(size_t parts, const std::function<void(size_t part)>& work) {
  std::vector<Part> arguments(parts);
  std::vector<pthread_t> threads;
  std::vector<size_t> unstarted;
  threads.reserve(parts);
  for (size_t part = 1; part < parts; ++part) {
    arguments[part] = {&work, part};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, RunPart, &arguments[part]) == 0)
      threads.push_back(thread);
    else
      unstarted.push_back(part);
  }
  if (parts > 0) work(0);
  for (size_t part : unstarted) work(part);
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
}
